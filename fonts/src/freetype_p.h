// Opening outline faces with FreeType: one library and a small face cache per
// thread (FreeType objects are not shared between threads).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <string>
#include <vector>

#include "vorn/fonts/font_face.h"

namespace vorn::fonts::detail {

// The face opened on this thread, or null when the bytes do not parse as face `index`.
FT_Face open_ft_face(const FontFace& face);
// Scale from font units to the 1000-units-per-em space.
double units_to_mille(FT_Face face);
// Name-table records of one name ID, in table order, decoded to UTF-8 (empty when undecodable).
std::vector<std::string> sfnt_names(FT_Face face, unsigned name_id, std::size_t limit);
// Whole bytes of an SFNT table; none when absent.
std::optional<std::vector<unsigned char>> sfnt_table(FT_Face face, unsigned long tag);

}  // namespace vorn::fonts::detail
