// Header variables: the drawing-wide settings of a drawing (CLAYER, LTSCALE,
// INSUNITS, ...) in an ordered map keyed by the normalised variable name, with
// the lookups every reader uses and the base, metric and imperial default sets.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vorn::doc {

// A header point: x, y, z (a two-dimensional point has z = 0).
struct HeaderPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const HeaderPoint&, const HeaderPoint&) = default;
};

// One header value. The variant order is fixed: Integer 0, Real 1, Text 2, Point 3.
class HeaderValue {
 public:
  enum class Tag : std::uint8_t { Integer = 0, Real = 1, Text = 2, Point = 3 };
  using Storage = std::variant<std::int64_t, double, std::string, HeaderPoint>;

  HeaderValue() = default;
  static HeaderValue integer(std::int64_t value) {
    return HeaderValue(Storage(std::in_place_index<0>, value));
  }
  static HeaderValue real(double value) { return HeaderValue(Storage(std::in_place_index<1>, value)); }
  static HeaderValue text(std::string value) {
    return HeaderValue(Storage(std::in_place_index<2>, std::move(value)));
  }
  static HeaderValue point(double x, double y, double z = 0.0) {
    return HeaderValue(Storage(std::in_place_index<3>, HeaderPoint{x, y, z}));
  }

  Tag tag() const { return static_cast<Tag>(m_value.index()); }
  bool is_integer() const { return m_value.index() == 0; }
  bool is_real() const { return m_value.index() == 1; }
  bool is_text() const { return m_value.index() == 2; }
  bool is_point() const { return m_value.index() == 3; }

  // Accessors of one variant; nullptr when the value holds another one.
  const std::int64_t* as_integer_ptr() const { return std::get_if<0>(&m_value); }
  const double* as_real_ptr() const { return std::get_if<1>(&m_value); }
  const std::string* as_text_ptr() const { return std::get_if<2>(&m_value); }
  const HeaderPoint* as_point_ptr() const { return std::get_if<3>(&m_value); }

  const Storage& storage() const { return m_value; }

  // Integer conversion: an integer as is; a finite real rounded half away from
  // zero and saturated to 64 bits; a text trimmed and read as an optionally
  // signed decimal integer; a point, or anything that does not convert, none.
  std::optional<std::int64_t> as_int() const;

  friend bool operator==(const HeaderValue& a, const HeaderValue& b) {
    // Reals compare by value, and any two NaNs count as equal, so a NaN stored
    // twice is still the same value.
    if (a.is_real() && b.is_real()) {
      double x = *a.as_real_ptr();
      double y = *b.as_real_ptr();
      return x == y || (x != x && y != y);
    }
    return a.m_value == b.m_value;
  }

 private:
  explicit HeaderValue(Storage value) : m_value(std::move(value)) {}
  Storage m_value{std::in_place_index<0>, 0};
};

// The header variables of one drawing. Keys are stored without leading "$"
// and with ASCII letters upper-cased; iteration follows byte-wise key order.
class HeaderVars {
 public:
  using Map = std::map<std::string, HeaderValue, std::less<>>;

  // The stored form of a variable name: leading "$" characters removed, ASCII
  // letters upper-cased; other bytes (also of non-ASCII characters) unchanged.
  static std::string normalize_name(std::string_view name);

  const HeaderValue* get(std::string_view name) const;
  void set(std::string_view name, HeaderValue value);
  // Removes a variable; returns whether it was present.
  bool remove(std::string_view name);

  // get, then HeaderValue::as_int; the default when missing or not convertible.
  std::int64_t get_int_or(std::string_view name, std::int64_t fallback) const;
  // A number read from an integer, a real or a text; the default when missing,
  // a point, unreadable text, or a non-finite result.
  double get_real_or(std::string_view name, double fallback) const;

  std::size_t size() const { return m_vars.size(); }
  bool empty() const { return m_vars.empty(); }
  const Map& entries() const { return m_vars; }
  Map::const_iterator begin() const { return m_vars.begin(); }
  Map::const_iterator end() const { return m_vars.end(); }

  static HeaderVars base_defaults();
  static HeaderVars metric_defaults();
  static HeaderVars imperial_defaults();

  friend bool operator==(const HeaderVars&, const HeaderVars&) = default;

 private:
  Map m_vars;
};

}  // namespace vorn::doc
