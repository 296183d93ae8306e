// Checked reading of parsed JSON values (nlohmann::json) into typed values,
// with the standard error wording of the program's JSON forms:
//   invalid type: string "x", expected u8
//   invalid value: integer `256`, expected u8
//   invalid length 2, expected tuple struct Rgb with 3 elements
//   unknown variant `ByLayer`, expected one of `byLayer`, `byBlock`, `index`, `true`
//   missing field `value`
//   duplicate field `kind`
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorn/base/result.h"

namespace vorn::doc {

using Json = nlohmann::json;

// How a JSON value is named in an error: `null`, `boolean \`true\``,
// `integer \`5\``, `floating point \`7.0\``, `string "x"`, `sequence`, `map`.
std::string json_unexpected(const Json& value);

Error json_invalid_type(const Json& value, std::string_view expected);
Error json_invalid_value(const Json& value, std::string_view expected);
Error json_invalid_length(std::size_t length, std::string_view expected);
Error json_unknown_variant(std::string_view name, std::initializer_list<std::string_view> variants);
Error json_missing_field(std::string_view name);
Error json_duplicate_field(std::string_view name);

// Typed readers; the expectation texts are those of the value types.
Result<bool> json_read_bool(const Json& value);                // "a boolean"
Result<std::string> json_read_string(const Json& value);       // "a string"
Result<std::uint8_t> json_read_u8(const Json& value);          // "u8"
Result<std::uint16_t> json_read_u16(const Json& value);        // "u16"
Result<std::uint32_t> json_read_u32(const Json& value);        // "u32"
Result<std::uint64_t> json_read_u64(const Json& value);        // "u64"
Result<std::int16_t> json_read_i16(const Json& value);         // "i16"
Result<std::int64_t> json_read_i64(const Json& value);         // "i64"
Result<double> json_read_f64(const Json& value);               // "f64": any JSON number

// Parses JSON text without exceptions. A syntax error fails; a key repeated
// within one object fails with "duplicate field `key`".
Result<Json> json_parse(std::string_view text);

// What json_parse_checked found. The tree is built in one linear pass (no
// rescans of a container when one of its members ends), so a long list of
// objects parses in time proportional to the text.
struct JsonParseOutcome {
  enum class Status { ok, malformed, too_deep, duplicate };
  Status status = Status::ok;
  Json value;                 // the parsed value when the status is ok
  std::string duplicate_key;  // the repeated key when the status is duplicate
};

// How a key repeated within one object is taken: `fail` stops the parse as a
// duplicate; `discard` keeps the key with a discarded value, which every typed
// reader refuses, so only a reader that reads the member fails.
enum class RepeatedKeys { fail, discard };

// Parses one JSON value with only white space around it. More than
// `max_depth` nested objects and arrays fail as too deep; a repeated key is
// taken as `repeats` says; parsing stops at the first fault.
JsonParseOutcome json_parse_checked(std::string_view text, std::size_t max_depth,
                                    RepeatedKeys repeats = RepeatedKeys::fail);

}  // namespace vorn::doc
