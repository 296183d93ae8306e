// SceneBuilder: the only way builders add geometry to a scene. It transforms
// points into sheet coordinates, grows the bounds, charges the shared vertex
// budget, maps colours and lineweights through the plot-style table in force
// and records plot-style line styles. Also the entity context every record is
// drawn in and the colour helpers shared between builders.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vorn/base/text.h"

#include "vorn/doc/drawing.h"
#include "vorn/doc/linetype.h"
#include "vorn/doc/plot_style.h"
#include "vorn/geom/affine.h"
#include "vorn/render/build.h"
#include "vorn/render/scene.h"

namespace vorn::render {

using color::Color;
using color::Rgb;
using geom::Affine2;

inline constexpr std::uint64_t kNestedRecordLimit = 2'000'000;
inline constexpr std::uint64_t kMaxNestingDepth = 16;
inline constexpr std::uint64_t kFlattenBudget = 4'000'000;

// The colour an item is pushed with: contrast flag, RGB and the colour index
// it came from (0 for a true colour). Kept as fields rather than one packed word:
// the value never leaves the builders, and an item stores the contrast flag and
// RGB as fields of its own.
struct ItemColor {
  Rgb rgb;
  bool contrast = false;
  std::uint8_t aci = 0;
  friend bool operator==(const ItemColor&, const ItemColor&) = default;
};

ItemColor aci_item_color(std::uint8_t index);

// A viewport's frozen layers and layer colour overrides by name, ASCII case
// ignored (the first override of a name holds). Built once per viewport so that
// each entity drawn in it costs one look-up, not a scan of the viewport's lists.
// The names point into the viewport's lists, which outlive the build.
using FrozenLayerSet = std::unordered_set<std::string_view, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual>;
using LayerColorMap = std::unordered_map<std::string_view, Color, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual>;
struct ViewportLayers {
  FrozenLayerSet frozen;
  LayerColorMap colors;

  static ViewportLayers of(const std::vector<std::string>& frozen_layers,
                           const std::vector<std::pair<std::string, Color>>& color_overrides);
};

// The context a record is drawn in: the transform to sheet coordinates and what
// nested "by block" values resolve to.
struct EntityContext {
  std::optional<double> annotation_scale;
  std::optional<std::uint64_t> block_plot_style;  // what a nested ByBlock plot style resolves to
  std::string block_linetype = "Continuous";
  std::optional<std::string> block_layer;
  const doc::Drawing* drawing = nullptr;
  const FrozenLayerSet* frozen_layers = nullptr;  // layers frozen in the viewport drawn
  const LayerColorMap* layer_colors = nullptr;    // the viewport's layer colour overrides
  Affine2 transform;
  std::uint64_t depth = 0;
  std::uint64_t source = 0;
  double linetype_scale = 1.0;
  const doc::ObjectStore* object_store = nullptr;
  doc::Lineweight block_lineweight = doc::Lineweight::default_weight();
  Color block_colour = Color::index(7);
  std::uint8_t block_transparency = 0;
  std::uint8_t intensity = 100;

  // The scale of the transform: sqrt(|det|), at least 1e-12.
  double scale() const;
};

// Name (ASCII case ignored) -> position of the first item of that name in a
// list of named items: the item a scan of the list would find. The names
// point into the list, which must outlive the index.
using NamePositions = std::unordered_map<std::string_view, std::size_t, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual>;
template <class Items>
NamePositions first_positions_by_name(const Items& items) {
  NamePositions index;
  index.reserve(items.size());
  // emplace keeps the first item of a name.
  for (std::size_t i = 0; i < items.size(); ++i) index.emplace(items[i].name, i);
  return index;
}

// The drawing's table styles by name.
using TableStyleIndex = NamePositions;
TableStyleIndex index_table_styles(const doc::Drawing& drawing);

// The options of one build with the point reference size resolved.
struct BuildContext {
  explicit BuildContext(SceneOptions scene_options) : options(std::move(scene_options)) {}

