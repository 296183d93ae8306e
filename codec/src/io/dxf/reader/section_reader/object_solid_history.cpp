// Solid-history records from collected pairs: the node data, the history
// root, the primitives, the operations (boolean, fillet, chamfer, B-rep), the
// sweep base of sweeps and extrusions, and the loft and revolve nodes with
// their embedded entities.
#include "io/dxf/reader/section_reader/object_solid_history.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/cad_color.h"
#include "io/dwg/embedded_entity.h"
#include "io/dxf/dxf_pair.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/object_block_elements.h"
#include "support/acis_model.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Rebuilds solid-history objects from pairs already grouped by subclass marker. A type name gives
// a marker and a node kind; the kind then selects either the history root or a node made of a
// common header and a body. Plain fields are looked up by marker and code, mostly taking the last
// value, while embedded entities need a walk in file order because their codes repeat. Those
// entities come back from hex chunks or ACIS text and are left unset when they can't be decoded.
constexpr std::string_view kNodeMarker = "AcDbShHistoryNode";
// Sweeps and extrusions both keep their data under this marker, not under the one in their table
// row.
constexpr std::string_view kSweepMarker = "AcDbShSweepBase";

struct SolidHistoryName {
  std::string_view type_name;
  SolidHistoryType type;
};

// Searched both ways: find_solid_history_type goes from name to kind, and
// read_solid_history_record from kind back to marker. The kinds must therefore stay unique, and
// they must agree with the cases of read_node_body, 0 being the root.
constexpr std::array<SolidHistoryName, 16> kSolidHistoryNames = {{
    {"ACSH_HISTORY_CLASS", {"AcDbShHistory", 0}},   {"ACSH_BOX_CLASS", {"AcDbShBox", 1}},
    {"ACSH_WEDGE_CLASS", {"AcDbShWedge", 2}},       {"ACSH_SPHERE_CLASS", {"AcDbShSphere", 3}},
    {"ACSH_CYLINDER_CLASS", {"AcDbShCylinder", 4}}, {"ACSH_CONE_CLASS", {"AcDbShCone", 5}},
    {"ACSH_PYRAMID_CLASS", {"AcDbShPyramid", 6}},   {"ACSH_TORUS_CLASS", {"AcDbShTorus", 7}},
    {"ACSH_BOOLEAN_CLASS", {"AcDbShBoolean", 8}},   {"ACSH_BREP_CLASS", {"AcDbShBrep", 9}},
    {"ACSH_FILLET_CLASS", {"AcDbShFillet", 10}},    {"ACSH_CHAMFER_CLASS", {"AcDbShChamfer", 11}},
    {"ACSH_SWEEP_CLASS", {"AcDbShSweep", 12}},      {"ACSH_EXTRUSION_CLASS", {"AcDbShExtrusion", 13}},
    {"ACSH_LOFT_CLASS", {"AcDbShLoft", 14}},        {"ACSH_REVOLVE_CLASS", {"AcDbShRevolve", 15}},
}};

// Value k of a transform goes to row k mod 4, column k div 4; the matrix is
// kept row by row, so the values fill it column by column.
constexpr std::size_t history_matrix_slot(std::size_t k) { return (k % 4) * 4 + k / 4; }

// Up to sixteen values of the code in file order; the rest stays 0.0.
std::array<double, 16> repeated_matrix(const PairsBySubclass& pairs, std::string_view marker, std::int32_t code) {
  std::array<double, 16> m{};
  const std::vector<std::string_view> texts = pairs.values(marker, code);
  // Values past the sixteenth are ignored, which keeps the slot index inside the matrix.
  const std::size_t n = std::min<std::size_t>(texts.size(), 16);
  // The thirteenth value, k = 12, goes to slot 3, the end of the first row, and k = 13 goes to
  // slot 7, the end of the second.
  for (std::size_t k = 0; k < n; ++k) m[history_matrix_slot(k)] = collected_double(texts[k]);
  return m;
}

