/*
 * Presents the main, text and handle bit streams of one DWG record as a single reader. The streams
 * are separate cursors, and a failure in one of them makes the budget and count checks return
 * zero. Counts read from the data pass through those checks before callers size loops or storage
 * by them. The stream boundaries are absolute bit positions, set either by attach_streams or by
 * whoever builds the reader from ready streams.
 */
#include "io/dwg/dwg_stream_readers/merged_reader.h"

#include <fmt/format.h>

#include <algorithm>

namespace kestrand {

namespace {

constexpr std::uint64_t kMaxSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// The unsigned sum wraps on overflow and then comes out smaller than a, which is how the wrap is
// detected.
std::uint64_t add_capped_at_signed_max(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return (sum < a || sum > kMaxSigned) ? kMaxSigned : sum;
}

}  // namespace

MergedReader::MergedReader(std::vector<std::uint8_t> bytes, DwgVersion version, CodePage code_page)
    : record_bytes_(std::move(bytes)) {
  main_ = BitReader(make_dwg_bytes(*record_bytes_), version, code_page);
}

MergedReader::MergedReader(BitReader main, std::optional<BitReader> text, std::optional<BitReader> handle)
    : main_(std::move(main)), text_(std::move(text)), handle_(std::move(handle)) {}

std::uint64_t MergedReader::read_handle_in(BitReader& stream, std::uint64_t reference) {
  std::uint8_t code = 0;
  return read_handle_in(stream, reference, code);
}

// The first byte holds the code in its high four bits and the number of value bytes in its low
// four. Codes 0 to 5 give the value itself, while 6, 8, 10 and 12 are relative to the reference.
// With reference 0x100, byte 0xA1 followed by a value of 5 yields 0x105, and code 6 yields 0x101
// without reading a value.
std::uint64_t MergedReader::read_handle_in(BitReader& stream, std::uint64_t reference, std::uint8_t& code) {
  const std::uint8_t byte = stream.read_raw_char();
  code = static_cast<std::uint8_t>(byte >> 4);
  const unsigned n = byte & 0x0F;
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: return stream.read_handle_value(n);
    case 6: return reference + 1;
    case 8: return reference - 1;
    case 10: return reference + stream.read_handle_value(n);
    case 12: return reference - stream.read_handle_value(n);
    default: return 0;
  }
}

NamedColor MergedReader::read_color_with_names() {
  NamedColor result;
  if (!version_at_least(version(), DwgVersion::AC1018)) {
    result.color = dwg_color_from_number(main_.read_bit_short());
    return result;
  }
  main_.read_bit_short();
  result.color = dwg_color_from_value(static_cast<std::uint32_t>(main_.read_bit_long()));
  const std::uint8_t flags = main_.read_raw_char();
  if (flags & 0x01) result.name = read_text();
  if (flags & 0x02) result.book = read_text();
  return result;
}

CadColor MergedReader::read_color() {
  main_.read_bit_short();
  const CadColor color = dwg_color_from_value(static_cast<std::uint32_t>(main_.read_bit_long()));
  const std::uint8_t flags = main_.read_raw_char();
  // The names are read and dropped so that the next text read starts at the right string.
  if (flags & 0x01) read_text();
  if (flags & 0x02) read_text();
  return color;
}

bool MergedReader::any_failed() const {
  return main_.failed() || (text_ && text_->failed()) || (handle_ && handle_->failed());
}

std::uint64_t MergedReader::main_bits_remaining() const {
  if (any_failed()) return 0;
  const std::uint64_t limit = main_.bits_remaining();
  // Without a known end of main data the handle stream's start is the limit, and zero or less
  // means no boundary. With a boundary at 800 and the cursor at 790, 10 bits remain even if the
  // buffer goes on.
  const std::int64_t boundary = main_data_end > 0 ? main_data_end : handle_stream_start;
  if (boundary <= 0) return limit;
  const std::int64_t to_boundary = boundary - main_.bit_position();
  return std::min<std::uint64_t>(limit, to_boundary > 0 ? static_cast<std::uint64_t>(to_boundary) : 0);
}

