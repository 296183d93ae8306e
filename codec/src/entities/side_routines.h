// Small routines of the codec's readers and writers that live beside the entity
// model: class-name checks of the DWG decoder, handle remapping and reference
// collection, the R2004 page compression task, the DWG version text, the
// dictionary entry filter of the DWG object writer and the class lookup.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/classes.h"
#include "objects/cad_object.h"

namespace kestrand {

enum class DwgVersion : uint8_t;

// ---- Class names of the DWG decoder ------------------------------------------

// The name itself when it is "ACDBVIEWREPBLOCKREFERENCE" or "ACIDBLOCKREFERENCE"
// (ASCII case ignored): the class of a drawing view's block reference.
std::optional<std::string_view> is_view_rep_block_reference_class(std::optional<std::string_view> class_name);

// The class name when given (moved through); otherwise the associative
// framework's class name for the fallback name (classify_class_name), or none.
std::optional<std::string> classify_record_class(std::optional<std::string> class_name, std::string_view fallback);

// ---- Handle remapping and reference collection -------------------------------

// Rewrites the handles of a loft round-trip object record, field by field: the
// handle, the two handle lists, the optional handle, then the optional handle of
// each entry (read through `entry_handle`). A handle the map lacks stays.
template <class HandleMap, class Entry, class EntryHandle>
void remap_object_record_handles(std::uint64_t& handle, std::vector<std::uint64_t>& first_list,
                                 std::vector<std::uint64_t>& second_list, std::optional<std::uint64_t>& optional_handle,
                                 std::vector<Entry>& entries, EntryHandle entry_handle, const HandleMap& map) {
  const auto remap = [&map](std::uint64_t& value) {
    const auto it = map.find(value);
    if (it != map.end()) value = it->second;
  };
  remap(handle);
  for (auto& value : first_list) remap(value);
  for (auto& value : second_list) remap(value);
  if (optional_handle) remap(*optional_handle);
  for (auto& entry : entries) {
    std::optional<std::uint64_t>& value = entry_handle(entry);
    if (value) remap(*value);
  }
}

// The handles of the items that hold a handle under group code 330, in order.
std::vector<std::uint64_t> collect_reference_handles(std::span<const DataItem> items);

// Walks a list of group values from the first text value
// "ACAD_ROUNDTRIP_PRE2007_TABLESTYLE" on (that value first).
class PreservationKeyScan {
 public:
  explicit PreservationKeyScan(std::span<const DataItem> items);
  // The next value, or none at the end (or when the key is missing).
  const DataItem* next();
  // The n-th next value (n = 0 is the next one), or none.
  const DataItem* nth(std::size_t n);

 private:
  std::span<const DataItem> m_items;
  std::size_t m_position;
};

// ---- R2004 page compression ----------------------------------------------------

struct Ac18Page {
  std::uint64_t offset = 0;
  std::uint64_t data_size = 0;
  std::span<const std::uint8_t> data;
};

struct Ac18CompressedPage {
  std::uint64_t offset = 0;
  std::uint64_t data_size = 0;
  std::vector<std::uint8_t> bytes;
};

// The R2004 LZ77 compressor: match table (32768 entries, reset by the callee),
// buffer, start and length; returns the compressed bytes.
using Lz77Compressor =
    std::function<std::vector<std::uint8_t>(std::vector<std::int32_t>& table, std::span<const std::uint8_t> buffer,
                                            std::size_t start, std::size_t length)>;

// Pads the page with zeros to `page_size` and, for a compressed section,
// compresses the whole padded page.
Ac18CompressedPage compress_ac18_page(std::uint64_t page_size, bool compressed, const Ac18Page& page,
                                      const Lz77Compressor& compress);
// Every page, in parallel; the results keep the order of the pages.
std::vector<Ac18CompressedPage> compress_ac18_pages(std::uint64_t page_size, bool compressed,
                                                    std::span<const Ac18Page> pages, const Lz77Compressor& compress);

// ---- DWG writer side routines ----------------------------------------------------

// "AC1009" ... "AC1032", or "Unknown".
std::string_view dwg_version_text(DwgVersion version);

// The entry filter of the DWG object writer: drops the six dictionaries the
// writer builds itself ("ACAD_COLOR", "ACAD_LAYOUT", "ACAD_MATERIAL",
// "ACAD_VISUALSTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME", exact bytes),
// entries without a handle, and entries whose object the writer does not write.
bool object_kind_filter(std::string_view entry_name, std::uint64_t entry_handle,
                        const std::function<bool(std::uint64_t)>& writes_object);

// The first class whose DXF record name equals one of the candidates (ASCII
// case ignored), copied whole; none when nothing matches.
std::optional<DxfClass> find_class_definition(std::vector<std::string> candidates, std::span<const DxfClass> classes);

}  // namespace kestrand
