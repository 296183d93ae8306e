// OLE2 compound files (the payload of OLE frames and VBA projects): reading a
// byte run into the bytes before the compound file, the file as a tree of
// storages and streams with decoded contents, and the bytes after it; and
// writing such a payload back with a fresh layout (512-byte sectors).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kestrand/entities/compound_file_records.h"
#include "kestrand/support/property_set.h"
#include "kestrand/support/vba_project.h"

namespace kestrand {

// Sector-chain markers of the compound-file allocation table.
namespace compound_markers {
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFree = 0xFFFFFFFF;
}  // namespace compound_markers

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
