/*
 * Turns glyph contours into filled triangles at a level of detail suited to the drawing tolerance,
 * and keeps the results in one process-wide cache. A request picks a detail, looks it up under a
 * shared lock, builds outside the lock on a miss and stores under an exclusive one. Building may
 * simplify the contours, then tessellates them with GLU, with an even-odd fill as fallback. Scene
 * glyphs can be left without a fill: place_glyph_fills writes such fills into the scene, while
 * ItemFillSource computes them one at a time on request.
 */
#include "glyph_outline_p.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

#include "text_p.h"
#include "vorn/fonts/font_face.h"
#include "vorn/geom/even_odd_fill.h"
#include "vorn/base/numbers.h"

namespace vorn::render {
namespace {

using Contours = std::vector<std::vector<Vec2>>;

// ---- tessellation -------------------------------------------------------

constexpr std::size_t kMaxTessVertices = 65535;

// GLU takes coordinates as three doubles, so the flat outline is stored with z = 0.
struct TessVertex {
  GLdouble xyz[3];
};

// Working data of one tessellation, reached by the callbacks through the user pointer. They cannot
// return an error to the caller, so they set failed, which is tested once the polygon has ended.
struct TessState {
  std::deque<TessVertex> vertices;  // stable addresses until the polygon ends
  std::vector<Vec2> triangles;
  bool failed = false;
};

// The primitive type can be ignored, since the edge-flag callback below leaves plain triangles as
// the sole kind.
void GLAPIENTRY tess_begin(GLenum, void*) {}
void GLAPIENTRY tess_edge_flag(GLboolean, void*) {}  // its presence makes the tessellator emit triangles only
// Vertices arrive three per triangle and are appended in that order. Coordinates are rounded to
// float precision, as they are on the way in.
void GLAPIENTRY tess_vertex(void* vertex, void* user) {
  auto* state = static_cast<TessState*>(user);
  const auto* v = static_cast<const TessVertex*>(vertex);
  state->triangles.push_back({static_cast<double>(static_cast<float>(v->xyz[0])),
                              static_cast<double>(static_cast<float>(v->xyz[1]))});
}
// GLU calls this where contours cross or vertices merge and needs a vertex that stays valid. Past
// the limit it still gets a placeholder at the origin, because *out must point at something; the
// failed flag then discards the whole result. Input vertices share the deque and count towards the
// limit.
void GLAPIENTRY tess_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
  auto* state = static_cast<TessState*>(user);
  if (state->vertices.size() >= kMaxTessVertices) {
    state->failed = true;
    state->vertices.push_back({{0.0, 0.0, 0.0}});
  } else {
    state->vertices.push_back({{static_cast<double>(static_cast<float>(coords[0])),
                                static_cast<double>(static_cast<float>(coords[1])), 0.0}});
  }
  *out = &state->vertices.back();
}
void GLAPIENTRY tess_error(GLenum, void* user) { static_cast<TessState*>(user)->failed = true; }

struct TessDeleter {
  void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

// Non-zero fill through the path tessellator; none on failure.
std::optional<std::vector<Vec2>> tessellate(std::span<const std::vector<Vec2>> contours) {
  // Contours of one or two points enclose no area, so they are left out of this count and skipped
  // again when feeding the tessellator.
  std::size_t total = 0;
  for (const auto& c : contours)
    if (c.size() > 2) total += c.size();
  if (total > kMaxTessVertices) return std::nullopt;
  std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
  if (!tess) return std::nullopt;
  TessState state;
  gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(tess_begin));
  gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(tess_edge_flag));
  gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(tess_vertex));
  gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(tess_combine));
  gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(tess_error));
  gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  // A fixed normal spares GLU from deriving one from the points and keeps the winding direction
  // the same for every glyph.
  gluTessNormal(tess.get(), 0.0, 0.0, 1.0);
  gluTessBeginPolygon(tess.get(), &state);
  for (const auto& contour : contours) {
    if (contour.size() <= 2) continue;
    gluTessBeginContour(tess.get());
    for (const Vec2 p : contour) {
      state.vertices.push_back({{static_cast<double>(static_cast<float>(p.x)),
                                 static_cast<double>(static_cast<float>(p.y)), 0.0}});
      // The address of the stored vertex is what the vertex callback gets back later, so it must
      // stay valid until the polygon ends.
      TessVertex& v = state.vertices.back();
      gluTessVertex(tess.get(), v.xyz, &v);
    }
    gluTessEndContour(tess.get());
  }
  gluTessEndPolygon(tess.get());
  // An empty triangle list is a success, not a failure: contours without area give an empty fill
  // and do not trigger the fallback.
  if (state.failed || state.triangles.size() % 3 != 0) return std::nullopt;
  return std::move(state.triangles);
}

