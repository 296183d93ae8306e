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

// A forward-moving cursor over one list of collected pairs.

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
// and every other pair is kept under it.
CadResult<CollectedObject> collect_pairs_by_subclass(DxfPairStream& stream);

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
