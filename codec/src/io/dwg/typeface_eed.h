// Values DWG keeps in the extended data of table records rather than in the
// records themselves. The typeface of a TrueType text style: two items of the
// application "ACAD" after the style record, the font family name (a string
// item) and the font flags (a 32-bit integer item). The annotative flag of a
// style ("AcadAnnotative"), a layer's transparency ("AcCmTransparency") and
// description ("AcAecLayerStandard"), and the true name of a dynamic block
// ("AcDbDynamicBlockTrueName").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader.h"

namespace kestrand {

// The two items: the name (UTF-16 when `unicode`, i.e. AC1021 and later;
// else at most 255 bytes with code page 0) and the flags.
std::vector<std::uint8_t> build_typeface_eed(bool unicode, std::string_view family_name, std::int32_t flags);

// The first string item and the last 32-bit integer item (34 without one) of
// the raw items; none when there is no string item or the items are damaged.
std::optional<std::pair<std::string, std::int32_t>> parse_text_style_font_eed(std::span<const std::uint8_t> data,
                                                                       bool unicode);

// The annotative flag of a style's "AcadAnnotative" data: the last 16-bit
// integer item (0: not annotative); none without one or when damaged.
std::optional<bool> annotative_flag_from_eed(std::span<const std::uint8_t> data, bool unicode);

// Handle -> annotative flag, for every handle of the raw extended-data map
// whose first group of `application` ("AcadAnnotative") yields one with
// `annotative_flag_from_eed`; later groups of that application are not read.
void collect_annotative_flags(const std::unordered_map<std::uint64_t, std::vector<EedGroup>>& eed,
                              std::uint64_t application, bool unicode,
                              std::unordered_map<std::uint64_t, bool>& out);

// The first group of `application` among `groups`, or null.
const EedGroup* first_eed_group(const std::vector<EedGroup>& groups, std::uint64_t application);

// A layer's transparency (kind, value) from its transparency group: a group
// that starts with a 32-bit item L other than 0 gives kind 1, value 0 when L's
// top byte is 1; kind 2 and 255 less L's lowest byte when the top byte is 2 or
// 3; kind 2, value 0 otherwise. Without such a group: kind 2, value 0.
std::pair<std::uint8_t, std::uint8_t> layer_transparency_from_eed(const EedGroup* group);

// A layer's description: the second string item of its layer-standard group;
// empty without one or when the group does not decode.
std::string layer_description_from_eed(const EedGroup* group, bool unicode);

// The true name of a dynamic block: the first string item of its group that
// is not empty and does not begin with "*"; none without one or when the
// group does not decode.
std::optional<std::string> dynamic_block_true_name(const EedGroup* group, bool unicode);

}  // namespace kestrand
