// Solid-history node objects: the history-node layer every node starts with,
// the sweep-base layer of sweeps and extrusions, entities embedded in a node
// and the bodies of the sixteen node kinds.
#include <array>
#include <type_traits>

#include "io/dwg/embedded_entity.h"
#include "io/dxf/writer/dynamic_block_writer.h"
#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {

namespace {

// A 4 x 4 matrix stored column by column, written row by row.
constexpr std::array<std::size_t, 16> kRowByRow = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

// The sixteen values share one group code, so their position in the run is what tells them apart.
// The second value written is m[4], the first row's entry in the second stored column, and the
// fourth is m[12]. Changing the index order would transpose the matrix without any other sign in
// the file.
void write_history_matrix(DxfGroupWriter& w, std::int32_t code, const std::array<double, 16>& m) {
  for (std::size_t index : kRowByRow) w.write_double(code, m[index]);
}

// Codes 90 and 91 come back in one layer after another of the same node. The calls here follow a
// 100 marker directly, and that marker tells a reader which layer the pair belongs to.
void write_history_words(DxfGroupWriter& w, std::int32_t word90, std::int32_t word91) {
  w.write_i32(90, word90);
  w.write_i32(91, word91);
}

// For bodies that have the common primitive layer. Boolean, fillet and chamfer nodes write a
// single marker of their own instead, and the sweep base writes its two markers itself.
void write_primitive_markers(DxfGroupWriter& w, std::string_view marker) {
  w.write_string(100, "AcDbShPrimitive");
  w.write_string(100, marker);
}

// The ACIS data of a modeler body among the embedded entities.
const AcisData* modeler_acis(const CadEntity& entity) {
  // The result points into the entity, which must outlive its use. Null means that the entity
  // holds none of these three kinds.
  if (const Region* region = entity.get_if<Region>()) return &region->acis;
  if (const Solid3D* solid = entity.get_if<Solid3D>()) return &solid->acis;
  if (const Body* body = entity.get_if<Body>()) return &body->acis;
  return nullptr;
}

// The size group counts bits, not bytes: 5 bytes give 40. The count is widened to 64 bits before
// the multiplication, so a large buffer does not overflow a 32-bit product.
void write_encoded_bits(DxfGroupWriter& w, std::int32_t type_code_group, std::int32_t size_group,
                        std::int32_t type_code, std::span<const std::uint8_t> bytes) {
  w.write_i32(type_code_group, type_code);
  w.write_i32(size_group, static_cast<std::int64_t>(bytes.size()) * 8);
  w.write_binary_pieces(310, bytes);
}

}  // namespace

// The history-node layer is held as `ShNodeHeader`: `ShHistoryNode` names the object model's node record.
void write_history_node(DxfGroupWriter& w, const ShNodeHeader& h) {
  // The evaluation expression is a layer below the history node, so its groups have to be out
  // before the AcDbShHistoryNode marker starts the next layer.
  write_eval_expr(w, ShHistoryNode::output_value(h.expression));
  w.write_string(100, "AcDbShHistoryNode");
  write_history_words(w, h.word1, h.word2);
  // Unlike write_history_matrix, this gives every element its own code, 40 + i, again row by row:
  // i = 3 writes m[12] under 43. The degree factor applies from i = 10 on, so an identity
  // transform has 1 under 40 and 45 but about 57.2958 under 50 and 55. A reader has to divide
  // those six values back.
  for (std::size_t i = 0; i < 16; ++i) {
    const double value = h.transform[kRowByRow[i]];
    // The rotation rows (groups 50 to 55) are written in degrees.
    w.write_double(40 + static_cast<std::int32_t>(i), i >= 10 ? value * kDegreesPerRadian : value);
  }
  w.write_color(62, h.color);
  if (h.color.is_rgb()) w.write_i32(420, h.color.rgb24());
  w.write_i32(92, h.step_id);
  w.write_handle(347, h.material);
}

