// GROUP, SORTENTSTABLE and SCALE bodies.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

void DwgObjectReader::read_group(GroupBody& out, MergedReader& r) {
  out = {};
  out.description = r.read_text();
  out.unnamed = static_cast<std::uint16_t>(r.read_bit_short());
  out.selectable = r.read_bit_short() != 0;
  const std::int32_t count = r.read_checked_count();
  out.entities.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) out.entities.push_back(r.read_handle_reference());
}

void DwgObjectReader::read_sortents_table(SortEntsTableBody& out, MergedReader& r) {
  out = {};
  const std::int32_t count = r.read_checked_count();
  out.entries.resize(static_cast<std::size_t>(count));
  // The sort handles lie in the main stream, the entity handles in the handle stream.
  for (SortEntsEntry& entry : out.entries) entry.sort_handle = r.read_handle_from_main();
  out.block_record = r.read_handle_reference();
  for (SortEntsEntry& entry : out.entries) entry.entity = r.read_handle_reference();
}

void DwgObjectReader::read_scale(ScaleBody& out, MergedReader& r) {
  out = {};
  out.flag = r.read_bit_short();
  out.name = r.read_text();
  out.paper_units = r.read_bit_double();
  out.drawing_units = r.read_bit_double();
  out.unit_scale = object_reading::read_flag(r);
}

}  // namespace kestrand
