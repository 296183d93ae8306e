// Annotative entities and annotation scales.
#include "vorn/doc/annotation.h"

#include <algorithm>
#include <cmath>

#include "vorn/base/text.h"
#include "vorn/doc/drawing.h"
#include "vorn/doc/transform.h"

namespace vorn::doc {

namespace {

// NaN, infinities, zero and negative values all fail, so a value that passes can be used as a
// divisor or a scale factor.
bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

// The quotient is tested as well because two good operands can still overflow or underflow: 1e300
// over 1e-300 is infinite, and the reverse is 0.
bool usable_units(double paper, double drawing) {
  return positive_finite(paper) && positive_finite(drawing) && positive_finite(drawing / paper);
}

// The first match in list order wins. The pointer refers into `scales`, so it lasts only while
// that vector is unchanged.
const AnnoScale* find_scale(const std::vector<AnnoScale>& scales, std::string_view name) {
  for (const AnnoScale& s : scales) {
    if (equals_ignoring_ascii_case(s.name, name)) return &s;
  }
  return nullptr;
}

// The base stays fixed and distances from it grow by f: with base x 10 and f 2, x 13 becomes 16.
Point3 scale_about(const Point3& p, const Point3& base, double f) {
  return {base.x + (p.x - base.x) * f, base.y + (p.y - base.y) * f, base.z + (p.z - base.z) * f};
}

// Scales sizes only; the insertion point is left to the caller, which knows the base point to
// scale about.
void scale_mtext_sizes(MTextData& m, double f) {
  m.height *= f;
  m.reference_width *= f;
  if (m.columns) {
    m.columns->gutter *= f;
    m.columns->height *= f;
    for (double& h : m.columns->heights) h *= f;
  }
}

}  // namespace

// Drawing units per paper unit, so 1 paper to 50 drawing units gives 50. Unusable units count as
// 1:1.
double anno_scale_ratio(const AnnoScale& scale) {
  if (usable_units(scale.paper_units, scale.drawing_units)) return scale.drawing_units / scale.paper_units;
  return 1.0;
}

// The tolerance is relative, a billionth of the larger ratio: 50 and 50.00000001 match, since 1e-8
// is below 5e-8. The 1e-12 floor keeps it above zero, and a NaN on either side never matches
// because the final comparison is false.
bool annotation_ratios_match(double s, double r) {
  double m = 1e-12;
  if (!std::isnan(s)) m = std::max(m, s);
  if (!std::isnan(r)) m = std::max(m, r);
  return std::fabs(s - r) <= m * 1e-9;
}

bool is_annotative_kind(EntityType type) {
  return type == EntityType::Text || type == EntityType::MText || type == EntityType::Insert ||
         type == EntityType::Dimension || type == EntityType::MultiLeader || type == EntityType::Hatch;
}

// Yields the listed scale's own spelling of the name, not the header's. A name that is not listed,
// or whose units are unusable, falls back to 1:1, so callers can divide by the paper units.
CurrentAnnotationScale current_annotation_scale(const Drawing& drawing) {
  std::string name = "1:1";
  if (const HeaderValue* value = drawing.header.get("CANNOSCALE"); value != nullptr && value->is_text())
    name = *value->as_text_ptr();
  const std::string_view trimmed = trim_unicode_space(name);
  if (const AnnoScale* s = find_scale(drawing.annotation_scales, trimmed);
      s != nullptr && usable_units(s->paper_units, s->drawing_units))
    return {s->name, s->paper_units, s->drawing_units};
  return {"1:1", 1.0, 1.0};
}

// The second value is the ratio to draw with. Entities held by a layout and not by the model are
// shown at 1 whatever the current scale is.
std::pair<AnnotationVisibility, double> is_hidden_by_annotation_scale(const Drawing& drawing, const Entity& entity) {
  if (!is_annotative_kind(entity.type()) || entity.common.annotation_scales().empty())
    return {AnnotationVisibility::NotAnnotative, 1.0};
  // The drawing's index of layout records, not a walk of every layout per entity.
  if (!drawing.model.contains(entity.handle) && drawing.layout_holding(entity.handle))
    return {AnnotationVisibility::Shown, 1.0};
  const CurrentAnnotationScale current = current_annotation_scale(drawing);
  double r = current.drawing_units / current.paper_units;
  if (!positive_finite(r)) r = 1.0;
  // Only a stored integer 0 turns this on; a missing or non-integer header value leaves unmatched
  // entities visible.
  bool all_visible_off = false;
  if (const HeaderValue* value = drawing.header.get("ANNOALLVISIBLE")) {
    const auto as_int = value->as_int();
    all_visible_off = as_int.has_value() && *as_int == 0;
  }
  for (const AnnoScale& s : entity.common.annotation_scales()) {
    if (annotation_ratios_match(anno_scale_ratio(s), r)) return {AnnotationVisibility::Shown, r};
  }
  if (all_visible_off) return {AnnotationVisibility::Hidden, r};
  // No scale of the entity matches, so it is shown at the ratio of its first one: scales 1:20 and
  // 1:50 under a current 1:100 give 20.
  return {AnnotationVisibility::Shown, anno_scale_ratio(entity.common.annotation_scales().front())};
}

// Works on a clone, so the stored entity keeps its sizes. The scale's offset is applied after the
// sizes are multiplied, so the offset itself is not scaled.
Entity annotation_scaled_entity(const Entity& entity, double f) {
  if (!positive_finite(f)) f = 1.0;
  Entity copy = Entity::clone(entity);
  // Only the annotative kinds change; every other kind keeps its stored values.
  if (auto* text = copy.get_if<Text>()) {
    text->height *= f;
  } else if (auto* mtext = copy.get_if<MText>()) {
    scale_mtext_sizes(*mtext, f);
  } else if (auto* ins = copy.get_if<Insert>()) {
    ins->scale = ins->scale * f;
    ins->column_spacing *= f;
    ins->row_spacing *= f;
    const Point3 base = ins->insertion;
    for (AttributeRecord& att : ins->attributes) {
      att.insertion = scale_about(att.insertion, base, f);
      if (att.alignment_point) att.alignment_point = scale_about(*att.alignment_point, base, f);
      att.height *= f;
      if (att.multiline) {
        MTextData& m = att.multiline->first;
        m.insertion = scale_about(m.insertion, base, f);
        m.height *= f;
        m.reference_width *= f;
      }
    }
  } else if (auto* dim = copy.get_if<Dimension>()) {
    // Dimension sizes are not multiplied here: the factor replaces any earlier "scale" override,
    // and the copy no longer names a block.
    dim->style_overrides["scale"] = f;
    dim->block_name.reset();
  } else if (auto* ml = copy.get_if<MultiLeader>()) {
    // Taken by value before the connections are moved below, so every leader, the content and the
    // blocks scale about the same original point.
    const Point3 base = ml->leaders.empty() ? Point3{} : ml->leaders.front().connection;
    ml->arrow_size *= f;
    // Guarantees that front() exists on the next line.
    if (ml->leaders.empty()) ml->leaders.push_back(LeaderLine{});
    ml->leaders.front().dogleg_length *= f;
    for (LeaderLine& leader : ml->leaders) leader.connection = scale_about(leader.connection, base, f);
    if (ml->content) {
      ml->content->insertion = scale_about(ml->content->insertion, base, f);
      scale_mtext_sizes(*ml->content, f);
    }
    for (InsertData& block : ml->blocks) {
      block.insertion = scale_about(block.insertion, base, f);
      block.scale = block.scale * f;
    }
  } else if (auto* hatch = copy.get_if<Hatch>()) {
    // A solid fill has no pattern to scale.
    if (!hatch->solid) hatch->pattern_scale *= f;
  }
  const auto& scales = copy.common.annotation_scales();
  if (!scales.empty()) {
    // The first scale stands in when none matches f, the same fallback the visibility test uses
    // for its ratio.
    const AnnoScale* chosen = &scales.front();
    for (const AnnoScale& s : scales) {
      if (annotation_ratios_match(anno_scale_ratio(s), f)) {
        chosen = &s;
        break;
      }
    }
    // Only the first offset recorded for the chosen scale counts; the loop stops there even when
    // that offset is zero.
    for (const AnnoOffset& offset : copy.common.annotation_offsets()) {
      if (!equals_ignoring_ascii_case(offset.scale, chosen->name)) continue;
      if (offset.offset.x != 0.0 || offset.offset.y != 0.0)
        transform_entity(copy, geom::Affine2::translation(offset.offset.x, offset.offset.y));
      break;
    }
  }
  return copy;
}

// The flag tells whether a ratio was found. A usable named scale takes precedence over the
// viewport's own zoom.
std::pair<bool, double> viewport_annotation_ratio(const Drawing& drawing, const Viewport& viewport) {
  if (viewport.annotation_scale) {
    const std::string_view name = trim_unicode_space(*viewport.annotation_scale);
    if (const AnnoScale* s = find_scale(drawing.annotation_scales, name);
        s != nullptr && usable_units(s->paper_units, s->drawing_units))
      return {true, s->drawing_units / s->paper_units};
  }
  // Paper height over model height, inverted on return: height 100 showing 5000 units gives 0.02,
  // hence 50. A zero view height gives an infinity or NaN here, which the next test rejects.
  const double a = viewport.height / viewport.view_height;
  if (positive_finite(a)) return {true, 1.0 / a};
  return {false, 1.0};
}

}  // namespace vorn::doc
