// MLEADER and MULTILEADER reader. The entity's groups are flat apart from the
// CONTEXT_DATA{ block, read by read_mleader_context_data, and the block
// attributes: under the "AcDbMLeader" marker a 330 pair opens one, 177 and 44
// set its index and width and 302 gives its text and closes it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/entity_mleader_context.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

// What one call collects besides the entity.
struct MultiLeaderReading {
  // Starts from the defaults of new_multileader, which stay wherever a group is missing or cannot
  // be read.
  MultiLeader leader = new_multileader();
  // The text of the latest group 100. It decides what groups 92, 160, 310 and 330 mean, so the
  // order of pairs matters.
  std::string marker;
  // At most one attribute is open at a time; it joins the leader's list when it is closed.
  std::optional<MultiLeaderBlockAttribute> attribute;
  PointAccumulator block_scale;
  // The announced length, used at the end as an upper limit for the bytes collected from group
  // 310.
  std::uint64_t proxy_byte_count = 0;
  std::vector<std::uint8_t> proxy_bytes;
};

// Does nothing when no attribute is open, so callers need not check first.
void close_attribute(MultiLeaderReading& r) {
  if (r.attribute) r.leader.block_attributes.push_back(std::move(*r.attribute));
  // Moving the value out leaves the optional engaged, so without the reset the same attribute
  // would be added again at the next close.
  r.attribute.reset();
}

// A trimmed handle text; none also for 0.
std::optional<std::uint64_t> nonzero_trimmed_handle(const DxfPair& pair) {
  const std::uint64_t handle = parse_hex_u64(pair.text);
  return handle != 0 ? std::optional<std::uint64_t>(handle) : std::nullopt;
}

template <class Field>
void take_switch(const DxfPair& pair, Field& field) {
  // Without a usable value the field keeps what it had.
  if (const auto v = mleader_switch(pair)) field = *v;
}

// The pairs of an application group after its opening 102 pair, up to the
// closing 102 "}" (consumed): the extension dictionary and the reactors.
CadResult<void> read_mleader_application_group(DxfPairStream& stream, std::string_view name,
                                               CadEntityCommon& common) {
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    // The end of the stream closes the group without an error.
    if (!next.value()) return {};
    const DxfPair& pair = *next.value();
    if (pair.code == 102 && trim_white_space(pair.text) == "}") return {};
    // Pairs of other groups, and other codes in these two, are consumed and dropped. They must not
    // reach apply_multileader_pair, where a 330 could be taken for a new block attribute.
    if (name == "{ACAD_XDICTIONARY" && pair.code == 360) {
      if (const auto handle = pair_handle_value(pair)) common.extension_dictionary = *handle;
    } else if (name == "{ACAD_REACTORS" && pair.code == 330) {
      if (const auto handle = pair_handle_value(pair)) common.reactors.push_back(*handle);
    }
  }
}

