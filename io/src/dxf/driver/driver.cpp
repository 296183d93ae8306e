// The DXF import driver: tokenizes the file, cuts it into sections and runs
// the section passes and the completing passes in their fixed order. The
// ENTITIES sections of a text file are summed up while the file is tokenized
// and read again chunk by chunk in the entity pass, so their tags never all
// live at once.
#include <fmt/format.h>

#include "dxf/entities/acad_table_p.h"
#include "dxf/entities/entity_reader_p.h"
#include "dxf/entities/multileader_completion_p.h"
#include "dxf/blocks/blocks_p.h"
#include "dxf/driver/driver_p.h"
#include "dxf/driver/entity_chunks_p.h"
#include "dxf/driver/handle_seed_p.h"
#include "dxf/driver/header_pass_p.h"
#include "dxf/entities/mline_p.h"
#include "dxf/objects/record_walkers_p.h"
#include "dxf/entities/underlays_p.h"
#include "dxf/objects/extension_dictionaries_p.h"
#include "dxf/retention/retention_p.h"
#include "dxf/driver/section_readers_p.h"
#include "dxf/tables/table_order_p.h"
#include "dxf/tables/tables_p.h"
#include "vorn/dxf/reader.h"
#include "vorn/io/open.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

constexpr std::string_view kBinaryLetters = "AutoCAD Binary DXF";

bool eof_record_present(std::span<const dxf::DxfTag> tags) {
  if (tags.empty() || tags.back().code != 0) return false;
  const std::string text = tags.back().text();
  return text.size() == 3 && equals_ignoring_ascii_case(text, "EOF");
}

}  // namespace

std::optional<std::string> proxy_graphics_notice(std::uint64_t cut_records) {
  if (cut_records == 0) return std::nullopt;
  if (cut_records == 1) {
    return std::string(
        "DXF: 1 proxy record has more graphics than Vorn decodes from one file; only part of it is shown.");
  }
  return fmt::format(
      "DXF: {} proxy records have more graphics than Vorn decodes from one file; only part of them is shown.",
      cut_records);
}

std::optional<std::string> coarse_hatches_notice(std::uint64_t coarse_hatches) {
  if (coarse_hatches == 0) return std::nullopt;
  return fmt::format(
      "DXF: {} {} more boundary curve points than Vorn reads from one file; past that, elliptic and spline edges "
      "were read coarsely.",
      coarse_hatches, coarse_hatches == 1 ? "hatch has" : "hatches have");
}

OpenResult<doc::Drawing> import_dxf(std::span<const std::uint8_t> data) { return import_dxf(data, DxfImportTuning{}); }

