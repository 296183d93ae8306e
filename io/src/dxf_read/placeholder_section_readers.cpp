// Stand-ins for the section readers of the entity, table, block and object
// import (see section_readers_p.h). They read the structure the driver needs
// (header values, table names, blocks, layouts, where entities belong) and keep
// every entity record as an unsupported record with its groups, so nothing is
// lost until the real readers replace them.
#include <algorithm>
#include <cmath>

#include "dxf_read/placeholder_record_helpers.h"
#include "dxf_read/section_readers_p.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// Numeric tags have no stored text and give an empty view, so callers can compare without testing
// the kind first. The view points into the tag.
std::string_view text_of(const dxf::DxfTag& t) { return t.value.has_stored_text() ? t.stored_text() : std::string_view{}; }

std::string tag_text(Tags tags, std::int32_t code) {
  const dxf::DxfTag* t = placeholder::first_tag(tags, code);
  return t ? t->text() : std::string{};
}

// Numbers outside 0 to 255, such as 256 or a negative one, fall back to by-layer.
doc::Color color_of_number(std::int64_t n) {
  if (n == 0) return doc::Color::by_block();
  if (n >= 1 && n <= 255) return doc::Color::index(static_cast<std::uint8_t>(n));
  return doc::Color::by_layer();
}

// Finds the first 330 that stands outside a braced 102 group, because handles inside such groups
// refer to reactors or dictionaries and not to the owner. The search ends where extended data
// begins.
std::optional<std::string> first_owner(Tags tags) {
  bool in_group = false;
  for (const auto& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 102) in_group = dxf::trim_text(text_of(t)).starts_with("{");
    else if (t.code == 330 && !in_group) return handle_key(t.text());
  }
  return std::nullopt;
}

std::vector<dxf::DxfRecordView> records_of(Tags tags) {
  const auto starts = dxf::record_starts(tags);
  return dxf::split_records(tags, starts);
}

// Tags before the first group 0 are not part of any record.
std::uint64_t leading_tags_outside_records(Tags tags) {
  return !tags.empty() && tags.front().code != 0 ? 1 : 0;
}

}  // namespace

void add_saturating(std::uint64_t& counter, std::uint64_t n) {
  // Compares by subtraction because the sum itself could wrap. With the counter 2 below the
  // maximum and n = 5, the result is the maximum.
  counter = counter > UINT64_MAX - n ? UINT64_MAX : counter + n;
}

// Tries handles until the registry accepts one. The seed is advanced before the test, so a handle
// that turns out to be taken is not offered again.
doc::Handle assign_entity_handle(doc::Drawing& drawing, HandleRegistry& registry) {
  while (true) {
    const doc::Handle h = drawing.allocate_handle();
    drawing.advance_handle_seed(h);
    if (registry.taken.insert(h.value).second) return h;
  }
}

// Counts group 0 records that stand between sections, for example a LINE after ENDSEC. SECTION,
// ENDSEC and EOF are structure and do not count. A section that is never closed hides the records
// after it.
std::uint64_t count_records_outside_sections(Tags tags) {
  std::uint64_t n = 0;
  bool inside = false;
  for (const auto& t : tags) {
    if (t.code != 0) continue;
    const std::string_view s = dxf::trim_text_end(text_of(t));
    if (s == "SECTION") inside = true;
    else if (s == "ENDSEC") inside = false;
    else if (s == "EOF") continue;
    else if (!inside) add_saturating(n, 1);
  }
  return n;
}

// Collects the handles that ENTITIES records carry, so that block contents read earlier can leave
// them free. Records without a readable group 5 add nothing.
std::unordered_set<std::uint64_t> for_each_entities_record(std::span<const dxf::DxfSection> sections) {
  std::unordered_set<std::uint64_t> set;
  for (const auto& s : sections) {
    if (s.name != "ENTITIES") continue;
    for (const auto& r : records_of(s.tags)) {
      if (const dxf::DxfTag* t = placeholder::first_tag(r.tags, 5)) {
        if (auto h = doc::parse_hex_handle(t->text())) set.insert(*h);
      }
    }
  }
  return set;
}

