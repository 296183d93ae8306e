// GROUP, SORTENTSTABLE and SCALE bodies.
#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

using entity_fields::read_list;

void DwgObjectReader::read_group(GroupBody& out, MergedReader& r) {
  out = {};
  out.description = r.read_text();
  out.unnamed = static_cast<std::uint16_t>(r.read_bit_short());
  out.selectable = r.read_bit_short() != 0;
  // The count check allows one record bit per member, but a member handle
  // takes at least a byte of the handle stream: storage is reserved for no
  // more than that stream holds, and no member is made once a stream has run
  // out (the record is dropped for its overrun anyway).
  const std::int32_t count = r.read_checked_count();
  out.entities.reserve(static_cast<std::size_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(count), r.handle_bits_remaining() / 8)));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) out.entities.push_back(r.read_handle_reference());
}

void DwgObjectReader::read_sortents_table(SortEntsTableBody& out, MergedReader& r) {
  out = {};
  // The sort handles lie in the main stream, the entity handles in the handle
  // stream. A sort handle takes at least a byte of main data: no entry is made
  // past the end of the main data, whatever the count check allowed.
  read_list(r, out.entries, r.read_checked_count(), 8, [&] {
    SortEntsEntry entry;
    entry.sort_handle = r.read_handle_from_main();
    return entry;
  });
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
