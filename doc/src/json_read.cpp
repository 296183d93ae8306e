// Checked JSON readers with the standard error wording.
#include "vorn/doc/json_read.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace vorn::doc {

namespace {

// to_chars without a precision writes the shortest text that reads back as the same double, at
// most 24 characters, so the buffer is ample. The text is then adjusted: 3.0 comes out as "3" and
// becomes "3.0", while 1e+21 becomes "1e21".
std::string float_text(double v) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string text(buf, ec == std::errc() ? ptr : buf);
  // Exponents are written without a plus sign, and a whole number keeps ".0".
  if (auto plus = text.find("e+"); plus != std::string::npos) text.erase(plus + 1, 1);
  // The 'e' keeps exponent forms as they are, and the 'n' matches "inf" and "nan", which would
  // otherwise become "inf.0" and "nan.0".
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// Escapes the quote, the backslash, newline, carriage return and tab. Other bytes, including UTF-8
// sequences and the remaining control characters, are copied unchanged.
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

// One name gives `a`, two give `a` or `b`, and three give "one of `a`, `b`, `c`". An empty list
// would leave a bare "one of ", so json_unknown_variant handles that case before calling.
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
  // The unsigned test must come first, because is_number_integer is also true for unsigned values.
  // Read as int64, a number above the int64 maximum would turn negative.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    // The maximum of T is never negative, so widening it to uint64 keeps its value. For example,
    // 300 fails for u8 (maximum 255) and 40000 fails for i16 (maximum 32767).
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return json_invalid_value(value, expected);
    return static_cast<T>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      // Negative values are rejected before the cast below; as uint64, -1 would become the largest
      // value and pass the limit for u64.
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
  // A float lands here even when it is whole, so 3.0 is an invalid type, not an invalid value.
  return json_invalid_type(value, expected);
}

}  // namespace

// Describes the value that was found, for the first half of an error message. Scalars show their
// content, while arrays, objects and binary data are named by kind only. A discarded value is
// reported as null.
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

// For a value of the wrong kind, for example: invalid type: integer `1`, expected a boolean.
Error json_invalid_type(const Json& value, std::string_view expected) {
  return make_error(fmt::format("invalid type: {}, expected {}", json_unexpected(value), expected));
}

// For a value of the right kind but outside the accepted range, for example: invalid value:
// integer `300`, expected u8.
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

Error json_missing_field(std::string_view name) { return make_error(fmt::format("missing field `{}`", name)); }

Error json_duplicate_field(std::string_view name) { return make_error(fmt::format("duplicate field `{}`", name)); }

// Nothing is coerced: 0, 1 and the string "true" are type errors.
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
Result<std::int64_t> json_read_i64(const Json& value) { return read_integer<std::int64_t>(value, "i64"); }

// Integers are accepted as well as floats; one above 2^53 in magnitude may be rounded when it
// becomes a double.
Result<double> json_read_f64(const Json& value) {
  if (!value.is_number()) return json_invalid_type(value, "f64");
  return value.get<double>();
}

namespace {

// Builds the tree from the parser's events. Values are placed straight into
// their parent, so the work per value is constant (a key lookup in its object
// aside), unlike the callback form of the parser, which rescans the parent
// after every member it ends.
class CheckedTreeBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // The depth limit counts containers that are open at once, and the outermost one counts as 1.
  CheckedTreeBuilder(std::size_t max_depth, RepeatedKeys repeats) : m_max_depth(max_depth), m_repeats(repeats) {}