// ---- glyph cache --------------------------------------------------------

struct GlyphCacheKey {
  // The font is identified by address, not by content, so two loaded copies of one font get
  // separate entries.
  const void* data = nullptr;
  std::uint32_t face_index = 0;
  std::uint16_t glyph_id = 0;
  std::uint16_t kind = 0;
  std::int16_t level = 0;
  friend bool operator==(const GlyphCacheKey&, const GlyphCacheKey&) = default;
};

// Folds the fields into the address one after another, so their order matters. The level goes
// through 16 unsigned bits: -4 enters as 65532.
struct GlyphCacheKeyHash {
  std::size_t operator()(const GlyphCacheKey& k) const {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.data);
    for (const std::uint64_t part : {std::uint64_t{k.face_index}, std::uint64_t{k.glyph_id}, std::uint64_t{k.kind},
                                     static_cast<std::uint64_t>(static_cast<std::uint16_t>(k.level))}) {
      h ^= part + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    }
    return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ull);
  }
};

struct GlyphCacheEntry {
  SharedFontData face;  // keeps the font bytes (the key's identity) alive
  std::uint32_t face_index = 0;
  SharedGlyphOutline outline;
};

// lock guards both other members, and bytes is the sum of the size estimates of the entries in
// map. Whoever changes the map must adjust bytes under the same exclusive lock.
struct GlyphOutlineCache {
  std::shared_mutex lock;
  std::unordered_map<GlyphCacheKey, GlyphCacheEntry, GlyphCacheKeyHash> map;
  std::uint64_t bytes = 0;
};

GlyphOutlineCache& outline_cache() {
  static auto* cache = new GlyphOutlineCache;  // lives for the whole process
  return *cache;
}

// Testing by division first detects the overflow without performing it.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

// An estimate for the cache limit, not an exact size. One contour of 100 points with room for 300
// triangle vertices gives 16 * 400 + 24 + 96 = 6520.
std::uint64_t size_estimate(const GlyphOutline& outline) {
  std::uint64_t points = 0;
  std::uint64_t contours = 0;
  if (outline.contours) {
    contours = outline.contours->size();
    for (const auto& c : *outline.contours) points = saturating_add(points, c.size());
  }
  std::uint64_t t = saturating_mul(16, saturating_add(points, outline.triangles.capacity()));
  t = saturating_add(t, saturating_mul(24, contours));
  return saturating_add(t, 96);
}

// Rejects oversized, non-finite or far-out contours before any work is spent on them. The running
// total is tested per contour, so an oversized glyph fails before all its points are read.
bool valid_glyph_contours(const Contours& contours) {
  std::size_t total = 0;
  for (const auto& c : contours) {
    total += c.size();
    if (total > kGlyphMaxPoints) return false;
    for (const Vec2 p : c) {
      if (!p.is_finite() || std::max(std::fabs(p.x), std::fabs(p.y)) > kGlyphMaxCoordinate) return false;
    }
  }
  return true;
}

// The result is a closed ring that repeats its first corner, or no ring at all when the contours
// hold no points.
Contours box_contour(const Contours& contours) {
  SceneBounds box;
  for (const auto& c : contours)
    for (const Vec2 p : c) box.add(p);
  if (!box.valid()) return {};
  return {{{box.min_x, box.min_y}, {box.max_x, box.min_y}, {box.max_x, box.max_y}, {box.min_x, box.max_y},
           {box.min_x, box.min_y}}};
}

}  // namespace

// Returns null for missing or invalid contours. Exact detail shares the caller's contours without
// copying; the other kinds make new ones. The triangles come from whichever contours were chosen,
// and the box from the triangles, so an outline that fills nothing has no valid box.
SharedGlyphOutline build_glyph_outline(std::shared_ptr<const Contours> contours, GlyphDetail detail) {
  if (!contours || !valid_glyph_contours(*contours)) return nullptr;
  auto outline = std::make_shared<GlyphOutline>();
  switch (detail.kind) {
    case GlyphDetail::Kind::Exact: outline->contours = std::move(contours); break;
    case GlyphDetail::Kind::Level: {
      auto simplified = std::make_shared<Contours>();
      simplified->reserve(contours->size());
      // Levels are powers of two in font units: level 3 allows a deviation of 8 units, level -2 of
      // 0.25.
      const double tolerance = std::ldexp(1.0, detail.level);
      for (const auto& c : *contours) simplified->push_back(simplify_contour(c, tolerance));
      outline->contours = std::move(simplified);
      break;
    }
    case GlyphDetail::Kind::Box: outline->contours = std::make_shared<Contours>(box_contour(*contours)); break;
  }
  outline->triangles = fill_glyph_outlines_tessellated(*outline->contours);
  for (const Vec2 p : outline->triangles) outline->box.add(p);
  return outline;
}

