#include "ui/find_prompt.h"

#include "ui/input_line.h"

namespace vigilor::ui {
namespace {

// As long as the longest text a find looks through: an ABEND reason.
constexpr int find_max_length = 79;
constexpr int find_width = 50;

}  // namespace

bool ask_find_text(Kit& kit, std::string& find_text) {
    InputSpec spec;
    spec.label = "Find : ";
    spec.width = find_width;
    spec.max_length = find_max_length;
    std::string text = find_text;
    const int result = input_line(kit, spec, text);
    if ((result & input_escape) || text.empty()) return false;
    find_text = text;
    return true;
}

}  // namespace vigilor::ui
