/*
 * Turns rendered DXF text into the record lists an AC1009 file is written from, and edits such
 * lists in place. collect_r12_records gathers pairs into one pending record at a time and files it
 * by section; prepare_r12_records then adds words kept by handle, drops records, renames styles
 * and appends the VX records. The two remaining passes work on a record list they are given and
 * look up its entities in the document by handle. Table lists are addressed by position, 0 for
 * BLOCK to 9 for VX, so the literal indexes here depend on that order.
 */
#include "io/dwg/r12/writer_records.h"

#include <fmt/format.h>

#include <unordered_map>

#include "io/dwg/r12/writer_entities.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/writer/group_writer.h"
#include "io/dxf/writer/section_writer.h"
#include "support/legacy_viewport_xdata.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && vorn::equals_ignoring_ascii_case(a, b);
}

// The view points into the record's group 2 and holds only while that pair is left alone, so copy
// it before replacing the pair. A record without group 2 gives an empty name.
std::string_view record_name(const R12EntityRecord& record) {
  const std::string* name = r12_group_text(record.pairs, 2);
  return name == nullptr ? std::string_view() : std::string_view(*name);
}

// Empty when the record lacks the group. The code can be chosen because DIMSTYLE records are
// looked up by group 105 instead of 5.
std::optional<std::uint64_t> record_handle(const R12EntityRecord& record, std::int32_t code = 5) {
  const std::string* text = r12_group_text(record.pairs, code);
  return text == nullptr ? std::nullopt : r12_parse_handle_text(*text);
}

// BLOCK_RECORD and BLOCK share list 0. The comparison is case-sensitive, and a type without a list
// gives an empty result, on which flush_r12_record drops the record.
std::optional<std::size_t> r12_table_list_of(std::string_view type) {
  static constexpr std::array<std::string_view, kR12TableCount> kNames = {
      "BLOCK", "LAYER", "STYLE", "LTYPE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE", "VX"};
  if (type == "BLOCK_RECORD") return 0;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (type == kNames[i]) return i;
  }
  return std::nullopt;
}

// Closes the record being gathered. The section decides its list, so this has to run before the
// section name is changed. Pending is emptied before filing, which makes a second call in a row do
// nothing.
void flush_r12_record(std::optional<R12EntityRecord>& pending, std::string_view section, R12RecordSet& set) {
  if (!pending) return;
  R12EntityRecord record = std::move(*pending);
  pending.reset();
  if (section == "ENTITIES") {
    set.entity_records.push_back(std::move(record));
  } else if (section == "BLOCKS") {
    set.block_records.push_back(std::move(record));
  } else if (section == "TABLES") {
    if (const auto list = r12_table_list_of(record.type_name)) set.table_lists[*list].push_back(std::move(record));
  }
}

// Removes all pairs of the code and appends a single new one, so the value moves to the end of the
// record whatever place it had before.
void replace_pairs(R12EntityRecord& record, std::int32_t code, std::string value) {
  std::erase_if(record.pairs, [code](const R12Pair& pair) { return pair.code == code; });
  record.pairs.push_back({code, std::move(value)});
}

// Reads the first bytes of the entry, low byte first: 34 12 with a width of 2 gives 0x1234. The
// result is not sign-extended, so FF FF gives 65535 and becomes -1 only when the caller narrows it
// to a signed short. An entry shorter than the width counts as missing.
std::optional<std::int64_t> word_of(const ByteTable& table, std::uint64_t handle, std::size_t width) {
  const auto found = table.find(handle);
  if (found == table.end() || found->second.size() < width) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{found->second[i]} << (8 * i);
  return static_cast<std::int64_t>(value);
}

bool is_space_block(std::string_view name) {
  return vorn::equals_ignoring_ascii_case(name, "*Model_Space") && name.size() == 12 ? true
         : vorn::equals_ignoring_ascii_case(name, "*Paper_Space") && name.size() == 12;
}

void filter_r12_records(R12RecordSet& set) {
  std::erase_if(set.table_lists[0], [](const R12EntityRecord& r) { return is_space_block(record_name(r)); });
  std::erase_if(set.table_lists[3], [](const R12EntityRecord& r) {
    return same_name(record_name(r), "BYLAYER") || same_name(record_name(r), "BYBLOCK");
  });
  std::erase_if(set.table_lists[7], [](const R12EntityRecord& r) { return same_name(record_name(r), "AcadAnnotative"); });
  std::vector<R12EntityRecord> kept;
  kept.reserve(set.block_records.size());
  bool removing = false;
  // A space block is dropped as a whole, from its BLOCK through the entities inside it to its
  // ENDBLK.
  for (R12EntityRecord& record : set.block_records) {
    if (record.type_name == "BLOCK") removing = is_space_block(record_name(record));
    if (!removing) kept.push_back(std::move(record));
    // Tested after the push, so that the ENDBLK of a dropped block goes with it. While removing is
    // set the record has not been moved from, so its type name can still be read.
    if (record.type_name == "ENDBLK") removing = false;
  }
  set.block_records = std::move(kept);
}

