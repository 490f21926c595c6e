#include "platform/locale_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace vigilor::platform {

bool is_utf8_codeset(const char* codeset) {
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool environment_takes_utf8() {
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    const bool utf8 = is_utf8_codeset(nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return utf8;
}

}  // namespace vigilor::platform
