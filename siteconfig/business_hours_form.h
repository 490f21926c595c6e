// The layout of the business hours form and how its fields map onto the site configuration
// record (the day boxes run Monday first, the record's day flags Sunday first).
#pragma once

#include <memory>

#include "siteconfig/help_topics.h"
#include "siteconfig/site_config.h"
#include "ui/form.h"

namespace vigilor::siteconfig {

constexpr int business_hours_field_count = 22;

// Field numbers.
constexpr int field_company_name = 0;
constexpr int field_administrator_name = 1;
constexpr int field_peak_start = 2;
constexpr int field_peak_end = 3;
constexpr int field_first_peak_day = 4;  // Monday .. Saturday, then Sunday at 10
constexpr int field_onsite_start = 11;
constexpr int field_onsite_end = 12;
constexpr int field_first_onsite_day = 13;  // Monday .. Saturday, then Sunday at 19
constexpr int field_onsite_response = 20;
constexpr int field_offsite_response = 21;

// The weekday (0 = Sunday) of the n-th day box of a row (0 = Monday ... 6 = Sunday).
constexpr int weekday_of_box(int box) {
    return (box + 1) % days_per_week;
}

// The form with its fields, initial values and links; nullptr when it cannot be created.
std::unique_ptr<ui::Form> build_business_hours_form(ui::Kit& kit);

void fill_form_from_record(ui::Form& form, const SiteConfig& record);
void copy_form_to_record(const ui::Form& form, SiteConfig& record);

}  // namespace vigilor::siteconfig
