/*
 * Lays out the business hours form and moves its values to and from the configuration record. A
 * constant table describes the fields, and a row's place in it is the field number that the
 * initial values, the links and both copy functions use. The form is built first;
 * fill_form_from_record then replaces the initial values if a configuration was loaded, and
 * copy_form_to_record takes the fields back once the user agrees to save. The two copy functions
 * mirror each other, so a field added to one belongs in the other too.
 */
#include "siteconfig/business_hours_form.h"

#include <array>
#include <string>

#include "siteconfig/help_topics.h"

namespace vigilor::siteconfig {
namespace {

using ui::FieldRow;
using ui::FieldSpec;
using ui::FieldType;

// clang-format off
constexpr std::array<FieldRow, business_hours_field_count> field_table = {{
    {FieldType::text, "Company Name", 0, 2, 0, 15, 25, help_topic::company_name},
    {FieldType::text, "Administrator's Name", 1, 2, 1, 23, 25, help_topic::administrator_name},
    {FieldType::time, "Peak Business Hours From", 3, 2, 3, 29, 10, help_topic::peak_from},
    {FieldType::time, "To", 3, 41, 3, 45, 10, help_topic::peak_to},
    {FieldType::toggle, "Monday", 4, 5, 4, 14, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Tuesday", 4, 20, 4, 28, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Wednesday", 4, 34, 4, 44, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Thursday", 4, 49, 4, 58, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Friday", 4, 62, 4, 69, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Saturday", 5, 5, 5, 14, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Sunday", 5, 20, 5, 28, 3, help_topic::business_hours_form},
    {FieldType::time, "Network Personnel On-Site From", 7, 2, 7, 33, 10, help_topic::onsite_from},
    {FieldType::time, "To", 7, 45, 7, 49, 10, help_topic::onsite_to},
    {FieldType::toggle, "Monday", 8, 5, 8, 14, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Tuesday", 8, 20, 8, 28, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Wednesday", 8, 34, 8, 44, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Thursday", 8, 49, 8, 58, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Friday", 8, 62, 8, 69, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Saturday", 9, 5, 9, 14, 3, help_topic::business_hours_form},
    {FieldType::toggle, "Sunday", 9, 20, 9, 28, 3, help_topic::business_hours_form},
    {FieldType::integer,
     "Expected Response Time, When Network Personnel Are On-Site (minutes)", 11, 2, 12, 2, 5,
     help_topic::onsite_response},
    {FieldType::integer,
     "Expected Response Time When Network Personnel Are Off-Site (hours)", 13, 2, 14, 2, 5,
     help_topic::offsite_response},
}};
// clang-format on

// The values a first run shows, before any VIGILOR.CFG exists.
constexpr TimeOfDay initial_peak_start{16, 39, 25};
constexpr TimeOfDay initial_peak_end{16, 53, 31};
constexpr TimeOfDay initial_onsite_start{16, 41, 16};
constexpr TimeOfDay initial_onsite_end{16, 41, 42};
constexpr std::int16_t initial_onsite_response = 0;
constexpr std::int16_t initial_offsite_response = 2;

// 26 - 1 = 25 characters: the last byte of the edited part of a name is kept for the NUL.
constexpr int name_max_length = static_cast<int>(name_edit_width) - 1;
// Five characters are enough for the largest value the record's 16-bit integers hold, 32767.
constexpr int integer_max_chars = 5;

}  // namespace

std::unique_ptr<ui::Form> build_business_hours_form(ui::Kit& kit) {
    auto form = ui::Form::create(kit, "Vigilor Configuration", ui::place_absolute(4),
                                 ui::place_absolute(2), 16, 74, help_topic::business_hours_form);
    if (!form) return nullptr;
    // The rows must stay in the order of the field_ constants: the third row, index 2, is
    // field_peak_start. Both limits are set on every row, whatever its type, so the table need not
    // carry them.
    for (const auto& row : field_table) {
        FieldSpec spec = row.spec();
        spec.max_length = name_max_length;
        spec.max_chars = integer_max_chars;
        form->define(spec);
    }
    // These values stay in the form when there is no configuration file, since the caller fills
    // the form only after a successful load. The day boxes and names get no initial value here.
    form->set_time(field_peak_start, initial_peak_start);
    form->set_time(field_peak_end, initial_peak_end);
    form->set_time(field_onsite_start, initial_onsite_start);
    form->set_time(field_onsite_end, initial_onsite_end);
    form->set_integer(field_onsite_response, initial_onsite_response);
    form->set_integer(field_offsite_response, initial_offsite_response);

    // The cursor walks the fields in number order and stops at both ends. The last field's
    // links are what the kit's defaults give it (previous and up lead to field 20, nothing
    // else), set here too so that they do not hang on how the kit links left and right.
    constexpr int last = business_hours_field_count - 1;
    // The links alternate between back and forward, so every direction follows the field numbers,
    // not the screen layout. Field 11 leads back to 10 and on to 12; field 0 has nothing behind it
    // and leads only to 1.
    for (int k = 0; k < last; ++k) {
        const int back = k == 0 ? ui::no_link : k - 1;
        form->set_links(k, ui::FieldLinks{back, k + 1, back, k + 1, back, k + 1});
    }
    // Only the first and fifth links, previous and up, lead back here; the third, which goes back
    // in the loop above, is no_link for this field.
    form->set_links(last, ui::FieldLinks{last - 1, ui::no_link, ui::no_link, ui::no_link, last - 1,
                                         ui::no_link});
    return form;
}

// Sets all 22 fields, so no initial value is left among the loaded ones. A name longer than 25
// characters appears cut to its first 25.
void fill_form_from_record(ui::Form& form, const SiteConfig& record) {
    form.set_text(field_company_name, record.company_name_for_form());
    form.set_text(field_administrator_name, record.administrator_name_for_form());
    form.set_time(field_peak_start, record.peak_start());
    form.set_time(field_peak_end, record.peak_end());
    form.set_time(field_onsite_start, record.onsite_start());
    form.set_time(field_onsite_end, record.onsite_end());
    for (int box = 0; box < days_per_week; ++box) {
        // Box 0 is Monday: weekday (0 + 1) % 7 = 1, field 4, record byte 113. Box 6 is Sunday: (6
        // + 1) % 7 = 0, field 10, byte 112. The on-site row works alike from field 13 and byte
        // 131.
        const int day = weekday_of_box(box);
        // A box is 0 or 1; another tool's non-zero flag shows as checked.
        form.set_toggle(field_first_peak_day + box, record.peak_day_checked(day) ? 1 : 0);
        form.set_toggle(field_first_onsite_day + box, record.onsite_day_checked(day) ? 1 : 0);
    }
    form.set_integer(field_onsite_response, record.onsite_response_minutes());
    form.set_integer(field_offsite_response, record.offsite_response_hours());
}

// Writes every field, edited or not, but leaves the bytes no field covers alone. The record passed
// in must therefore already hold what was loaded; a blank one would lose those bytes on saving.
void copy_form_to_record(const ui::Form& form, SiteConfig& record) {
    record.set_company_name(form.text(field_company_name));
    record.set_administrator_name(form.text(field_administrator_name));
    record.set_peak_start(form.time(field_peak_start));
    record.set_peak_end(form.time(field_peak_end));
    record.set_onsite_start(form.time(field_onsite_start));
    record.set_onsite_end(form.time(field_onsite_end));
    for (int box = 0; box < days_per_week; ++box) {
        const int day = weekday_of_box(box);
        // The byte takes the box's value, not the raw flag of the file, so a 0xFF that was shown
        // as checked is not kept.
        record.set_peak_day(day, form.toggle(field_first_peak_day + box));
        record.set_onsite_day(day, form.toggle(field_first_onsite_day + box));
    }
    record.set_onsite_response_minutes(form.integer(field_onsite_response));
    record.set_offsite_response_hours(form.integer(field_offsite_response));
}

}  // namespace vigilor::siteconfig
