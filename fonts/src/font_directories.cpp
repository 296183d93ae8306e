// Font directories from the XDG variables, fixed system places and fontconfig
// files, and the walk that indexes font files by name key.
#include "vorn/fonts/font_directories.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "text_p.h"
#include "vorn/fonts/special_codes.h"

namespace vorn::fonts {

namespace {

// Builds the list of font directories and indexes the font files below them. Environment values
// and fixed places give the first directories; fontconfig files, read through a replaceable
// reader, add more through their dir entries and lead to further files through include entries.
// One search object carries the results, the homes and the sets of seen paths through that
// recursion, and limits on depth, files and entries bound it. The scan then walks the directories
// with its own stack and keeps the first file found for each lower-case stem.
constexpr std::size_t kMaxPathListEntries = 64;
constexpr std::size_t kMaxFontDirectories = 1024;
constexpr int kMaxConfigDepth = 4;
constexpr std::size_t kMaxVisitedConfigs = 256;
constexpr std::size_t kMaxConfigFilesPerDirectory = 256;
constexpr std::size_t kMaxConfigBytes = 1048576;
constexpr std::size_t kMaxConfigEntries = 4096;
constexpr std::size_t kMaxScannedEntries = 20000;

// Comparison form of a path: components without empty and "." parts.
std::string path_key(const std::string& p) {
  // The leading "/" is kept so that "/a" and "a" stay different. Each part ends in "/", so
  // "/a//b/." and "/a/b" both give "/a/b/". A ".." part is kept as it is, and links are not
  // followed.
  std::string key = !p.empty() && p.front() == '/' ? "/" : "";
  std::size_t pos = 0;
  while (pos <= p.size()) {
    const std::size_t slash = p.find('/', pos);
    const std::string_view part =
        std::string_view(p).substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty() && part != ".") {
      key.append(part);
      key.push_back('/');
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return key;
}

// An absolute second part replaces the first, so an absolute path in a configuration entry wins
// over its base directory.
std::string join(const std::string& a, const std::string& b) {
  if (!b.empty() && b.front() == '/') return b;
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

// An empty variable counts as unset, so the defaults apply to it too. The value is copied because
// a later change to the environment may overwrite what getenv points to.
std::optional<std::string> env_value(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

// Each byte that starts no valid character becomes one U+FFFD, so the loop always moves on and the
// result is valid UTF-8.
std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t c = 0;
    std::size_t len = utf8_decode_at(bytes, pos, c);
    if (len == 0) {
      c = 0xFFFD;
      len = 1;
    }
    utf8_append(out, c);
    pos += len;
  }
  return out;
}

// The fallback is used only when the variable is unset. Relative and empty pieces are skipped and
// do not count towards the limit: "/a::b:/c" gives "/a" and "/c".
std::vector<std::string> env_path_list(const std::optional<std::string>& value, std::string_view fallback) {
  const std::string text = value ? *value : std::string(fallback);
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (out.size() < kMaxPathListEntries) {
    const std::size_t colon = text.find(':', pos);
    const std::string piece = text.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
    if (!piece.empty() && piece.front() == '/') out.push_back(piece);
    if (colon == std::string::npos) break;
    pos = colon + 1;
  }
  return out;
}

// len is set to at least 1 even for a malformed byte, so a caller that steps by it cannot stand
// still.
bool is_space_char(std::string_view text, std::size_t pos, std::size_t& len) {
  char32_t c = 0;
  len = utf8_decode_at(text, pos, c);
  if (len == 0) {
    len = 1;
    return false;
  }
  return is_white_space(c);
}

std::string decode_entities(std::string text) {
  if (text.find('&') == std::string::npos) return text;
  auto replace_all = [&](std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
      const std::size_t at = text.find(from, pos);
      if (at == std::string::npos) break;
      out.append(text, pos, at - pos);
      out.append(to);
      pos = at + from.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
  };
  replace_all("&lt;", "<");
  replace_all("&gt;", ">");
  replace_all("&quot;", "\"");
  replace_all("&apos;", "'");
  // The ampersand goes last: "&amp;lt;" has to end as the text "&lt;", and replacing "&amp;"
  // earlier would turn it into "<".
  replace_all("&amp;", "&");
  return text;
}

// State of one search. The reader is borrowed and has to outlive it; load_config_path needs it
// set, and config_directories filled, before the first include.
struct FontDirectorySearch {
  std::vector<std::string> config_directories;
  std::vector<std::string> directories;
  std::unordered_set<std::string> directory_keys;
  std::optional<std::string> home;
  std::optional<std::string> data_home;
  std::optional<std::string> config_home;
  const ConfigReader* reader = nullptr;
  std::unordered_set<std::string> visited;

  // Keeps the first spelling of a path and the order of arrival. Relative paths are dropped, which
  // also covers dir entries and homes that are not absolute.
  void add_font_directory(const std::string& path) {
    if (path.empty() || path.front() != '/' || directories.size() >= kMaxFontDirectories) return;
    if (!directory_keys.insert(path_key(path)).second) return;
    directories.push_back(path);
  }

  // Without a home directory a "~" path yields nothing and its entry is skipped. The slashes after
  // "~" are stepped over because join would take "/x" as absolute and lose the home part.
  std::optional<std::string> expand_home(const std::string& text) const {
    if (text.empty() || text.front() != '~') return text;
    if (!home) return std::nullopt;
    std::size_t i = 1;
    while (i < text.size() && text[i] == '/') ++i;
    // A lone "~" (or "~/") is home itself, without a trailing separator.
    if (i == text.size()) return *home;
    return join(*home, text.substr(i));
  }

  // A relative name is tried in the given base alone, or in each configuration directory until one
  // loads. Absolute names, also those that come from "~", skip that choice.
  void include_config(const std::string& name, const std::optional<std::string>& base, int depth) {
    const auto expanded = expand_home(name);
    if (!expanded) return;
    if (!expanded->empty() && expanded->front() == '/') {
      load_config_path(*expanded, depth);
      return;
    }
    const std::vector<std::string> candidates = base ? std::vector<std::string>{*base} : config_directories;
    for (const auto& dir : candidates)
      if (load_config_path(join(dir, *expanded), depth)) return;
  }

  // Returns true only if this call read a file or directory, which is what stops the candidate
  // loop in include_config. Files inside a directory keep its depth; only include entries go one
  // deeper, so depths 0 to 4 are read.
  bool load_config_path(const std::string& path, int depth) {
    if (depth > kMaxConfigDepth || visited.size() > kMaxVisitedConfigs - 1) return false;
    // The path is recorded before it is read, so a file that includes itself, directly or through
    // others, ends here. Unreadable paths use up the limit as well.
    if (!visited.insert(path_key(path)).second) return false;
    const ConfigSource source = (*reader)(path);
    if (std::holds_alternative<ConfigSource::Unreadable>(source.value)) return false;
    if (const auto* dir = std::get_if<ConfigSource::Directory>(&source.value)) {
      std::size_t n = 0;
      for (const auto& p : dir->files) {
        if (n++ >= kMaxConfigFilesPerDirectory) break;
        load_config_path(p.string(), depth);
      }
      return true;
    }
    // Neither unreadable nor a directory, so the source has to hold a file here; std::get would
    // throw otherwise.
    const auto& file = std::get<ConfigSource::File>(source.value);
    std::optional<std::string> parent;
    const std::size_t slash = path.rfind('/');
    // A file directly under the root has slash at 0, and an empty substring would lose its parent,
    // so "/" is set by hand.
    if (slash != std::string::npos) parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    for (const auto& entry : scan_config_entries(file.content)) {
      const std::string prefix = entry.prefix.value_or("");
      if (entry.element == "include") {
        if (prefix == "xdg") {
          // The "xdg" prefix means the configuration home for an include but the data home for a
          // dir entry.
          if (config_home) load_config_path(join(*config_home, entry.text), depth + 1);
        } else if (prefix == "relative") {
          include_config(entry.text, parent, depth + 1);
        } else {
          include_config(entry.text, std::nullopt, depth + 1);
        }
      } else {
        if (prefix == "xdg") {
          if (data_home) add_font_directory(join(*data_home, entry.text));
        } else if (prefix == "relative") {
          if (parent) add_font_directory(join(*parent, entry.text));
        } else if (const auto expanded = expand_home(entry.text)) {
          add_font_directory(*expanded);
        }
      }
    }
    return true;
  }
};

}  // namespace

bool font_paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_key(a.string()) == path_key(b.string());
}

FontEnvironment FontEnvironment::from_process() {
  FontEnvironment env;
  env.home = env_value("HOME");
  env.xdg_data_home = env_value("XDG_DATA_HOME");
  env.xdg_config_home = env_value("XDG_CONFIG_HOME");
  env.xdg_data_dirs = env_value("XDG_DATA_DIRS");
  env.fontconfig_path = env_value("FONTCONFIG_PATH");
  env.fontconfig_file = env_value("FONTCONFIG_FILE");
  return env;
}

// The size test comes before front(), which is not allowed on an empty name. "10-fonts.conf"
// passes; "fonts.conf" fails for want of a leading digit.
bool is_config_file_name(std::string_view name) {
  return utf8_is_valid(name) && name.size() >= 5 && name.front() >= '0' && name.front() <= '9' &&
         name.ends_with(".conf");
}

ConfigSource read_config_source(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) return ConfigSource::Unreadable{};
    ConfigSource::Directory dir;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const std::string name = it->path().filename().string();
      if (!is_config_file_name(name)) continue;
      dir.files.push_back(path / name);
      if (dir.files.size() >= kMaxConfigFilesPerDirectory) break;
    }
    // Directory iteration has no set order; sorting by name lets "10-a.conf" come before
    // "50-b.conf" on each run.
    std::sort(dir.files.begin(), dir.files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return dir;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return ConfigSource::Unreadable{};
  // One byte more than the limit is asked for, so a file of exactly 1048576 bytes passes and a
  // longer one shows itself by filling the extra byte.
  std::string content(kMaxConfigBytes + 1, '\0');
  const std::size_t got = std::fread(content.data(), 1, content.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed || got > kMaxConfigBytes) return ConfigSource::Unreadable{};
  content.resize(got);
  if (!utf8_is_valid(content)) return ConfigSource::Unreadable{};
  return ConfigSource::File{std::move(content)};
}

