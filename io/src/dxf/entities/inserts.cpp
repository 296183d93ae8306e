// Block references (INSERT), their ATTRIB runs, and attribute definitions
// (ATTDEF): the shared attribute record with its text part, optional
// multi-line part, flags and the properties an attribute states itself.
#include <algorithm>
#include <cmath>

#include "dxf/entities/kind_readers_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/attribute_overrides.h"
#include "vorn/dxf/mtext.h"
#include "vorn/io/text_keys.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

std::uint32_t grid_count(Tags tags, std::int32_t code) {
  const std::int64_t n = first_int_or(tags, code, 1);
  if (n < 2) return 1;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(n, 10000));
}

// The tags before and after the first 101 tag (the embedded object).
std::pair<Tags, Tags> split_at_101(Tags tags, bool* has_101 = nullptr) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 101) {
      if (has_101) *has_101 = true;
      return {tags.first(i), tags.subspan(i + 1)};
    }
  }
  if (has_101) *has_101 = false;
  return {tags, Tags{}};
}

// Text part, multi-line part, tag and flags, shared by ATTRIB and ATTDEF.
doc::AttributeRecord read_attribute_common(Tags own, Tags embedded, bool read_multiline) {
  doc::AttributeRecord a;
  static_cast<doc::Text&>(a) = read_text_record(own, true);
  if (read_multiline) {
    const doc::EntityCommon common = common_properties(own);
    doc::MTextData m = read_mtext_record(embedded, common);
    // Only the \U+ and \M+ escapes are decoded: the content stays MTEXT, so its
    // format codes and escaped backslashes and braces must survive for layout.
    m.content = dxf::decode_dxf_escapes(std::move(m.content));
    a.text = m.content;
    a.multiline = std::make_pair(std::move(m), a.text);
  }
  a.tag = first_text(own, 2);
  const std::int64_t flags = first_int_or(own, 70, 0);
  a.invisible = (flags & 1) != 0;
  a.constant = (flags & 2) != 0;
  const AttributeFlags more = read_attribute_flags(own);
  a.verify = more.verify;
  a.preset = more.preset;
  a.lock_position = more.lock_position;
  return a;
}

}  // namespace

doc::Insert read_insert_record(Tags tags, const doc::EntityCommon& common) {
  doc::Insert ins;
  ins.insertion = read_tag_point(tags, 10);
  ins.scale = {tag_real_or(tags, 41, 1.0), tag_real_or(tags, 42, 1.0), tag_real_or(tags, 43, 1.0)};
  ins.rotation = tag_real_or(tags, 50, 0.0) * kRadiansPerDegree;
  ins.column_spacing = tag_real_or(tags, 44, 0.0);
  ins.row_spacing = tag_real_or(tags, 45, 0.0);
  ins.columns = grid_count(tags, 70);
  ins.rows = grid_count(tags, 71);
  ins.block_name = first_text(tags, 2);
  const geom::Point3 n = common.extrusion();
  // A nearly downward extrusion mirrors the reference in x.
  if (n.z < 0.0 && std::hypot(n.x, n.y) <= std::abs(n.z) * 0.001) {
    ins.insertion = ocs_point_to_wcs(n, ins.insertion);
    ins.scale.x = -ins.scale.x;
    ins.rotation = -ins.rotation;
    ins.column_spacing = -ins.column_spacing;
  }
  return ins;
}

AttributeFlags read_attribute_flags(Tags tags) {
  AttributeFlags f;
  const std::int64_t v = first_int_or(tags, 70, 0);
  f.verify = (v & 4) != 0;
  f.preset = (v & 8) != 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 100) continue;
    const std::string_view marker = trim_unicode_space(tags[i].stored_text());
    if (marker.size() >= 13 && marker.starts_with("AcDbAttribute")) {
      start = i;
      break;
    }
  }
  std::size_t name = tags.size();
  for (std::size_t i = start; i < tags.size(); ++i) {
    if (tags[i].code == 2) {
      name = i;
      break;
    }
  }
  for (std::size_t i = name + 1; i < tags.size(); ++i) {
    if (tags[i].code == 280 && tags[i].as_int() != 0) {
      f.lock_position = true;
      break;
    }
  }
  return f;
}

doc::AttributeOverrides read_attribute_overrides(Tags tags, std::string_view insert_layer) {
  doc::AttributeOverrides overrides;
  const std::string layer = first_text(tags, 8);
  if (!layer.empty() && !equals_ignoring_ascii_case(layer, insert_layer)) overrides.layer_override = layer;
  const bool has_color = has_tag_with_code(tags, 62) || has_tag_with_code(tags, 420);
  const bool has_weight = has_tag_with_code(tags, 370);
  if (has_color || has_weight) {
    const doc::EntityCommon common = common_properties(tags);
    if (has_color) overrides.color_override = common.color;
    if (has_weight) overrides.lineweight_override = common.lineweight;
  }
  const std::string linetype = first_text(tags, 6);
  if (!linetype.empty()) overrides.linetype_override = linetype;
  return overrides;
}

doc::AttributeRecord read_attrib_record(Tags tags, std::string_view insert_layer) {
  const auto [own, embedded] = split_at_101(tags);
  doc::AttributeRecord a = read_attribute_common(own, embedded, !embedded.empty());
  // The attribute record holds the four overrides as fields of its own.
  doc::AttributeOverrides overrides = read_attribute_overrides(own, insert_layer);
  a.layer_override = std::move(overrides.layer_override);
  a.linetype_override = std::move(overrides.linetype_override);
  a.lineweight_override = overrides.lineweight_override;
  a.color_override = overrides.color_override;
  return a;
}

doc::AttDef read_attdef_record(Tags tags, const doc::EntityCommon&) {
  bool has_101 = false;
  const auto [own, embedded] = split_at_101(tags, &has_101);
  doc::AttDef d;
  static_cast<doc::AttributeRecord&>(d) = read_attribute_common(own, embedded, has_101 && !embedded.empty());
  d.prompt = decode_caret_codes(first_text(own, 3), false);
  return d;
}

std::vector<doc::AttributeRecord> read_insert_sequence(std::span<const dxf::DxfRecordView> records,
                                                       std::size_t& position, std::string_view insert_layer) {
  std::vector<doc::AttributeRecord> out;
  while (position < records.size()) {
    const dxf::DxfRecordView& r = records[position];
    if (r.type_name == "ATTRIB") {
      out.push_back(read_attrib_record(r.tags, insert_layer));
      ++position;
      continue;
    }
    if (r.type_name == "SEQEND") ++position;
    break;
  }
  return out;
}

}  // namespace vorn::io
