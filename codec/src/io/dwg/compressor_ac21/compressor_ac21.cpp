/*
 * Compresses a buffer into the AC1021 stream: a literal run of at least 8 bytes, then references
 * with literals between them. Positions enter hash chains as the parse passes them, and the search
 * follows a chain from its newest entry back. Up to seven literals after a reference are announced
 * in the low bits of that reference's last byte, so output_ must still end with it when they are
 * set; a longer run gets length bytes of its own.
 */
#include "io/dwg/compressor_ac21/compressor_ac21.h"

#include <algorithm>
#include <array>

namespace kestrand {

namespace {

// The longest length the five-byte form can hold: 256 plus a 16-bit value.
constexpr std::uint32_t kMaxMatch = 65791;
constexpr int kMaxCandidates = 64;

// Output position of each input byte of a literal remainder of r bytes.
constexpr std::array<std::array<std::uint8_t, 31>, 32> kRemainderRows = {{
    {},
    {0},
    {1, 0},
    {2, 1, 0},
    {0, 1, 2, 3},
    {4, 0, 1, 2, 3},
    {5, 1, 2, 3, 4, 0},
    {6, 5, 1, 2, 3, 4, 0},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {8, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {10, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {12, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {14, 13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 10, 11, 12, 13, 14, 15, 16, 8, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {18, 17, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {22, 21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {26, 25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {29, 28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {30, 26, 27, 28, 29, 18, 19, 20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 16, 17, 2, 3, 4, 5, 6, 7, 8, 9, 1, 0},
}};

std::uint8_t ac21_low_byte(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

}  // namespace

// Expects a length of 3 to 65791 and a distance of 1 to 65535, the ranges find_match keeps. The
// order of the tests matters, since a later form relies on the earlier ones having taken their
// cases.
std::vector<std::uint8_t> encode_ac21_match(std::uint32_t length, std::uint32_t distance, bool after_reference) {
  const std::uint32_t m = length;
  const std::uint32_t d = distance;
  // Length 15 is left out because its first byte would be 0xF0 or more, which the decoder treats
  // differently after a reference. Length 5 at distance 100 gives 53 30: 99 is 3 in the low nibble
  // and 6 shifted up by 3.
  if (m >= 3 && m <= 14 && d >= 1 && d <= 512) {
    return {ac21_low_byte((m << 4) | ((d - 1) & 0xF)), ac21_low_byte(((d - 1) >> 4) << 3)};
  }
  if (!after_reference && m >= 19 && m <= 50 && d <= 4096) {
    // Length 40 leaves 21: the nibble holds 5 and the 0x80 bit stands for the other 16.
    return {ac21_low_byte((m - 19) & 0xF), ac21_low_byte(d - 1), ac21_low_byte((((d - 1) >> 8) & 0xF) << 3 | (m >= 35 ? 0x80 : 0))};
  }
  if (m <= 18 && d <= 8192) {
    return {ac21_low_byte(0x10 | (m - 3)), ac21_low_byte(d - 1), ac21_low_byte((((d - 1) >> 8) & 0x1F) << 3)};
  }
  // This form stores the distance itself, the others the distance less 1.
  if (m <= 255) return {ac21_low_byte(0x20 | (m & 7)), ac21_low_byte(d), ac21_low_byte(d >> 8), ac21_low_byte(m & 0xF8)};
  return {ac21_low_byte(0x28 | (m & 7)), ac21_low_byte(d - 1), ac21_low_byte((d - 1) >> 8), ac21_low_byte((m - 256) >> 3),
          ac21_low_byte(((m - 256) >> 8) & 0xF8)};
}

// The input is kept as a view, so its bytes must outlive the object. In both tables -1 ends a
// chain.
Ac21Compressor::Ac21Compressor(std::span<const std::uint8_t> input)
    : input_(input), heads_(32768, -1), links_(65536, -1) {
  output_.reserve(input.size());
}

// Reads three bytes, so both callers first check that p + 2 is inside the input.
std::uint32_t Ac21Compressor::hash(std::size_t p) const {
  return (std::uint32_t{input_[p]} * 961 + std::uint32_t{input_[p + 1]} * 31 + input_[p + 2]) & 0x7FFF;
}

void Ac21Compressor::insert(std::size_t p) {
  if (p + 2 >= input_.size()) return;
  const std::uint32_t h = hash(p);
  // Entering a position twice would link it to itself.
  if (heads_[h] == static_cast<std::int32_t>(p)) return;
  // Slots are reused every 65536 positions, just enough for the largest distance of 65535.
  links_[p % 65536] = heads_[h];
  heads_[h] = static_cast<std::int32_t>(p);
}

std::pair<std::uint32_t, std::uint32_t> Ac21Compressor::find_match(std::size_t p) const {
  const std::size_t n = input_.size();
  if (p + 2 >= n) return {0, 0};
  const std::size_t limit = std::min<std::size_t>(n - p, kMaxMatch);
  std::int32_t c = heads_[hash(p)];
  std::size_t best = 0;
  std::size_t best_distance = 0;
  for (int looked = 0; looked < kMaxCandidates && c >= 0; ++looked) {
    const auto candidate = static_cast<std::size_t>(c);
    const std::int32_t next = links_[candidate % 65536];
    // A reused slot can lead the walk to a position that is too far back, and p itself may already
    // be entered, so each candidate's distance is checked here. Hash collisions do no harm, as the
    // bytes are compared below.
    if (candidate < p && p - candidate <= 65535) {
      // A candidate that differs at offset best cannot beat the best length, so it is dropped
      // without a full comparison.
      if (!(best >= 3 && p + best < n && input_[candidate + best] != input_[p + best])) {
        std::size_t length = 0;
        while (length < limit && input_[candidate + length] == input_[p + length]) ++length;
        // On equal lengths the candidate met first stays.
        if (length > best) {
          best = length;
          best_distance = p - candidate;
          if (best >= limit) break;
        }
      }
    }
    c = next;
  }
  if (best < 3) return {0, 0};
  return {static_cast<std::uint32_t>(best), static_cast<std::uint32_t>(best_distance)};
}

// The length must be at least 8, as the single-byte form stores length - 8 in 0x00 to 0x0E.
void Ac21Compressor::write_literal_length(std::size_t length) {
  if (length <= 22) {
    output_.push_back(static_cast<std::uint8_t>(length - 8));
    return;
  }
  if (length <= 277) {
    output_.push_back(0x0F);
    output_.push_back(static_cast<std::uint8_t>(length - 23));
    return;
  }
  output_.push_back(0x0F);
  output_.push_back(0xFF);
  std::size_t x = length - 278;
  // A word of 0xFFFF tells the decoder that another follows, so a rest of exactly 0xFFFF is
  // written as FFFF and then 0000. Length 300 becomes 0F FF 16 00, that is 278 + 22.
  while (x >= 0xFFFF) {
    output_.push_back(0xFF);
    output_.push_back(0xFF);
    x -= 0xFFFF;
  }
  output_.push_back(static_cast<std::uint8_t>(x & 0xFF));
  output_.push_back(static_cast<std::uint8_t>(x >> 8));
}

void Ac21Compressor::write_short_literals(std::size_t p, std::size_t count) {
  const std::size_t base = output_.size();
  output_.resize(base + count);
  // With 5 bytes the row is 4, 0, 1, 2, 3: the first input byte goes last and the other four move
  // to the front. The rows must stay the inverse of kTailUnits in the decoder.
  for (std::size_t i = 0; i < count; ++i) output_[base + kRemainderRows[count][i]] = input_[p + i];
}

void Ac21Compressor::write_literal_run(std::size_t p, std::size_t length) {
  std::size_t at = p;
  for (std::size_t block = 0; block < length / 32; ++block, at += 32) {
    for (std::size_t quarter = 4; quarter-- > 0;) {
      const auto from = input_.begin() + static_cast<std::ptrdiff_t>(at + 8 * quarter);
      output_.insert(output_.end(), from, from + 8);
    }
  }
  // A run of 70 bytes is two blocks and a tail of 6.
  if (length % 32 != 0) write_short_literals(at, length % 32);
}

void Ac21Compressor::write_match(std::uint32_t length, std::uint32_t distance, bool after_reference) {
  const std::vector<std::uint8_t> bytes = encode_ac21_match(length, distance, after_reference);
  output_.insert(output_.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> Ac21Compressor::compress() {
  const std::size_t n = input_.size();
  if (n == 0) return {0x00};
  // The shortest literal run is 8 bytes, coded as 0x00, so smaller input is filled up with zeros.
  // The decoder yields those zeros too; the true size has to come from elsewhere.
  if (n <= 7) {
    std::vector<std::uint8_t> out{0x00};
    out.insert(out.end(), input_.begin(), input_.end());
    out.resize(9, 0);
    return out;
  }
  // The first 8 bytes can only be literals, but later matches may point at them.
  for (std::size_t p = 0; p < 8; ++p) insert(p);
  std::size_t p = 8;
  std::pair<std::uint32_t, std::uint32_t> match{0, 0};
  for (; p + 2 < n; ++p) {
    insert(p);
    match = find_match(p);
    if (match.first != 0) break;
  }
  // With no match anywhere the whole input becomes one literal run and the main loop is skipped.
  if (match.first == 0) p = n;
  write_literal_length(p);
  write_literal_run(0, p);

  auto enter = [&](std::size_t from, std::size_t to) {
    // Positions inside a reference are entered as well, so later matches can start there. The
    // first one may have been entered by the opening scan, which insert tolerates.
    for (std::size_t q = from; q < to; ++q) insert(q);
  };
  // `match` holds the reference found at p, if any; `after_reference` says
  // whether the item just written is a reference.
  while (p < n) {
    // This branch is reached only after the inner loop found no match at p or in the next seven
    // positions and more than 7 bytes remain, so the run has the 8 bytes write_literal_length
    // needs.
    if (match.first == 0) {
      // A literal run of at least 8 bytes, up to the next match or the end.
      insert(p);
      std::size_t q = p + 1;
      for (; q < n - 1; ++q) {
        if (q - p >= 8) {
          match = find_match(q);
          if (match.first != 0) break;
        }
        insert(q);
      }
      if (match.first == 0) q = n;
      write_literal_length(q - p);
      write_literal_run(p, q - p);
      p = q;
      continue;
    }
    write_match(match.first, match.second, false);
    enter(p, p + match.first);
    p += match.first;
    // After a reference: another reference, a short literal run announced in
    // the reference, or a literal run of its own.
    while (p < n) {
      match = find_match(p);
      if (match.first != 0) {
        write_match(match.first, match.second, true);
        enter(p, p + match.first);
        p += match.first;
        continue;
      }
      // Seven is the limit because the count has to fit in three bits.
      std::size_t k = 1;
      for (; k <= 7 && p + k < n; ++k) {
        match = find_match(p + k);
        if (match.first != 0) break;
      }
      if (match.first != 0) {
        output_.back() = static_cast<std::uint8_t>(output_.back() | k);
        write_short_literals(p, k);
        enter(p, p + k);
        p += k;
        // Literals now stand between the two references, so form B is allowed again.
        write_match(match.first, match.second, false);
        enter(p, p + match.first);
        p += match.first;
        continue;
      }
      if (n - p <= 7) {
        // The last 1 to 7 bytes are too few for a run of their own and go into the reference just
        // written.
        output_.back() = static_cast<std::uint8_t>(output_.back() | (n - p));
        write_short_literals(p, n - p);
        p = n;
      }
      break;
    }
  }
  // This empties the object's output while the chains stay filled, so compress is meant for one
  // call per object.
  return std::move(output_);
}

std::vector<std::uint8_t> compress_ac21(std::span<const std::uint8_t> input) {
  Ac21Compressor compressor(input);
  return compressor.compress();
}

}  // namespace kestrand
