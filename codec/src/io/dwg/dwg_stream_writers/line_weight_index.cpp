/*
 * Turns a line weight into its DWG index through a table filled at compile time from the standard
 * weights, whose order sets the indices.
 */
#include "io/dwg/dwg_stream_writers/line_weight_index.h"

#include <array>

namespace kestrand {

namespace {

// The largest entry, 211, sets the table size of 212; a larger weight needs a longer table.
constexpr std::array<std::uint16_t, 24> kStandardWeights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                            53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// Weight in hundredths of a millimetre -> index, 31 where no standard weight sits.
constexpr std::array<std::uint8_t, 212> make_weight_index_table() {
  std::array<std::uint8_t, 212> table{};
  for (auto& slot : table) slot = 31;
  for (std::size_t i = 0; i < kStandardWeights.size(); ++i) {
    table[kStandardWeights[i]] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 212> kWeightIndex = make_weight_index_table();

}  // namespace

std::uint8_t line_weight_dwg_index(LineWeight weight) {
  switch (weight.kind) {
    case LineWeight::Kind::ByLayer: return 29;
    case LineWeight::Kind::ByBlock: return 30;
    case LineWeight::Kind::Default: return 31;
    case LineWeight::Kind::Value: {
      // A negative value wraps to a large unsigned one (-1 to 65535), fails the bound check and
      // gives 31. A weight of 25 gives 7, its place in the list; 26 gives 31.
      const auto w = static_cast<std::uint16_t>(weight.value);
      return w < kWeightIndex.size() ? kWeightIndex[w] : 31;
    }
  }
  return 31;
}

}  // namespace kestrand