// The low 16 bits as a signed number, clamped to 0..255.
std::uint8_t clamped_byte(std::int32_t value) {
  // Values wrap to 16 bits before they are clamped: 300 gives 255, 65535 becomes -1 and gives 0,
  // and 65541 becomes 5.
  const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::uint8_t>(std::clamp<std::int32_t>(low, 0, 255));
}

// A 24-bit colour in group 420 takes precedence over the colour number in group 62.
CadColor history_node_color(const PairsBySubclass& pairs) {
  if (pairs.has(kNodeMarker, 420)) {
    const std::optional<std::int32_t> value = parse_decimal_value(pairs.last_string(kNodeMarker, 420));
    // A 420 that doesn't parse gives black; it does not fall back to group 62.
    if (!value) return CadColor::rgb(0, 0, 0);
    // The mask keeps the three colour bytes and drops whatever the top byte holds: 16711680 is
    // 0xFF0000, pure red, and -1 gives white.
    return CadColor::from_rgb24(static_cast<std::uint32_t>(*value) & 0xFFFFFFu);
  }
  const auto number = static_cast<std::int16_t>(static_cast<std::uint16_t>(pairs.last_int32(kNodeMarker, 62)));
  return cad_color_from_number(number);
}

// An unknown version decodes as the R2010-and-later family.
DwgVersion decoding_version(DwgVersion version) {
  return version == DwgVersion::Unknown ? DwgVersion::AC1032 : version;
}

// Fills either the decoded entity or the raw bits, never both, and neither if the record holds
// some other alternative. A user has to check which one is set; type_code is kept in each case.
ShEmbeddedEntity embedded_from_record(EmbeddedEntity record, std::int32_t type_code) {
  ShEmbeddedEntity out;
  out.type_code = type_code;
  if (auto* entity = std::get_if<CadEntity>(&record)) {
    out.entity = std::make_shared<const CadEntity>(std::move(*entity));
  } else if (auto* raw = std::get_if<EmbeddedRawBits>(&record)) {
    out.bits = EncodedEntityBits{raw->type_code, raw->bit_count, std::move(raw->bytes)};
  }
  return out;
}

// The decoder gets the kind narrowed to 16 bits, while the result keeps the full number from the
// file.
std::optional<ShEmbeddedEntity> decode_embedded(std::int32_t kind, std::uint64_t size,
                                                const std::vector<std::uint8_t>& bytes, DwgVersion version) {
  std::optional<EmbeddedEntity> record =
      decode_embedded_entity(static_cast<std::int16_t>(kind), size, bytes, decoding_version(version));
  if (!record) return std::nullopt;
  return embedded_from_record(std::move(*record), kind);
}

// One entity collected from a sweep base: DWG bits, or ACIS text for kinds
// 15 and 16.
struct SweepBlob {
  // The defaults matter: both blobs of a sweep are passed on for decoding, also one that no pair
  // ever opened.
  std::int32_t kind = 0;
  std::uint64_t size = 0;
  std::vector<std::uint8_t> bytes;
  std::string text;
};

// For kinds 15 and 16 only the text counts, and size and bytes are not looked at. Without text
// there is no entity at all, not an empty one.
std::optional<ShEmbeddedEntity> decode_sweep_blob(const SweepBlob& blob, DwgVersion version) {
  if (blob.kind == 15 || blob.kind == 16) {
    if (blob.text.empty()) return std::nullopt;
    ShEmbeddedEntity out;
    out.type_code = blob.kind;
    AcisData acis;
    acis.sat_text = sat_text_body(decode_dxf_acis_text(blob.text, false));
    out.acis = std::move(acis);
    return out;
  }
  return decode_embedded(blob.kind, blob.size, blob.bytes, version);
}

// Text that isn't a number reads as 0, so a bad pair doesn't stop the record.
std::int32_t text_int32(std::string_view text) { return collected_int32(text).value_or(0); }

