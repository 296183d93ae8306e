/*
 * Holds the scene's list handling: the colour an item is shown in, the growth of bounds, the
 * lookup of an item's points, a warning list without duplicates, and the merging of one scene into
 * another. Items own no points; they refer to ranges in two shared pools, and glyphs refer to
 * items by index. Merging therefore appends pools and lists while shifting those references by the
 * sizes the target had before.
 */
#include "vorn/render/scene.h"

#include <algorithm>
#include <cmath>

namespace vorn::render {
namespace {

// Scales the distance from mid grey 128 by f, so a smaller f pulls the channel towards grey: 255
// at 0.5 gives 191.5, rounded to 192, and 0 gives 64.
std::uint8_t fade_channel(std::uint8_t c, double f) {
  const double v = std::round((static_cast<double>(c) - 128.0) * f + 128.0);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Gives NaN only when both are NaN, so a NaN side never wipes out a known limit.
double min_ignoring_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}
double max_ignoring_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

}  // namespace

std::uint32_t SceneItem::display_color(const SceneItem& item, std::uint32_t background) {
  std::uint8_t r = item.rgb[0];
  std::uint8_t g = item.rgb[1];
  std::uint8_t b = item.rgb[2];
  // Contrast items ignore their own rgb and turn white on a dark background, black on a light one.
  // The background holds red in its lowest byte, and the result is packed the same way.
  if (item.contrast == 1) {
    const double br = background & 0xFFu;
    const double bg = (background >> 8) & 0xFFu;
    const double bb = (background >> 16) & 0xFFu;
    const double luminance = (0.2126 * br + 0.7152 * bg + 0.0722 * bb) / 255.0;
    const std::uint8_t v = luminance < 0.5 ? 255 : 0;
    r = g = b = v;
  }
  const double f = std::min<double>(item.intensity, 100) / 100.0;
  r = fade_channel(r, f);
  g = fade_channel(g, f);
  b = fade_channel(b, f);
  return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16);
}

void SceneBounds::unite(const SceneBounds& other) {
  min_x = min_ignoring_nan(min_x, other.min_x);
  min_y = min_ignoring_nan(min_y, other.min_y);
  max_x = max_ignoring_nan(max_x, other.max_x);
  max_y = max_ignoring_nan(max_y, other.max_y);
}

std::span<const Vec2> Scene::item_points(const SceneItem& item) const {
  const std::vector<Vec2>& pool = item.uses_fill_pool() ? fill_points : points;
  // Added in 64 bits, since a 32-bit sum could wrap and pass the check; a range past the pool's
  // end gives an empty span.
  const std::uint64_t end = std::uint64_t{item.first} + item.count;
  if (end > pool.size()) return {};
  return std::span<const Vec2>(pool.data() + item.first, item.count);
}

SceneWarnings::SceneWarnings(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts) add(text);
}

SceneWarnings& SceneWarnings::operator=(std::initializer_list<std::string> texts) {
  clear();
  for (const std::string& text : texts) add(text);
  return *this;
}

SceneWarnings& SceneWarnings::operator=(std::vector<std::string> texts) {
  clear();
  for (std::string& text : texts) add(std::move(text));
  return *this;
}

bool SceneWarnings::add(std::string text) {
  // A scan of the list per warning would be quadratic in the number of
  // distinct warnings (one per missing arrow block or image name of a file).
  const std::hash<std::string> hash;
  // Only a moved-from list can differ from its index; it is indexed afresh.
  if (m_index.size() != m_texts.size()) {
    m_index.clear();
    for (std::size_t i = 0; i < m_texts.size(); ++i) m_index.emplace(hash(m_texts[i]), i);
  }
  const std::size_t key = hash(text);
  const auto [first, last] = m_index.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (it->second < m_texts.size() && m_texts[it->second] == text) return false;
  // The position is the list's size before the push, so the index entry has to be made first.
  m_index.emplace(key, m_texts.size());
  m_texts.push_back(std::move(text));
  return true;
}

void SceneWarnings::clear() {
  m_texts.clear();
  m_index.clear();
}

std::vector<std::string> SceneWarnings::release() {
  std::vector<std::string> texts = std::move(m_texts);
  // The index still holds the old positions after the move, so both are emptied together.
  clear();
  return texts;
}

void Scene::add_warning(std::string text) { warnings.add(std::move(text)); }

// The bases are the target's pool sizes from before its pools grow, so this has to run ahead of
// the appends in merge. With 40 points in the target, an item starting at 5 ends up starting at
// 45.
void Scene::append_items_rebased(std::span<const SceneItem> other_items, Scene& target, std::uint32_t points_base,
                                 std::uint32_t fill_points_base, std::uint32_t images_base) {
  for (SceneItem item : other_items) {
    if (item.kind == SceneItemKind::Image) {
      // Saturates at the largest index instead of wrapping round to another image.
      const std::uint64_t sum = std::uint64_t{item.image} + images_base;
      item.image = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
    }
    item.first += item.uses_fill_pool() ? fill_points_base : points_base;
    target.items.push_back(item);
  }
}

void Scene::merge(Scene& target, Scene&& other) {
  // Styles are matched to items by position. A target with 3 items and no styles is padded to 3
  // first, so that the styles appended below begin at item 3.
  if (!other.line_styles.empty() && target.line_styles.size() < target.items.size())
    target.line_styles.resize(target.items.size());
  const auto items_before = static_cast<std::uint32_t>(target.items.size());
  // No exact reserve here: a sheet merges many batches into one scene, and an exact
  // reservation per merge would reallocate the lists every time instead of growing them geometrically.
  append_items_rebased(other.items, target, static_cast<std::uint32_t>(target.points.size()),
                       static_cast<std::uint32_t>(target.fill_points.size()),
                       static_cast<std::uint32_t>(target.images.size()));
  if (target.images.empty()) {
    target.images = std::move(other.images);
  } else {
    target.images.insert(target.images.end(), std::make_move_iterator(other.images.begin()),
                         std::make_move_iterator(other.images.end()));
  }
  target.points.insert(target.points.end(), other.points.begin(), other.points.end());
  target.fill_points.insert(target.fill_points.end(), other.fill_points.begin(), other.fill_points.end());
  target.item_layers.insert(target.item_layers.end(), other.item_layers.begin(), other.item_layers.end());
  for (SceneGlyph& glyph : other.glyphs) {
    // The two marker values are not item indexes and must pass unshifted.
    if (glyph.item != kGlyphUnlinked && glyph.item != kGlyphNoItem) glyph.item += items_before;
    target.glyphs.push_back(std::move(glyph));
  }
  target.line_styles.insert(target.line_styles.end(), other.line_styles.begin(), other.line_styles.end());
  if (other.bounds.valid()) {
    if (target.bounds.valid()) {
      target.bounds.unite(other.bounds);
    } else {
      target.bounds = other.bounds;
    }
  }
  const std::uint64_t sum = target.nested_records + other.nested_records;
  // Unsigned overflow shows as a sum below its first term; the count then sticks at the maximum.
  target.nested_records = sum < target.nested_records ? ~std::uint64_t{0} : sum;
  target.truncated = target.truncated || other.truncated;
  // Equal texts are dropped here too, so a build split into parallel batches
  // lists each substitution once, as a sequential build does.
  for (std::string& w : other.warnings.release()) target.add_warning(std::move(w));
  other = Scene{};
}

}  // namespace vorn::render