OpenResult<doc::Drawing> import_dxf(std::span<const std::uint8_t> data, const DxfImportTuning& tuning,
                                    std::vector<std::string>* read_limit_notices) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());

  // 1. An incomplete binary sentinel.
  if (bytes.size() >= kBinaryLetters.size() && bytes.starts_with(kBinaryLetters) &&
      (bytes.size() < dxf::kBinaryDxfSentinel.size() || !bytes.starts_with(dxf::kBinaryDxfSentinel))) {
    return OpenError::message("binary DXF: the file must start with the 22 bytes `AutoCAD Binary DXF\\r\\n\\x1a\\0`");
  }

  // 2. Tags. The ENTITIES bodies of a text file stay text: the reader sums
  // them up (handles, chunk boundaries) and the entity pass reads them again
  // chunk by chunk.
  ImportContext context;
  ImportReferences& refs = context.refs;
  EntitiesBodySink entities_sink(tuning.entity_chunk_records, context.handle_sets.reserved_handles);
  auto read_or_error = dxf::read_dxf_tags_deferring(bytes, max_dxf_tags(), "ENTITIES", entities_sink);
  if (!read_or_error.ok()) return OpenError::message(read_or_error.error().fmt());
  dxf::DxfDeferredRead file_read = std::move(read_or_error).value();
  const std::vector<dxf::DxfTag> tags = std::move(file_read.tags);
  const std::string_view entities_text = file_read.text.view();
  const std::vector<ChunkedEntities>& chunked_entities = entities_sink.bodies;

  // 3, 4. EOF record and sections.
  const bool eof_missing = !eof_record_present(tags);
  const std::vector<dxf::DxfSection> sections = dxf::index_sections(tags);
  if (sections.empty()) return OpenError::message("no sections found");

  // 5. The starting drawing.
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.header = doc::HeaderVars::imperial_defaults();
  drawing.layouts = {};
  drawing.header.set("INSUNITS", doc::HeaderValue::integer(0));

  // 6. References.
  refs.plot_style_names = read_plot_style_names(sections);
  // The records of every ENTITIES section whose tags were read whole (binary
  // files), split once here: the handle scan, the entity pass and the
  // retention all read these.
  std::vector<std::vector<dxf::DxfRecordView>> entity_records;
  {
    std::size_t index = 0;
    for (const dxf::DxfSection& section : sections) {
      if (section.name != "ENTITIES") continue;
      if (index++ < chunked_entities.size()) entity_records.emplace_back();
      else entity_records.push_back(dxf::split_records(section.tags, dxf::record_starts(section.tags)));
    }
  }
  // Not for_each_entities_record: streamed sections had their handles gathered
  // by the body sink while read, and these records are split once for every pass.
  for (const auto& records : entity_records)
    for (const dxf::DxfRecordView& record : records) collect_record_handle(record, context.handle_sets.reserved_handles);
  context.handle_sets.reserved_handles.seal();

  // 7. Handle seed scan.
  {
    std::vector<HandleSeedFacts> facts;
    for (const ChunkedEntities& body : chunked_entities) facts.push_back(body.seed);
    scan_handle_seed(sections, drawing.handle_seed, drawing.reserved_handles, facts);
  }

  // 8. Records outside sections.
  StrayCounts& unread_records = context.unread_records;
  add_unread_records(unread_records, "(no section)", count_records_outside_sections(tags));

  // 9. Section passes in file order.
  std::vector<RawBlock> pending_blocks;
  std::vector<PendingEntity> pending_entities;
  ObjectsContext objects;
  std::vector<LayoutObject> layout_objects;
  std::size_t entities_read = 0;
  // Copies of the records of the first chunked ENTITIES section that the
  // retention reads, each led by its group-0 tag.
  std::vector<dxf::DxfTag> kept_entity_tags;
  for (const dxf::DxfSection& section : sections) {
    if (section.name == "HEADER") {
      import_header_section(section.tags, drawing);
    } else if (section.name == "TABLES") {
      read_tables(section.tags, drawing, refs, &context.tables);
    } else if (section.name == "BLOCKS") {
      auto blocks = import_blocks_section(section.tags, drawing, context);
      std::move(blocks.begin(), blocks.end(), std::back_inserter(pending_blocks));
    } else if (section.name == "OBJECTS") {
      read_layout_objects(section.tags, objects, layout_objects);
    } else if (section.name == "ENTITIES") {
      const std::size_t index = entities_read++;
      std::uint64_t entity_stray = 0;
      std::vector<PendingEntity> entities;
      if (index < chunked_entities.size()) {
        const ChunkedEntities& body = chunked_entities[index];
        const RecordChunkLoader load = [&](std::size_t chunk, RecordChunk& out) {
          load_entity_text_chunk(entities_text, body.chunks[chunk], out.tags, out.records);
        };
        // The retention reads the first section's records that can carry
        // what it keeps; their tags are copied before the chunk goes.
        const FiledChunkVisitor keep = [&](const RecordChunk& chunk) {
          for (const dxf::DxfRecordView& record : chunk.records) {
            if (!record_may_carry_extras(record.type_name, record.tags)) continue;
            kept_entity_tags.insert(kept_entity_tags.end(), record.tags.data() - 1,
                                    record.tags.data() + record.tags.size());
          }
        };
        entities = read_entity_chunks(body.chunks.size(), load, index == 0 ? keep : nullptr, drawing, context,
                                      entity_stray, true, body.records);
      } else {
        // Tags before the section's first group 0 belong to no record and are not counted.
        const auto& records = entity_records[index];
        entities = read_block_entities(records, drawing, context, entity_stray, true);
      }
      if (pending_entities.empty()) pending_entities = std::move(entities);
      else std::move(entities.begin(), entities.end(), std::back_inserter(pending_entities));
      add_unread_records(unread_records, "ENTITIES", entity_stray);
    }
  }

  // The handle sets serve the entity passes above only: their memory goes
  // before the records are filed, which is when the import needs the most.
  context.handle_sets = HandleSets();

  // 10. Table order.
  {
    // A table is reordered only when the file listed names for it.
    auto& layers = drawing.layers.items_mut();
    if (!refs.layer_names.empty())
      sort_by_table_order(layers, {}, build_order_map(refs.layer_names),
                          [](const doc::Layer& l) -> const std::string& { return l.name; });
    drawing.layer_order = refs.layer_names;
    // ByBlock and ByLayer lead the linetype list whatever order the file gives;
    // the TABLES reader leaves them out of the file's list, as the fixed names place them.
    static const std::string kLinetypeFixedNames[] = {"ByBlock", "ByLayer"};
    auto& linetypes = drawing.linetypes.items_mut();
    if (!refs.linetype_names.empty())
      sort_by_table_order(linetypes, kLinetypeFixedNames, build_order_map(refs.linetype_names),
                          [](const doc::Linetype& l) -> const std::string& { return l.name; });
    auto& styles = drawing.text_styles.items_mut();
    if (!refs.style_order.empty())
      sort_by_table_order(styles, {}, build_order_map(refs.style_order),
                          [](const doc::TextStyle& s) -> const std::string& { return s.name; });
  }

  // 11. The program's stored handle seed.
  std::optional<std::uint64_t> seed_override;
  {
    auto text = dictionary_entry_text(objects, "VORN_HANDSEED");
    if (!text) text = dictionary_entry_text(objects, "TOLVERIN_HANDSEED");
    if (text) seed_override = doc::parse_hex_handle(*text);
  }

  // 12 to 18. Layouts, blocks, entities, annotative scales, fix-ups, block records.
  const LayoutNames layout_names = read_paper_space_layouts(drawing, std::move(layout_objects), refs);
  store_block_definitions(drawing, std::move(pending_blocks), context, layout_names);
  store_section_entities(drawing, std::move(pending_entities), refs, layout_names);
  attach_multileader_collection_members(drawing, context.state.completion.mleader_collection_members);
  apply_annotative_scales(drawing, refs);
  fix_dimension_blocks(drawing);
  fix_viewport_ids(drawing, paperview_layout_names(refs.paperview_viewports, refs, layout_names));
  apply_draw_orders(drawing, objects.sort_tables, refs, layout_names);

  // 19 to 21. Header pass, image definitions, second OBJECTS pass.
  apply_header_variables(std::move(objects), drawing, refs);
  resolve_image_definitions(sections, drawing, refs.pending_images);
  read_objects_second_pass(sections, drawing, context.state.underlay_links);

  // 22. Multiline styles.
  {
    std::vector<doc::MlineStyle> styles;
    for (const dxf::DxfSection& section : sections) {
      if (section.name != "OBJECTS") continue;
      const auto starts = dxf::record_starts(section.tags);
      for (const auto& record : dxf::split_records(section.tags, starts)) {
        read_mline_style_object(styles, record.type_name, record.tags);
      }
    }
    merge_mline_styles(drawing.mline_styles, std::move(styles));
    fix_mline_styles(drawing);
  }

  // 23, 24. Seed completion, layer "0", retained content.
  complete_handle_seed(drawing.header, seed_override, drawing.handle_seed);
  fix_layer_zero(drawing);
  {
    std::vector<dxf::DxfRecordView> kept_records;
    std::span<const dxf::DxfRecordView> retained_records;
    if (!chunked_entities.empty()) {
      kept_records = dxf::split_records(kept_entity_tags, dxf::record_starts(kept_entity_tags));
      retained_records = kept_records;
    } else if (!entity_records.empty()) {
      retained_records = entity_records.front();
    }
    retain_unmodelled(sections, drawing, retained_records);
  }
  read_extension_dictionaries(drawing);

  // 25. The driver's warnings. Those of the read limits are also listed apart.
  const auto note_read_limit = [&](std::string text) {
    if (read_limit_notices != nullptr) read_limit_notices->push_back(text);
    drawing.notices.push_back(std::move(text));
  };
  if (refs.cut_linetypes == 1) {
    note_read_limit("DXF: 1 linetype has more than 256 dash elements; only its first 256 were read.");
  } else if (refs.cut_linetypes > 1) {
    note_read_limit(fmt::format(
        "DXF: {} linetypes have more than 256 dash elements; only the first 256 of each were read.",
        refs.cut_linetypes));
  }
  if (auto notice = coarse_hatches_notice(refs.hatch_points.coarse_hatches)) note_read_limit(std::move(*notice));
  // Tables, proxy graphics and records the readers had to leave out are told
  // too, so a drawing shown with parts missing never reads as complete.
  append_table_notices(refs.tables_left_empty, drawing.notices);
  if (auto notice = proxy_graphics_notice(context.state.completion.proxy_graphics_cut)) {
    drawing.notices.push_back(std::move(*notice));
  }
  if (auto notice = left_out_records_notice(unread_records)) drawing.notices.push_back(std::move(*notice));
  drawing.left_out_counts = std::move(unread_records);
  if (eof_missing) {
    note_read_limit(
        "DXF: the file ends without its EOF record, so it looks truncated; the drawing shows what could be read.");
  }

  // 26, 27. High handles and the aligned and fit text index.
  drawing.reserved_handles.clear();
  build_text_index(drawing);
  return drawing;
}

}  // namespace vorn::io
