// Every DXF drawing of the shared test data goes through the table, header
// and entity readers: nothing may crash, and drawings with entity records
// give entities.
#include <gtest/gtest.h>

#include <filesystem>

#include "dxf_entities/entity_reader_p.h"
#include "dxf_tables/tables_p.h"
#include "vorn/base/file.h"
#include "vorn/dxf/reader.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// One POLYLINE record can yield several entities, so entities may exceed records. The unmodelled
// count is the part of entities that came out as doc::Unsupported.
struct Counts {
  std::uint64_t records = 0;
  std::uint64_t entities = 0;
  std::uint64_t unmodelled = 0;
};

// Reads one record per step, with p already moved past it, so the sequence readers start at the
// record that follows the POLYLINE or INSERT. The finished entities are dropped; only the counts
// leave this function.
void read_stream(std::span<const dxf::DxfRecordView> records, EntityBudgets& budgets, ImportReferences& refs,
                 EntityImportState& state, Counts& counts) {
  std::uint64_t next_handle = 1;
  std::size_t p = 0;
  while (p < records.size()) {
    const auto& r = records[p++];
    const std::string_view type = r.type_name;
    // Skipping these ahead of the count keeps a drawing that holds nothing else at 0 records, and
    // the caller then demands no entities from it.
    if (type == "BLOCK" || type == "ENDBLK" || type == "SEQEND" || type == "VERTEX" || type == "ATTRIB") continue;
    ++counts.records;
    std::optional<ReadEntityResult> result;
    if (type == "POLYLINE") {
      if (auto seq = read_polyline_sequence(records, p, r.tags, budgets)) {
        result = ReadEntityResult{std::move(seq->common), std::move(seq->kind)};
        // Counts the additional parts of a split polyline; the first part is counted below with
        // the other entities. Two further parts therefore make 2 + 1.
        counts.entities += seq->further.size();
      }
    } else {
      result = read_entity(type, r.tags, budgets);
    }
    std::vector<doc::AttributeRecord> attributes;
    // Comes before the check of result, so attributes are read even when read_entity refused the
    // INSERT. The layer name then falls back to "0".
    if (type == "INSERT" && first_int_or(r.tags, 66, 0) == 1) {
      attributes = read_insert_sequence(records, p, result ? result->common.layer : std::string("0"));
    }
    if (!result) continue;
    ++counts.entities;
    doc::Entity e{std::move(result->kind), std::move(result->common), doc::Handle{next_handle++}};
    if (auto* insert = e.get_if<doc::Insert>()) insert->attributes = std::move(attributes);
    if (e.is<doc::Unsupported>()) ++counts.unmodelled;
    resolve_entity_plot_style(r.tags, refs.plot_style_names);
    complete_entity(type, r.tags, e.handle, e, refs, state);
  }
}

TEST(RealFiles, EveryTestDrawingReadsWithoutCrash) {
  const std::filesystem::path root(VORN_TESTDATA_DIR);
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no test data";
  std::uint64_t files = 0;
  std::uint64_t entities = 0;
  std::uint64_t unmodelled = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (!item.is_regular_file() || ascii_lower(item.path().extension().string()) != ".dxf") continue;
    auto bytes = read_file_bounded(item.path(), 64u << 20);
    // A file that can't be read within the bound, or whose tags don't parse, is passed over and
    // not counted as a drawing.
    if (!bytes.ok()) continue;
    auto tags = dxf::read_dxf_tags(std::string_view(bytes.value()), 50'000'000);
    if (!tags.ok()) continue;
    ++files;
    const auto sections = dxf::index_sections(tags.value());
    doc::Drawing drawing = doc::Drawing::new_default();
    ImportReferences refs;
    // Filled ahead of the loop, so read_stream has the plot style names whatever the order of the
    // sections.
    refs.plot_style_names = read_plot_style_names(sections);
    EntityImportState state;
    // Declared per file: a drawing starts with full budgets, and its BLOCKS and ENTITIES sections
    // draw on the same ones.
    std::uint64_t cells = kTableCellBudget, points = 16'000'000, outline = 4'000'000, coarse = 0;
    EntityBudgets budgets{cells, points, outline, &coarse};
    Counts counts;
    for (const auto& s : sections) {
      if (s.name == "HEADER") import_header_section(s.tags, drawing);
      if (s.name == "TABLES") read_tables(s.tags, drawing, refs);
      if (s.name != "ENTITIES" && s.name != "BLOCKS") continue;
      const auto starts = dxf::record_starts(s.tags);
      const auto records = dxf::split_records(s.tags, starts);
      read_stream(records, budgets, refs, state, counts);
    }
    if (counts.records > 0) {
      EXPECT_GT(counts.entities, 0u) << item.path();
    }
    entities += counts.entities;
    unmodelled += counts.unmodelled;
  }
  // A missing data folder skips the test, but a folder without one readable drawing fails it.
  EXPECT_GT(files, 0u);
  // The strict comparison demands at least one entity that wasn't counted as unsupported.
  EXPECT_GT(entities, unmodelled);
}

}  // namespace
}  // namespace vorn::io
