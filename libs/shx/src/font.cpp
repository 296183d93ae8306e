// Reading SHX shape, big-font and Unicode font files.
#include "vorn/shx/font.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vorn::shx {

namespace {

// Recognizes one of the three SHX layouts by its header and indexes where each shape's program
// lies. load_shx_font sets the kind, walks that layout's index and passes each byte range to
// record_shape, which stores offsets for a shape or hands record number 0 to read_font_info. The
// offsets refer to the input, so they hold for shape_bytes once finish_shx_font has copied the
// whole input unchanged. Headers and tables that do not fit are errors, while a damaged record
// costs just itself or the records after it.
constexpr std::string_view kShapes10 = "AutoCAD-86 shapes 1.0\r\n\x1A";
constexpr std::string_view kShapes11 = "AutoCAD-86 shapes 1.1\r\n\x1A";
constexpr std::string_view kBigFont = "AutoCAD-86 bigfont 1.0\r\n\x1A";
constexpr std::string_view kUniFont = "AutoCAD-86 unifont 1.0\r\n\x1A";
constexpr std::size_t kMaxEscapeRanges = 256;

struct Reader {
  std::span<const unsigned char> data;
  // Reads the low byte first, so 41 01 gives 0x0141. There is no bounds check here: the caller
  // must have proved that the last byte read lies inside data.
  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(data[at] | (static_cast<std::uint16_t>(data[at + 1]) << 8));
  }
  std::uint32_t u32(std::size_t at) const {
    // Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 as a
    // plain int would reach the sign bit.
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) | (static_cast<std::uint32_t>(data[at + 3]) << 24);
  }
  bool starts_with(std::string_view header) const {
    return data.size() >= header.size() && std::memcmp(data.data(), header.data(), header.size()) == 0;
  }
};

// Takes the information bytes by position, and a missing byte leaves its field at the default. The
// font's kind must be set before the call, since the meaning of the fourth byte depends on it.
void read_font_info(ShxFont& font, std::span<const unsigned char> name, std::span<const unsigned char> info) {
  font.font_info_seen = true;
  font.name.clear();
  // The limit counts input bytes, before those from 0x80 up grow to two bytes each.
  const std::size_t n = std::min<std::size_t>(name.size(), 255);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = name[i];
    // Each byte is the Latin-1 character of the same value.
    if (b < 0x80) {
      font.name.push_back(static_cast<char>(b));
    } else {
      // Two-byte UTF-8: 0xE9 becomes 0xC3 0xA9.
      font.name.push_back(static_cast<char>(0xC0 | (b >> 6)));
      font.name.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  if (!info.empty()) font.above = info[0];
  if (info.size() > 1) font.below = info[1];
  if (info.size() > 2) font.vertical = info[2] == 2;
  if (info.size() > 3) {
    if (font.kind == ShxFontKind::BigFont) {
      // The fourth byte is a width only when a fifth byte exists and the second is 0. So 8, 0, 0,
      // 10, 0 gives width 10, while 8, 1, 0, 10, 0 leaves it 0 and finish_shx_font puts 8 there.
      if (info.size() >= 5 && info[1] == 0) font.width = info[3];
    } else if (font.kind == ShxFontKind::UniFont) {
      font.encoding = info[3];
    }
  }
}

void record_shape(ShxFont& font, std::span<const unsigned char> data, std::uint16_t number, std::size_t start,
                  std::size_t end) {
  const std::size_t n = data.size();
  if (end < start || end > n || start == end) return;
  const auto* first = data.data() + start;
  const auto* nul = static_cast<const unsigned char*>(std::memchr(first, 0, end - start));
  // The NUL separates the name from the program, so a record without one is dropped.
  if (nul == nullptr) return;
  const std::size_t nul_pos = static_cast<std::size_t>(nul - data.data());
  if (number != 0) {
    // try_emplace keeps the first record of a repeated number. The 32-bit offsets cannot truncate
    // because load_shx_font caps the input at kMaxShxFileBytes.
    font.shapes.try_emplace(number, ShapeRecord{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(nul_pos),
                                                static_cast<std::uint32_t>(nul_pos + 1),
                                                static_cast<std::uint32_t>(end)});
    return;
  }
  // The first information record wins, and later ones with number 0 are ignored.
  if (font.font_info_seen) return;
  read_font_info(font, data.subspan(start, nul_pos - start), data.subspan(nul_pos + 1, end - nul_pos - 1));
}

// The last step of loading: a font needs at least one shape; without its own
// width the cell height serves; the font keeps its own copy of the file.
std::optional<ShxLoadError> finish_shx_font(ShxFont& font, std::span<const unsigned char> data) {
  if (font.shapes.empty()) return ShxLoadError::NoShapes;
  if (!(font.width > 0.0)) font.width = font.above;
  font.bytes.assign(data.begin(), data.end());
  return std::nullopt;
}

}  // namespace

