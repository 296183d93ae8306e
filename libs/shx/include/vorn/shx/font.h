// SHX shape fonts: ordinary shape fonts, big fonts (two-byte Asian codes) and
// Unicode fonts read from bytes into one immutable type that keeps the file
// and an index from shape number to the shape's bytes. Shapes are decoded
// only when drawn (shape.h). Damage after the header is tolerated.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "vorn/base/result.h"

namespace vorn::shx {

enum class ShxFontKind : std::uint8_t { Shapes = 0, BigFont = 1, UniFont = 2 };

struct ShapeRecord {
  std::uint32_t name_start = 0;
  std::uint32_t name_end = 0;  // first NUL of the record
  std::uint32_t data_start = 0;
  std::uint32_t data_end = 0;
};

struct EscapeRange {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
};

enum class ShxLoadError : std::uint8_t { NotShx, Truncated, TooLarge, NoShapes };

constexpr std::size_t kMaxShxFileBytes = 33554432;  // 32 MiB

struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};
using ShapePolyline = std::vector<Point>;

// One interpreted shape in shape units.
struct ShxGlyph {
  std::vector<ShapePolyline> polylines;
  Point end;  // x: horizontal advance, y: vertical advance
};
using ShxGlyphRef = std::shared_ptr<const ShxGlyph>;

// Per-font cache of interpreted shapes, keyed by (shape number, vertical byte).
struct GlyphCache {
  mutable std::shared_mutex lock;
  std::unordered_map<std::uint32_t, ShxGlyphRef> map;  // none records a failed shape
  std::uint64_t point_total = 0;
};

struct HebrewProbe {
  bool iso = false;
  bool dos = false;
};

struct ShxFont {
  std::string name;  // Latin-1 name bytes as characters, at most 255
  std::vector<EscapeRange> escape_ranges;
  std::vector<unsigned char> bytes;
  std::unordered_map<std::uint16_t, ShapeRecord> shapes;
  double above = 0.0;
  double below = 0.0;
  double width = 0.0;
  bool font_info_seen = false;
  bool vertical = false;
  ShxFontKind kind = ShxFontKind::Shapes;
  std::uint8_t encoding = 0;

  // Caches owned by the text placement; mutable because the font is shared immutable.
  mutable GlyphCache glyph_cache;
  mutable std::once_flag hebrew_once;
  mutable HebrewProbe hebrew;

  ShxFont() = default;
  ShxFont(const ShxFont&) = delete;
  ShxFont& operator=(const ShxFont&) = delete;

  static Result<std::unique_ptr<ShxFont>, ShxLoadError> from_bytes(std::span<const unsigned char> data);
  std::optional<std::span<const unsigned char>> shape_bytes(std::uint16_t number) const;
  bool has_shape(std::uint16_t number) const { return number != 0 && shapes.contains(number); }
};

Result<std::unique_ptr<ShxFont>, ShxLoadError> load_shx_font(std::span<const unsigned char> data);

}  // namespace vorn::shx
