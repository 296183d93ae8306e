// Embeds one font as a subset: a Type 0 font with Identity-H encoding whose
// character codes are the font's own glyph ids, plus a ToUnicode map.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "qpdf_p.h"
#include "vorn/pdf/document.h"

namespace vorn::pdf {

struct FontToEmbed {
  std::span<const std::uint8_t> bytes;
  std::uint32_t face_index = 0;
  std::map<std::uint32_t, std::string> glyphs;  // glyph id -> UTF-8 text
  std::uint32_t serial = 0;                     // distinguishes the subset tags of a document
};

// Fills `type0` (an indirect dictionary) with the font.
Result<void, PdfError> embed_font(QPDF& pdf, const FontToEmbed& font, QPDFObjectHandle type0);

// The ToUnicode CMap text for the glyphs (entries without text are left out).
std::string to_unicode_cmap(const std::map<std::uint32_t, std::string>& glyphs);

}  // namespace vorn::pdf