// Combines two ways of reading: a walk in file order for the entities and for the values whose
// meaning depends on what came before them, and plain lookups for the codes that don't.
ShSweepBaseData read_sh_sweep_base(const PairsBySubclass& pairs, DwgVersion version) {
  const PairsBySubclass& p = pairs;
  constexpr std::string_view m = kSweepMarker;
  ShSweepBaseData out;
  out.sweep_transform = repeated_matrix(p, m, 46);
  out.path_transform = repeated_matrix(p, m, 47);
  // The entities repeat codes the record uses elsewhere, so they are found by
  // walking the pairs: 92 or 93 opens entity 0 or 1, and from then on every
  // 90 is a size and every 1, 3 and 310 belongs to the open entity.
  std::array<SweepBlob, 2> blobs;
  bool in_blob = false;
  // A 70 counts only once a 290 has gone by; earlier ones are skipped, and among later ones the
  // last wins. With 70 = 2, 290 = 1, 70 = 3 the alignment option is 3.
  bool armed_70 = false;
  std::size_t current = 0;
  std::int32_t value_70 = 0;
  if (const std::vector<CollectedPair>* list = p.list(m)) {
    for (const CollectedPair& pair : *list) {
      SweepBlob& blob = blobs[current];
      switch (pair.code) {
        case 1:
          if (in_blob) {
            // Group 1 begins a new line, so a break is put in before it unless the text is still
            // empty; group 3 is added directly to the line in progress.
            if (!blob.text.empty()) blob.text.push_back('\n');
            blob.text += pair.text;
          }
          break;
        case 3:
          if (in_blob) blob.text += pair.text;
          break;
        case 70:
          if (armed_70) value_70 = text_int32(pair.text);
          break;
        case 90:
          // Before the first entity a 90 is a plain field of the sweep, and the last such value is
          // kept.
          if (in_blob) blob.size = parse_unsigned_value(pair.text).value_or(0);
          else out.word90 = text_int32(pair.text);
          break;
        case 92:
        case 93:
          // The blob reference was bound before this switch of current, so it still means the
          // entity open until now; the kind has to be written through the new index.
          current = pair.code == 92 ? 0 : 1;
          blobs[current].kind = text_int32(pair.text);
          in_blob = true;
          break;
        case 290: armed_70 = true; break;
        case 310:
          if (in_blob) append_hex_bytes(blob.bytes, pair.text);
          break;
        default: break;
      }
    }
  }
  // This clamps the full 32-bit value, with no 16-bit wrap first: -3 gives 0 and 300 gives 255.
  out.alignment_option = static_cast<std::uint8_t>(std::clamp<std::int32_t>(value_70, 0, 255));
  // Slot 0, opened by group 92, is the swept profile, and slot 1, opened by 93, is the path.
  out.sweep_profile = decode_sweep_blob(blobs[0], version);
  out.path_profile = decode_sweep_blob(blobs[1], version);
  out.word91 = p.last_int32(m, 91);
  out.direction = p.point3(m, 10);
  out.draft_angle = p.last_double(m, 42);
  out.start_draft_distance = p.last_double(m, 43);
  out.end_draft_distance = p.last_double(m, 44);
  out.twist_angle = p.last_double(m, 45);
  out.scale_factor = p.last_double(m, 48);
  out.align_angle = p.last_double(m, 49);
  out.second_option = clamped_byte(p.last_int32(m, 71));
  out.solid = last_flag(p, m, 290);
  out.align_start = last_flag(p, m, 292);
  out.bank = last_flag(p, m, 293);
  out.base_point_set = last_flag(p, m, 294);
  out.sweep_transform_computed = last_flag(p, m, 295);
  out.path_transform_computed = last_flag(p, m, 296);
  out.twist_reference = p.point3(m, 11);
  return out;
}

