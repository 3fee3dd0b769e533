// Fortran-style format templates, e.g. "(5X,I6,6X,1P,6(G12.5,2X))".
//
// A Format is parsed once (keep it in a function-local static const) and then applied
// to any number of item lists. A template stands for one record; it is reused from its
// start when items remain, and output stops at the first data descriptor that has no
// item left. A trailing backslash (or dollar sign) leaves the line open.
//
// Supported: 'text' and "text" literals (a doubled quote is one quote), nX, Iw, Iw.m,
// Fw.d, Ew.d, Ew.dEe, Dw.d (Ew.d with the exponent letter D), Gw.d, Gw.dEe, kP, Aw, A, '/', repeat counts on descriptors,
// on '/' and on bracketed groups. Blanks between descriptors are ignored; a malformed
// template throws FormatError (a std::invalid_argument) when it is constructed; the
// driver ends the run with the internal-error status and its end message. nX only moves the
// position: its blanks appear when more characters follow on the same line (also when a
// later write continues a line left open) and never at the end of a line. The digits,
// negative zero and G of zero are decided in io/numfmt.hpp.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace trelk::io {

class Units;

// A malformed format template: a fault of the engine's code, never of the input.
struct FormatError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// One output item: an integer, a real or a text.
struct Item {
  enum Kind : std::uint8_t { Int, Real, Text } kind;
  long long i = 0;
  double d = 0.0;
  std::string_view s;
  Item(int v) : kind(Int), i(v) {}
  Item(long v) : kind(Int), i(v) {}
  Item(long long v) : kind(Int), i(v) {}
  Item(unsigned v) : kind(Int), i(static_cast<long long>(v)) {}
  Item(unsigned long v) : kind(Int), i(static_cast<long long>(v)) {}
  Item(double v) : kind(Real), d(v) {}
  Item(std::string_view v) : kind(Text), s(v) {}
  Item(const std::string& v) : kind(Text), s(v) {}
  Item(const char* v) : kind(Text), s(v) {}
};

class Format {
 public:
  explicit Format(std::string_view tmpl);
  ~Format();
  Format(const Format&);
  Format& operator=(const Format&);

  // Formats the items into lines. `open_line` is the text of the unfinished line to
  // continue (may be empty); on return `lines` holds the completed lines and `open_line`
  // the unfinished one (empty and `leaves_open` false when the template ended the line).
  // Blanks of an X edit still pending at the end of an open line are not kept here; a
  // unit keeps them (io::write).
  void apply(const Item* items, std::size_t n, std::string& open_line, std::vector<std::string>& lines,
             bool& leaves_open) const;

  struct Impl;
  const Impl* impl() const { return impl_; }

 private:
  Impl* impl_;
};

// Write one record through a template to a channel (continuing its unfinished line).
void write(Units& u, int ch, const Format& f, const Item* items, std::size_t n);

template <typename... A>
  requires(std::is_constructible_v<Item, const A&> && ...)
void write(Units& u, int ch, const Format& f, const A&... a) {
  if constexpr (sizeof...(A) == 0) {
    write(u, ch, f, static_cast<const Item*>(nullptr), std::size_t{0});
  } else {
    const Item items[] = {Item(a)...};
    write(u, ch, f, items, sizeof...(A));
  }
}

// Format to a string (lines joined by '\n', no final line end); for tests and buffers.
std::string format_to_string(const Format& f, const Item* items, std::size_t n);
template <typename... A>
  requires(std::is_constructible_v<Item, const A&> && ...)
std::string format_to_string(const Format& f, const A&... a) {
  if constexpr (sizeof...(A) == 0) {
    return format_to_string(f, static_cast<const Item*>(nullptr), std::size_t{0});
  } else {
    const Item items[] = {Item(a)...};
    return format_to_string(f, items, sizeof...(A));
  }
}

// Free-format (list-directed) write: one leading blank, items separated by blanks.
void write_list(Units& u, int ch, const Item* items, std::size_t n);
// The text of one free-format record (as write_list writes it on a fresh line).
std::string list_to_string(const Item* items, std::size_t n);
template <typename... A>
  requires(std::is_constructible_v<Item, const A&> && ...)
void write_list(Units& u, int ch, const A&... a) {
  if constexpr (sizeof...(A) == 0) {
    write_list(u, ch, static_cast<const Item*>(nullptr), std::size_t{0});
  } else {
    const Item items[] = {Item(a)...};
    write_list(u, ch, items, sizeof...(A));
  }
}

// Appends the text of one free-format record (as write_list writes it: one leading blank,
// items separated by blanks; no line end) to out, for records built in a buffer and
// written later as a group.
void list_append(std::string& out, const Item* items, std::size_t n);

template <typename... A>
  requires(std::is_constructible_v<Item, const A&> && ...)
void list_append(std::string& out, const A&... a) {
  if constexpr (sizeof...(A) > 0) {
    const Item items[] = {Item(a)...};
    list_append(out, items, sizeof...(A));
  }
}

}  // namespace trelk::io
