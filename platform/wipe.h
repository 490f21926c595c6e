// Memory that held a secret (a password typed or read) overwritten before it is freed or reused.
#pragma once

#include <string>

namespace vigilor::platform {

// Overwrites the whole storage of `text`, its spare capacity too, and empties it.
void wipe(std::string& text);

}  // namespace vigilor::platform
