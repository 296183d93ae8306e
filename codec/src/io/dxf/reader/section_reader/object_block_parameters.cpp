// Parameter and constraint-parameter bodies of dynamic blocks.
#include <cstdint>
#include <string>

#include "document/codec_helpers.h"
#include "io/dxf/reader/section_reader/object_block_bodies.h"
#include "io/dxf/reader/section_reader/object_block_elements.h"
#include "io/dxf/reader/section_reader/group_values.h"

namespace kestrand {
namespace {

// Builds the typed body of a dynamic-block parameter or constraint parameter from pairs already
// grouped by subclass marker. The two public readers choose by exact type name and give nullopt
// for a name they do not handle, so a caller can try one after the other. In each branch a shared
// helper reads the one-point or two-point part, and the remaining fields are looked up by marker
// and group code. The small integer fields go through low_16, which keeps the low 16 bits instead
// of refusing a larger number: 40000 becomes -25536.
std::int16_t low_16(std::int32_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// The first 70 under the marker names the value's type, and that number is itself the group code
// the value is then read from. A kind without a case leaves out.value as it was constructed, while
// the other fields are still filled.
UserParameter read_user_parameter(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockUserParameter";
  UserParameter out;
  // All the 70s are fetched because the code can occur twice: the first is the kind and the
  // second, for kind 70, the value.
  const std::vector<std::string_view> kinds = pairs.values(kMarker, 70);
  const std::uint16_t kind =
      kinds.empty() ? 0 : static_cast<std::uint16_t>(collected_int32(kinds.front()).value_or(0));
  out.value_type = static_cast<std::int16_t>(kind);
  switch (kind) {
    case 1: out.value = pairs.last_string(kMarker, 1); break;
    case 40: out.value = pairs.last_double(kMarker, 40); break;
    // With the 70s "70, 5" the kind is 70 and the value 5. With a single 70 the value is 0, so the
    // kind is not mistaken for the value.
    case 70: out.value = kinds.size() < 2 ? std::int16_t{0} : low_16(collected_int32(kinds[1]).value_or(0)); break;
    case 90: out.value = pairs.last_int32(kMarker, 90); break;
    case 91: out.value = HandleValue{pairs.last_handle(kMarker, 91)}; break;
    default: break;
  }
  out.parameter = read_block_1pt_parameter(pairs);
  const std::vector<std::string_view> words = pairs.values(kMarker, 90);
  // Takes the first 90, whereas the value of kind 90 asks for the last one. With the 90s "7, 12"
  // value90 is 7 and the value 12; with a single 90 both come from that pair.
  out.value90 = words.empty() ? 0 : low_16(collected_int32(words.front()).value_or(0));
  out.handle330 = pairs.last_handle(kMarker, 330);
  out.text301 = pairs.last_string(kMarker, 301);
  out.value170 = low_16(pairs.last_int32(kMarker, 170));
  return out;
}

// Up to count handles of the list from the cursor on; the cursor moves on by
// the count.
std::vector<std::uint64_t> take_handles(const std::vector<std::string_view>& texts, std::uint64_t& cursor,
                                        std::uint64_t count) {
  std::vector<std::uint64_t> out = collect_hex_handles(texts, cursor, count);
  // The cursor advances by the full declared count, even past the end of the list, so a short list
  // does not shift the handles of later states. The sum stops at UINT64_MAX, because a wrapped
  // cursor would point back near the start and hand out the same handles again.
  cursor = cursor > UINT64_MAX - count ? UINT64_MAX : cursor + count;
  return out;
}

// The states arrive as parallel lists: a name (303) and two counts (94 and 95) per state, with the
// handles of all states run together in the 332 and 333 lists. The counts cut those lists back
// into states.
VisibilityParameter read_visibility_parameter(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockVisibilityParameter";
  VisibilityParameter out;
  out.parameter = read_block_1pt_parameter(pairs);
  out.entities = collect_handle_values(pairs.values(kMarker, 331));
  const auto names = pairs.values(kMarker, 303), first_counts = pairs.values(kMarker, 94),
             second_counts = pairs.values(kMarker, 95), first = pairs.values(kMarker, 332),
             second = pairs.values(kMarker, 333);
  // One cursor per handle list, both kept across states. With the 94 counts 2 and 1, state 0 takes
  // the 332 handles 0 and 1, and state 1 takes handle 2.
  std::uint64_t first_cursor = 0;
  std::uint64_t second_cursor = 0;
  // The names decide how many states there are; counts beyond the last name are not used.
  out.states.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A state without a count of its own takes no handles and leaves the cursor where it is.
    const std::uint64_t k1 = i < first_counts.size() ? collected_unsigned(first_counts[i]) : 0;
    const std::uint64_t k2 = i < second_counts.size() ? collected_unsigned(second_counts[i]) : 0;
    out.states[i].entities = take_handles(first, first_cursor, k1);
    out.states[i].second_handles = take_handles(second, second_cursor, k2);
    out.states[i].name = std::string(names[i]);
  }
  out.name = pairs.last_string(kMarker, 301);
  out.description = pairs.last_string(kMarker, 302);
  out.first_flag = last_flag(pairs, kMarker, 281);
  out.second_flag = last_flag(pairs, kMarker, 91);
  return out;
}

// Handles the parameters that build on the one-point part. An empty result means only that the
// name belongs elsewhere, so read_block_parameter_body goes on to its two-point names.
std::optional<DynamicBlockBody> read_one_point_parameter(const PairsBySubclass& pairs, std::string_view type_name) {
  if (type_name == "BLOCKPOINTPARAMETER") {
    constexpr std::string_view kMarker = "AcDbBlockPointParameter";
    PointParameter out;
    out.parameter = read_block_1pt_parameter(pairs);
    out.text303 = pairs.last_string(kMarker, 303);
    out.text304 = pairs.last_string(kMarker, 304);
    out.point1011 = pairs.point3(kMarker, 1011);
    return out;
  }
  if (type_name == "BLOCKBASEPOINTPARAMETER") {
    constexpr std::string_view kMarker = "AcDbBlockBasepointParameter";
    BasePointParameter out;
    out.parameter = read_block_1pt_parameter(pairs);
    out.point1011 = pairs.point3(kMarker, 1011);
    out.point1012 = pairs.point3(kMarker, 1012);
    return out;
  }
  if (type_name == "BLOCKLOOKUPPARAMETER") {
    constexpr std::string_view kMarker = "AcDbBlockLookupParameter";
    LookupParameter out;
    out.parameter = read_block_1pt_parameter(pairs);
    out.value94 = pairs.last_int32(kMarker, 94);
    out.text303 = pairs.last_string(kMarker, 303);
    out.text304 = pairs.last_string(kMarker, 304);
    return out;
  }
  if (type_name == "BLOCKUSERPARAMETER") return read_user_parameter(pairs);
  if (type_name == "BLOCKVISIBILITYPARAMETER") return read_visibility_parameter(pairs);
  return std::nullopt;
}

}  // namespace

// Each record is returned as its own struct, which converts into the variant inside the optional;
// the alternative held then tells later code which parameter it was.
std::optional<DynamicBlockBody> read_block_parameter_body(const PairsBySubclass& pairs, std::string_view type_name) {
  if (std::optional<DynamicBlockBody> one_point = read_one_point_parameter(pairs, type_name)) return one_point;
  if (type_name == "BLOCKLINEARPARAMETER") {
    constexpr std::string_view kMarker = "AcDbBlockLinearParameter";
    LinearParameter out;
    out.parameter = read_block_2pt_parameter(pairs);
    out.text305 = pairs.last_string(kMarker, 305);
    out.text306 = pairs.last_string(kMarker, 306);
    out.value140 = pairs.last_double(kMarker, 140);
    // The numbers are the group codes the value set is looked up under. They differ between
    // parameter types, so they have to be chosen per branch.
    out.value_set = read_value_set(pairs, kMarker, 96, 141, 307);
    return out;
  }
  if (type_name == "BLOCKPOLARPARAMETER") {
    constexpr std::string_view kMarker = "AcDbBlockPolarParameter";
    PolarParameter out;
    out.parameter = read_block_2pt_parameter(pairs);
    out.text305 = pairs.last_string(kMarker, 305);
    out.text306 = pairs.last_string(kMarker, 306);
    out.text307 = pairs.last_string(kMarker, 307);
    out.text308 = pairs.last_string(kMarker, 308);
    out.value140 = pairs.last_double(kMarker, 140);
    out.value_set1 = read_value_set(pairs, kMarker, 96, 141, 309);
    // A second set needs codes of its own, since both sets sit under the same marker: 97, 145 and
    // 410 here against 96, 141 and 309 for the first.
    out.value_set2 = read_value_set(pairs, kMarker, 97, 145, 410);
    return out;
  }
  if (type_name == "BLOCKROTATIONPARAMETER") {
    constexpr std::string_view kMarker = "AcDbBlockRotationParameter";
    RotationParameter out;
    out.parameter = read_block_2pt_parameter(pairs);
    out.point1011 = pairs.point3(kMarker, 1011);
    out.text305 = pairs.last_string(kMarker, 305);
    out.text306 = pairs.last_string(kMarker, 306);
    out.value140 = pairs.last_double(kMarker, 140);
    out.value_set = read_value_set(pairs, kMarker, 96, 141, 307);
    return out;
  }
  if (type_name == "BLOCKXYPARAMETER") {
    constexpr std::string_view kMarker = "AcDbBlockXYParameter";
    XYParameter out;
    out.parameter = read_block_2pt_parameter(pairs);
    out.text305 = pairs.last_string(kMarker, 305);
    out.text306 = pairs.last_string(kMarker, 306);
    out.text307 = pairs.last_string(kMarker, 307);
    out.text308 = pairs.last_string(kMarker, 308);
    // Here 141 is a plain value, which is why the value sets below start at 142 and 146 instead of
    // the 141 used by the linear, polar and rotation parameters.
    out.value141 = pairs.last_double(kMarker, 141);
    out.value140 = pairs.last_double(kMarker, 140);
    // The record keeps the set of 97/146.. first and the set of 96/142..
    // second, the order in which they are written.
    out.value_set2 = read_value_set(pairs, kMarker, 96, 142, 410);
    // The pairing is the reverse of the polar parameter's: value_set1 goes with code 97 and
    // value_set2 with 96. Copying the polar codes would swap the two sets.
    out.value_set1 = read_value_set(pairs, kMarker, 97, 146, 309);
    return out;
  }
  if (type_name == "BLOCKFLIPPARAMETER") {
    constexpr std::string_view kMarker = "AcDbBlockFlipParameter";
    FlipParameter out;
    out.parameter = read_block_2pt_parameter(pairs);
    out.text305 = pairs.last_string(kMarker, 305);
    out.text306 = pairs.last_string(kMarker, 306);
    out.text307 = pairs.last_string(kMarker, 307);
    out.text308 = pairs.last_string(kMarker, 308);
    out.point1012 = pairs.point3(kMarker, 1012);
    // Code 96 is a plain number in this record, not the start of a value set as in the branches
    // above.
    out.value96 = pairs.last_int32(kMarker, 96);
    out.text309 = pairs.last_string(kMarker, 309);
    return out;
  }
  if (type_name == "BLOCKALIGNMENTPARAMETER") {
    AlignmentParameter out;
    out.parameter = read_block_2pt_parameter(pairs);
    out.align_flag = last_flag(pairs, "AcDbBlockAlignmentParameter", 280);
    return out;
  }
  return std::nullopt;
}

std::optional<DynamicBlockBody> read_block_constraint_body(const PairsBySubclass& pairs, std::string_view type_name) {
  constexpr std::string_view kBase = "AcDbBlockConstraintParameter";
  // Reads the fields shared by the constraint kinds that have no extra ones. The 330 handle is
  // looked up under the common base marker, the rest under the marker passed in.
  const auto linear_body = [&](std::string_view marker) {
    LinearConstraintBody body;
    body.parameter = read_block_2pt_parameter(pairs);
    body.handle330 = pairs.last_handle(kBase, 330);
    body.text305 = pairs.last_string(marker, 305);
    body.text306 = pairs.last_string(marker, 306);
    body.value140 = pairs.last_double(marker, 140);
    body.value_set = read_value_set(pairs, marker, 96, 128, 307);
    return body;
  };
  // Each kind derives from LinearConstraintBody. Assigning through the base reference fills that
  // part of an empty kind object, and the derived type then selects the variant alternative.
  const auto as = [](LinearConstraintBody body, auto kind) {
    static_cast<LinearConstraintBody&>(kind) = std::move(body);
    return DynamicBlockBody(std::move(kind));
  };
  // Read field by field because it has two points and a flag that linear_body does not cover. Its
  // 330 handle still comes from the base marker.
  if (type_name == "BLOCKANGULARCONSTRAINTPARAMETER") {
    constexpr std::string_view kMarker = "AcDbBlockAngularConstraintParameter";
    AngularConstraintParameter out;
    out.parameter = read_block_2pt_parameter(pairs);
    out.handle330 = pairs.last_handle(kBase, 330);
    out.point1011 = pairs.point3(kMarker, 1011);
    out.point1012 = pairs.point3(kMarker, 1012);
    out.text305 = pairs.last_string(kMarker, 305);
    out.text306 = pairs.last_string(kMarker, 306);
    out.value140 = pairs.last_double(kMarker, 140);
    out.flag280 = last_flag(pairs, kMarker, 280);
    out.value_set = read_value_set(pairs, kMarker, 96, 128, 307);
    return out;
  }
  if (type_name == "BLOCKDIAMETRICCONSTRAINTPARAMETER") {
    return as(linear_body("AcDbBlockDiametricConstraintParameter"), DiametricConstraintParameter{});
  }
  if (type_name == "BLOCKRADIALCONSTRAINTPARAMETER") {
    return as(linear_body("AcDbBlockRadialConstraintParameter"), RadialConstraintParameter{});
  }
  // Four kinds share this marker for their fields; only the type name tells aligned, linear,
  // horizontal and vertical apart. Looking the fields up under a marker named after the aligned,
  // horizontal or vertical kind would search a different subclass.
  constexpr std::string_view kLinear = "AcDbBlockLinearConstraintParameter";
  if (type_name == "BLOCKALIGNEDCONSTRAINTPARAMETER") return as(linear_body(kLinear), AlignedConstraintParameter{});
  if (type_name == "BLOCKLINEARCONSTRAINTPARAMETER") return as(linear_body(kLinear), LinearConstraintParameter{});
  if (type_name == "BLOCKHORIZONTALCONSTRAINTPARAMETER") {
    return as(linear_body(kLinear), HorizontalConstraintParameter{});
  }
  if (type_name == "BLOCKVERTICALCONSTRAINTPARAMETER") return as(linear_body(kLinear), VerticalConstraintParameter{});
  return std::nullopt;
}

}  // namespace kestrand
