// DWG version names, format families and the memory budget behind the default
// MESH read limits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kestrand/core/cad_error.h"
#include "kestrand/io/dwg/version_class.h"

namespace kestrand {

// The version number (1-9) of a six-byte name "AC10nn" or "AD10nn", or 255.
// A free function: DwgVersion is an enum class and cannot carry a parse member.
std::uint8_t parse_dwg_version(std::span<const std::uint8_t> name);
std::uint8_t parse_dwg_version(std::string_view name);
// "AC1009" ... "AC1032", or "Unknown".
std::string_view dwg_version_name(DwgVersion version);
// The family (version class) of a version; the unknown version is an error.
CadResult<DwgVersionClass> dwg_version_family(DwgVersion version);
// The family (0-5) of a six-byte version name, or 255.
std::uint8_t dwg_version_family_from_name(std::span<const std::uint8_t> name);

struct MeshLimits {
  std::uint64_t max_mesh_faces = 250000;
  std::uint64_t max_mesh_face_indices = 1000000;
  friend bool operator==(const MeshLimits&, const MeshLimits&) = default;
};

// The default MESH limits from the text of /proc/meminfo: 240 bytes per face
// and 48 per face index out of min(total / 8, available / 4).
MeshLimits mesh_limits_from_meminfo(std::string_view meminfo);
// The number after the key on the first line of /proc/meminfo text that
// begins with it (after white space) and holds a readable number, as written.
std::optional<std::uint64_t> meminfo_value(std::string_view text, std::string_view key);
// Reads /proc/meminfo (the defaults when it cannot be read).
MeshLimits read_meminfo();

}  // namespace kestrand
