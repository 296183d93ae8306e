// The action bodies: the parameter-based body they share, the surface,
// chamfer and fillet bodies, the annotation bodies, the center-mark and
// view-representation bodies, and the array bodies with their items and the
// array parameter records.
#include <array>
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/associative/assoc_kind_readers.h"
#include "io/dxf/reader/section_reader/group_values.h"

namespace kestrand {
namespace {

// Turns the pairs of action body records, already split by subclass marker, into typed structures.
// Fixed fields are looked up as the nth value of a group code under a marker, while lists and
// array items are read in order through a cursor. The surface, center-mark and array readers share
// one parameter-based body reader, and the array-modify reader builds on the array one. List
// counts from the record pass through the caller's budget before they drive a loop, and nested
// readers draw on that same budget.
constexpr std::string_view kActionBodyMarker = "AcDbAssocActionBody";

// The position in this list becomes the body's kind. It also picks the marker from the next list
// and the case in the tail switch, so entries must not be reordered in one place alone. For
// example, ASSOCEXTENDSURFACEACTIONBODY is at 1, which gives the marker
// AcDbAssocExtendSurfaceActionBody and the tail with one byte.
constexpr std::array<std::string_view, 14> kSurfaceBodyNames = {
    "ASSOCPLANESURFACEACTIONBODY",    "ASSOCEXTENDSURFACEACTIONBODY", "ASSOCEXTRUDEDSURFACEACTIONBODY",
    "ASSOCLOFTEDSURFACEACTIONBODY",   "ASSOCNETWORKSURFACEACTIONBODY", "ASSOCOFFSETSURFACEACTIONBODY",
    "ASSOCREVOLVEDSURFACEACTIONBODY", "ASSOCTRIMSURFACEACTIONBODY",    "ASSOCBLENDSURFACEACTIONBODY",
    "ASSOCPATCHSURFACEACTIONBODY",    "ASSOCFILLETSURFACEACTIONBODY",  "ASSOCSWEPTSURFACEACTIONBODY",
    "ASSOCEDGECHAMFERACTIONBODY",     "ASSOCEDGEFILLETACTIONBODY",
};
constexpr std::array<std::string_view, 14> kSurfaceBodyOwnMarkers = {
    "AcDbAssocPlaneSurfaceActionBody",    "AcDbAssocExtendSurfaceActionBody", "AcDbAssocExtrudedSurfaceActionBody",
    "AcDbAssocLoftedSurfaceActionBody",   "AcDbAssocNetworkSurfaceActionBody", "AcDbAssocOffsetSurfaceActionBody",
    "AcDbAssocRevolvedSurfaceActionBody", "AcDbAssocTrimSurfaceActionBody",    "AcDbAssocBlendSurfaceActionBody",
    "AcDbAssocPatchSurfaceActionBody",    "AcDbAssocFilletSurfaceActionBody",  "AcDbAssocSweptSurfaceActionBody",
    "AcDbAssocEdgeChamferActionBody",     "AcDbAssocEdgeFilletActionBody",
};

// Kinds 0 and 1 have branches of their own in the annotation reader; kinds 2 to 5 share the handle
// list at its end. The markers below must stay in this order.
constexpr std::array<std::string_view, 6> kAnnotationBodyNames = {
    "ASSOCRESTOREENTITYSTATEACTIONBODY", "ASSOCMLEADERACTIONBODY",      "ASSOCALIGNEDDIMACTIONBODY",
    "ASSOC3POINTANGULARDIMACTIONBODY",   "ASSOCORDINATEDIMACTIONBODY", "ASSOCROTATEDDIMACTIONBODY",
};
// The markers as the format spells them (mixed case, some without "AcDb").
constexpr std::array<std::string_view, 6> kAnnotationBodyOwnMarkers = {
    "AcDbAssocRestoreEntityStateActionBody", "AcDbAssocMLeaderActionBody",  "ACDBASSOCALIGNEDDIMACTIONBODY",
    "Assoc3PointAngularDimActionBody",       "AssocOrdinatedDimActionBody", "AssocRotatedDimActionBody",
};

// The comparison is exact, so the name has to arrive in the upper-case spelling of the tables. The
// index fits a byte because the lists hold 14 and 6 names.
template <std::size_t N>
std::optional<std::uint8_t> index_of_name(const std::array<std::string_view, N>& names, std::string_view canonical) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == canonical) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

std::array<double, 16> read_16_doubles(PairCursor& cursor) {
  std::array<double, 16> values{};
  for (double& value : values) value = cursor.read_double(40);
  return values;
}

// One array item from the cursor: four words and the flags, an offset point
// (when a group 11 follows the flags) or a transform, a second transform
// under flag 0x02, and its handles (the second one under flag 0x10). The item
// keeps which of the offset and the transform it held and whether it held a
// first handle, so that it is written back as read.
AssocArrayItem read_array_item(PairCursor& cursor) {
  AssocArrayItem item;
  // The words and the flags all use group 90, so only their order tells them apart: the fifth 90
  // is the flags.
  for (std::int32_t& word : item.words) word = cursor.read_int32(90);
  item.flags = cursor.read_int32(90);
  // Decided before anything more is read, because the next pair's code is the only sign of which
  // of the two forms the item has.
  item.item_point_present = cursor.is(11);
  if (item.item_point_present) {
    item.offset = cursor.read_point(11);
  } else {
    item.transform = read_16_doubles(cursor);
  }
  // With flags 0x12, both bits are set, so a second transform is read here and a second handle
  // further down.
  if ((item.flags & 0x2) != 0) item.second_transform = read_16_doubles(cursor);
  const bool second = (item.flags & 0x10) != 0;
  // An item that ends with its transforms is returned without any attempt to read handles.
  if (cursor.at_end()) return item;
  // Counts the 330 pairs directly ahead without moving the cursor. Under flag 0x10 a run of one is
  // the second handle alone, and a run of two is the first and then the second. Without the flag,
  // a run of one is the first handle.
  std::size_t run = 0;
  while (cursor.position + run < cursor.end() && cursor.pairs[cursor.position + run].code == 330) ++run;
  item.handle_present = run > (second ? 1u : 0u);
  if (item.handle_present) item.handle = cursor.read_handle(330);
  if (second) item.second_handle = cursor.read_handle(330);
  return item;
}

}  // namespace

