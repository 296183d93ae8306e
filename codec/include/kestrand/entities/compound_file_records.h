// The records of an OLE2 compound file (the payload of OLE frames and VBA
// projects): the bytes before the compound file, the file as a tree of
// storages and streams with decoded contents, and the bytes after it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/entities/chunked_bytes.h"
#include "kestrand/entities/property_set_records.h"
#include "kestrand/entities/vba_project_records.h"

namespace kestrand {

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

}  // namespace kestrand
