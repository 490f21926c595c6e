#include "ui/form.h"

#include "ui/form_impl.h"

namespace vigilor::ui {

int FormState::help_of(int i) const {
    // A field with no topic of its own, and an index that is_input refuses, both fall back to the
    // form's topic.
    const int topic = is_input(i) ? field(i).spec.help_topic : -1;
    return topic != -1 ? topic : help_topic;
}

std::unique_ptr<Form> Form::create(Kit& kit, std::string title, int row, int col, int rows,
                                   int cols, int help_topic) {
    if (kit.take_alloc_failure(Kit::Alloc::form)) return nullptr;
    auto impl = std::make_unique<FormState>(kit);
    impl->title = std::move(title);
    impl->row = row;
    impl->col = col;
    // The size is forced to at least 1 and at most two less than the screen's; row and col are
    // kept as given.
    impl->rows = std::clamp(rows, 1, screen_rows - 2);
    impl->cols = std::clamp(cols, 1, screen_cols - 2);
    impl->help_topic = help_topic;
    impl->clock = host_clock_format();
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<Form>(new Form(std::move(impl)));
}

Form::Form(std::unique_ptr<FormState> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete FormState to delete it, and form.h only
// declares that type.
Form::~Form() = default;

int Form::define(const FieldSpec& spec) {
    Field field;
    field.spec = spec;
    if (spec.type == FieldType::choice || spec.type == FieldType::list_box) {
        // A choice list shows its entries in the order given; a list_box keeps the kit's
        // default order, so rows added through the kit's list operations are sorted.
        if (spec.type == FieldType::choice) field.list.set_order(List::Order::insertion);
        for (const auto& entry : spec.choices) field.list.append(entry);
        field.list.title = spec.list_title;
        // Row 0 is current even when there are no entries; choice() then still gives -1, as the
        // list's count is 0.
        field.list.current = 0;
    }
    impl_->fields.push_back(std::move(field));
    // Runs over all the fields again, because the new one may be the next or the nearest below of
    // a field defined earlier.
    compute_default_links(impl_->fields);
    return field_count() - 1;
}

int Form::field_count() const {
    return static_cast<int>(impl_->fields.size());
}

void Form::set_links(int field, const FieldLinks& links) {
    Field& f = impl_->field(field);
    f.links = links;
    // Records that the links came from the caller, as a later define runs compute_default_links
    // over this field too.
    f.explicit_links = true;
}

FieldLinks Form::links(int field) const {
    return impl_->field(field).links;
}

void Form::set_toggle(int field, std::uint8_t value) {
    impl_->field(field).toggle = value ? 1 : 0;
}
std::uint8_t Form::toggle(int field) const {
    return impl_->field(field).toggle;
}
void Form::set_integer(int field, std::int16_t value) {
    impl_->field(field).integer = value;
}
std::int16_t Form::integer(int field) const {
    return impl_->field(field).integer;
}
void Form::set_float(int field, float value) {
    impl_->field(field).floating = value;
}
float Form::floating(int field) const {
    return impl_->field(field).floating;
}

void Form::set_text(int field, const std::string& value) {
    Field& f = impl_->field(field);
    // A negative limit converted to size_t would become huge and cut nothing, so it counts as 0.
    f.text = value.substr(0, static_cast<std::size_t>(std::max(line_max_chars(f), 0)));
}

const std::string& Form::text(int field) const {
    return impl_->field(field).text;
}
void Form::set_time(int field, TimeOfDay value) {
    impl_->field(field).time = value;
}
TimeOfDay Form::time(int field) const {
    return impl_->field(field).time;
}

void Form::set_choice(int field, int index) {
    // Stored without a check; choice() gives -1 for an index outside the list, so the index may be
    // set before the rows are added.
    impl_->field(field).list.current = index;
}

int Form::choice(int field) const {
    const List& list = impl_->field(field).list;
    return list.current >= 0 && list.current < list.count() ? list.current : -1;
}

std::string Form::choice_text(int field) const {
    const int index = choice(field);
    return index < 0 ? std::string() : impl_->field(field).list.entry_text(index);
}

List& Form::field_list(int field) {
    return impl_->field(field).list;
}

bool Form::changed(int field) const {
    return impl_->field(field).changed;
}

int Form::changed_count() const {
    int count = 0;
    for (const auto& f : impl_->fields) count += f.changed ? 1 : 0;
    return count;
}

int Form::current_field() const {
    return impl_->current;
}
bool Form::editing() const {
    return impl_->editing;
}
void Form::set_clock_format(const ClockFormat& clock) {
    impl_->clock = clock;
}
const ClockFormat& Form::clock_format() const {
    return impl_->clock;
}
Kit& Form::kit() {
    return impl_->kit;
}

}  // namespace vigilor::ui
