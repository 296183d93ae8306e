// Annotation records: LEADER, TOLERANCE, MLINE and MULTILEADER.
#include <initializer_list>

#include "io/dwg/entity_decoders_p.h"

namespace kestrand::entity_decoding {

namespace {

PointPair point_pair(const MLeaderBreakPair& p) {
  return PointPair{Vector3{p[0], p[1], p[2]}, Vector3{p[3], p[4], p[5]}};
}

std::vector<PointPair> point_pairs(const std::vector<MLeaderBreakPair>& pairs) {
  std::vector<PointPair> out;
  out.reserve(pairs.size());
  for (const MLeaderBreakPair& p : pairs) out.push_back(point_pair(p));
  return out;
}

MultiLeaderLine leader_line(MLeaderLine& in) {
  MultiLeaderLine line;
  line.vertices = std::move(in.vertices);
  line.breaks = point_pairs(in.first_break_pairs);
  for (const MLeaderLineBreak& b : in.breaks) {
    for (const MLeaderBreakPair& p : b.pairs) line.breaks.push_back(point_pair(p));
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

void copy_context(MLeaderContextData& in, MultiLeaderContext& out) {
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
    out.block_color = in.block.color;
  }
  out.plane_origin = in.plane_origin;
  out.plane_x_axis = in.plane_x_axis;
  out.plane_y_axis = in.plane_y_axis;
  out.plane_normal_reversed = in.plane_normal_reversed;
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

template <class T>
T keep_or(T value, std::initializer_list<T> kept, T otherwise) {
  for (T k : kept) {
    if (value == k) return value;
  }
  return otherwise;
}

MultiLeader make_multileader(MultiLeaderRecord& r) {
  MultiLeader m = new_multileader();
  copy_context(r.context, m.context);
  m.version = static_cast<std::int16_t>(r.version);
  m.style_handle = non_zero(r.leader_style);
  m.property_override_flags = static_cast<std::int32_t>(r.override_flags);
  m.leader_line_type = keep_or<std::int16_t>(static_cast<std::int16_t>(r.leader_line_type), {0, 2}, 1);
  m.leader_line_color = r.leader_line_color;
  m.leader_linetype_handle = non_zero(r.leader_line_type_handle);
  switch (r.leader_line_weight_value) {
    case -1: m.leader_line_weight = LineWeight::by_layer(); break;
    case -2: m.leader_line_weight = LineWeight::by_block(); break;
    case -3: m.leader_line_weight = LineWeight::by_default(); break;
    default: m.leader_line_weight = LineWeight::of(r.leader_line_weight_value); break;
  }
  m.landing_enabled = r.landing_enabled;
  m.dogleg_enabled = r.dogleg_enabled;
  m.dogleg_length = r.landing_distance;
  m.arrowhead_handle = non_zero(r.arrowhead);
  m.arrowhead_size = r.arrowhead_size;
  m.content_type = r.content_type <= 3 ? static_cast<std::int16_t>(r.content_type) : 0;
  m.text_style_handle = non_zero(r.mtext_style);
  m.text_left_attachment = r.text_left_attachment <= 10 ? static_cast<std::int16_t>(r.text_left_attachment) : 2;
  m.text_right_attachment = r.text_right_attachment <= 10 ? r.text_right_attachment : 2;
  m.text_angle_type = keep_or<std::int16_t>(static_cast<std::int16_t>(r.text_angle_type), {0, 2}, 1);
  m.text_alignment_type = keep_or<std::int16_t>(static_cast<std::int16_t>(r.text_alignment_type), {1, 2}, 0);
  m.text_color = r.text_color;
  m.text_frame = r.text_frame;
  m.block_handle = non_zero(r.block_content);
  m.block_color = r.block_content_color;
  m.block_scale = r.block_content_scale;
  m.block_rotation = r.block_content_rotation;
  m.block_connection_type = r.block_connection_type == 1 ? 1 : 0;
  m.annotative_scale_enabled = r.annotation_scale;
  m.arrowhead_overrides.reserve(r.arrowheads.size());
  for (const MultiLeaderArrowhead& a : r.arrowheads) m.arrowhead_overrides.push_back({a.index, a.handle});
  m.block_attributes.reserve(r.block_labels.size());
  for (MultiLeaderBlockLabel& label : r.block_labels) {
    m.block_attributes.push_back(
        {label.attribute_definition, static_cast<std::int16_t>(label.index), label.width, std::move(label.text)});
  }
  m.text_direction_negative = r.text_direction_negative;
  m.text_align_in_ipe = static_cast<std::int16_t>(r.text_align_in_ipe);
  m.text_attachment_point = keep_or<std::int16_t>(static_cast<std::int16_t>(r.text_attachment_point), {1, 3}, 2);
  m.text_attachment_direction = r.text_attachment_direction == 1 ? 1 : 0;
  m.text_bottom_attachment = r.bottom_text_attachment <= 10 ? static_cast<std::int16_t>(r.bottom_text_attachment) : 2;
  m.text_top_attachment = r.top_text_attachment <= 10 ? static_cast<std::int16_t>(r.top_text_attachment) : 2;
  m.extend_leader_to_text = r.extended_to_text;
  return m;
}

}  // namespace

bool decode_annotation_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                              CadEntityCommon& common, DecodedChunk& chunk) {
  const DwgVersionClass vc = context.reader->version_class();
  const DwgVersion version = context.reader->version();
  switch (item.dispatch_code) {
    case 45: {
      LeaderRecord r;
      DwgObjectReader::read_leader(r, record, vc, version);
      Leader leader = new_leader();
      leader.common = std::move(common);
      leader.dimension_style = dimension_style_name(context, r.dimension_style);
      leader.vertices = std::move(r.vertices);
      leader.creation_type = r.annotation_type < 4 ? static_cast<std::uint8_t>(r.annotation_type) : 0;
      leader.spline_path = r.path_type == 1;
      leader.origin = r.origin;
      leader.normal = r.extrusion;
      leader.horizontal_direction = r.x_direction;
      leader.block_offset = r.block_offset;
      leader.annotation_offset = r.end_point_projection;
      leader.hookline_on_x_direction = r.hookline_on_x_direction;
      leader.arrowhead_enabled = r.arrowhead_enabled;
      leader.annotation_handle = r.annotation_handle;
      if (!version_at_least(version, DwgVersion::AC1024)) {
        leader.text_height = r.box_height;
        leader.text_width = r.box_width;
      }
      leader.dwg_real_1 = r.dimension_gap;
      leader.dwg_real_2 = r.arrowhead_size;
      leader.dwg_int16 = static_cast<std::int16_t>(r.word1);
      leader.dwg_int32 = r.by_block_color;
      leader.dwg_bytes[0] = r.flag1 ? 1 : 0;
      leader.dwg_bytes[1] = r.flag2 ? 1 : 0;
      leader.dwg_bytes[2] = r.flag3 ? 1 : 0;
      leader.dwg_bytes[3] = r.flag4 ? 1 : 0;
      leader.dwg_bytes[4] = r.flag5 ? 1 : 0;
      push(chunk, std::move(leader));
      return true;
    }
    case 46: {
      ToleranceRecord r;
      DwgObjectReader::read_tolerance(r, record, vc);
      Tolerance tolerance = Tolerance::new_default();
      tolerance.common = std::move(common);
      tolerance.dimension_style_handle = r.dimension_style;
      tolerance.dimension_style_name = dimension_style_name(context, r.dimension_style);
      tolerance.text = std::move(r.text);
      tolerance.insertion_point = r.insertion_point;
      tolerance.x_direction = r.x_direction;
      tolerance.normal = r.extrusion;
      if (vc == 1) {
        tolerance.height = r.text_height;
        tolerance.gap = r.dimension_gap;
        tolerance.legacy_value = static_cast<std::int16_t>(r.word);
      }
      push(chunk, std::move(tolerance));
      return true;
    }
    case 47: {
      MLineRecord r;
      DwgObjectReader::read_mline(r, record);
      MLine mline;
      mline.common = std::move(common);
      mline.style_handle = non_zero(r.style);
      mline.vertices = std::move(r.vertices);
      mline.normal = r.extrusion;
      mline.scale_factor = r.scale;
      mline.start_point = r.base_point;
      mline.element_count = r.lines_in_style;
      mline.justification = keep_or<std::uint16_t>(r.justification, {0, 2}, 1);
      mline.mline_flags = static_cast<std::uint16_t>(r.open_closed & 0x0F);
      push(chunk, std::move(mline));
      return true;
    }
    case -3: {
      MultiLeaderRecord r;
      DwgObjectReader::read_multileader(r, record, vc, version);
      MultiLeader multileader = make_multileader(r);
      multileader.common = std::move(common);
      push(chunk, std::move(multileader));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kestrand::entity_decoding
