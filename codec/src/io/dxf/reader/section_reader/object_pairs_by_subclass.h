// The pairs of one collected object record, grouped by the subclass marker in
// force (the empty text before the first 100 pair), with the look-ups that the
// dynamic-block and solid-history bodies build their records from. Every
// look-up takes the LAST value of its code; nothing here fails.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/cad_error.h"
#include "core/vector3.h"
#include "io/dxf/pair_stream.h"
#include "objects/cad_object.h"

namespace kestrand {

struct CollectedPair {
  std::int32_t code = 0;
  std::string text;  // as the pair stream delivered it, untrimmed
};

class PairsBySubclass;

// A forward-moving cursor over one list of collected pairs, or over the part
// of it before `limit`. The typed reads search from the position for their
// code: a hit moves the position past it, a miss leaves the position at the
// end (so every later read also misses) and gives the default.
struct PairCursor {
  const std::vector<CollectedPair>& pairs;
  std::size_t position = 0;
  std::size_t limit = static_cast<std::size_t>(-1);

  // A cursor over the marker's list (exact match), empty when it is absent.
  static PairCursor for_subclass(const PairsBySubclass& collected, std::string_view marker);

  std::size_t end() const { return limit < pairs.size() ? limit : pairs.size(); }
  bool at_end() const { return position >= end(); }

  // Searches from the position for the code: the pair found (the position
  // moves past it), or null with the position at the end.
  const CollectedPair* scan(std::int32_t code) {
    while (position < end()) {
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
    if (position >= end()) return nullptr;
    for (const std::int32_t code : codes) {
      if (pairs[position].code == code) return &pairs[position++];
    }
    return nullptr;
  }
  bool is(std::int32_t code) const { return position < end() && pairs[position].code == code; }
  bool is_next(std::int32_t code) const { return position + 1 < end() && pairs[position + 1].code == code; }

  double read_double(std::int32_t code);          // 0.0 on a miss or no number
  std::int32_t read_int32(std::int32_t code);     // optional sign and digits; 0 otherwise
  std::int64_t read_int(std::int32_t code);
  std::string read_string(std::int32_t code);     // untrimmed
  std::uint64_t read_handle(std::int32_t code);   // hexadecimal; 0 otherwise
  Vector3 read_point(std::int32_t code);          // code, code + 10, code + 20 in turn
  // The texts of the pairs of the code that follow one another from the position.
  std::vector<std::string> read_string_run(std::int32_t code);
};

class PairsBySubclass {
 public:
  void add(const std::string& marker, std::int32_t code, std::string text);

  // The pairs under a marker in file order; null when the marker has none.
  const std::vector<CollectedPair>* list(std::string_view marker) const;

  // Every text of the code under the marker in file order; trimmed unless the
  // code's value kind is text or the code has no kind.
  std::vector<std::string_view> values(std::string_view marker, std::int32_t code) const;
  bool has(std::string_view marker, std::int32_t code) const;

  double last_double(std::string_view marker, std::int32_t code) const;
  std::int32_t last_int32(std::string_view marker, std::int32_t code) const;
  std::string last_string(std::string_view marker, std::int32_t code) const;
  std::uint64_t last_handle(std::string_view marker, std::int32_t code) const;
  Vector3 point3(std::string_view marker, std::int32_t code) const;

  // The index-th value (from 0) of the code under the marker; the default
  // when there is none or it does not parse.
  double nth_double(std::string_view marker, std::int32_t code, std::size_t index) const;
  std::int32_t nth_int(std::string_view marker, std::int32_t code, std::size_t index) const;
  std::string nth_string(std::string_view marker, std::int32_t code, std::size_t index) const;
  Vector3 nth_point3(std::string_view marker, std::int32_t code, std::size_t index) const;
  std::uint64_t nth_handle(std::string_view marker, std::int32_t code, std::size_t index) const;
  // x from 140; y from 141, or 150 when the marker has no 141; z from 142, or
  // 160 when it has no 142.
  Vector3 vector_140(std::string_view marker) const;

 private:
  std::optional<std::string_view> last(std::string_view marker, std::int32_t code) const;
  std::unordered_map<std::string, std::vector<CollectedPair>> lists_;
};

// The common object fields taken aside while a record is collected.
struct CollectedObject {
  ObjectCommonRx common;
  PairsBySubclass pairs;
};

// Collects one object record up to the next 0 pair (pushed back) or the end
// of the stream: 5 is the handle, 102 opens and closes groups, 330 inside
// {ACAD_REACTORS a reactor, the first 330 before any marker the owner, 360
// inside {ACAD_XDICTIONARY the extension dictionary; 100 switches the marker
// and every other pair is kept under it. With `owner_outside_groups` (the
// associative records) a 330 inside any open 102 group is never the owner.
CadResult<CollectedObject> collect_pairs_by_subclass(DxfPairStream& stream, bool owner_outside_groups = false);

// Number rules shared by the bodies read from collected pairs.
double collected_double(std::string_view text);                     // 0.0 when no number
std::optional<double> collected_double_opt(std::string_view text);
std::optional<std::int32_t> collected_int32(std::string_view text);  // optional sign, digits
std::optional<std::int16_t> collected_int16(std::string_view text);
std::uint64_t collected_unsigned(std::string_view text);            // 0 when invalid

std::vector<std::int32_t> collect_int32_values(const std::vector<std::string_view>& texts);
std::vector<double> collect_double_values(const std::vector<std::string_view>& texts);
std::vector<std::uint64_t> collect_handle_values(const std::vector<std::string_view>& texts);

}  // namespace kestrand