  SceneOptions options;
  // The table styles of `table_styles_of`, indexed once per build so that each
  // table finds its style in one look-up rather than a scan of the list.
  const doc::Drawing* table_styles_of = nullptr;
  TableStyleIndex table_styles;
};

// One linetype override of a plot style.
struct PlotLinetype {
  enum class Kind : std::uint8_t { None, Solid, Pattern } kind = Kind::None;
  doc::Linetype linetype;
};

struct PreparedPlotStyles {
  std::shared_ptr<const doc::PlotStyleTable> table;
  std::vector<PlotLinetype> linetypes;  // one per style
  // The styles by name, so that each entity's named style is one look-up, not
  // a scan of the table.
  NamePositions by_name;
};

PreparedPlotStyles prepare_plot_styles(const doc::Drawing& drawing, std::shared_ptr<const doc::PlotStyleTable> table);

// The nearest colour index (1..255) to an RGB value; the first of equal distances.
std::uint8_t nearest_aci(Rgb rgb);

// The layer's colour (the context's per-view colours first), or none for an
// unknown layer (none takes the place of a colour of kind 255).
std::optional<Color> layer_color_by_name(const EntityContext& context, std::string_view name);

// The item colour of an entity colour against its layer and block colours.
ItemColor scene_color(Color colour, std::optional<Color> layer, Color block);

class SceneBuilder {
 public:
  SceneBuilder(const BuildContext& context, const doc::Drawing& drawing, std::atomic<std::uint64_t>& vertex_counter,
               std::atomic<std::uint64_t>* nested_counter, const PreparedPlotStyles* plot_styles, std::uint8_t mode);

  // A builder for a sub-scene: same context, counters, plot styles, mode,
  // plot-style selection and transparency; an empty scene that carries this
  // scene's nested-record count.
  SceneBuilder sub_builder() const;

  Scene scene;
  const BuildContext* context;
  const doc::Drawing* drawing;
  std::atomic<std::uint64_t>* vertex_counter;
  std::atomic<std::uint64_t>* nested_counter;
  const PreparedPlotStyles* plot_styles;
  bool plot_style_known = false;
  std::uint64_t plot_style_index = 0;
  std::uint64_t vertex_budget;
  std::uint8_t mode;
  std::uint8_t transparency = 0;

  const SceneOptions& options() const { return context->options; }

  // The budget check of n vertices: false (and the scene marked truncated
  // unless the pool is over its 32-bit limit) when the emission is refused.
  bool charge(std::uint64_t n, bool fill_pool);
  bool budget_spent() const { return vertex_counter->load() >= vertex_budget; }
  // Counts one nested record against the 2,000,000 limit; false when it is passed.
  bool count_nested_record();

  // Appends a polyline item (no budget check, no plot-style mapping).
  void push_polyline(const EntityContext& context, ItemColor colour, std::span<const Vec2> points, float lineweight);
  // The same with an explicit transform and source.
  void push_polyline_with(std::uint64_t source, const Affine2& transform, ItemColor colour,
                          std::span<const Vec2> points, float lineweight);
  void push_hairline(const EntityContext& context, ItemColor colour, std::span<const Vec2> points);
  void push_budgeted_polyline(const EntityContext& context, ItemColor colour, std::span<const Vec2> points,
                              float lineweight);
  void push_point(const EntityContext& context, ItemColor colour, Vec2 point);
  void push_construction_line(const EntityContext& context, ItemColor colour, std::uint8_t flags, Vec2 base,
                              Vec2 direction);
  // Returns whether an item was added.
  bool push_triangles(std::uint64_t source, ItemColor colour, std::span<const Vec2> points,
                      const Affine2& transform);
  // A Triangles item without points that a plot glyph reference fills later
  // (see Scene::place_glyph_fills); `box` is the glyph's fill box on the sheet.
  bool push_glyph_item(std::uint64_t source, ItemColor colour, const SceneBounds& box);
  bool push_image(const EntityContext& context, ItemColor colour, const doc::Image& image, SharedPixels pixels);
  void push_line_style(ItemColor colour);
  std::pair<ItemColor, float> plot_style_for_color(ItemColor colour, float lineweight) const;
  // The selected plot style for a colour, or null.
  const doc::PlotStyle* selected_style(ItemColor colour, std::uint64_t* index = nullptr) const;
  // The plot style's linetype override for a colour.
  const PlotLinetype* plot_style_linetype(ItemColor colour) const;
  // Appends one item that carries the source item's fields with another kind word.
  void push_clipped_piece(const SceneItem& item, SceneItemKind kind, std::uint8_t flags, std::uint32_t image,
                          std::span<const Vec2> points);

 private:
  SceneItem make_item(std::uint64_t source, SceneItemKind kind, ItemColor colour, float lineweight) const;
};

// (known, index) of the entity's named plot style (named tables only).
std::pair<bool, std::uint64_t> entity_plot_style(const PreparedPlotStyles& prepared, const EntityContext& context,
                                                 const doc::EntityCommon& common);

}  // namespace vorn::render
