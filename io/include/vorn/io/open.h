// The single entry through which a drawing file enters the viewer, and the
// imports behind it: DXF (also for DWG converted by the DWG bridge) and SVG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/drawing.h"

namespace vorn::io {

// Why a drawing could not be opened: a full sentence, or an unsupported file
// type named by its lower-case extension.
class OpenError {
 public:
  enum class Kind : std::uint8_t { Message, UnsupportedFileType };

  static OpenError message(std::string text) { return OpenError(Kind::Message, std::move(text)); }
  static OpenError unsupported_file_type(std::string extension) {
    return OpenError(Kind::UnsupportedFileType, std::move(extension));
  }

  Kind kind() const { return kind_; }
  // The message, or the extension of an unsupported file type.
  const std::string& payload() const { return payload_; }
  // The text shown to the user.
  std::string display() const;

  friend bool operator==(const OpenError&, const OpenError&) = default;

 private:
  OpenError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}
  Kind kind_;
  std::string payload_;
};

struct OpenedDrawing {
  doc::Drawing drawing;
  // The DXF text imported for DWG input (after the hatch correction).
  std::optional<std::vector<std::uint8_t>> converted_dxf;
};

// A value or an OpenError.
template <typename T>
using OpenResult = vorn::Result<T, OpenError>;

inline constexpr std::uint64_t kDwgInputLimit = 536'870'912;
inline constexpr std::uint64_t kDwgOutputLimit = 1'073'741'824;

// Chooses the import by the first bytes and the path's extension and runs it.
// `path` is only used for its extension.
OpenResult<OpenedDrawing> open_drawing(std::span<const std::uint8_t> data, const std::filesystem::path& path);

// Imports DXF text or binary DXF.
OpenResult<doc::Drawing> import_dxf(std::span<const std::uint8_t> data);
// Imports SVG or gzip-compressed SVG.
OpenResult<doc::Drawing> import_svg(std::span<const std::uint8_t> data);

// The tag limit of one import: VORN_MAX_DXF_TAGS, else TOLVERIN_MAX_DXF_TAGS,
// else 100,000,000.
std::uint64_t max_dxf_tags();

// The converter's wording made the viewer's.
std::string reword_converter_message(std::string text);
std::vector<std::string> reword_converter_warnings(std::vector<std::string> texts);

}  // namespace vorn::io
