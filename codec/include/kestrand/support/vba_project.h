// VBA project streams of a compound file's "VBA" storage: the container
// decompression of the VBA file format, the typed records of the "dir" stream,
// the module list and each module's source text; and writing them back (the
// stored bytes when nothing changed, raw chunks otherwise).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestrand/entities/vba_project_records.h"

namespace kestrand {

// Output of a decompressed container is capped (64 MiB); a larger one fails,
// so that a few kilobytes of copy tokens cannot demand unbounded memory.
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
