// Looks at raw ASCII DXF text before the codec reads it: header values with
// their positions, pairs decoded the way the codec's reader decodes them, and
// the CLASS records of the CLASSES section.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kestrand/core/code_page.h"
#include "kestrand/document/classes.h"

namespace vorn::dwg {

struct HeaderValueHit {
  std::size_t offset = 0;  // of the value's first byte that is not white space
  std::string_view value;  // the value line without white space at its ends
};

// The value of header variable `name` (such as "$ACADVER"), searched up to the
// first 0/ENDSEC pair; none when missing or without a value group.
std::optional<HeaderValueHit> find_trimmed_line(std::string_view text, std::string_view name);

struct PrescanCursor {
  std::string_view remaining;
  bool done = false;
  std::optional<kestrand::CodePage> code_page;
  bool utf8 = false;  // the file declares AC1021 or later
};

// A cursor over the text, or none for binary DXF.
std::optional<PrescanCursor> read_dxf_version_and_code_page(std::string_view text);

struct PrescanEnd {};
struct PrescanUnreadable {};
struct PrescanPair {
  std::int32_t code = 0;
  std::string value;
};
using PrescanResult = std::variant<PrescanEnd, PrescanUnreadable, PrescanPair>;

// The next pair, its value decoded (code page, \M+ and \U+ escapes, caret escapes).
PrescanResult next_prescan_pair(PrescanCursor& cursor);

// The value of an optional group pair as a signed 64-bit integer: 0 without a
// pair; otherwise the trimmed value must be an optional sign and decimal digits
// within range, or there is no value.
std::optional<std::int64_t> pair_value_as_i64(const std::pair<std::int32_t, std::string>* pair);

// One class from the pairs of a CLASS record, or none when a field is missing
// or malformed.
std::optional<kestrand::DxfClass> dxf_class_from_pairs(const std::vector<std::pair<std::int32_t, std::string>>& pairs,
                                                       std::int16_t class_number);

// The CLASS records of the CLASSES section in file order, numbered 500 + position;
// none for binary DXF, a malformed text or more than 32268 records.
std::optional<std::vector<kestrand::DxfClass>> read_dxf_classes(std::string_view text);

}  // namespace vorn::dwg
