// ACAD_TABLE records into table entities: grid, row heights, column widths,
// cells, the program's own table data and the table's extras.
#include "dxf/entities/acad_table_p.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "dxf/objects/record_walkers_p.h"
#include "dxf/objects/walks_p.h"
#include "dxf/tables/table_reads_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

constexpr double kDefaultRowHeight = 0.27;
constexpr double kDefaultColumnWidth = 2.5;
constexpr std::uint64_t kSmallGridCells = 10'000;  // grids up to this size need no cell-run check

// The parts of a record: the table part (after the "AcDbTable" marker, or the
// whole record), its header (up to the first cell run) and the cell area (up
// to the extended data).
struct TableParts {
  Tags part;
  std::size_t header_end = 0;
  std::size_t cells_end = 0;
};

TableParts table_parts(Tags tags) {
  TableParts p;
  std::size_t begin = 0;
  while (begin < tags.size() && !(tags[begin].code == 100 && tags[begin].stored_text() == "AcDbTable")) ++begin;
  p.part = begin < tags.size() ? tags.subspan(begin + 1) : tags;
  while (p.header_end < p.part.size() && p.part[p.header_end].code != 171) ++p.header_end;
  while (p.cells_end < p.part.size() && p.part[p.cells_end].code < 1000) ++p.cells_end;
  return p;
}

std::uint32_t clamp_count(const dxf::DxfTag* tag) {
  if (!tag) return 0;
  const std::int64_t v = tag->as_int();
  if (v < 1) return 0;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(v, kMaxTableRows));
}

TableGrid grid_of(const TableParts& p) {
  const Tags header = p.part.first(p.header_end);
  TableGrid grid;
  grid.rows = clamp_count(first_tag(header, 91));
  grid.columns = clamp_count(first_tag(header, 92));
  const std::uint64_t n = std::uint64_t{grid.rows} * grid.columns;
  if (n > kMaxTableCells) {
    grid.implausible = true;
  } else if (n > kSmallGridCells) {
    const auto runs = static_cast<std::uint64_t>(
        std::count_if(p.part.begin(), p.part.end(), [](const dxf::DxfTag& t) { return t.code == 171; }));
    grid.implausible = runs < n;
  }
  return grid;
}

// The values of the code's tags in order, each invalid one as `invalid`, the
// list cut or extended with `fill` to `count` entries.
std::vector<double> sizes_of(Tags header, std::int32_t code, std::uint32_t count, double invalid, double fill) {
  std::vector<double> out = collect_tag_reals(header, code);
  if (out.size() > count) out.resize(count);
  for (double& v : out) {
    if (!(std::isfinite(v) && v > 0.0)) v = invalid;
  }
  out.resize(count, fill);
  return out;
}

std::string_view text_of(const dxf::DxfTag& tag, std::string& scratch) {
  if (tag.value.has_stored_text()) return tag.stored_text();
  scratch = tag.text();
  return scratch;
}

// One cell run: from its 171 tag up to the next one.
doc::TableCell read_cell(Tags run) {
  doc::TableCell cell;
  std::string scratch;

  // Text: every 2 and 3 part of the run in order, then its first 1, when it
  // has a 1; else the 302 and 303 parts.
  const dxf::DxfTag* main_text = first_tag(run, 1);
  if (main_text) {
    cell.text = concat_group_texts(run, 2, 3);
    cell.text.append(text_of(*main_text, scratch));
  } else {
    cell.text = concat_group_texts(run, 302, 303);
  }

  // Merge span.
  const dxf::DxfTag* span_rows = first_tag(run, 176);
  const dxf::DxfTag* span_columns = first_tag(run, 175);
  if (span_rows && span_columns) {
    const std::int64_t r = span_rows->as_int();
    const std::int64_t c = span_columns->as_int();
    constexpr std::int64_t kMax = 4'294'967'295;
    if (r >= 1 && r <= kMax && c >= 1 && c <= kMax && !(r == 1 && c == 1)) {
      cell.merged = true;
      cell.row_span = static_cast<std::uint32_t>(r);
      cell.column_span = static_cast<std::uint32_t>(c);
    }
  }

  // Text height: the last 140 outside the 301 ... 304 blocks decides.
  const dxf::DxfTag* height = nullptr;
  bool in_block = false;
  for (const auto& t : run) {
    if (t.code == 301) {
      in_block = true;
    } else if (t.code == 304) {
      in_block = false;
    } else if (t.code == 140 && !in_block) {
      height = &t;
    }
  }
  if (height) {
    const double h = height->as_real();
    if (std::isfinite(h) && h > 0.0 && h < 1e9) cell.text_height = h;
  }

  if (const dxf::DxfTag* t = first_tag(run, 170)) {
    const std::int64_t a = t->as_int();
    if (a >= 1 && a <= 9) cell.alignment = static_cast<std::uint8_t>(a);
  }
  return cell;
}

// The table's block: the first group 2 before the first cell run.
std::string block_of(Tags tags) {
  for (const auto& t : tags) {
    if (t.code == 171) break;
    if (t.code == 2) return t.text();
  }
  return {};
}

