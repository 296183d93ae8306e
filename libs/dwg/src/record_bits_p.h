// The raw bits of a DWG record as DXF proxy data: a capture from a bit source
// cut into 127-byte chunks, and the display text of a codec error.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/io/dwg/dwg_stream_readers/bit_reader.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader.h"

namespace vorn::dwg {

using CapturedBits = std::variant<kestrand::BinaryChunks, std::string>;

// Takes bit_count bits from the source (a callable giving 0 or 1 per call),
// most significant first within each byte, and cuts them into chunks. Refuses
// before calling the source when bit_count exceeds limit_bits ("object stream
// exceeds its record") or 2^32 - 1 ("object stream is too large"); the buffer
// is allocated once at its final size.
template <class Source>
CapturedBits capture_record_bits(std::uint64_t limit_bits, std::uint64_t bit_count, Source&& source) {
  if (bit_count > limit_bits) return std::string("object stream exceeds its record");
  if (bit_count >= (std::uint64_t{1} << 32)) return std::string("object stream is too large");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((bit_count + 7) / 8), 0);
  for (std::uint64_t i = 0; i < bit_count; ++i) {
    if (source()) bytes[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
  }
  return kestrand::split_binary_chunks(bytes, static_cast<std::uint32_t>(bit_count), 1);
}

// The next bit of the reader's main stream; 0 without reading when the stream
// has no bit left within its limit (the reader notes the shortfall once).
inline auto main_stream_bits(kestrand::BitReader& reader) {
  return [&reader]() -> bool {
    if (!reader.ensure_bits(1)) return false;
    return reader.read_bit();
  };
}

// The bit at the reader's saved cursor (its text stream); 0 without one.
inline auto saved_cursor_bits(kestrand::BitReader& reader) {
  return [&reader]() -> bool { return reader.read_bit_at_saved_position(); };
}

// Whether `count` bits from `position` read without a refusal: the reader is
// healthy and both its end limit and its data hold them. Then copying them
// byte-wise leaves the reader exactly as reading them one by one does.
inline bool bits_readable(const kestrand::BitReader& reader, std::int64_t position, std::uint64_t count) {
  if (reader.failed() || position < 0 || reader.end_limit() < position) return false;
  if (reader.byte_length() > (std::uint64_t{1} << 60)) return false;
  const auto from = static_cast<std::uint64_t>(position);
  const std::uint64_t data_bits = reader.byte_length() * 8;
  return count <= static_cast<std::uint64_t>(reader.end_limit()) - from && from <= data_bits &&
         count <= data_bits - from;
}

// Reads `count` readable bits at the cursor into the zeroed buffer, whole
// bytes at a time and the last few bits one by one.
inline void copy_readable_bits(kestrand::BitReader& reader, std::uint64_t count, std::vector<std::uint8_t>& bytes) {
  const std::uint64_t whole = count / 8;
  reader.read_raw_bytes(bytes.data(), whole);
  for (std::uint64_t i = whole * 8; i < count; ++i) {
    if (reader.read_bit()) bytes[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
  }
}

inline bool capture_refused(std::uint64_t limit_bits, std::uint64_t bit_count) {
  return bit_count > limit_bits || bit_count >= (std::uint64_t{1} << 32);
}

// capture_record_bits(limit_bits, bit_count, main_stream_bits(reader)), byte
// by byte when the bits are readable: the same chunks and the same reader
// state, without a call per bit.
inline CapturedBits capture_main_stream_bits(std::uint64_t limit_bits, std::uint64_t bit_count,
                                             kestrand::BitReader& reader) {
  if (capture_refused(limit_bits, bit_count) || !bits_readable(reader, reader.bit_position(), bit_count)) {
    return capture_record_bits(limit_bits, bit_count, main_stream_bits(reader));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((bit_count + 7) / 8), 0);
  copy_readable_bits(reader, bit_count, bytes);
  return kestrand::split_binary_chunks(bytes, static_cast<std::uint32_t>(bit_count), 1);
}

// capture_record_bits(limit_bits, bit_count, saved_cursor_bits(reader)) the
// same way: the bits at the text cursor, which ends after them; the main
// cursor stays.
inline CapturedBits capture_saved_cursor_bits(std::uint64_t limit_bits, std::uint64_t bit_count,
                                              kestrand::BitReader& reader) {
  const std::int64_t saved = reader.bit_position();
  const std::int64_t cursor = reader.text_cursor();
  // Reading bit by bit seeks back to the main cursor after every bit.
  const bool main_cursor_valid =
      reader.byte_length() <= (std::uint64_t{1} << 60) && static_cast<std::uint64_t>(saved) <= reader.byte_length() * 8;
  if (bit_count == 0 || capture_refused(limit_bits, bit_count) || cursor < 0 || !main_cursor_valid ||
      !bits_readable(reader, cursor, bit_count)) {
    return capture_record_bits(limit_bits, bit_count, saved_cursor_bits(reader));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((bit_count + 7) / 8), 0);
  reader.seek_bits(cursor);
  copy_readable_bits(reader, bit_count, bytes);
  reader.set_text_cursor(reader.bit_position());
  reader.seek_bits(saved);
  return kestrand::split_binary_chunks(bytes, static_cast<std::uint32_t>(bit_count), 1);
}

// The codec error's display text; the error itself is dropped.
inline std::string error_text(kestrand::CadError error) { return error.message(); }

}  // namespace vorn::dwg
