// Annotation records: LEADER, TOLERANCE, MLINE and MULTILEADER.
#include <initializer_list>

#include "io/dwg/entity_decoders_p.h"
#include "io/dwg/object_decoders.h"

namespace kestrand::entity_decoding {

namespace {

// For codes whose accepted values are a set with a single replacement for all others: with {0, 2}
// and 1, a 2 stays 2 and a 7 becomes 1. Callers name T explicitly, because plain literals in the
// list would deduce int and clash with a 16-bit value.
template <class T>
T keep_or(T value, std::initializer_list<T> kept, T otherwise) {
  for (T k : kept) {
    if (value == k) return value;
  }
  return otherwise;
}

// Takes the record by non-const reference because the block label texts are moved out of it, so
// the labels must not be used afterwards. The common entity data is not set here; the caller adds
// it to the result.
MultiLeader make_multileader(MultiLeaderRecord& r) {
  MultiLeader m = new_multileader();
  copy_multileader_context(r.context, m.context);
  m.version = static_cast<std::int16_t>(r.version);
  m.style_handle = non_zero(r.leader_style);
  m.property_override_flags = static_cast<std::int32_t>(r.override_flags);
  // Anything but 0 and 2 reads as 1, so an unknown type is treated like a stored 1.
  m.leader_line_type = keep_or<std::int16_t>(static_cast<std::int16_t>(r.leader_line_type), {0, 2}, 1);
  m.leader_line_color = r.leader_line_color;
  m.leader_linetype_handle = non_zero(r.leader_line_type_handle);
  // The three negative codes stand for inherited or default weights and have their own
  // constructors; any other number goes to LineWeight::of. The number as read is also kept below,
  // next to the converted weight.
  switch (r.leader_line_weight_value) {
    case -1: m.leader_line_weight = LineWeight::by_layer(); break;
    case -2: m.leader_line_weight = LineWeight::by_block(); break;
    case -3: m.leader_line_weight = LineWeight::by_default(); break;
    default: m.leader_line_weight = LineWeight::of(r.leader_line_weight_value); break;
  }
  m.leader_line_weight_value = r.leader_line_weight_value;
  m.landing_enabled = r.landing_enabled;
  m.dogleg_enabled = r.dogleg_enabled;
  m.dogleg_length = r.landing_distance;
  m.arrowhead_handle = non_zero(r.arrowhead);
  m.arrowhead_size = r.arrowhead_size;
  // Content types above 3 become 0.
  m.content_type = r.content_type <= 3 ? static_cast<std::int16_t>(r.content_type) : 0;
  m.text_style_handle = non_zero(r.mtext_style);
  // The four attachment fields, left and right here, bottom and top further down, follow one rule:
  // values up to 10 are kept and larger ones become 2, so 11 reads as 2.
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
  // The loop variable is a non-const reference so that the text can really be moved; through a
  // const one, std::move would silently copy it.
  for (MultiLeaderBlockLabel& label : r.block_labels) {
    m.block_attributes.push_back(
        {label.attribute_definition, static_cast<std::int16_t>(label.index), label.width, std::move(label.text)});
  }
  m.text_direction_negative = r.text_direction_negative;
  m.text_align_in_ipe = static_cast<std::int16_t>(r.text_align_in_ipe);
  // 1 and 3 are kept and everything else, 0 included, becomes 2.
  m.text_attachment_point = keep_or<std::int16_t>(static_cast<std::int16_t>(r.text_attachment_point), {1, 3}, 2);
  m.text_attachment_direction = r.text_attachment_direction == 1 ? 1 : 0;
  m.text_bottom_attachment = r.bottom_text_attachment <= 10 ? static_cast<std::int16_t>(r.bottom_text_attachment) : 2;
  m.text_top_attachment = r.top_text_attachment <= 10 ? static_cast<std::int16_t>(r.top_text_attachment) : 2;
  m.extend_leader_to_text = r.extended_to_text;
  m.scale_factor = r.scale_factor;
  return m;
}

}  // namespace

// Reads the record with the reader for its dispatch code, then builds the entity from what was
// read. The code is checked before anything is consumed, so a false result leaves the stream
// position and `common` unchanged for the next decoder in the caller's chain.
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
      leader.dimension_style = dimension_style_name_for_handle(context, r.dimension_style);
      leader.vertices = std::move(r.vertices);
      // Types 0 to 3 are kept, larger ones become 0. The path type below is a yes or no question:
      // only 1 makes a spline.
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
      // The box size is taken only from versions before AC1024 (the 2010 format); later ones keep
      // the sizes set by new_leader.
      if (!version_at_least(version, DwgVersion::AC1024)) {
        leader.text_height = r.box_height;
        leader.text_width = r.box_width;
      }
      leader.dwg_real_1 = r.dimension_gap;
      leader.dwg_real_2 = r.arrowhead_size;
      leader.dwg_int16 = static_cast<std::int16_t>(r.word1);
      leader.dwg_int32 = r.by_block_color;
      // The five flags are stored as bytes holding exactly 0 or 1, in the order of the record.
      leader.dwg_bytes[0] = r.flag1 ? 1 : 0;
      leader.dwg_bytes[1] = r.flag2 ? 1 : 0;
      leader.dwg_bytes[2] = r.flag3 ? 1 : 0;
      leader.dwg_bytes[3] = r.flag4 ? 1 : 0;
      leader.dwg_bytes[4] = r.flag5 ? 1 : 0;
      // Only R13/R14 records store an arrowhead type (0 from R2000 on).
      leader.arrowhead_type_flag = vc == 1 && (r.arrowhead_type & 8) != 0;
      push_decoded_entity(chunk, std::move(leader));
      return true;
    }
    case 46: {
      ToleranceRecord r;
      DwgObjectReader::read_tolerance(r, record, vc);
      Tolerance tolerance = Tolerance::new_default();
      tolerance.common = std::move(common);
      // Both the handle and the name it resolves to are kept, so the reference as stored is not
      // lost when the name has to be a substitute.
      tolerance.dimension_style_handle = r.dimension_style;
      tolerance.dimension_style_name = dimension_style_name_for_handle(context, r.dimension_style);
      tolerance.text = std::move(r.text);
      tolerance.insertion_point = r.insertion_point;
      tolerance.x_direction = r.x_direction;
      tolerance.normal = r.extrusion;
      // Height, gap and the extra word are copied for version class 1 only; otherwise the values
      // from new_default stay.
      if (vc == 1) {
        tolerance.height = r.text_height;
        tolerance.gap = r.dimension_gap;
        tolerance.legacy_value = static_cast<std::int16_t>(r.word);
      }
      push_decoded_entity(chunk, std::move(tolerance));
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
      // 0 and 2 are kept and everything else reads as 1.
      mline.justification = keep_or<std::uint16_t>(r.justification, {0, 2}, 1);
      // Only the low four bits are kept, so 0x13 becomes 3.
      mline.mline_flags = static_cast<std::uint16_t>(r.open_closed & 0x0F);
      push_decoded_entity(chunk, std::move(mline));
      return true;
    }
    case -3: {
      MultiLeaderRecord r;
      DwgObjectReader::read_multileader(r, record, vc, version);
      MultiLeader multileader = make_multileader(r);
      // Added after the conversion, which returns a complete new object without the common data.
      multileader.common = std::move(common);
      push_decoded_entity(chunk, std::move(multileader));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kestrand::entity_decoding
