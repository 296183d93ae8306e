// Class-based objects kept as extended objects, chosen by class name after
// upper-casing (several names select one member): the paths, data, sun, light
// list and background bodies here, the other families through
// `object_reading::read_extended_member_by_class`.
#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/extended_object_fields.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/extended_object_member_readers.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/field_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "tables/name_key.h"

namespace kestrand {

using object_reading::read_vector;
using record_fields::read_described;

namespace {

enum class Member {
  None, MotionPath, CurvePath, PointPath, DataTable, DataLink, Sun, SunStudy, LightList, SolidBackground,
  GradientBackground, GroundPlaneBackground, ImageBackground, SkylightBackground, RapidRtEnvironment,
};

struct NamedMember {
  std::string_view name;
  Member member;
};

// The names this reader decodes. SPATIAL_INDEX is recognised and, like the
// classes whose bodies are not decoded yet, gives nothing.
constexpr NamedMember kMembers[] = {
    {"MOTIONPATH", Member::MotionPath}, {"ACDBMOTIONPATH", Member::MotionPath},
    {"CURVEPATH", Member::CurvePath},   {"ACDBCURVEPATH", Member::CurvePath},
    {"POINTPATH", Member::PointPath},   {"ACDBPOINTPATH", Member::PointPath},
    {"DATATABLE", Member::DataTable},   {"DATALINK", Member::DataLink},
    {"SUN", Member::Sun},               {"SUNSTUDY", Member::SunStudy},
    {"LIGHTLIST", Member::LightList},   {"SOLID_BACKGROUND", Member::SolidBackground},
    {"GRADIENT_BACKGROUND", Member::GradientBackground},
    {"GROUND_PLANE_BACKGROUND", Member::GroundPlaneBackground},
    {"IMAGE_BACKGROUND", Member::ImageBackground},
    {"SKYLIGHT_BACKGROUND", Member::SkylightBackground},
    {"RAPIDRTRENDERENVIRONMENT", Member::RapidRtEnvironment},
    {"IBL_BACKGROUND", Member::RapidRtEnvironment},
    {"SPATIAL_INDEX", Member::None},
};

// Nothing when the table's shape does not fit the record or a column has a
// value type outside 1-6. Type 6 columns (owned references, written with
// group 360) hold handles like type 5; drawings carry them.
std::optional<DataTableBody> read_data_table(MergedReader& r) {
  DataTableBody table;
  table.flags = r.read_bit_short();
  const std::int32_t columns = r.read_checked_count();
  const std::int32_t rows = r.read_checked_count();
  const std::int64_t cells = std::int64_t{columns} * std::int64_t{rows};
  if (cells > std::numeric_limits<std::int32_t>::max()) {
    // Beyond the 32-bit check: refused with the check's message and the real
    // cell count (no record holds that many bits).
    if (!r.any_failed()) {
      std::uint64_t bits = r.main_bits_remaining() + r.handle_bits_remaining();
      if (const BitReader* text = r.text(); text != nullptr && text->text_cursor() >= 0 && text->text_end() > text->text_cursor()) {
        bits += static_cast<std::uint64_t>(text->text_end() - text->text_cursor());
      }
      r.main().record_error(fmt::format("Invalid DWG array count {}: {} record bits remain", cells, bits));
    }
    return std::nullopt;
  }
  if (r.checked_array_count(static_cast<std::int32_t>(cells)) != cells) return std::nullopt;
  table.name = r.read_text();
  // Each column starts with a BL type; a cell takes at least two main bits, or
  // a byte of the handle stream, or a text: storage follows what the streams
  // hold, and nothing is made once a stream has run out.
  table.columns.reserve(object_reading::main_room(r, columns, 2));
  for (std::int32_t c = 0; c < columns && !r.any_failed(); ++c) {
    DataTableColumnBody column;
    column.value_type = r.read_bit_long();
    if (column.value_type < 1 || column.value_type > 6) return std::nullopt;
    column.name = r.read_text();
    const std::int32_t count = r.checked_array_count(rows);
    column.cells.reserve(column.value_type == 3   ? object_reading::list_reserve(count)
                         : column.value_type >= 5 ? object_reading::handle_list_room(r, count)
                                                  : object_reading::main_room(r, count, 2));
    for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
      DataTableCell cell;
      switch (column.value_type) {
        case 1: cell.integer = r.read_bit_long(); break;
        case 2: cell.real = r.read_bit_double(); break;
        case 3: cell.text = r.read_text(); break;
        case 4: cell.point = read_vector(r); break;
        default: cell.handle = r.read_handle_reference(); break;
      }
      column.cells.push_back(std::move(cell));
    }
    table.columns.push_back(std::move(column));
  }
  table.row_count = rows;
  return table;
}

ExtendedObjectBody read_background(Member member, MergedReader& r) {
  switch (member) {
    case Member::SolidBackground: return read_described<SolidBackground>(r);
    case Member::GradientBackground: return read_described<GradientBackground>(r);
    case Member::GroundPlaneBackground: return read_described<GroundPlaneBackground>(r);
    case Member::ImageBackground: return read_described<ImageBackground>(r);
    case Member::SkylightBackground: return read_described<SkylightBackground>(r);
    default: return read_described<RapidRtRenderEnvironment>(r);
  }
}

}  // namespace

// The result is an `ExtendedObjectBody`: the name `ExtendedObject` is taken by
// the document object kind that holds such a body.
void DwgObjectReader::read_object_by_class(std::optional<ExtendedObjectBody>& out, MergedReader& r,
                                           std::string_view name, DwgVersionClass version_class,
                                           DwgVersion version) {
  out.reset();
  // Full upper-casing can shorten a name (a two-byte long s becomes S), so the
  // length limits apply to the upper-cased copy. Each letter of an accepted
  // name (29 bytes at most) comes from at most two bytes of the given name.
  if (name.size() < 3 || name.size() > 58) return;
  const std::string upper = name_key(name);
  if (upper.size() < 3 || upper.size() > 29) return;
  const auto found = std::find_if(std::begin(kMembers), std::end(kMembers),
                                  [&upper](const NamedMember& entry) { return entry.name == upper; });
  if (found == std::end(kMembers)) {
    object_reading::read_extended_member_by_class(out, r, upper, version_class, version);
    return;
  }
  switch (found->member) {
    case Member::None: return;
    case Member::MotionPath: out = read_described<MotionPath>(r); return;
    case Member::CurvePath: out = read_described<CurvePath>(r); return;
    case Member::PointPath: out = read_described<PointPath>(r); return;
    case Member::DataTable:
      if (auto table = read_data_table(r)) out = std::move(*table);
      return;
    case Member::DataLink: out = read_described<DataLinkRecord>(r); return;
    case Member::Sun: out = read_described<Sun>(r); return;
    case Member::SunStudy: out = read_described<SunStudy>(r); return;
    case Member::LightList: out = read_described<LightList>(r); return;
    default: out = read_background(found->member, r); return;
  }
}

}  // namespace kestrand
