// The properties every entity has (EntityCommon) and the small records they
// use: transparency, annotation scales and offsets, kept DXF groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/color/color.h"
#include "vorn/doc/compact_list.h"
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

// The properties every entity has. The member initialisers are the defaults.
// Names are shared texts and the rarely filled lists one pointer each, so the
// common part of a record stays small.
struct EntityCommon {
  SharedName layer = SharedName::zero();
  SharedName linetype = SharedName::by_layer();
  SharedName plot_style = SharedName::by_layer();
  CompactList<AnnoScale> annotation_scales;
  CompactList<AnnoOffset> annotation_offsets;
  CompactList<RawGroup> xdata;
  double linetype_scale = 1.0;
  double thickness = 0.0;
  Point3 extrusion{0.0, 0.0, 1.0};
  Lineweight lineweight = Lineweight::by_layer();
  Color color = Color::by_layer();
  Transparency transparency = Transparency::by_layer();
  bool visible = true;

  friend bool operator==(const EntityCommon&, const EntityCommon&) = default;
};
static_assert(sizeof(EntityCommon) <= 104, "EntityCommon grew: keep rare data behind a pointer");

}  // namespace vorn::doc
