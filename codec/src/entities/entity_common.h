// The common data at the start of every codec entity record, and the small
// value types that the entity records and the entity interface share.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cad_color.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "support/extended_data.h"

namespace kestrand {

// A two-dimensional point or vector (clip boundaries, hatch edges, seed points).
struct Point2d {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point2d&, const Point2d&) = default;
};

// Result of the bounding-box operation. Kinds without geometry answer the zero box.
struct BoundingBox {
  Vector3 min;
  Vector3 max;
  friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

// Options of the text-aware matrix and mirror operations. `text_width` is the
// run width of a one-line text when the caller knows it; `mirror_text` asks for
// text mirrored with the geometry (otherwise it is kept readable);
// `mirror_hatch_pattern` asks for a hatch pattern mirrored with its boundary.
struct TextMirrorOptions {
  std::optional<double> text_width;
  bool mirror_text = false;
  bool mirror_hatch_pattern = false;
};

// Entity transparency: a kind byte and an amount byte (0 opaque, 255 fully
// transparent) that counts only for the explicit kind.
struct CadTransparency {
  enum class Kind : std::uint8_t { ByLayer = 0, ByBlock = 1, Value = 2 };
  Kind kind = Kind::ByLayer;
  std::uint8_t amount = 0;

  static constexpr CadTransparency by_layer() { return {Kind::ByLayer, 0}; }
  static constexpr CadTransparency by_block() { return {Kind::ByBlock, 0}; }
  static constexpr CadTransparency value(std::uint8_t amount) { return {Kind::Value, amount}; }

  // DXF group 440: top byte 1 is ByBlock, 2 or 3 an explicit alpha in the low
  // byte, anything else ByLayer.
  static constexpr CadTransparency from_dxf(std::int32_t raw) {
    const auto bits = static_cast<std::uint32_t>(raw);
    const std::uint32_t top = bits >> 24;
    if (top == 1) return by_block();
    if (top == 2 || top == 3) return value(static_cast<std::uint8_t>(255u - (bits & 0xFFu)));
    return by_layer();
  }
  // The group 440 value to write; none for ByLayer, which is not written.
  constexpr std::optional<std::int32_t> to_dxf() const {
    switch (kind) {
      case Kind::ByLayer: return std::nullopt;
      case Kind::ByBlock: return 0x01000000;
      case Kind::Value: return static_cast<std::int32_t>(0x02000000u | (255u - amount));
    }
    return std::nullopt;
  }

  friend bool operator==(const CadTransparency&, const CadTransparency&) = default;
};

// Derived geometry of an entity. What it holds is the business of whoever fills
// it; the entity model only shares it between copies and releases it whenever
// the entity's geometry changes.
struct CachedGeometry {
  virtual ~CachedGeometry() = default;
};

// An entity record as read from a DWG file (the record body without its size
// and CRC), kept so that an unchanged entity can be written back byte for byte.
struct SourceRecord {
  std::vector<std::uint8_t> data;
  std::uint64_t handle_stream_bits = 0;
  std::uint8_t version = 0;  // DwgVersion of the file the bytes came from
};

// A DWG-side record that the entity model keeps and copies without reading it.
struct AuxiliaryRecord {
  struct Entry {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::vector<Entry> entries;
  std::int16_t value = 0;
  std::uint8_t flag = 0;
  friend bool operator==(const AuxiliaryRecord&, const AuxiliaryRecord&) = default;
};

// The properties every entity shares. A default-constructed value is the
// common data every new entity starts from: handle 0, owner 0, layer "0", an
// empty linetype (ByLayer), linetype scale 1.0, colour, line weight and
// transparency ByLayer, visible, no optional member set, no cached geometry.
// Copying deep-copies every member except the two shared references
// (`raw_record` and `cached_geometry`), whose reference counts go up.
struct CadEntityCommon {
  std::uint64_t handle = 0;
  std::string layer = "0";
  std::optional<std::uint64_t> layer_handle;
  CadColor color = CadColor::by_layer();
  LineWeight line_weight = LineWeight::by_layer();
  std::string linetype;
  std::optional<std::uint64_t> linetype_handle;
  double linetype_scale = 1.0;
  CadTransparency transparency;
  std::optional<std::string> color_name;
  bool invisible = false;
  ExtendedData extended_data;
  std::optional<std::vector<std::uint8_t>> proxy_graphics;
  std::vector<std::uint64_t> reactors;
  std::optional<std::uint64_t> extension_dictionary;
  std::uint64_t owner_handle = 0;
  std::optional<std::uint64_t> color_handle;
  std::optional<std::uint64_t> full_visual_style;
  std::optional<std::uint64_t> face_visual_style;
  std::optional<std::uint64_t> edge_visual_style;
  std::uint8_t material_flags = 0;
  std::optional<std::uint64_t> material_handle;
  std::uint8_t shadow_flags = 0;
  std::uint8_t plot_style_flags = 0;
  std::optional<AuxiliaryRecord> auxiliary_record;
  // Space of the entity: 1 paper space; none lets the writers derive it.
  std::optional<std::uint8_t> entity_mode;
  std::optional<std::uint64_t> plot_style_handle;
  std::uint8_t reserved_flag = 0;
  // The preserved DWG record of an entity read from DWG; the document drops it
  // whenever the entity is changed, so the DWG writer encodes it anew.
  std::shared_ptr<const SourceRecord> raw_record;
  std::shared_ptr<const CachedGeometry> cached_geometry;

  // Drops this entity's reference to its derived geometry.
  void release_cached_geometry() { cached_geometry.reset(); }

  // DXF group 348: fills the first visual-style handle that is still unset; a
  // fourth one is ignored.
  void add_visual_style_handle(std::uint64_t handle);
};

}  // namespace kestrand
