/*
 * Scans the arguments for an exact --help, --version or --check and turns the first one found into
 * the text to print and the exit status. With none of them it returns nullopt, and the console
 * starts. Only --check looks at the console's files; the other two just build a text.
 */
#include "shell/arguments.h"

#include "platform/product.h"
#include "shell/console_check.h"

namespace vigilor::shell {

namespace {

constexpr const char* help_text =
    "usage: vigilor [--help | --version | --check]\n"
    "The Vigilor console: a full-screen 80x25 text console that browses the ABEND history of a\n"
    "file server, shows its details, writes reports and edits the site configuration, cost\n"
    "categories, unload password and paging setup. It takes no arguments; other arguments are\n"
    "ignored. Run it in the directory that holds VIGILOR.CFG and VIGILOR.CST, on a terminal of\n"
    "at least 80x25. F1 shows the help of every screen.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "  --check    print each file the console would use from here, its host path and\n"
    "             whether it opens as the console does; status 1 when one it needs\n"
    "             cannot, 2 when only VGPAGE.INI, VIGILOR.BIN or VIGILOR.HLP cannot\n"
    "\n"
    "Environment: VIGILOR_VOLUME_<NAME> (directory of the volume NAME:, e.g. VIGILOR_VOLUME_SYS),\n"
    "VIGILOR_LPT1, TZ, NO_COLOR, VIGILOR_SCRAMBLE_ADDEND. See vigilor(1) and vigilor-report(1).\n";

}  // namespace

std::optional<CommandLineAnswer> command_line_answer(const std::vector<std::string>& args) {
    // The order on the command line decides: `--check --help` runs the check, `--help --check`
    // only prints the help. `-h` matches nothing and is passed over.
    for (const auto& a : args) {
        if (a == "--help") return CommandLineAnswer{help_text};
        if (a == "--version")
            return CommandLineAnswer{std::string("vigilor ") + platform::product_version + "\n" +
                                     platform::copyright_line + "\n"};
        if (a == "--check") {
            // The verdicts are taken once, so the text and the exit status tell of the same
            // findings.
            const auto verdicts = check_console_files();
            return CommandLineAnswer{format_check(verdicts), check_status(verdicts)};
        }
    }
    return std::nullopt;
}

}  // namespace vigilor::shell
