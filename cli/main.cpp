#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "cli/output.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    // A closed pipe or a file-size limit is a failed write with its errno, not a death by a
    // signal, so the run ends with its own status; a fatal signal removes a temporary output.
    vigilor::platform::install_fatal_signal_handlers();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = vigilor::cli::exit_success;
    int error = 0;
    {
        vigilor::cli::FdStreamBuf buffer(STDOUT_FILENO);
        std::ostream out(&buffer);
        status = vigilor::cli::run_vigilor_report(args, out, std::cerr);
        out.flush();
        error = vigilor::cli::stream_error(out);
    }
    if (!error) return status;
    // Whoever closed the pipe (`| head`) knows; any other failure says why.
    if (error != EPIPE)
        std::cerr << "vigilor-report: standard output: " << std::strerror(error) << "\n";
    return vigilor::cli::exit_file_error;
}
