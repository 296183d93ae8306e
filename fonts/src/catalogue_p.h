// The process-wide font catalogue and exclusive access to it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/font_directories.h"

namespace vorn::fonts::detail {

// One name key of the catalogue in the forms the similar-name search compares,
// computed once so that a search never normalises the whole catalogue again.
struct IndexedName {
  std::string name;               // the key of sources
  std::string normalized;         // normalize_font_name(name)
  std::u32string points;          // the code points of normalized
  std::uint32_t style_words = 0;  // style_word_mask(normalized)
};

// The name keys sorted by code points (names), and their positions sorted by
// the normalised bytes (by_bytes): the names sharing a leading part with a
// request then form one run of either order.
struct NameIndex {
  std::vector<IndexedName> names;
  std::vector<std::uint32_t> by_bytes;
};

struct FontCatalogue {
  FontFileMap sources;
  NameIndex name_index;  // of sources, built with it
  std::unordered_map<std::string, FontData> font_data;
  std::uint64_t font_data_bytes = 0;
  std::unordered_map<std::string, std::optional<FontFace>> resolved;
  std::vector<FontFace> fallback_faces;
  std::unordered_map<std::uint32_t, std::pair<bool, std::uint64_t>> char_fallback;
  std::optional<std::vector<std::string>> general_fallback_names;
  std::uint64_t general_next = 0;
  std::uint64_t general_loads = 0;
  std::uint64_t general_bytes = 0;
  bool scanned = false;
};

struct CatalogueAccess {
  std::unique_lock<std::mutex> lock;
  FontCatalogue& catalogue;
};

// Takes the catalogue's lock and runs the first-use scan when needed.
CatalogueAccess font_catalogue();
std::optional<FontData> load_font_data(FontCatalogue& catalogue, const std::string& name);
// The cached answer for c, else the script search and then the general search,
// with the answer remembered; the caller holds the catalogue.
std::optional<FontFace> fallback_search(FontCatalogue& catalogue, char32_t c);
// Builds the index of the keys of sources.
NameIndex build_name_index(const FontFileMap& sources);
// Bit i is set when style word i occurs in text; style_word_penalty(name,
// target) is the number of bits of the mask of normalize_font_name(name) that
// the mask of target lacks.
std::uint32_t style_word_mask(std::string_view text);
// The similar names tried for a cleaned request key, in order: the prefix
// candidates, then the word candidates.
std::vector<std::string> similar_name_candidates(const NameIndex& index, const std::string& key);
// Every key of sources followed by every key of font_data.
std::vector<std::string> all_names(const FontCatalogue& catalogue);
// A standard font named by its file name ("arialbd") or by its family and
// style ("times new roman bold"): the name key of its own file ("timesbd") and
// that of the metric-compatible Liberation file ("liberationserif-bold").
struct MetricSubstitute {
  std::string standard;
  std::string liberation;
};
std::optional<MetricSubstitute> metric_substitute_name(std::string_view key);

// The names whose normalised form holds a fragment of the script list of the
// character (Arabic, Hebrew, Thai), by style-word penalty, fragment index and
// name, without repeats; empty for a character of no such script.
std::vector<std::string> script_fallback_names(const std::vector<std::string>& names, char32_t c);
// Every name by general-list fragment index (24 when none), style-word penalty
// and name, without repeats.
std::vector<std::string> general_fallback_order(const std::vector<std::string>& names);

}  // namespace vorn::fonts::detail
