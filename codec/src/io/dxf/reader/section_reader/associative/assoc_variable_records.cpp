// The associative variable, the two persistent sub-entity manager records and
// the dimension association with its object-snap point references.
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/associative/assoc_kind_readers.h"
#include "io/dxf/reader/section_reader/group_values.h"

namespace kestrand {
namespace {

// Each pair adds one entry even when its handle is zero, so the list has as many entries as the
// run has pairs. An absent run gives an empty list.
std::vector<std::uint64_t> read_handle_run(PairCursor& cursor, std::int32_t code) {
  std::vector<std::uint64_t> handles;
  while (const CollectedPair* pair = cursor.at(code)) handles.push_back(parse_hex_u64(pair->text));
  return handles;
}

// Group codes repeat from one reference to the next, so only the order of reads tells them apart.
// The cursor is passed by reference, and the next reference starts where this one stops.
OsnapPointRef read_osnap_point_ref(PairCursor& cursor) {
  OsnapPointRef ref;
  ref.class_name = cursor.read_string(1);
  // A record without a 72 reads as 0, which skips the 73, 91 and 301 reads below and leaves those
  // fields at their initial values.
  ref.snap_type = static_cast<std::uint8_t>(cursor.read_int32(72));
  ref.main_objects = read_handle_run(cursor, 331);
  if (ref.snap_type != 0) {
    ref.main_integers[0] = cursor.read_int32(73);
    ref.main_integers[1] = cursor.read_int32(91);
    ref.main_texts = cursor.read_string_run(301);
  }
  ref.geometry_parameter = cursor.read_double(40);
  ref.snap_point = cursor.read_point(10);
  // The second object set is read for snap types 6 and 11 alone. With type 1, for instance, the
  // reads go straight from the point to group 75.
  if (ref.snap_type == 11 || ref.snap_type == 6) {
    ref.intersection_objects = read_handle_run(cursor, 332);
    ref.intersection_integers[0] = cursor.read_int32(74);
    ref.intersection_integers[1] = cursor.read_int32(92);
    ref.intersection_texts = cursor.read_string_run(302);
  }
  // A non-zero 75 makes read_dim_assoc read another reference for the same dimension point; zero
  // ends that point's list.
  ref.has_last = cursor.read_int32(75) != 0;
  return ref;
}

}  // namespace

// Group 90 serves here as the leading integer, the entry count and each entry's integer, and 290
// serves as two flags. Only their position separates them, so the reads must stay in this order.
AssocVariable read_assoc_variable(const PairsBySubclass& pairs, AssocListBudget& budget) {
  AssocVariable out;
  out.action = read_assoc_action(pairs, budget);
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocVariable");
  out.integer = cursor.read_int32(90);
  for (std::string& text : out.texts) text = cursor.read_string(1);
  out.value = read_assoc_typed_value(cursor, false, 0);
  out.text_flag = cursor.read_int32(290) != 0;
  if (out.text_flag) out.fifth_text = cursor.read_string(1);
  out.second_flag = cursor.read_int32(290) != 0;
  // The loop bound is what the budget grants, not the raw number in the record. The same budget
  // was already handed to read_assoc_action.
  const std::size_t count = budget.take(cursor.read_int32(90));
  for (std::size_t i = 0; i < count; ++i) {
    AssocLeaderEntry entry;
    entry.handle = cursor.read_handle(360);
    entry.integer = cursor.read_int32(90);
    out.pairs.push_back(entry);
  }
  return out;
}

// The 90 values are taken as one flat sequence: the first ones fill the fixed array and the rest
// go to the list. If the array had room for 3, five values would leave two in the list. A
// malformed value counts as 0, so the ones after it keep their places.
AssocPersSubentManager read_assoc_pers_subent_manager(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbAssocPersSubentManager";
  AssocPersSubentManager out;
  const std::vector<std::string_view> values = pairs.values(kMarker, 90);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::int32_t value = collected_int32(values[i]).value_or(0);
    if (i < out.values.size()) {
      out.values[i] = value;
    } else {
      out.list.push_back(value);
    }
  }
  out.flag = pairs.nth_int(kMarker, 290, 0) != 0;
  return out;
}

PersSubentManagerData read_pers_subent_mgr(const PairsBySubclass& pairs) {
  PersSubentManagerData out;
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbPersSubentManager");
  for (std::int32_t& value : out.values) value = cursor.read_int32(90);
  while (const CollectedPair* pair = cursor.at(90)) out.list.push_back(collected_int32(pair->text).value_or(0));
  return out;
}

// The dimension handle comes from an indexed look-up, which leaves the cursor used for everything
// else untouched.
DimAssocData read_dim_assoc(const PairsBySubclass& pairs) {
  // The limit covers the references of all points together, not of each point.
  constexpr int kMaxReferences = 6;
  constexpr std::string_view kMarker = "AcDbDimAssoc";
  DimAssocData out;
  out.dimension = pairs.nth_handle(kMarker, 330, 0);
  PairCursor cursor = PairCursor::for_subclass(pairs, kMarker);
  out.mask = cursor.read_int32(90);
  out.trans_space = cursor.read_int32(70) != 0;
  out.rotated_type = static_cast<std::uint8_t>(cursor.read_int32(71));
  int total = 0;
  for (std::size_t bit = 0; bit < out.points.size(); ++bit) {
    // Bit i of the mask announces references for points[i]. A mask of 5 (binary 101) fills
    // points[0], skips points[1] and fills points[2].
    if ((out.mask & (1 << bit)) == 0) continue;
    // A reference opens with its class name in group 1, so any other code here means that none
    // follows.
    while (total < kMaxReferences && cursor.is(1)) {
      out.points[bit].push_back(read_osnap_point_ref(cursor));
      ++total;
      if (!out.points[bit].back().has_last) break;
    }
    // Later mask bits are ignored once the limit is reached or no further reference begins.
    if (total >= kMaxReferences || !cursor.is(1)) break;
  }
  return out;
}

}  // namespace kestrand
