// Object-context data records: the per-annotation-scale copy of a block
// reference, text, MTEXT, dimension, multileader, attribute, leader,
// tolerance or hatch, written in the order the DWG reader takes them. The
// scale handle is always the first handle of the record.
#include <algorithm>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"

namespace kestrand {

namespace {

// Writes the record that holds an object's appearance at one annotation scale. The entry function
// writes the common object data, version, default flag and scale handle, then visits the payload
// variant and appends the fields of the type it holds, through a helper for the larger ones.
// Values go to the main stream and references to the handle stream, so the order of calls within
// each stream is the format. The multileader payload reuses the context writer of the multileader
// entity.
void write_context_point(BitWriter& m, const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); }

// Two plain doubles, without the bit-coded form used for 3D points. The two point helpers are not
// interchangeable, as their encodings differ in length.
void write_context_raw_point(BitWriter& m, const Point2Value& p) {
  m.write_raw_double(p.x);
  m.write_raw_double(p.y);
}

// Serves both a standalone MTEXT context and the one embedded in an attribute context. The column
// part is all or nothing: after a type of 0 the function returns, and nothing more may be written
// for the columns.
void write_mtext_context(BitWriter& m, const MTextContext& context) {
  m.write_bit_long(context.attachment);
  write_context_point(m, context.insertion);
  write_context_point(m, context.direction);
  for (double size : context.sizes) m.write_bit_double(size);
  // A column type without column data writes no column fields: the type
  // goes out as 0 so that the reader expects none.
  const bool with_columns = context.column_type != 0 && context.columns.has_value();
  m.write_bit_long(with_columns ? context.column_type : 0);
  if (!with_columns) return;
  const MTextContextColumns& columns = *context.columns;
  // Explicit heights are written only for column type 2 with automatic height off. In that case
  // the count comes from the list: a stored count of 5 with 3 heights goes out as 3, followed by 3
  // values. Otherwise the stored count is written and no heights follow.
  const bool heights = context.column_type == 2 && !columns.auto_height;
  // The heights are counted by the column count.
  const std::int32_t count = heights ? static_cast<std::int32_t>(columns.heights.size()) : columns.count;
  m.write_bit_long(count);
  m.write_bit_double(columns.width);
  m.write_bit_double(columns.gutter);
  m.write_bit(columns.auto_height);
  m.write_bit(columns.flow_reversed);
  if (heights) {
    for (double height : columns.heights) m.write_bit_double(height);
  }
}

// Needs the whole context object as well as the payload, because the dimension kind that decides
// on the second point is kept on the object.
void write_context_dimension(DwgObjectWriter& writer, const ObjectContextData& object,
                             const DimensionContext& dimension) {
  BitWriter& m = writer.main();
  write_context_raw_point(m, dimension.text_position);
  // The flags are not written in index order: flag 1 precedes the double, flag 0 follows it, then
  // come 2 to 6, the raw byte and 7 to 9. Turning this into one loop would swap fields.
  m.write_bit(dimension.flags[1]);
  m.write_bit_double(dimension.value_140);
  m.write_bit(dimension.flags[0]);
  for (std::size_t i = 2; i < 7; ++i) m.write_bit(dimension.flags[i]);
  m.write_raw_char(static_cast<std::uint8_t>(dimension.value_280));
  for (std::size_t i = 7; i < 10; ++i) m.write_bit(dimension.flags[i]);
  write_context_point(m, dimension.first_point);
  // Diametric, large radial and ordinate contexts carry a second point.
  const std::uint8_t kind = object.dimension_kind;
  if (kind == 2 || kind == 4 || kind == 5) write_context_point(m, dimension.second_point);
  writer.handles().write_handle_reference(5, dimension.block);
}

void write_context_hatch(DwgObjectWriter& writer, const HatchContextData& hatch) {
  BitWriter& m = writer.main();
  // The count is a signed 16-bit number, so at most 32767 lines are written and the loop uses the
  // same bound. Without it, 40000 lines would be announced as -25536. The dashes of each line are
  // limited in the same way.
  const std::size_t lines = std::min<std::size_t>(hatch.pattern_lines.size(), 32767);
  m.write_bit_short(static_cast<std::int16_t>(lines));
  for (std::size_t i = 0; i < lines; ++i) {
    const HatchPatternLine& line = hatch.pattern_lines[i];
    m.write_bit_double(line.angle);
    m.write_bit_double(line.base_point.x);
    m.write_bit_double(line.base_point.y);
    m.write_bit_double(line.offset.x);
    m.write_bit_double(line.offset.y);
    const std::size_t dashes = std::min<std::size_t>(line.dashes.size(), 32767);
    m.write_bit_short(static_cast<std::int16_t>(dashes));
    for (std::size_t k = 0; k < dashes; ++k) m.write_bit_double(line.dashes[k]);
  }
  m.write_bit_double(hatch.base_point.x);
  m.write_bit_double(hatch.base_point.y);
  m.write_bit_double(hatch.base_point.z);
  m.write_bit_double(hatch.scale_factor);
  m.write_bit_long(static_cast<std::int32_t>(hatch.loops.size()));
  for (const HatchContextLoop& loop : hatch.loops) {
    m.write_bit_long(loop.flags);
    const bool omitted = loop.edges_omitted;
    // An omitted loop consists of its flags and this bit alone, yet it still counts towards the
    // loop total written above.
    m.write_bit(omitted);
    if (omitted) continue;
    // The shared hatch writer takes a boundary path, so the loop's edges are copied into a
    // temporary one. A loop that is not marked as omitted but holds no edges passes an empty path.
    HatchBoundaryPath path;
    if (loop.edges) path.edges = *loop.edges;
    write_hatch_data(writer, path, static_cast<std::uint32_t>(loop.flags), false);
  }
}

// The embedded MTEXT context of an attribute context: the model keeps its
// head values, its MTEXT data and its scale; no handle list.
void write_context_attribute(DwgObjectWriter& writer, const MTextAttributeContext& attribute) {
  BitWriter& m = writer.main();
  BitWriter& h = writer.handles();
  m.write_bit_short(attribute.value_70);
  m.write_bit_double(attribute.rotation);
  write_context_raw_point(m, attribute.insertion);
  write_context_raw_point(m, attribute.alignment);
  // The written bit is true only when the flag is set and the data is present, so a flag without
  // data ends the record here instead of announcing fields that do not follow.
  const bool embedded = attribute.embedded_flag && attribute.embedded.has_value();
  m.write_bit(embedded);
  if (!embedded) return;
  const EmbeddedMTextContext& context = *attribute.embedded;
  m.write_bit_long(0);
  m.write_bit(true);  // no optional handle
  if (version_at_least(writer.version, DwgVersion::AC1027)) m.write_bit(false);
  m.write_bit_short(context.version);
  m.write_bit(context.default_flag);
  write_mtext_context(m, context.mtext);
  h.write_handle_reference(4, 0);
  // This is the embedded context's own scale, separate from the scale handle the entry function
  // wrote earlier. It must stay after the null reference to keep the handle order.
  h.write_handle_reference(5, context.scale);
}

}  // namespace