// The fields stand in a fixed order and share group 90, so each read depends on the ones before it
// having taken their pairs. Moving one line would shift the values that follow.
ParamBasedBodyData read_assoc_param_based_body(const PairsBySubclass& pairs, AssocListBudget& budget) {
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocParamBasedActionBody");
  ParamBasedBodyData out;
  out.first_integer = cursor.read_int32(90);
  out.second_integer = cursor.read_int32(90);
  const std::size_t owned = budget.take(cursor.read_int32(90));
  for (std::size_t i = 0; i < owned; ++i) out.parameters.push_back(cursor.read_handle(360));
  out.extra_integer = cursor.read_int32(90);
  const std::int32_t stored = cursor.read_int32(90);
  const std::size_t count = budget.take(stored);
  // Holds the count after the budget has been applied, so it agrees with the length of the list
  // filled below, even when the stored number was larger.
  out.value_parameter_count = static_cast<std::int32_t>(count);
  // Built once from the whole pair list and passed to each value parameter read.
  const ValueParamExtents extents(cursor.pairs);
  for (std::size_t i = 0; i < count; ++i) {
    out.value_parameters.push_back(read_assoc_value_param(cursor, budget, extents));
  }
  // Tests the stored count, not the budgeted one. If a stored 3 were cut to 0, the pairs ahead
  // would still belong to value parameters and must not be taken for these two trailing fields.
  if (stored <= 0) {
    out.fourth_int = cursor.read_int32(90);
    out.trailing_handle = cursor.read_handle(330);
  }
  return out;
}

