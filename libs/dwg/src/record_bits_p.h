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

// The codec error's display text; the error itself is dropped.
inline std::string error_text(kestrand::CadError error) { return error.message(); }

}  // namespace vorn::dwg
