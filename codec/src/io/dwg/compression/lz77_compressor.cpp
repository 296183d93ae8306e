/*
 * Codes a byte range as LZ77 opcodes in one forward pass. The loop looks up earlier positions in
 * the table, and a match found is held back until the next one, because the number of literals
 * behind it may have to go into its own bytes. The output order is therefore a reference, the
 * literals after it, the next reference, and the end marker last.
 */
#include "io/dwg/compression/lz77_compressor.h"

namespace kestrand {

namespace {

void write_literals(std::vector<std::uint8_t>& output, std::span<const std::uint8_t> input, std::uint32_t from,
                    std::uint32_t to) {
  const std::uint32_t run = to - from;
  if (run == 0) return;
  // Runs of 1 to 3 after a reference get no opcode, as that reference carries their count. A run
  // of 18 gives the byte 0x0F; 19 gives 00 01, read back as 18 + 1.
  if (run > 3) write_lz77_count(output, 0, run - 1, 17);
  output.insert(output.end(), input.begin() + from, input.begin() + to);
}

}  // namespace

void write_lz77_count(std::vector<std::uint8_t>& output, std::uint8_t base, std::uint32_t n, std::uint32_t threshold) {
  if (n <= threshold) {
    output.push_back(static_cast<std::uint8_t>(base | (n - 2)));
    return;
  }
  output.push_back(base);
  // The last byte is never zero, because a zero means 255 and more to come: n = 300 with threshold
  // 33 leaves 267, written as 00 0C.
  std::uint32_t x = n - threshold;
  while (x >= 256) {
    output.push_back(0);
    x -= 255;
  }
  output.push_back(static_cast<std::uint8_t>(x));
}

void write_lz77_match(std::vector<std::uint8_t>& output, std::uint32_t distance, std::uint32_t length,
                      std::uint32_t following) {
  std::size_t carrier = 0;
  if (length < 15 && distance <= 0x400) {
    carrier = output.size();
    // Length 5 at distance 100 becomes 6C 18: 99 is split into its low two bits here and 24 in the
    // next byte. A high nibble of 4 or more marks this form.
    output.push_back(static_cast<std::uint8_t>(((length + 1) << 4) | (((distance - 1) & 3) << 2)));
    output.push_back(static_cast<std::uint8_t>((distance - 1) >> 2));
  } else {
    std::uint32_t g = 0;
    if (distance <= 0x4000) {
      g = distance - 1;
      write_lz77_count(output, 0x20, length, 33);
    } else {
      g = distance - 0x4000;
      write_lz77_count(output, static_cast<std::uint8_t>(0x10 | ((g >> 11) & 8)), length, 9);
    }
    carrier = output.size();
    output.push_back(static_cast<std::uint8_t>((g << 2) & 0xFF));
    output.push_back(static_cast<std::uint8_t>((g >> 6) & 0xFF));
  }
  if (following <= 3) output[carrier] = static_cast<std::uint8_t>(output[carrier] | following);
}

std::vector<std::uint8_t> compress_lz77(Lz77Table& table, std::span<const std::uint8_t> input, std::uint32_t start,
                                        std::uint32_t count) {
  table.fill(-1);
  std::vector<std::uint8_t> output;
  output.reserve(count);
  const std::uint32_t end = start + count;
  // No match starts in the last 19 bytes, which also keeps the four-byte reads below inside the
  // input.
  const std::uint32_t limit = end < 19 ? 0 : end - 19;
  const auto first = static_cast<std::int64_t>(start);
  std::uint32_t pos = start + 4;
  std::uint32_t literal_start = start;
  bool pending = false;
  std::uint32_t pending_distance = 0;
  std::uint32_t pending_length = 0;
  while (pos < limit) {
    const std::uint32_t b0 = input[pos];
    const std::uint32_t b1 = input[pos + 1];
    const std::uint32_t b2 = input[pos + 2];
    const std::uint32_t b3 = input[pos + 3];
    const std::uint32_t h = ((((b3 << 11) ^ (b2 << 5) ^ b1) << 5) ^ b0);
    std::uint32_t k = (h + (h >> 5)) & 0x7FFF;
    std::int64_t candidate = table[k];
    // The far form reaches 0xBFFF at most, 0x4000 plus 15 bits.
    bool found = candidate >= first && pos - candidate < 0xC000;
    // Past 0x400 the fourth byte must agree too, so such a match has at least 4 bytes. Length 3
    // beyond 0x4000 would be coded as 0x11, which the decoder takes for the end marker.
    if (found && pos - candidate > 0x400 && input[static_cast<std::size_t>(candidate) + 3] != b3) {
      k = (k & 0x7FF) ^ 0x401F;
      candidate = table[k];
      found = candidate >= first && pos - candidate <= 0xBFFF &&
              (pos - candidate <= 0x400 || input[static_cast<std::size_t>(candidate) + 3] == b3);
    }
    const auto c = static_cast<std::size_t>(found ? candidate : 0);
    if (!found || input[c] != b0 || input[c + 1] != b1 || input[c + 2] != b2) {
      // k may be the second key by now; the first slot then keeps its older position.
      table[k] = static_cast<std::int32_t>(pos);
      ++pos;
      continue;
    }
    std::uint32_t length = 3;
    while (pos + length < end && input[c + length] == input[pos + length]) ++length;
    const auto distance = static_cast<std::uint32_t>(pos - c);
    table[k] = static_cast<std::int32_t>(pos);
    if (pending) write_lz77_match(output, pending_distance, pending_length, pos - literal_start);
    write_literals(output, input, literal_start, pos);
    pending = true;
    pending_distance = distance;
    pending_length = length;
    pos += length;
    literal_start = pos;
  }
  if (pending) write_lz77_match(output, pending_distance, pending_length, end - literal_start);
  write_literals(output, input, literal_start, end);
  output.push_back(0x11);
  output.push_back(0x00);
  output.push_back(0x00);
  return output;
}

}  // namespace kestrand
