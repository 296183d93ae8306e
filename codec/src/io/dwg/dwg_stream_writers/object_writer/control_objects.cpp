// The ten symbol-table control objects of a DWG object section, each listing
// the handles of its table's records.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/codec_helpers.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// Turns the document's symbol tables into control object records, one call of
// write_control_objects covering the tables in a fixed order. Each record starts with common data
// and a count in the main stream; the listed record handles and then the trailing references go to
// the handle stream, and finish_object_record closes it. Most tables pass all their handles
// through unchanged. Block records and line types first split off special records, application ids
// are reordered, and the vx table is merged from two sources.
template <class Record>
std::vector<std::uint64_t> all_record_handles(const Table<Record>& table) {
  std::vector<std::uint64_t> handles;
  handles.reserve(table.size());
  for (const auto& [key, record] : table) handles.push_back(record.handle);
  return handles;
}

// Common data, the count, the entries (soft owners) and the trailing hard
// owner references.
void write_control_object(DwgObjectWriter& writer, std::int16_t type_code, std::uint64_t handle,
                          const std::vector<std::uint64_t>& entries, const std::vector<std::uint64_t>& trailing) {
  write_common_object_data(writer, type_code, handle, 0, {}, 0, false, std::nullopt, {}, false);
  // The count covers only the entries. Trailing references are not counted, so with ByLayer,
  // ByBlock and one other line type the count is 1 while three handles follow.
  if (type_code == 70) {
    writer.main().write_bit_short(static_cast<std::int16_t>(static_cast<std::uint16_t>(entries.size())));
  } else {
    writer.main().write_bit_long(static_cast<std::int32_t>(entries.size()));
  }
  // This extra byte belongs between the count and the end of the main data, and only type 68 from
  // version class 2 on has it.
  if (type_code == 68 && writer.version_class >= 2) writer.main().write_raw_char(0);
  for (std::uint64_t entry : entries) writer.handles().write_handle_reference(2, entry);
  for (std::uint64_t reference : trailing) writer.handles().write_handle_reference(3, reference);
  finish_object_record(writer, handle);
}

}  // namespace

void write_control_objects(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;

  // Model space is recognised by name and paper space by the handle held in the writer. Both stay
  // out of the counted list and are passed as the trailing pair, model space first; a document
  // without a model space record gets handle 0 there.
  std::vector<std::uint64_t> blocks;
  std::uint64_t model_space = 0;
  for (const auto& [key, record] : document.block_records) {
    if (record.name.size() == 12 && vorn::equals_ignoring_ascii_case(record.name, "*Model_Space")) {
      model_space = record.handle;
      continue;
    }
    if (record.handle == writer.paper_space_block) continue;
    blocks.push_back(record.handle);
  }
  write_control_object(writer, 48, document.block_records.handle, blocks, {model_space, writer.paper_space_block});
  write_control_object(writer, 50, document.layers.handle, all_record_handles(document.layers), {});
  write_control_object(writer, 52, document.text_styles.handle, all_record_handles(document.text_styles), {});

  std::vector<std::uint64_t> linetypes;
  std::uint64_t by_layer = 0;
  std::uint64_t by_block = 0;
  for (const auto& [key, record] : document.line_types) {
    if (record.name.size() == 7 && vorn::equals_ignoring_ascii_case(record.name, "bylayer")) {
      by_layer = record.handle;
    } else if (record.name.size() == 7 && vorn::equals_ignoring_ascii_case(record.name, "byblock")) {
      by_block = record.handle;
    } else {
      linetypes.push_back(record.handle);
    }
  }
  // The trailing order is ByBlock, then ByLayer, whatever order the table yields them in. One that
  // is absent is written as 0.
  write_control_object(writer, 56, document.line_types.handle, linetypes, {by_block, by_layer});
  write_control_object(writer, 60, document.views.handle, all_record_handles(document.views), {});
  write_control_object(writer, 62, document.ucss.handle, all_record_handles(document.ucss), {});
  write_control_object(writer, 64, document.vports.handle, all_record_handles(document.vports), {});

  std::vector<std::pair<std::string, std::uint64_t>> app_ids;
  app_ids.reserve(document.app_ids.size());
  for (const auto& [key, record] : document.app_ids) app_ids.emplace_back(record.name, record.handle);
  // The ordering works in place on name and handle pairs, so names are carried only up to this
  // step and the handles are copied out afterwards.
  order_acad_first(app_ids);
  std::vector<std::uint64_t> acad_first;
  acad_first.reserve(app_ids.size());
  for (const auto& [name, handle] : app_ids) acad_first.push_back(handle);
  write_control_object(writer, 66, document.app_ids.handle, acad_first, {});
  write_control_object(writer, 68, document.dim_styles.handle, all_record_handles(document.dim_styles), {});

  if (writer.version_class <= 2 && document.vx_table.handle != 0) {
    std::vector<std::uint64_t> entries = document.vx_entry_handles;
    std::unordered_set<std::uint64_t> listed(entries.begin(), entries.end());
    // Stored entry handles keep their order and any repeats; table records not yet among them are
    // appended once. Stored 5, 0, 5 with records 5 and 7 gives 5, 0, 5, 7.
    for (const auto& [key, record] : document.vx_table) {
      if (listed.insert(record.handle).second) entries.push_back(record.handle);
    }
    // The count is a BS that the reader takes as refused from 0x8000 on: a
    // longer list is cut to what it can hold.
    if (entries.size() > 0x7FFF) entries.resize(0x7FFF);
    write_control_object(writer, 70, document.vx_table.handle, entries, {});
  }
}

}  // namespace kestrand
