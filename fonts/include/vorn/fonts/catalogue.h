// The process-wide catalogue of installed outline fonts: name keys from the font
// directories, font bytes loaded on demand within fixed limits, faces and their
// declared names, outline face resolution by name, bold/italic matching, the
// per-character script fallback and metric-compatible substitute file names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/fonts/font_face.h"

namespace vorn::fonts {

// Comparison form of a font name: spaces, '-' and '_' dropped, letters lower-cased.
std::string normalize_font_name(std::string_view text);
// How many style words name carries that target does not.
unsigned style_word_penalty(std::string_view name, std::string_view target);
std::vector<FontFace> font_faces(const FontData& data);
std::vector<std::string> face_names(const FontFace& face);

// Outline face of a font file or family name; refuses SHX and stroke-font names at once.
std::optional<FontFace> find_outline_face(std::string_view name);
std::optional<FontFace> match_bold_italic_face(std::string_view family, bool bold, bool italic);
// A face that maps c, for characters a text's own font lacks.
std::optional<FontFace> fallback_face_for_char(char32_t c);
// The standard file whose metrics a Liberation, DejaVu or Open Sans file matches.
std::optional<std::string_view> metric_substitute_file(std::string_view file_name);

// Directories to scan instead of the system's font directories; only effective
// before the catalogue is first used (tests build their catalogue from a folder).
void set_font_catalogue_directories(std::vector<std::filesystem::path> directories);

}  // namespace vorn::fonts
