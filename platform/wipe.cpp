#include "platform/wipe.h"

namespace vigilor::platform {

void wipe(std::string& text) {
    text.resize(text.capacity());
    // Through a volatile pointer, so that the stores are not dropped as dead.
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

}  // namespace vigilor::platform
