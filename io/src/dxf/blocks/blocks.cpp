// Block definitions: the BLOCKS section is cut into BLOCK ... ENDBLK spans
// whose records go through the entity stream; after every section is read
// the blocks are filed into model space, the layouts and the block table.
#include <array>

#include "dxf/blocks/blocks_p.h"
#include "dxf/entities/arrowheads_p.h"
#include "dxf/tables/tables_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

std::unordered_set<std::string> collect_layer_keys(const doc::Drawing& drawing) {
  std::unordered_set<std::string> keys;
  keys.reserve(drawing.layers.size() * 2);
  for (const doc::Layer& layer : drawing.layers) keys.insert(ascii_lowercase(layer.name));
  return keys;
}

bool is_builtin_arrowhead_name(std::string_view name) {
  static constexpr std::array<std::string_view, 20> kNames = {
      "_ClosedFilled", "_ClosedBlank", "_Closed", "_Dot",       "_DotSmall",    "_DotBlank",    "_Oblique",
      "_ArchTick",     "_Open",        "_Open90", "_Open30",    "_Origin",      "_Origin2",     "_Small",
      "_BoxFilled",    "_BoxBlank",    "_DatumFilled", "_DatumBlank", "_Integral", "_None"};
  for (std::string_view n : kNames) {
    if (equals_ignoring_ascii_case(n, name)) return true;
  }
  return false;
}

std::vector<RawBlock> import_blocks_section(Tags tags, doc::Drawing& drawing, ImportContext& context) {
  BlockPassState& state = context.state;
  const auto starts = dxf::record_starts(tags);
  const auto records = dxf::split_records(tags, starts);

  // Pass 1: external-reference paths by upper-cased block name (later wins).
  for (const auto& r : records) {
    if (r.type_name != "BLOCK") continue;
    const dxf::DxfTag* flags = first_tag(r.tags, 70);
    if (!flags || (flags->as_int() & 4) == 0) continue;
    state.xref_paths[ascii_uppercase(first_text(r.tags, 2))] = first_text(r.tags, 1);
  }

  // Pass 2: blocks.
  std::vector<RawBlock> blocks;
  std::uint64_t unread = 0;
  std::size_t j = 0;
  while (j < records.size()) {
    const auto& r = records[j];
    if (r.type_name == "ENDBLK") {
      ++j;
      continue;
    }
    if (r.type_name != "BLOCK") {
      add_saturating(unread, 1);
      ++j;
      continue;
    }
    RawBlock block;
    block.name = first_text(r.tags, 2);
    block.description = first_text(r.tags, 4);
    block.base_point = read_tag_point(r.tags, 10);
    if (const dxf::DxfTag* flags = first_tag(r.tags, 70))
      block.xref_flags = static_cast<std::uint8_t>(flags->as_int() & 0xC);
    const std::string upper = ascii_uppercase(block.name);

    std::size_t e = j + 1;
    while (e < records.size() && records[e].type_name != "ENDBLK") ++e;
    state.current_block = upper;
    auto entities = read_block_entities(std::span(records).subspan(j + 1, e - j - 1), drawing, context, unread, false);
    state.current_block.reset();
    std::vector<doc::SharedEntity> records;
    records.reserve(entities.size());
    for (PendingEntity& read : entities) records.push_back(std::move(read.entity));
    file_records(block.store, std::move(records));
    blocks.push_back(std::move(block));
    j = e + 1;
  }
  add_unread_records(context.unread_records, "BLOCKS", unread);
  return blocks;
}

void store_block_definitions(doc::Drawing& drawing, std::vector<RawBlock> blocks, ImportContext& context,
                             const LayoutNames& layouts) {
  std::unordered_set<std::string> layers = collect_layer_keys(drawing);
  const std::map<std::string, std::size_t> layout_index = index_layouts_by_name(drawing);
  std::unordered_map<std::string, std::string>& xref_paths = context.state.xref_paths;

  for (RawBlock& raw : blocks) {
    const std::string upper = ascii_uppercase(raw.name);

    // Model-space content.
    if (upper == "*MODEL_SPACE") {
      for (const doc::SharedEntity& e : raw.store) {
        const std::string& layer = e->common.layer;
        if (layers.insert(ascii_lowercase(layer)).second) drawing.layers.push_back(doc::Layer::named(layer));
        drawing.model.insert_shared(e);
      }
      continue;
    }

    // Paper-space content.
    if (starts_with_paper_space(upper)) {
      auto mapped = layouts.layout_names.find(upper);
      const std::string& target =
          mapped != layouts.layout_names.end() ? mapped->second : layouts.default_layout_name;
      auto it = layout_index.find(target);
      if (it == layout_index.end()) continue;
      doc::ObjectStore& store = drawing.layouts.items_mut()[it->second].store;
      for (const doc::SharedEntity& e : raw.store) store.insert_shared(e);
      continue;
    }

    // Blocks left out: unused copies of the built-in arrowheads. The blocks of
    // table entities stay: the scene draws a table from its block, which holds
    // the table as its file draws it, with each cell's own colours.
    if (raw.name.size() < 16 && is_builtin_arrowhead_name(raw.name) &&
        !context.refs.referenced_block_names.contains(upper) &&
        block_matches_builtin_arrowhead(raw.name, raw.store)) {
      continue;
    }

    doc::Block block;
    block.name = std::move(raw.name);
    block.description = std::move(raw.description);
    block.base_point = raw.base_point;
    block.flags = raw.xref_flags;
    if (auto it = context.tables.block_record_flags.find(upper); it != context.tables.block_record_flags.end()) {
      block.insert_units = it->second.units;
      block.explodable = it->second.explodable ? 1 : 0;
    }

    // External references keep their path, not their content.
    if (block.flags & 4) block.xref_path = std::string{};
    else block.store = std::move(raw.store);
    if (auto it = xref_paths.find(upper); it != xref_paths.end()) {
      block.xref_path = std::move(it->second);
      xref_paths.erase(it);
    }

    drawing.blocks.insert(std::move(block));
  }
  // Array parameters read from the block records are kept only on blocks whose
  // records really are the array's items.
  attach_block_array_params(drawing, context.tables);
}

}  // namespace vorn::io
