// The OLE2 compound file held inside OLE2FRAME data, as the OLE2FRAME payload
// code needs it: leading byte chunks, the compound file, and trailing bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrand {

// A byte run of at most 4096 bytes and its sequence number.
struct CompoundChunk {
  std::vector<std::uint8_t> bytes;
  std::int32_t sequence = 0;
  friend bool operator==(const CompoundChunk&, const CompoundChunk&) = default;
};

struct CompoundFile {
  std::vector<CompoundChunk> leading_chunks;
  std::vector<std::uint8_t> file;      // from the signature on
  std::vector<std::uint8_t> trailing;  // bytes after the compound file
  friend bool operator==(const CompoundFile&, const CompoundFile&) = default;
};

// Cuts bytes into chunks of at most 4096 bytes numbered from 0.
std::vector<CompoundChunk> split_into_chunks(const std::uint8_t* data, std::size_t size);
// The chunks in sequence order (stable), concatenated.
std::vector<std::uint8_t> collect_entry_refs(const std::vector<CompoundChunk>& chunks);

// Stand-in for the DWG file-structure reader of compound files: finds the OLE2
// signature (with at least 512 bytes after it) and keeps everything from it on
// as the file, without parsing the file's own structure to find where it ends.
CompoundFile placeholder_read_compound_file(const std::vector<std::uint8_t>& data);
// Writes the leading chunks, the file and the trailing bytes back.
std::vector<std::uint8_t> placeholder_build_compound_file(const CompoundFile& compound);

}  // namespace kestrand