// Collects first and decodes afterwards, because an entity's size and hex chunks follow the pair
// that opens it. Group 93 opens a cross section, 96 a guide and 98 the path.
ShLoftData read_sh_loft(const PairsBySubclass& pairs, DwgVersion version) {
  constexpr std::string_view m = "AcDbShLoft";
  struct LoftItem {
    std::int32_t group = 0;
    std::int32_t kind = 0;
    std::uint64_t size = 0;
    std::vector<std::uint8_t> bytes;
  };
  // Kept in file order, which is also the order of the cross sections and guides in the result.
  std::vector<LoftItem> items;
  if (const std::vector<CollectedPair>* list = pairs.list(m)) {
    for (const CollectedPair& pair : *list) {
      switch (pair.code) {
        case 93:
        case 96:
        case 98: items.push_back(LoftItem{pair.code, text_int32(pair.text), 0, {}}); break;
        case 94:
        case 97:
        case 99:
          // The size belongs to the entity opened last, whichever of the three codes carries it. A
          // size or hex chunk ahead of the first entity is dropped.
          if (!items.empty()) items.back().size = parse_unsigned_value(pair.text).value_or(0);
          break;
        case 310:
          if (!items.empty()) append_hex_bytes(items.back().bytes, pair.text);
          break;
        default: break;
      }
    }
  }
  ShLoftData out;
  for (const LoftItem& item : items) {
    // A cross section or guide that can't be decoded is left out, so the result may hold fewer
    // than the record lists.
    std::optional<ShEmbeddedEntity> entity = decode_embedded(item.kind, item.size, item.bytes, version);
    if (item.group == 98) {
      out.path = std::move(entity);  // a later path replaces, even with nothing
    } else if (entity) {
      (item.group == 93 ? out.cross_sections : out.guides).push_back(std::move(*entity));
    }
  }
  out.word90 = pairs.last_int32(m, 90);
  out.word91 = pairs.last_int32(m, 91);
  // Without a group 41 the record holds no options and the defaults stand.
  if (!pairs.has(m, 41)) {
    // Ninety degrees in radians, used for the first two draft values, the angles; the other two
    // default to 0.
    constexpr double kQuarterTurn = 1.5707963267948966;
    out.lofting_type = 0;
    out.draft = {kQuarterTurn, kQuarterTurn, 0.0, 0.0};
    // The order is that of groups 290 to 297, as in the loop that reads them below.
    out.flags = {false, true, true, false, true, false, true, false};
    return out;
  }
  out.lofting_type = pairs.last_int32(m, 70);
  // Groups 41 to 44 fill the four slots in order, so i = 2 reads group 43.
  for (std::size_t i = 0; i < 4; ++i) out.draft[i] = pairs.last_double(m, 41 + static_cast<std::int32_t>(i));
  for (std::size_t i = 0; i < 8; ++i) out.flags[i] = last_flag(pairs, m, 290 + static_cast<std::int32_t>(i));
  return out;
}

// Holds a single embedded profile, so no walk is needed: its kind is group 92 and its hex chunks
// are all the 310 pairs of the marker.
ShRevolveData read_sh_revolve(const PairsBySubclass& pairs, DwgVersion version) {
  constexpr std::string_view m = "AcDbShRevolve";
  const std::vector<std::string_view> t90 = pairs.values(m, 90);
  // Group 90 appears twice with different meanings, first word90 and then the profile's size.
  // Values 33 and 512 mean word90 = 33 and a size of 512; with fewer than two the size is 0.
  const std::uint64_t size = t90.size() >= 2 ? parse_unsigned_value(t90[1]).value_or(0) : 0;
  std::vector<std::uint8_t> bytes;
  // Chunks are joined in file order, since one profile may span many 310 pairs.
  for (std::string_view text : pairs.values(m, 310)) append_hex_bytes(bytes, text);
  ShRevolveData out;
  out.profile = decode_embedded(pairs.last_int32(m, 92), size, bytes, version);
  out.word90 = t90.empty() ? 0 : parse_int32_value(t90[0]).value_or(0);
  out.word91 = pairs.last_int32(m, 91);
  out.axis_point = pairs.point3(m, 10);
  out.axis_direction = pairs.point3(m, 11);
  out.revolve_angle = pairs.last_double(m, 40);
  out.start_angle = pairs.last_double(m, 41);
  out.draft_angle = pairs.last_double(m, 43);
  out.start_draft_distance = pairs.last_double(m, 44);
  out.end_draft_distance = pairs.last_double(m, 45);
  out.twist_angle = pairs.last_double(m, 46);
  out.solid = last_flag(pairs, m, 290);
  out.close_to_axis = last_flag(pairs, m, 291);
  return out;
}

