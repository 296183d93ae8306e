// The font catalogue: name keys, font bytes on demand, faces and their names.
#include "catalogue_p.h"

#include <sys/stat.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>

#include "freetype_p.h"
#include "text_p.h"

namespace vorn::fonts {

namespace {

// Finds font files by normalised name, loads their bytes on demand and lists the faces and names
// inside them. One process-wide catalogue, guarded by one mutex, holds the sources, the name index
// and the cached bytes. The first access scans the directories and builds the index; later
// accesses only take the lock. Names are compared in normalised form, without separators or case,
// so index keys and the names read from faces can be matched with each other.
constexpr std::uint64_t kMaxCachedFontBytes = 268435455;
constexpr std::uint64_t kMaxFontFileBytes = 100663296;
constexpr std::uint32_t kMaxCollectionFaces = 32;
constexpr std::size_t kMaxNamesPerId = 64;
constexpr std::size_t kMaxNameChars = 256;

// The position of a word is its bit in style_word_mask, so the list must not exceed 32 entries.
constexpr std::string_view kStyleWords[] = {"thin", "light",   "medium",  "semibold", "bold",     "black",
                                            "heavy", "italic", "oblique", "mono",     "condensed"};

// Allocated once and never destroyed, so the mutex remains usable while static objects are being
// destroyed at exit.
std::mutex& catalogue_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

detail::FontCatalogue& catalogue_instance() {
  static detail::FontCatalogue* c = new detail::FontCatalogue;  // lives for the whole process
  return *c;
}

// Read and written under the catalogue mutex. An unset value means the default directories,
// whereas an empty list means scanning none.
std::optional<std::vector<std::filesystem::path>>& directory_override() {
  static std::optional<std::vector<std::filesystem::path>> dirs;
  return dirs;
}

// Appends the full lower-case mapping of one character (up to three
// characters). Each character is lowered on its own, so context rules such as
// the final form of sigma never apply: a name lowers the same wherever it stands.
void append_lowered(std::string& out, char32_t c) {
  char16_t in[2] = {};
  int32_t in_length = 1;
  if (c >= 0x10000) {
    in[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    in[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    in_length = 2;
  } else {
    in[0] = static_cast<char16_t>(c);
  }
  char16_t lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strToLower(lowered, 8, in, in_length, "", &status);
  if (U_FAILURE(status) || n <= 0 || n > 8) {
    utf8_append(out, c);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    // Surrogate pairs are joined before encoding: 0xD801 0xDC28 becomes 0x10000 + (1 << 10) + 0x28
    // = U+10428.
    char32_t l = lowered[i];
    if (l >= 0xD800 && l <= 0xDBFF && i + 1 < n) {
      l = 0x10000 + ((l - 0xD800) << 10) + (lowered[i + 1] - 0xDC00);
      ++i;
    }
    utf8_append(out, l);
  }
}

std::string lower_from_c0(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : detail::code_points(text)) {
    // The caller has already lowered A to Z, and no other character below U+00C0 has a lower-case
    // mapping.
    if (c < 0xC0)
      utf8_append(out, c);
    else
      append_lowered(out, c);
  }
  return out;
}

}  // namespace

namespace detail {

// The returned object carries the lock, so the catalogue reference is valid for use only while
// that object lives. The mutex is not recursive: a thread must not call this again, or set the
// directories, while holding one.
CatalogueAccess font_catalogue() {
  std::unique_lock lock(catalogue_mutex());
  FontCatalogue& c = catalogue_instance();
  if (!c.scanned) {
    c.scanned = true;
    std::vector<std::filesystem::path> dirs = directory_override() ? *directory_override() : font_directories();
    std::reverse(dirs.begin(), dirs.end());
    c.sources = scan_font_directory(dirs, false);
    c.name_index = build_name_index(c.sources);
  }
  return {std::move(lock), c};
}

std::optional<FontData> load_font_data(FontCatalogue& catalogue, const std::string& name) {
  if (const auto it = catalogue.font_data.find(name); it != catalogue.font_data.end()) return it->second;
  // The test looks at the total before this file is added, so the cache may pass the limit by one
  // file. Names already cached are still served.
  if (catalogue.font_data_bytes > kMaxCachedFontBytes) return std::nullopt;
  const auto source = catalogue.sources.find(name);
  if (source == catalogue.sources.end()) return std::nullopt;
  struct stat st {};
  if (::stat(source->second.c_str(), &st) != 0) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFontFileBytes) return std::nullopt;
  std::FILE* file = std::fopen(source->second.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  auto bytes = std::make_shared<FontBytes>(static_cast<std::size_t>(st.st_size));
  // An empty file skips the read and is cached as empty data, from which font_faces makes no face.
  // A file that shrank after stat gives a short read and is refused; failures are not remembered,
  // so a later call tries again.
  const std::size_t got = bytes->empty() ? 0 : std::fread(bytes->data(), 1, bytes->size(), file);
  const bool failed = std::ferror(file) != 0 || got != bytes->size();
  std::fclose(file);
  if (failed) return std::nullopt;
  FontData data = std::move(bytes);
  // Counted once inserted, so a failed insertion leaves the byte total exact.
  catalogue.font_data.emplace(name, data);
  catalogue.font_data_bytes += data->size();
  return data;
}

// Matches substrings, so "semibold" sets bits 3 and 4, for itself and for "bold", giving 24. The
// text must already be normalised.
std::uint32_t style_word_mask(std::string_view text) {
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < std::size(kStyleWords); ++i)
    if (text.find(kStyleWords[i]) != std::string_view::npos) mask |= std::uint32_t{1} << i;
  return mask;
}

NameIndex build_name_index(const FontFileMap& sources) {
  NameIndex index;
  index.names.reserve(sources.size());
  for (const auto& [name, path] : sources) {
    IndexedName entry;
    entry.name = name;
    entry.normalized = normalize_font_name(name);
    const auto cps = code_points(entry.normalized);
    entry.points.assign(cps.begin(), cps.end());
    entry.style_words = style_word_mask(entry.normalized);
    index.names.push_back(std::move(entry));
  }
  // Different keys can normalise alike, such as "a-b" and "ab"; comparing the key itself then
  // settles their order, whatever order the map is walked in.
  std::sort(index.names.begin(), index.names.end(), [](const IndexedName& a, const IndexedName& b) {
    if (a.points != b.points) return a.points < b.points;
    return a.name < b.name;
  });
  // Holds positions in names, so it must be filled after names has its final order.
  index.by_bytes.resize(index.names.size());
  for (std::size_t i = 0; i < index.by_bytes.size(); ++i) index.by_bytes[i] = static_cast<std::uint32_t>(i);
  std::sort(index.by_bytes.begin(), index.by_bytes.end(), [&](std::uint32_t a, std::uint32_t b) {
    return index.names[a].normalized < index.names[b].normalized;
  });
  return index;
}

// A source whose bytes are loaded appears twice, once from each map.
std::vector<std::string> all_names(const FontCatalogue& catalogue) {
  std::vector<std::string> names;
  names.reserve(catalogue.sources.size() + catalogue.font_data.size());
  for (const auto& [k, v] : catalogue.sources) names.push_back(k);
  for (const auto& [k, v] : catalogue.font_data) names.push_back(k);
  return names;
}

}  // namespace detail

// Dropping bytes is harmless to UTF-8, whose multi-byte sequences contain no ASCII bytes. "Times
// New-Roman_Bold" becomes "timesnewromanbold"; the slower Unicode lowering runs only when a
// non-ASCII byte was seen.
std::string normalize_font_name(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  bool wide = false;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (static_cast<unsigned char>(c) >= 0x80) wide = true;
    kept.push_back(c);
  }
  if (!wide) return kept;
  return lower_from_c0(kept);
}

