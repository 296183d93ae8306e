// DIMENSION records. The standard groups give the type, points, text and
// style; the completion adds what DXF has no groups for: DSTYLE and true-colour
// overrides, definition-point associations, the arc-length marker, the marks
// (jog, jogged radius, breaks, inspection) and the oblique extension angle.
// Values come from the first tag of a code in the whole record.
#include "dxf/entities/dimensions_p.h"

#include <cmath>

#include "dxf/entities/kind_readers_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/handle.h"
#include "vorn/geom/curves.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

using Tag = doc::DimensionKind::Tag;

constexpr std::size_t kMaxAssociations = 4096;
constexpr std::size_t kMaxMarkTags = 4096;
constexpr std::size_t kMaxBreakHandleTags = 16;

Tag dimension_type(std::int64_t flags) {
  switch (flags & 0x0F) {
    case 0: return Tag::Rotated;
    case 2: return Tag::Angular2Line;
    case 3: return Tag::Diameter;
    case 4: return Tag::Radius;
    case 5: return Tag::Angular3Point;
    case 6: return Tag::Ordinate;
    case 8: return Tag::ArcLength;
    default: return Tag::Aligned;  // 1, 7 and 9 to 15
  }
}

bool is_1002(const dxf::DxfTag& t, std::string_view text) {
  return t.code == 1002 && trim_unicode_space(t.stored_text()) == text;
}

std::optional<doc::Handle> handle_of(const dxf::DxfTag& t) {
  const auto value = doc::parse_hex_handle(trim_unicode_space(t.stored_text()));
  if (!value) return std::nullopt;
  return doc::Handle{*value};
}

// One "{ ... }" group of the "ASSOC" list; none when it is incomplete.
std::optional<doc::DimAssoc> read_association(Tags group) {
  const dxf::DxfTag* name = first_tag(group, 1000);
  if (name == nullptr) return std::nullopt;
  const std::string_view point = trim_unicode_space(name->stored_text());
  if (point != "defpt" && point != "p13" && point != "p14" && point != "p15" && point != "p16") return std::nullopt;
  std::vector<doc::Handle> handles;
  for (const auto& t : group) {
    if (t.code != 1005) continue;
    if (auto h = handle_of(t)) handles.push_back(*h);
  }
  if (handles.empty()) return std::nullopt;
  const dxf::DxfTag* kind_tag = first_tag(group, 1070);
  if (kind_tag == nullptr) return std::nullopt;
  const std::int64_t kind = kind_tag->as_int();
  if (kind < 0 || kind > 6) return std::nullopt;  // kinds are 0 to 6: a negative one is passed over too
  doc::DimAssoc assoc;
  assoc.point = std::string(point);
  assoc.handle = handles.front();
  assoc.snap = static_cast<std::uint8_t>(kind);
  if (kind == 4) {
    const dxf::DxfTag* p = first_tag(group, 1040);
    if (p == nullptr || !std::isfinite(p->as_real())) return std::nullopt;
    assoc.parameter = p->as_real();
  } else if (kind == 5) {
    if (handles.size() < 2) return std::nullopt;
    assoc.second_handle = handles[1];
  } else if (kind == 6) {
    const dxf::DxfTag* p = first_tag(group, 1071);
    if (p == nullptr || p->as_int() < 0) return std::nullopt;
    assoc.index = p->as_int();
  }
  return assoc;
}

std::vector<doc::DimAssoc> read_associations(Tags list) {
  std::vector<doc::DimAssoc> out;
  std::size_t i = 0;
  while (i < list.size() && out.size() < kMaxAssociations) {
    if (!is_1002(list[i], "{")) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < list.size() && list[end].code != 1002) ++end;
    if (auto assoc = read_association(list.subspan(i + 1, end - i - 1))) out.push_back(std::move(*assoc));
    i = end + 1;
  }
  return out;
}

// The real of the tag at `at` when it has the code and a finite value.
std::optional<double> real_at(Tags tags, std::size_t at, std::int32_t code) {
  if (at >= tags.size() || tags[at].code != code) return std::nullopt;
  const double v = tags[at].as_real();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Three tags from `at` on: 1010, 1020 and 1030.
std::optional<geom::Point3> point_at(Tags tags, std::size_t at) {
  const auto x = real_at(tags, at, 1010);
  const auto y = real_at(tags, at + 1, 1020);
  const auto z = real_at(tags, at + 2, 1030);
  if (!x || !y || !z) return std::nullopt;
  return geom::Point3{*x, *y, *z};
}

// Consecutive 1005 tags from `from` on (at most 16 looked at); texts that are
// no handle are passed over.
std::vector<doc::Handle> collect_xdata_handles(Tags tags, std::size_t from) {
  std::vector<doc::Handle> out;
  for (std::size_t k = from; k < tags.size() && k < from + kMaxBreakHandleTags; ++k) {
    if (tags[k].code != 1005) break;
    if (auto h = handle_of(tags[k])) out.push_back(*h);
  }
  return out;
}

void read_marks(Tags list, doc::Dimension& dim) {
  const Tags tags = list.first(std::min(list.size(), kMaxMarkTags));
  std::optional<geom::Point3> jog_line;
  std::optional<std::pair<geom::Point3, geom::Point3>> jogged;
  std::optional<doc::DimInspection> inspection;
  std::vector<doc::DimBreak> breaks;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 1000) continue;
    const std::string_view word = tags[i].stored_text();
    if (word == "JOGLINE") {
      if (auto p = point_at(tags, i + 1)) jog_line = *p;
    } else if (word == "JOGGED") {
      const auto first = point_at(tags, i + 1);
      const auto second = point_at(tags, i + 4);
      if (first && second) jogged = std::make_pair(*first, *second);
    } else if (word == "INSPECT") {
      if (i + 3 >= tags.size() || tags[i + 1].code != 1070 || tags[i + 2].code != 1000 || tags[i + 3].code != 1000) {
        continue;
      }
      const std::int64_t shape = tags[i + 1].as_int();
      if (shape < 0 || shape > 2) continue;
      inspection = doc::DimInspection{static_cast<std::uint8_t>(shape), tags[i + 2].text(), tags[i + 3].text()};
    } else if (word == "BREAK") {
      const auto point = point_at(tags, i + 1);
      const auto size = real_at(tags, i + 4, 1040);
      // A break of size 0 (or less) cuts nothing and is dropped.
      if (!point || !size || !(*size > 0.0)) continue;
      doc::DimBreak brk;
      brk.point = *point;
      brk.size = *size;
      brk.flag = i + 5 < tags.size() && tags[i + 5].code == 1070 && tags[i + 5].as_int() != 0;
      brk.handles = collect_xdata_handles(tags, i + 6);
      breaks.push_back(std::move(brk));
    }
  }
  dim.jog_line = jog_line;
  dim.jogged = jogged;
  dim.inspection = std::move(inspection);
  dim.breaks = std::move(breaks);
}

}  // namespace