std::uint64_t MergedReader::handle_bits_remaining() const {
  if (any_failed()) return 0;
  const BitReader& stream = handle_ ? *handle_ : main_;
  // Capping the byte length before multiplying by 8 keeps the bit total within a signed 64-bit
  // value.
  const auto total = static_cast<std::int64_t>(std::min<std::uint64_t>(stream.byte_length(), kMaxSigned / 8) * 8);
  const std::int64_t left = total - stream.bit_position();
  return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

std::int32_t MergedReader::checked_array_count(std::int32_t count) {
  if (any_failed()) return 0;
  // An item may lie in any of the streams, so the budget adds up what is left in them and asks for
  // just one bit per item. This is a coarse upper bound; checked_count_per_item is stricter when
  // the main-stream cost of an item is known.
  std::uint64_t bits = main_bits_remaining();
  if (text_ && text_->text_cursor() >= 0 && text_->text_end() >= 0) {
    const std::int64_t text_left = text_->text_end() - text_->text_cursor();
    if (text_left > 0) bits = add_capped_at_signed_max(bits, static_cast<std::uint64_t>(text_left));
  }
  bits = add_capped_at_signed_max(bits, handle_bits_remaining());
  if (count >= 0 && bits >= static_cast<std::uint64_t>(count)) return count;
  main_.record_error(fmt::format("Invalid DWG array count {}: {} record bits remain", count, bits));
  return 0;
}

std::int64_t MergedReader::checked_count_per_item(std::int64_t count, std::int64_t bits_per_item) {
  if (any_failed()) return 0;
  const std::uint64_t bits = main_bits_remaining();
  // Dividing avoids the overflow that count * bits_per_item could cause. With 100 bits left and 19
  // per item, 5 items pass and 6 are refused.
  if (count >= 0 && bits_per_item > 0 && bits / static_cast<std::uint64_t>(bits_per_item) >= static_cast<std::uint64_t>(count)) {
    return count;
  }
  main_.record_error(
      fmt::format("Invalid DWG count {}: needs {} main bits per item, {} remain", count, bits_per_item, bits));
  return 0;
}

void MergedReader::set_handle_stream_start(std::int64_t position) {
  if (handle_) handle_->seek_bits(position);
  handle_stream_start = position;
  // With a text stream present, main data ends where the text begins rather than at the handles,
  // so the existing limit stays.
  if (text_) return;
  main_data_end = position;
  if (position < 0 || static_cast<std::uint64_t>(position) > main_.byte_length() * 8) {
    main_.record_error("DWG stream boundary exceeds record data");
  } else {
    main_.set_end_limit(position);
  }
}

void MergedReader::attach_streams(std::int64_t main_data_bits) {
  // The bytes are kept only by the constructor that takes a byte vector; a reader built from ready
  // streams returns here unchanged.
  if (!record_bytes_) return;
  BitReader text(make_dwg_bytes(*record_bytes_), main_.version_class(), main_.version(), main_.code_page());
  main_data_end = locate_text_stream(text, main_data_bits - 1);
  text_ = std::move(text);
  handle_stream_start = main_data_bits;
  BitReader handle(make_dwg_bytes(*record_bytes_), main_.version_class(), main_.version(), main_.code_page());
  handle.seek_bits(main_data_bits);
  handle_ = std::move(handle);
}

std::optional<CadError> MergedReader::first_stream_error() const {
  if (main_.failed()) return main_.first_error();
  if (text_ && text_->failed()) return text_->first_error();
  if (handle_ && handle_->failed()) return handle_->first_error();
  return std::nullopt;
}

std::vector<std::uint8_t> MergedReader::copy_record_bytes() const {
  if (!main_.data()) return {};
  return *main_.data();
}

}  // namespace kestrand
