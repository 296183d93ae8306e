// The bodies of solid-history records: the history itself, which names its
// evaluation graph, and one node per construction step (primitives, Boolean,
// B-rep, fillet, chamfer, sweep, extrusion, loft, revolve), written from the
// typed record the reader decoded, field by field in its order.
#include "io/dwg/dwg_stream_writers/object_writer/dynamic_block_element_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/modeler_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/embedded_entity.h"
#include "support/acis_model.h"
#include "support/acis_sat.h"

namespace kestrand {

namespace {

void write_history_vector(BitWriter& m, const Vector3& v) { m.write_bd_point(v.x, v.y, v.z); }

// Sixteen values kept column by column, written row by row.
void write_history_matrix(BitWriter& m, const std::array<double, 16>& matrix) {
  for (std::size_t k = 0; k < 16; ++k) m.write_bit_double(matrix[(k % 4) * 4 + k / 4]);
}

// An option byte goes out as a BS.
void write_history_option(BitWriter& m, std::uint8_t value) { m.write_bit_short(value); }

template <class Body>
void write_history_words(BitWriter& m, const Body& body) {
  m.write_bit_long(body.word90);
  m.write_bit_long(body.word91);
}

bool names_evaluation_graph(const CadDocument& document, std::uint64_t handle) {
  const BlockEvaluationObject* object = document.objects.find_as<BlockEvaluationObject>(handle);
  return object != nullptr && object->sub_kind == BlockEvaluationObject::kEvaluationGraph;
}

// An ACIS body inline: the clear bit, a spare bit, then the payload field.
// SAT text goes out converted to SAB, dated with the drawing's update date
// when its header has none. False, with nothing written, when the data has no
// SAB form (empty, or SAT text that does not parse).
bool write_inline_acis_profile(DwgObjectWriter& writer, std::int32_t type_code, const AcisData& acis) {
  AcisData sab;
  const AcisData* payload = &acis;
  if (!acis.is_binary || acis.sab_data.empty()) {
    // Bodies are read back inline only as SAB: a SAT payload here would make
    // the whole record unreadable.
    if (acis.sat_text.empty()) return false;
    auto model = parse_sat(acis.sat_text);
    if (!model.ok()) return false;
    sab.is_binary = true;
    sab.version = 2;
    sab.sab_data = encode_acis_data(model.value(), writer.document->header.tdupdate);
    payload = &sab;
  }
  BitWriter& m = writer.main();
  m.write_bit_long(type_code);
  m.write_bit(false);
  write_nested_acis_payload(writer, *payload);
  return true;
}

// One embedded entity: BL 0 when there is none; a polyline kept as ACIS data
// behind its empty bit; a body inline as its ACIS data; any other entity as
// its type code, bit count and bits.
void write_history_profile(DwgObjectWriter& writer, const std::optional<ShEmbeddedEntity>& profile) {
  BitWriter& m = writer.main();
  if (!profile) {
    m.write_bit_long(0);
    return;
  }
  const ShEmbeddedEntity& e = *profile;
  if (e.type_code == 15 || e.type_code == 16) {
    m.write_bit_long(e.type_code);
    const bool empty = !e.acis || e.acis->is_empty();
    m.write_bit(empty);
    if (!empty) write_nested_acis_payload(writer, *e.acis);
    return;
  }
  // A body whose data has no SAB form goes on to the entity forms below.
  if (e.acis && e.type_code >= 37 && e.type_code <= 39 && write_inline_acis_profile(writer, e.type_code, *e.acis)) {
    return;
  }
  if (e.entity) {
    const Region* region = e.entity->get_if<Region>();
    if (region && e.type_code == 37 && write_inline_acis_profile(writer, e.type_code, region->acis)) return;
    if (std::optional<EmbeddedBits> bits = encode_embedded_entity(EmbeddedEntity(*e.entity), writer.version)) {
      m.write_bit_long(bits->type_code);
      m.write_bit_long(static_cast<std::int32_t>(bits->bit_count));
      m.write_bits_from_bytes(bits->bytes, bits->bit_count);
      return;
    }
  }
  if (e.bits) {
    m.write_bit_long(e.bits->type_code);
    m.write_bit_long(static_cast<std::int32_t>(e.bits->bit_count));
    m.write_bits_from_bytes(e.bits->bytes, e.bits->bit_count);
    return;
  }
  // An entity that cannot be written as bits is left out.
  m.write_bit_long(0);
}

void write_history_profiles(DwgObjectWriter& writer, const std::vector<ShEmbeddedEntity>& profiles) {
  writer.main().write_bit_long(static_cast<std::int32_t>(profiles.size()));
  for (const ShEmbeddedEntity& profile : profiles) write_history_profile(writer, profile);
}

// The B-rep's ACIS data: the 3DSOLID form before AC1021. From AC1021 the
// SAB bytes (SAT text converted) behind the data-present bit and the bit the
// 3DSOLID form sets for SAT text, with nothing after them; data that cannot
// be converted goes out as the 3DSOLID form of no data, whose wireframe,
// history and tail fields the reader takes after the empty bit.
void write_history_brep(DwgObjectWriter& writer, const AcisData& acis) {
  if (writer.version_class < 4) {
    write_modeler_geometry(writer, Vector3{}, acis, {}, {}, false);
    return;
  }
  AcisData sab = acis;
  if (!acis.is_binary || acis.sab_data.empty()) {
    auto model = parse_sat(acis.sat_text);
    if (!model.ok()) {
      write_modeler_geometry(writer, Vector3{}, AcisData{}, {}, {}, false);
      return;
    }
    sab.is_binary = true;
    sab.version = 2;
    sab.sab_data = encode_acis_data(model.value(), writer.document->header.tdupdate);
  }
  BitWriter& m = writer.main();
  m.write_bit(false);
  m.write_bit(false);
  m.write_bit_short(2);
  m.write_raw_bytes(normalize_own_sab(sab));
}

void write_sweep_values(DwgObjectWriter& writer, const ShSweepBaseData& b) {
  BitWriter& m = writer.main();
  write_history_words(m, b);
  write_history_vector(m, b.direction);
  for (double value : {b.draft_angle, b.start_draft_distance, b.end_draft_distance, b.twist_angle, b.scale_factor,
                       b.align_angle}) {
    m.write_bit_double(value);
  }
  m.write_bit(b.solid);
  write_history_option(m, b.alignment_option);
  write_history_option(m, b.second_option);
  m.write_bit(b.align_start);
  m.write_bit(b.bank);
  m.write_bit(b.base_point_set);
  write_history_vector(m, b.twist_reference);
  m.write_bit(b.sweep_transform_computed);
  m.write_bit(b.path_transform_computed);
  write_history_matrix(m, b.sweep_transform);
  write_history_matrix(m, b.path_transform);
  write_history_profile(writer, b.sweep_profile);
  write_history_profile(writer, b.path_profile);
}

void write_loft(DwgObjectWriter& writer, const ShLoftData& b) {
  BitWriter& m = writer.main();
  write_history_profiles(writer, b.cross_sections);
  write_history_profiles(writer, b.guides);
  write_history_profile(writer, b.path);
  for (double value : b.draft) m.write_bit_double(value);
  for (bool flag : b.flags) m.write_bit(flag);
  m.write_bit_long(b.lofting_type);
}

void write_revolve(DwgObjectWriter& writer, const ShRevolveData& b) {
  BitWriter& m = writer.main();
  write_history_words(m, b);
  write_history_vector(m, b.axis_point);
  write_history_vector(m, b.axis_direction);
  for (double value : {b.revolve_angle, b.start_angle, b.draft_angle, b.start_draft_distance, b.end_draft_distance,
                       b.twist_angle}) {
    m.write_bit_double(value);
  }
  m.write_bit(b.solid);
  m.write_bit(b.close_to_axis);
  write_history_profile(writer, b.profile);
}

void write_counted_longs(BitWriter& m, const std::vector<std::int32_t>& values) {
  m.write_bit_long(static_cast<std::int32_t>(values.size()));
  for (std::int32_t value : values) m.write_bit_long(value);
}

void write_counted_doubles(BitWriter& m, const std::vector<double>& values) {
  m.write_bit_long(static_cast<std::int32_t>(values.size()));
  for (double value : values) m.write_bit_double(value);
}

}  // namespace

void write_solid_history_root(DwgObjectWriter& writer, const ShHistoryRoot& root) {
  BitWriter& m = writer.main();
  m.write_bit_long(root.word1);
  m.write_bit_long(root.word2);
  writer.handles().write_handle_reference(names_evaluation_graph(*writer.document, root.handle) ? 3 : 4, root.handle);
  m.write_bit_long(root.node_id);
  m.write_bit(root.first_flag);
  m.write_bit(root.second_flag);
}

void write_history_node_header(DwgObjectWriter& writer, const ShNodeHeader& header) {
  BitWriter& m = writer.main();
  // The expression goes out in its output form, as in the DXF writer: no
  // value as code -9999, an id of 0 as -1.
  write_eval_expr(writer, ShHistoryNode::output_value(header.expression));
  m.write_bit_long(header.word1);
  m.write_bit_long(header.word2);
  write_history_matrix(m, header.transform);
  write_object_color(writer, header.color);
  m.write_bit_long(header.step_id);
  writer.handles().write_handle_reference(5, header.material);
}

void write_solid_history_node(DwgObjectWriter& writer, const SolidHistoryPrimitive& node) {
  if (node.node_kind == 0) return;
  write_history_node_header(writer, node.header);
  BitWriter& m = writer.main();
  std::visit(
      [&](const auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, ShBoxBody> || std::is_same_v<T, ShCylinderBody> ||
                      std::is_same_v<T, ShTorusBody>) {
          write_history_words(m, b);
          if constexpr (std::is_same_v<T, ShTorusBody>) {
            for (double value : b.radii) m.write_bit_double(value);
          } else {
            for (double value : b.dimensions) m.write_bit_double(value);
          }
        } else if constexpr (std::is_same_v<T, ShSphereBody>) {
          write_history_words(m, b);
          m.write_bit_double(b.radius);
        } else if constexpr (std::is_same_v<T, ShPyramidBody>) {
          write_history_words(m, b);
          m.write_bit_double(b.value40);
          m.write_bit_long(b.value92);
          m.write_bit_double(b.value41);
          m.write_bit_double(b.value42);
        } else if constexpr (std::is_same_v<T, ShBooleanBody>) {
          write_history_words(m, b);
          m.write_raw_char(b.operation);
          m.write_bit_long(b.first_operand);
          m.write_bit_long(b.second_operand);
        } else if constexpr (std::is_same_v<T, ShBrepData>) {
          write_history_brep(writer, b.acis);
        } else if constexpr (std::is_same_v<T, ShFilletBody>) {
          write_history_words(m, b);
          m.write_bit_long(b.value92);
          write_counted_longs(m, b.items94);
          write_counted_doubles(m, b.values41);
          write_counted_doubles(m, b.values42);
          write_counted_doubles(m, b.values43);
        } else if constexpr (std::is_same_v<T, ShChamferBody>) {
          write_history_words(m, b);
          m.write_bit_long(b.value92);
          m.write_bit_double(b.value41);
          m.write_bit_double(b.value42);
          write_counted_longs(m, b.items94);
          m.write_bit_long(b.value95);
        } else if constexpr (std::is_same_v<T, ShSweepBaseData>) {
          write_sweep_values(writer, b);
        } else if constexpr (std::is_same_v<T, ShLoftData>) {
          write_loft(writer, b);
        } else if constexpr (std::is_same_v<T, ShRevolveData>) {
          write_revolve(writer, b);
        }
      },
      node.body);
}

}  // namespace kestrand
