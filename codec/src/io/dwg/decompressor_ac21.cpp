/*
 * Decodes an AC1021 stream into an output of fixed size. The decoder alternates between literals
 * and chains of references: a reference's last byte holds a count of 0 to 7 literals that follow
 * it, and with a count of 0 the next byte decides between another reference and a literal run.
 * Damaged input stops the decoding without a report, and bytes not reached keep what the output
 * held before. Small outputs go through a scratch buffer first.
 */
#include "io/dwg/decompressor_ac21.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kestrand {

namespace {

// Unit lengths of a literal tail of 1-31 bytes, from the start of the stream
// bytes; the units are written to the output in reverse order.
struct TailUnits {
  // Only the first count lengths are used, and they add up to the row's index in kTailUnits.
  std::uint8_t count;
  std::array<std::uint8_t, 7> lengths;
};

// Row 6 is 1, 4, 1: stream bytes s0 to s5 come out as s5, s1 s2 s3 s4, s0. The bytes inside a unit
// keep their order.
constexpr std::array<TailUnits, 32> kTailUnits = {{
    {0, {}},
    {1, {1}},
    {2, {1, 1}},
    {3, {1, 1, 1}},
    {1, {4}},
    {2, {4, 1}},
    {3, {1, 4, 1}},
    {4, {1, 4, 1, 1}},
    {1, {8}},
    {2, {8, 1}},
    {3, {1, 8, 1}},
    {4, {1, 8, 1, 1}},
    {2, {8, 4}},
    {3, {8, 4, 1}},
    {4, {1, 8, 4, 1}},
    {5, {1, 8, 4, 1, 1}},
    {2, {8, 8}},
    {3, {8, 1, 8}},
    {4, {1, 8, 8, 1}},
    {5, {8, 8, 1, 1, 1}},
    {3, {8, 8, 4}},
    {4, {8, 8, 4, 1}},
    {5, {8, 8, 4, 1, 1}},
    {6, {8, 8, 4, 1, 1, 1}},
    {3, {8, 8, 8}},
    {4, {8, 8, 1, 8}},
    {5, {8, 8, 1, 8, 1}},
    {6, {8, 8, 1, 8, 1, 1}},
    {4, {8, 8, 8, 4}},
    {5, {8, 8, 8, 4, 1}},
    {6, {8, 8, 8, 4, 1, 1}},
    {7, {1, 1, 8, 8, 8, 4, 1}},
}};

// Subtracting after the first test keeps a huge n from overflowing, which pos + n could.
bool fits(std::size_t pos, std::uint64_t n, std::size_t size) { return pos <= size && size - pos >= n; }

class Ac21Decoder {
 public:
  Ac21Decoder(std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
      : src(input), dst(output), dst_len(output.size()) {}

  void run(std::size_t start, std::size_t end) {
    // A single-byte stream, such as the 0x00 written for empty input, produces nothing.
    if (start + 1 >= end) return;
    std::uint8_t c = src[start];
    std::uint64_t pending = 0;
    p = start + 1;
    // A stream may open with a short run of literals: the count is in the low three bits of the
    // fourth byte and the literals follow it. The second and third bytes are not read.
    if (c >= 0x20 && c <= 0x2F) {
      if (start + 3 >= src.size()) return;
      pending = src[start + 3] & 7u;
      p = start + 4;
    }
    while (p < end) {
      std::uint64_t run = pending;
      // Announced literals have no opcode; otherwise c holds the run's opcode, read at the start
      // or left over from the inner loop.
      if (run == 0 && !literal_length(c, run)) return;
      pending = 0;
      if (!copy_literals(run)) return;
      if (p >= end) return;
      c = src[p++];
      while (true) {
        std::uint8_t e = 0;
        if (!back_reference(c, e)) return;
        pending = e & 7u;
        if (pending > 0 || p >= end) break;
        c = src[p++];
        // After a reference, bytes below 0x10 mean literal runs, so the form that starts with such
        // a byte is marked by a high nibble of F: 0xF5 is handled as 0x05.
        if (c >= 0xF0) {
          c &= 0x0F;
          continue;
        }
        if (c >= 0x10) continue;
        break;  // a literal-run opcode
      }
    }
  }

 private:
  bool literal_length(std::uint8_t c, std::uint64_t& length) {
    if (c != 0x0F) {
      length = c + 8u;
      return true;
    }
    if (p >= src.size()) return false;
    const std::uint8_t x = src[p++];
    // 0F FF 16 00 gives 23 + 255 = 278, and the word 0x0016 makes it 300.
    length = 0x17u + x;
    if (x != 0xFF) return true;
    while (true) {
      if (!fits(p, 2, src.size())) return false;
      const std::uint16_t word = static_cast<std::uint16_t>(src[p] | (src[p + 1] << 8));
      p += 2;
      length += word;
      if (word != 0xFFFF) return true;
    }
  }

  bool copy_literals(std::uint64_t n) {
    // The whole run is checked up front, so the copies below need no tests of their own. A run
    // that does not fit is refused entirely, not cut.
    if (!fits(p, n, src.size()) || o > dst_len || dst_len - o < n) return false;
    while (n >= 32) {
      const std::uint8_t* s = src.data() + p;
      std::uint8_t* d = dst.data() + o;
      // The four 8-byte quarters are stored last to first, matching write_literal_run.
      std::memcpy(d, s + 24, 8);
      std::memcpy(d + 8, s + 16, 8);
      std::memcpy(d + 16, s + 8, 8);
      std::memcpy(d + 24, s, 8);
      p += 32;
      o += 32;
      n -= 32;
    }
    if (n > 0) {
      copy_ac21_literal_tail(src, p, dst, static_cast<std::size_t>(o), static_cast<unsigned>(n));
      p += n;
      o += n;
    }
    return true;
  }

  bool operands(std::size_t count, std::array<std::uint8_t, 4>& bytes) {
    // Operands are bounded by the buffer and not by end; p moves only when all of them are there.
    if (!fits(p, count, src.size())) return false;
    for (std::size_t i = 0; i < count; ++i) bytes[i] = src[p + i];
    p += count;
    return true;
  }

  bool back_reference(std::uint8_t c, std::uint8_t& e) {
    std::array<std::uint8_t, 4> b{};
    std::uint64_t length = 0;
    std::uint64_t distance = 0;
    if (c <= 0x0F) {
      if (!operands(2, b)) return false;
      e = b[1];
      length = (c & 0x0Fu) + 0x13u + ((e & 0x80) ? 0x10u : 0u);
      // The 0x80 bit belongs to the length here, so the mask 0x78 leaves it out of the distance: c
      // = 5 with that bit set gives 5 + 19 + 16 = 40.
      distance = b[0] + ((e & 0x78u) << 5) + 1u;
    } else if (c <= 0x1F) {
      if (!operands(2, b)) return false;
      e = b[1];
      length = (c & 0x0Fu) + 3u;
      distance = b[0] + ((e & 0xF8u) << 5) + 1u;
    } else if (c <= 0x27) {
      if (!operands(3, b)) return false;
      e = b[2];
      length = (e & 0xF8u) + (c & 7u);
      // The one form without + 1, because the encoder stores this distance as it is.
      distance = b[0] + (std::uint64_t{b[1]} << 8);
    } else if (c <= 0x2F) {
      if (!operands(4, b)) return false;
      e = b[3];
      length = 0x100u + (c & 7u) + (std::uint64_t{b[2]} << 3) + (std::uint64_t{e & 0xF8u} << 8);
      distance = b[0] + (std::uint64_t{b[1]} << 8) + 1u;
    } else {
      if (!operands(1, b)) return false;
      e = b[0];
      length = c >> 4;
      distance = (c & 0x0Fu) + ((e & 0xF8u) << 1) + 1u;
    }
    // A reference to before the output's start copies nothing, and one running past its end is
    // cut.
    if (o >= distance && o < dst_len) {
      const std::uint64_t n = std::min<std::uint64_t>(length, dst_len - o);
      std::uint8_t* d = dst.data() + o;
      const std::uint8_t* s = d - distance;
      if (distance >= n) {
        std::memmove(d, s, static_cast<std::size_t>(n));
      } else {
        // When source and target overlap, the bytes must be copied forward singly so that a short
        // pattern repeats; memmove would keep the old contents instead.
        for (std::uint64_t i = 0; i < n; ++i) d[i] = s[i];
      }
    }
    // The position advances by the full length even if less was copied. Once it passes dst_len,
    // the next literal run is refused and decoding ends.
    o += length;
    return true;
  }

  // The decoding state: the stream's buffer, the output and its fixed length,
  // the stream position and the output position.
  std::span<const std::uint8_t> src;
  std::span<std::uint8_t> dst;
  std::size_t dst_len;
  std::size_t p = 0;
  std::uint64_t o = 0;
};

}  // namespace

void copy_ac21_literal_tail(std::span<const std::uint8_t> src, std::size_t src_pos, std::span<std::uint8_t> dst,
                            std::size_t dst_pos, unsigned n) {
  // A count outside 1 to 31 or a range that does not fit leaves the output untouched.
  if (n == 0 || n > 31 || !fits(src_pos, n, src.size()) || !fits(dst_pos, n, dst.size())) return;
  const TailUnits& units = kTailUnits[n];
  std::size_t unit_start[7] = {};
  std::size_t at = src_pos;
  for (unsigned i = 0; i < units.count; ++i) {
    // The start of each unit has to be known first, as the units are laid out from the front and
    // written from the back.
    unit_start[i] = at;
    at += units.lengths[i];
  }
  std::size_t out = dst_pos;
  for (unsigned i = units.count; i > 0; --i) {
    const std::size_t length = units.lengths[i - 1];
    std::memcpy(dst.data() + out, src.data() + unit_start[i - 1], length);
    out += length;
  }
}

void decompress_ac21(std::span<const std::uint8_t> src, std::uint32_t start, std::uint32_t compressed_len,
                     std::span<std::uint8_t> dst) {
  // The sum is formed as size_t and then cut to the buffer, so an overlong length cannot move end
  // past src.
  const std::size_t end = std::min<std::size_t>(std::size_t{start} + compressed_len, src.size());
  Ac21Decoder(src, dst).run(start, end);
}

void decompress_ac21_page(std::span<const std::uint8_t> src, std::uint32_t start, std::uint32_t compressed_len,
                          std::span<std::uint8_t> dst) {
  if (dst.size() >= 32) {
    decompress_ac21(src, start, compressed_len, dst);
    return;
  }
  // The encoder fills inputs under 8 bytes up to 8 literals, and copy_literals would refuse such a
  // run for a smaller output. Decoding into 32 bytes and copying the wanted part avoids that;
  // bytes not decoded come out as zero.
  std::array<std::uint8_t, 32> scratch{};
  decompress_ac21(src, start, compressed_len, scratch);
  std::copy_n(scratch.begin(), dst.size(), dst.begin());
}

}  // namespace kestrand