// Fields are fetched by code and occurrence under their marker, so the order between different
// codes does not matter here. An unknown name returns before the budget is touched.
std::optional<AssocSurfaceActionBody> read_assoc_surface_body(const PairsBySubclass& pairs, std::string_view canonical,
                                                              AssocListBudget& budget) {
  constexpr std::string_view kSurface = "AcDbAssocSurfaceActionBody";
  const std::optional<std::uint8_t> kind = index_of_name(kSurfaceBodyNames, canonical);
  if (!kind) return std::nullopt;
  const std::string_view own = kSurfaceBodyOwnMarkers[*kind];
  AssocSurfaceActionBody out;
  out.kind = *kind;
  out.version = pairs.nth_int(kActionBodyMarker, 90, 0);
  out.params = read_assoc_param_based_body(pairs, budget);
  // Keeps whether the marker was there at all, which the values alone cannot show when they are
  // zero.
  out.middle_present = pairs.list(kSurface) != nullptr;
  out.middle_first = pairs.nth_int(kSurface, 90, 0);
  out.middle_handle = pairs.nth_handle(kSurface, 330, 0);
  out.middle_flag1 = pairs.nth_int(kSurface, 290, 0) != 0;
  out.middle_second = pairs.nth_int(kSurface, 90, 1);
  out.middle_flag2 = pairs.nth_int(kSurface, 290, 1) != 0;
  out.middle_short = static_cast<std::int16_t>(pairs.nth_int(kSurface, 70, 0));
  out.middle_third = pairs.nth_int("AcDbAssocPathBasedSurfaceActionBody", 90, 0);
  out.tail_integer = pairs.nth_int(own, 90, 0);
  AssocSurfaceTail& tail = out.tail;
  const auto flag = [&pairs, own](std::int32_t code, std::size_t index) { return pairs.nth_int(own, code, index) != 0; };
  // The case numbers are positions in kSurfaceBodyNames: 1 extend, 5 offset, 7 trim, 8 blend, 10
  // fillet. The other kinds keep the tail as it was constructed.
  switch (*kind) {
    case 1: tail.byte = static_cast<std::uint8_t>(pairs.nth_int(own, 280, 0)); break;
    case 5: tail.flags[0] = flag(290, 0); break;
    case 7:
      tail.flags[0] = flag(290, 0);
      tail.flags[1] = flag(290, 1);
      tail.real = pairs.nth_double(own, 40, 0);
      break;
    case 8:
      tail.flags = {flag(290, 0), flag(291, 0), flag(292, 0), flag(293, 0), flag(294, 0)};
      tail.shorts = {static_cast<std::int16_t>(pairs.nth_int(own, 72, 0)),
                     static_cast<std::int16_t>(pairs.nth_int(own, 73, 0))};
      break;
    case 10:
      tail.shorts[0] = static_cast<std::int16_t>(pairs.nth_int(own, 70, 0));
      // Two coordinate pairs, stored as first 10, first 20, second 10, second 20.
      tail.reals = {pairs.nth_double(own, 10, 0), pairs.nth_double(own, 20, 0), pairs.nth_double(own, 10, 1),
                    pairs.nth_double(own, 20, 1)};
      break;
    default: break;
  }
  return out;
}

std::optional<AssocAnnotationBody> read_assoc_annotation_body(const PairsBySubclass& pairs, std::string_view canonical,
                                                             AssocListBudget& budget) {
  const std::optional<std::uint8_t> kind = index_of_name(kAnnotationBodyNames, canonical);
  if (!kind) return std::nullopt;
  const std::string_view own = kAnnotationBodyOwnMarkers[*kind];
  AssocAnnotationBody out;
  out.kind = *kind;
  // The restore body has a single 90 and one handle under its own marker, and its action marker
  // gives one integer, so it leaves before the fields that the other five kinds share.
  if (*kind == 0) {
    out.restore_first = pairs.nth_int(kActionBodyMarker, 90, 0);
    out.restore_second = pairs.nth_int(own, 90, 0);
    out.handles[0] = pairs.nth_handle(own, 330, 0);
    return out;
  }
  out.body_version = pairs.nth_int(kActionBodyMarker, 90, 0);
  out.handle_integer = pairs.nth_int(kActionBodyMarker, 90, 1);
  out.version_handle = pairs.nth_handle(kActionBodyMarker, 330, 0);
  out.second_version = pairs.nth_int(own, 90, 0);
  if (*kind == 1) {
    // Entry k takes the (k + 2)-th 90 (past the version and the count) and
    // the k-th 330; a missing value gives 0.
    const std::vector<std::string_view> integers = pairs.values(own, 90);
    const std::vector<std::string_view> handles = pairs.values(own, 330);
    // The second 90 is the entry count; the first was taken as second_version. With 90 values 5,
    // 2, 7, 9 and two 330 handles, the entries are 7 with the first handle and 9 with the second.
    const std::size_t count = budget.take(pairs.nth_int(own, 90, 1));
    out.leaders.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      AssocLeaderEntry entry;
      // An entry is still added when its integer is absent or does not parse, so the list length
      // follows the budgeted count and not the values found.
      if (k + 2 < integers.size()) entry.integer = collected_int32(integers[k + 2]).value_or(0);
      if (k < handles.size()) entry.handle = parse_hex_u64(handles[k]);
      out.leaders.push_back(entry);
    }
    return out;
  }
  // Fills the fixed handle slots by position: slot i takes the i-th 330, counted from 0.
  for (std::size_t i = 0; i < out.handles.size(); ++i) out.handles[i] = pairs.nth_handle(own, 330, i);
  return out;
}

