// The BLOCKS and ENTITIES sections: which entities reach the file, in which
// order, under which owner and with which paper-space flag.
#include <unordered_set>

#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {
namespace {

// Resolves a handle through the index to its slot. An unknown handle, an index past the end and an
// empty slot all come back as null, so callers test the pointer before they use `position`.
const CadEntity* entity_at(const CadDocument& document, std::uint64_t handle, std::size_t* position = nullptr) {
  const auto found = document.entity_index.find(handle);
  if (found == document.entity_index.end() || found->second >= document.entities.size()) return nullptr;
  if (position != nullptr) *position = found->second;
  return document.entities[found->second].get();
}

// Writes the listed entities once each; an entity that an earlier list wrote is
// skipped, since a second copy would repeat its handle in the file.
CadResult<void> write_entity_list(SectionWriterContext& c, const CadDocument& document,
                                  const std::vector<std::uint64_t>& handles, std::uint64_t owner) {
  for (std::uint64_t handle : handles) {
    std::size_t position = 0;
    const CadEntity* entity = entity_at(document, handle, &position);
    if (entity == nullptr) continue;
    // The marks are indexed by slot in document.entities, so the vector must already have that
    // size; both section writers see to it before they call this.
    if (c.written_entities[position]) continue;
    // Set before the write, so the entity counts as written even when the write fails and ends the
    // list.
    c.written_entities[position] = true;
    if (auto result = write_entity_with_xdata(c, *entity, owner); !result.ok()) return result;
  }
  return c.status();
}

// The handle items of a lofted surface's curve references: the cross
// sections, then the guides, then the path when there is one.
void append_loft_reference_handles(ExtendedDataRecord& record, const std::vector<std::uint64_t>& cross_sections,
                                   const std::vector<std::uint64_t>& guides, std::optional<std::uint64_t> path) {
  // The items carry no labels, so this order must match the order of the counts that
  // write_entity_with_xdata puts in front of them.
  record.items.reserve(record.items.size() + cross_sections.size() + guides.size() + (path ? 1 : 0));
  for (std::uint64_t handle : cross_sections) record.items.push_back(ExtendedDataItem::handle_value(handle));
  for (std::uint64_t handle : guides) record.items.push_back(ExtendedDataItem::handle_value(handle));
  if (path) record.items.push_back(ExtendedDataItem::handle_value(*path));
}

// The viewport numbers already given among the listed entities.
std::unordered_set<std::int32_t> collect_used_viewport_ids(const std::vector<std::uint64_t>& handles,
                                                           const CadDocument& document) {
  std::unordered_set<std::int32_t> used;
  for (std::uint64_t handle : handles) {
    // Viewports are entities in this model, so they are found by entity, not in the object map.
    const CadEntity* entity = entity_at(document, handle);
    if (entity == nullptr) continue;
    // Only positive numbers count as taken. Zero means not yet numbered, and assign_viewport_ids
    // fills it in.
    if (const Viewport* viewport = entity->get_if<Viewport>(); viewport != nullptr && viewport->viewport_id > 0) {
      used.insert(viewport->viewport_id);
    }
  }
  return used;
}

}  // namespace

