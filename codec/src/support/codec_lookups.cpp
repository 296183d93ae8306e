// Group value kinds, OCS rotation and text cell values.
#include "support/codec_lookups.h"

#include "core/transform_math.h"

#include <iterator>
#include <variant>

namespace kestrand {

// Turns codec values into type names, value kinds, a matrix and a cell record, through independent
// functions that share no state. The name lookup first tries the payloads that carry their own
// sub-kind or name and falls back to a table indexed by the entity kind. Group codes are sorted by
// fixed ranges, and the last two functions build their result from a single argument. A code or
// kind that matches nothing gives a fallback value, not an error.
std::string_view extended_entity_type_name(const ExtendedEntity& entity) {
  static constexpr std::string_view kFixed[] = {"CAMERA",         "SECTIONOBJECT",     "ARCALIGNEDTEXT",
                                                "RTEXT",          "POSITIONMARKER",    "COORDINATION_MODEL",
                                                "ACDBPOINTCLOUD", "ACDBPOINTCLOUDEX",  "ACAD_PROXY_ENTITY",
                                                "OLEFRAME",       "LAYOUTPRINTCONFIG", "Format"};
  static constexpr std::string_view kLegacy[] = {"REPEAT", "ENDREP", "LOAD", "JUMP"};
  static constexpr std::string_view kDynamicBlock[] = {"ALIGNMENTPARAMETERENTITY",
                                                       "BASEPOINTPARAMETERENTITY",
                                                       "FLIPPARAMETERENTITY",
                                                       "LINEARPARAMETERENTITY",
                                                       "POINTPARAMETERENTITY",
                                                       "ROTATIONPARAMETERENTITY",
                                                       "VISIBILITYPARAMETERENTITY",
                                                       "XYPARAMETERENTITY",
                                                       "BLOCKANGULARCONSTRAINTPARAMETERENTITY",
                                                       "FLIPGRIPENTITY",
                                                       "LINEARGRIPENTITY",
                                                       "POLARGRIPENTITY",
                                                       "ROTATIONGRIPENTITY",
                                                       "VISIBILITYGRIPENTITY",
                                                       "XYGRIPENTITY"};

  if (const auto* legacy = std::get_if<ExtendedLegacy>(&entity.payload)) {
    // A sub-kind outside 0-3 cannot come from a reader; it keeps the first name.
    return legacy->legacy_kind < 4 ? kLegacy[legacy->legacy_kind] : kLegacy[0];
  }
  if (const auto* dynamic = std::get_if<DynamicBlockEntity>(&entity.payload)) {
    const std::uint64_t v = dynamic->inner_tag;
    // Tags 56 to 70 select the 15 names: 56 gives index 0, ALIGNMENTPARAMETERENTITY, and 70 gives
    // 14, XYGRIPENTITY. The one upper bound below is enough to send other tags to the generic
    // name, since 71 gives 15 and tags under 16 take 17.
    const std::uint64_t index = v >= 16 ? v - 56 : 17;  // wraps for 16..55: outside the table
    return index < 15 ? kDynamicBlock[index] : std::string_view("DYNAMICBLOCKENTITY");
  }
  if (const auto* named = std::get_if<ExtendedNamed>(&entity.payload)) {
    return named->name;
  }
  // The order of kFixed has to follow the numbering of the kinds: 0 is CAMERA and 11 is Format. A
  // kind from 12 up yields an empty name.
  const auto kind = static_cast<std::size_t>(entity.kind());
  return kind < std::size(kFixed) ? kFixed[kind] : std::string_view();
}

// The ranges do not overlap, so the order of the tests does not affect the result; a new range has
// to stay disjoint or come before the one it overrides. Codes in the gaps, such as 103, 180 or
// 1006, end as Other.
ObjectGroupValueKind object_group_value_kind(std::int32_t c) {
  const auto in = [c](std::int32_t lo, std::int32_t hi) { return c >= lo && c <= hi; };
  if (c < 0) return ObjectGroupValueKind::Handle;
  // Code 5 is cut out of the run 0 to 9 because it is a handle, and the last range stops at 1003
  // because 1004 is a byte chunk and 1005 a handle.
  if (in(0, 4) || in(6, 9) || in(100, 102) || in(300, 309) || in(410, 419) || in(430, 439) || in(470, 479) ||
      in(999, 1003)) {
    return ObjectGroupValueKind::Text;
  }
  if (in(10, 37) || in(110, 139) || in(210, 269) || in(1010, 1039) || in(1043, 1059))
    return ObjectGroupValueKind::Point;
  if (in(38, 59) || in(140, 149) || in(460, 469) || in(1040, 1042)) return ObjectGroupValueKind::Real;
  if (in(280, 289)) return ObjectGroupValueKind::Int8;
  if (in(60, 79) || in(170, 179) || in(270, 279) || in(370, 389) || in(400, 409) || in(1060, 1070)) {
    return ObjectGroupValueKind::Int16;
  }
  if (in(80, 99) || in(420, 429) || in(440, 459) || c == 1071) return ObjectGroupValueKind::Int32;
  if (in(150, 169)) return ObjectGroupValueKind::Int64;
  if (c == 5 || c == 105 || in(320, 329) || in(390, 399) || c == 480 || c == 481 || c == 1005) {
    return ObjectGroupValueKind::Handle;
  }
  if (in(330, 369)) return ObjectGroupValueKind::ObjectReference;
  if (in(290, 299)) return ObjectGroupValueKind::Boolean;
  if (in(310, 319) || c == 1004) return ObjectGroupValueKind::ByteChunk;
  return ObjectGroupValueKind::Other;
}

// Multiplying the matrix by a column vector turns OCS coordinates into a sum of the axes: (1, 0,
// 0) picks the first element of each row and gives ax. Listing the axes one after another instead
// would produce the transpose.
std::array<double, 9> dimension_ocs_rotation(const Vector3& normal) {
  const OcsAxes a = ocs_axes(normal);
  return {a.ax.x, a.ay.x, a.n.x, a.ax.y, a.ay.y, a.n.y, a.ax.z, a.ay.z, a.n.z};
}

CellValue owned_bytes_record(std::string_view text) {
  CellValue value;
  value.raw_data_type = 4;
  value.data_kind = 4;
  value.text = std::string(text);
  value.value_text = std::string(text);
  return value;
}

}  // namespace kestrand