// The object must hold an ObjectContextData, since the result of the cast is dereferenced
// unchecked. The class number is found through the first type name; with no name, or with no class
// registered under it, the type code is 0.
void write_object_context_data_record(DwgObjectWriter& writer, const CadObject& object) {
  const ObjectContextData& context = *object.as<ObjectContextData>();
  const std::vector<std::string> names = object_type_name(object);
  const std::int16_t type_code = names.empty() ? std::int16_t{0} : class_type_code(*writer.document, names.front(), 0);
  write_object_common(writer, type_code, context.common);
  BitWriter& m = writer.main();
  m.write_bit_short(context.version);
  m.write_bit(context.default_flag);
  writer.handles().write_handle_reference(5, context.scale);
  // The branch is chosen at compile time for each payload type, so every branch may use the
  // members of its own type. The chain has no final else: a payload type without a branch compiles
  // and adds nothing after the scale handle.
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, BlockRefContext>) {
          m.write_bit_double(payload.rotation);
          write_context_point(m, payload.insertion);
          write_context_point(m, payload.scale_factors);
        } else if constexpr (std::is_same_v<T, TextContext>) {
          m.write_bit_short(payload.horizontal_mode);
          m.write_bit_double(payload.rotation);
          write_context_raw_point(m, payload.insertion);
          write_context_raw_point(m, payload.alignment);
        } else if constexpr (std::is_same_v<T, MTextContext>) {
          write_mtext_context(m, payload);
        } else if constexpr (std::is_same_v<T, DimensionContext>) {
          write_context_dimension(writer, context, payload);
        } else if constexpr (std::is_same_v<T, MLeaderContextRecord>) {
          write_mleader_context_data(writer, payload.context, false);
        } else if constexpr (std::is_same_v<T, MTextAttributeContext>) {
          write_context_attribute(writer, payload);
        } else if constexpr (std::is_same_v<T, HatchContextData>) {
          write_context_hatch(writer, payload);
          // The view fields depend on the object's sub-kind, not on the payload type: two hatch
          // payloads with equal contents differ in length if only one has sub-kind 10.
          if (context.sub_kind == 10) {
            write_context_point(m, payload.view_point);
            m.write_bit_double(payload.view_angle);
            m.write_bit(payload.view_flag);
            // The view is named as a soft owner.
            writer.handles().write_handle_reference(2, payload.view);
          }
        } else if constexpr (std::is_same_v<T, LeaderContext>) {
          m.write_bit_long(static_cast<std::int32_t>(payload.vertices.size()));
          for (const Vector3& vertex : payload.vertices) write_context_point(m, vertex);
          write_context_point(m, payload.point_11);
          m.write_bit(payload.flag_290);
          write_context_point(m, payload.point_12);
          write_context_point(m, payload.point_13);
        } else if constexpr (std::is_same_v<T, ToleranceContext>) {
          write_context_point(m, payload.insertion);
          write_context_point(m, payload.direction);
        }
      },
      context.payload);
  finish_object_record(writer, context.common.handle);
}

}  // namespace kestrand
