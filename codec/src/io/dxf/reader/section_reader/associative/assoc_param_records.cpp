// The action parameter records: the plain, compound and single-dependency
// bases and the parameters built on them (point references, paths, objects,
// vertices, faces, edges with their curve geometry, drawing-view parameters
// and the view-representation hatch manager).
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/associative/assoc_kind_readers.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "support/acis_model.h"

namespace kestrand {
namespace {

// Builds the action parameter records in layers, each layer read from the pairs under its own
// subclass marker. The common base gives versions and a name; on it sit either the
// single-dependency fields or the compound list of owned parameters, and each kind then adds its
// own values. Fixed fields are fetched by code and occurrence, while lists and optional parts go
// through a cursor and depend on reading order. Where a kind reuses its marker for the base's last
// integer, its own 90 values start at the second occurrence.
constexpr std::string_view kActionParamMarker = "AcDbAssocActionParam";
constexpr std::string_view kSingleDependencyMarker = "AcDbAssocSingleDependencyActionParam";

// The fields that both parameter families copy into their own structs.
struct ActionParamBase {
  std::int16_t version = 0;
  std::int32_t second = 0;
  std::string name;
};

ActionParamBase read_action_param_base(const PairsBySubclass& pairs) {
  PairCursor cursor = PairCursor::for_subclass(pairs, kActionParamMarker);
  ActionParamBase out;
  out.version = static_cast<std::int16_t>(cursor.read_int32(90));
  // The second integer is optional, so it is read only if a 90 comes next. For 90, 1 it stays 0
  // and the name is read from the 1; for 90, 90, 1 it takes the second 90.
  if (cursor.is(90)) out.second = cursor.read_int32(90);
  out.name = cursor.read_string(1);
  return out;
}

// The first 90 under own_marker goes to the last field. A caller that passes its own marker
// therefore finds its further 90 values from occurrence 1 on, as the edge and face readers do.
AssocSingleDependencyParam read_single_dependency_param(const PairsBySubclass& pairs, std::string_view own_marker) {
  const ActionParamBase base = read_action_param_base(pairs);
  AssocSingleDependencyParam out;
  out.class_version = base.version;
  out.extra_integer = base.second;
  out.name = base.name;
  out.integer = pairs.nth_int(kSingleDependencyMarker, 90, 0);
  out.dependency = pairs.nth_handle(kSingleDependencyMarker, 330, 0);
  out.last = pairs.nth_int(own_marker, 90, 0);
  return out;
}

// Maps the stored type code to a small kind number, for example 19 to 3, and gives 0 for codes not
// listed. The edge record keeps the raw code as well, so an unlisted one is not lost.
std::uint8_t edge_curve_kind(std::int32_t type_code) {
  switch (type_code) {
    case 11: return 1;
    case 17: return 2;
    case 19: return 3;
    case 23: return 4;
    case 42: return 5;
    case 27: return 6;
    default: return 0;
  }
}

}  // namespace

// Fills only the base fields. The compound reader starts from this result and sets the remaining
// ones, which keep their defaults for a plain parameter.
AssocActionParamData read_assoc_action_param(const PairsBySubclass& pairs) {
  const ActionParamBase base = read_action_param_base(pairs);
  AssocActionParamData out;
  out.class_version = base.version;
  out.extra_integer = base.second;
  out.name = base.name;
  return out;
}

AssocActionParamData read_assoc_compound_param(const PairsBySubclass& pairs, AssocListBudget& budget) {
  AssocActionParamData out = read_assoc_action_param(pairs);
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocCompoundActionParam");
  out.compound_version = static_cast<std::int16_t>(cursor.read_int32(90));
  out.compound_flags = static_cast<std::int16_t>(cursor.read_int32(90));
  const std::size_t count = budget.take(cursor.read_int32(90));
  for (std::size_t i = 0; i < count; ++i) out.parameters.push_back(cursor.read_handle(360));
  // Presence is judged by whether pairs remain, so this must come after the parameter handles have
  // been read. If none remain, the dependency fields keep their defaults.
  out.dependency_present = !cursor.at_end();
  if (!out.dependency_present) return out;
  out.dependency_version = static_cast<std::int16_t>(cursor.read_int32(90));
  out.dependency_count = cursor.read_int32(90);
  out.dependency = cursor.read_handle(330);
  // A dependency count of 0 ends the record here, and the second and third handles and the integer
  // between them are not read.
  if (out.dependency_count == 0) return out;
  out.second_handle = cursor.read_handle(330);
  out.integer = cursor.read_int32(90);
  out.third_handle = cursor.read_handle(330);
  return out;
}

std::vector<AssocCurveValue> read_edge_geometry(const PairsBySubclass& pairs) {
  std::vector<AssocCurveValue> out;
  const std::vector<CollectedPair>* list = pairs.list("AcDbAssocEdgeActionParam");
  if (list == nullptr) return out;
  // The geometry follows the second 90 of the list.
  std::size_t at = 0;
  // The increment still runs after the second 90 is seen, so the position ends one past it: for
  // the codes 90, 330, 90, 10 it stops at 3. With fewer than two 90 pairs the result is empty.
  for (int seen = 0; seen < 2; ++at) {
    if (at >= list->size()) return out;
    if ((*list)[at].code == 90) ++seen;
  }
  // Gives -1 past the end, which matches none of the codes tested, so the look-ahead for 20 and 30
  // needs no bounds check.
  const auto code_at = [list](std::size_t i) { return i < list->size() ? (*list)[i].code : -1; };
  while (at < list->size()) {
    const CollectedPair& pair = (*list)[at];
    // Values are appended in file order, and the type of each entry follows from its code: point,
    // double, flag or integer. Pairs of other codes are skipped.
    switch (pair.code) {
      case 10: {
        Vector3 point;
        point.x = collected_double(pair.text);
        std::size_t last = at;
        if (code_at(at + 1) == 20) {
          point.y = collected_double((*list)[at + 1].text);
          last = at + 1;
        }
        if (code_at(at + 2) == 30) {
          point.z = collected_double((*list)[at + 2].text);
          last = at + 2;
        }
        out.emplace_back(point);
        // Jumps past the coordinates already used: a full point at index 3 ends at 5, so reading
        // goes on at 6. The continue skips the shared increment, which would otherwise drop a
        // pair.
        at = last + 1;
        continue;
      }
      case 40: out.emplace_back(collected_double(pair.text)); break;
      // The comparison makes the entry a flag and not a number: 0 gives false and 2 gives true.
      case 70: out.emplace_back(collected_double(pair.text) != 0.0); break;
      case 90: out.emplace_back(collected_int32(pair.text).value_or(0)); break;
      default: break;
    }
    ++at;
  }
  return out;
}

AssocEdgeActionParam read_assoc_edge_param(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbAssocEdgeActionParam";
  AssocEdgeActionParam out;
  out.param = read_single_dependency_param(pairs, kMarker);
  // The first 90 already went to the base's last field, so the type code is the second one. The
  // curve geometry starts right after that same pair.
  out.type_code = pairs.nth_int(kMarker, 90, 1);
  out.curve_kind = edge_curve_kind(out.type_code);
  out.edge = pairs.nth_handle(kMarker, 330, 0);
  out.edge_flag = pairs.nth_int(kMarker, 290, 0) != 0;
  out.curve = read_edge_geometry(pairs);
  return out;
}

AssocOsnapPointRefActionParam read_assoc_osnap_param(const PairsBySubclass& pairs, AssocListBudget& budget) {
  constexpr std::string_view kMarker = "ACDBASSOCOSNAPPOINTREFACTIONPARAM";
  AssocOsnapPointRefActionParam out;
  out.param = read_assoc_compound_param(pairs, budget);
  // Version and mode are told apart only by their order among the 90 pairs of this subclass.
  out.snap_version = static_cast<std::uint16_t>(pairs.nth_int(kMarker, 90, 0));
  out.snap_mode = static_cast<std::uint8_t>(pairs.nth_int(kMarker, 90, 1));
  out.snap_parameter = pairs.nth_double(kMarker, 40, 0);
  return out;
}

AssocPathActionParam read_assoc_path_param(const PairsBySubclass& pairs, AssocListBudget& budget) {
  AssocPathActionParam out;
  out.param = read_assoc_compound_param(pairs, budget);
  out.integer = pairs.nth_int("AcDbAssocPathActionParam", 90, 0);
  return out;
}

// Adds no fields of its own; the base's last integer is the first 90 under the object marker.
AssocObjectActionParam read_assoc_object_param(const PairsBySubclass& pairs) {
  return AssocObjectActionParam{read_single_dependency_param(pairs, "AcDbAssocObjectActionParam")};
}

AssocVertexActionParam read_assoc_vertex_param(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbAssocVertexActionParam";
  AssocVertexActionParam out;
  out.param = read_single_dependency_param(pairs, kMarker);
  out.point = pairs.nth_point3(kMarker, 10, 0);
  return out;
}

AssocFaceActionParam read_assoc_face_param(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbAssocFaceActionParam";
  AssocFaceActionParam out;
  out.param = read_single_dependency_param(pairs, kMarker);
  // Occurrence 1, because occurrence 0 is the base's last integer under the same marker.
  out.integer = pairs.nth_int(kMarker, 90, 1);
  return out;
}

AssocAsmBodyActionParam read_assoc_asm_body_param(const PairsBySubclass& pairs) {
  constexpr std::string_view kModeler = "AcDbModelerGeometry";
  AssocAsmBodyActionParam out;
  out.param = read_single_dependency_param(pairs, "AcDbAssocAsmbodyActionParam");
  // The SAT text: the group 1 lines, then the group 3 lines, one per line.
  std::string text;
  for (const std::int32_t code : {1, 3}) {
    for (const std::string_view line : pairs.values(kModeler, code)) {
      // The break goes between lines, so the text has none at its end. A line added while the text
      // is still empty gets none before it either.
      if (!text.empty()) text += '\n';
      text += line;
    }
  }
  // Decoding runs on the joined text, and only when the first 70 is 1 and there is text to decode.
  // Any other number leaves the lines as they were read.
  if (static_cast<std::int16_t>(pairs.nth_int(kModeler, 70, 0)) == 1 && !text.empty()) {
    text = decode_dxf_acis_text(text, false);
  }
  out.modeler.sat_text = sat_text_body(text);
  return out;
}

// The canonical name only picks the marker for the 70 value; a name that matches none of the three
// tests uses the view-representation marker. The base fields come from the object parameter's
// subclass in each case.
AssocViewActionParam read_assoc_view_param(const PairsBySubclass& pairs, std::string_view canonical) {
  std::string_view marker = "AcDbAssocViewRepActionParam";
  if (canonical == "ASSOCVIEWBORDERACTIONPARAM") marker = "AcDbAssocViewBorderActionParam";
  if (canonical == "ASSOCVIEWSYMBOLACTIONPARAM") marker = "AcDbAssocViewSymbolActionParam";
  if (canonical == "ASSOCVIEWSTYLEACTIONPARAM") marker = "AcDbAssocViewStyleActionParam";
  AssocViewActionParam out;
  out.param = read_single_dependency_param(pairs, "AcDbAssocObjectActionParam");
  out.value = static_cast<std::uint16_t>(pairs.nth_int(marker, 70, 0));
  return out;
}

AssocViewLabelActionParam read_assoc_view_label_param(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbAssocViewLabelActionParam";
  AssocViewLabelActionParam out;
  out.param = read_single_dependency_param(pairs, "AcDbAssocObjectActionParam");
  out.values = {static_cast<std::int16_t>(pairs.nth_int(kMarker, 70, 0)),
                static_cast<std::int16_t>(pairs.nth_int(kMarker, 70, 1))};
  // The two coordinates are fetched as separate numbers, 210 and 220, since this point has no
  // third one.
  out.point = {pairs.nth_double(kMarker, 210, 0), pairs.nth_double(kMarker, 220, 0)};
  out.byte = static_cast<std::uint8_t>(pairs.nth_int(kMarker, 280, 0));
  return out;
}

AssocViewRepHatchActionParam read_assoc_view_hatch_param(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbAssocViewRepHatchActionParam";
  AssocViewRepHatchActionParam out;
  out.param = read_single_dependency_param(pairs, "AcDbAssocObjectActionParam");
  out.value = static_cast<std::int16_t>(pairs.nth_int(kMarker, 70, 0));
  out.point = pairs.nth_point3(kMarker, 210, 0);
  // Both 90 values belong to this kind and start at occurrence 0, because the base took its last
  // integer from the object parameter's marker instead.
  out.integers = {pairs.nth_int(kMarker, 90, 0), pairs.nth_int(kMarker, 90, 1)};
  return out;
}

AssocViewRepHatchManager read_assoc_view_hatch_manager(const PairsBySubclass& pairs, AssocListBudget& budget) {
  AssocViewRepHatchManager out;
  out.param = read_assoc_compound_param(pairs, budget);
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocViewRepHatchManager");
  out.version = static_cast<std::uint16_t>(cursor.read_int32(70));
  // The compound part has already charged its parameters to this budget, so the hatch entries get
  // what is left of the record's limit.
  const std::size_t count = budget.take(cursor.read_int32(90));
  for (std::size_t i = 0; i < count; ++i) {
    AssocHatchEntry entry;
    // The two 160 pairs are told apart only by order, so the four reads of an entry must keep this
    // sequence for the next entry to start at the right pair.
    entry.first = static_cast<std::uint64_t>(cursor.read_int(160));
    entry.second = static_cast<std::uint64_t>(cursor.read_int(160));
    entry.integer = cursor.read_int32(90);
    entry.handle = cursor.read_handle(330);
    out.hatches.push_back(entry);
  }
  return out;
}

}  // namespace kestrand
