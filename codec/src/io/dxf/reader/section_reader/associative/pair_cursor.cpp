// The typed reads of the pair cursor and the indexed look-ups of the pairs
// collected by subclass: misses and malformed values give defaults.
#include <string>
#include <vector>

#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"
#include "vorn/base/numbers.h"

namespace kestrand {

// A marker with no collected pairs gives a cursor over an empty list, so callers need no null
// check of their own. The empty list is static and therefore outlives the call.
PairCursor PairCursor::for_subclass(const PairsBySubclass& collected, std::string_view marker) {
  static const std::vector<CollectedPair> kNoPairs;
  const std::vector<CollectedPair>* list = collected.list(marker);
  return PairCursor{list != nullptr ? *list : kNoPairs, 0};
}

double PairCursor::read_double(std::int32_t code) {
  const CollectedPair* pair = scan(code);
  return pair != nullptr ? collected_double(pair->text) : 0.0;
}

// Missing and malformed values both come back as 0, so a caller cannot tell either of them from a
// stored zero.
std::int32_t PairCursor::read_int32(std::int32_t code) {
  const CollectedPair* pair = scan(code);
  return pair != nullptr ? collected_int32(pair->text).value_or(0) : 0;
}

std::int64_t PairCursor::read_int(std::int32_t code) {
  const CollectedPair* pair = scan(code);
  return pair != nullptr ? vorn::parse_int64(trim_white_space(pair->text)).value_or(0) : 0;
}

// The text is returned as collected, without trimming; an absent pair and an empty text look the
// same.
std::string PairCursor::read_string(std::int32_t code) {
  const CollectedPair* pair = scan(code);
  return pair != nullptr ? pair->text : std::string();
}

std::uint64_t PairCursor::read_handle(std::int32_t code) {
  const CollectedPair* pair = scan(code);
  return pair != nullptr ? parse_hex_u64(pair->text) : 0;
}

// Code 10 reads x from 10, y from 20 and z from 30, in that order on the same cursor. A missing
// coordinate is 0.0.
Vector3 PairCursor::read_point(std::int32_t code) {
  Vector3 point;
  point.x = read_double(code);
  point.y = read_double(code + 10);
  point.z = read_double(code + 20);
  return point;
}

// The pair that ends the run is not consumed. With codes 301, 301, 75 the result has two texts and
// the cursor stands at the 75.
std::vector<std::string> PairCursor::read_string_run(std::int32_t code) {
  std::vector<std::string> texts;
  while (is(code)) texts.push_back(pairs[position++].text);
  return texts;
}

namespace {

// The index counts from zero among the values of this code under the marker, and no cursor
// position is involved. The found flag separates a missing value from an empty one. Values are
// gathered anew on each call, so a loop over many indexes is better served by one call to values.
std::string_view nth_value(const PairsBySubclass& pairs, std::string_view marker, std::int32_t code,
                           std::size_t index, bool& found) {
  const std::vector<std::string_view> values = pairs.values(marker, code);
  found = index < values.size();
  return found ? values[index] : std::string_view();
}

}  // namespace

double PairsBySubclass::nth_double(std::string_view marker, std::int32_t code, std::size_t index) const {
  bool found = false;
  const std::string_view text = nth_value(*this, marker, code, index, found);
  return found ? collected_double(text) : 0.0;
}

std::int32_t PairsBySubclass::nth_int(std::string_view marker, std::int32_t code, std::size_t index) const {
  bool found = false;
  const std::string_view text = nth_value(*this, marker, code, index, found);
  return found ? collected_int32(text).value_or(0) : 0;
}

// No test of found is needed, because a miss already yields an empty view.
std::string PairsBySubclass::nth_string(std::string_view marker, std::int32_t code, std::size_t index) const {
  bool found = false;
  return std::string(nth_value(*this, marker, code, index, found));
}

// The index applies to each code separately: index 1 takes the second 10, the second 20 and the
// second 30. These belong to one point only when every earlier point gives all three codes.
Vector3 PairsBySubclass::nth_point3(std::string_view marker, std::int32_t code, std::size_t index) const {
  return Vector3{nth_double(marker, code, index), nth_double(marker, code + 10, index),
                 nth_double(marker, code + 20, index)};
}

std::uint64_t PairsBySubclass::nth_handle(std::string_view marker, std::int32_t code, std::size_t index) const {
  bool found = false;
  const std::string_view text = nth_value(*this, marker, code, index, found);
  return found ? parse_hex_u64(text) : 0;
}

}  // namespace kestrand
