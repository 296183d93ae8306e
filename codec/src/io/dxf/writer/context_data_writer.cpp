// Object-context-data records: the per-annotation-scale placement of an
// annotative block reference, text, MTEXT, dimension, multileader, MTEXT
// attribute, leader, tolerance or hatch.
#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {
namespace {

// Describes how one dimension kind ends its record: the subclass marker and the group codes for
// its one or two points. The index into the table below is the dimension kind, so the order of the
// entries must not change.
struct DimensionSubclass {
  const char* subclass;
  std::int32_t first_code;
  std::int32_t second_code;  // 0: the kind has one point
};

// Aligned, angular, diametric, radial, large radial, ordinate.
constexpr DimensionSubclass kDimensionSubclasses[6] = {
    {"AcDbAlignedDimensionObjectContextData", 11, 0},
    {"AcDbAngularDimensionObjectContextData", 11, 0},
    {"AcDbDiametricDimensionObjectContextData", 11, 12},
    {"AcDbRadialDimensionObjectContextData", 11, 0},
    {"AcDbRadialDimensionLargeObjectContextData", 12, 13},
    {"AcDbOrdinateDimensionObjectContextData", 11, 12},
};

// Shared by the MTEXT context and the MTEXT embedded in an attribute. It writes no subclass
// marker, so its groups fall under the marker the caller wrote last.
void write_mtext_block(DxfGroupWriter& w, const MTextContext& m) {
  w.write_i32(70, m.attachment);
  w.write_point3d(10, m.insertion);
  w.write_point3d(11, m.direction);
  // The four sizes take consecutive codes, from sizes[0] under 40 to sizes[3] under 43.
  for (std::int32_t i = 0; i < 4; ++i) w.write_double(40 + i, m.sizes[i]);
  w.write_i32(71, m.column_type);
  // The column type is already out at this point. Without columns, or without their data, the
  // block ends there.
  if (m.column_type == 0 || !m.columns) return;
  const MTextContextColumns& c = *m.columns;
  w.write_i32(72, c.count);
  w.write_double(44, c.width);
  w.write_double(45, c.gutter);
  w.write_bool(73, c.auto_height);
  w.write_bool(74, c.flow_reversed);
  // Separate heights are written just for column type 2 with automatic height off, one group 46
  // for each.
  if (m.column_type == 2 && !c.auto_height) {
    for (const double height : c.heights) w.write_double(46, height);
  }
}

void write_dimension_context(DxfGroupWriter& w, const DimensionContext& d, std::uint8_t kind) {
  w.write_string(100, "AcDbDimensionObjectContextData");
  w.write_handle(2, d.block);
  // The flags do not follow their codes in numeric order: flags[0] goes to 293, flags[3] to 291
  // and flags[4] to 70. The index is what links a flag to its code, so a change here has to be
  // mirrored wherever the array is filled.
  w.write_bool(293, d.flags[0]);
  w.write_double(10, d.text_position.x);
  w.write_double(20, d.text_position.y);
  // Only x and y of the text position are used; z is written as 0.
  w.write_double(30, 0.0);
  w.write_bool(294, d.flags[1]);
  w.write_double(140, d.value_140);
  w.write_bool(298, d.flags[2]);
  w.write_bool(291, d.flags[3]);
  w.write_bool(70, d.flags[4]);
  w.write_bool(292, d.flags[5]);
  w.write_bool(71, d.flags[6]);
  w.write_i16(280, d.value_280);
  w.write_bool(295, d.flags[7]);
  w.write_bool(296, d.flags[8]);
  w.write_bool(297, d.flags[9]);
  // A kind outside the table falls back to entry 0, which keeps the index in range. Kind 4 writes
  // its points under 12 and 13, kind 5 under 11 and 12, and kind 6 is written as an aligned
  // dimension with one point.
  const DimensionSubclass& sub = kDimensionSubclasses[kind < 6 ? kind : 0];
  w.write_string(100, sub.subclass);
  w.write_point3d(sub.first_code, d.first_point);
  if (sub.second_code != 0) w.write_point3d(sub.second_code, d.second_point);
}

void write_mtext_attribute_context(DxfGroupWriter& w, const MTextAttributeContext& a) {
  w.write_i16(70, a.value_70);
  // The angle is held in radians and written in degrees, so a quarter turn goes out as 90.
  w.write_double(50, a.rotation * kDegreesPerRadian);
  w.write_point2d(10, a.insertion.x, a.insertion.y);
  w.write_point2d(11, a.alignment.x, a.alignment.y);
  // The flag is written as true only if the embedded data is really there, so a reader is not told
  // to expect an object that does not follow.
  const bool embedded = a.embedded_flag && a.embedded.has_value();
  w.write_bool(290, embedded);
  if (!embedded) return;
  const EmbeddedMTextContext& e = *a.embedded;
  // Group 101 starts the embedded object. Codes 70 and 290 were used above with another meaning,
  // so what they stand for now depends on coming after this marker.
  w.write_string(101, "Embedded Object");
  w.write_string(100, "AcDbObjectContextData");
  w.write_i16(70, e.version);
  w.write_bool(290, e.default_flag);
  w.write_string(100, "AcDbAnnotScaleObjectContextData");
  w.write_handle(340, e.scale);
  write_mtext_block(w, e.mtext);
}

}  // namespace