doc::Dimension read_dimension(Tags tags, const doc::EntityCommon& common) {
  doc::Dimension dim;
  const dxf::DxfTag* flags_tag = first_tag(tags, 70);
  const std::int64_t flags = flags_tag ? flags_tag->as_int() : 0;
  const Tag type = dimension_type(flags);
  if (type == Tag::Rotated) {
    dim.kind = doc::DimensionKind::rotated(tag_real_or(tags, 50, 0.0) * kRadiansPerDegree);
  } else if (type == Tag::Ordinate) {
    dim.kind = doc::DimensionKind::ordinate((flags & 64) != 0);
  } else {
    dim.kind = doc::DimensionKind::of(type);
  }
  dim.definition_point = read_tag_point(tags, 10);
  dim.text_midpoint = read_tag_point(tags, 11);
  if (common.extrusion().z < 0.0) dim.text_midpoint = ocs_point_to_wcs(common.extrusion(), dim.text_midpoint);
  dim.point13 = read_tag_point(tags, 13);
  dim.point14 = read_tag_point(tags, 14);
  dim.point15 = read_tag_point(tags, 15);
  dim.point16 = read_tag_point(tags, 16);
  dim.clone_point = read_tag_point(tags, 12);
  dim.text = decode_caret_codes(first_text(tags, 1), false);
  dim.style_name = has_tag_with_code(tags, 3) ? first_text(tags, 3) : std::string("Standard");
  dim.measurement = tag_real_or(tags, 42, 0.0);
  dim.text_rotation = tag_real_or(tags, 53, 0.0) * kRadiansPerDegree;
  dim.text_user_position = flags_tag != nullptr && (flags & 128) != 0;
  if (std::string block = first_text(tags, 2); !block.empty()) dim.block_name = std::move(block);
  return dim;
}

void complete_dimension(Tags tags, const DimHandleMaps& maps, doc::Dimension& dim) {
  // Style overrides: the standard list, then the program's true colours.
  const Tags dstyle = xdata_braced_list(xdata_of_application(tags, "ACAD"), "DSTYLE");
  dim.style_overrides = read_dstyle_overrides(dstyle, maps);
  for (auto& [field, value] : read_true_color_overrides(tags)) dim.style_overrides.insert_or_assign(field, value);

  const Tags own = own_app_xdata(tags);
  dim.association = read_associations(xdata_braced_list(own, "ASSOC"));

  const Tags arc = xdata_braced_list(own, "ARCLEN");
  const dxf::DxfTag* ax = first_tag(arc, 1010);
  const dxf::DxfTag* ay = first_tag(arc, 1020);
  if (ax != nullptr && ay != nullptr && std::isfinite(ax->as_real()) && std::isfinite(ay->as_real())) {
    dim.kind = doc::DimensionKind::of(Tag::ArcLength);
    const dxf::DxfTag* az = first_tag(arc, 1030);
    const double z = az != nullptr && std::isfinite(az->as_real()) ? az->as_real() : 0.0;
    dim.point15 = {ax->as_real(), ay->as_real(), z};
  }

  read_marks(xdata_braced_list(own, "MARKS"), dim);

  // The extension lines' direction when they are not perpendicular to the
  // dimension line (group 52, degrees, relative to the dimension line).
  dim.extension_angle.reset();
  std::optional<double> base;
  if (dim.kind.tag == Tag::Rotated) {
    base = dim.kind.angle;
  } else if (dim.kind.tag == Tag::Aligned) {
    base = reduce_angle(std::atan2(dim.point14.y - dim.point13.y, dim.point14.x - dim.point13.x));
  }
  const dxf::DxfTag* oblique = first_tag(tags, 52);
  if (base && oblique != nullptr) {
    const double degrees = oblique->as_real();
    double rest = std::fmod(degrees, 180.0);
    if (rest < 0.0) rest += 180.0;
    // Times pi, then divided by 180: the factor pi/180 differs in the last bit for some angles.
    if (std::isfinite(degrees) && rest != 0.0) dim.extension_angle = reduce_angle(*base + degrees * geom::kPi / 180.0);
  }
}

}  // namespace vorn::io