// The axes are the lengths of one font unit, so 1000 * s is the size of a 1000-unit glyph; at
// twice the tolerance or less a box will do. Otherwise a quarter of the tolerance is converted to
// font units and rounded down to a power of two. Axes of length 0.01 and a tolerance of 0.5 give s
// = 0.01414 and q = 8.84, hence level 3. Rounding also lets similar sizes share a cache entry.
GlyphDetail glyph_detail_for(Vec2 x_axis, Vec2 y_axis, double tolerance) {
  const double s = std::hypot(x_axis.length(), y_axis.length());
  if (!(std::isfinite(tolerance) && tolerance > 0.0) || !(std::isfinite(s) && s > 0.0)) return {};
  if (1000.0 * s > 2.0 * tolerance) {
    const double q = 0.25 * tolerance / s;
    if (!std::isfinite(q) || q < 0.0625) return {};
    const double n = std::clamp(std::floor(std::log2(q)), -4.0, 16.0);
    return {GlyphDetail::Kind::Level, static_cast<std::int16_t>(n)};
  }
  return {GlyphDetail::Kind::Box, 0};
}

// Never returns null: a missing face or a failed build yields one shared empty outline. Such
// failures are not cached and are tried again on the next call.
SharedGlyphOutline glyph_outline_at_tolerance(const GlyphRef& glyph, Vec2 x_axis, Vec2 y_axis, double tolerance) {
  const GlyphDetail detail = glyph_detail_for(x_axis, y_axis, tolerance);
  GlyphCacheKey key{glyph.face.get(), glyph.face_index, glyph.glyph_id, static_cast<std::uint16_t>(detail.kind),
                    detail.kind == GlyphDetail::Kind::Level ? detail.level : std::int16_t{0}};
  GlyphOutlineCache& cache = outline_cache();
  {
    // The shared lock ends with this block, so slow building does not hold up other threads. Two
    // threads may then build the same glyph.
    std::shared_lock lock(cache.lock);
    if (const auto it = cache.map.find(key); it != cache.map.end()) return it->second.outline;
  }
  static const SharedGlyphOutline empty = std::make_shared<const GlyphOutline>();
  if (!glyph.face) return empty;
  const fonts::OutlineGlyphRef source = fonts::FontFace::glyph_outline(
      fonts::FontFace{glyph.face, glyph.face_index}, fonts::GlyphKey::glyph(glyph.glyph_id));
  SharedGlyphOutline outline = source ? build_glyph_outline(source->contours, detail) : nullptr;
  if (!outline) return empty;
  const std::uint64_t t = size_estimate(*outline);
  // An outline larger than the whole cache limit is handed out without being stored; storing it
  // would evict everything and still not fit.
  if (t > kGlyphCacheMaxBytes) return outline;
  std::unique_lock lock(cache.lock);
  // A full cache is emptied outright instead of dropping single entries. Outlines already handed
  // out stay alive through their shared pointers.
  if (cache.map.size() >= kGlyphCacheMaxEntries || saturating_add(cache.bytes, t) > kGlyphCacheMaxBytes) {
    cache.map.clear();
    cache.bytes = 0;
  }
  // When another thread stored the key meanwhile, its entry stays.
  if (cache.map.try_emplace(key, GlyphCacheEntry{glyph.face, glyph.face_index, outline}).second) cache.bytes += t;
  return outline;
}

// For a rotated or skewed placement the corners of the font box would give too large a result, so
// all triangle points are placed instead. Two opposite corners are enough in the aligned case,
// even when mirrored.
SceneBounds placed_glyph_box(const GlyphOutline& outline, Vec2 x_unit, Vec2 y_unit, Vec2 origin) {
  SceneBounds out;
  auto place = [&](Vec2 p) { return origin + x_unit * p.x + y_unit * p.y; };
  if (!outline.box.valid()) return out;
  if (x_unit.y == 0.0 && y_unit.x == 0.0) {
    // Axis-aligned placement: the corners of the font-unit box are exact.
    out.add(place({outline.box.min_x, outline.box.min_y}));
    out.add(place({outline.box.max_x, outline.box.max_y}));
  } else {
    for (const Vec2 p : outline.triangles) out.add(place(p));
  }
  return out;
}

