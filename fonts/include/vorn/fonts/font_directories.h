// Finding the machine's outline fonts: the XDG, system and container font
// directories plus the "dir" elements of fontconfig files (read by a small
// tolerant scanner), and the walk that indexes font files by name key.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace vorn::fonts {

// Name key (file stem, ASCII lower case) to the first file found with it.
using FontFileMap = std::unordered_map<std::string, std::filesystem::path>;

struct ConfigEntry {
  std::string element;  // "include" or "dir"
  std::optional<std::string> prefix;
  std::string text;
};

// What reading one config path yields: a file's text, a directory's sorted
// config files, or nothing usable.
struct ConfigSource {
  struct File {
    std::string content;
  };
  struct Directory {
    std::vector<std::filesystem::path> files;
  };
  struct Unreadable {};

  ConfigSource(File file) : value(std::move(file)) {}
  ConfigSource(Directory directory) : value(std::move(directory)) {}
  ConfigSource(Unreadable unreadable) : value(unreadable) {}

  std::variant<File, Directory, Unreadable> value;
};
using ConfigReader = std::function<ConfigSource(const std::filesystem::path&)>;

// The environment a search reads (HOME, XDG_*, FONTCONFIG_*); unset or empty values absent.
struct FontEnvironment {
  std::optional<std::string> home;
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> xdg_data_dirs;
  std::optional<std::string> fontconfig_path;
  std::optional<std::string> fontconfig_file;

  static FontEnvironment from_process();
};

std::vector<std::filesystem::path> font_directories();
std::vector<std::filesystem::path> font_directories(const FontEnvironment& env, const ConfigReader& reader);
FontFileMap scan_font_directory(const std::vector<std::filesystem::path>& directories, bool in_given_order);

std::vector<ConfigEntry> scan_config_entries(std::string_view text);
ConfigSource read_config_source(const std::filesystem::path& path);
bool is_config_file_name(std::string_view name);
bool font_paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vorn::fonts
