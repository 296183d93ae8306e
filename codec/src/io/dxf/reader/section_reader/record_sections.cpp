// ENTITIES and OBJECTS section loops and the filing of captured extended data.
#include "io/dxf/reader/section_reader/record_sections.h"

#include <string>
#include <utility>

#include "document/builder_helpers.h"
#include "io/dxf/reader/section_reader/entity_dispatch.h"
#include "io/dxf/reader/section_reader/entity_space_owner.h"
#include "io/dxf/reader/section_reader/object_read_context.h"
#include "io/dxf/reader/section_reader/xdata_reader.h"
#include "vorn/base/numbers.h"

namespace kestrand {

namespace {

// The next pair of a record loop. A read error goes to recovery when the
// section recovers; the pair after the recovery is read at once, and a second
// error in a row ends the section.
CadResult<std::optional<DxfPair>> next_record_loop_pair(DxfSectionReader& reader) {
  PairResult result = reader.stream.next_group_pair();
  if (result.ok()) return std::move(result).value();
  if (!reader.recover) return std::move(result).error();
  KESTRAND_TRY(recover_read_error(reader, std::move(result).error()));
  return reader.stream.next_group_pair();
}

// A record reader's error: recovered in recovery mode, else the section's end.
CadResult<void> settle_record_error(DxfSectionReader& reader, CadError error) {
  if (!reader.recover) return error;
  return recover_read_error(reader, std::move(error));
}

// Every layout whose block record is known takes the record's viewports, in
// the record's entity order.
void give_layouts_their_viewports(CadDocument& document) {
  const auto viewports_by_block = viewports_by_block_record(document);
  document.objects.for_each_mut([&](std::uint64_t, CadObject& object) {
    Layout* layout = object.as<Layout>();
    if (layout == nullptr) return;
    const auto found = viewports_by_block.find(layout->block_record);
    if (found != viewports_by_block.end()) layout->viewports = found->second;
  });
}

bool is_root_dictionary(const CadDocument& document, std::uint64_t handle) {
  const CadObject* object = document.objects.find(handle);
  return object != nullptr && object->as<Dictionary>() != nullptr && object->owner() == 0;
}

// Keeps a root dictionary that has no owner; otherwise the owner-less
// dictionary with the most entries (the larger handle among equals) becomes it.
// Without such a dictionary, or without objects, the handle stays as it was.
void settle_root_dictionary(CadDocument& document) {
  std::uint64_t& root = document.header.named_objects_dictionary_handle;
  if (document.objects.empty()) return;
  if (is_root_dictionary(document, root)) return;
  std::optional<std::pair<std::size_t, std::uint64_t>> best;
  for (const auto& [handle, object] : document.objects) {
    const Dictionary* dictionary = object.as<Dictionary>();
    if (dictionary == nullptr || object.owner() != 0) continue;
    const std::pair<std::size_t, std::uint64_t> rank(dictionary->entries.size(), handle);
    if (!best || rank > *best) best = rank;
  }
  if (best) root = best->second;
}

// Objects that keep their extended data themselves.
bool keeps_own_extended_data(const CadObject& object) {
  if (object.as<XRecord>() != nullptr || object.as<UnderlayDefinition>() != nullptr ||
      object.as<CadTableStyle>() != nullptr || object.as<Field>() != nullptr) {
    return true;
  }
  const SortEntsTable* table = object.as<SortEntsTable>();
  return table != nullptr && table->dxf_pairs.has_value();
}

}  // namespace

CadResult<void> skip_to_next_record(DxfPairStream& stream) {
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) return {};
    if (pair->code == 0) {
      stream.push_back(std::move(*pair));
      return {};
    }
  }
}

CadResult<void> read_common_record_data(DxfPairStream& stream, CadDocument& document) {
  CapturedXdata captured = stream.take_captured_xdata();
  stream.set_xdata_capture(false);
  if (!captured.handle_text) return {};
  const auto handle = parse_handle_text(*captured.handle_text);
  if (!handle || captured.pairs.empty()) return {};
  if (const CadObject* object = document.objects.find(*handle); object != nullptr && keeps_own_extended_data(*object)) {
    return {};
  }
  for (auto it = captured.pairs.rbegin(); it != captured.pairs.rend(); ++it) stream.push_back(std::move(*it));
  XdataRun run = KESTRAND_TRY(read_xdata(stream));
  if (run.next) stream.push_back(std::move(*run.next));
  if (!run.data.empty()) document.record_xdata[*handle] = std::move(run.data);
  return {};
}

CadResult<void> read_entities_section(DxfSectionReader& reader, CadDocument& document) {
  const std::size_t first = document.entities.size();
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_record_loop_pair(reader));
    if (!pair || (pair->code == 0 && pair->text == "ENDSEC")) {
      settle_section_entity_owners(document, first);
      return {};
    }
    if (pair->code != 0) continue;
    const std::size_t before = document.entities.size();
    CadResult<void> read = section_reader::read_entity(pair->text, reader, document);
    if (!read.ok()) {
      KESTRAND_TRY(settle_record_error(reader, std::move(read).error()));
      continue;
    }
    if (document.entities.size() > before) reader.add_records(document.entities.size() - before);
  }
}

CadResult<void> read_objects_section(DxfSectionReader& reader, CadDocument& document) {
  const std::size_t buckets = document.objects.size();
  document.objects = ObjectMap();
  document.objects.reserve(buckets);
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_record_loop_pair(reader));
    if (!pair || (pair->code == 0 && pair->text == "ENDSEC")) break;
    if (pair->code != 0) continue;
    const std::size_t before = document.objects.size();
    reader.stream.set_xdata_capture(true);
    ObjectReadContext context = make_object_read_context(*pair, reader, document);
    CadResult<void> read = read_object(context);
    if (!read.ok()) {
      KESTRAND_TRY(settle_record_error(reader, std::move(read).error()));
      continue;
    }
    if (document.objects.size() > before) reader.add_records(document.objects.size() - before);
    KESTRAND_TRY(read_common_record_data(reader.stream, document));
  }
  give_layouts_their_viewports(document);
  settle_root_dictionary(document);
  return {};
}

}  // namespace kestrand