// A small scan for include and dir tags, not an XML parser: nesting is ignored, and the text of an
// entry ends at the next "<". <dir prefix="xdg">fonts</dir> gives element "dir", prefix "xdg" and
// text "fonts". Closing tags drop out because their name begins with "/".
std::vector<ConfigEntry> scan_config_entries(std::string_view text) {
  std::vector<ConfigEntry> entries;
  std::size_t pos = 0;
  while (entries.size() < kMaxConfigEntries) {
    const std::size_t open = text.find('<', pos);
    if (open == std::string_view::npos) break;
    // Comments are skipped whole, so tags inside them yield no entries; one that never closes ends
    // the scan.
    if (text.substr(open + 1, 3) == "!--") {
      const std::size_t end = text.find("-->", open + 4);
      if (end == std::string_view::npos) break;
      pos = end + 3;
      continue;
    }
    const std::size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view tag = text.substr(open + 1, close - open - 1);
    pos = close + 1;
    if (tag.empty()) continue;
    std::size_t name_end = 0;
    std::size_t len = 0;
    while (name_end < tag.size() && !is_space_char(tag, name_end, len)) name_end += len;
    const std::string_view name = tag.substr(0, name_end);
    if (name != "include" && name != "dir") continue;
    std::optional<std::string> prefix;
    std::size_t a = name_end;
    auto skip_space = [&]() {
      while (a < tag.size() && is_space_char(tag, a, len)) a += len;
    };
    // Reads attributes until prefix is found. A malformed attribute ends the loop but not the
    // entry, which is then kept without a prefix.
    while (true) {
      skip_space();
      if (a >= tag.size()) break;
      const std::size_t attr_start = a;
      while (a < tag.size() && tag[a] != '=' && !is_space_char(tag, a, len)) a += len == 0 ? 1 : len;
      const std::string_view attr = tag.substr(attr_start, a - attr_start);
      skip_space();
      if (a >= tag.size() || tag[a] != '=') break;
      ++a;
      skip_space();
      if (a >= tag.size() || (tag[a] != '"' && tag[a] != '\'')) break;
      const char quote = tag[a++];
      const std::size_t value_end = tag.find(quote, a);
      if (value_end == std::string_view::npos) break;
      if (attr == "prefix") {
        prefix = std::string(tag.substr(a, value_end - a));
        break;
      }
      a = value_end + 1;
    }
    const std::size_t next = text.find('<', pos);
    const std::string_view content =
        trim_unicode_space(text.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos));
    if (content.empty()) continue;
    // Entities are decoded only after the text was cut at "<", so an "&lt;" in a path does not end
    // it early.
    entries.push_back({std::string(name), std::move(prefix), decode_entities(std::string(content))});
  }
  return entries;
}