CadResult<void> write_entity_with_xdata(SectionWriterContext& c, const CadEntity& entity, std::uint64_t owner) {
  if (auto result = write_entity(c, entity, owner); !result.ok()) return result;
  // No extended data is appended here for these kinds. Such groups belong to the object opened
  // last, and after a polyline or an insert that can be a sub-entity instead of the parent.
  switch (entity.kind()) {
    case EntityKind::Polyline:
    case EntityKind::Polyline2D:
    case EntityKind::Polyline3D:
    case EntityKind::Insert:
    case EntityKind::Attrib:
    case EntityKind::PolyfaceMesh:
    case EntityKind::PolygonMesh:
    case EntityKind::UnknownEntity: return c.status();
    default: break;
  }
  const Surface* surface = entity.get_if<Surface>();
  const LoftedSurfaceData* loft = surface ? std::get_if<LoftedSurfaceData>(&surface->data) : nullptr;
  if (loft == nullptr) {
    write_xdata(c, entity.common().extended_data);
    return c.status();
  }
  // A lofted surface carries its curve references in extended data of its own;
  // a stale record of that application is replaced.
  ExtendedData data = entity.common().extended_data;
  // Done on a copy, as the entity is const, and even when the surface has no references left, so
  // that an old record does not outlive them.
  data.remove_app(kLoftReferencesApp);
  if (!loft->cross_section_handles.empty() || !loft->guide_handles.empty() || loft->path_handle) {
    ExtendedDataRecord record{std::string(kLoftReferencesApp)};
    record.items.push_back(ExtendedDataItem::int16(1));
    // The counts let a reader split the flat handle list. Two cross sections, one guide and a path
    // give 2, 1, 1, followed by four handles; without a path the third count is 0 and three
    // handles follow.
    record.items.push_back(ExtendedDataItem::int32(static_cast<std::int32_t>(loft->cross_section_handles.size())));
    record.items.push_back(ExtendedDataItem::int32(static_cast<std::int32_t>(loft->guide_handles.size())));
    record.items.push_back(ExtendedDataItem::int32(loft->path_handle ? 1 : 0));
    append_loft_reference_handles(record, loft->cross_section_handles, loft->guide_handles, loft->path_handle);
    data.push_record(std::move(record));
  }
  write_xdata(c, data);
  return c.status();
}

// Gives each listed viewport numbered 0 the lowest free number and leaves other numbers alone.
// With 1 and 3 taken, three unnumbered viewports get 2, 4 and 5. The document stays unchanged, the
// results go into c.viewport_ids, and a second run over the same list yields the same numbers.
void assign_viewport_ids(SectionWriterContext& c, const std::vector<std::uint64_t>& handles,
                         const CadDocument& document) {
  const std::unordered_set<std::int32_t> used = collect_used_viewport_ids(handles, document);
  std::int32_t next = 1;
  bool exhausted = false;
  for (std::uint64_t handle : handles) {
    const CadEntity* entity = entity_at(document, handle);
    if (entity == nullptr) continue;
    const Viewport* viewport = entity->get_if<Viewport>();
    if (viewport == nullptr || viewport->viewport_id != 0) continue;
    std::int16_t id = 0;
    // 32767 is the largest number an int16 holds. The search stops there, hands it out once if it
    // is free, and every later unnumbered viewport gets 0.
    if (!exhausted) {
      std::int32_t value = next;
      while (value < 32767 && used.count(value) != 0) ++value;
      if (value >= 32767) {
        id = used.count(32767) == 0 ? 32767 : 0;
        exhausted = true;
      } else {
        id = static_cast<std::int16_t>(value);
        // Numbers below `next` are all taken by now, so the search never has to start over.
        next = value + 1;
      }
    }
    c.viewport_ids[handle] = id;
  }
}