// True when the pair was taken; false hands it to the common entity data.
CadResult<bool> apply_multileader_pair(MultiLeaderReading& r, DxfPairStream& stream, const DxfPair& pair) {
  MultiLeader& m = r.leader;
  const bool entity_part = r.marker == "AcDbEntity";
  const std::int32_t code = pair.code;
  // The cases below all lie between 8 and 370, so this exit gives the same answer as the default
  // branch, only sooner.
  if (code < 8 || code > 370) return false;
  switch (code) {
    case 8: m.common.layer = SharedName(pair.text); return true;
    // Groups 10, 20 and 30 at this level are the block's scale factors, not a position.
    case 10: case 20: case 30: r.block_scale.accept(pair); return true;
    case 41: take_real(pair, m.dogleg_length); return true;
    case 42: take_real(pair, m.arrowhead_size); return true;
    case 43: take_real(pair, m.block_rotation); return true;
    case 44:
      // Without an open attribute the value is the attribute width, which
      // the model does not keep.
      if (r.attribute) take_real(pair, r.attribute->width);
      return true;
    case 45: take_real(pair, m.scale_factor); return true;
    case 62:
      if (const auto color = color_of_pair(pair)) m.common.color = *color;
      return true;
    case 90:
      if (const auto v = pair_as_int32(pair)) m.property_override_flags = *v;
      return true;
    case 91:
      if (const auto color = mleader_raw_color(pair)) m.leader_line_color = *color;
      return true;
    case 92: case 160:
      // Under "AcDbEntity" both codes announce the size of the proxy graphics, and a negative
      // count is held as 0. Elsewhere 92 is the text color and 160 goes to the common entity data.
      if (entity_part) {
        const auto count = pair.value.as_int();
        r.proxy_byte_count = count && *count > 0 ? static_cast<std::uint64_t>(*count) : 0;
        return true;
      }
      if (code == 160) return false;
      if (const auto color = mleader_raw_color(pair)) m.text_color = *color;
      return true;
    case 93:
      if (const auto color = mleader_raw_color(pair)) m.block_color = *color;
      return true;
    case 94:
      // Opens an override without a handle; the next group 345 fills in the handle of the last one
      // opened. Two 94 pairs in a row leave the first without a handle.
      if (const auto v = pair_as_int32(pair)) m.arrowhead_overrides.push_back(MultiLeaderArrowheadOverride{*v, std::nullopt});
      return true;
    case 95:
      if (const auto v = pair_as_int32(pair)) m.text_right_attachment = mleader_attachment(*v);
      return true;
    case 100: r.marker = pair.text; return true;
    case 102: {
      const std::string_view name = trim_white_space(pair.text);
      // The whole group is read here, up to its closing brace. A 102 text that does not begin with
      // a brace is taken and ignored.
      if (!name.empty() && name.front() == '{') KESTRAND_TRY(read_mleader_application_group(stream, name, m.common));
      return true;
    }
    case 170:
      // The number is forced into the known set: 0 and 2 stay and anything else becomes 1. The
      // similar cases below differ in their fallback: content type 7 becomes 0, while text
      // attachment point 7 becomes 2.
      if (const auto v = pair_as_int16(pair)) m.leader_line_type = *v == 0 ? 0 : *v == 2 ? 2 : 1;
      return true;
    case 171:
      if (const auto weight = line_weight_of_pair(pair)) m.leader_line_weight = *weight;
      return true;
    case 172:
      if (const auto v = pair_as_int16(pair)) m.content_type = *v == 1 ? 1 : *v == 2 ? 2 : 0;
      return true;
    case 173:
      if (const auto v = pair_as_int16(pair)) m.text_left_attachment = mleader_attachment(*v);
      return true;
    case 174:
      if (const auto v = pair_as_int16(pair)) m.text_angle_type = *v == 0 ? 0 : *v == 2 ? 2 : 1;
      return true;
    case 175:
      if (const auto v = pair_as_int16(pair)) m.text_alignment_type = *v == 2 ? 2 : *v == 1 ? 1 : 0;
      return true;
    case 176:
      if (const auto v = pair_as_int16(pair)) m.block_connection_type = *v == 1 ? 1 : 0;
      return true;
    case 177:
      // An index has a place only in an open attribute; otherwise the pair is left to the common
      // entity data.
      if (!r.attribute) return false;
      if (const auto v = pair_as_int16(pair)) r.attribute->index = *v;
      return true;
    case 178:
      if (const auto v = pair_as_int16(pair)) m.text_align_in_ipe = *v;
      return true;
    case 179:
      if (const auto v = pair_as_int16(pair)) m.text_attachment_point = *v == 1 ? 1 : *v == 3 ? 3 : 2;
      return true;
    case 270:
      if (const auto v = pair_as_int16(pair)) m.version = *v;
      return true;
    case 271:
      if (const auto v = pair_as_int16(pair)) m.text_attachment_direction = *v == 1 ? 1 : 0;
      return true;
    case 272:
      if (const auto v = pair_as_int16(pair)) m.text_bottom_attachment = mleader_attachment(*v);
      return true;
    case 273:
      if (const auto v = pair_as_int16(pair)) m.text_top_attachment = mleader_attachment(*v);
      return true;
    case 290: take_switch(pair, m.landing_enabled); return true;
    case 291: take_switch(pair, m.dogleg_enabled); return true;
    case 292: take_switch(pair, m.text_frame); return true;
    case 293: take_switch(pair, m.annotative_scale_enabled); return true;
    case 294: take_switch(pair, m.text_direction_negative); return true;
    case 295: take_switch(pair, m.extend_leader_to_text); return true;
    case 300:
      // Compares only the first 12 characters, so the brace after the name does not matter. The
      // nested reader then takes the block's pairs from the stream, which keeps their codes away
      // from this switch.
      if (pair.text.size() < 12 || pair.text.compare(0, 12, "CONTEXT_DATA") != 0) return false;
      KESTRAND_TRY(read_mleader_context_data(stream, m.context));
      return true;
    case 302:
      if (!r.attribute) return false;
      r.attribute->text = pair.text;
      // The text ends the attribute, so a 177 or 44 arriving after it no longer changes that
      // attribute.
      close_attribute(r);
      return true;
    case 310:
      if (!entity_part) return false;
      append_hex_bytes(r.proxy_bytes, pair.text);
      return true;
    case 330:
      // Under other markers a 330 is not an attribute, and the common entity data gets it.
      if (r.marker != "AcDbMLeader") return false;
      // An attribute that had no 302 text is still kept when the next one begins.
      close_attribute(r);
      r.attribute.emplace();
      r.attribute->attdef_handle = nonzero_trimmed_handle(pair);
      return true;
    case 340:
      if (const auto h = untrimmed_handle(pair.text)) m.style_handle = *h;
      return true;
    case 341:
      if (const auto h = untrimmed_handle(pair.text)) m.leader_linetype_handle = *h;
      return true;
    case 342:
      // Unlike the other handles here, a 0 is not stored and the arrowhead handle stays as it was.
      if (const auto h = untrimmed_handle(pair.text); h && *h != 0) m.arrowhead_handle = *h;
      return true;
    case 343:
      if (const auto h = untrimmed_handle(pair.text)) m.text_style_handle = *h;
      return true;
    case 344:
      if (const auto h = untrimmed_handle(pair.text)) m.block_handle = *h;
      return true;
    case 345:
      if (!m.arrowhead_overrides.empty()) m.arrowhead_overrides.back().handle = nonzero_trimmed_handle(pair);
      return true;
    case 370:
      if (const auto weight = line_weight_of_pair(pair)) m.common.line_weight = *weight;
      return true;
    default: return false;
  }
}

}  // namespace

CadResult<MultiLeader> read_multileader_entity(DxfPairStream& stream) {
  MultiLeaderReading r;
  KESTRAND_TRY(read_entity_pairs(stream, r.leader.common,
                                 [&](const DxfPair& pair) { return apply_multileader_pair(r, stream, pair); }));
  store_point(r.block_scale, r.leader.block_scale);
  // Saves an attribute still open when the entity ends.
  close_attribute(r);
  if (r.proxy_byte_count > 0 || !r.proxy_bytes.empty()) {
    // Cuts surplus bytes: with 10 announced and 12 read, 10 remain. If fewer arrived than
    // announced, they are kept without padding.
    if (r.proxy_bytes.size() > r.proxy_byte_count) r.proxy_bytes.resize(r.proxy_byte_count);
    r.leader.common.set_proxy_graphics(std::move(r.proxy_bytes));
  }
  // The move is written out because a member of a local object is not moved implicitly on return.
  return std::move(r.leader);
}

}  // namespace kestrand
