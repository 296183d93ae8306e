#include "io/dwg/decompressor_ac21.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kestrand {

namespace {

// Unit lengths of a literal tail of 1-31 bytes, from the start of the stream
// bytes; the units are written to the output in reverse order.
struct TailUnits {
  std::uint8_t count;
  std::array<std::uint8_t, 7> lengths;
};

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

bool fits(std::size_t pos, std::uint64_t n, std::size_t size) { return pos <= size && size - pos >= n; }

class Ac21Decoder {
 public:
  Ac21Decoder(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) : src_(src), dst_(dst) {}

  void run(std::size_t start, std::size_t end) {
    if (start + 1 >= end) return;
    std::uint8_t c = src_[start];
    std::uint64_t pending = 0;
    p_ = start + 1;
    if (c >= 0x20 && c <= 0x2F) {
      if (start + 3 >= src_.size()) return;
      pending = src_[start + 3] & 7u;
      p_ = start + 4;
    }
    while (p_ < end) {
      std::uint64_t run = pending;
      if (run == 0 && !literal_length(c, run)) return;
      pending = 0;
      if (!copy_literals(run)) return;
      if (p_ >= end) return;
      c = src_[p_++];
      while (true) {
        std::uint8_t e = 0;
        if (!back_reference(c, e)) return;
        pending = e & 7u;
        if (pending > 0 || p_ >= end) break;
        c = src_[p_++];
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
    if (p_ >= src_.size()) return false;
    const std::uint8_t x = src_[p_++];
    length = 0x17u + x;
    if (x != 0xFF) return true;
    while (true) {
      if (!fits(p_, 2, src_.size())) return false;
      const std::uint16_t word = static_cast<std::uint16_t>(src_[p_] | (src_[p_ + 1] << 8));
      p_ += 2;
      length += word;
      if (word != 0xFFFF) return true;
    }
  }

  bool copy_literals(std::uint64_t n) {
    if (!fits(p_, n, src_.size()) || o_ > dst_.size() || dst_.size() - o_ < n) return false;
    while (n >= 32) {
      const std::uint8_t* s = src_.data() + p_;
      std::uint8_t* d = dst_.data() + o_;
      std::memcpy(d, s + 24, 8);
      std::memcpy(d + 8, s + 16, 8);
      std::memcpy(d + 16, s + 8, 8);
      std::memcpy(d + 24, s, 8);
      p_ += 32;
      o_ += 32;
      n -= 32;
    }
    if (n > 0) {
      copy_ac21_literal_tail(src_, p_, dst_, static_cast<std::size_t>(o_), static_cast<unsigned>(n));
      p_ += n;
      o_ += n;
    }
    return true;
  }

  bool operands(std::size_t count, std::array<std::uint8_t, 4>& bytes) {
    if (!fits(p_, count, src_.size())) return false;
    for (std::size_t i = 0; i < count; ++i) bytes[i] = src_[p_ + i];
    p_ += count;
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
    if (o_ >= distance && o_ < dst_.size()) {
      const std::uint64_t n = std::min<std::uint64_t>(length, dst_.size() - o_);
      std::uint8_t* d = dst_.data() + o_;
      const std::uint8_t* s = d - distance;
      if (distance >= n) {
        std::memmove(d, s, static_cast<std::size_t>(n));
      } else {
        for (std::uint64_t i = 0; i < n; ++i) d[i] = s[i];
      }
    }
    o_ += length;
    return true;
  }

  std::span<const std::uint8_t> src_;
  std::span<std::uint8_t> dst_;
  std::size_t p_ = 0;
  std::uint64_t o_ = 0;
};

}  // namespace

void copy_ac21_literal_tail(std::span<const std::uint8_t> src, std::size_t src_pos, std::span<std::uint8_t> dst,
                            std::size_t dst_pos, unsigned n) {
  if (n == 0 || n > 31 || !fits(src_pos, n, src.size()) || !fits(dst_pos, n, dst.size())) return;
  const TailUnits& units = kTailUnits[n];
  std::size_t unit_start[7] = {};
  std::size_t at = src_pos;
  for (unsigned i = 0; i < units.count; ++i) {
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
  const std::size_t end = std::min<std::size_t>(std::size_t{start} + compressed_len, src.size());
  Ac21Decoder(src, dst).run(start, end);
}

void decompress_ac21_page(std::span<const std::uint8_t> src, std::uint32_t start, std::uint32_t compressed_len,
                          std::span<std::uint8_t> dst) {
  if (dst.size() >= 32) {
    decompress_ac21(src, start, compressed_len, dst);
    return;
  }
  std::array<std::uint8_t, 32> scratch{};
  decompress_ac21(src, start, compressed_len, scratch);
  std::copy_n(scratch.begin(), dst.size(), dst.begin());
}

}  // namespace kestrand