// Gives STYLE records the names the document uses. A record is matched by handle if it has a
// nonzero one that the document knows, and otherwise by its position among the document's styles.
// A record with no match either way keeps its name.
void name_r12_styles(R12RecordSet& set, const CadDocument& document) {
  const auto& styles = document.text_styles.entries();
  const bool has_standard = document.text_styles.get("STANDARD") != nullptr;
  std::unordered_map<std::uint64_t, const TextStyleRecord*> by_handle;
  by_handle.reserve(styles.size());
  for (const auto& entry : styles) by_handle.emplace(entry.second.handle, &entry.second);
  std::size_t position = 0;
  for (R12EntityRecord& record : set.table_lists[2]) {
    const TextStyleRecord* style = nullptr;
    const auto handle = record_handle(record);
    const bool handled = handle && *handle != 0;
    if (handled) {
      if (const auto found = by_handle.find(*handle); found != by_handle.end()) style = found->second;
    }
    if (style == nullptr) {
      // A STANDARD the R12 text added for a document without one stands
      // for no style of the document and takes no position.
      if (!handled && !has_standard && same_name(record_name(record), "STANDARD")) continue;
      if (position < styles.size()) style = &styles[position].second;
    }
    // Records matched by handle advance the position too, so that later ones without a handle
    // still line up. With styles A and B in the document and the records STANDARD (added, no
    // handle), A and B, STANDARD is skipped and the others take positions 0 and 1.
    ++position;
    if (style != nullptr) replace_pairs(record, 2, style->name);
  }
}

}  // namespace

// A record stays pending until the next group 0 or the end of the text, since only then are its
// groups complete. Sections other than ENTITIES, BLOCKS and TABLES are read past without keeping
// anything.
CadResult<R12RecordSet> collect_r12_records(std::string_view dxf_text, std::optional<CodePage> code_page) {
  R12RecordSet set;
  DxfTextCursor cursor(dxf_text);
  cursor.code_page = code_page;
  std::string section;
  // Set between SECTION and the group 2 that follows it, so that this one group is taken as the
  // section name and not as a pair of a record.
  bool name_next = false;
  std::optional<R12EntityRecord> pending;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(read_dxf_line(cursor));
    if (!pair) break;
    const std::int32_t code = pair->code;
    std::string& value = pair->text;
    if (code == 0 && value == "SECTION") {
      flush_r12_record(pending, section, set);
      section.clear();
      name_next = true;
    } else if (code == 2 && name_next) {
      section = std::move(value);
      name_next = false;
    } else if (code == 0 && vorn::equals_ignoring_ascii_case(value, "ENDSEC") && value.size() == 6) {
      flush_r12_record(pending, section, set);
      section.clear();
    } else if (section == "ENTITIES" || section == "BLOCKS" || section == "TABLES") {
      if (code != 0) {
        if (pending) pending->pairs.push_back({code, std::move(value)});
        continue;
      }
      flush_r12_record(pending, section, set);
      // TABLE and ENDTAB close the record before them but open none. Pending then stays empty, and
      // the groups of the table head are dropped by the test above.
      if (value != "TABLE" && value != "ENDTAB") {
        pending.emplace();
        pending->type_name = std::move(value);
      }
    }
  }
  // Files the last record of a text that stops without ENDSEC.
  flush_r12_record(pending, section, set);
  // R12 text has no BLOCK table: each block definition stands for its record.
  if (set.table_lists[0].empty()) {
    for (const R12EntityRecord& block : set.block_records) {
      if (block.type_name != "BLOCK") continue;
      R12EntityRecord record;
      record.type_name = "BLOCK_RECORD";
      // These records carry no handle, so the look-ups by handle in prepare_r12_records pass them
      // by. Space blocks are included here and leave with the filter later.
      record.pairs.push_back({2, std::string(record_name(block))});
      record.pairs.push_back({70, std::to_string(group_value_int(block.pairs, 70, 0))});
      set.table_lists[0].push_back(std::move(record));
    }
  }
  return set;
}

