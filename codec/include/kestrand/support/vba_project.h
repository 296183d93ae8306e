// VBA project streams of a compound file's "VBA" storage: the container
// decompression of the VBA file format, the typed records of the "dir" stream,
// the module list and each module's source text; and writing them back (the
// stored bytes when nothing changed, raw chunks otherwise).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/support/chunked_bytes.h"

namespace kestrand {

struct VbaVersion {
  std::uint32_t major = 0;
  std::uint16_t minor = 0;
  friend bool operator==(const VbaVersion&, const VbaVersion&) = default;
};

struct VbaText {
  std::string text;
  std::string text_as_read;
  ChunkedBytes bytes_as_read;
  std::uint16_t code_page = 1252;
  friend bool operator==(const VbaText&, const VbaText&) = default;
};

struct VbaUnicodeText {
  std::string text;
  std::string text_as_read;
  ChunkedBytes bytes_as_read;
  friend bool operator==(const VbaUnicodeText&, const VbaUnicodeText&) = default;
};

struct VbaEmpty {
  friend bool operator==(const VbaEmpty&, const VbaEmpty&) = default;
};

using VbaRecordValue =
    std::variant<VbaEmpty, std::uint16_t, std::uint32_t, VbaVersion, VbaText, VbaUnicodeText, ChunkedBytes>;

struct VbaDirRecord {
  std::uint16_t id = 0;
  VbaRecordValue value;
  friend bool operator==(const VbaDirRecord&, const VbaDirRecord&) = default;
};

struct VbaDirStream {
  std::vector<VbaDirRecord> records;
  std::vector<VbaDirRecord> records_as_read;
  ChunkedBytes stream_as_read;
  std::uint16_t code_page = 1252;
  std::uint16_t code_page_as_read = 1252;
  friend bool operator==(const VbaDirStream&, const VbaDirStream&) = default;
};

struct VbaModuleEntry {
  std::string name;
  std::string stream_name;
  std::uint32_t text_offset = 0;
  std::uint16_t code_page = 1252;
  friend bool operator==(const VbaModuleEntry&, const VbaModuleEntry&) = default;
};

struct VbaModuleStream {
  ChunkedBytes prefix;
  std::string source;
  std::string source_as_read;
  ChunkedBytes compressed_source;
  std::uint32_t text_offset = 0;
  std::uint32_t text_offset_as_read = 0;
  std::uint16_t code_page = 1252;
  std::uint16_t code_page_as_read = 1252;
  friend bool operator==(const VbaModuleStream&, const VbaModuleStream&) = default;
};

// Output of a decompressed container is capped (64 MiB); a larger one fails.
inline constexpr std::size_t kMaxVbaDecompressed = std::size_t{64} << 20;

std::optional<std::vector<std::uint8_t>> decompress_vba(std::span<const std::uint8_t> bytes);
// Byte-order marks first, then the code page (1252 for unknown numbers).
std::string decode_vba_text(std::span<const std::uint8_t> bytes, std::uint16_t code_page);
std::vector<std::uint8_t> encode_vba_text(std::string_view text, std::uint16_t code_page);
VbaRecordValue type_vba_record(std::uint16_t id, std::span<const std::uint8_t> payload, std::uint16_t code_page);
std::optional<VbaDirStream> parse_vba_dir_stream(std::span<const std::uint8_t> bytes);
std::vector<VbaModuleEntry> parse_vba_dir_records(const VbaDirStream& dir);
std::optional<VbaModuleStream> read_vba_module_source(std::span<const std::uint8_t> bytes, std::uint32_t text_offset,
                                                      std::uint16_t code_page);

std::vector<std::uint8_t> compress_vba_raw(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> write_vba_dir_stream(const VbaDirStream& dir);
std::vector<std::uint8_t> write_vba_module_stream(const VbaModuleStream& module);

}  // namespace kestrand
