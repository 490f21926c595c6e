// The product's identity: the texts the console shows in its header and banner, and that the
// reports print in their page footers.
#pragma once

namespace vigilor::platform {

inline constexpr const char* product_title = "Vigilor Console";
inline constexpr const char* product_version = "v5.10";
inline constexpr const char* product_short_name = "VIGILOR";
inline constexpr const char* copyright_line =
    "Copyright (C) 1994-2026 Vigilor Systems. All rights reserved.";
inline constexpr const char* rights_line = "Licensed for use on this network only.";

}  // namespace vigilor::platform
