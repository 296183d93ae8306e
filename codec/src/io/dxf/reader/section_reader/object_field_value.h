// Collected pairs of one record walked with a forward-moving cursor, and the
// reader of one FIELD value block.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "entities/table_content.h"

namespace kestrand {

struct CollectedPair {
  std::int32_t code = 0;
  std::string text;  // as the pair stream delivered it
};

struct PairCursor {
  const std::vector<CollectedPair>& pairs;
  std::size_t position = 0;

  // Searches from the position for the code: the pair found (the position
  // moves past it), or null with the position at the end.
  const CollectedPair* scan(std::int32_t code) {
    while (position < pairs.size()) {
      const CollectedPair& pair = pairs[position++];
      if (pair.code == code) return &pair;
    }
    return nullptr;
  }
  // The pair at the position when its code is one of `codes` (the position
  // moves past it); null otherwise.
  const CollectedPair* at(std::int32_t code) { return at({code}); }
  const CollectedPair* at(std::int32_t a, std::int32_t b) { return at({a, b}); }
  const CollectedPair* at(std::initializer_list<std::int32_t> codes) {
    if (position >= pairs.size()) return nullptr;
    for (const std::int32_t code : codes) {
      if (pairs[position].code == code) return &pairs[position++];
    }
    return nullptr;
  }
  bool is(std::int32_t code) const { return position < pairs.size() && pairs[position].code == code; }
  bool is_next(std::int32_t code) const { return position + 1 < pairs.size() && pairs[position + 1].code == code; }
};

// One value block from the cursor (an optional 93 from AC1021 on, the 90 data
// type and its data groups, then 94, 300, 302 and 304 from AC1021 on); the
// cursor moves past it. `version` is the DwgVersion byte. Never fails.
CellValue read_field_value(PairCursor& cursor, std::uint8_t version);

}  // namespace kestrand