// Each group 9 opens a variable whose value is the run of tags up to the next 9. A variable
// without value tags is not stored, and a name that comes again replaces the earlier value.
void placeholder_store_header_section(Tags tags, doc::Drawing& drawing) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 9) continue;
    std::string name(dxf::trim_text(tags[i].text()));
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 9) ++end;
    Tags value = tags.subspan(i + 1, end - i - 1);
    if (value.empty()) continue;
    std::optional<doc::HeaderValue> v;
    // Either coordinate group marks a point, and missing parts read as 0. Any other variable is
    // taken from its first value tag alone.
    if (placeholder::has_tag_with_code(value, 10) || placeholder::has_tag_with_code(value, 20)) {
      const geom::Point3 p = placeholder::read_tag_point(value, 10);
      v = doc::HeaderValue::point(p.x, p.y, p.z);
    } else {
      const dxf::DxfTag& t = value.front();
      switch (t.kind()) {
        case dxf::DxfValueKind::Int: v = doc::HeaderValue::integer(t.value.int_value()); break;
        case dxf::DxfValueKind::Bool: v = doc::HeaderValue::integer(t.value.bool_value() ? 1 : 0); break;
        case dxf::DxfValueKind::Real: v = doc::HeaderValue::real(t.value.real_value()); break;
        case dxf::DxfValueKind::Text:
        case dxf::DxfValueKind::Hex: v = doc::HeaderValue::text(t.text()); break;
      }
    }
    const std::string key = doc::HeaderVars::normalize_name(name);
    // The factor is pi / 180, so 90 degrees is stored as about 1.5708 radians.
    if (key == "ANGBASE" && v && v->is_real()) v = doc::HeaderValue::real(*v->as_real_ptr() * 0.017453292519943295);
    if (v) drawing.header.set(key, std::move(*v));
    // The loop's increment then lands on the next group 9.
    i = end - 1;
  }
}

// Turns each record into an unsupported entity that keeps its groups in order, and copies out the
// few common properties that filing needs. VERTEX, ATTRIB and SEQEND become part of the entity
// before them. The flag top_level tells whether the records may claim handles used in the ENTITIES
// section.
std::vector<ReadEntity> placeholder_read_block_entities(std::span<const dxf::DxfRecordView> records,
                                                        doc::Drawing& drawing, ImportReferences& refs,
                                                        std::uint64_t& stray, std::uint64_t&,
                                                        HandleRegistry& handles,
                                                        const std::unordered_set<std::uint64_t>& entities_handles,
                                                        bool top_level) {
  std::vector<ReadEntity> out;
  out.reserve(records.size());
  bool sequence_open = false;  // the last entity may take VERTEX/ATTRIB/SEQEND records
  for (const auto& r : records) {
    const std::string_view type = dxf::trim_text_end(r.type_name);
    if (type == "VERTEX" || type == "ATTRIB" || type == "SEQEND") {
      // A follower with no open POLYLINE or INSERT before it has nowhere to go, so it is counted
      // and dropped.
      if (!sequence_open || out.empty()) {
        add_saturating(stray, 1);
        continue;
      }
      // std::get throws for any other kind. It holds here because out receives nothing but
      // Unsupported entities.
      auto& groups = std::get<doc::Unsupported>(out.back().entity.kind).groups;
      // The added group 0 marks where the follower starts within the flat group list.
      groups.push_back({std::string(type), 0});
      for (const auto& t : r.tags) groups.push_back({t.text(), t.code});
      // Closed only after its own groups are stored. A further VERTEX would then count as stray.
      if (type == "SEQEND") sequence_open = false;
      continue;
    }
    doc::Unsupported raw;
    raw.type_name = std::string(type);
    raw.groups.reserve(r.tags.size());
    for (const auto& t : r.tags) raw.groups.push_back({t.text(), t.code});
    if (type == "INSERT") {
      const std::string block = tag_text(r.tags, 2);
      // Trimmed and upper-cased, so later lookups must fold the name the same way.
      if (!block.empty()) refs.referenced_block_names.insert(ascii_upper(dxf::trim_text(block)));
    }
    // Any other entity type closes the sequence, even when no SEQEND came.
    sequence_open = type == "POLYLINE" || type == "INSERT";

    ReadEntity read;
    read.entity.kind = std::move(raw);
    doc::EntityCommon& common = read.entity.common;
    if (const dxf::DxfTag* t = placeholder::first_tag(r.tags, 8)) common.layer = t->text();
    if (const dxf::DxfTag* t = placeholder::first_tag(r.tags, 6)) common.linetype = t->text();
    if (const dxf::DxfTag* t = placeholder::first_tag(r.tags, 62)) common.color = color_of_number(t->as_int());
    if (const dxf::DxfTag* t = placeholder::first_tag(r.tags, 67)) read.paper_space = t->as_int() == 1;
    read.owner = first_owner(r.tags).value_or(std::string{});

    std::optional<std::uint64_t> h;
    if (const dxf::DxfTag* t = placeholder::first_tag(r.tags, 5)) h = doc::parse_hex_handle(t->text());
    // A handle from the file is kept if it is readable, not 0 and not yet taken. Inside a block it
    // must also not occur in ENTITIES: if a block line and a section line both carry 2A, the block
    // line gets a new handle and the section line can keep 2A.
    if (h && *h != 0 && !handles.taken.contains(*h) && (top_level || !entities_handles.contains(*h))) {
      handles.taken.insert(*h);
      read.entity.handle = doc::Handle{*h};
      // With the seed at 20 hex, a kept handle 2A moves it to 2B, so new handles start above it.
      // Handles in the high range are kept but do not raise the seed.
      if (*h < 0xFFFFFFFF00000000ull && *h >= drawing.handle_seed) drawing.handle_seed = *h + 1;
    } else {
      read.entity.handle = assign_entity_handle(drawing, handles);
    }
    out.push_back(std::move(read));
  }
  return out;
}

