// Finding SHX fonts by name on the SHX search path, with a process-wide cache.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "text_p.h"
#include "vorn/fonts/shx.h"
#include "vorn/fonts/special_codes.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {

namespace {

constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxDirectories = 32;
constexpr std::size_t kMaxEntriesPerDirectory = 10000;
constexpr std::size_t kMaxShxCacheEntries = 511;
constexpr std::uint64_t kMaxCachedBytes = 268435456;

// The lock guards the cache and its byte total. The search path is filled before the registry is
// first handed out and shx_search_path returns it by reference without locking, so it must not
// change afterwards. Cache keys are names as normalize_shx_name returns them, and a null value
// records a font that could not be loaded.
struct ShxRegistry {
  std::mutex lock;
  std::vector<std::filesystem::path> search_path;
  std::unordered_map<std::string, ShxFontRef> cache;
  std::uint64_t byte_total = 0;
};

ShxRegistry& registry() {
  static ShxRegistry* instance = [] {
    auto* r = new ShxRegistry;  // lives for the whole process
    // The environment is read once, on the first use of the registry; a variable changed later has
    // no effect.
    r->search_path = detail::shx_search_path_from_environment();
    return r;
  }();
  return *instance;
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// Earlier directories win. Within one, the lower-case key is tried first, then the all-capitals
// spelling, and the directory is listed only when both fail, to find mixed spellings such as
// Iso.Shx.
std::optional<std::vector<unsigned char>> search_directories(const std::string& key,
                                                             const std::vector<std::filesystem::path>& dirs) {
  for (const auto& dir : dirs) {
    if (auto bytes = read_shx_candidate(dir / key)) return bytes;
    if (auto bytes = read_shx_candidate(dir / ascii_upper(key))) return bytes;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) continue;
    std::size_t examined = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      // At most 10000 entries of one directory are compared; a listing error or a longer directory
      // ends the scan and the next directory is tried.
      if (ec || ++examined > kMaxEntriesPerDirectory) break;
      const std::string name = it->path().filename().string();
      if (!utf8_is_valid(name) || !equals_ignoring_ascii_case(name, key)) continue;
      if (auto bytes = read_shx_candidate(dir / name)) return bytes;
      // The first entry that matches ends the scan even when it could not be read.
      break;
    }
    if (ec) continue;
  }
  return std::nullopt;
}

// Absent, oversized and unparsable files all come out as null, so callers cannot tell these cases
// apart.
ShxFontRef load(const std::optional<std::vector<unsigned char>>& bytes) {
  if (!bytes || bytes->size() > shx::kMaxShxFileBytes) return nullptr;
  auto font = shx::ShxFont::from_bytes(*bytes);
  if (!font) return nullptr;
  return ShxFontRef(std::move(font).value());
}

}  // namespace

