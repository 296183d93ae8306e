// Small helpers of the DWG object writer: line-weight indexes, the written
// names of block records and the cleaned names of registered applications.
#include <array>
#include <cctype>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace kestrand {

// A listed weight gives its position in the table, so 25 becomes 7 and 211 becomes 23. The three
// symbolic kinds take 29 to 31, outside the table's range of 0 to 23.
std::uint8_t line_weight_dwg_index(LineWeight weight) {
  static constexpr std::array<std::int16_t, 24> kStandard = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                             53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  switch (weight.kind) {
    case LineWeight::Kind::ByLayer: return 29;
    case LineWeight::Kind::ByBlock: return 30;
    case LineWeight::Kind::Default: return 31;
    case LineWeight::Kind::Value: break;
  }
  for (std::size_t i = 0; i < kStandard.size(); ++i) {
    if (kStandard[i] == weight.value) return static_cast<std::uint8_t>(i);
  }
  // A weight that is not in the table, such as 22, is written as the default and not rounded to a
  // neighbour.
  return 31;
}

bool is_paper_space_block_name(std::string_view name) {
  return vorn::starts_with_ignoring_ascii_case(name, "*Paper_Space");
}

// Two records trade names so that the given block carries the plain one. If that block is
// "*Paper_Space0", it goes out as "*Paper_Space", and the record that held the plain name goes out
// as "*Paper_Space0".
std::string dwg_block_record_name(const Table<BlockRecord>& records, const BlockRecord& record,
                                  std::uint64_t paper_space_block) {
  if (is_paper_space_block_name(record.name) && record.handle == paper_space_block) return "*Paper_Space";
  if (vorn::equals_ignoring_ascii_case(record.name, "*Paper_Space")) {
    for (const auto& [key, other] : records) {
      if (other.handle == paper_space_block) return other.name;
    }
  }
  // An anonymous name loses its trailing number: "*U12" becomes "*U". A name with anything but
  // digits after the letters, such as "*U12A", is kept whole.
  if (record.is_anonymous && !record.name.empty() && record.name[0] == '*') {
    std::size_t k = 1;
    while (k < record.name.size() && std::isalpha(static_cast<unsigned char>(record.name[k]))) ++k;
    bool digits = true;
    for (std::size_t i = k; i < record.name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(record.name[i]))) digits = false;
    }
    if (digits) return record.name.substr(0, k);
  }
  return record.name;
}

// Works on code points, so a character of several UTF-8 bytes is kept or dropped as a whole.
// Control characters and the listed punctuation are removed, not replaced: "A|B:C" becomes "ABC",
// and a name made only of such characters becomes empty.
std::string sanitize_symbol_name(std::string_view name) {
  static constexpr std::string_view kDropped = "\"*,/:;<=>?\\`|";
  const std::u32string code_points = vorn::utf8_to_u32(name);
  std::u32string kept;
  for (char32_t c : code_points) {
    if (c < 32 || (c >= 127 && c <= 159)) continue;
    if (c < 128 && kDropped.find(static_cast<char>(c)) != std::string_view::npos) continue;
    kept.push_back(c);
  }
  return vorn::u32_to_utf8(kept);
}

}  // namespace kestrand