CadResult<void> write_blocks_section(SectionWriterContext& c, const CadDocument& document) {
  DxfGroupWriter& w = c.writer;
  // The marks are reset only when the size differs. Marks set here therefore survive into
  // write_entities_section, which skips what a block has already written.
  if (c.written_entities.size() != document.entities.size()) c.written_entities.assign(document.entities.size(), false);
  w.write_string(0, "SECTION");
  w.write_string(2, "BLOCKS");
  for (const auto& entry : document.block_records.entries()) {
    const BlockRecord& record = entry.second;
    const bool paper = is_paper_space_name(record.name);
    if (paper) assign_viewport_ids(c, record.entity_handles, document);
    const bool model = is_model_space_name(record.name);
    // A leading '*' marks a generated name, except for the model and paper space blocks, which
    // have such names without being anonymous.
    const bool anonymous = record.is_anonymous || (!record.name.empty() && record.name[0] == '*' && !model && !paper);
    w.write_string(0, "BLOCK");
    // Stands in when the record's block entity is missing or its handle leads to another kind of
    // entity: default properties with the recorded handle, so BLOCK is still written under the
    // handle the record names.
    CadEntityCommon fallback;
    const CadEntityCommon* common = &fallback;
    const CadEntity* block = entity_at(document, record.block_entity);
    if (block != nullptr && block->is<Block>()) {
      common = &block->common();
    } else {
      fallback.handle = record.block_entity;
    }
    write_common_entity_groups(c, *common, record.handle);
    if (paper) w.write_i16(67, 1);
    w.write_string(8, "0");
    w.write_string(100, "AcDbBlockBegin");
    w.write_string(2, record.name);
    // Each flag has a bit of its own, so the sum cannot mix them up: an anonymous block with
    // attributes gives 1 + 2 = 3, an overlaid xref 4 + 8 = 12.
    w.write_i16(70, (anonymous ? 1 : 0) + 2 * (record.has_attributes ? 1 : 0) + 4 * (record.is_xref ? 1 : 0) +
                        8 * (record.is_overlay ? 1 : 0) + 16 * (record.xref_dependent ? 1 : 0));
    w.write_point3d(10, record.base_point.x, record.base_point.y, record.base_point.z);
    w.write_string(3, record.name);
    w.write_string(1, record.xref_path);
    if (!record.description.empty()) w.write_string(4, record.description);
    write_xdata(c, common->extended_data);
    // The model space and the active paper space keep an empty BLOCK here because their entities
    // go into the ENTITIES section; writing them here would mark them and leave that section
    // without them. Other paper spaces do write their contents here.
    if (!record.is_xref && !record.is_overlay && !model && !is_active_paper_space_name(record.name)) {
      const bool saved = c.paper_space;
      c.paper_space = paper;
      auto result = write_entity_list(c, document, record.entity_handles, record.handle);
      // Restored before the result is tested, so an error return leaves the flag as it was too.
      c.paper_space = saved;
      if (!result.ok()) return result;
    }
    w.write_string(0, "ENDBLK");
    w.write_handle(5, record.end_block_entity);
    w.write_handle(330, record.handle);
    w.write_string(100, "AcDbEntity");
    if (paper) w.write_i16(67, 1);
    w.write_string(8, "0");
    w.write_string(100, "AcDbBlockEnd");
    // The group calls above return no result, so a failed writer shows only here; checking once
    // per block stops the loop early.
    if (w.failed()) return c.status();
  }
  w.write_string(0, "ENDSEC");
  return c.status();
}

// Must follow write_blocks_section on the same context: the closing count treats every unmarked
// entity as unwritten, and block contents get their marks there. A missing model or paper space
// record leaves its part of the section empty and is no error.
CadResult<void> write_entities_section(SectionWriterContext& c, const CadDocument& document) {
  DxfGroupWriter& w = c.writer;
  if (c.written_entities.size() != document.entities.size()) c.written_entities.assign(document.entities.size(), false);
  w.write_string(0, "SECTION");
  w.write_string(2, "ENTITIES");
  c.paper_space = false;
  if (const BlockRecord* model = document.block_records.get("*Model_Space")) {
    if (auto result = write_entity_list(c, document, model->entity_handles, model->handle); !result.ok()) {
      return result;
    }
  }
  c.paper_space = true;
  if (const BlockRecord* paper = document.block_records.get("*Paper_Space")) {
    // Numbers must exist before the list is written. The BLOCKS pass may have numbered this same
    // list already, and repeating it gives equal values.
    assign_viewport_ids(c, paper->entity_handles, document);
    auto result = write_entity_list(c, document, paper->entity_handles, paper->handle);
    if (!result.ok()) {
      c.paper_space = false;
      return result;
    }
  }
  c.paper_space = false;
  w.write_string(0, "ENDSEC");

  // Entities that no block record lists are reported, not dropped silently.
  std::size_t unlisted = 0;
  for (std::size_t i = 0; i < document.entities.size(); ++i) {
    if (c.written_entities[i] || !document.entities[i]) continue;
    const EntityKind kind = document.entities[i]->kind();
    // These delimiters are left out of the count because they are not expected in an entity list:
    // BLOCK and ENDBLK, for one, are written straight from the block record and set no mark.
    if (kind == EntityKind::Block || kind == EntityKind::BlockEnd || kind == EntityKind::Seqend) continue;
    ++unlisted;
  }
  if (unlisted != 0) {
    // Only a diagnostic; the section still succeeds. One such entity reads "1 entity is listed by
    // no block record and was not written."
    c.diagnostics.push_back(std::to_string(unlisted) + (unlisted == 1 ? " entity is" : " entities are") +
                            " listed by no block record and " + (unlisted == 1 ? "was" : "were") + " not written.");
  }
  return c.status();
}

}  // namespace kestrand
