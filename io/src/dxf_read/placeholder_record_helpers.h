// Stand-ins for the shared record helpers of the entity and table import
// (extended data, tag points, SCALE and SORTENTSTABLE records, file kinds).
// They follow the helpers' contracts so the passes here work today; when the
// entity/table import lands its own versions, callers switch to those and this
// file goes away. The namespace name marks every use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "vorn/doc/entity_common.h"
#include "vorn/dxf/tag.h"
#include "vorn/geom/vec.h"
#include "vorn/io/objects_context.h"

namespace vorn::io::placeholder {

using Tags = std::span<const dxf::DxfTag>;

// The tag number: text trimmed and parsed, non-finite values and binary chunks 0.
double tag_number(const dxf::DxfTag& tag);
// First tag of a code; nullptr when none.
const dxf::DxfTag* first_tag(Tags tags, std::int32_t code);
// Point of the first tags of code, code + 10 and code + 20 (missing parts 0).
geom::Point3 read_tag_point(Tags tags, std::int32_t code);
bool has_tag_with_code(Tags tags, std::int32_t code);
// The tags after the first 1001 naming the application (trimmed, ASCII case
// ignored) up to the next 1001.
Tags xdata_of_application(Tags tags, std::string_view name);
// "VORN" data, else "TOLVERIN" data.
Tags own_app_xdata(Tags tags);
// The braced list that directly follows the first 1000 tag naming `key`.
Tags xdata_braced_list(Tags tags, std::string_view key);
// An annotation scale from a SCALE record (groups 300, 140, 141).
std::optional<doc::AnnoScale> read_scale_object(Tags tags);
// A SORTENTSTABLE record after its AcDbSortentsTable marker.
std::optional<SortentsTable> read_sortents_table(Tags tags);

enum class FileKind : std::uint8_t { Dxf, Dwg, Dwt, Svg, Svgz, Png, Pdf, Eps, Wmf, Other };
// The lower-cased extension of the path's last component; empty when it has none.
std::string lower_extension(const std::filesystem::path& path);
FileKind file_kind_from_extension(const std::filesystem::path& path);

}  // namespace vorn::io::placeholder