// Turns a font name or path into the lower-case file name used for lookup: " C:\Fonts\ISO.SHX "
// becomes "iso.shx". Everything up to the last slash or backslash is dropped, so the key stays
// inside the directory it is joined to. The colon test comes after that cut, which is why the
// drive prefix passes here while "C:iso.shx" is refused.
std::optional<std::string> normalize_shx_name(std::string_view name) {
  std::string_view s = trim_unicode_space(name);
  const std::size_t cut = s.find_last_of("/\\");
  if (cut != std::string_view::npos) s = trim_unicode_space(s.substr(cut + 1));
  if (s.empty() || s.size() > kMaxNameBytes || s.find(':') != std::string_view::npos) return std::nullopt;
  std::size_t pos = 0;
  while (pos < s.size()) {
    char32_t c = 0;
    std::size_t len = utf8_decode_at(s, pos, c);
    if (len == 0) {
      // A byte that does not decode is judged by its own value, so a stray 0x85 refuses the name
      // and a stray 0xFF does not.
      len = 1;
      c = static_cast<unsigned char>(s[pos]);
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
    pos += len;
  }
  std::string key(s);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  // A written .shx extension skips the stroke font and space tests below: "my font.shx" is
  // accepted, "my font" is not.
  if (key.ends_with(".shx")) {
    if (key == ".shx") return std::nullopt;
    return key;
  }
  // Another extension refuses the name; a leading dot alone and the name ".." carry none.
  const std::size_t dot = key.rfind('.');
  if (dot != std::string::npos && dot != 0 && key != "..") return std::nullopt;
  if (is_stroke_font_name(key)) return std::nullopt;
  if (key.find(' ') != std::string::npos) return std::nullopt;
  return key + ".shx";
}

// Empty pieces are skipped and do not count towards the limit of 32: "/a::/b" gives /a and /b.
std::vector<std::filesystem::path> split_shx_path(std::string_view value) {
  std::vector<std::filesystem::path> out;
  while (out.size() < kMaxDirectories) {
    const std::size_t colon = value.find(':');
    const std::string_view piece = value.substr(0, colon);
    if (!piece.empty()) out.emplace_back(std::string(piece));
    if (colon == std::string_view::npos) break;
    value.remove_prefix(colon + 1);
  }
  return out;
}

std::vector<std::filesystem::path> detail::shx_search_path_from_environment() {
  // A variable that is set but empty gives an empty path; the other one is not consulted then.
  const char* value = std::getenv("VORN_SHXPATH");
  if (value == nullptr) value = std::getenv("TOLVERIN_SHXPATH");
  if (value == nullptr) return {};
  return split_shx_path(value);
}

const std::vector<std::filesystem::path>& shx_search_path() { return registry().search_path; }

std::optional<std::vector<unsigned char>> read_shx_candidate(const std::filesystem::path& path) {
  struct stat st {};
  // The type is checked before opening because fopen on a named pipe could block.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > shx::kMaxShxFileBytes) return std::nullopt;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  // Read up to the cap plus one byte whatever the size said: a file that grew
  // since, or one that reports no size (as under /proc), is read whole.
  constexpr std::size_t kReadCap = shx::kMaxShxFileBytes + 1;
  std::vector<unsigned char> bytes;
  std::size_t got = 0;
  bool failed = false;
  // Asking for one byte more than the reported size lets an unchanged file finish in one pass:
  // 1000 bytes reported, 1001 asked, 1000 read, and the short count ends the loop.
  std::size_t chunk = std::min(kReadCap, static_cast<std::size_t>(st.st_size) + 1);
  while (got < kReadCap) {
    bytes.resize(std::min(kReadCap, got + chunk));
    const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, file);
    got += n;
    if (n == 0 || got < bytes.size()) {
      failed = std::ferror(file) != 0;
      break;
    }
    // A full first read means the file is longer than reported, so later reads grow to at least 64
    // KiB.
    chunk = std::max<std::size_t>(chunk, 65536);
  }
  std::fclose(file);
  if (failed) return std::nullopt;
  // The result may be one byte over the size limit; load refuses it by that length.
  bytes.resize(got);
  return bytes;
}

// Searches the given directories on every call and leaves the process-wide cache alone.
ShxFontRef find_shx_font_in(std::string_view name, const std::vector<std::filesystem::path>& directories) {
  const auto key = normalize_shx_name(name);
  if (!key) return nullptr;
  return load(search_directories(*key, directories));
}

// The lock is not held while files are read and parsed, so a slow disk does not stall other
// lookups. Two threads may therefore load the same font, and the later one replaces the cached
// entry.
ShxFontRef find_shx_font(std::string_view name) {
  const auto key = normalize_shx_name(name);
  if (!key) return nullptr;
  ShxRegistry& r = registry();
  std::vector<std::filesystem::path> dirs;
  {
    std::lock_guard lock(r.lock);
    // A cached null is returned as well, so a missing font is not searched for again until the
    // cache is cleared.
    if (const auto it = r.cache.find(*key); it != r.cache.end()) return it->second;
    dirs = r.search_path;
  }
  ShxFontRef font = load(search_directories(*key, dirs));
  std::lock_guard lock(r.lock);
  // The cache is emptied as a whole once it holds 512 entries. This must precede the find below,
  // since clearing invalidates iterators.
  if (r.cache.size() > kMaxShxCacheEntries) {
    r.cache.clear();
    r.byte_total = 0;
  }
  // When another thread cached the same key meanwhile, its font leaves the total
  // before ours enters, so the total counts each cached font once.
  std::uint64_t base = r.byte_total;
  const auto existing = r.cache.find(*key);
  if (existing != r.cache.end() && existing->second) base -= std::min<std::uint64_t>(base, existing->second->bytes.size());
  const std::uint64_t size = font ? font->bytes.size() : 0;
  // A sum that would wrap becomes the maximum, which fails the limit test below.
  const std::uint64_t total = base + size < base ? UINT64_MAX : base + size;
  // A font that would exceed the byte limit is still returned, but cache and total stay as they
  // were.
  if (total <= kMaxCachedBytes) {
    if (existing != r.cache.end())
      existing->second = font;
    else
      r.cache.emplace(*key, font);
    r.byte_total = total;  // only after the insertion succeeded
  }
  return font;
}

}  // namespace vorn::fonts
