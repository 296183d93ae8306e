// Johab decoding and encoding.
#include "vorn/base/johab.h"

#include <array>
#include <vector>

#include "vorn/base/text_encoding.h"
#include "vorn/base/utf8.h"

namespace vorn {

namespace {

// The compatibility letters of the 19 initial and 27 final consonants.
constexpr std::array<char16_t, 19> kInitialLetters = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                                      0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                                      0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
// Position p holds the letter of final index p + 1. U+3138, U+3143 and U+3149 are initials only
// and so absent here, while clusters such as U+3133 appear only here.
constexpr std::array<char16_t, 27> kFinalLetters = {0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137,
                                                    0x3139, 0x313A, 0x313B, 0x313C, 0x313D, 0x313E, 0x313F,
                                                    0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146, 0x3147,
                                                    0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

// Field values as indices into the modern jamo: initial 2..20, medial 3..29
// (with gaps), final 2..29 (without 18, 1..27 for a consonant); -1 for others.
int johab_initial_index(int field) { return field >= 2 && field <= 20 ? field - 2 : -1; }

// Each run has its own offset because of the gaps: field 10 gives index 5, right after field 7
// with index 4. The fill field 2 gives -1 like an invalid one, so the decoder tests for it
// separately.
int johab_medial_index(int field) {
  if (field >= 3 && field <= 7) return field - 3;
  if (field >= 10 && field <= 15) return field - 5;
  if (field >= 18 && field <= 23) return field - 7;
  if (field >= 26 && field <= 29) return field - 9;
  return -1;
}

int johab_final_index(int field) {
  if (field >= 2 && field <= 17) return field - 1;
  if (field >= 19 && field <= 29) return field - 2;
  return -1;
}

int medial_field_of_index(int index) {
  if (index < 5) return index + 3;
  if (index < 11) return index + 5;
  if (index < 17) return index + 7;
  return index + 9;
}

// Inverse of johab_final_index, plus the fill field 1 for no final. Field 18 is stepped over:
// index 16 gives 17, index 17 gives 19.
int final_field_of_index(int index) {  // index 0 = none
  if (index == 0) return 1;
  if (index <= 16) return index + 1;
  return index + 2;
}

// Packs three 5-bit fields under a set top bit. U+AC00 has the fields 2, 3 and 1, so its code is
// 0x8000 | 0x0800 | 0x0060 | 0x0001 = 0x8861. The top bit keeps a code from ever being 0, which
// encode_johab_char uses as its "not found" mark.
std::uint16_t johab_code(int initial_field, int medial_field, int final_field) {
  return static_cast<std::uint16_t>(0x8000 | (initial_field << 10) | (medial_field << 5) | final_field);
}

bool is_hangul_trail(std::uint8_t trail) { return (trail >= 0x41 && trail <= 0x7E) || (trail >= 0x81 && trail <= 0xFE); }
bool is_symbol_trail(std::uint8_t trail) { return (trail >= 0x31 && trail <= 0x7E) || (trail >= 0x91 && trail <= 0xFE); }
bool is_symbol_lead(std::uint8_t lead) { return (lead >= 0xD9 && lead <= 0xDE) || (lead >= 0xE0 && lead <= 0xF9); }

// The KS X 1001 (EUC-KR) pair of a Johab symbol/hanja pair.
std::pair<std::uint8_t, std::uint8_t> johab_to_ksx(std::uint8_t lead, std::uint8_t trail) {
  // One lead covers two rows of 94 cells. Trails 0x31-0x7E give cells 0xA1-0xEE and 0x91-0xA0 give
  // 0xEF-0xFE of the first row; higher trails are cells of the second row as they stand. Both
  // bytes must have passed is_symbol_lead and is_symbol_trail.
  int row = lead <= 0xDE ? (lead - 0xD9) * 2 + 0xA1 : (lead - 0xE0) * 2 + 0xCA;
  int cell;
  if (trail <= 0x7E) {
    cell = trail + 0x70;
  } else if (trail <= 0xA0) {
    cell = trail + 0x5E;
  } else {
    ++row;
    cell = trail;
  }
  return {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(cell)};
}

// Inverse of johab_to_ksx. Rows 0xAD to 0xC9 have no symbol lead and give nullopt, as do cells
// below 0xA1.
std::optional<std::pair<std::uint8_t, std::uint8_t>> ksx_to_johab(std::uint8_t row, std::uint8_t cell) {
  if (cell < 0xA1 || cell > 0xFE) return std::nullopt;
  int lead;
  bool second;
  if (row >= 0xA1 && row <= 0xAC) {
    lead = 0xD9 + (row - 0xA1) / 2;
    second = ((row - 0xA1) % 2) == 1;
  } else if (row >= 0xCA && row <= 0xFD) {
    lead = 0xE0 + (row - 0xCA) / 2;
    second = ((row - 0xCA) % 2) == 1;
  } else {
    return std::nullopt;
  }
  const int trail = second ? cell : (cell <= 0xEE ? cell - 0x70 : cell - 0x5E);
  return std::make_pair(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
}

std::pair<std::uint8_t, std::uint8_t> bytes_of(std::uint16_t code) {
  return {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
}

}  // namespace

std::optional<char32_t> decode_johab_pair(std::uint8_t lead, std::uint8_t trail) {
  if (lead >= 0x84 && lead <= 0xD3) {
    if (!is_hangul_trail(trail)) return std::nullopt;
    const unsigned code = (unsigned{lead} << 8) | trail;
    const int initial_field = static_cast<int>((code >> 10) & 0x1F);
    const int medial_field = static_cast<int>((code >> 5) & 0x1F);
    const int final_field = static_cast<int>(code & 0x1F);
    const int initial = johab_initial_index(initial_field);
    const int medial = johab_medial_index(medial_field);
    const bool no_initial = initial_field == 1;
    const bool no_medial = medial_field == 2;
    const bool no_final = final_field == 1;
    const int final_index = no_final ? 0 : johab_final_index(final_field);
    // A whole syllable needs valid initial and medial fields; the final may be absent. For 0xD065
    // the fields 20, 3 and 5 become the indices 18, 0 and 4, and (18 * 21 + 0) * 28 + 4 = 10588
    // gives U+D55C.
    if (initial >= 0 && medial >= 0 && final_index >= 0) {
      return static_cast<char32_t>(0xAC00 + (initial * 21 + medial) * 28 + final_index);
    }
    // Combinations with fill codes are the compatibility jamo.
    if (initial >= 0 && no_medial && no_final) return kInitialLetters[static_cast<std::size_t>(initial)];
    if (no_initial && medial >= 0 && no_final) return static_cast<char32_t>(0x314F + medial);
    if (no_initial && no_medial && final_index > 0) return kFinalLetters[static_cast<std::size_t>(final_index - 1)];
    if (no_initial && no_medial && no_final) return 0x3164;  // the Hangul filler
    return std::nullopt;
  }
  if (!is_symbol_lead(lead) || !is_symbol_trail(trail)) return std::nullopt;
  // These trails would map to row 0xA4, cells 0xA1 to 0xD3, the compatibility jamo U+3131 to
  // U+3163. Those are read from the fill-code combinations above, so this second spelling is
  // refused.
  if (lead == 0xDA && trail >= 0xA1 && trail <= 0xD3) return std::nullopt;
  const auto [row, cell] = johab_to_ksx(lead, trail);
  return decode_encoded_pair(TextEncoding::EucKr, row, cell);
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> encode_johab_char(char32_t c) {
  if (c >= 0xAC00 && c <= 0xD7A3) {
    const int s = static_cast<int>(c - 0xAC00);
    const int initial = s / (21 * 28);
    const int medial = (s / 28) % 21;
    const int final_index = s % 28;
    return bytes_of(johab_code(initial + 2, medial_field_of_index(medial), final_field_of_index(final_index)));
  }
  if (c >= 0x3131 && c <= 0x3163) {
    std::uint16_t code = 0;
    if (c >= 0x314F) {
      code = johab_code(1, medial_field_of_index(static_cast<int>(c - 0x314F)), 1);
    } else {
      // Initials are tried first, so a letter found in both tables takes its initial form: U+3131
      // becomes 0x8841, not 0x8442. A letter that is only a final, such as U+3133, becomes 0x8444.
      for (int i = 0; i < 19 && code == 0; ++i) {
        if (kInitialLetters[static_cast<std::size_t>(i)] == c) code = johab_code(i + 2, 2, 1);
      }
      for (int i = 0; i < 27 && code == 0; ++i) {
        if (kFinalLetters[static_cast<std::size_t>(i)] == c) code = johab_code(1, 2, final_field_of_index(i + 1));
      }
    }
    if (code == 0) return std::nullopt;
    return bytes_of(code);
  }
  // Symbols and hanja: through the KS X 1001 pair of the EUC-KR encoder.
  if (c >= 0x10000) return std::nullopt;
  const char16_t unit = static_cast<char16_t>(c);
  std::vector<std::uint8_t> bytes;
  // The encoder returns true when it had to skip the character. A one-byte result has no KS X 1001
  // pair to map either.
  if (encode_encoded_text(TextEncoding::EucKr, std::u16string_view(&unit, 1), bytes) || bytes.size() != 2)
    return std::nullopt;
  const auto pair = ksx_to_johab(bytes[0], bytes[1]);
  if (!pair) return std::nullopt;
  // Decoding the pair again drops any mapping that decode_johab_pair would not read back as c, so
  // what is encoded here round-trips.
  const std::optional<char32_t> back = decode_johab_pair(pair->first, pair->second);
  if (!back || *back != c) return std::nullopt;
  return pair;
}

bool decode_johab_text(std::string_view bytes, std::string& out, JohabResync resync) {
  return decode_johab_text(bytes, out, resync, &decode_johab_pair);
}

// Appends to out and returns whether any sequence was replaced. At a character start, decode_pair
// gets any byte from 0x80 up with whatever byte follows, so it must itself refuse bytes that form
// no pair.
bool decode_johab_text(std::string_view bytes, std::string& out, JohabResync resync, JohabPairDecoder decode_pair) {
  bool replaced = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    if (i + 1 < bytes.size()) {
      const auto t = static_cast<std::uint8_t>(bytes[i + 1]);
      if (const auto c = decode_pair(b, t)) {
        utf8_append(out, *c);
        i += 2;
        continue;
      }
      utf8_append(out, kReplacementChar);
      replaced = true;
      const bool hangul_lead = b >= 0x84 && b <= 0xD3;
      const bool other_lead = (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
      const bool whole = (hangul_lead && is_hangul_trail(t)) || (other_lead && is_symbol_trail(t));
      // A trail can be an ASCII byte, so the step decides whether it shows up as text. For 0xD8
      // 0x41, which decode_johab_pair refuses, WholePair gives a single U+FFFD; otherwise U+FFFD
      // is followed by "A".
      i += resync == JohabResync::WholePair && whole ? 2 : 1;
      continue;
    }
    // A lead byte at the very end of the input has no trail to pair with.
    utf8_append(out, kReplacementChar);
    replaced = true;
    ++i;
  }
  return replaced;
}

}  // namespace vorn
