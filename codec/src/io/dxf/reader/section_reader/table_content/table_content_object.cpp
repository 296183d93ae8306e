// TABLECONTENT: the linked table data (name, description, columns, rows and
// their cells, field handles), its table format and its merged cell ranges.
#include <algorithm>

#include "entities/table_merges.h"
#include "io/dxf/reader/section_reader/common_pairs.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "io/dxf/reader/section_reader/table_content/table_content_readers.h"
#include "io/dxf/reader/section_reader/xdata_reader.h"

namespace kestrand {
namespace {

// A count or range value: a positive 32-bit integer (a flag gives its byte), else 0.
std::int32_t positive_int32(const DxfPair& pair) {
  const auto v = pair_as_int32(pair);
  return v && *v > 0 ? *v : 0;
}

}  // namespace

// Walks the whole object in one loop, where the latest 100 marker decides what a code means: 90 is
// the column count under AcDbLinkedTableData but the number of merged ranges under
// AcDbFormattedTableData. Handle, 102 groups and owner are dealt with before that choice. Merges
// are normalized once all pairs are in.
CadResult<TableContent> read_table_content(DxfPairStream& stream) {
  TableContent object;
  TableContentData data;
  std::string subclass;
  std::optional<std::int32_t> column_count;
  std::optional<std::int32_t> row_count;
  std::int32_t fields_left = 0;
  std::int32_t ranges_left = 0;
  std::optional<CellRange> open_range;
  std::vector<CellRange> ranges;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    const std::int32_t code = pair->code;
    if (code == 5) {
      const std::string_view t = trim_white_space(pair->text);
      // A lone + or - is not taken as a handle, so the one read before stays.
      if (t != "+" && t != "-") object.common.handle = parse_hex_u64(t);
      continue;
    }
    if (code == 102) {
      const std::string_view t = trim_white_space(pair->text);
      if (t == "{ACAD_REACTORS") object.common.reactors = KESTRAND_TRY(read_reactors_group(stream));
      else if (t == "{ACAD_XDICTIONARY") object.common.extension_dictionary = KESTRAND_TRY(read_xdictionary_group(stream));
      else if (!t.empty() && t.front() == '{') KESTRAND_TRY(skip_group_block(stream));
      continue;
    }
    if (code == 100) {
      subclass = pair->text;
      continue;
    }
    // Only a 330 ahead of the first 100 marker is the owner, and the first nonzero one stays.
    // Later ones can be field handles.
    if (code == 330 && subclass.empty()) {
      if (object.common.owner == 0) object.common.owner = parse_hex_u64(pair->text);
      continue;
    }
    if (subclass == "AcDbLinkedData") {
      if (code == 1) data.name = pair->text;
      else if (code == 300) data.description = pair->text;
    } else if (subclass == "AcDbTableContent") {
      if (code == 340) data.table_style = parse_hex_u64(pair->text);
    } else if (subclass == "AcDbLinkedTableData") {
      // Only the first 90 sets the column count; repeats are ignored.
      if (code == 90 && !column_count) {
        column_count = positive_int32(*pair);
      } else if (code == 300 && pair->text == "COLUMN") {
        data.columns.push_back(KESTRAND_TRY(read_table_column(stream)));
      } else if (code == 91) {
        // The row count is accepted only once as many columns were read as declared. With 3
        // declared and 2 read it stays empty, so the 92 below is ignored too and no field handles
        // are collected.
        const bool counted = column_count && static_cast<std::size_t>(*column_count) == data.columns.size();
        row_count = counted ? std::optional<std::int32_t>(positive_int32(*pair)) : std::nullopt;
      } else if (code == 301 && pair->text == "ROW") {
        data.rows.push_back(KESTRAND_TRY(read_table_row(stream)));
      } else if (code == 92) {
        if (row_count && static_cast<std::size_t>(*row_count) == data.rows.size()) fields_left = positive_int32(*pair);
      } else if ((code == 330 || code == 340 || code == 360) && fields_left > 0) {
        const std::uint64_t h = parse_hex_u64(pair->text);
        // A zero handle is left out of the list but still uses up one of the declared fields.
        if (h != 0) data.object_handles.push_back(h);
        --fields_left;
      }
    } else if (subclass == "AcDbFormattedTableData") {
      if (code == 1 && pair->text == "TABLEFORMAT_BEGIN") {
        data.table_format = KESTRAND_TRY(read_table_format(stream));
      } else if (code == 90) {
        ranges_left = positive_int32(*pair);
      } else if (code == 91) {
        // A new range needs one left in the declared count, but a 91 may restart a range still
        // open without spending another.
        if (open_range || ranges_left > 0) {
          open_range = CellRange{static_cast<std::uint64_t>(positive_int32(*pair)), 0, 0, 0};
        }
      } else if ((code == 92 || code == 93) && open_range) {
        (code == 92 ? open_range->left_column : open_range->bottom_row) = static_cast<std::uint64_t>(positive_int32(*pair));
      } else if (code == 94 && open_range) {
        // The 94 completes the range. With a declared count of 1, the first 94 brings it to 0 and
        // a further 91 opens nothing; a range that never gets its 94 is not stored.
        open_range->right_column = static_cast<std::uint64_t>(positive_int32(*pair));
        ranges.push_back(*open_range);
        open_range.reset();
        ranges_left = std::max(ranges_left - 1, 0);
      }
    }
  }
  // The ranges must be in the data before normalizing, which works on the data as a whole.
  data.merged_ranges = std::move(ranges);
  normalize_table_content_merges(data);
  object.content = std::move(data);
  return object;
}

}  // namespace kestrand
