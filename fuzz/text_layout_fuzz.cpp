// Lays arbitrary drawing text out: the inline formatting codes of multi-line text
// (simple and paragraph paths, wrapping, columns), single-line placement and the
// two text decoders. The first bytes choose the box width, attachment and columns.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorn/fonts/special_codes.h"
#include "vorn/fonts/text_layout.h"
#include "vorn/fonts/text_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 65536) return 0;
  const std::uint8_t mode = data[0];
  const std::uint8_t attachment = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  vorn::fonts::TextLayoutParams params;
  params.font = vorn::fonts::StyleFont::stroke();
  params.height = 1.0 + (data[2] % 8);
  params.box_width = (mode & 1) != 0 ? 5.0 + (data[2] % 50) : 0.0;
  params.attachment = attachment;
  params.rotation = (mode & 2) != 0 ? 0.5 : 0.0;
  params.exact_line_spacing = mode & 4;
  if ((mode & 8) != 0) {
    vorn::fonts::ColumnSpec columns;
    columns.count = 1 + (data[2] % 4);
    columns.gutter = 1.0;
    columns.default_height = 3.0 + (data[2] % 7);
    columns.kind = (mode >> 4) & 1;
    columns.reversed = (mode >> 5) & 1;
    params.columns = columns;
  }
  (void)vorn::fonts::layout_text(text, params);
  vorn::fonts::TextLineParams line;
  line.height = params.height;
  line.halign = static_cast<vorn::fonts::TextHAlign>(attachment % 6);
  line.valign = static_cast<vorn::fonts::TextVAlign>(attachment % 4);
  line.second_point = vorn::geom::Vec2{10.0, 1.0};
  (void)vorn::fonts::layout_text_line(params.font, text, line);
  (void)vorn::fonts::decode_code_escapes(text);
  (void)vorn::fonts::decode_special_codes(text);
  return 0;
}
