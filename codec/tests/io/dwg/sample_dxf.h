// Test support: the codec document read from a sample DXF file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "io/dxf/reader/dxf_document_reader.h"
#include "vorn/base/file.h"

namespace kestrand {

// The codec document the DXF reader makes of DXF text (a file's bytes or a
// writer's output); none when the reader refuses it.
inline std::optional<CadDocument> read_dxf_text_document(const std::string& text) {
  auto stream = open_dxf_pair_stream(text);
  if (!stream.ok()) return std::nullopt;
  DxfReadRequest request;
  request.stream = std::move(stream).value();
  CadResult<CadDocument> read = read_dxf_document(std::move(request));
  if (!read.ok()) return std::nullopt;
  return std::move(read).value();
}

// None when the file cannot be read or is no DXF the reader takes.
inline std::optional<CadDocument> read_sample_dxf_document(const std::filesystem::path& path) {
  auto bytes = vorn::read_file_bounded(path, 64u << 20);
  if (!bytes.ok()) return std::nullopt;
  return read_dxf_text_document(bytes.value());
}

}  // namespace kestrand