// The glyph's axes span 1000 font units, so they are divided down to one unit: with x_axis = (2,
// 0), font x = 500 lands 1.0 from the origin. A tolerance of 0 switches off the choice by size.
std::vector<Vec2> place_glyph_fill(const SceneGlyph& glyph) {
  std::vector<Vec2> out;
  if (!glyph.face) return out;
  GlyphRef ref;
  ref.face = glyph.face;
  ref.face_index = glyph.face_index;
  ref.glyph_id = glyph.code;
  const Vec2 x_unit = glyph.x_axis / 1000.0;
  const Vec2 y_unit = glyph.y_axis / 1000.0;
  const SharedGlyphOutline outline = glyph_outline_at_tolerance(ref, x_unit, y_unit, 0.0);
  out.reserve(outline->triangles.size());
  for (const Vec2 p : outline->triangles) out.push_back(glyph.origin + x_unit * p.x + y_unit * p.y);
  return out;
}

// The item index is tested before it is used. Once an item has points, a further glyph naming it
// no longer counts as deferred.
bool is_deferred_glyph(const Scene& scene, const SceneGlyph& glyph) {
  return glyph.face && glyph.fill_count == 0 && glyph.item < scene.items.size() &&
         scene.items[glyph.item].kind == SceneItemKind::Triangles && scene.items[glyph.item].count == 0;
}

void Scene::place_glyph_fills(Scene& scene) {
  for (SceneGlyph& glyph : scene.glyphs) {
    if (!is_deferred_glyph(scene, glyph)) continue;
    std::vector<Vec2> triangles = place_glyph_fill(glyph);
    // first and count are 32-bit, so a fill that would push the point total past that range is
    // skipped and the glyph stays deferred.
    if (triangles.size() < 3 || scene.fill_points.size() + triangles.size() > 0xFFFFFFFFull) continue;
    SceneItem& item = scene.items[glyph.item];
    item.first = static_cast<std::uint32_t>(scene.fill_points.size());
    item.count = static_cast<std::uint32_t>(triangles.size());
    glyph.fill_count = item.count;
    SceneBounds box;
    for (const Vec2 p : triangles) box.add(p);
    glyph.fill_min = {box.min_x, box.min_y};
    glyph.fill_max = {box.max_x, box.max_y};
    scene.fill_points.insert(scene.fill_points.end(), triangles.begin(), triangles.end());
  }
}

