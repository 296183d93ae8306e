// The properties every entity has (EntityCommon, with its rarely set part
// EntityExtras) and the small records they use: transparency, annotation
// scales and offsets, kept DXF groups.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/color/color.h"
#include "vorn/doc/handle.h"
#include "vorn/doc/lineweight.h"
#include "vorn/doc/shared_name.h"
#include "vorn/geom/vec.h"

namespace vorn::doc {

using color::Color;
using color::ColorKind;
using color::Rgb;
using geom::Point3;
using geom::Vec2;

// Transparency: by layer, by block, or a percentage 0 to 90 (0 = opaque).
struct Transparency {
  enum class Kind : std::uint8_t { ByLayer = 0, ByBlock = 1, Percent = 2 };

  Kind kind = Kind::ByLayer;
  std::uint8_t percent = 0;  // meaningful for Kind::Percent only

  static constexpr Transparency by_layer() { return {Kind::ByLayer, 0}; }
  static constexpr Transparency by_block() { return {Kind::ByBlock, 0}; }
  static constexpr Transparency percentage(std::uint8_t p) { return {Kind::Percent, p}; }

  friend constexpr bool operator==(const Transparency& a, const Transparency& b) {
    return a.kind == b.kind && (a.kind != Kind::Percent || a.percent == b.percent);
  }
};

// An annotation scale: its ratio is drawing_units / paper_units (JSON names
// "name", "paperUnits", "drawingUnits").
struct AnnoScale {
  std::string name;
  double paper_units = 1.0;
  double drawing_units = 1.0;

  friend bool operator==(const AnnoScale&, const AnnoScale&) = default;
};

// A shift of an annotative entity's position at the scale it names.
struct AnnoOffset {
  std::string scale;
  Vec2 offset;

  friend bool operator==(const AnnoOffset&, const AnnoOffset&) = default;
};

// One kept DXF group: the value text as read and the group code.
struct RawGroup {
  std::string text;
  std::int32_t code = 0;

  friend bool operator==(const RawGroup&, const RawGroup&) = default;
};

// The properties that most records leave at their defaults: the plot style,
// annotation scales and offsets, extended data, thickness and extrusion.
struct EntityExtras {
  SharedName plot_style = SharedName::by_layer();
  std::vector<AnnoScale> annotation_scales;
  std::vector<AnnoOffset> annotation_offsets;
  std::vector<RawGroup> xdata;
  double thickness = 0.0;
  Point3 extrusion{0.0, 0.0, 1.0};

  friend bool operator==(const EntityExtras&, const EntityExtras&) = default;
};

// The properties every entity has. The member initialisers are the defaults.
// Names are shared texts; the rarely set properties (EntityExtras) live behind
// one pointer that stays null while they all hold their defaults, so the
// common part of a record stays small. Setters given a default value on a
// record without extras allocate nothing. Copies are deep; equality compares
// values (null extras equal default ones).
struct EntityCommon {
  SharedName layer = SharedName::zero();
  SharedName linetype = SharedName::by_layer();
  double linetype_scale = 1.0;
  Lineweight lineweight = Lineweight::by_layer();
  Color color = Color::by_layer();
  Transparency transparency = Transparency::by_layer();
  bool visible = true;

  EntityCommon() = default;
  EntityCommon(const EntityCommon& other)
      : layer(other.layer),
        linetype(other.linetype),
        linetype_scale(other.linetype_scale),
        lineweight(other.lineweight),
        color(other.color),
        transparency(other.transparency),
        visible(other.visible),
        m_extras(other.m_extras ? std::make_unique<EntityExtras>(*other.m_extras) : nullptr) {}
  EntityCommon(EntityCommon&&) noexcept = default;
  EntityCommon& operator=(const EntityCommon& other) {
    if (this != &other) *this = EntityCommon(other);
    return *this;
  }
  EntityCommon& operator=(EntityCommon&&) noexcept = default;
  ~EntityCommon() = default;

  // The rarely set properties (the defaults when none were set).
  const EntityExtras& extras() const noexcept { return m_extras ? *m_extras : default_extras(); }
  // Writable rare properties; allocates them on first use.
  EntityExtras& extras_mut() {
    if (!m_extras) m_extras = std::make_unique<EntityExtras>();
    return *m_extras;
  }
  bool has_extras() const noexcept { return m_extras != nullptr; }

  const SharedName& plot_style() const noexcept { return extras().plot_style; }
  void set_plot_style(SharedName name) {
    if (m_extras || name != SharedName::by_layer()) extras_mut().plot_style = std::move(name);
  }
  const std::vector<AnnoScale>& annotation_scales() const noexcept { return extras().annotation_scales; }
  std::vector<AnnoScale>& annotation_scales_mut() { return extras_mut().annotation_scales; }
  void set_annotation_scales(std::vector<AnnoScale> scales) {
    if (m_extras || !scales.empty()) extras_mut().annotation_scales = std::move(scales);
  }
  const std::vector<AnnoOffset>& annotation_offsets() const noexcept { return extras().annotation_offsets; }
  std::vector<AnnoOffset>& annotation_offsets_mut() { return extras_mut().annotation_offsets; }
  void set_annotation_offsets(std::vector<AnnoOffset> offsets) {
    if (m_extras || !offsets.empty()) extras_mut().annotation_offsets = std::move(offsets);
  }
  const std::vector<RawGroup>& xdata() const noexcept { return extras().xdata; }
  std::vector<RawGroup>& xdata_mut() { return extras_mut().xdata; }
  void set_xdata(std::vector<RawGroup> groups) {
    if (m_extras || !groups.empty()) extras_mut().xdata = std::move(groups);
  }
  double thickness() const noexcept { return extras().thickness; }
  void set_thickness(double value) {
    if (m_extras || !same_bits(value, 0.0)) extras_mut().thickness = value;
  }
  const Point3& extrusion() const noexcept { return extras().extrusion; }
  void set_extrusion(const Point3& normal) {
    if (m_extras || !same_bits(normal.x, 0.0) || !same_bits(normal.y, 0.0) || !same_bits(normal.z, 1.0))
      extras_mut().extrusion = normal;
  }

  friend bool operator==(const EntityCommon& a, const EntityCommon& b) {
    return a.layer == b.layer && a.linetype == b.linetype && a.linetype_scale == b.linetype_scale &&
           a.lineweight == b.lineweight && a.color == b.color && a.transparency == b.transparency &&
           a.visible == b.visible && (a.m_extras == b.m_extras || a.extras() == b.extras());
  }

 private:
  // Exact comparison, so -0.0 and NaN values are kept as given.
  static bool same_bits(double a, double b) noexcept {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  }
  static const EntityExtras& default_extras() noexcept {
    static const EntityExtras none;
    return none;
  }

  std::unique_ptr<EntityExtras> m_extras;
};
static_assert(sizeof(EntityCommon) <= 48, "EntityCommon grew: keep rare data behind EntityExtras");

}  // namespace vorn::doc
