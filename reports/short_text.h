// A short text built in place: the report formats thousands of dates, durations and register
// values, and a heap string or a printf for each would cost more than the rest of the report.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vigilor::reports {

template <std::size_t Capacity>
class ShortText {
  public:
    // What does not fit is dropped: every caller's text is bounded well below the capacity.
    void append(std::string_view text) {
        std::size_t n = text.size() < Capacity - size_ ? text.size() : Capacity - size_;
        text.copy(data_ + size_, n);
        size_ += n;
    }
    void append(char c) {
        if (size_ < Capacity) data_[size_++] = c;
    }
    void append_repeated(char c, std::size_t count) {
        if (count > Capacity - size_) count = Capacity - size_;
        std::memset(data_ + size_, c, count);
        size_ += count;
    }
    // Decimal, as printf's "%d" / "%lld".
    void append_number(std::int64_t value) {
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    // Two digits with a leading zero, as strftime's "%d", "%H", "%M", "%S".
    void append_two_digits(int value) {
        if (value < 0 || value > 99) {
            append_number(value);
            return;
        }
        append(static_cast<char>('0' + value / 10));
        append(static_cast<char>('0' + value % 10));
    }
    std::size_t size() const { return size_; }
    char& operator[](std::size_t i) { return data_[i]; }
    std::string_view view() const { return {data_, size_}; }
    std::string str() const { return std::string(view()); }

  private:
    char data_[Capacity];
    std::size_t size_ = 0;
};

}  // namespace vigilor::reports
