// Test support: the bytes of a sample file, and what the codec's DWG reader
// makes of a sample DWG (its whole result, or just its document).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "io/dwg/dwg_reader.h"

namespace kestrand {

// The file's bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> sample_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `failsafe` reads on past damaged records, as the bridge does.
inline CadResult<DwgReadResult> read_sample_dwg(std::span<const std::uint8_t> bytes, bool failsafe = false) {
  DwgReadOptions options;
  options.failsafe = failsafe;
  options.input = bytes;
  return read_dwg_file_entry(options);
}

inline CadResult<DwgReadResult> read_sample_dwg(const std::filesystem::path& path, bool failsafe = false) {
  const std::vector<std::uint8_t> bytes = sample_file_bytes(path);
  return read_sample_dwg(bytes, failsafe);
}

// The document read from the bytes; none when the read fails.
inline std::optional<CadDocument> read_sample_document(std::span<const std::uint8_t> bytes) {
  CadResult<DwgReadResult> result = read_sample_dwg(bytes);
  if (!result.ok()) return std::nullopt;
  return std::move(result.value().document);
}

inline std::optional<CadDocument> read_sample_document(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = sample_file_bytes(path);
  return read_sample_document(bytes);
}

}  // namespace kestrand
