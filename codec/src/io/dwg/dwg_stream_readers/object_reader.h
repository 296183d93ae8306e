// The per-file DWG object reader and the framing of its records: each object or
// entity of the objects data is a record at a byte offset (from the handle map)
// with a modular size prefix and, from AC1024 on, a handle-stream size; its data
// is split into the main, text and handle streams of a MergedReader. Also the
// opener of the header section and the 127-byte chunks of DXF group 310.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/cad_error.h"
#include "document/classes.h"
#include "entities/extended_entity.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/version_info.h"

namespace kestrand {

using DwgClassMap = std::unordered_map<std::uint16_t, DxfClass>;

class DwgObjectReader {
 public:
  static CadResult<DwgObjectReader> create(DwgBytes record_bytes, DwgVersion version, DwgClassMap classes);
  // With explicit MESH limits instead of the memory budget's.
  static CadResult<DwgObjectReader> create(DwgBytes record_bytes, DwgVersion version, DwgClassMap classes,
                                           MeshLimits limits);

  const DwgBytes& record_bytes() const { return record_bytes_; }
  CodePage code_page() const { return code_page_; }
  void set_code_page(CodePage code_page) { code_page_ = code_page; }
  const DwgClassMap& classes() const { return classes_; }
  const DxfClass* find_class(std::uint16_t number) const;
  std::uint64_t max_mesh_faces() const { return limits_.max_mesh_faces; }
  std::uint64_t max_mesh_face_indices() const { return limits_.max_mesh_face_indices; }
  DwgVersionClass version_class() const { return version_class_; }
  DwgVersion version() const { return version_; }

 private:
  DwgBytes record_bytes_;
  CodePage code_page_ = CodePage::windows_1252();
  DwgClassMap classes_;
  MeshLimits limits_;
  DwgVersionClass version_class_ = 2;
  DwgVersion version_ = DwgVersion::Unknown;
};

struct DwgRecordStreams {
  std::uint16_t type_code = 0;
  MergedReader reader;
};

struct EedGroup {
  std::uint64_t application = 0;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const EedGroup&, const EedGroup&) = default;
};

struct ObjectHandleAndEed {
  std::vector<EedGroup> eed;
  std::uint64_t handle = 0;
  std::uint16_t type_code = 0;
};

// The modular size prefix at the offset: the value and the bytes it took.
struct FramedSize {
  std::uint64_t value = 0;
  std::size_t length = 0;
};
CadResult<FramedSize> read_record_size_prefix(std::span<const std::uint8_t> data, std::size_t offset);
CadResult<FramedSize> read_handle_stream_size(std::span<const std::uint8_t> data, std::size_t offset);

CadResult<std::uint16_t> frame_object_record(const DwgObjectReader& reader, std::uint64_t offset);
CadResult<DwgRecordStreams> read_object_record_at(const DwgObjectReader& reader, std::uint64_t offset);
CadResult<DwgRecordStreams> split_object_streams(const DwgObjectReader& reader, std::vector<std::uint8_t> data,
                                                 std::uint64_t handle_stream_bits);
// Reads the record's own handle (and makes it the owner handle) and its
// extended-data groups, from the main stream.
ObjectHandleAndEed read_object_handle_and_eed(const DwgObjectReader& reader, MergedReader& merged,
                                              std::uint16_t type_code);

// A BitReader before AC1021, a MergedReader (with text and handle streams)
// from AC1021 on.
using HeaderSectionReader = std::variant<BitReader, MergedReader>;
CadResult<HeaderSectionReader> open_header_section_reader(std::vector<std::uint8_t> data, DwgVersion version,
                                                          CodePage code_page);

// Data cut into the 127-byte chunks of DXF group 310 (the entity model's type).
using BinaryChunks = ChunkedBinaryData;

BinaryChunks split_binary_chunks(std::span<const std::uint8_t> bytes, std::uint32_t total_bits, std::uint8_t bit_exact);
std::vector<std::uint8_t> join_binary_chunks(const BinaryChunks& chunks);

}  // namespace kestrand
