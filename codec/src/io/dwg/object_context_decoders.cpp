// Object-context data records: the scale-dependent placement an annotative
// text, block reference, dimension, leader or tolerance keeps per annotation
// scale. Their classes have no fixed type code; the layouts are read here
// into the typed context records.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "io/dwg/object_decoders.h"

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/hatch_paths.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "io/dwg/dwg_list_helpers.h"

namespace kestrand {

namespace {

// Three BD from the main stream.
Vector3 read_main_point(MergedReader& r) {
  const auto p = r.read_3bd();
  return {p[0], p[1], p[2]};
}

// Two raw doubles of fixed width, not the bit-coded doubles of read_main_point. The two helpers
// are not interchangeable, even where only x and y matter.
Point2Value read_raw_point(MergedReader& r) {
  Point2Value p;
  p.x = r.read_raw_double();
  p.y = r.read_raw_double();
  return p;
}

// Reads the part shared by the plain multiline text context and the one embedded in an attribute
// context. It takes neither the prefix nor any handle; both callers read those around it.
MTextContext read_mtext(MergedReader& r) {
  MTextContext out;
  out.attachment = r.read_bit_long();
  out.insertion = read_main_point(r);
  out.direction = read_main_point(r);
  for (double& size : out.sizes) size = r.read_bit_double();
  out.column_type = r.read_bit_long();
  // Type 0 ends the record here: no column fields follow, and out.columns stays as it was
  // constructed.
  if (out.column_type == 0) return out;
  MTextContextColumns columns;
  columns.count = r.read_bit_long();
  columns.width = r.read_bit_double();
  columns.gutter = r.read_bit_double();
  columns.auto_height = r.read_bit();
  columns.flow_reversed = r.read_bit();
  // Heights are stored only for type 2 with automatic height off. In the other cases the count is
  // kept but no list follows it, so reading one would eat into the next values.
  if (out.column_type == 2 && !columns.auto_height && columns.count > 0) {
    // A count the record's remaining bits cannot hold reads no heights, not zeros up to 2^31 times.
    columns.heights = read_bd_list(r, 0, r.checked_array_count(columns.count));
  }
  out.columns = std::move(columns);
  return out;
}

// Dimension context classes: their stored kind and whether they read two
// points.
struct DimensionContextClass {
  std::string_view name;
  // Goes into dimension_kind. It is separate from the sub-kind, which is 4 for each of these
  // classes.
  std::uint8_t kind;
  bool two_points;
};

// Both context_kind and read_object_context_data search this table, so a row added here is
// recognised and decoded without other changes, provided the array size is raised with it.
// ACDB_DMDIMOBJECTCONTEXTDATA_CLASS, for example, gives sub-kind 4, dimension kind 2 and a second
// point.
constexpr std::array<DimensionContextClass, 6> kDimensionContexts = {{
    {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", 0, false},
    {"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", 1, false},
    {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", 2, true},
    {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", 3, false},
    {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", 4, true},
    {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", 5, true},
}};

// The sub-kind of a class name with a layout read here; none for the others.
std::optional<std::uint8_t> context_kind(std::string_view name) {
  // The numbers returned here are stored as sub_kind and also select the case in
  // read_object_context_data. A new number needs a case of its own there, or the record is read
  // with the tolerance layout.
  if (name == "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS") return 5;
  if (name == "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS") return 6;
  if (name == "ACDB_HATCHSCALECONTEXTDATA_CLASS") return 9;
  if (name == "ACDB_HATCHVIEWCONTEXTDATA_CLASS") return 10;
  if (name == "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS") return 0;
  if (name == "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS") return 1;
  if (name == "ACDB_TEXTOBJECTCONTEXTDATA_CLASS") return 2;
  if (name == "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS") return 3;
  for (const DimensionContextClass& d : kDimensionContexts) {
    if (name == d.name) return 4;
  }
  if (name == "ACDB_LEADEROBJECTCONTEXTDATA_CLASS") return 7;
  // Handled by the default branch of the switch.
  if (name == "ACDB_FCFOBJECTCONTEXTDATA_CLASS") return 8;
  return std::nullopt;
}

// A decoded boundary path as a loop's edges: the polyline part, when there is
// one, becomes the first edge and sets the polyline bit (2) of `flags`; the
// other edges follow in their order.
std::vector<HatchEdge> convert_boundary_path(HatchPathRecord& path, std::int32_t& flags) {
  std::vector<HatchEdge> edges;
  // One place more than the stored edges, for the polyline that may go in front.
  edges.reserve(path.edges.size() + 1);
  if (!path.vertices.empty()) {
    // The vertices are moved out, so path is used up by this call and must not be read afterwards.
    edges.emplace_back(PolylineEdge{std::move(path.vertices), path.closed});
    // Written through the reference into the loop's own flags: a loop stored with 1 ends up with
    // 3.
    flags |= 2;
  }
  for (HatchEdge& edge : path.edges) edges.push_back(std::move(edge));
  return edges;
}

// The per-scale pattern and boundary loops of a hatch: pattern lines, base
// point, scale factor and the loops, each with its flags and, unless the loop
// omits it, its boundary path as edges (a polyline path first becomes one
// polyline edge and sets the polyline path bit).
HatchContextData read_hatch_scale_data(MergedReader& r, DwgVersionClass version_class) {
  HatchContextData out;
  out.pattern_lines = read_hatch_pattern_lines(r);
  for (double* value : {&out.base_point.x, &out.base_point.y, &out.base_point.z}) *value = r.read_bit_double();
  out.scale_factor = r.read_bit_double();
  const std::int32_t count = r.read_checked_count();
  // A loop takes at least its BL flags and omitted bit (three main bits).
  out.loops.reserve(object_reading::main_room(r, count, 3));
  // A failed read ends the loop, so a damaged record gives a shorter list. The error stays in the
  // reader for the caller to find.
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    HatchContextLoop loop;
    loop.flags = r.read_bit_long();
    loop.edges_omitted = r.read_bit();
    if (!loop.edges_omitted) {
      // The path reader gets the flags as they were stored; the conversion below may set the
      // polyline bit, but only after the path has been decoded.
      HatchPathRecord path =
          read_hatch_boundary_path(r, version_class, static_cast<std::uint32_t>(loop.flags), false);
      loop.edges = convert_boundary_path(path, loop.flags);
    }
    out.loops.push_back(std::move(loop));
  }
  return out;
}

// The handle part of an embedded context: owner, reactors, the extension
// dictionary unless the record says it has none, and the annotation scale.
// The prefix values (count, flag, version, default flag) stay with the
// caller's own record, so the result holds only the handles.
struct ContextHandles {
  // In reading order, first is the owner, list the reactors, optional the extension dictionary and
  // last the annotation scale.
  std::uint64_t first = 0;
  std::vector<std::uint64_t> list;
  std::optional<std::uint64_t> optional;
  std::uint64_t last = 0;
};

// The count and the flag come from the main stream and have to be read by the caller beforehand,
// since they decide how many handles are taken here. A wrong value for either would make last hold
// a different handle.
ContextHandles read_context_handles(MergedReader& r, std::int32_t count, bool no_optional_handle) {
  ContextHandles out;
  out.first = r.read_handle_reference();
  out.list.reserve(object_reading::handle_list_room(r, count));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) out.list.push_back(r.read_handle_reference());
  if (!no_optional_handle) out.optional = r.read_handle_reference();
  out.last = r.read_handle_reference();
  return out;
}

// The annotation scale is returned through the reference because its place among the handles
// depends on the embedded flag, which only this function reads.
MTextAttributeContext read_mtext_attribute(MergedReader& r, DwgVersion version, std::uint64_t& scale) {
  MTextAttributeContext out;
  out.value_70 = r.read_bit_short();
  out.rotation = r.read_bit_double();
  out.insertion = read_raw_point(r);
  out.alignment = read_raw_point(r);
  out.embedded_flag = r.read_bit();
  // Without embedded text the scale is the one remaining value.
  if (!out.embedded_flag) {
    scale = r.read_handle_reference();
    return out;
  }
  const std::int32_t count = r.read_checked_count();
  const bool no_optional_handle = r.read_bit();
  // From AC1027 on there is one more bit at this place. It is dropped, but leaving it unread would
  // shift the embedded version and all that follows.
  if (version >= DwgVersion::AC1027) (void)r.read_bit();
  EmbeddedMTextContext embedded;
  embedded.version = r.read_bit_short();
  embedded.default_flag = r.read_bit();
  embedded.mtext = read_mtext(r);
  // The outer scale comes before the handles of the embedded context.
  scale = r.read_handle_reference();
  // The whole run is read to reach its last handle, the only one kept. With a count of 2 and an
  // extension dictionary that makes five handles: owner, two reactors, dictionary and scale.
  embedded.scale = read_context_handles(r, count, no_optional_handle).last;
  out.embedded = std::move(embedded);
  return out;
}

// The six numbers are two points in a row, x, y and z of the first and then of the second.
PointPair point_pair(const MLeaderBreakPair& p) {
  return PointPair{Vector3{p[0], p[1], p[2]}, Vector3{p[3], p[4], p[5]}};
}

std::vector<PointPair> point_pairs(const std::vector<MLeaderBreakPair>& pairs) {
  std::vector<PointPair> out;
  out.reserve(pairs.size());
  for (const MLeaderBreakPair& p : pairs) out.push_back(point_pair(p));
  return out;
}

// Moves the vertices out of the source line, which is why it takes a non-const reference.
MultiLeaderLine leader_line(MLeaderLine& in) {
  MultiLeaderLine line;
  line.vertices = std::move(in.vertices);
  // Each break group keeps its segment index and its own pairs.
  for (const MLeaderLineBreak& b : in.breaks) {
    // The pairs of all groups go into one flat list, and break_groups records how to split it
    // again. Groups of 2 and 1 pairs on segments 0 and 3 give three breaks and the groups (0, 2)
    // and (3, 1).
    for (const MLeaderBreakPair& p : b.pairs) line.breaks.push_back(point_pair(p));
    line.break_groups.emplace_back(b.segment_index, static_cast<std::uint32_t>(b.pairs.size()));
  }
  line.line_index = in.line_index;
  line.leader_type = static_cast<std::int16_t>(in.leader_type);
  line.line_color = in.color;
  line.linetype_handle = in.linetype;
  line.line_weight = in.line_weight;
  line.arrow_size = in.arrowhead_size;
  line.arrowhead_handle = in.arrowhead;
  line.override_flags = in.flags;
  return line;
}

}  // namespace

// Converts the decoded record into the document's form. The label, column sizes and line vertices
// are moved, so the source is only partly usable afterwards. Attachment and type values are
// narrowed to 16 bits on the way.
void copy_multileader_context(MLeaderContextData& in, MultiLeaderContext& out) {
  out.content_scale = in.content_scale;
  out.content_base_point = in.content_base_point;
  out.text_height = in.text_height;
  out.arrowhead_size = in.arrowhead_size;
  out.landing_gap = in.landing_gap;
  out.text_left_attachment = static_cast<std::int16_t>(in.left_attachment);
  out.text_right_attachment = static_cast<std::int16_t>(in.right_attachment);
  out.text_align_type = static_cast<std::int16_t>(in.text_align_type);
  out.block_attachment = static_cast<std::int16_t>(in.attachment_type);
  out.has_text = in.has_text;
  // When there is no text, the text fields of out are left untouched rather than reset, and the
  // block fields below behave the same way. A caller that reuses a context should go by has_text
  // and has_block before reading them.
  if (in.has_text) {
    MLeaderTextContent& t = in.text;
    out.text = std::move(t.label);
    out.text_normal = t.normal;
    out.text_style_handle = t.style;
    out.text_location = t.location;
    out.text_direction = t.direction;
    out.text_rotation = t.rotation;
    out.text_width = t.boundary_width;
    out.text_defined_height = t.boundary_height;
    out.line_spacing_factor = t.line_spacing_factor;
    out.line_spacing_style = static_cast<std::int16_t>(t.line_spacing_style);
    out.text_color = t.color;
    out.text_attachment = static_cast<std::int16_t>(t.attachment);
    out.flow_direction = static_cast<std::int16_t>(t.flow_direction);
    out.background_color = t.background_color;
    out.background_scale = t.background_scale;
    out.background_transparency = t.background_transparency;
    // The names on the two sides differ: background_fill feeds background_color_on, and
    // background_mask_fill feeds background_fill_on in the next line.
    out.background_color_on = t.background_fill;
    out.background_fill_on = t.background_mask_fill;
    out.column_type = static_cast<std::int16_t>(t.column_type);
    out.column_auto_height = t.height_automatic;
    out.column_width = t.column_width;
    out.column_gutter = t.column_gutter;
    out.column_flow_reversed = t.column_flow_reversed;
    out.column_sizes = std::move(t.column_sizes);
    out.word_break = t.word_break;
  }
  out.has_block = in.has_block;
  if (in.has_block) {
    out.block_handle = in.block.block_record;
    out.block_normal = in.block.normal;
    out.block_location = in.block.location;
    out.block_scale = in.block.scale;
    out.block_rotation = in.block.rotation;
    out.block_transform = in.block.transform;
    out.block_color = in.block.color;
  }
  out.plane_origin = in.plane_origin;
  out.plane_x_axis = in.plane_x_axis;
  out.plane_y_axis = in.plane_y_axis;
  out.plane_normal_reversed = in.plane_normal_reversed;
  // Unlike the optional parts, the roots are replaced as a whole, so nothing from an earlier use
  // of out remains.
  out.roots.clear();
  out.roots.reserve(in.roots.size());
  for (MLeaderRoot& r : in.roots) {
    MultiLeaderRoot root;
    root.connection_point = r.last_point;
    root.dogleg_direction = r.dogleg_vector;
    root.dogleg_length = r.dogleg_length;
    root.branch_index = r.branch_index;
    root.attachment_direction = r.attachment_direction ? 1 : 0;
    root.has_last_line_point = r.has_last_point;
    root.has_dogleg_vector = r.has_dogleg;
    root.breaks = point_pairs(r.breaks);
    root.lines.reserve(r.lines.size());
    for (MLeaderLine& line : r.lines) root.lines.push_back(leader_line(line));
    out.roots.push_back(std::move(root));
  }
}

// Starts from a fresh context, so parts the record lacks have their default values. The argument
// is emptied in the same way as by copy_multileader_context.
MultiLeaderContext multileader_context_from_record(MLeaderContextData& in) {
  MultiLeaderContext out;
  copy_multileader_context(in, out);
  return out;
}

// Picks the layout by class name, reads the common prefix and then the class's own values. Stream
// errors are not turned into a result here, so a returned record may be incomplete and the caller
// has to ask the reader.
std::optional<ObjectContextData> read_object_context_data(MergedReader& r, std::string_view name,
                                                          DwgVersionClass version_class, DwgVersion version) {
  const auto kind = context_kind(name);
  // Returns before the first read, so for an unknown class the reader is still at the start of the
  // data.
  if (!kind) return std::nullopt;
  ObjectContextData out;
  out.sub_kind = *kind;
  out.version = r.read_bit_short();
  out.default_flag = r.read_bit();
  // Cases that break leave the annotation scale to the shared read at the end. Those that return
  // have already read it, because their layout has other handles or a place of its own for it; a
  // break there would take one handle too many.
  switch (*kind) {
    // Has no values beyond the prefix and the scale, so the payload stays as constructed.
    case 0: break;
    case 1: {
      BlockRefContext block;
      block.rotation = r.read_bit_double();
      block.insertion = read_main_point(r);
      block.scale_factors = read_main_point(r);
      out.payload = block;
      break;
    }
    case 2: {
      TextContext text;
      text.horizontal_mode = r.read_bit_short();
      text.rotation = r.read_bit_double();
      text.insertion = read_raw_point(r);
      text.alignment = read_raw_point(r);
      out.payload = text;
      break;
    }
    case 3: out.payload = read_mtext(r); break;
    case 4: {
      // The search cannot miss: context_kind gives 4 only for a name found in this same table, so
      // the result is used without a check.
      const auto* d = std::find_if(kDimensionContexts.begin(), kDimensionContexts.end(),
                                   [&](const DimensionContextClass& e) { return e.name == name; });
      out.dimension_kind = d->kind;
      DimensionContext dimension;
      dimension.text_position = read_raw_point(r);
      // Read order 294, 140, 293, 298, 291, 70, 292, 71; kept in written order.
      dimension.flags[1] = r.read_bit();
      dimension.value_140 = r.read_bit_double();
      dimension.flags[0] = r.read_bit();
      // Ten flags are read in all: index 1, then 0 after the double, 2 to 6 here, and 7 to 9 after
      // the raw byte.
      for (std::size_t i = 2; i < 7; ++i) dimension.flags[i] = r.read_bit();
      dimension.value_280 = r.read_raw_char();
      for (std::size_t i = 7; i < 10; ++i) dimension.flags[i] = r.read_bit();
      dimension.first_point = read_main_point(r);
      if (d->two_points) dimension.second_point = read_main_point(r);
      // The scale handle comes before the block handle. Swapping these lines would exchange the
      // two without any read failing.
      out.scale = r.read_handle_reference();
      dimension.block = r.read_handle_reference();
      out.payload = dimension;
      return out;
    }
    case 5: {
      // Read ahead of the context, which takes handles of its own.
      out.scale = r.read_handle_reference();
      // The context reader gates on the version class alone: it takes no DwgVersion.
      MLeaderContextData data = DwgObjectReader::read_mleader_context_data(r, version_class, true);
      MLeaderContextRecord record;
      record.context = multileader_context_from_record(data);
      // The attachments are read from data after the conversion, which is fine because that step
      // only copies or moves other members.
      record.bottom_attachment = static_cast<std::int16_t>(data.text_bottom_attachment);
      record.top_attachment = static_cast<std::int16_t>(data.text_top_attachment);
      out.payload = std::move(record);
      return out;
    }
    case 6: out.payload = read_mtext_attribute(r, version, out.scale); return out;
    case 9:
      // Here the scale comes before the hatch data, while the view variant below has it after the
      // view values and just ahead of the view handle.
      out.scale = r.read_handle_reference();
      out.payload = read_hatch_scale_data(r, version_class);
      return out;
    case 10: {
      HatchContextData hatch = read_hatch_scale_data(r, version_class);
      hatch.view_point = read_main_point(r);
      hatch.view_angle = r.read_bit_double();
      hatch.view_flag = r.read_bit();
      out.scale = r.read_handle_reference();
      hatch.view = r.read_handle_reference();
      out.payload = std::move(hatch);
      return out;
    }
    case 7: {
      LeaderContext leader;
      const std::int32_t count = r.read_checked_count();
      // A point is three bit doubles of at least two bits each, so six bits is the least a vertex
      // can take. That bounds the reservation by what the record can really hold.
      leader.vertices.reserve(object_reading::main_room(r, count, 6));
      for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) leader.vertices.push_back(read_main_point(r));
      leader.point_11 = read_main_point(r);
      leader.flag_290 = r.read_bit();
      leader.point_12 = read_main_point(r);
      leader.point_13 = read_main_point(r);
      out.payload = std::move(leader);
      break;
    }
    // Serves sub-kind 8, the tolerance, which is the only value from context_kind without its own
    // case.
    default: {
      ToleranceContext tolerance;
      tolerance.insertion = read_main_point(r);
      tolerance.direction = read_main_point(r);
      out.payload = tolerance;
      break;
    }
  }
  // Reached by sub-kinds 0, 1, 2, 3, 7 and 8, whose only handle read here is the scale.
  out.scale = r.read_handle_reference();
  return out;
}

}  // namespace kestrand
