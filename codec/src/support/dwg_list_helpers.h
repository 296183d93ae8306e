// Small list readers of the DWG record decoder (bit-coded double runs, values
// paired with handle references, MLINESTYLE element linetypes) and the
// gathering of the class records a drawing needs for DWG export.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/classes.h"

namespace kestrand {

// Reads end - start bit doubles (none when start >= end) from any reader with
// read_2bits() and read_raw_bytes(n, buffer): code 0 then eight raw bytes as a
// little-endian double, code 1 gives 1.0, codes 2 and 3 give 0.0.
template <class BitReader>
std::vector<double> read_bd_list(BitReader& reader, std::int32_t start, std::int32_t end) {
  std::vector<double> values;
  if (start >= end) return values;
  values.reserve(static_cast<std::size_t>(static_cast<std::int64_t>(end) - start));
  for (std::int64_t i = start; i < end; ++i) {
    const unsigned code = reader.read_2bits();
    if (code == 0) {
      std::uint8_t bytes[8] = {};
      reader.read_raw_bytes(8, bytes);
      std::uint64_t bits = 0;
      for (int k = 7; k >= 0; --k) bits = (bits << 8) | bytes[k];
      values.push_back(std::bit_cast<double>(bits));
    } else {
      values.push_back(code == 1 ? 1.0 : 0.0);
    }
  }
  return values;
}

// One handle reference per value, in the order of the values, from any reader
// with read_handle_reference().
template <class MergedReader>
std::vector<std::pair<std::uint64_t, std::uint64_t>> read_handle_pairs(MergedReader& reader,
                                                                       const std::vector<std::uint64_t>& values) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  pairs.reserve(values.size());
  for (const std::uint64_t value : values) pairs.emplace_back(reader.read_handle_reference(), value);
  return pairs;
}

struct MLineStyleElementReference {
  double offset = 0.0;
  std::int32_t color = 0;
  std::uint64_t linetype = 0;  // an index before AC1032, a handle from AC1032 on
};

struct MLineStyleElementLinetype {
  std::string linetype_name;
  double offset = 0.0;
  std::int32_t color = 0;
  friend bool operator==(const MLineStyleElementLinetype&, const MLineStyleElementLinetype&) = default;
};

// Turns the elements' linetype references into names; `handles_are_references`
// is true for AC1032 files.
std::vector<MLineStyleElementLinetype> mline_style_element_linetypes(
    const std::vector<MLineStyleElementReference>& elements, const std::vector<std::string>& linetype_names,
    const std::unordered_map<std::uint64_t, std::string>& names_by_handle, bool handles_are_references);

// Gathers each needed class record once, in the order of the names (the
// entities' type names, then the objects' type names, then further names, as
// the DWG writer lists them): names without a class, and names whose class was
// already taken, yield nothing.
std::vector<DxfClass> gather_class_records(const std::vector<std::string_view>& names,
                                           const ClassCollection& classes);

}  // namespace kestrand
