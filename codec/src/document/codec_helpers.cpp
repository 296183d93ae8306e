// Small list conversions of the codec's readers and writers.
#include "document/codec_helpers.h"

#include <tbb/parallel_for.h>

#include <cstring>

#include "vorn/base/numbers.h"

namespace kestrand {

namespace {

// Converts lists between their stored form and the codec's own: texts and counts into index runs,
// dashes into line type elements, classes into name maps and section data into encoded pages. The
// two pairing functions walk one shared index list through a cursor owned by the caller, so their
// entries must be handled in order. Number texts that do not parse become 0 in the pairings
// instead of stopping the conversion.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// An unsigned decimal count: optional "+", digits; anything else gives 0.
uint64_t parse_count(std::string_view text) { return vorn::parse_uint64(text).value_or(0); }

int32_t parse_int32(std::string_view text) { return vorn::parse_int32(text).value_or(0); }

}  // namespace

std::optional<uint64_t> parse_hex_handle(std::string_view text) {
  return vorn::parse_hex_uint64(trim(text));
}

std::vector<int32_t> take_index_run(std::string_view count_text, const std::vector<int32_t>& list, uint64_t& cursor) {
  uint64_t count = parse_count(count_text);
  // The sum saturates at UINT64_MAX, since a wrapped end could look like a valid position in the
  // list.
  uint64_t end = cursor > UINT64_MAX - count ? UINT64_MAX : cursor + count;
  std::vector<int32_t> run;
  // With 5 entries and the cursor at 3, a count of 2 yields entries 3 and 4. A count of 3 ends at
  // 6, yields nothing and leaves the cursor past the list, so later runs come out empty too.
  if (end <= list.size() && cursor <= end) {
    run.assign(list.begin() + static_cast<std::ptrdiff_t>(cursor), list.begin() + static_cast<std::ptrdiff_t>(end));
  }
  cursor = end;
  return run;
}

std::vector<std::pair<std::vector<int32_t>, uint64_t>> pair_handles_with_index_runs(
    const std::vector<std::string>& handle_texts, const std::vector<std::string>& count_texts,
    const std::vector<int32_t>& list, uint64_t& cursor) {
  std::vector<std::pair<std::vector<int32_t>, uint64_t>> out;
  // Surplus texts in the longer list are ignored, and their counts do not move the cursor.
  size_t n = std::min(handle_texts.size(), count_texts.size());
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // The run is taken before the handle is parsed and whatever its outcome, which keeps the
    // following runs aligned.
    std::vector<int32_t> run = take_index_run(count_texts[i], list, cursor);
    out.emplace_back(std::move(run), parse_hex_handle(handle_texts[i]).value_or(0));
  }
  return out;
}

std::vector<std::pair<std::vector<int32_t>, int32_t>> pair_values_with_index_runs(
    const std::vector<std::string>& value_texts, const std::vector<std::string>& count_texts,
    const std::vector<int32_t>& list, uint64_t& cursor) {
  std::vector<std::pair<std::vector<int32_t>, int32_t>> out;
  size_t n = std::min(value_texts.size(), count_texts.size());
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::vector<int32_t> run = take_index_run(count_texts[i], list, cursor);
    // Values are read as signed decimal numbers here, not as hexadecimal handles.
    out.emplace_back(std::move(run), parse_int32(value_texts[i]));
  }
  return out;
}

std::vector<LineTypeElement> linetype_elements_from_dashes(const std::vector<LineTypeDash>& dashes,
                                                           const std::vector<uint64_t>& style_handles) {
  std::vector<LineTypeElement> out;
  out.reserve(dashes.size());
  for (size_t i = 0; i < dashes.size(); ++i) {
    const LineTypeDash& dash = dashes[i];
    // The handle list may be shorter than the dashes; the rest get handle 0.
    uint64_t handle = i < style_handles.size() ? style_handles[i] : 0;
    LineTypeElement element;
    element.length = dash.length;
    // A plain dash carries over its length alone, and the element's other fields keep their
    // defaults.
    bool complex = handle != 0 || (dash.flags & 0x6) != 0 || dash.shape_number != 0;
    if (complex) {
      element.style_handle = handle;
      element.scale = dash.scale;
      element.rotation = dash.rotation;
      element.offset_x = dash.offset_x;
      element.offset_y = dash.offset_y;
      element.absolute_rotation = (dash.flags & 1) != 0;
      element.raw_flags = static_cast<uint8_t>(dash.flags & 0xFF);
      // Bit 2 chooses text over shape: flags 3 give text with absolute rotation, flags 5 a shape
      // with absolute rotation.
      if (dash.flags & 2) {
        element.shape_or_text = dash.text;
      } else {
        element.shape_or_text = LineTypeElement::Shape{dash.shape_number};
      }
    }
    out.push_back(std::move(element));
  }
  return out;
}

void class_cpp_names_by_number(const std::vector<DxfClass>& classes, std::unordered_map<int16_t, std::string>& map) {
  // For a repeated class number the last record wins, also over an entry already in the map.
  for (const DxfClass& c : classes) map.insert_or_assign(c.class_number, c.cpp_class_name);
}

void class_dxf_names_by_number(const std::vector<DxfClass>& classes, std::unordered_map<int16_t, std::string>& map) {
  for (const DxfClass& c : classes) map.insert_or_assign(c.class_number, c.dxf_name);
}

bool R12HeaderCursor::transfer_u64(uint64_t& value) {
  // The position is compared first because the unsigned subtraction would wrap if it lay past the
  // end.
  if (position > area.size() || area.size() - position < 8) return false;
  uint8_t* bytes = area.data() + position;
  if (writing) {
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  } else {
    // Cleared first, as the bytes are then merged in with OR.
    value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  }
  position += 8;
  return true;
}

void order_body_records_first(std::vector<size_t>& indices, const std::vector<std::string>& record_names) {
  // Every index must be below the size of record_names, as the comparison subscripts it unchecked.
  order_body_records_first(indices, record_names, [](const std::string& name) -> const std::string& { return name; });
}

std::vector<EncodedPage> encode_pages_in_parallel(std::span<const uint8_t> data, size_t page_size, uint32_t value,
                                                  uint32_t compression, const PageEncoder& encoder) {
  if (data.empty() || page_size == 0) return {};
  // Rounds up, so 2500 bytes in pages of 1000 make 3 pages, the last with 500 bytes.
  size_t pages = (data.size() + page_size - 1) / page_size;
  std::vector<EncodedPage> out(pages);
  // Each task writes only its own preallocated slot, so no lock is needed, but the encoder must
  // tolerate concurrent calls.
  tbb::parallel_for(size_t{0}, pages, [&](size_t i) {
    size_t offset = i * page_size;
    size_t length = std::min(page_size, data.size() - offset);
    out[i].offset = offset;
    out[i].bytes = encoder(data.subspan(offset, length), length, value, compression);
  });
  return out;
}

}  // namespace kestrand
