// Multiline styles read from MLINESTYLE objects.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "vorn/doc/mline.h"
#include "vorn/dxf/tag.h"

namespace vorn::io {

// A group-62 colour number: 0 ByBlock, 1..255 an index, anything else ByLayer.
color::Color mline_color(std::int64_t number);

// Appends at most one style (never more than 10,000 in the list).
void read_mline_style_object(std::vector<doc::MlineStyle>& styles, std::string_view type_name,
                             std::span<const dxf::DxfTag> tags);

// The MLINE payload of an MLINE entity record, with its own style rebuilt
// from the first vertex's element parameters. Never fails.
doc::MLine read_mline(std::span<const dxf::DxfTag> tags);

// Merges styles into the table: a name equal ignoring ASCII case replaces the
// style in place, any other is appended.
void merge_mline_styles(std::vector<doc::MlineStyle>& table, std::vector<doc::MlineStyle> read);

}  // namespace vorn::io