// Counts style words that name has and target lacks, not the reverse. "Arial Bold Italic" against
// "arialbold" gives 1. Only name is normalised here, so target must come normalised.
unsigned style_word_penalty(std::string_view name, std::string_view target) {
  const std::string n = normalize_font_name(name);
  unsigned count = 0;
  for (std::string_view w : kStyleWords)
    if (n.find(w) != std::string::npos && target.find(w) == std::string_view::npos) ++count;
  return count;
}

std::vector<FontFace> font_faces(const FontData& data) {
  std::vector<FontFace> faces;
  if (!data || data->size() < 12) return faces;
  const auto& b = *data;
  const std::string_view tag(reinterpret_cast<const char*>(b.data()), 4);
  if ((b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) || tag == "OTTO" || tag == "true") {
    // A single font is accepted by its tag alone; only collection members are opened as a check.
    faces.push_back({data, 0});
    return faces;
  }
  if (tag != "ttcf") return faces;
  const std::uint64_t n = (static_cast<std::uint32_t>(b[8]) << 24) | (static_cast<std::uint32_t>(b[9]) << 16) |
                          (static_cast<std::uint32_t>(b[10]) << 8) | b[11];
  // The header takes 12 bytes and each face a 4-byte offset, so two faces need 20. The 64-bit
  // count keeps a huge value from wrapping round this test.
  if (b.size() < 12 + 4 * n) return faces;
  for (std::uint32_t i = 0; i < std::min<std::uint64_t>(n, kMaxCollectionFaces); ++i) {
    // The index is the position in the collection, so skipping a face that does not open leaves a
    // gap and does not renumber the others.
    const FontFace face{data, i};
    if (detail::open_ft_face(face) != nullptr) faces.push_back(face);
  }
  return faces;
}

std::vector<std::string> face_names(const FontFace& face) {
  std::vector<std::string> out;
  FT_Face ft = detail::open_ft_face(face);
  if (ft == nullptr || !FT_IS_SFNT(ft)) return out;
  for (unsigned id : {1u, 16u, 4u}) {
    for (auto& name : detail::sfnt_names(ft, id, kMaxNamesPerId)) {
      const auto cps = detail::code_points(name);
      std::string cut;
      // Cuts by code points so that no UTF-8 sequence is split. Separators count towards the
      // limit, as normalising comes afterwards.
      for (std::size_t i = 0; i < cps.size() && i < kMaxNameChars; ++i) utf8_append(cut, cps[i]);
      out.push_back(normalize_font_name(cut));
    }
  }
  return out;
}

// Must run before the first font_catalogue call, which reads the list once for its scan.
void set_font_catalogue_directories(std::vector<std::filesystem::path> directories) {
  std::lock_guard lock(catalogue_mutex());
  directory_override() = std::move(directories);
}

}  // namespace vorn::fonts
