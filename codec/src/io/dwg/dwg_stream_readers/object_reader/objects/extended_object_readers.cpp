// Class-based objects kept as extended objects, chosen by class name after
// upper-casing (several names select one member), and their bodies.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "tables/name_key.h"

namespace kestrand {

using object_reading::read_flag;
using object_reading::read_vector;

namespace {

enum class Member { None, MotionPath, CurvePath, PointPath, DataTable, DataLink };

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
    {"SPATIAL_INDEX", Member::None},
};

MotionPath read_motion_path(MergedReader& r) {
  MotionPath path;
  path.class_version = r.read_bit_long();
  path.camera_path = r.read_handle_reference();
  path.target_path = r.read_handle_reference();
  path.view = r.read_handle_reference();
  path.frame_count = r.read_bit_short();
  path.frame_rate = r.read_bit_short();
  path.corner_deceleration = read_flag(r);
  return path;
}

DataLinkRecord read_data_link(MergedReader& r) {
  DataLinkRecord link;
  link.adapter = r.read_text();
  link.description = r.read_text();
  link.tooltip = r.read_text();
  link.connection = r.read_text();
  for (std::int32_t& option : link.options) option = r.read_bit_long();
  for (std::int16_t& word : link.update_time) word = r.read_bit_short();
  link.update_status = r.read_bit_long();
  link.update_status_text = r.read_text();
  const std::int32_t count = r.read_checked_count();
  link.custom_data.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    DataLinkCustomItem item;
    item.handle = r.read_handle_reference();
    item.text = r.read_text();
    link.custom_data.push_back(std::move(item));
  }
  link.owner = r.read_handle_reference();
  return link;
}

// Nothing when the table's shape does not fit the record or a column has a
// value type outside 1-5.
std::optional<DataTableBody> read_data_table(MergedReader& r) {
  DataTableBody table;
  table.flags = r.read_bit_short();
  const std::int32_t columns = r.read_checked_count();
  const std::int32_t rows = r.read_checked_count();
  const std::int64_t cells = std::int64_t{columns} * std::int64_t{rows};
  if (cells > std::numeric_limits<std::int32_t>::max() ||
      r.checked_array_count(static_cast<std::int32_t>(cells)) != cells) {
    if (cells > std::numeric_limits<std::int32_t>::max()) r.checked_array_count(-1);
    return std::nullopt;
  }
  table.name = r.read_text();
  table.columns.reserve(static_cast<std::size_t>(columns));
  for (std::int32_t c = 0; c < columns; ++c) {
    DataTableColumnBody column;
    column.value_type = r.read_bit_long();
    if (column.value_type < 1 || column.value_type > 5) return std::nullopt;
    column.name = r.read_text();
    const std::int32_t count = r.checked_array_count(rows);
    column.cells.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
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

}  // namespace

void DwgObjectReader::read_object_by_class(std::optional<ExtendedObjectBody>& out, MergedReader& r,
                                           std::string_view name, DwgVersionClass /*version_class*/,
                                           DwgVersion /*version*/) {
  out.reset();
  if (name.size() < 3 || name.size() > 29) return;
  const std::string upper = name_key(name);
  Member member = Member::None;
  for (const NamedMember& entry : kMembers) {
    if (entry.name == upper) member = entry.member;
  }
  switch (member) {
    case Member::None: return;
    case Member::MotionPath: out = read_motion_path(r); return;
    case Member::CurvePath: {
      CurvePath path;
      path.class_version = r.read_bit_long();
      path.curve = r.read_handle_reference();
      out = path;
      return;
    }
    case Member::PointPath: {
      PointPath path;
      path.class_version = r.read_bit_short();
      path.point = read_vector(r);
      out = path;
      return;
    }
    case Member::DataTable:
      if (auto table = read_data_table(r)) out = std::move(*table);
      return;
    case Member::DataLink: out = read_data_link(r); return;
  }
}

}  // namespace kestrand
