// The records of the VBA project streams of a compound file's "VBA" storage:
// the typed records of the "dir" stream, the module list and each module's
// source text, each with what was read for writing it back.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/entities/chunked_bytes.h"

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

}  // namespace kestrand