// Built-in places are added before any configuration is read, so they come first in the result and
// configured duplicates of them are dropped. Without HOME, the data and configuration homes exist
// only if their own variables are set.
std::vector<std::filesystem::path> font_directories(const FontEnvironment& env, const ConfigReader& reader) {
  FontDirectorySearch search;
  search.home = env.home;
  if (env.xdg_data_home)
    search.data_home = env.xdg_data_home;
  else if (env.home)
    search.data_home = join(*env.home, ".local/share");
  if (env.xdg_config_home)
    search.config_home = env.xdg_config_home;
  else if (env.home)
    search.config_home = join(*env.home, ".config");
  search.reader = &reader;

  std::vector<std::string> candidates;
  if (search.data_home) candidates.push_back(join(*search.data_home, "fonts"));
  if (env.home) candidates.push_back(join(*env.home, ".fonts"));
  for (const auto& d : env_path_list(env.xdg_data_dirs, "/usr/local/share:/usr/share"))
    candidates.push_back(join(d, "fonts"));
  for (const char* fixed :
       {"/usr/local/share/fonts", "/usr/share/fonts", "/run/host/fonts", "/run/host/local-fonts", "/run/host/user-fonts"})
    candidates.emplace_back(fixed);

  // "/etc/fonts" is appended unless already listed, so it is tried after the directories the
  // variable names.
  search.config_directories = env_path_list(env.fontconfig_path, "/etc/fonts");
  if (std::none_of(search.config_directories.begin(), search.config_directories.end(),
                   [](const std::string& d) { return path_key(d) == path_key("/etc/fonts"); }))
    search.config_directories.emplace_back("/etc/fonts");

  for (const auto& c : candidates) search.add_font_directory(c);
  const std::string main = env.fontconfig_file ? lossy_utf8(*env.fontconfig_file) : std::string("fonts.conf");
  // A bare "fonts.conf" is looked for in each configuration directory, and the first that loads
  // ends the search.
  search.include_config(main, std::nullopt, 0);

  std::vector<std::filesystem::path> out;
  out.reserve(search.directories.size());
  for (auto& d : search.directories) out.emplace_back(std::move(d));
  return out;
}

