// OLE2 compound files (the payload of OLE frames and VBA projects): reading a
// byte run into the bytes before the compound file, the file as a tree of
// storages and streams with decoded contents, and the bytes after it; and
// writing such a payload back with a fresh layout (512-byte sectors).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/support/chunked_bytes.h"
#include "kestrand/support/property_set.h"
#include "kestrand/support/vba_project.h"

namespace kestrand {

// Sector-chain markers of the compound-file allocation table.
namespace compound_markers {
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFree = 0xFFFFFFFF;
}  // namespace compound_markers

using StreamContent = std::variant<PropertySetStream, VbaDirStream, VbaModuleStream, ChunkedBytes>;

struct CompoundStream {
  std::string name;
  StreamContent content;
  std::array<std::uint8_t, 16> clsid{};
  std::array<std::uint8_t, 16> times{};
  std::uint32_t state_bits = 0;
  friend bool operator==(const CompoundStream&, const CompoundStream&) = default;
};

struct CompoundNode;

struct CompoundStorage {
  std::string name;
  std::vector<CompoundNode> children;
  std::array<std::uint8_t, 16> clsid{};
  std::array<std::uint8_t, 16> times{};
  std::uint32_t state_bits = 0;
  friend bool operator==(const CompoundStorage&, const CompoundStorage&);
};

struct CompoundNode {
  std::variant<CompoundStorage, CompoundStream> value;
  friend bool operator==(const CompoundNode&, const CompoundNode&) = default;
};

inline bool operator==(const CompoundStorage& a, const CompoundStorage& b) {
  return a.name == b.name && a.children == b.children && a.clsid == b.clsid && a.times == b.times &&
         a.state_bits == b.state_bits;
}

struct CompoundFile {
  CompoundStorage root;
  std::uint32_t transaction_signature = 0;
  std::uint16_t minor_version = 0;
  std::uint16_t major_version = 3;
  friend bool operator==(const CompoundFile&, const CompoundFile&) = default;
};

struct CompoundPayload {
  ChunkedBytes prefix;
  ChunkedBytes suffix;
  std::optional<CompoundFile> compound;
  friend bool operator==(const CompoundPayload&, const CompoundPayload&) = default;
};

// Never fails: without a usable compound file the whole input is the prefix.
CompoundPayload read_compound_file(std::span<const std::uint8_t> bytes);
// The content a stream of that name and bytes is read as.
StreamContent classify_stream(std::string_view name, std::span<const std::uint8_t> bytes);

// Prefix, the compound file written anew, suffix.
std::vector<std::uint8_t> build_compound_file(const CompoundPayload& payload);
std::vector<std::uint8_t> write_compound_file(const CompoundFile& file);
// Whether entry name a orders before b in a sibling tree (shorter first, then
// by the upper-cased UTF-8 bytes).
bool compare_entry_names(std::string_view a, std::string_view b);

}  // namespace kestrand
