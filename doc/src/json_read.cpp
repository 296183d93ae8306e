// Checked JSON readers with the standard error wording.
#include "vorn/doc/json_read.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>
#include <limits>

#include <fmt/format.h>

namespace vorn::doc {

namespace {

std::string float_text(double v) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string text(buf, ec == std::errc() ? ptr : buf);
  // Exponents are written without a plus sign, and a whole number keeps ".0".
  if (auto plus = text.find("e+"); plus != std::string::npos) text.erase(plus + 1, 1);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string quote_text(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += ch; break;
    }
  }
  out += '"';
  return out;
}

std::string one_of(std::initializer_list<std::string_view> names) {
  std::string out;
  if (names.size() == 1) return fmt::format("`{}`", *names.begin());
  if (names.size() == 2) return fmt::format("`{}` or `{}`", *names.begin(), *(names.begin() + 1));
  out = "one of ";
  bool first = true;
  for (std::string_view n : names) {
    if (!first) out += ", ";
    first = false;
    out += fmt::format("`{}`", n);
  }
  return out;
}

// Reads an integer within [lo, hi]; floats, other types and out-of-range values
// give the standard errors.
template <typename T>
Result<T> read_integer(const Json& value, std::string_view expected) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return json_invalid_value(value, expected);
    return static_cast<T>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (v < 0) return json_invalid_value(value, expected);
      if (static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return json_invalid_value(value, expected);
    } else {
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        return json_invalid_value(value, expected);
    }
    return static_cast<T>(v);
  }
  return json_invalid_type(value, expected);
}

}  // namespace

std::string json_unexpected(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", float_text(value.get<double>()));
    case Json::value_t::string: return "string " + quote_text(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: return "null";
  }
  return "null";
}

Error json_invalid_type(const Json& value, std::string_view expected) {
  return make_error(fmt::format("invalid type: {}, expected {}", json_unexpected(value), expected));
}

Error json_invalid_value(const Json& value, std::string_view expected) {
  return make_error(fmt::format("invalid value: {}, expected {}", json_unexpected(value), expected));
}

Error json_invalid_length(std::size_t length, std::string_view expected) {
  return make_error(fmt::format("invalid length {}, expected {}", length, expected));
}

Error json_unknown_variant(std::string_view name, std::initializer_list<std::string_view> variants) {
  if (variants.size() == 0) return make_error(fmt::format("unknown variant `{}`, there are no variants", name));
  return make_error(fmt::format("unknown variant `{}`, expected {}", name, one_of(variants)));
}

Error json_unknown_field(std::string_view name, std::initializer_list<std::string_view> fields) {
  if (fields.size() == 0) return make_error(fmt::format("unknown field `{}`, there are no fields", name));
  return make_error(fmt::format("unknown field `{}`, expected {}", name, one_of(fields)));
}

Error json_missing_field(std::string_view name) { return make_error(fmt::format("missing field `{}`", name)); }

Error json_duplicate_field(std::string_view name) { return make_error(fmt::format("duplicate field `{}`", name)); }

Result<bool> json_read_bool(const Json& value) {
  if (!value.is_boolean()) return json_invalid_type(value, "a boolean");
  return value.get<bool>();
}

Result<std::string> json_read_string(const Json& value) {
  if (!value.is_string()) return json_invalid_type(value, "a string");
  return value.get<std::string>();
}

Result<std::uint8_t> json_read_u8(const Json& value) { return read_integer<std::uint8_t>(value, "u8"); }
Result<std::uint16_t> json_read_u16(const Json& value) { return read_integer<std::uint16_t>(value, "u16"); }
Result<std::uint32_t> json_read_u32(const Json& value) { return read_integer<std::uint32_t>(value, "u32"); }
Result<std::uint64_t> json_read_u64(const Json& value) { return read_integer<std::uint64_t>(value, "u64"); }
Result<std::int16_t> json_read_i16(const Json& value) { return read_integer<std::int16_t>(value, "i16"); }
Result<std::int32_t> json_read_i32(const Json& value) { return read_integer<std::int32_t>(value, "i32"); }
Result<std::int64_t> json_read_i64(const Json& value) { return read_integer<std::int64_t>(value, "i64"); }

Result<double> json_read_f64(const Json& value) {
  if (!value.is_number()) return json_invalid_type(value, "f64");
  return value.get<double>();
}

Result<Json> json_parse(std::string_view text) {
  // The parser keeps the last of two equal keys; a stack of the keys seen in
  // each open object finds the repeats, which the program's forms reject.
  std::vector<std::vector<std::string>> open_objects;
  std::optional<std::string> duplicate;
  auto callback = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.empty() && parsed.is_string()) {
          const std::string& key = parsed.get_ref<const std::string&>();
          auto& seen = open_objects.back();
          if (!duplicate && std::find(seen.begin(), seen.end(), key) != seen.end()) duplicate = key;
          seen.push_back(key);
        }
        break;
      default: break;
    }
    return true;
  };
  Json parsed = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return make_error("The JSON text is not well-formed.");
  if (duplicate) return json_duplicate_field(*duplicate);
  return parsed;
}

}  // namespace vorn::doc