std::vector<std::filesystem::path> font_directories() {
  return font_directories(FontEnvironment::from_process(), ConfigReader(read_config_source));
}

// Two files with the same stem share one key, and the first one met stays. With in_given_order
// set, earlier directories win; otherwise the last one is walked first and wins.
FontFileMap scan_font_directory(const std::vector<std::filesystem::path>& directories, bool in_given_order) {
  FontFileMap map;
  std::unordered_set<std::string> visited;
  std::vector<std::filesystem::path> stack;
  if (in_given_order)
    stack.assign(directories.rbegin(), directories.rend());
  else
    stack.assign(directories.begin(), directories.end());
  std::size_t counter = 0;
  while (!stack.empty()) {
    const std::filesystem::path dir = std::move(stack.back());
    stack.pop_back();
    std::string key = dir.string();
    // realpath reads a C string and would stop at an embedded NUL, resolving some other path; such
    // a name is its own key.
    if (key.find('\0') == std::string::npos) {
      if (char* real = ::realpath(dir.c_str(), nullptr)) {
        key = real;
        std::free(real);
      }
    }
    // Keys are resolved paths, so a link back to a parent directory is walked once and cannot
    // loop.
    if (!visited.insert(key).second) continue;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) continue;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      // The count covers entries of all kinds over all directories; on the 20001st the files
      // gathered so far are returned.
      if (++counter > kMaxScannedEntries) return map;
      const std::filesystem::path p = dir / it->path().filename();
      struct stat st {};
      if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        stack.push_back(p);
        continue;
      }
      const std::string file = p.filename().string();
      const std::size_t dot = file.rfind('.');
      // A name without a dot has no extension, and one whose only dot is in front, such as ".ttf",
      // has no stem.
      if (dot == std::string::npos || dot == 0) continue;
      std::string ext = lossy_utf8(std::string_view(file).substr(dot + 1));
      for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (ext != "ttf" && ext != "otf" && ext != "ttc" && ext != "otc") continue;
      std::string stem = lossy_utf8(std::string_view(file).substr(0, dot));
      for (char& c : stem)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      map.try_emplace(std::move(stem), p);
    }
  }
  return map;
}

}  // namespace vorn::fonts
