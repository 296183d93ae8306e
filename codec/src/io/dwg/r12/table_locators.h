// Where the ten symbol tables of an AC1009 drawing lie: the table descriptors
// of the file header and the section map built from them, so that the later
// read steps find an AC1009 table by name as they find the named sections of
// the later releases.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrand {

// One table descriptor of the AC1009 file header.
struct R12TableDescriptor {
  std::uint32_t offset = 0;       // file offset of the table's first entry
  std::uint16_t entry_size = 0;   // bytes per entry
  std::uint16_t entry_count = 0;  // number of entries
  std::uint16_t flags = 0;        // carried, not interpreted
  friend bool operator==(const R12TableDescriptor&, const R12TableDescriptor&) = default;
};

inline constexpr std::size_t kR12TableCount = 10;

// The table names in the order of the header descriptors.
inline constexpr std::array<std::string_view, kR12TableCount> kR12TableNames = {
    "BLOCK", "LAYER", "STYLE", "LTYPE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE", "VX"};

// Where a table lies: its file offset and its length in bytes.
struct R12TableLocator {
  std::uint32_t offset = 0;
  std::uint64_t length = 0;
  friend bool operator==(const R12TableLocator&, const R12TableLocator&) = default;
};

// Table name (upper case, matched exactly) to locator.
using R12SectionMap = std::unordered_map<std::string, R12TableLocator>;

// The section map of an AC1009 file from its header descriptors in header
// order: descriptor i gets table name i and the length entry_size x
// entry_count. Empty tables stay in the map with length 0. Descriptors beyond
// the ten table names are ignored.
R12SectionMap collect_r12_table_locators(std::span<const R12TableDescriptor> descriptors);

}  // namespace kestrand
