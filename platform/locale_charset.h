// Whether the user's terminal takes UTF-8, one rule for the console's screen and the command
// line's texts: the character set of the locale the environment names for characters (LC_ALL,
// then LC_CTYPE, then LANG) is UTF-8. A locale that is not installed is the C locale, whose
// character set is ASCII.
#pragma once

namespace vigilor::platform {

// The codeset name as nl_langinfo(CODESET) gives it ("UTF-8"; "utf8" on some systems).
bool is_utf8_codeset(const char* codeset);

// The environment's locale as it is now, read without changing the program's own.
bool environment_takes_utf8();

}  // namespace vigilor::platform
