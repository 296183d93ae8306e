// Extents of entities, blocks and spaces.
#include "vorn/doc/extents.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/doc/annotation.h"
#include "vorn/doc/curves.h"
#include "vorn/doc/ole_frame.h"
#include "vorn/doc/table_layout.h"
#include "vorn/doc/text_estimate.h"
#include "vorn/doc/tolerance_frame.h"

namespace vorn::doc {

namespace {

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

// Nested content counts only on layer "0", an unknown layer, or a known layer
// that is not frozen and is on (or off layers are included).
bool layer_passes(const Drawing& drawing, std::string_view name, bool include_off_layers) {
  if (name == "0") return true;
  const Layer* layer = drawing.layers.find(name);
  if (layer == nullptr) return true;
  // Frozen is tested before the flag, so include_off_layers brings back layers that are off but
  // not frozen ones.
  if (layer->frozen) return false;
  return include_off_layers || layer->on;
}

Extents box_of_points(std::initializer_list<Vec2> points) {
  Extents box;
  for (Vec2 p : points) box.include(p);
  return box;
}

// Tries the curve alternatives one by one. A new OutlineCurve alternative without a branch here
// would silently fall through to the empty box at the end.
Extents curve_box(const OutlineCurve& curve) {
  if (const auto* segment = std::get_if<geom::PolylineSegment>(&curve)) {
    if (const auto* line = std::get_if<geom::Line>(segment)) return box_of_points({line->start, line->end});
    return geom::arc_extents(std::get<geom::Arc2>(*segment));
  }
  if (const auto* circle = std::get_if<OutlineCircle>(&curve)) {
    const double r = std::fabs(circle->radius);
    return box_of_points({{circle->center.x - r, circle->center.y - r}, {circle->center.x + r, circle->center.y + r}});
  }
  if (const auto* ellipse = std::get_if<OutlineEllipse>(&curve)) {
    geom::Ellipse2 e;
    e.center = ellipse->center;
    e.major_axis = ellipse->major_axis;
    e.ratio = ellipse->ratio;
    e.start_param = ellipse->start_param;
    e.end_param = ellipse->end_param;
    return geom::ellipse_extents(e);
  }
  if (const auto* spline = std::get_if<geom::BSpline>(&curve)) return spline->extents();
  if (const auto* point = std::get_if<OutlinePoint>(&curve)) return box_of_points({point->point});
  if (const auto* polygon = std::get_if<OutlinePolygon>(&curve)) {
    Extents box;
    for (Vec2 p : polygon->points) box.include(p);
    return box;
  }
  return Extents{};  // rays and construction lines never widen extents
}

Extents outline_extents(const Entity& entity) {
  Extents box;
  for (const OutlineCurve& curve : Entity::curves(entity)) box.merge(curve_box(curve));
  return box;
}

// Starts from the box of the centre line and widens it segment by segment. Straight segments add
// the four corners of their tapered band, and arcs add sampled points on both edges of the band.
Extents wide_polyline_extents(const LwPolyline& poly) {
  Extents box = geom::polyline_extents(poly.vertices, poly.closed);
  const std::size_t n = poly.vertices.size();
  // A closed polyline has one more segment, from the last vertex back to the first. The zero test
  // comes first because n - 1 would wrap.
  const std::size_t segments = n == 0 ? 0 : (poly.closed ? n : n - 1);
  for (std::size_t k = 0; k < segments; ++k) {
    const LwVertex& a = poly.vertices[k];
    const LwVertex& b = poly.vertices[(k + 1) % n];
    double hs = 0.0;
    double he = 0.0;
    // A positive constant width overrides the widths of the vertices. If it is infinite the half
    // width becomes 0; the vertex widths are not used instead.
    if (poly.constant_width > 0.0) {
      hs = he = std::isfinite(poly.constant_width) ? poly.constant_width / 2.0 : 0.0;
    } else {
      hs = positive_finite(a.start_width) ? a.start_width / 2.0 : 0.0;
      he = positive_finite(a.end_width) ? a.end_width / 2.0 : 0.0;
    }
    if (hs == 0.0 && he == 0.0) continue;
    const Vec2 p{a.x, a.y};
    const Vec2 q{b.x, b.y};
    const std::optional<geom::Arc2> arc = geom::Arc2::from_bulge(p, q, a.bulge);
    // No arc means the segment is handled as straight. From (0,0) to (10,0) with widths 2 and 1
    // the normal is (0,1), and the corners are (0,1), (0,-1), (10,0.5) and (10,-0.5).
    if (!arc) {
      const Vec2 d = q - p;
      const double len = d.length();
      // Written as a negated comparison so that a NaN length is skipped too, not just a zero one
      // that has no direction.
      if (!(len > 1e-9)) continue;
      const Vec2 normal = Vec2{-d.y, d.x} / len;
      for (Vec2 v : {p + hs * normal, p - hs * normal, q + he * normal, q - he * normal}) box.include(v);
      continue;
    }
    // The arc is sampled at its widest radius, so the tolerance holds for the whole band. The
    // samples serve as directions from the centre; the real edge points are computed below from
    // the local width.
    const double outer = arc->radius + std::max(hs, he);
    const double tolerance = outer * 1e-4;
    geom::Arc2 wide = *arc;
    wide.radius = outer;
    std::vector<Vec2> samples;
    geom::arc_to_points(wide, samples, tolerance);
    const std::size_t count = samples.size();
    const double last = count > 1 ? static_cast<double>(count - 1) : 1.0;
    Extents ring;
    for (std::size_t m = 0; m < count; ++m) {
      // f is the fraction of the way from p to q. The samples of a clockwise arc are taken as
      // running from q to p, so the fraction is reversed to keep hs at p and he at q.
      const double f = arc->ccw ? static_cast<double>(m) / last : 1.0 - static_cast<double>(m) / last;
      const double w = hs + (he - hs) * f;
      const Vec2 off = samples[m] - arc->center;
      const double dist = off.length();
      const Vec2 u = dist > 1e-9 ? off / dist : Vec2{0, 0};
      ring.include(arc->center + (arc->radius + w) * u);
      ring.include(arc->center + (arc->radius - w) * u);
    }
    if (ring.is_valid()) {
      // Between two samples the true edge can bulge past the sampled points, so the box is padded
      // by the sampling tolerance. The result may be slightly too large, by one ten-thousandth of
      // the outer radius.
      ring.min_x -= tolerance;
      ring.min_y -= tolerance;
      ring.max_x += tolerance;
      ring.max_y += tolerance;
      box.merge(ring);
    }
  }
  return box;
}

Extents single_line_text_box(const Entity& entity, const Text& text) {
  // Blank text gives an empty box, so it cannot pull the extents towards its insertion point.
  if (is_blank_text(text.text)) return Extents{};
  if (suppresses_text_rotation(entity)) {
    // The entity is const and may be shared, so the rotation is cleared on a copy.
    Text copy = text;
    copy.rotation = 0.0;
    return text_box_estimate(copy, character_count(copy.text));
  }
  return text_box_estimate(text, character_count(text.text));
}

Extents mtext_box(const Entity& entity, const MTextData& mtext) {
  if (is_blank_text(mtext.content)) return Extents{};
  if (suppresses_text_rotation(entity)) {
    MTextData copy = mtext;
    copy.rotation = 0.0;
    return estimate_mtext_box(copy);
  }
  return estimate_mtext_box(mtext);
}

// The header DIMSCALE as a number (1 when missing or not readable).
double header_dimscale(const Drawing& drawing) {
  const double v = drawing.header.get_real_or("DIMSCALE", 1.0);
  // Zero and negative values pass through here, so callers guard against them: dimension_extents
  // tests with positive_finite in one branch and applies a lower bound in the other.
  return std::isfinite(v) ? v : 1.0;
}

Extents moved_box(const Extents& box, Vec2 by) {
  // An empty box has no meaningful bounds to shift, so it is returned unchanged and stays empty.
  if (!box.is_valid()) return box;
  return {box.min_x + by.x, box.min_y + by.y, box.max_x + by.x, box.max_y + by.y};
}

// The box of a box's four corners mapped by a placement.
template <typename Map>
Extents mapped_box(const Extents& box, Map&& map) {
  // Four corners are enough for a linear map plus an offset, but rotation makes the result looser
  // than the content. A unit square turned by 45 degrees gets a box with sides of about 1.41.
  if (!box.is_valid()) return Extents{};
  Extents out;
  for (Vec2 corner : {Vec2{box.min_x, box.min_y}, Vec2{box.max_x, box.min_y}, Vec2{box.max_x, box.max_y},
                      Vec2{box.min_x, box.max_y}})
    out.include(map(corner));
  return out;
}

// Works in block coordinates first (content, constant attributes, clip), then maps the box,
// spreads it over the array, and last adds the attributes of the insert. A missing block skips
// everything but the attributes.
Extents insert_extents(const Drawing& drawing, const Entity& entity, const InsertData& ins, std::uint64_t depth,
                       BlockSummaryCache& cache, bool include_off_layers) {
  // Together with the depth + 1 in block_content_summary this ends the recursion for blocks that
  // insert themselves, directly or through others.
  if (depth > kMaxExtentsDepth) return Extents{};
  const SharedBlock block = drawing.blocks.find(ins.block_name);
  const BlockSummary* summary = nullptr;
  Extents result;
  if (block) {
    summary = &block_content_summary(drawing, *block, depth, cache, include_off_layers);
    const double c = std::cos(ins.rotation);
    const double s = std::sin(ins.rotation);
    const double bx = block->base_point.x;
    const double by = block->base_point.y;
    // The order is base point, scale, rotation, insertion. With base (1,0), scale 2, rotation 90
    // degrees and insertion (10,10), the point (3,0) becomes (4,0), is turned to (0,4) and lands
    // on (10,14).
    auto place = [&](Vec2 p) {
      const double x = ins.scale.x * (p.x - bx);
      const double y = ins.scale.y * (p.y - by);
      return Vec2{ins.insertion.x + c * x - s * y, ins.insertion.y + s * x + c * y};
    };
    Extents content = summary->content;
    const std::set<std::string> tags = collect_attribute_tags(ins);
    for (const auto& [tag, box] : summary->constant_attributes) {
      // An attribute of the insert replaces the constant definition with the same tag, so the
      // definition's box must not be added as well. Both sides are lowercased, which makes the
      // match ignore ASCII case.
      if (tags.count(ascii_lowercase(tag)) == 0) content.merge(box);
    }
    result = mapped_box(content, place);
    // The clip polygon is in block coordinates and its box replaces the content box; the two are
    // not intersected. An inverted clip hides the inside, so it does not bound the content and the
    // full box stays.
    if (ins.clip && has_clip_polygon(*ins.clip) && !ins.clip->inverted && result.is_valid()) {
      Extents clipped;
      for (Vec2 p : ClipBoundary::polygon(*ins.clip)) clipped.include(place(p));
      result = clipped;
    }
    // Just the far copies matter, since all others lie between them. Three columns with spacing 5
    // and no rotation give a column step of (10,0); the diagonal copy takes both steps.
    if ((ins.columns >= 2 || ins.rows >= 2) && result.is_valid()) {
      // A count of 0 is handled before the unsigned subtraction, and counts are capped at 10000,
      // so the largest offset is 9999 spacings.
      const double nc = ins.columns == 0 ? 0.0 : static_cast<double>(std::min<std::uint32_t>(ins.columns, 10000) - 1);
      const double nr = ins.rows == 0 ? 0.0 : static_cast<double>(std::min<std::uint32_t>(ins.rows, 10000) - 1);
      const Vec2 column_step{c * nc * ins.column_spacing, s * nc * ins.column_spacing};
      const Vec2 row_step{-s * nr * ins.row_spacing, c * nr * ins.row_spacing};
      // result grows inside the loop, so the copies are taken from this fixed box; otherwise each
      // step would shift the earlier copies again.
      const Extents base = result;
      for (Vec2 step : {column_step, row_step, column_step + row_step})
        result.merge(mapped_box(base, [&](Vec2 p) { return p + step; }));
    }
  }
  // Attribute boxes are merged as they stand: neither the block placement nor the array steps are
  // applied to them.
  for (const AttributeRecord& att : ins.attributes) {
    if (att.invisible) continue;
    // The layer is the attribute's own override, else the layer of the definition with the same
    // tag, else "0", which layer_passes accepts.
    std::string layer = "0";
    if (att.layer_override) {
      layer = *att.layer_override;
    } else if (summary != nullptr) {
      const auto it = summary->definitions_by_tag.find(ascii_lowercase(att.tag));
      if (it != summary->definitions_by_tag.end()) layer = it->second->common.layer;
    }
    if (!layer_passes(drawing, layer, include_off_layers)) continue;
    if (att.multiline) {
      if (const auto form = attribute_mtext(att)) result.merge(estimate_mtext_box(*form));
    } else {
      result.merge(text_box_estimate(att, character_count(att.text)));
    }
  }
  (void)entity;
  return result;
}

// Combines two sources: the points that define the dimension, padded by its text size, and the
// content of its graphics block when it has one. The second needs no padding because it is the
// drawn geometry.
Extents dimension_extents(const Drawing& drawing, const Dimension& dim, std::uint64_t depth, BlockSummaryCache& cache,
                          bool include_off_layers) {
  Extents box;
  auto add = [&](const Point3& p) { box.include({p.x, p.y}); };
  using Tag = DimensionKind::Tag;
  switch (dim.kind.tag) {
    case Tag::Rotated:
    case Tag::Aligned:
    case Tag::ArcLength:
      add(dim.definition_point);
      add(dim.point13);
      add(dim.point14);
      break;
    case Tag::Angular2Line:
      add(dim.definition_point);
      add(dim.point13);
      add(dim.point14);
      add(dim.point15);
      add(dim.point16);
      break;
    case Tag::Angular3Point:
      add(dim.definition_point);
      add(dim.point13);
      add(dim.point14);
      add(dim.point15);
      break;
    case Tag::Diameter:
    case Tag::Radius:
      add(dim.definition_point);
      add(dim.point15);
      break;
    // The definition point is left out for ordinate dimensions, so their box comes from points 13
    // and 14.
    case Tag::Ordinate:
      add(dim.point13);
      add(dim.point14);
      break;
  }
  if (dim.text_user_position) add(dim.text_midpoint);
  double text_height = 0.18;
  if (const DimStyle* style = drawing.dim_styles.find(dim.style_name)) {
    const DimStyle effective = DimStyle::with_overrides(*style, dim.style_overrides);
    double s = 1.0;
    // The scale of the style with its overrides applied wins if positive and finite, then the
    // header DIMSCALE, then 1. A text height of 2.5, a style scale of 0 and a DIMSCALE of 10 give
    // 25, hence a pad of 62.5.
    if (positive_finite(effective.scale)) {
      s = effective.scale;
    } else if (const double h = header_dimscale(drawing); positive_finite(h)) {
      s = h;
    }
    text_height = effective.textHeight * s;
  } else {
    // The lower bound keeps the text height positive when DIMSCALE is zero or negative.
    text_height = 0.18 * std::max(header_dimscale(drawing), 1e-9);
  }
  if (box.is_valid()) {
    const double pad = 2.5 * text_height;
    box.min_x -= pad;
    box.min_y -= pad;
    box.max_x += pad;
    box.max_y += pad;
  }
  if (dim.block_name && depth <= kMaxExtentsDepth) {
    if (const SharedBlock block = drawing.blocks.find(*dim.block_name)) {
      Extents content = block_content_summary(drawing, *block, depth, cache, include_off_layers).content;
      // The block content is moved by clone_point without scale or rotation; a point at the origin
      // means no move. The move works on a copy, so the cached summary keeps its own coordinates.
      if (dim.clone_point.x != 0.0 || dim.clone_point.y != 0.0)
        content = moved_box(content, {dim.clone_point.x, dim.clone_point.y});
      box.merge(content);
    }
  }
  return box;
}

Extents table_box(const Table& table) {
  // A table that is broken into parts does not fill one rectangle, so the simple sums below do not
  // apply to it.
  if (table_breaking_applies(table)) return table_extents(table);
  double w = 0.0;
  for (double v : table.column_widths) w += v;
  double h = 0.0;
  for (double v : table.row_heights) h += v;
  // The insertion point is the upper left corner: columns grow to the right, rows grow towards
  // smaller y.
  const double x = table.insertion.x;
  const double y = table.insertion.y;
  // An overflowing (infinite) sum is treated like a NaN one: an infinite bound
  // would make the box of the whole sheet unusable.
  const double x2 = std::isfinite(x + w) ? x + w : x;
  const double y2 = std::isfinite(y - h) ? y - h : y;
  return box_of_points({{x, y}, {x2, y2}});
}

}  // namespace

// The presence of the application name is enough; the values that follow it are not read. The name
// is compared as stored, without trimming.
bool is_annotative_by_xdata(const EntityCommon& common) {
  for (const auto& group : common.xdata())
    if (group.code == 1001 && equals_ignoring_ascii_case(group.text, "acadannopo")) return true;
  return false;
}

// Finds the section of this application in the xdata, then lets its first 1070 group decide:
// non-zero means the text is drawn unrotated. A 1070 value that does not parse, or a section
// without one, gives false.
bool suppresses_text_rotation(const Entity& entity) {
  const auto& groups = entity.common.xdata();
  std::size_t i = 0;
  for (; i < groups.size(); ++i) {
    if (groups[i].code != 1001) continue;
    const std::string_view name = trim_unicode_space(groups[i].text);
    if (name.size() == 10 && equals_ignoring_ascii_case(name, "acadannopo")) break;
  }
  if (i == groups.size()) return false;
  // The next 1001 group starts the data of another application, so the search must stop there.
  for (++i; i < groups.size() && groups[i].code != 1001; ++i) {
    if (groups[i].code != 1070) continue;
    const std::optional<std::int64_t> value = parse_int64(trim_unicode_space(groups[i].text));
    return value && *value != 0;
  }
  return false;
}

std::set<std::string> collect_attribute_tags(const InsertData& insert) {
  std::set<std::string> tags;
  for (const AttributeRecord& att : insert.attributes) tags.insert(ascii_lowercase(att.tag));
  return tags;
}

std::map<std::string, SharedEntity> attribute_definitions_by_tag(const Block& block) {
  std::map<std::string, SharedEntity> out;
  for (const SharedEntity& e : block.store) {
    // emplace keeps the first definition when two share a tag, so the layer lookup in
    // insert_extents uses the earliest one in the block.
    if (const auto* def = e->get_if<AttDef>()) out.emplace(ascii_lowercase(def->tag), e);
  }
  return out;
}

// The cache key is the block name and the depth. Depth belongs to it because nested content is cut
// off at kMaxExtentsDepth, so one block can measure differently at different levels. The drawing
// and include_off_layers are not in the key, so one cache must serve a single drawing and a single
// flag value. The returned reference points into the cache and must not outlive it.
const BlockSummary& block_content_summary(const Drawing& drawing, const Block& block, std::uint64_t depth,
                                          BlockSummaryCache& cache, bool include_off_layers) {
  BlockSummaryKey key{block.name, depth};
  if (const auto it = cache.find(key); it != cache.end()) return it->second;

  BlockSummary summary;
  summary.definitions_by_tag = attribute_definitions_by_tag(block);
  // ATTMODE 0 drops the constant attributes, 2 includes invisible ones, and any other value counts
  // just the visible ones. A missing or unreadable value acts like 1.
  std::int64_t mode = 1;
  if (const HeaderValue* value = drawing.header.get("ATTMODE")) {
    if (const auto as_int = value->as_int()) mode = *as_int;
  }
  for (const SharedEntity& shared : block.store) {
    const Entity& e = *shared;
    if (const auto* def = e.get_if<AttDef>()) {
      if (mode != 0 && def->constant && (!def->invisible || mode == 2) && e.common.visible &&
          layer_passes(drawing, e.common.layer, include_off_layers)) {
        Extents box;
        if (def->multiline) {
          if (const auto form = attribute_mtext(*def); form && !is_blank_text(form->content)) {
            MTextData measured = *form;
            if (suppresses_text_rotation(e)) measured.rotation = 0.0;
            box = estimate_mtext_box(measured);
          }
        } else if (!is_blank_text(def->text)) {
          Text measured = *def;
          if (suppresses_text_rotation(e)) measured.rotation = 0.0;
          box = text_box_estimate(measured, character_count(def->text));
        }
        // Kept apart from the content, with the tag, because each insert decides for itself
        // whether its own attribute replaces this one.
        summary.constant_attributes.emplace_back(def->tag, box);
      }
      // Definitions never join the plain content. The values of non-constant ones come from the
      // attributes of each insert, at their own positions.
      continue;
    }
    if (!e.common.visible || !layer_passes(drawing, e.common.layer, include_off_layers)) continue;
    // This may come back to block_content_summary for nested inserts and add deeper entries to the
    // cache. The entry for this block is stored after the loop, so depth, not the cache, ends a
    // cycle.
    summary.content.merge(compute_extents(drawing, e, depth + 1, cache, include_off_layers));
  }
  return cache.emplace(std::move(key), std::move(summary)).first->second;
}

// Picks the measuring method by entity type. It does not test the visibility or layer of the
// entity it is given; the loops that call it do that first. Only paths that go into blocks or
// children use depth and the cache.
Extents compute_extents(const Drawing& drawing, const Entity& entity, std::uint64_t depth, BlockSummaryCache& cache,
                        bool include_off_layers) {
  switch (entity.type()) {
    case EntityType::LwPolyline: return wide_polyline_extents(kind_get<LwPolyline>(entity.kind));
    case EntityType::Text: return single_line_text_box(entity, kind_get<Text>(entity.kind));
    case EntityType::MText: return mtext_box(entity, kind_get<MText>(entity.kind));
    case EntityType::AttDef: {
      const auto& def = kind_get<AttDef>(entity.kind);
      // A definition that stands on its own is measured by its tag, not by its default text. Those
      // inside blocks do not get here, as block_content_summary handles them itself.
      return text_box_estimate(def, character_count(def.tag));
    }
    case EntityType::Insert:
      return insert_extents(drawing, entity, kind_get<Insert>(entity.kind), depth, cache, include_off_layers);
    case EntityType::Dimension:
      return dimension_extents(drawing, kind_get<Dimension>(entity.kind), depth, cache, include_off_layers);
    case EntityType::MultiLeader: {
      const auto& ml = kind_get<MultiLeader>(entity.kind);
      Extents box;
      for (const LeaderLine& leader : ml.leaders) {
        for (const auto& line : leader.lines) {
          for (const Point3& p : line) box.include({p.x, p.y});
        }
      }
      for (const LeaderLine& leader : ml.leaders) box.include({leader.connection.x, leader.connection.y});
      if (ml.content) {
        // The insertion point of the content counts even when its text is blank.
        box.include({ml.content->insertion.x, ml.content->insertion.y});
        if (!is_blank_text(ml.content->content)) box.merge(estimate_mtext_box(*ml.content));
      }
      for (const InsertData& block : ml.blocks) {
        Entity temporary;
        temporary.kind = Insert{block};
        temporary.common = entity.common;
        // An attached block is measured like an ordinary insert at the same depth, including its
        // attributes and clip.
        box.merge(insert_extents(drawing, temporary, block, depth, cache, include_off_layers));
      }
      return box;
    }
    case EntityType::Image: {
      const auto& img = kind_get<Image>(entity.kind);
      const Vec2 o{img.insertion.x, img.insertion.y};
      // img.u covers one unit of size.x, so u (0.5,0) with a size of 200 gives an edge 100 long.
      // Using all four corners keeps rotated and skewed images correct.
      const Vec2 u = Vec2{img.u.x, img.u.y} * img.size.x;
      const Vec2 v = Vec2{img.v.x, img.v.y} * img.size.y;
      return box_of_points({o, o + u, o + v, o + u + v});
    }
    case EntityType::Table: return table_box(kind_get<Table>(entity.kind));
    case EntityType::Tolerance: {
      const auto& tol = kind_get<Tolerance>(entity.kind);
      const auto [height, gap] = tolerance_text_metrics(tol, drawing);
      const FixedRatioMeasurer measurer;
      return tolerance_frame_geometry(tol.text, measurer, tol.insertion.x, tol.insertion.y, tolerance_rotation(tol),
                                      height, gap)
          .bounds;
    }
    case EntityType::Unsupported: {
      const auto& u = kind_get<Unsupported>(entity.kind);
      // Children take priority: with at least one child the type name is not looked at, even if
      // every child is skipped and the box stays empty.
      if (!u.children.empty()) {
        if (depth > kMaxExtentsDepth) return Extents{};
        Extents box;
        for (const Entity& child : u.children) {
          if (child.is<AttDef>() || !child.common.visible) continue;
          if (!layer_passes(drawing, child.common.layer, include_off_layers)) continue;
          box.merge(compute_extents(drawing, child, depth + 1, cache, include_off_layers));
        }
        return box;
      }
      if (is_ole_frame(u.type_name)) {
        // The first two scanned values are x and y of one corner, the next two those of the
        // opposite corner.
        if (const auto corners = scan_tags_skipping_brace_groups(u.groups))
          return box_of_points({{(*corners)[0].second, (*corners)[1].second}, {(*corners)[2].second, (*corners)[3].second}});
      }
      return Extents{};
    }
    case EntityType::Line:
    case EntityType::Point:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Ellipse:
    case EntityType::Polyline3d:
    case EntityType::Spline:
    case EntityType::Helix:
    case EntityType::Ray:
    case EntityType::XLine:
    case EntityType::MLine:
    case EntityType::Leader:
    case EntityType::Hatch:
    case EntityType::MPolygon:
    case EntityType::Trace:
    case EntityType::Solid:
    case EntityType::Face3d:
    case EntityType::PolyfaceMesh:
    case EntityType::Region:
    case EntityType::Viewport:
    case EntityType::Underlay:
    case EntityType::Wipeout:
      return outline_extents(entity);
  }
  return Extents{};
}

// Applies annotation scaling to top-level entities. At any other depth the entity is measured as
// it is, because nested content has already been placed by its insert.
Extents entity_extents(const Drawing& drawing, const Entity& entity, std::uint64_t depth, bool include_off_layers,
                       BlockSummaryCache& cache) {
  if (depth != 0) return compute_extents(drawing, entity, depth, cache, include_off_layers);
  const auto [answer, ratio] = is_hidden_by_annotation_scale(drawing, entity);
  switch (answer) {
    case AnnotationVisibility::NotAnnotative: return compute_extents(drawing, entity, depth, cache, include_off_layers);
    case AnnotationVisibility::Shown: {
      // The scaled copy is measured, so the box matches the size shown at the current annotation
      // scale while the stored entity stays unchanged.
      const Entity scaled = annotation_scaled_entity(entity, ratio);
      return compute_extents(drawing, scaled, depth, cache, include_off_layers);
    }
    case AnnotationVisibility::Hidden: return Extents{};
  }
  return Extents{};
}

// Without a layout name the model space is measured. An unknown name gives an empty box, not the
// model's, and the first layout wins if several share a name.
Extents space_extents(const Drawing& drawing, std::optional<std::string_view> layout_name) {
  const ObjectStore* store = &drawing.model;
  if (layout_name) {
    store = nullptr;
    for (const Layout& layout : drawing.layouts) {
      if (layout.name == *layout_name) {
        store = &layout.store;
        break;
      }
    }
    if (store == nullptr) return Extents{};
  }
  // One cache for the whole pass: a block inserted a hundred times at the same depth is measured
  // once. It is local, so later edits to the drawing cannot meet stale boxes.
  BlockSummaryCache cache;
  Extents box;
  for (const SharedEntity& shared : *store) {
    const Entity& e = *shared;
    if (!e.common.visible) continue;
    // Entities on layers that are off still count here, in line with the true passed for
    // include_off_layers below. Frozen layers do not, and an unknown layer does not exclude
    // anything.
    if (const Layer* layer = drawing.layers.find(e.common.layer); layer != nullptr && layer->frozen) continue;
    if (drawing.hidden_handles.count(e.handle) != 0) continue;
    box.merge(entity_extents(drawing, e, 0, true, cache));
  }
  return box;
}

}  // namespace vorn::doc