AssocSmartCenterActionBody read_assoc_center_mark_body(const PairsBySubclass& pairs, AssocListBudget& budget) {
  AssocSmartCenterActionBody out;
  out.version = pairs.nth_int(kActionBodyMarker, 90, 0);
  out.params = read_assoc_param_based_body(pairs, budget);
  out.integer = pairs.nth_int("AcDbSmartCenterActionBody", 90, 0);
  return out;
}

AssocViewRepActionBody read_assoc_view_rep_body(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbAssocViewRepActionBody";
  AssocViewRepActionBody out;
  out.first = pairs.nth_int(kActionBodyMarker, 90, 0);
  // The 70 value is read as 32 bits and narrowed to the 16-bit field.
  out.value = static_cast<std::int16_t>(pairs.nth_int(kMarker, 70, 0));
  out.handle = pairs.nth_handle(kMarker, 360, 0);
  out.second = pairs.nth_int(kMarker, 90, 0);
  out.real = pairs.nth_double(kMarker, 40, 0);
  return out;
}

AssocArrayActionBody read_assoc_array_body(const PairsBySubclass& pairs, AssocListBudget& budget) {
  AssocArrayActionBody out;
  out.version = pairs.nth_int(kActionBodyMarker, 90, 0);
  out.params = read_assoc_param_based_body(pairs, budget);
  // The body's own fields and its items lie under different markers, so two cursors are used and
  // each keeps its own position.
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocArrayActionBody");
  out.first_integer = cursor.read_int32(90);
  out.first_text = cursor.read_string(1);
  PairCursor items = PairCursor::for_subclass(pairs, "AcDbAssocArrayItem");
  // This group of fields is optional. Without a 90 here, the item list stays empty and the cursor
  // is left in front of the trailing transform.
  if (cursor.is(90)) {
    out.second_integer = cursor.read_int32(90);
    const std::size_t count = budget.take(cursor.read_int32(90));
    out.second_text = cursor.read_string(1);
    for (std::size_t i = 0; i < count; ++i) {
      // The items share one cursor, so each starts where the one before it stopped; a wrong read
      // in one would shift the rest.
      out.items.push_back(read_array_item(items));
    }
  }
  // The last sixteen values follow whatever was read last. After items they stand under the item
  // marker, so the item cursor must go on; with no items they are still under the body marker.
  out.trailing = read_16_doubles(out.items.empty() ? cursor : items);
  return out;
}

AssocArrayModifyActionBody read_assoc_array_modify_body(const PairsBySubclass& pairs, AssocListBudget& budget) {
  AssocArrayModifyActionBody out;
  out.body = read_assoc_array_body(pairs, budget);
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocArrayModifyActionBody");
  out.modify_version = static_cast<std::uint16_t>(cursor.read_int32(70));
  const std::size_t count = budget.take(cursor.read_int32(90));
  for (std::size_t i = 0; i < count; ++i) {
    // Each modified entry is three consecutive 90 values, so a count of 2 takes six of them.
    std::array<std::int32_t, 3> item{};
    for (std::int32_t& value : item) value = cursor.read_int32(90);
    out.modified.push_back(item);
  }
  return out;
}

// Here the items stand under the same marker as the header, unlike in the array body, so a single
// cursor reads the header, the items and the trailing integers in turn.
AssocArrayCommonParameters read_assoc_array_parameters(const PairsBySubclass& pairs, AssocListBudget& budget) {
  AssocArrayCommonParameters out;
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocArrayCommonParameters");
  out.version = cursor.read_int32(90);
  const std::size_t count = budget.take(cursor.read_int32(90));
  // The text stands between the count and the first item, so it must be read before the loop.
  out.name = cursor.read_string(1);
  for (std::size_t i = 0; i < count; ++i) {
    out.items.push_back(read_array_item(cursor));
  }
  for (std::int32_t& value : out.trailing) value = cursor.read_int32(90);
  return out;
}

}  // namespace kestrand