  // Like the other handlers, returns true to let the parser go on and false to stop it. Scalars
  // need no state of their own: each is wrapped and handed to put().
  bool null() { return put(Json(nullptr)) != nullptr; }
  bool boolean(bool v) { return put(Json(v)) != nullptr; }
  bool number_integer(number_integer_t v) { return put(Json(v)) != nullptr; }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)) != nullptr; }
  bool number_float(number_float_t v, const string_t& /*text*/) { return put(Json(v)) != nullptr; }
  // Moves the text out of the parser's string instead of copying it.
  bool string(string_t& v) { return put(Json(std::move(v))) != nullptr; }
  bool binary(binary_t& v) { return put(Json::binary(std::move(v))) != nullptr; }

  bool start_object(std::size_t /*size*/) { return open(Json::object()); }
  bool start_array(std::size_t /*size*/) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // Runs before the member's value arrives. It creates an empty slot under the key and points
  // m_member at it, and the next put() at this level fills that slot. The top of the stack is the
  // object being read.
  bool key(string_t& k) {
    Json& object = *m_stack.back();
    auto& members = object.get_ref<Json::object_t&>();
    auto [it, inserted] = members.try_emplace(std::move(k));
    // In discard mode neither value survives: after {"a":1,"a":2} the member "a" holds the
    // discarded marker. A third "a" goes the same way.
    if (!inserted && m_repeats == RepeatedKeys::discard) {
      // The repeated member's value is parsed into a spare slot and dropped.
      it->second = Json(Json::value_t::discarded);
      m_member = &m_spare.emplace_back();
      return true;
    }
    // In the other mode the key is recorded and parsing stops. The status set here is what
    // finish() reports.
    if (!inserted) {
      m_outcome.status = JsonParseOutcome::Status::duplicate;
      m_outcome.duplicate_key = it->first;
      return false;
    }
    m_member = &it->second;
    return true;
  }

  // The status test keeps a reason already recorded, duplicate or too_deep, from being overwritten
  // by malformed.
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const nlohmann::detail::exception& /*e*/) {
    if (m_outcome.status == JsonParseOutcome::Status::ok) m_outcome.status = JsonParseOutcome::Status::malformed;
    return false;
  }

  // Turns the parser's result into the outcome. A failed parse with no recorded reason counts as
  // malformed, and the tree is handed over only when the status is ok. Both members are moved
  // from, so this is called once, at the end.
  JsonParseOutcome finish(bool parsed) {
    if (m_outcome.status == JsonParseOutcome::Status::ok && !parsed) {
      m_outcome.status = JsonParseOutcome::Status::malformed;
    }
    if (m_outcome.status == JsonParseOutcome::Status::ok) m_outcome.value = std::move(m_root);
    return std::move(m_outcome);
  }

 private:
  // Puts a value where the current context wants it: the root when nothing is open, the end of the
  // open array, or the slot chosen by key(). The returned address is where the value now lives,
  // which open() needs for the stack.
  Json* put(Json&& value) {
    if (m_stack.empty()) {
      m_root = std::move(value);
      return &m_root;
    }
    Json& parent = *m_stack.back();
    if (parent.is_array()) {
      auto& items = parent.get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      // Growing the array can move its items, but this address is used only while the item is the
      // open container, and the parent gains no further item until that container closes.
      return &items.back();
    }
    *m_member = std::move(value);
    return m_member;
  }

  // The limit is tested before the container is placed. With a limit of 2, [[1]] passes and the
  // third bracket of [[[1]]] stops the parse. A limit of 0 still admits a lone scalar.
  bool open(Json&& container) {
    if (m_stack.size() >= m_max_depth) {
      m_outcome.status = JsonParseOutcome::Status::too_deep;
      return false;
    }
    m_stack.push_back(put(std::move(container)));
    return true;
  }

  bool close() {
    m_stack.pop_back();
    return true;
  }

  std::size_t m_max_depth;
  RepeatedKeys m_repeats;
  Json m_root;
  // The open containers, outermost first. These pointers lead into m_root or m_spare, so the
  // builder must stay where it is during a parse.
  std::vector<Json*> m_stack;
  // Target for the next value inside an object; key() sets it anew for each member.
  Json* m_member = nullptr;
  // A spare value may itself be an open container in which another key repeats, adding a second
  // spare. A deque keeps the first one in place, where a vector could move it and leave m_stack
  // dangling.
  std::deque<Json> m_spare;  // values of repeated keys (stable addresses)
  JsonParseOutcome m_outcome;
};

}  // namespace

// sax_parse drives the builder's handlers, and its bool says only whether the parse ran to the
// end. finish() combines that with the status the handlers recorded.
JsonParseOutcome json_parse_checked(std::string_view text, std::size_t max_depth, RepeatedKeys repeats) {
  CheckedTreeBuilder builder(max_depth, repeats);
  const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
  return builder.finish(parsed);
}

// Passes the largest size_t as the depth limit, so nesting is in effect not limited here. A
// duplicate gets an error naming the key; the other failures share one message without a position.
Result<Json> json_parse(std::string_view text) {
  JsonParseOutcome outcome = json_parse_checked(text, std::numeric_limits<std::size_t>::max());
  switch (outcome.status) {
    // The value is a member of a local, so without the move the whole tree would be copied.
    case JsonParseOutcome::Status::ok: return std::move(outcome.value);
    case JsonParseOutcome::Status::duplicate: return json_duplicate_field(outcome.duplicate_key);
    case JsonParseOutcome::Status::malformed:
    case JsonParseOutcome::Status::too_deep: break;
  }
  return make_error("The JSON text is not well-formed.");
}

}  // namespace vorn::doc
