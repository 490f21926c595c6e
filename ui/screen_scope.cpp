/*
 * Applies the requested parts of a screen's setup to the kit, remembers which were applied, and
 * undoes just those in reverse order.
 */
#include "ui/screen_scope.h"

#include <utility>

namespace vigilor::ui {

ScreenScope::ScreenScope(Kit& kit, const ScreenSetup& setup) : kit_(kit) {
    if (setup.help) {
        kit_.push_help(*setup.help);
        help_ = true;
    }
    if (setup.fresh_list || setup.own_list) {
        kit_.push_list();
        list_ = true;
    }
    // The swap fills the list just pushed, so the previous screen's list stays untouched beneath
    // it.
    if (setup.own_list) {
        own_list_ = setup.own_list;
        std::swap(kit_.list(), *own_list_);
    }
    if (setup.colour_set) {
        colour_set_before_ = kit_.colour_set();
        kit_.select_colour_set(*setup.colour_set);
    }
    if (setup.key_help) {
        key_help_before_ = kit_.key_help();
        key_help_keys_before_ = kit_.key_help_keys();
        kit_.show_key_help(*setup.key_help, setup.key_help_keys);
    }
}

ScreenScope::~ScreenScope() {
    if (key_help_before_) kit_.show_key_help(*key_help_before_, key_help_keys_before_);
    if (colour_set_before_) kit_.select_colour_set(*colour_set_before_);
    // Swapped back before the pop, which would otherwise discard the screen's own rows.
    if (own_list_) std::swap(kit_.list(), *own_list_);
    if (list_) kit_.pop_list();
    if (help_) kit_.pop_help();
}

void ScreenScope::set_help(int topic) {
    if (help_) kit_.pop_help();
    // Cleared until the push succeeds: if it throws, the destructor must not pop a second topic.
    help_ = false;
    kit_.push_help(topic);
    help_ = true;
}

}  // namespace vigilor::ui
