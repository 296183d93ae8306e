// Small list conversions shared by the codec's readers and writers: handle
// texts paired with index runs, line type dashes, class names by number,
// parts copied by handle, small reorderings, the 8-byte transfer of the
// AC1009 header codec and the parallel encoding of AC1021 pages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/classes.h"
#include "document/object_map.h"
#include "tables/records.h"

namespace kestrand {

// A group-value text as a hexadecimal handle: trimmed, optional "+", at most
// 64 bits; none otherwise.
std::optional<uint64_t> parse_hex_handle(std::string_view text);

// Up to `count` texts from `start` on, each parsed as a handle (0 when the
// text does not parse). The texts are owned strings or views into the read
// group values.
template <typename Text = std::string>
std::vector<uint64_t> collect_hex_handles(const std::vector<Text>& texts, size_t start, size_t count) {
  std::vector<uint64_t> out;
  if (start >= texts.size()) return out;
  const size_t end = start + std::min(count, texts.size() - start);
  out.reserve(end - start);
  for (size_t i = start; i < end; ++i) out.push_back(parse_hex_handle(texts[i]).value_or(0));
  return out;
}

// The run of `list` from `cursor` to cursor + count (empty when that end lies
// beyond the list); the cursor moves to that end in both cases.
std::vector<int32_t> take_index_run(std::string_view count_text, const std::vector<int32_t>& list, uint64_t& cursor);

std::vector<std::pair<std::vector<int32_t>, uint64_t>> pair_handles_with_index_runs(
    const std::vector<std::string>& handle_texts, const std::vector<std::string>& count_texts,
    const std::vector<int32_t>& list, uint64_t& cursor);
std::vector<std::pair<std::vector<int32_t>, int32_t>> pair_values_with_index_runs(
    const std::vector<std::string>& value_texts, const std::vector<std::string>& count_texts,
    const std::vector<int32_t>& list, uint64_t& cursor);

// One dash of a DWG line type record.
struct LineTypeDash {
  std::string text;
  double length = 0.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  double scale = 1.0;
  double rotation = 0.0;
  int16_t shape_number = 0;
  uint16_t flags = 0;
};

std::vector<LineTypeElement> linetype_elements_from_dashes(const std::vector<LineTypeDash>& dashes,
                                                           const std::vector<uint64_t>& style_handles);

void class_cpp_names_by_number(const std::vector<DxfClass>& classes, std::unordered_map<int16_t, std::string>& map);
void class_dxf_names_by_number(const std::vector<DxfClass>& classes, std::unordered_map<int16_t, std::string>& map);

// Copies of the parts named by the handles, in order; none when one is missing.
template <typename Part>
std::optional<std::vector<Part>> clone_parts_by_handle(const std::vector<uint64_t>& handles,
                                                       const std::unordered_map<uint64_t, Part>& parts) {
  std::vector<Part> out;
  out.reserve(handles.size());
  for (uint64_t handle : handles) {
    auto it = parts.find(handle);
    if (it == parts.end()) return std::nullopt;
    out.push_back(it->second);
  }
  return out;
}

// (handle, text) per record; a record whose handle the map lacks is skipped.
template <typename Record>
std::vector<std::pair<uint64_t, std::string>> handle_name_pairs(const std::vector<Record>& records,
                                                                const std::unordered_map<uint64_t, std::string>& map) {
  std::vector<std::pair<uint64_t, std::string>> out;
  out.reserve(records.size());
  for (const Record& record : records) {
    auto it = map.find(record.handle);
    if (it != map.end()) out.emplace_back(record.handle, it->second);
  }
  return out;
}

// The AC1009 header area with a read or write position.
struct R12HeaderCursor {
  bool writing = false;
  std::span<uint8_t> area;
  size_t position = 0;

  // Moves 8 bytes, little-endian, between the value and the area; false when
  // fewer than 8 bytes remain (nothing is read or written then).
  bool transfer_u64(uint64_t& value);
};

// Pairs named ACAD (any letter case) first; the others keep their order.
template <typename Value>
void order_acad_first(std::vector<std::pair<std::string, Value>>& pairs);

// Records in the order of their names in `names`; unlisted names last.
template <typename Record>
void order_by_name_list(std::vector<Record>& records, const std::vector<std::string>& names);

// Indices of records named exactly "body" first.
void order_body_records_first(std::vector<size_t>& indices, const std::vector<std::string>& record_names);
// The same over a record list whose names `name_of` gives.
template <typename Records, typename NameOf>
void order_body_records_first(std::vector<size_t>& indices, const Records& records, NameOf name_of) {
  std::stable_sort(indices.begin(), indices.end(), [&records, &name_of](size_t a, size_t b) {
    return name_of(records[a]) == "body" && name_of(records[b]) != "body";
  });
}

// One encoded AC1021 page with its start offset in the section data.
struct EncodedPage {
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
};
using PageEncoder = std::function<std::vector<uint8_t>(std::span<const uint8_t> page, size_t length,
                                                       uint32_t value, uint32_t compression)>;
// Cuts the data into pages and encodes them in parallel; results in page order.
std::vector<EncodedPage> encode_pages_in_parallel(std::span<const uint8_t> data, size_t page_size, uint32_t value,
                                                  uint32_t compression, const PageEncoder& encoder);

}  // namespace kestrand

#include "document/codec_helpers_inl.h"

namespace kestrand {

// (handle, record) for every object the filter accepts, in handle order. The
// filter is the round-trip code's loft-options decoder.
template <typename Filter>
auto collect_loft_options(const ObjectMap& objects, Filter&& filter) {
  using Result = decltype(filter(objects, uint64_t{0}, std::declval<const CadObject&>()));
  std::vector<typename Result::value_type> out;
  for (uint64_t key : objects.sorted_keys()) {
    if (auto found = filter(objects, key, *objects.find(key))) out.push_back(std::move(*found));
  }
  return out;
}

}  // namespace kestrand
