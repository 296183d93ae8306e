/*
 * Decodes the R2004 LZ77 stream into a growing vector. The main loop reads an opcode and hands it
 * either to the literal copy or to the back-reference reader, which may copy up to three more
 * literals itself. Both copies clamp to the size asked for, so the output never exceeds it and the
 * subtractions from expected_size cannot wrap. A page set is decoded in parallel, with a task
 * touching only the page at its own index.
 */
#include "io/dwg/decompressor_ac18.h"

#include <oneapi/tbb/parallel_for.h>

#include <algorithm>

namespace kestrand {

namespace {

class Ac18Decoder {
 public:
  Ac18Decoder(std::span<const std::uint8_t> bytes, std::uint64_t expected)
      : input(bytes), input_len(bytes.size()), expected_size(expected) {
    // One input byte yields at most 255 output bytes (a zero byte of a long
    // count), so a short stream reserves no more than it can fill.
    const std::uint64_t most = 255 * static_cast<std::uint64_t>(bytes.size());
    // The 0x400000 limits the reservation alone; the output can still grow past it.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>({expected, 0x400000, most})));
  }

  std::vector<std::uint8_t> run() {
    while (out.size() < expected_size && ip < input_len) {
      const std::uint8_t op = input[ip];
      // The end marker is recognised by its first byte; the two zeros after it are not read.
      if (op == 0x11) break;
      if (op <= 0x0F) {
        ++ip;
        std::uint64_t length = 0;
        if (op == 0x00) {
          if (!long_count(length)) break;
          // 0x12 follows on from the largest short run, 0x0F + 3 = 18, so the long form starts at
          // 19.
          length += 0x12;
        } else {
          length = op + 3u;
        }
        copy_literals(length);
        continue;
      }
      if (!back_reference(op)) break;
    }
    return std::move(out);
  }

 private:
  // Zero bytes (255 each) and one non-zero byte; false when the input ends.
  bool long_count(std::uint64_t& value) {
    value = 0;
    // The bytes 00 00 05 give 255 + 255 + 5 = 515.
    while (ip < input_len && input[ip] == 0) {
      value += 255;
      ++ip;
    }
    if (ip >= input_len) return false;
    value += input[ip++];
    return true;
  }

  void copy_literals(std::uint64_t length) {
    const std::uint64_t room = expected_size - out.size();
    const std::uint64_t available = input_len - ip;
    const auto n = static_cast<std::size_t>(std::min({length, room, available}));
    out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(ip),
               input.begin() + static_cast<std::ptrdiff_t>(ip + n));
    ip += n;
  }

  void copy_back(std::uint64_t distance, std::uint64_t length) {
    const std::uint64_t n = std::min<std::uint64_t>(length, expected_size - out.size());
    // There is nothing to copy from yet, so the reference yields zeros.
    if (out.empty()) {
      out.resize(static_cast<std::size_t>(n), 0);
      return;
    }
    // A distance reaching before the start is cut to the first output byte.
    std::size_t source = distance > out.size() ? 0 : out.size() - static_cast<std::size_t>(distance);
    // Copying byte by byte is required, because the source may run into bytes added by this same
    // loop: distance 1 and length 5 repeat the last byte five times.
    for (std::uint64_t i = 0; i < n; ++i) out.push_back(out[source++]);
  }

  // Returns false only when the input ends inside the reference, which stops decoding with the
  // output so far.
  bool back_reference(std::uint8_t op) {
    std::uint64_t length = 0;
    std::uint64_t distance = 0;
    unsigned literals = 0;
    if (op >= 0x40) {
      if (ip + 1 >= input_len) return false;
      const std::uint8_t b1 = input[ip + 1];
      ip += 2;
      length = (op >> 4) - 1u;
      // The bytes 6C 18 give length 6 - 1 = 5 and distance 96 + 3 + 1 = 100.
      distance = ((std::uint64_t{b1} << 2) | ((op >> 2) & 3u)) + 1;
      literals = op & 3u;
    } else {
      // The length bits are all zero in these three; 0x18 differs from 0x10 only in bit 3, which
      // belongs to the distance.
      const bool long_form = op == 0x10 || op == 0x18 || op == 0x20;
      ++ip;
      if (long_form) {
        std::uint64_t count = 0;
        if (!long_count(count)) return false;
        length = (op == 0x20 ? 0x21 : 9) + count;
      } else if (op >= 0x21) {
        length = (op & 0x1Fu) + 2u;
      } else {
        length = (op & 7u) + 2u;
      }
      if (ip + 1 >= input_len) return false;
      const std::uint8_t b1 = input[ip];
      const std::uint8_t b2 = input[ip + 1];
      ip += 2;
      const std::uint64_t offset = (std::uint64_t{b2} << 6) | (b1 >> 2);
      literals = b1 & 3u;
      // Bit 3 of a far opcode adds another 0x4000: 1A 00 40 has offset 0x1000 and so distance
      // 0x9000, with length 4.
      distance = op >= 0x20 ? offset + 1 : 0x4000 + ((op & 8u) << 11) + offset;
    }
    copy_back(distance, length);
    if (literals > 0 && out.size() < expected_size) copy_literals(literals);
    return true;
  }

  // The decoding state: the input and its length, the size asked for, the
  // input position and the output so far.
  std::span<const std::uint8_t> input;
  std::size_t input_len;
  std::uint64_t expected_size;
  std::size_t ip = 0;
  std::vector<std::uint8_t> out;
};

}  // namespace

std::vector<std::uint8_t> decompress_ac18(std::span<const std::uint8_t> input, std::uint64_t expected_size) {
  if (expected_size == 0 || input.empty()) return {};
  return Ac18Decoder(input, expected_size).run();
}

std::vector<Ac18Page> decompress_ac18_pages(std::vector<Ac18Page> pages, bool compressed, std::uint64_t page_size) {
  // Uncompressed pages pass through without being cut or padded to page_size.
  if (!compressed) return pages;
  oneapi::tbb::parallel_for(std::size_t{0}, pages.size(), [&](std::size_t i) {
    std::vector<std::uint8_t> decoded = decompress_ac18(pages[i].data, page_size);
    pages[i].data = std::move(decoded);  // the bytes as read go with the old buffer
  });
  return pages;
}

}  // namespace kestrand