// The SAT text of a B-rep node: a group 1 starts a line, a group 3 continues
// the line before it.
ShBrepData read_sh_brep(const PairsBySubclass& pairs) {
  constexpr std::string_view kModeler = "AcDbModelerGeometry";
  // The text and its encoding come from the modeler geometry part if the record has one, else from
  // the node's own part. The two words at the end are read from the node's part in both cases.
  const std::string_view data_marker = pairs.list(kModeler) != nullptr ? kModeler : std::string_view("AcDbShBrep");
  std::string text;
  if (const std::vector<CollectedPair>* list = pairs.list(data_marker)) {
    for (const CollectedPair& pair : *list) {
      // Each piece is stored with a line break after it, so a continuation first removes the break
      // before it. Groups 1 "ab", 3 "cd" and 1 "ef" give "abcd" and "ef" as two lines.
      if (pair.code == 3 && !text.empty() && text.back() == '\n') text.pop_back();
      if (pair.code != 1 && pair.code != 3) continue;
      text += pair.text;
      text.push_back('\n');
    }
  }
  const auto encoding = static_cast<std::int16_t>(static_cast<std::uint16_t>(pairs.last_int32(data_marker, 70)));
  // Only encoding 1 has its text decoded; for other values the text is used as it stands.
  if (encoding == 1) text = decode_dxf_acis_text(text, false);
  ShBrepData out;
  out.acis.sat_text = sat_text_body(text);
  out.acis.version = 1;
  out.word90 = pairs.last_int32("AcDbShBrep", 90);
  out.word91 = pairs.last_int32("AcDbShBrep", 91);
  return out;
}

using NodeBody = decltype(SolidHistoryPrimitive::body);

// The case numbers are the node kinds of kSolidHistoryNames. The two words read up front serve the
// simple bodies; the cylinder and cone, B-rep, sweep, loft and revolve cases look up their own.
NodeBody read_node_body(const PairsBySubclass& p, std::uint8_t kind, std::string_view m, DwgVersion version) {
  const std::int32_t w90 = p.last_int32(m, 90);
  const std::int32_t w91 = p.last_int32(m, 91);
  switch (kind) {
    case 1:
    // Box and wedge share one body type, so only the node_kind stored beside it tells them apart.
    // The cylinder and cone do the same below.
    case 2: return ShBoxBody{w90, w91, {p.last_double(m, 40), p.last_double(m, 41), p.last_double(m, 42)}};
    case 3: return ShSphereBody{w90, w91, p.last_double(m, 40)};
    case 4:
    case 5: {
      // A cone takes its values from its own marker only when that holds a
      // group 40; as the codec writes it they stand under the cylinder's.
      const std::string_view at = kind == 5 && p.values("AcDbShCone", 40).empty() ? "AcDbShCylinder" : m;
      return ShCylinderBody{p.last_int32(at, 90), p.last_int32(at, 91),
                            {p.last_double(at, 40), p.last_double(at, 41), p.last_double(at, 42),
                             p.last_double(at, 43)}};
    }
    case 6:
      return ShPyramidBody{w90, w91, p.last_double(m, 40), p.last_int32(m, 92), p.last_double(m, 41),
                           p.last_double(m, 42)};
    case 7: return ShTorusBody{w90, w91, {p.last_double(m, 40), p.last_double(m, 41)}};
    case 8:
      return ShBooleanBody{w90, w91, clamped_byte(p.last_int32(m, 280)), p.last_int32(m, 92), p.last_int32(m, 93)};
    case 9: return read_sh_brep(p);
    case 10:
      // A fillet keeps every value of groups 94, 41, 42 and 43 as lists. Their lengths are not
      // compared here, so a user must not index one list by the length of another.
      return ShFilletBody{w90,
                          w91,
                          p.last_int32(m, 92),
                          collect_int32_values(p.values(m, 94)),
                          collect_double_values(p.values(m, 41)),
                          collect_double_values(p.values(m, 42)),
                          collect_double_values(p.values(m, 43))};
    case 11:
      // A chamfer has two single distances, of which the last value in the file counts, and one
      // list, from group 94.
      return ShChamferBody{w90, w91, p.last_int32(m, 92), p.last_double(m, 41), p.last_double(m, 42),
                           collect_int32_values(p.values(m, 94)), p.last_int32(m, 95)};
    case 12:
    // The marker passed in plays no part here, as the sweep reader uses kSweepMarker for both
    // kinds.
    case 13: return read_sh_sweep_base(p, version);
    case 14: return read_sh_loft(p, version);
    case 15: return read_sh_revolve(p, version);
    // A kind without a case yields an empty body, and the node still keeps its header.
    default: return std::monostate{};
  }
}

}  // namespace