void write_hatch_context_data(DxfGroupWriter& w, DwgVersion version, const HatchContextData& d) {
  w.write_string(100, "AcDbHatchObjectContextData");
  write_hatch_pattern_lines(w, d.pattern_lines);
  w.write_double(40, d.scale_factor);
  w.write_point3d(10, d.base_point);
  // The loop count and the flags of each loop both use code 90, so a reader tells them apart by
  // position alone.
  w.write_i32(90, static_cast<std::int64_t>(d.loops.size()));
  for (const HatchContextLoop& loop : d.loops) {
    w.write_i32(90, loop.flags);
    w.write_bool(290, loop.edges_omitted);
    // With the edges omitted, the loop consists of its flags and this boolean and nothing else.
    if (loop.edges_omitted) continue;
    // An empty list that outlives the call gives the reference below something to bind to when a
    // loop has no edges; it then counts as a loop of 0 edges.
    static const std::vector<HatchEdge> kNoEdges;
    const std::vector<HatchEdge>& edges = loop.edges ? *loop.edges : kNoEdges;
    // Bit 2 marks a polyline loop: flags 5 lead to a counted edge list, flags 7 to a single
    // polyline without a count before it. Only the first edge is looked at in the polyline case.
    if ((loop.flags & 2) == 0) {
      w.write_i32(93, static_cast<std::int64_t>(edges.size()));
      for (const HatchEdge& edge : edges) write_hatch_path_element(w, version, edge);
    } else if (!edges.empty() && std::holds_alternative<PolylineEdge>(edges.front())) {
      write_hatch_path_element(w, version, edges.front());
    } else {
      // A polyline loop without its polyline: an empty one.
      w.write_i16(72, 0);
      w.write_i16(73, 0);
      w.write_i32(93, 0);
    }
  }
}

// Writes the object header, the part common to all context data, then the groups of the payload
// type. The 100 markers must keep this order, since codes such as 10, 70 and 290 recur under
// several of them.
void write_object_context_data(DxfGroupWriter& w, DwgVersion version, const ObjectContextData& d,
                               std::string_view class_name) {
  w.write_string(0, class_name);
  w.write_handle(5, d.common.handle);
  if (!d.common.reactors.empty()) {
    w.write_string(102, "{ACAD_REACTORS");
    for (const std::uint64_t reactor : d.common.reactors) w.write_handle(330, reactor);
    w.write_string(102, "}");
  }
  w.write_handle(330, d.common.owner);
  w.write_string(100, "AcDbObjectContextData");
  w.write_i16(70, d.version);
  w.write_bool(290, d.default_flag);
  w.write_string(100, "AcDbAnnotScaleObjectContextData");
  w.write_handle(340, d.scale);
  // The payload type selects the groups. A type without a branch writes nothing here and is left
  // to the generic items at the end.
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, BlockRefContext>) {
          w.write_string(100, "AcDbBlkRefObjectContextData");
          w.write_double(50, payload.rotation);
          w.write_point3d(10, payload.insertion);
          w.write_double(41, payload.scale_factors.x);
          w.write_double(42, payload.scale_factors.y);
          w.write_double(43, payload.scale_factors.z);
        } else if constexpr (std::is_same_v<T, TextContext>) {
          w.write_string(100, "AcDbTextObjectContextData");
          w.write_i16(70, payload.horizontal_mode);
          w.write_double(50, payload.rotation);
          w.write_point2d(10, payload.insertion.x, payload.insertion.y);
          w.write_point2d(11, payload.alignment.x, payload.alignment.y);
        } else if constexpr (std::is_same_v<T, MTextContext>) {
          // No marker of its own comes first, so the MTEXT groups follow the scale handle
          // directly, just as in the embedded form.
          write_mtext_block(w, payload);
        } else if constexpr (std::is_same_v<T, DimensionContext>) {
          write_dimension_context(w, payload, d.dimension_kind);
        } else if constexpr (std::is_same_v<T, LeaderContext>) {
          w.write_string(100, "AcDbLeaderObjectContextData");
          // The count goes first, because each vertex repeats code 10 and nothing marks the end of
          // the list.
          w.write_i32(70, static_cast<std::int64_t>(payload.vertices.size()));
          for (const Vector3& vertex : payload.vertices) w.write_point3d(10, vertex);
          w.write_point3d(11, payload.point_11);
          w.write_bool(290, payload.flag_290);
          w.write_point3d(12, payload.point_12);
          w.write_point3d(13, payload.point_13);
        } else if constexpr (std::is_same_v<T, ToleranceContext>) {
          w.write_string(100, "AcDbFcfObjectContextData");
          w.write_point3d(10, payload.insertion);
          w.write_point3d(11, payload.direction);
        } else if constexpr (std::is_same_v<T, MLeaderContextRecord>) {
          w.write_string(100, "AcDbMLeaderObjectContextData");
          write_mleader_context_block(w, version, payload.context, payload.bottom_attachment,
                                      payload.top_attachment, false);
        } else if constexpr (std::is_same_v<T, MTextAttributeContext>) {
          write_mtext_attribute_context(w, payload);
        } else if constexpr (std::is_same_v<T, HatchContextData>) {
          write_hatch_context_data(w, version, payload);
          // Sub-kind 10 is a hatch context with a view part added. That part has its own marker
          // and must come after the hatch groups, whose codes 10 and 290 it uses again.
          if (d.sub_kind == 10) {
            w.write_string(100, "AcDbHatchViewContextData");
            w.write_handle(330, payload.view);
            w.write_point3d(10, payload.view_point);
            w.write_double(51, payload.view_angle * kDegreesPerRadian);
            w.write_bool(290, payload.view_flag);
          }
        }
      },
      d.payload);
  // Kinds the codec keeps as group-coded items.
  for (const DataItem& item : d.data.items) write_data_item(w, item);
}

}  // namespace kestrand
