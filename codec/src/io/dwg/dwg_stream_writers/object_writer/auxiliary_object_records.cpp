// The small object records kept as one kind (break data, cell style maps,
// ID buffers, indexes, layer indexes, table geometry and the records that
// carry nothing but their common data), in the order the DWG reader takes
// their fields.
#include <array>
#include <string_view>

#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/record_fields.h"
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"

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

// A count written from a list's size, the list cut to what a BL holds.
std::int32_t write_count(DwgObjectWriter& writer, std::size_t size) {
  const std::int32_t n = record_fields::written_count(size, 0x7FFFFFFF);
  writer.main().write_bit_long(n);
  return n;
}

void write_point(BitWriter& m, const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); }

// BREAKDATA writes its common handle references again: an owner below the
// record's own handle as an offset back from it (code 12), else as a plain
// soft pointer; the reactors; the extension dictionary (before AC1018 a null
// one when there is none).
void rewrite_break_data_references(DwgObjectWriter& writer, const MiscObject& object) {
  const CadDocument& document = *writer.document;
  const std::uint64_t handle = object.common.handle;
  BitWriter& refs = writer.handles();
  refs.reset();
  writer.streams.handle_stream_start = MergedWriter::kNone;
  std::uint64_t owner = object.common.owner;
  if (auto it = writer.owner_substitutes.find(handle); it != writer.owner_substitutes.end()) owner = it->second;
  if (owner != 0 && owner < handle) {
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

void write_break_data(DwgObjectWriter& writer, const MiscObject& object) {
  BitWriter& m = writer.main();
  m.write_bit_short(object.header_short);
  const std::int32_t count = write_count(writer, object.break_entries.size());
  for (std::int32_t i = 0; i < count; ++i) {
    const BreakDataEntry& entry = object.break_entries[static_cast<std::size_t>(i)];
    m.write_bit_short(entry.kind_short);
    m.write_bit(entry.flag);
    m.write_bit_long(entry.first_long);
    m.write_bit_short(entry.second_short);
    m.write_bit_long(entry.second_long);
    write_point(m, entry.first_point);
    write_point(m, entry.second_point);
    m.write_bit_short(entry.third_short);
  }
  writer.handles().write_handle_reference(4, object.first_handle);
  writer.handles().write_handle_reference(4, object.second_handle);
}

void write_auxiliary_fields(DwgObjectWriter& writer, const MiscObject& object) {
  BitWriter& m = writer.main();
  switch (object.kind) {
    case MiscObject::Kind::BreakData: return write_break_data(writer, object);
    case MiscObject::Kind::CellStyleMap: {
      const std::int32_t count = write_count(writer, object.cell_styles.size());
      for (std::int32_t i = 0; i < count; ++i) {
        write_table_cell_style(writer, table_cell_style_of(writer, object.cell_styles[static_cast<std::size_t>(i)]));
      }
      return;
    }
    case MiscObject::Kind::IdBuffer: {
      m.write_raw_char(object.leading_byte);
      const std::int32_t count = write_count(writer, object.handles.size());
      for (std::int32_t i = 0; i < count; ++i) {
        writer.handles().write_handle_reference(4, object.handles[static_cast<std::size_t>(i)]);
      }
      return;
    }
    case MiscObject::Kind::Index:
      m.write_bit_long(object.first_long);
      m.write_bit_long(object.second_long);
      return;
    case MiscObject::Kind::LayerIndex: {
      m.write_bit_long(object.first_long);
      m.write_bit_long(object.second_long);
      const std::int32_t count = write_count(writer, object.layer_entries.size());
      for (std::int32_t i = 0; i < count; ++i) {
        const LayerIndexEntry& entry = object.layer_entries[static_cast<std::size_t>(i)];
        m.write_bit_long(entry.index_long);
        writer.text().write_variable_text(entry.text);
        writer.handles().write_handle_reference(5, entry.handle);
      }
      return;
    }
    case MiscObject::Kind::TableGeometry: {
      m.write_bit_long(object.first_long);
      m.write_bit_long(object.second_long);
      const std::int32_t cells = write_count(writer, object.cells.size());
      for (std::int32_t i = 0; i < cells; ++i) {
        const TableGeometryCell& cell = object.cells[static_cast<std::size_t>(i)];
        m.write_bit_long(cell.cell_long);
        m.write_bit_double(cell.first_double);
        m.write_bit_double(cell.second_double);
        writer.handles().write_handle_reference(4, cell.handle);
        const std::int32_t entries = write_count(writer, cell.geometry.size());
        for (std::int32_t k = 0; k < entries; ++k) {
          const TableGeometryEntry& entry = cell.geometry[static_cast<std::size_t>(k)];
          write_point(m, entry.first_point);
          write_point(m, entry.second_point);
          m.write_bit_double(entry.double_1);
          m.write_bit_double(entry.double_2);
          m.write_bit_double(entry.double_3);
          m.write_bit_double(entry.double_4);
          m.write_bit_long(entry.entry_long);
        }
      }
      return;
    }
    default: return;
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