// Walks the records by index. A BLOCK opens a definition that runs to its ENDBLK, and whatever
// stands outside such a run is only counted. Stray records found inside the definitions are added
// to the same total.
std::vector<doc::Block> placeholder_import_blocks_section(Tags tags, doc::Drawing& drawing, ImportReferences& refs,
                                                          std::uint64_t& budget, StrayCounts& stray,
                                                          HandleRegistry& handles,
                                                          const std::unordered_set<std::uint64_t>& entities_handles) {
  std::vector<doc::Block> blocks;
  const auto records = records_of(tags);
  std::uint64_t outside = leading_tags_outside_records(tags);
  std::size_t i = 0;
  while (i < records.size()) {
    const std::string_view type = dxf::trim_text_end(records[i].type_name);
    if (type != "BLOCK") {
      ++outside;
      ++i;
      continue;
    }
    const Tags head = records[i].tags;
    doc::Block block;
    block.name = tag_text(head, 2);
    block.description = tag_text(head, 4);
    const geom::Point3 base = placeholder::read_tag_point(head, 10);
    block.base_point = base;
    if (const dxf::DxfTag* f = placeholder::first_tag(head, 70)) block.flags = static_cast<std::uint8_t>(f->as_int());
    // The path is read only when flag bit 4, an external reference, is set.
    if (const dxf::DxfTag* x = placeholder::first_tag(head, 1); x && (block.flags & 4)) block.xref_path = x->text();
    std::size_t j = i + 1;
    // Another BLOCK also ends the run, so a missing ENDBLK does not swallow the definition after
    // it.
    while (j < records.size() && dxf::trim_text_end(records[j].type_name) != "ENDBLK" &&
           dxf::trim_text_end(records[j].type_name) != "BLOCK") {
      ++j;
    }
    std::uint64_t inner_stray = 0;
    auto entities = placeholder_read_block_entities(std::span(records).subspan(i + 1, j - i - 1), drawing, refs,
                                                    inner_stray, budget, handles, entities_handles, false);
    outside += inner_stray;
    for (auto& e : entities) block.store.insert(std::move(e.entity));
    blocks.push_back(std::move(block));
    // ENDBLK is stepped over, while a BLOCK that ended the run is left for the next turn. With
    // BLOCK, LINE, ENDBLK at 0 to 2, j is 2, the contents are record 1 and the walk goes on at 3.
    i = j < records.size() && dxf::trim_text_end(records[j].type_name) == "ENDBLK" ? j + 1 : j;
  }
  if (outside > 0) add_saturating(stray["BLOCKS"], outside);
  return blocks;
}