// The span points into the font's own bytes and is valid as long as the font lives. An empty span
// is a shape without program bytes, which differs from no value for an unknown number.
std::optional<std::span<const unsigned char>> ShxFont::shape_bytes(std::uint16_t number) const {
  if (shapes.empty()) return std::nullopt;
  const auto it = shapes.find(number);
  if (it == shapes.end()) return std::nullopt;
  const ShapeRecord& r = it->second;
  if (r.data_start > r.data_end || r.data_end > bytes.size()) return std::nullopt;
  return std::span<const unsigned char>(bytes.data() + r.data_start, r.data_end - r.data_start);
}

Result<std::unique_ptr<ShxFont>, ShxLoadError> load_shx_font(std::span<const unsigned char> data) {
  const std::size_t n = data.size();
  if (n > kMaxShxFileBytes) return ShxLoadError::TooLarge;
  if (n < 24) return ShxLoadError::NotShx;
  auto font = std::make_unique<ShxFont>();
  const Reader r{data};
  if (r.starts_with(kShapes10) || r.starts_with(kShapes11)) {
    font->kind = ShxFontKind::Shapes;
    // The count occupies bytes 28 and 29, so 30 bytes are the least that can be read.
    if (n <= 29) return ShxLoadError::Truncated;
    const std::size_t count = r.u16(28);
    if (30 + 4 * count > n) return ShxLoadError::Truncated;
    // Records follow the index back to back and the index holds just lengths, so each start is the
    // sum of the lengths before it.
    std::size_t p = 30 + 4 * count;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint16_t number = r.u16(30 + 4 * i);
      const std::size_t end = p + r.u16(32 + 4 * i);
      // Later records are located through this one, so the walk ends here and keeps the shapes
      // already recorded.
      if (end > n) break;
      record_shape(*font, data, number, p, end);
      p = end;
    }
  } else if (n == 24) {
    return ShxLoadError::NotShx;
  } else if (r.starts_with(kBigFont)) {
    font->kind = ShxFontKind::BigFont;
    if (n <= 30) return ShxLoadError::Truncated;
    const std::size_t ranges = r.u16(29);
    if (ranges > kMaxEscapeRanges) return ShxLoadError::TooLarge;
    if (31 + 4 * ranges > n) return ShxLoadError::Truncated;
    for (std::size_t i = 0; i < ranges; ++i) {
      const std::uint16_t a = r.u16(31 + 4 * i);
      const std::uint16_t b = r.u16(33 + 4 * i);
      // A range may be stored reversed: 0xFE, 0x81 becomes 0x81 to 0xFE.
      font->escape_ranges.push_back({std::min(a, b), std::max(a, b)});
    }
    const std::size_t q = 31 + 4 * ranges;
    const std::size_t count_a = r.u16(25);
    const std::size_t count_b = r.u16(27);
    std::size_t count = 0;
    // The second count is preferred and the first is tried when the index it implies overruns the
    // file. With one escape range q is 35, so in a 47-byte file a second count of 500 needs 4035
    // bytes and a first count of 1 needs 43.
    if (q + 8 * count_b <= n)
      count = count_b;
    else if (q + 8 * count_a <= n)
      count = count_a;
    else
      return ShxLoadError::Truncated;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = q + 8 * i;
      const std::uint16_t number = r.u16(at);
      const std::size_t length = r.u16(at + 2);
      const std::size_t offset = r.u32(at + 4);
      // Entries carry their own offsets, so a bad one is passed over without losing those after
      // it.
      if (length == 0 || offset + length > n) continue;
      record_shape(*font, data, number, offset, offset + length);
    }
  } else if (r.starts_with(kUniFont)) {
    font->kind = ShxFontKind::UniFont;
    if (n <= 30) return ShxLoadError::Truncated;
    const std::uint32_t records = r.u32(25);
    const std::size_t info_length = r.u16(29);
    if (31 + info_length > n) return ShxLoadError::Truncated;
    const auto block = data.subspan(31, info_length);
    const auto* nul = static_cast<const unsigned char*>(std::memchr(block.data(), 0, block.size()));
    const std::size_t name_length = nul == nullptr ? block.size() : static_cast<std::size_t>(nul - block.data());
    // Without a NUL the block is all name and the information fields keep their defaults.
    const auto info = nul == nullptr ? std::span<const unsigned char>{} : block.subspan(name_length + 1);
    read_font_info(*font, block.subspan(0, name_length), info);
    std::size_t p = 31 + info_length;
    // The stored count includes the information block, so counting starts at 1 and a count of 2
    // reads one shape.
    for (std::uint32_t i = 1; i < records; ++i) {
      if (p + 4 > n) break;
      const std::uint16_t number = r.u16(p);
      const std::size_t end = p + 4 + r.u16(p + 2);
      if (end > n) break;
      record_shape(*font, data, number, p + 4, end);
      p = end;
    }
  } else {
    return ShxLoadError::NotShx;
  }
  if (const auto error = finish_shx_font(*font, data)) return *error;
  return font;
}

Result<std::unique_ptr<ShxFont>, ShxLoadError> ShxFont::from_bytes(std::span<const unsigned char> data) {
  return load_shx_font(data);
}

}  // namespace vorn::shx