// The order of the steps counts. Block flags are indexed after the filter, so definitions that
// were dropped no longer take part, and the VX records come last and set their own table word,
// because the loop over the lists has already run.
void prepare_r12_records(R12RecordSet& set, const CadDocument& document) {
  for (std::size_t t = 0; t < kR12TableCount; ++t) {
    // List 8 is DIMSTYLE, whose handle is looked up in group 105.
    const std::int32_t code = t == 8 ? 105 : 5;
    for (R12EntityRecord& record : set.table_lists[t]) {
      const auto handle = record_handle(record, code);
      if (!handle) continue;
      const auto word = word_of(document.r12_side_table_a, *handle, 2);
      record.entry_word = word ? std::optional<std::int16_t>(static_cast<std::int16_t>(*word)) : std::nullopt;
    }
  }
  for (R12EntityRecord& record : set.table_lists[0]) {
    const auto handle = record_handle(record);
    if (!handle) continue;
    const auto word = word_of(document.r12_side_table_b, *handle, 4);
    record.spare_address = word ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*word)) : std::nullopt;
  }
  filter_r12_records(set);
  name_r12_styles(set, document);
  // Each block record takes the flags of the first block definition of its
  // name (ASCII letter case ignored): one index instead of a scan of the
  // definitions per record.
  std::unordered_map<std::string, std::int32_t, vorn::AsciiCaseInsensitiveHash, vorn::AsciiCaseInsensitiveEqual>
      block_flags;
  for (const R12EntityRecord& block : set.block_records) {
    if (block.type_name != "BLOCK") continue;
    block_flags.try_emplace(std::string(record_name(block)), group_value_int(block.pairs, 70, 0));
  }
  for (R12EntityRecord& record : set.table_lists[0]) {
    const auto found = block_flags.find(std::string_view(record_name(record)));
    // A record without a block definition gets flags 0, replacing any group 70 it carried.
    const std::int32_t flags = found == block_flags.end() ? 0 : found->second;
    replace_pairs(record, 70, std::to_string(flags));
  }
  for (const auto& [name, vx] : document.vx_table) {
    R12EntityRecord record;
    record.type_name = "VX";
    // Each property adds its own bit: dwg_flag_1 together with referenced gives 1 + 64 = 65.
    const int flags = (vx.dwg_flag_1 ? 1 : 0) + (vx.xref_dependent ? 16 : 0) + (vx.dwg_flag_2 ? 32 : 0) +
                      (vx.referenced ? 64 : 0);
    record.pairs.push_back({2, vx.name});
    record.pairs.push_back({70, std::to_string(flags)});
    // The cast keeps the low 16 bits and so holds the value within 0 to 65535, the range
    // put_vx_fields accepts for group 90.
    record.pairs.push_back({90, std::to_string(static_cast<std::uint16_t>(vx.dwg_long))});
    record.pairs.push_back({91, std::to_string(vx.dwg_short)});
    record.pairs.push_back({92, std::to_string(vx.linked_index)});
    if (const auto word = word_of(document.r12_side_table_a, vx.handle, 2)) {
      record.entry_word = static_cast<std::int16_t>(*word);
    }
    set.table_lists[9].push_back(std::move(record));
  }
}

// Carries at most one handle forward. A POLYLINE or INSERT first clears it, so a head without a
// SEQEND cannot pass its handle to a later one, and a SEQEND uses it up. With nothing kept, the
// SEQEND stays as it is.
void restore_seqend_handles(const CadDocument& document, std::vector<R12EntityRecord>& records) {
  std::uint64_t kept = 0;  // 0: none
  for (R12EntityRecord& record : records) {
    if (record.type_name == "POLYLINE" || record.type_name == "INSERT") {
      kept = 0;
      const auto handle = record_handle(record);
      const CadEntity* entity = handle ? document.entity(*handle) : nullptr;
      if (entity == nullptr) continue;
      if (const auto* mesh = entity->get_if<PolyfaceMesh>()) kept = mesh->seqend_handle.value_or(0);
      if (const auto* insert = entity->get_if<Insert>()) kept = insert->seqend_handle.value_or(0);
    } else if (record.type_name == "SEQEND") {
      if (kept != 0) replace_pairs(record, 5, fmt::format("{:X}", kept));
      kept = 0;
    }
  }
}

// Renders the legacy data as DXF text with the usual extended-data writer and reads it back, which
// gives pairs of the same form as those from collect_r12_records. A VIEWPORT record with no
// matching viewport entity is left unchanged.
CadResult<void> attach_legacy_viewport_xdata(const CadDocument& document, std::vector<R12EntityRecord>& records) {
  for (R12EntityRecord& record : records) {
    if (record.type_name != "VIEWPORT") continue;
    const auto handle = record_handle(record);
    const CadEntity* entity = handle ? document.entity(*handle) : nullptr;
    const Viewport* viewport = entity != nullptr ? entity->get_if<Viewport>() : nullptr;
    if (viewport == nullptr) continue;
    TextWriter writer;
    SectionWriterContext context(writer, 0, 0);
    write_xdata_records(context, {legacy_viewport_xdata_for_r12(*viewport, document)});
    const std::string text = writer.take_output();
    R12PairList legacy;
    DxfTextCursor cursor(text);
    while (true) {
      std::optional<DxfPair> pair = KESTRAND_TRY(read_dxf_line(cursor));
      if (!pair) break;
      legacy.push_back({pair->code, std::move(pair->text)});
    }
    // The record's own "ACAD" run gives way to the legacy one.
    R12PairList kept;
    kept.reserve(record.pairs.size() + legacy.size());
    bool in_acad = false;
    for (R12Pair& pair : record.pairs) {
      // A 1001 group opens the run of one application, and the run lasts until the next 1001. From
      // 1001 ACAD, 1070, 1001 OTHER, 1070 only the last two pairs are kept; groups below 1000 are
      // kept wherever they stand.
      if (pair.code == 1001) in_acad = vorn::equals_ignoring_ascii_case(pair.value, "ACAD") && pair.value.size() == 4;
      if (pair.code >= 1000 && in_acad) continue;
      kept.push_back(std::move(pair));
    }
    for (R12Pair& pair : legacy) kept.push_back(std::move(pair));
    record.pairs = std::move(kept);
  }
  return {};
}

}  // namespace kestrand
