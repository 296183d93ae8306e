// The program's own JSON payloads: strict parsing (one value; too deep a
// nesting or, as the payload asks, a repeated member fails the text) and the
// record reader that takes a record in object form (members by name,
// unknown ones skipped) or in array form (values in declaration order).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/array_params.h"
#include "vorn/doc/json_read.h"

namespace vorn::io {

using doc::Json;

inline constexpr std::size_t kMaxPayloadDepth = 256;

// How a member named twice in one object is taken: doc::RepeatedKeys::fail
// fails the whole text; doc::RepeatedKeys::discard fails only a record that
// reads the member (a member the record does not know is still skipped).
using doc::RepeatedKeys;

// One JSON value with only white space around it; nesting deeper than
// kMaxPayloadDepth fails.
Result<Json> parse_payload_json(std::string_view text, RepeatedKeys repeats = RepeatedKeys::fail);

// The member values of a record, one slot per field in declaration order
// (null pointer: absent). An array longer than the field list, or a value that
// is neither an object nor an array, fails.
Result<std::vector<const Json*>> record_fields(const Json& value, std::initializer_list<std::string_view> fields);
Result<std::vector<const Json*>> record_fields(const Json& value, std::span<const std::string_view> fields);
// The same for a record of `count` fields whose member names `field_of` maps
// to field positions (none: a member to skip).
Result<std::vector<const Json*>> record_fields(const Json& value, std::size_t count,
                                               std::optional<std::size_t> (*field_of)(std::string_view));

// A list member: a JSON array whose elements `read` turns into values; any
// other value, or the first element `read` refuses, fails.
template <typename T, typename Read>
Result<std::vector<T>> list_from_json(const Json& value, Read&& read) {
  if (!value.is_array()) return doc::json_invalid_type(value, "a sequence");
  std::vector<T> out;
  out.reserve(value.size());
  for (const Json& element : value) {
    auto item = VORN_TRY(read(element));
    out.push_back(std::move(item));
  }
  return out;
}

// A point record {"x": number, "y": number}.
Result<geom::Vec2> vec2_from_json(const Json& value);

// The associative-array parameters of a block record's "ARRAYASSOC" text. A
// free function of the import, not a member of doc::ArrayParams, so that the
// document model does not take in the payload JSON code.
Result<doc::ArrayParams> array_params_from_json(std::string_view text);
// The same, kept only when the parameters pass their validity test.
std::optional<doc::ArrayParams> decode_array_params(std::string_view text);

}  // namespace vorn::io
