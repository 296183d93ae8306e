// TABLES section loop.
#include "io/dxf/reader/section_reader/tables_section.h"

#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>

#include "io/dxf/reader/section_reader/common_pairs.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/record_sections.h"
#include "io/dxf/reader/section_reader/table_records.h"
#include "io/dxf/reader/section_reader/xdata_reader.h"
#include "vorn/base/numbers.h"

namespace kestrand {

namespace {

// The next pair at section level; a read error is recovered once in
// recovery mode, and the pair after the recovery read at once.
CadResult<std::optional<DxfPair>> next_tables_pair(DxfSectionReader& reader) {
  // A good result, including the empty optional at the end of the stream, goes straight back; the
  // lines below deal with errors alone.
  PairResult result = reader.stream.next_group_pair();
  if (result.ok()) return std::move(result).value();
  if (!reader.recover) return std::move(result).error();
  KESTRAND_TRY(recover_read_error(reader, std::move(result).error()));
  // Returned without a look at it, so an error in the pair right after a recovery leaves
  // read_tables_section even in recovery mode.
  return reader.stream.next_group_pair();
}

// A table-level 5 pair: trimmed, then the handle-text rule.
void take_table_handle(const DxfPair& pair, std::uint64_t& table_handle, std::uint64_t& control_handle) {
  // Both handles change together or not at all: a text that parse_handle_text refuses leaves the
  // values they had.
  if (const auto handle = parse_handle_text(pair.text)) {
    table_handle = *handle;
    control_handle = *handle;
  }
}

// Drops the pairs of a table nobody reads, up to 0 "ENDTAB".
CadResult<void> skip_unlisted_table(DxfPairStream& stream) {
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    // The end of the stream counts as success too, as it does in read_inline_table.
    if (!pair || (pair->code == 0 && pair->text == "ENDTAB")) return {};
  }
}

// The table level of the tables read by this loop: records of `record_name`
// go to `read_record`; 5 sets the table handle; `other` sees every other
// table-level pair and answers whether it used it.
CadResult<void> read_inline_table(DxfSectionReader& reader, std::string_view record_name, std::uint64_t& table_handle,
                                  std::uint64_t& control_handle,
                                  const std::function<CadResult<void>(DxfSectionReader&)>& read_record,
                                  const std::function<CadResult<bool>(const DxfPair&)>& other = {}) {
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(reader.stream.next_group_pair());
    if (!pair) return {};
    if (pair->code == 0) {
      if (pair->text == "ENDTAB") return {};
      // The record reader starts after the 0 pair and has to leave the next 0 pair on the stream:
      // this loop finds further records and ENDTAB by code 0 alone.
      if (pair->text == record_name) KESTRAND_TRY(read_record(reader));
      continue;
    }
    if (pair->code == 5) {
      take_table_handle(*pair, table_handle, control_handle);
      continue;
    }
    // Only an error from `other` counts here. Its yes or no is not looked at, so a pair it
    // declines is dropped.
    if (other) KESTRAND_TRY(other(*pair));
  }
}

CadResult<void> read_layer_table(DxfSectionReader& reader, CadDocument& document) {
  // The outer optional tells whether a dictionary group was met, the inner one whether it gave a
  // handle. A group without a handle sets the outer one and leaves the inner one empty, and then
  // nothing is stored.
  std::optional<std::optional<std::uint64_t>> table_dictionary;
  KESTRAND_TRY(read_inline_table(
      reader, "LAYER", document.layers.handle, document.header.layer_control_handle,
      [&](DxfSectionReader& r) { return read_layer_record(r, document); },
      [&](const DxfPair& pair) -> CadResult<bool> {
        if (pair.code != 102 || trim_white_space(pair.text) != "{ACAD_XDICTIONARY") return false;
        // The 102 pair is already consumed, so the group is read from the pair after it. A second
        // group in the table replaces the result of the first.
        table_dictionary = KESTRAND_TRY(read_xdictionary_group(reader.stream));
        return true;
      }));
  // Filed after the whole table is read because the key is the table's own handle, and the 5 pair
  // that sets it may come after the dictionary group. A read error returns before this line.
  if (table_dictionary && *table_dictionary) document.record_xdictionaries[document.layers.handle] = **table_dictionary;
  return {};
}

CadResult<void> read_block_record_table(DxfSectionReader& reader, CadDocument& document) {
  KESTRAND_TRY(read_inline_table(reader, "BLOCK_RECORD", document.block_records.handle,
                                 document.header.block_control_handle,
                                 [&](DxfSectionReader& r) { return read_block_record(r, document); }));
  // Needs the records in place, so it runs once the table has been read to its end; a read error
  // returns above and skips it.
  settle_space_block_records(document);
  return {};
}

// Reads one table after its 2 pair.
CadResult<void> read_named_table(DxfSectionReader& reader, CadDocument& document, std::string_view name) {
  // Names are compared exactly. Some tables have a reader for their whole level, the others hand a
  // record reader to read_inline_table; either way the branch has to take the table's ENDTAB off
  // the stream before the section loop goes on.
  if (name == "LAYER") return read_layer_table(reader, document);
  if (name == "BLOCK_RECORD") return read_block_record_table(reader, document);
  if (name == "APPID") return read_appid_table(reader, document);
  if (name == "DIMSTYLE") {
    return read_inline_table(reader, "DIMSTYLE", document.dim_styles.handle, document.header.dimstyle_control_handle,
                             [&](DxfSectionReader& r) { return read_dimstyle_record(r, document); });
  }
  if (name == "UCS") {
    return read_inline_table(reader, "UCS", document.ucss.handle, document.header.ucs_control_handle,
                             [&](DxfSectionReader& r) { return read_ucs_record(r, document); });
  }
  if (name == "VIEW") {
    return read_inline_table(reader, "VIEW", document.views.handle, document.header.view_control_handle,
                             [&](DxfSectionReader& r) { return read_view_record(r, document); });
  }
  if (name == "STYLE") return read_style_record(reader, document);
  if (name == "LTYPE") return read_ltype_table(reader, document);
  if (name == "VPORT") return read_vport_table(reader, document);
  return skip_unlisted_table(reader.stream);
}

}  // namespace

// Walks the section from one 0 "TABLE" pair to the next and fills the document in place. In
// recovery mode an error inside a table costs the rest of that table, not the section.
CadResult<void> read_tables_section(DxfSectionReader& reader, CadDocument& document) {
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_tables_pair(reader));
    if (!pair) return {};
    if (pair->code != 0) continue;
    if (pair->text == "ENDSEC") return {};
    if (pair->text != "TABLE") continue;
    // The lambda gathers errors from the name pair and from the table in one result: KESTRAND_TRY
    // inside it leaves the lambda alone, so the recovery below still gets to see them.
    CadResult<void> table = [&]() -> CadResult<void> {
      std::optional<DxfPair> name = KESTRAND_TRY(reader.stream.next_group_pair());
      // A TABLE without a 2 pair right behind it is given up without an error, and the loop
      // carries on after the pair just read.
      if (!name || name->code != 2) return {};
      return read_named_table(reader, document, name->text);
    }();
    if (table.ok()) continue;
    if (!reader.recover) return table;
    // The broken table is not resumed. What is left of it, such as a 0 "LAYER" pair, fails the
    // TABLE test above and is read past until the next TABLE or ENDSEC.
    KESTRAND_TRY(recover_read_error(reader, std::move(table).error()));
  }
}

}  // namespace kestrand