// Fills one entity slot of a node and takes the first form that is available: ACIS data, the
// entity encoded for the target release, the bits kept from reading, and at last an empty slot.
// The type code group comes first in each form, and the caller chooses the two codes because one
// node can hold several slots.
void write_embedded_profile_entity(SectionWriterContext& c, std::int32_t type_code_group, std::int32_t size_group,
                                   const ShEmbeddedEntity* entity) {
  DxfGroupWriter& w = c.writer;
  // An absent entity is a type code of 0 with no size and no data after it. This is a normal
  // state, so unlike the fallback at the end it adds no diagnostic.
  if (entity == nullptr) {
    w.write_i32(type_code_group, 0);
    return;
  }
  // ACIS data held beside the entity takes precedence; the body inside the entity is asked only
  // when there is none.
  const AcisData* acis = entity->acis ? &*entity->acis : nullptr;
  if (acis == nullptr && entity->entity != nullptr) acis = modeler_acis(*entity->entity);
  if (acis != nullptr) {
    w.write_i32(type_code_group, entity->type_code);
    // In this form the 70 flag and the modeler data stand where the size group and the 310 pieces
    // would be, so size_group goes unused.
    w.write_i16(70, 1);
    write_modeler_data(w, *acis);
    return;
  }
  if (entity->entity != nullptr) {
    // An unknown target release encodes as the latest version class, not as AC1015.
    const DwgVersionClass version_class = c.version == DwgVersion::Unknown ? 5 : dwg_version_class(c.version);
    // The bits are laid out for the release being written, not for the one the entity was read
    // from. An empty result is no error yet: control goes on to the kept bits below.
    const std::optional<EmbeddedBits> bits =
        encode_embedded_entity(EmbeddedEntity(*entity->entity), version_class, c.version);
    if (bits) {
      write_encoded_bits(w, type_code_group, size_group, bits->type_code, bits->bytes);
      return;
    }
  }
  // Bits kept as read (a kind without a decoder) go out unchanged.
  if (entity->bits) {
    write_encoded_bits(w, type_code_group, size_group, entity->bits->type_code, entity->bits->bytes);
    return;
  }
  // The empty slot still writes its type code, which keeps the groups after it in their expected
  // places. The diagnostic is the one trace of the lost entity.
  c.diagnostics.push_back("A solid-history entity of a kind that cannot be written as DWG data was left out.");
  w.write_i32(type_code_group, 0);
}

// Writes the complete record for node kinds 12 and 13, history-node layer included, so a caller
// must not write that layer first.
void write_sweep_base(SectionWriterContext& c, const ShNodeHeader& header, const ShSweepBaseData& s,
                      std::string_view subclass) {
  DxfGroupWriter& w = c.writer;
  write_history_node(w, header);
  w.write_string(100, "AcDbShPrimitive");
  w.write_string(100, "AcDbShSweepBase");
  write_history_words(w, s.word90, s.word91);
  w.write_point3d(10, s.direction);
  // Both slots use 90 for their size, a code that also opened this layer. Only the order, type
  // code 92 and then 93, separates the profile from the path.
  write_embedded_profile_entity(c, 92, 90, s.sweep_profile ? &*s.sweep_profile : nullptr);
  write_embedded_profile_entity(c, 93, 90, s.path_profile ? &*s.path_profile : nullptr);
  w.write_double(42, s.draft_angle);
  w.write_double(43, s.start_draft_distance);
  w.write_double(44, s.end_draft_distance);
  w.write_double(45, s.twist_angle);
  w.write_double(48, s.scale_factor);
  w.write_double(49, s.align_angle);
  write_history_matrix(w, 46, s.sweep_transform);
  write_history_matrix(w, 47, s.path_transform);
  w.write_bool(290, s.solid);
  w.write_i16(70, s.alignment_option);
  w.write_i16(71, s.second_option);
  w.write_bool(292, s.align_start);
  w.write_bool(293, s.bank);
  w.write_bool(294, s.base_point_set);
  w.write_bool(295, s.sweep_transform_computed);
  w.write_bool(296, s.path_transform_computed);
  w.write_point3d(11, s.twist_reference);
  // The concrete class closes the record as a bare marker: what a sweep or an extrusion holds has
  // already gone out in the base layer.
  w.write_string(100, subclass);
}