geom::Point3 insertion_of(Tags tags) {
  auto coordinate = [&](std::int32_t code) {
    const dxf::DxfTag* t = first_tag(tags, code);
    return t ? t->as_real() : 0.0;
  };
  return {coordinate(10), coordinate(20), coordinate(30)};
}

// The program's own data after its "TABLE" marker: style, text height and
// the title and header flags.
void apply_own_table_data(Tags tags, doc::Table& table, std::uint32_t columns) {
  const Tags own = own_app_xdata(tags);
  std::size_t i = 0;
  while (i < own.size() && !(own[i].code == 1000 && own[i].stored_text() == "TABLE")) ++i;
  if (i == own.size()) {
    table.style = "Standard";
    table.text_height = 0.0;
    table.has_header_row = false;
    bool title = false;
    if (columns >= 2 && !table.rows.empty() && !table.rows[0].empty()) {
      const doc::TableCell& first = table.rows[0][0];
      title = first.merged && first.row_span == 1 && first.column_span == columns;
    }
    table.has_title_row = title;
    return;
  }
  const Tags after = own.subspan(i + 1);
  std::size_t flags = 0;
  table.has_title_row = false;
  table.has_header_row = false;
  for (const auto& t : after) {
    if (t.code != 1070) continue;
    if (flags == 0) table.has_title_row = t.as_int() != 0;
    if (flags == 1) table.has_header_row = t.as_int() != 0;
    if (++flags == 2) break;
  }
  table.text_height = 0.18;
  if (const dxf::DxfTag* t = first_tag(after, 1040)) {
    const double h = t->as_real();
    if (std::isfinite(h) && h > 0.0) table.text_height = h;
  }
  const dxf::DxfTag* style = first_tag(after, 1000);
  table.style = style ? style->text() : std::string("Standard");
}

}  // namespace

TableGrid read_table_grid(Tags tags) { return grid_of(table_parts(tags)); }

doc::Table read_acad_table(Tags tags, std::uint64_t& cell_budget) {
  const TableParts p = table_parts(tags);
  const TableGrid grid = grid_of(p);
  const std::uint64_t n = grid.cells();
  const std::uint32_t rows = n == 0 ? 0 : grid.rows;
  const std::uint32_t columns = n == 0 ? 0 : grid.columns;

  doc::Table table;
  if (cell_budget < n) {
    table.insertion = insertion_of(tags);
    return table;
  }
  cell_budget -= n;

  const Tags header = p.part.first(p.header_end);
  table.row_heights = sizes_of(header, 141, rows, kDefaultRowHeight, kDefaultRowHeight);
  table.column_widths = sizes_of(header, 142, columns, kDefaultRowHeight, kDefaultColumnWidth);

  // Cells, row by row; runs beyond the grid are not read.
  table.rows.resize(rows);
  for (auto& row : table.rows) row.reserve(columns);
  std::uint64_t read = 0;
  std::size_t k = p.header_end;
  while (read < n && k < p.cells_end) {
    std::size_t end = k + 1;
    while (end < p.cells_end && p.part[end].code != 171) ++end;
    table.rows[read / columns].push_back(read_cell(p.part.subspan(k, end - k)));
    ++read;
    k = end;
  }
  for (auto& row : table.rows) row.resize(columns);

  apply_own_table_data(tags, table, columns);
  read_table_extra(tags, table);
  table.block = block_of(tags);
  table.insertion = insertion_of(tags);
  return table;
}

void complete_table_entity(Tags tags, doc::Handle handle, const doc::Table& table, ImportReferences& refs,
                           EntityImportState& state) {
  state.table_block_names.insert(ascii_uppercase(first_text(tags, 2)));
  const Tags own = own_app_xdata(tags);
  const bool own_style = std::any_of(own.begin(), own.end(), [](const dxf::DxfTag& t) {
    return t.code == 1000 && t.stored_text() == "TABLE";
  });
  if (!own_style) {
    const dxf::DxfTag* style = first_tag(tags, 342);
    refs.table_style_refs.emplace_back(handle, style ? HandleKey(style->text()) : HandleKey());
  }
  if (auto cells = read_table_cells(tags)) refs.cell_style_sets.push_back(std::move(*cells));
  count_table_left_empty(tags, table, refs.tables_left_empty);
}

void count_table_left_empty(Tags tags, const doc::Table& table, TablesLeftEmpty& counts) {
  if (!table.rows.empty()) return;
  const TableGrid grid = read_table_grid(tags);
  if (grid.implausible) {
    ++counts.refused_grid;
  } else if (grid.cells() > 0) {
    ++counts.over_cell_budget;
  }
}

void append_table_notices(const TablesLeftEmpty& counts, std::vector<std::string>& notices) {
  if (const std::uint64_t n = counts.over_cell_budget; n > 0) {
    notices.push_back(fmt::format(
        "DXF: {} {} left empty because the file's tables hold more than the 4,000,000 cells Vorn reads from one "
        "file.",
        n, n == 1 ? "table was" : "tables were"));
  }
  if (const std::uint64_t n = counts.refused_grid; n > 0) {
    notices.push_back(fmt::format(
        "DXF: {} {} left empty because {} more than 1,000,000 cells or more cells than the record holds.", n,
        n == 1 ? "table was" : "tables were", n == 1 ? "its grid declares" : "their grids declare"));
  }
}

}  // namespace vorn::io
