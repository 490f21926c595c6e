// The two kinds of failure message of vigilor-report, on standard error: a usage error (one
// line, then the usage; exit status 2) and a file that cannot serve (its name and the reason;
// exit status 1).
#pragma once

#include <iosfwd>
#include <string>

namespace vigilor::cli {

int usage_error(std::ostream& err, const std::string& message);
int file_error(std::ostream& err, const std::string& name, const std::string& reason);

}  // namespace vigilor::cli