// Passes every object record to the shared collector and builds a layout record from each LAYOUT
// that has a name.
void placeholder_read_layout_objects(Tags tags, ObjectsContext& objects, std::vector<LayoutRecord>& layouts) {
  for (const auto& r : records_of(tags)) {
    collect_object_record(objects, r.type_name, r.tags);
    if (r.type_name != "LAYOUT") continue;
    // Starts one past the last index, which stands for "no marker found".
    std::size_t marker = r.tags.size();
    for (std::size_t k = 0; k < r.tags.size(); ++k) {
      if (r.tags[k].code == 100 && text_of(r.tags[k]) == "AcDbLayout") {
        marker = k;
        break;
      }
    }
    // A LAYOUT record holds plot settings first and layout data after the marker, and codes such
    // as 1 occur in both. Splitting there keeps the page setup's name from being read as the
    // layout's. Without a marker the whole record serves as layout data and the settings are
    // empty.
    const Tags settings = marker < r.tags.size() ? r.tags.subspan(0, marker) : Tags{};
    const Tags layout_part = marker < r.tags.size() ? r.tags.subspan(marker) : r.tags;
    LayoutRecord record;
    record.name = tag_text(layout_part, 1);
    if (const dxf::DxfTag* h = placeholder::first_tag(r.tags, 5)) record.handle = handle_key(h->text());
    if (const dxf::DxfTag* t = placeholder::first_tag(layout_part, 71)) {
      // Clamped before the cast, so a number beyond 32 bits ends at the nearest limit and still
      // sorts at that end.
      record.tab_order = static_cast<std::int32_t>(std::clamp<std::int64_t>(t->as_int(), INT32_MIN, INT32_MAX));
    }
    // Searched after the marker because the 330 ahead of it names the record's owner.
    if (const dxf::DxfTag* b = placeholder::first_tag(layout_part, 330)) record.block_record = handle_key(b->text());
    record.page_setup = read_plot_settings(settings, r.tags);
    if (!record.name.empty()) layouts.push_back(std::move(record));
  }
}

// Creates the paper layouts in tab order and returns the maps from block record handles to their
// spaces, which both storing steps below use.
Placement placeholder_read_paper_space_layouts(doc::Drawing& drawing, std::vector<LayoutRecord>& records,
                                               ImportReferences& refs) {
  Placement placement;
  for (const auto& [handle, name] : refs.block_record_names) {
    if (equals_ignoring_ascii_case(name, "*Model_Space")) placement.model_block_records.insert(handle);
  }
  // Points into records, which must not grow while the list is in use.
  std::vector<const LayoutRecord*> sheets;
  for (const auto& r : records) {
    if (equals_ignoring_ascii_case(r.name, "Model")) {
      if (!r.block_record.empty()) placement.model_block_records.insert(r.block_record);
      continue;
    }
    sheets.push_back(&r);
  }
  // A stable sort, so layouts with equal tab order stay in file order.
  std::stable_sort(sheets.begin(), sheets.end(),
                   [](const LayoutRecord* a, const LayoutRecord* b) { return a->tab_order < b->tab_order; });
  for (const LayoutRecord* r : sheets) {
    // Of several layouts with one name, the first in tab order wins. The others are dropped and
    // their block records are not mapped.
    if (drawing.layouts.find(r->name)) continue;
    doc::Layout layout(r->name, r->tab_order);
    layout.page_setup = r->page_setup;
    drawing.layouts.push_back(std::move(layout));
    if (!r->block_record.empty()) {
      placement.paper_block_layouts[r->block_record] = r->name;
      auto name = refs.block_record_names.find(r->block_record);
      // Only the exact name makes a layout the default; a numbered one such as "*Paper_Space0"
      // does not.
      if (name != refs.block_record_names.end() && equals_ignoring_ascii_case(name->second, "*Paper_Space")) {
        placement.default_layout = r->name;
      }
    }
  }
  // Must come before the fallback below, which reads the first layout.
  if (drawing.layouts.empty()) drawing.layouts.push_back(doc::Layout("Layout1", 1));
  if (placement.default_layout.empty()) placement.default_layout = drawing.layouts[0].name;
  return placement;
}

