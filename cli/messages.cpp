/*
 * Writes a failure message to the given stream and returns the matching exit status, so a caller
 * can report and return at once.
 */
#include "cli/messages.h"

#include <ostream>

#include "cli/app.h"

namespace vigilor::cli {

int usage_error(std::ostream& err, const std::string& message) {
    err << "vigilor-report: " << message << "\n" << usage_text;
    return exit_usage_error;
}

int file_error(std::ostream& err, const std::string& name, const std::string& reason) {
    err << "vigilor-report: " << name << ": " << reason << "\n";
    return exit_file_error;
}

}  // namespace vigilor::cli