// Pairs item with glyph index, sorted by item: (7,0), (3,1), (7,2) become (3,1), (7,0). The scene
// is kept by address and indexed once, so it must outlive this object and should not change
// meanwhile.
ItemFillSource::ItemFillSource(const Scene& scene) : scene_(&scene) {
  for (std::uint32_t g = 0; g < scene.glyphs.size(); ++g) {
    if (is_deferred_glyph(scene, scene.glyphs[g])) deferred_.emplace_back(scene.glyphs[g].item, g);
  }
  // The first glyph of an item fills it (glyph order), as in place_glyph_fills.
  std::stable_sort(deferred_.begin(), deferred_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  deferred_.erase(std::unique(deferred_.begin(), deferred_.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  deferred_.end());
}

const SceneGlyph* ItemFillSource::deferred_glyph(std::size_t index) const {
  const auto it = std::lower_bound(deferred_.begin(), deferred_.end(), index,
                                   [](const auto& entry, std::size_t i) { return entry.first < i; });
  if (it == deferred_.end() || it->first != index) return nullptr;
  return &scene_->glyphs[it->second];
}

// For a deferred glyph the span points into placed_, which the next deferred request overwrites,
// so use it before asking again. Other items return the scene's own points.
std::span<const Vec2> ItemFillSource::points(std::size_t index) {
  if (index >= scene_->items.size()) return {};
  const SceneGlyph* glyph = deferred_glyph(index);
  if (glyph == nullptr) return scene_->item_points(scene_->items[index]);
  placed_ = place_glyph_fill(*glyph);
  if (placed_.size() < 3) placed_.clear();
  return placed_;
}

std::size_t glyph_cache_entry_count() {
  GlyphOutlineCache& cache = outline_cache();
  std::shared_lock lock(cache.lock);
  return cache.map.size();
}

// Keeps the points that stray more than the tolerance from the chords between kept neighbours
// (Douglas-Peucker), with an explicit stack instead of recursion. For (0,0), (10,0), (10,10),
// (5,10.2), (0,10) and tolerance 1, the fourth point lies 0.2 off its chord and goes, while the
// corners stay.
std::vector<Vec2> simplify_contour(std::span<const Vec2> contour, double tolerance) {
  std::vector<Vec2> input(contour.begin(), contour.end());
  if (contour.size() <= 4) return input;
  std::vector<Vec2> ring = input;
  const Vec2 first = ring.front();
  const Vec2 last = ring.back();
  if (!(last.x == first.x) || !(last.y == first.y)) ring.push_back(first);
  std::vector<std::uint8_t> kept(ring.size(), 0);
  // Both ends are the same point of the closed ring, so the first chord has no length. Distances
  // are then measured from that point, and the farthest one splits the ring.
  kept.front() = 1;
  kept.back() = 1;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, ring.size() - 1}};
  std::uint64_t evaluations = 0;
  constexpr std::uint64_t kMaxEvaluations = 1'000'000;
  while (!stack.empty()) {
    const auto [i, j] = stack.back();
    stack.pop_back();
    const Vec2 pi = ring[i];
    const Vec2 d = ring[j] - pi;
    const double length2 = dot(d, d);
    double best = -1.0;
    std::size_t best_k = 0;
    for (std::size_t k = i + 1; k < j; ++k) {
      // A contour that needs too many distance tests is returned unsimplified, which bounds the
      // time without losing shape.
      if (++evaluations > kMaxEvaluations) return input;
      double distance = 0.0;
      if (length2 > 0.0) {
        const double u = std::clamp(dot(ring[k] - pi, d) / length2, 0.0, 1.0);
        distance = (ring[k] - (pi + d * u)).length();
      } else {
        distance = (ring[k] - pi).length();
      }
      if (distance > tolerance && distance > best) {
        best = distance;
        best_k = k;
      }
    }
    // Zero can stand for "none" because k starts at i + 1 and is never 0.
    if (best_k != 0) {
      kept[best_k] = 1;
      stack.emplace_back(i, best_k);
      stack.emplace_back(best_k, j);
    }
  }
  std::vector<Vec2> out;
  for (std::size_t k = 0; k < ring.size(); ++k)
    if (kept[k]) out.push_back(ring[k]);
  // Three points in a closed ring are just two distinct ones, a line without area, so the
  // unsimplified contour is kept.
  if (out.size() <= 3) return input;
  return out;
}

// The fallback fills by another rule: where two contours of the same direction overlap, non-zero
// fills the overlap and even-odd leaves it empty.
std::vector<Vec2> fill_glyph_outlines_tessellated(std::span<const std::vector<Vec2>> contours) {
  if (auto triangles = tessellate(contours)) return std::move(*triangles);
  return geom::fill_rings_even_odd(contours);
}

// The contours are moved so that their first point lies at the origin, and the triangles are moved
// back. The tessellator rounds to float, whose step near 1,000,000 is 0.0625, enough to distort
// small glyphs placed far out. Too many points, or points too far from the first, go to the
// even-odd fill unmoved.
std::vector<Vec2> fill_glyph_outlines(const std::vector<std::vector<Vec2>>& contours) {
  const auto first = std::find_if(contours.begin(), contours.end(), [](const auto& c) { return !c.empty(); });
  if (first == contours.end()) return {};
  const Vec2 r = first->front();
  std::size_t total = 0;
  bool near = r.is_finite();
  for (const auto& c : contours) {
    total += c.size();
    for (const Vec2 p : c) {
      if (!p.is_finite() || std::fabs(p.x - r.x) > kGlyphMaxCoordinate || std::fabs(p.y - r.y) > kGlyphMaxCoordinate)
        near = false;
    }
  }
  if (total > kGlyphMaxPoints || !near) return geom::fill_rings_even_odd(contours);
  Contours moved;
  moved.reserve(contours.size());
  for (const auto& c : contours) {
    auto& m = moved.emplace_back();
    m.reserve(c.size());
    for (const Vec2 p : c) m.push_back(p - r);
  }
  std::vector<Vec2> triangles = fill_glyph_outlines_tessellated(moved);
  for (Vec2& p : triangles) p = p + r;
  return triangles;
}

}  // namespace vorn::render
