// The release 12 DXF writer's driver: name registration, the ray length, and
// the sections in their fixed order.
#include <algorithm>
#include <cmath>

#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/r12/r12_writer_p.h"

namespace kestrand {

// Fills the name tables of the context, so it has to run before the sections that look names up.
// In the tables for layers, linetypes, text styles and dimension styles the fixed name goes in
// first, ahead of the document's own, and is there even when the document has none.
void register_r12_names(R12WriterContext& context) {
  const CadDocument& document = context.document;
  unique_r12_name(context.layer_names, "0");
  for (const auto& [key, layer] : document.layers) unique_r12_name(context.layer_names, layer.name);
  unique_r12_name(context.linetype_names, "CONTINUOUS");
  for (const auto& [key, linetype] : document.line_types) {
    if (!is_r12_bylayer_or_byblock(linetype.name)) unique_r12_name(context.linetype_names, linetype.name);
  }
  unique_r12_name(context.style_names, "STANDARD");
  for (const auto& [key, style] : document.text_styles) {
    if (!style.name.empty()) unique_r12_name(context.style_names, style.name);
  }
  for (const auto& [key, block] : document.block_records) {
    // The two space blocks get no block name here; their entities are written straight into the
    // ENTITIES section.
    if (is_r12_model_space_name(block.name) || is_r12_paper_space_name(block.name)) continue;
    if (block.name.starts_with('*')) {
      unique_r12_anonymous_name(context.block_names, block.name);
    } else {
      unique_r12_name(context.block_names, block.name);
    }
  }
  unique_r12_name(context.dimstyle_names, "STANDARD");
  for (const auto& [key, style] : document.dim_styles) unique_r12_name(context.dimstyle_names, style.name);
}

namespace {

// The entities of the model-space or paper-space block, in its order; the
// paper-space viewports are left out.
CadResult<void> write_r12_space_entities(R12WriterContext& context, std::string_view block_name, bool paper) {
  const BlockRecord* record = context.document.block_records.get(block_name);
  // A document without this space block has nothing to write for it, which is no error. A handle
  // that finds no entity is passed over in the same way.
  if (record == nullptr) return {};
  for (const std::uint64_t handle : record->entity_handles) {
    const CadEntity* entity = context.document.entity(handle);
    if (entity == nullptr || (paper && entity->is<Viewport>())) continue;
    // Depth 0 marks an entity of the drawing itself; the count grows as entities are broken into
    // pieces.
    KESTRAND_TRY(write_r12_entity(context, *entity, paper, 0));
  }
  return {};
}

}  // namespace

double r12_unbounded_length(const Vector3& extmin, const Vector3& extmax) {
  // Extents that are inverted, as in an empty drawing, or not numbers fail this test and get a
  // fixed length.
  if (!(extmin.x <= extmax.x && extmin.y <= extmax.y)) return 1000000.0;
  const double reach = std::max({0.0, std::fabs(extmin.x), std::fabs(extmin.y), std::fabs(extmax.x),
                                 std::fabs(extmax.y)});
  // Twice the diagonal plus the largest x or y distance from the origin. Extents from (0, 0, 0) to
  // (3000, 4000, 0) have a diagonal of 5000 and a reach of 4000, so the length is 14000. Anything
  // not above 1000, a NaN from z included, becomes 1000.
  const double d = 2.0 * (extmax - extmin).length() + reach;
  return d > 1000.0 ? d : 1000.0;
}

CadResult<void> write_r12_dxf(const CadDocument& document, TextWriter& writer) {
  R12WriterContext context(writer, document);
  register_r12_names(context);
  // Set before any section, because rays and construction lines read it from the context while
  // they are written.
  context.unbounded_length = r12_unbounded_length(document.header.extmin, document.header.extmax);
  KESTRAND_TRY(write_r12_header_section(context));
  KESTRAND_TRY(write_r12_tables_section(context));
  KESTRAND_TRY(write_r12_blocks_section(context));
  writer.write_string(0, "SECTION");
  writer.write_string(2, "ENTITIES");
  KESTRAND_TRY(write_r12_space_entities(context, "*Model_Space", false));
  KESTRAND_TRY(write_r12_space_entities(context, "*Paper_Space", true));
  writer.write_string(0, "ENDSEC");
  writer.write_eof();
  return r12_status(writer);
}

}  // namespace kestrand
