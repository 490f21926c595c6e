// The help topics of the paging screens: the forms' own, their fields', the path prompt and the
// available days. tools/mkhelp checks them against the help file both ways at build time: keep
// one "constexpr int name = N;" a line.
#pragma once

namespace vigilor::paging::help_topic {

constexpr int com_port = 23;
constexpr int baud_rate = 24;
constexpr int parity = 25;
constexpr int word_length = 26;
constexpr int stop_bits = 27;
constexpr int modem_init = 28;
constexpr int numeric_response = 29;
constexpr int alpha_message = 30;
constexpr int history_file = 31;
constexpr int abend_count = 32;
constexpr int abend_window = 33;
constexpr int paging_form = 34;
constexpr int errorlevel = 35;
constexpr int pagers = 36;
constexpr int pager_name = 37;
constexpr int switch_number = 38;
constexpr int pager_number = 39;
constexpr int on_call_from = 40;
constexpr int on_call_to = 41;
constexpr int days = 42;
constexpr int path_prompt = 43;
constexpr int pager_form = 45;
constexpr int available_days = 50;

}  // namespace vigilor::paging::help_topic
