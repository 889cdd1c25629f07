// A string with a fixed maximum length that keeps its first characters, as the program's
// length-prefixed strings do. Characters are CP437 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t Max>
class BoundedString {
  public:
    static constexpr std::size_t maxLength = Max;

    BoundedString() = default;
    BoundedString(std::string_view s) { assign(s); }  // NOLINT: implicit like the program's strings

    void assign(std::string_view s) { text_.assign(s.substr(0, Max)); }
    BoundedString& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    // Appends while there is room; a character beyond the maximum is dropped.
    void append(char c) {
        if (text_.size() < Max) text_.push_back(c);
    }
    void append(std::string_view s) {
        for (char c : s) append(c);
    }
    void removeLast() {
        if (!text_.empty()) text_.pop_back();
    }
    void clear() { text_.clear(); }
    bool full() const { return text_.size() >= Max; }

    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    char operator[](std::size_t i) const { return text_[i]; }
    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }  // NOLINT
    bool operator==(const BoundedString&) const = default;
    bool operator==(std::string_view s) const { return text_ == s; }

  private:
    std::string text_;
};
