#include "io/dwg/version_info.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "entities/dwg_writer_lookups.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace kestrand {

std::uint8_t parse_dwg_version(std::string_view name) {
  if (name.size() != 6) return 255;
  if (name.substr(0, 4) != "AC10" && name.substr(0, 4) != "AD10") return 255;
  static constexpr std::string_view kSuffixes[] = {"09", "12", "14", "15", "18", "21", "24", "27", "32"};
  for (std::size_t i = 0; i < std::size(kSuffixes); ++i) {
    if (name.substr(4) == kSuffixes[i]) return static_cast<std::uint8_t>(i + 1);
  }
  return 255;
}

std::uint8_t parse_dwg_version(std::span<const std::uint8_t> name) {
  return parse_dwg_version(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

// The one table of version texts is the writer's (entities/dwg_writer_lookups).
std::string_view dwg_version_name(DwgVersion version) { return dwg_version_text(version); }

CadResult<DwgVersionClass> dwg_version_family(DwgVersion version) {
  if (version == DwgVersion::Unknown) return CadError::unsupported_version("Unknown");
  return dwg_version_class(version);
}

std::uint8_t dwg_version_family_from_name(std::span<const std::uint8_t> name) {
  const std::uint8_t version = parse_dwg_version(name);
  if (version == 255) return 255;
  return dwg_version_class(static_cast<DwgVersion>(version));
}

std::optional<std::uint64_t> meminfo_value(std::string_view text, std::string_view key) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = vorn::trim_unicode_space_start(line);
    if (!line.starts_with(key)) continue;
    std::string_view rest = vorn::trim_unicode_space_start(line.substr(key.size()));
    std::size_t token_end = 0;
    while (token_end < rest.size() && !vorn::is_ascii_space(rest[token_end])) ++token_end;
    // A missing or unreadable figure passes the line over.
    if (const std::optional<std::uint64_t> value = vorn::parse_uint64(rest.substr(0, token_end))) return value;
  }
  return std::nullopt;
}

namespace {

// The figure of a key in bytes; none when missing or 0.
std::optional<std::uint64_t> meminfo_bytes(std::string_view text, std::string_view key) {
  const std::optional<std::uint64_t> kb = meminfo_value(text, key);
  if (!kb || *kb == 0) return std::nullopt;
  if (*kb > (std::uint64_t{1} << 54) - 1) return ~std::uint64_t{0};
  return *kb * 1024;
}

}  // namespace

// Each figure comes from meminfo_value, the codec's one reader of these lines,
// which also allows white space before a key and passes over unreadable lines.
MeshLimits mesh_limits_from_meminfo(std::string_view meminfo) {
  const std::optional<std::uint64_t> total = meminfo_bytes(meminfo, "MemTotal:");
  // MemFree stands in only when MemAvailable is missing; a MemAvailable of 0
  // leaves no available figure.
  const bool has_available_line = meminfo_value(meminfo, "MemAvailable:").has_value();
  const std::optional<std::uint64_t> available =
      meminfo_bytes(meminfo, has_available_line ? "MemAvailable:" : "MemFree:");
  std::optional<std::uint64_t> budget;
  if (total && available) {
    budget = std::min(*total / 8, *available / 4);
  } else if (total) {
    budget = *total / 8;
  } else if (available) {
    budget = *available / 4;
  }
  MeshLimits limits;
  if (!budget || *budget < 240) return limits;
  limits.max_mesh_faces = std::max<std::uint64_t>(*budget / 240, 250000);
  limits.max_mesh_face_indices = std::max<std::uint64_t>(*budget / 48, 1000000);
  return limits;
}

MeshLimits read_meminfo() {
  std::ifstream file("/proc/meminfo");
  if (!file) return {};
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return mesh_limits_from_meminfo(text);
}

}  // namespace kestrand