namespace {

// The pointer leads into the layout list, so use it before layouts are added or removed. Null
// means no layout has that name.
doc::ObjectStore* layout_store(doc::Drawing& drawing, const std::string& name) {
  auto i = drawing.layouts.find_index(name);
  if (!i) return nullptr;
  return &drawing.layouts.items_mut()[*i].store;
}

}  // namespace

// Splits the blocks by name: model-space and paper-space blocks give their contents to the
// drawing's spaces, and the other named blocks become definitions. It needs the layouts to exist
// already.
void placeholder_store_block_definitions(doc::Drawing& drawing, std::vector<doc::Block> blocks,
                                         ImportReferences& refs, const Placement& placement) {
  // Block record names of the paper spaces, for the *Paper_Space blocks.
  std::unordered_map<std::string, std::string> layout_of_block;
  // Joins two maps by handle: if 1B maps to "Plan" and is named "*Paper_Space0", the result maps
  // "*PAPER_SPACE0" to "Plan".
  for (const auto& [handle, layout] : placement.paper_block_layouts) {
    auto name = refs.block_record_names.find(handle);
    if (name != refs.block_record_names.end()) layout_of_block[ascii_upper(name->second)] = layout;
  }
  for (doc::Block& block : blocks) {
    const std::string upper = ascii_upper(block.name);
    // A prefix test, so names with a suffix count as well.
    if (upper.starts_with("*MODEL_SPACE")) {
      for (const auto& e : block.store) drawing.model.insert_shared(e);
      continue;
    }
    if (upper.starts_with("*PAPER_SPACE")) {
      auto it = layout_of_block.find(upper);
      // A paper-space block that no layout claims goes to the default layout.
      const std::string& layout = it != layout_of_block.end() ? it->second : placement.default_layout;
      if (doc::ObjectStore* store = layout_store(drawing, layout)) {
        for (const auto& e : block.store) store->insert_shared(e);
      }
      continue;
    }
    // Without a name no insert could refer to the block.
    if (block.name.empty()) continue;
    drawing.blocks.insert(std::move(block));
  }
}

// The owner decides before the paper-space flag: an owner known as a paper block picks its layout,
// and one known as a model block picks model space even if the flag is set. With an unknown owner
// the flag chooses between the default layout and model space.
void placeholder_store_remaining_block_records(doc::Drawing& drawing, std::vector<ReadEntity> entities,
                                               ImportReferences&, const Placement& placement) {
  for (ReadEntity& read : entities) {
    drawing.ensure_layer(read.entity.common.layer);
    doc::ObjectStore* store = &drawing.model;
    auto paper = placement.paper_block_layouts.find(read.owner);
    if (paper != placement.paper_block_layouts.end()) {
      store = layout_store(drawing, paper->second);
    } else if (!placement.model_block_records.contains(read.owner) && read.paper_space) {
      store = layout_store(drawing, placement.default_layout);
    }
    // If the named layout cannot be found, the entity goes to model space and is not lost.
    if (store == nullptr) store = &drawing.model;
    store->insert(std::move(read.entity));
  }
}

// This and the four functions after it have empty bodies, so calling them leaves the drawing and
// the references as they were.
void placeholder_apply_annotative_scales(doc::Drawing&, ImportReferences&) {}
void placeholder_read_block_records(doc::Drawing&, std::span<const SortentsTable>, ImportReferences&,
                                    const Placement&) {}
void placeholder_read_objects_second_pass(std::span<const dxf::DxfSection>, doc::Drawing&) {}
void placeholder_retain_unmodelled(std::span<const dxf::DxfSection>, doc::Drawing&) {}
void placeholder_read_extension_dictionaries(doc::Drawing&) {}

}  // namespace vorn::io
