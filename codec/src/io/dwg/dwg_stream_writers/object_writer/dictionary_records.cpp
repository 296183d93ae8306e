// DICTIONARYVAR, SORTENTSTABLE and ACDBDICTIONARYWDFLT records: a named
// variable, a block's draw order and a dictionary with a default entry.
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"

namespace kestrand {

// Writes three kinds of non-graphical object records, each opened by write_object_common with a
// class type code looked up in the document and closed by finish_object_record. In between,
// numbers and text go to the main and text writers while references go to the handle stream, so
// the order within each stream matters. The dictionary writer also queues the objects it refers
// to.
void write_dictionary_var_record(DwgObjectWriter& writer, const DictionaryVariable& variable) {
  write_object_common(writer, class_type_code(*writer.document, "DICTIONARYVAR", 121), variable.common);
  writer.main().write_raw_char(0);
  writer.text().write_variable_text(variable.value);
  finish_object_record(writer, variable.common.handle);
}

// The sort handles go into the main stream, the block record and the
// entities into the handle stream.
void write_sortents_table_record(DwgObjectWriter& writer, const SortEntsTable& table) {
  write_object_common(writer, class_type_code(*writer.document, "SORTENTSTABLE", 127), table.common);
  BitWriter& m = writer.main();
  // One count serves both streams. The loops run over the same entries in the same order, so the
  // nth sort handle pairs with the nth entity after the block record.
  m.write_bit_long(static_cast<std::int32_t>(table.entries.size()));
  for (const auto& [entity, sort_handle] : table.entries) m.write_handle_reference(0, sort_handle);
  writer.handles().write_handle_reference(4, table.block_record);
  for (const auto& [entity, sort_handle] : table.entries) writer.handles().write_handle_reference(4, entity);
  finish_object_record(writer, table.common.handle);
}

// Drops entries whose nonzero handle has no output record; handle 0 is kept. The result points
// into the given entries, which must outlive it and stay unmodified.
std::vector<const DictionaryEntry*> writable_dictionary_entries(const DwgObjectWriter& writer,
                                                                const std::vector<DictionaryEntry>& entries) {
  std::vector<const DictionaryEntry*> kept;
  kept.reserve(entries.size());
  for (const DictionaryEntry& entry : entries) {
    if (entry.handle == 0 || has_output_record(writer, entry.handle)) kept.push_back(&entry);
  }
  return kept;
}

void write_dictionary_with_default_record(DwgObjectWriter& writer, const DictionaryWithDefault& dictionary) {
  write_object_common(writer, class_type_code(*writer.document, "ACDBDICTIONARYWDFLT", 120), dictionary.common);
  BitWriter& m = writer.main();
  // Filtering comes before the count, so that the count matches the names and handles written
  // below.
  const std::vector<const DictionaryEntry*> kept = writable_dictionary_entries(writer, dictionary.entries);
  m.write_bit_long(static_cast<std::int32_t>(kept.size()));
  m.write_bit_short(dictionary.cloning);
  m.write_raw_char(dictionary.hard_owner);
  for (const DictionaryEntry* entry : kept) {
    writer.text().write_variable_text(entry->name);
    writer.handles().write_handle_reference(2, entry->handle);
    // Queues the referenced object for writing; 0 refers to nothing.
    if (entry->handle != 0) writer.object_queue.push_back(entry->handle);
  }
  writer.handles().write_handle_reference(5, dictionary.default_entry);
  finish_object_record(writer, dictionary.common.handle);
}

}  // namespace kestrand