// The kind number, not the type held in the body variant, decides what is written. When the two
// disagree, get_if gives null and a default-constructed body is written, so the record keeps the
// full group sequence of its kind.
void write_solid_history_primitive(SectionWriterContext& c, const SolidHistoryPrimitive& node,
                                   const std::optional<LoftOptions>& loft_options) {
  DxfGroupWriter& w = c.writer;
  const std::uint8_t kind = node.node_kind;
  // A kind outside 1 to 15 writes nothing, not even the history-node layer. The check also gives
  // the default case below its meaning: with 12 and 13 handled first, 15 is the one kind left for
  // it.
  if (kind == 0 || kind > 15) return;
  // These two leave before write_history_node because write_sweep_base writes that layer itself;
  // going on would put it in the record twice.
  if (kind == 12 || kind == 13) {
    static const ShSweepBaseData kNoSweep;
    const auto* sweep = std::get_if<ShSweepBaseData>(&node.body);
    write_sweep_base(c, node.header, sweep ? *sweep : kNoSweep, kind == 12 ? "AcDbShSweep" : "AcDbShExtrusion");
    return;
  }
  write_history_node(w, node.header);
  switch (kind) {
    case 1:
    case 2: {
      const auto* b = std::get_if<ShBoxBody>(&node.body);
      write_primitive_markers(w, kind == 1 ? "AcDbShBox" : "AcDbShWedge");
      const ShBoxBody box = b ? *b : ShBoxBody{};
      write_history_words(w, box.word90, box.word91);
      for (std::int32_t i = 0; i < 3; ++i) w.write_double(40 + i, box.dimensions[static_cast<std::size_t>(i)]);
      return;
    }
    case 3: {
      const auto* b = std::get_if<ShSphereBody>(&node.body);
      const ShSphereBody sphere = b ? *b : ShSphereBody{};
      write_primitive_markers(w, "AcDbShSphere");
      write_history_words(w, sphere.word90, sphere.word91);
      w.write_double(40, sphere.radius);
      return;
    }
    case 4:
    case 5: {
      const auto* b = std::get_if<ShCylinderBody>(&node.body);
      const ShCylinderBody cylinder = b ? *b : ShCylinderBody{};
      write_primitive_markers(w, "AcDbShCylinder");
      write_history_words(w, cylinder.word90, cylinder.word91);
      for (std::int32_t i = 0; i < 4; ++i) w.write_double(40 + i, cylinder.dimensions[static_cast<std::size_t>(i)]);
      // A cone shares the cylinder's body and its AcDbShCylinder layer. Its own marker comes after
      // the four dimensions as a further layer without groups, so kinds 4 and 5 differ in this
      // line alone.
      if (kind == 5) w.write_string(100, "AcDbShCone");
      return;
    }
    case 6: {
      const auto* b = std::get_if<ShPyramidBody>(&node.body);
      const ShPyramidBody pyramid = b ? *b : ShPyramidBody{};
      write_primitive_markers(w, "AcDbShPyramid");
      write_history_words(w, pyramid.word90, pyramid.word91);
      w.write_double(40, pyramid.value40);
      w.write_i32(92, pyramid.value92);
      w.write_double(41, pyramid.value41);
      w.write_double(42, pyramid.value42);
      return;
    }
    case 7: {
      const auto* b = std::get_if<ShTorusBody>(&node.body);
      const ShTorusBody torus = b ? *b : ShTorusBody{};
      write_primitive_markers(w, "AcDbShTorus");
      write_history_words(w, torus.word90, torus.word91);
      w.write_double(40, torus.radii[0]);
      w.write_double(41, torus.radii[1]);
      return;
    }
    case 8: {
      const auto* b = std::get_if<ShBooleanBody>(&node.body);
      const ShBooleanBody boolean = b ? *b : ShBooleanBody{};
      w.write_string(100, "AcDbShBoolean");
      write_history_words(w, boolean.word90, boolean.word91);
      w.write_byte(280, boolean.operation);
      w.write_i32(92, boolean.first_operand);
      w.write_i32(93, boolean.second_operand);
      return;
    }
    case 9: {
      const auto* b = std::get_if<ShBrepData>(&node.body);
      write_primitive_markers(w, "AcDbShBrep");
      write_history_words(w, b ? b->word90 : 0, b ? b->word91 : 0);
      w.write_i16(70, 1);
      write_modeler_data(w, b ? b->acis : AcisData{});
      return;
    }
    case 10: {
      const auto* b = std::get_if<ShFilletBody>(&node.body);
      // A named empty body lets the reference below bind to either operand without copying the
      // vectors. The smaller bodies above are simply copied.
      const ShFilletBody empty;
      const ShFilletBody& fillet = b ? *b : empty;
      w.write_string(100, "AcDbShFillet");
      write_history_words(w, fillet.word90, fillet.word91);
      w.write_i32(92, fillet.value92);
      w.write_i32(93, static_cast<std::int64_t>(fillet.items94.size()));
      for (std::int32_t item : fillet.items94) w.write_i32(94, item);
      // Three lists in one pattern, count under 95 + i and values under 41 + i: the second list
      // has its count in 96 and its reals in 42. An empty list still writes its count of 0.
      const std::vector<double>* lists[3] = {&fillet.values41, &fillet.values42, &fillet.values43};
      for (std::int32_t i = 0; i < 3; ++i) {
        w.write_i32(95 + i, static_cast<std::int64_t>(lists[i]->size()));
        for (double value : *lists[i]) w.write_double(41 + i, value);
      }
      return;
    }
    case 11: {
      const auto* b = std::get_if<ShChamferBody>(&node.body);
      const ShChamferBody empty;
      const ShChamferBody& chamfer = b ? *b : empty;
      w.write_string(100, "AcDbShChamfer");
      write_history_words(w, chamfer.word90, chamfer.word91);
      w.write_i32(92, chamfer.value92);
      w.write_double(41, chamfer.value41);
      w.write_double(42, chamfer.value42);
      w.write_i32(93, static_cast<std::int64_t>(chamfer.items94.size()));
      for (std::int32_t item : chamfer.items94) w.write_i32(94, item);
      w.write_i32(95, chamfer.value95);
      return;
    }
    case 14: {
      const auto* b = std::get_if<ShLoftData>(&node.body);
      const ShLoftData empty;
      const ShLoftData& loft = b ? *b : empty;
      write_primitive_markers(w, "AcDbShLoft");
      write_history_words(w, loft.word90, loft.word91);
      w.write_i32(92, static_cast<std::int64_t>(loft.cross_sections.size()));
      for (const ShEmbeddedEntity& section : loft.cross_sections) write_embedded_profile_entity(c, 93, 94, &section);
      w.write_i32(95, static_cast<std::int64_t>(loft.guides.size()));
      for (const ShEmbeddedEntity& guide : loft.guides) write_embedded_profile_entity(c, 96, 97, &guide);
      // The loft options, when present, give the path and the draft values.
      std::optional<ShEmbeddedEntity> option_path;
      // The option path is built in a local declared outside the if below, because the pointer to
      // it is still used after that block ends.
      const ShEmbeddedEntity* path = loft.path ? &*loft.path : nullptr;
      const double* draft = loft.draft.data();
      if (loft_options) {
        if (loft_options->entity) {
          // Only the bits are filled, with no entity and no ACIS data, so
          // write_embedded_profile_entity passes its first two forms and writes these bits
          // unchanged.
          option_path = ShEmbeddedEntity{loft_options->entity->type_code, nullptr, std::nullopt, *loft_options->entity};
          path = &*option_path;
        }
        // The draft values of the options replace the loft's own even when the options bring no
        // path; then the path stays the loft's. Four values are read through this pointer.
        draft = loft_options->reals;
      }
      write_embedded_profile_entity(c, 98, 99, path);
      w.write_i16(70, loft.lofting_type);
      for (std::int32_t i = 0; i < 4; ++i) w.write_double(41 + i, draft[i]);
      for (std::int32_t i = 0; i < 8; ++i) w.write_bool(290 + i, loft.flags[static_cast<std::size_t>(i)]);
      return;
    }
    default: {
      const auto* b = std::get_if<ShRevolveData>(&node.body);
      const ShRevolveData empty;
      const ShRevolveData& revolve = b ? *b : empty;
      write_primitive_markers(w, "AcDbShRevolve");
      write_history_words(w, revolve.word90, revolve.word91);
      w.write_point3d(10, revolve.axis_point);
      w.write_point3d(11, revolve.axis_direction);
      w.write_double(40, revolve.revolve_angle);
      w.write_double(41, revolve.start_angle);
      write_embedded_profile_entity(c, 92, 90, revolve.profile ? &*revolve.profile : nullptr);
      w.write_double(43, revolve.draft_angle);
      w.write_double(44, revolve.start_draft_distance);
      w.write_double(45, revolve.end_draft_distance);
      w.write_double(46, revolve.twist_angle);
      w.write_bool(290, revolve.solid);
      w.write_bool(291, revolve.close_to_axis);
      return;
    }
  }
}

}  // namespace kestrand