// The comparison is exact, including case. The node_kind of the result is the value
// read_solid_history_record expects.
std::optional<SolidHistoryType> find_solid_history_type(std::string_view type_name) {
  for (const SolidHistoryName& name : kSolidHistoryNames) {
    if (name.type_name == type_name) return name.type;
  }
  return std::nullopt;
}

// Reads the part that the primitives and operations have in common; the root record has none of
// it. The matrix comes in two layouts, told apart by whether group 41 is present.
ShNodeHeader read_sh_history_node(const PairsBySubclass& pairs) {
  constexpr std::string_view m = kNodeMarker;
  ShNodeHeader node;
  if (pairs.has(m, 41)) {
    // Groups 40 to 55 once each; 50 to 55 hold angles in degrees.
    for (std::size_t k = 0; k < 16; ++k) {
      const double value = pairs.last_double(m, 40 + static_cast<std::int32_t>(k));
      // From k = 10 on the value is converted: group 50 with 180 in the file is stored as about
      // 3.14159 in row 2, column 2, counted from zero.
      node.transform[history_matrix_slot(k)] = k >= 10 ? value * kRadiansPerDegree : value;
    }
  } else {
    // In this layout the sixteen values all use group 40 and are taken as they stand, without the
    // angle conversion.
    node.transform = repeated_matrix(pairs, m, 40);
  }
  node.color = history_node_color(pairs);
  node.expression = read_eval_expr(pairs);
  node.word1 = pairs.last_int32(m, 90);
  node.word2 = pairs.last_int32(m, 91);
  node.step_id = pairs.last_int32(m, 92);
  node.material = pairs.last_handle(m, 347);
  return node;
}

// Needs the pairs of the complete record, since header, expression and body stand under different
// markers.
DynamicBlockData read_solid_history_record(const PairsBySubclass& pairs, std::uint8_t node_kind,
                                            DwgVersion version) {
  const auto found = std::find_if(kSolidHistoryNames.begin(), kSolidHistoryNames.end(),
                                  [&](const SolidHistoryName& name) { return name.type.node_kind == node_kind; });
  // A kind outside the table gives an empty marker and goes on as a node, ending in the empty body
  // of read_node_body.
  const std::string_view marker = found == kSolidHistoryNames.end() ? std::string_view() : found->type.marker;
  // The root is a record of its own, with neither node header nor transform, so it returns before
  // the node path.
  if (node_kind == 0) {
    ShHistoryRoot root;
    root.word1 = pairs.last_int32(marker, 90);
    root.word2 = pairs.last_int32(marker, 91);
    root.handle = pairs.last_handle(marker, 360);
    root.node_id = pairs.last_int32(marker, 92);
    root.first_flag = last_flag(pairs, marker, 280);
    root.second_flag = last_flag(pairs, marker, 281);
    return DynamicBlockData{root};
  }
  SolidHistoryPrimitive node;
  // Stored as passed in, because bodies shared by two kinds can't be told apart without it.
  node.node_kind = node_kind;
  node.header = read_sh_history_node(pairs);
  node.body = read_node_body(pairs, node_kind, marker, version);
  return DynamicBlockData{std::move(node)};
}

}  // namespace kestrand
