// The small object records kept as one kind (break data, cell style maps,
// ID buffers, indexes, layer indexes, table geometry and the records that
// carry nothing but their common data): type code, common data (written
// again for break data) and the fields the DWG reader takes.
#include <array>
#include <string_view>

#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/field_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"
#include "objects/auxiliary_object_fields.h"

namespace kestrand {

namespace {

constexpr std::array<std::string_view, 13> kAuxiliaryNames = {
    "BREAKPOINTREF", "BREAKDATA", "CELLSTYLEMAP",     "ACDSRECORD",    "ACDSSCHEMA",
    "DUMMY",         "IDBUFFER",  "INDEX",            "LAYER_INDEX",   "LONG_TRANSACTION",
    "OBJECT_PTR",    "PARTIAL_VIEWING_FILTER",        "TABLEGEOMETRY",
};

std::int16_t auxiliary_type_code(const DwgObjectWriter& writer, MiscObject::Kind kind) {
  if (kind == MiscObject::Kind::Dummy) return 75;
  if (kind == MiscObject::Kind::LongTransaction) return 76;
  const auto index = static_cast<std::size_t>(kind);
  if (index >= kAuxiliaryNames.size()) return 500;
  return class_type_code(*writer.document, kAuxiliaryNames[index], 500);
}

// BREAKDATA writes its common handle references again: an owner below the
// record's own handle as an offset back from it (code 12), else as a plain
// soft pointer; the reactors; the extension dictionary (before AC1018 a null
// one when there is none). No owner (0) is below every handle, so it too is
// an offset back: the whole own handle.
void rewrite_break_data_references(DwgObjectWriter& writer, const MiscObject& object) {
  const CadDocument& document = *writer.document;
  const std::uint64_t handle = object.common.handle;
  BitWriter& refs = writer.handles();
  refs.reset();
  writer.streams.handle_stream_start = MergedWriter::kNone;
  std::uint64_t owner = object.common.owner;
  if (auto it = writer.owner_substitutes.find(handle); it != writer.owner_substitutes.end()) owner = it->second;
  if (owner < handle) {
    const std::uint64_t distance = handle - owner;
    unsigned n = 0;
    while (n < 8 && (distance >> (8 * n)) != 0) ++n;
    refs.write_raw_char(static_cast<std::uint8_t>(0xC0 | n));
    for (unsigned i = n; i > 0; --i) refs.write_raw_char(static_cast<std::uint8_t>(distance >> (8 * (i - 1))));
  } else {
    refs.write_handle_reference(4, owner);
  }
  const std::vector<std::uint64_t>* reactors = &object.common.reactors;
  if (reactors->empty()) {
    if (auto it = document.record_reactors.find(handle); it != document.record_reactors.end()) reactors = &it->second;
  }
  for (std::uint64_t reactor : *reactors) refs.write_handle_reference(4, reactor);
  std::optional<std::uint64_t> dictionary = object.common.extension_dictionary;
  if (!dictionary) {
    if (auto found = find_extension_dictionary(document, writer.extension_dictionaries.get(), handle)) {
      if (document.objects.contains(*found)) dictionary = found;
    }
  }
  if (dictionary && *dictionary == 0) dictionary.reset();
  if (dictionary) {
    refs.write_handle_reference(3, *dictionary);
  } else if (writer.version_class <= 2) {
    refs.write_handle_reference(3, 0);
  }
}

// The cell style map's styles go out in the block layout; the other kinds
// through the description the reader reads them with.
void write_auxiliary_fields(DwgObjectWriter& writer, const MiscObject& object) {
  if (object.kind != MiscObject::Kind::CellStyleMap) return record_fields::write_described(writer, object);
  const std::int32_t count = record_fields::written_count(object.cell_styles.size(), 0x7FFFFFFF);
  writer.main().write_bit_long(count);
  for (std::int32_t i = 0; i < count; ++i) {
    write_table_cell_style(writer, table_cell_style_of(writer, object.cell_styles[static_cast<std::size_t>(i)]));
  }
}

}  // namespace

void write_auxiliary_object(DwgObjectWriter& writer, const MiscObject& object) {
  const ObjectCommonRx& common = object.common;
  write_common_object_data(writer, auxiliary_type_code(writer, object.kind), common.handle, common.owner,
                           common.reactors, common.reactors.size(), common.extension_dictionary.has_value(),
                           common.extension_dictionary, {}, false);
  if (object.kind == MiscObject::Kind::BreakData) rewrite_break_data_references(writer, object);
  write_auxiliary_fields(writer, object);
  finish_object_record(writer, common.handle);
}

}  // namespace kestrand
