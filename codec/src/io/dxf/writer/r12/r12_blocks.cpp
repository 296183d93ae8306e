// The BLOCKS section of release 12 output: the two space blocks, one
// anonymous block per hatch that gives pieces, and the drawing's own blocks.
#include "io/dxf/writer/r12/r12_curve_sampling.h"
#include "io/dxf/writer/r12/r12_writer_p.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Writes the BLOCKS section: two empty space blocks, then a block for each hatch that can be
// broken into pieces, then the drawing's named blocks. The hatch step comes before the drawing's
// blocks so that the handle-to-name map in the context is filled by the time their entities are
// written. Every block is a header, its entities and an ENDBLK on layer 0. The first failure ends
// the section early and is passed up, leaving the output incomplete.
CadResult<void> write_r12_space_block(TextWriter& w, std::string_view name) {
  KESTRAND_TRY(write_r12_block_header(w, name, 0, {0.0, 0.0, 0.0}));
  w.write_string(0, "ENDBLK");
  w.write_string(8, "0");
  return r12_status(w);
}

// Walks the entities of every block record that is not external, the model and paper spaces
// included. Hatches with handle 0 are passed over because the handle is the map key, and a handle
// already in the map is not written twice.
CadResult<void> write_r12_hatch_blocks(R12WriterContext& context) {
  TextWriter& w = context.writer;
  const CadDocument& document = context.document;
  std::uint64_t k = 0;
  for (const auto& [key, record] : document.block_records) {
    if (record.is_xref || record.is_overlay) continue;
    for (const std::uint64_t handle : record.entity_handles) {
      const CadEntity* entity = document.entity(handle);
      // A listed handle may have no entity behind it; such a handle is skipped.
      const Hatch* hatch = entity != nullptr ? entity->get_if<Hatch>() : nullptr;
      if (hatch == nullptr || hatch->common.handle == 0) continue;
      if (context.hatch_blocks.count(hatch->common.handle) != 0) continue;
      const std::vector<CadEntity> pieces = hatch_to_r12_entities(*hatch);
      if (pieces.empty()) continue;
      std::string name;
      do {
        // The counter runs on across all hatches. If *X1 is already used, the loop goes on to *X2;
        // names are compared in upper case, so *x1 counts as taken too.
        name = "*X" + std::to_string(++k);
      } while (context.block_names.used.count(vorn::ascii_uppercase(name)) != 0);
      context.block_names.used.insert(vorn::ascii_uppercase(name));
      KESTRAND_TRY(write_r12_block_header(w, name, 1, {0.0, 0.0, 0.0}));
      for (const CadEntity& piece : pieces) KESTRAND_TRY(write_r12_entity(context, piece, false, 0));
      w.write_string(0, "ENDBLK");
      w.write_string(8, "0");
      KESTRAND_TRY(r12_status(w));
      // Recorded once the block is complete and the writer reports no error. The name is moved
      // from, so this must stay its last use.
      context.hatch_blocks.emplace(hatch->common.handle, std::move(name));
    }
  }
  return {};
}

CadResult<void> write_r12_document_blocks(R12WriterContext& context) {
  TextWriter& w = context.writer;
  const CadDocument& document = context.document;
  std::vector<const CadEntity*> entities;
  for (const auto& [key, record] : document.block_records) {
    // Both spaces already have their blocks in this section; writing them again would define the
    // same names twice.
    if (is_r12_model_space_name(record.name) || is_r12_paper_space_name(record.name)) continue;
    if (record.is_xref || record.is_overlay) continue;
    // The list is reused from block to block and holds pointers into the document, which must not
    // change while they are in use.
    entities.clear();
    bool has_attdef = false;
    for (const std::uint64_t handle : record.entity_handles) {
      if (const CadEntity* entity = document.entity(handle)) {
        entities.push_back(entity);
        // The header comes before the entities and needs to know about attribute definitions, so
        // the entities are collected first and written in a second pass.
        has_attdef = has_attdef || entity->is<AttDef>();
      }
    }
    Vector3 base = record.base_point;
    if (const CadEntity* block = document.entity(record.block_entity); block != nullptr && block->is<Block>()) {
      // The base point of the BLOCK entity, when there is one, takes precedence over the one on
      // the record.
      base = block->get_if<Block>()->base_point;
    }
    // An anonymous name gives 1 and attribute definitions give 2: *U5 with an ATTDEF gets 3, a
    // plain named block gets 0.
    const std::int16_t flags =
        static_cast<std::int16_t>((record.name.starts_with('*') ? 1 : 0) + (has_attdef ? 2 : 0));
    const std::string name = mapped_r12_name(context.block_names, record.name).value_or(record.name);
    KESTRAND_TRY(write_r12_block_header(w, name, flags, base));
    for (const CadEntity* entity : entities) KESTRAND_TRY(write_r12_entity(context, *entity, false, 0));
    w.write_string(0, "ENDBLK");
    w.write_string(8, "0");
    KESTRAND_TRY(r12_status(w));
  }
  return {};
}

}  // namespace

// Leaves the block open: the caller writes the entities and the ENDBLK. The name goes out twice,
// in groups 2 and 3, and must already be in its release 12 form.
CadResult<void> write_r12_block_header(TextWriter& writer, std::string_view name, std::int16_t flags,
                                       const Vector3& base_point) {
  writer.write_string(0, "BLOCK");
  writer.write_string(8, "0");
  writer.write_string(2, name);
  writer.write_i16(70, flags);
  writer.write_point3d(10, base_point);
  writer.write_string(3, name);
  return r12_status(writer);
}

CadResult<void> write_r12_blocks_section(R12WriterContext& context) {
  TextWriter& w = context.writer;
  w.write_string(0, "SECTION");
  w.write_string(2, "BLOCKS");
  KESTRAND_TRY(write_r12_space_block(w, "$MODEL_SPACE"));
  KESTRAND_TRY(write_r12_space_block(w, "$PAPER_SPACE"));
  KESTRAND_TRY(write_r12_hatch_blocks(context));
  KESTRAND_TRY(write_r12_document_blocks(context));
  w.write_string(0, "ENDSEC");
  return r12_status(w);
}

}  // namespace kestrand
