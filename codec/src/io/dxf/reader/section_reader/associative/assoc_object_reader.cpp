// One associative-framework record of the OBJECTS section: the pairs are
// collected by subclass marker (the common object groups taken aside), the
// kind follows from the canonical type name, and the kind's reader builds the
// typed record. Kinds without a typed reader keep their pairs as items.
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/associative/assoc_kind_readers.h"
#include "io/dxf/reader/section_reader/associative/assoc_object_reader.h"
#include "io/dxf/reader/section_reader/object_kept_pairs.h"
#include "objects/assoc_class_names.h"

namespace kestrand {
namespace {

// The canonical names read into typed records, with their member index.
struct AssocKindRow {
  // Must be spelled as the canonical form, since the look-up compares exactly, including letter
  // case.
  std::string_view name;
  // Selects the case in read_typed_assoc_record and is also stored as the object's sub_kind, so
  // renumbering a row affects both.
  std::uint8_t index;
};

// Several names share an index where one reader serves a family, such as the fourteen surface and
// edge bodies under 4. The declared size has to follow the rows: too small does not compile, too
// large pads the table with blank rows.
constexpr std::array<AssocKindRow, 57> kTypedAssocKinds = {{
    {"ASSOCPLANESURFACEACTIONBODY", 4},
    {"ASSOCEXTENDSURFACEACTIONBODY", 4},
    {"ASSOCEXTRUDEDSURFACEACTIONBODY", 4},
    {"ASSOCLOFTEDSURFACEACTIONBODY", 4},
    {"ASSOCNETWORKSURFACEACTIONBODY", 4},
    {"ASSOCOFFSETSURFACEACTIONBODY", 4},
    {"ASSOCREVOLVEDSURFACEACTIONBODY", 4},
    {"ASSOCTRIMSURFACEACTIONBODY", 4},
    {"ASSOCBLENDSURFACEACTIONBODY", 4},
    {"ASSOCPATCHSURFACEACTIONBODY", 4},
    {"ASSOCFILLETSURFACEACTIONBODY", 4},
    {"ASSOCSWEPTSURFACEACTIONBODY", 4},
    {"ASSOCEDGECHAMFERACTIONBODY", 4},
    {"ASSOCEDGEFILLETACTIONBODY", 4},
    {"ASSOCRESTOREENTITYSTATEACTIONBODY", 7},
    {"ASSOCMLEADERACTIONBODY", 7},
    {"ASSOCALIGNEDDIMACTIONBODY", 7},
    {"ASSOC3POINTANGULARDIMACTIONBODY", 7},
    {"ASSOCORDINATEDIMACTIONBODY", 7},
    {"ASSOCROTATEDDIMACTIONBODY", 7},
    {"ASSOCARRAYPATHPARAMETERS", 22},
    {"ASSOCARRAYPOLARPARAMETERS", 22},
    {"ASSOCARRAYRECTANGULARPARAMETERS", 22},
    {"ASSOCARRAYMODIFYPARAMETERS", 22},
    {"ASSOCARRAYACTIONBODY", 23},
    {"ASSOCARRAYMODIFYACTIONBODY", 24},
    {"ASSOCVIEWREPACTIONBODY", 27},
    {"ACDBCENTERMARKACTIONBODY", 32},
    {"ACDBCENTERLINEACTIONBODY", 32},
    {"ASSOCDEPENDENCY", 1},
    {"ASSOCVALUEDEPENDENCY", 2},
    {"ASSOCGEOMDEPENDENCY", 3},
    {"ASSOCACTION", 5},
    {"ASSOCNETWORK", 6},
    {"ASSOCPERSSUBENTMANAGER", 8},
    {"ASSOCEDGEACTIONPARAM", 9},
    {"ASSOC2DCONSTRAINTGROUP", 10},
    {"ASSOCVARIABLE", 11},
    {"ASSOCACTIONPARAM", 12},
    {"ASSOCCOMPOUNDACTIONPARAM", 13},
    {"ASSOCOSNAPPOINTREFACTIONPARAM", 14},
    {"ASSOCPOINTREFACTIONPARAM", 15},
    {"ASSOCOBJECTACTIONPARAM", 16},
    {"ASSOCPATHACTIONPARAM", 17},
    {"ASSOCDIMDEPENDENCYBODY", 18},
    {"ASSOCFACEACTIONPARAM", 19},
    {"ASSOCVERTEXACTIONPARAM", 20},
    {"ASSOCASMBODYACTIONPARAM", 21},
    {"DIMASSOC", 25},
    {"PERSUBENTMGR", 26},
    {"ASSOCVIEWBORDERACTIONPARAM", 28},
    {"ASSOCVIEWREPACTIONPARAM", 28},
    {"ASSOCVIEWSYMBOLACTIONPARAM", 28},
    {"ASSOCVIEWSTYLEACTIONPARAM", 28},
    {"ASSOCVIEWREPHATCHMANAGER", 29},
    {"ASSOCVIEWREPHATCHACTIONPARAM", 30},
    {"ASSOCVIEWLABELACTIONPARAM", 31},
}};

// Names are unique in the table, so the row order does not affect the result. No value means that
// the record takes the kept-pairs path instead of a typed reader.
std::optional<std::uint8_t> typed_assoc_kind(std::string_view canonical) {
  for (const AssocKindRow& row : kTypedAssocKinds) {
    if (row.name == canonical) return row.index;
  }
  return std::nullopt;
}

// Each index in the table has a case here. The canonical name is passed on for 4, 7 and 28, where
// several names share one index and the reader has to tell them apart. The budget is passed only
// to readers that build counted lists.
CadResult<AssocRecord> read_typed_assoc_record(std::uint8_t kind, std::string_view canonical,
                                               const PairsBySubclass& pairs, std::uint8_t version,
                                               AssocListBudget& budget) {
  AssocRecord record;
  switch (kind) {
    case 1: record.value = read_assoc_dependency(pairs); break;
    case 2: record.value = read_assoc_value_dependency(pairs); break;
    case 3: record.value = read_assoc_geom_dependency(pairs); break;
    case 4:
      // When the reader gives none for the name, the record keeps its default value and the object
      // is still returned under its kind.
      if (auto body = read_assoc_surface_body(pairs, canonical, budget)) record.value = std::move(*body);
      break;
    case 5: record.value = read_assoc_action(pairs, budget); break;
    case 6: record.value = read_assoc_network(pairs, budget); break;
    case 7:
      if (auto body = read_assoc_annotation_body(pairs, canonical, budget)) record.value = std::move(*body);
      break;
    case 8: record.value = read_assoc_pers_subent_manager(pairs); break;
    case 9: record.value = read_assoc_edge_param(pairs); break;
    // The one case that can fail; the error leaves this function at once and no record is
    // returned.
    case 10: record.value = KESTRAND_TRY(read_assoc_constraint_group(pairs, version, budget)); break;
    case 11: record.value = read_assoc_variable(pairs, budget); break;
    // Kinds 12, 13 and 15 wrap the same data struct in different types, so the stored value itself
    // still tells which parameter it is. Kinds 13 and 15 even share the reader.
    case 12: record.value = AssocActionParam{read_assoc_action_param(pairs)}; break;
    case 13: record.value = AssocCompoundActionParam{read_assoc_compound_param(pairs, budget)}; break;
    case 14: record.value = read_assoc_osnap_param(pairs, budget); break;
    case 15: record.value = AssocPointRefActionParam{read_assoc_compound_param(pairs, budget)}; break;
    case 16: record.value = read_assoc_object_param(pairs); break;
    case 17: record.value = read_assoc_path_param(pairs, budget); break;
    case 18: record.value = read_assoc_dim_dependency_body(pairs); break;
    case 19: record.value = read_assoc_face_param(pairs); break;
    case 20: record.value = read_assoc_vertex_param(pairs); break;
    case 21: record.value = read_assoc_asm_body_param(pairs); break;
    case 22: record.value = read_assoc_array_parameters(pairs, budget); break;
    case 23: record.value = read_assoc_array_body(pairs, budget); break;
    case 24: record.value = read_assoc_array_modify_body(pairs, budget); break;
    case 25: record.value = read_dim_assoc(pairs); break;
    case 26: record.value = read_pers_subent_mgr(pairs); break;
    case 28: record.value = read_assoc_view_param(pairs, canonical); break;
    case 29: record.value = read_assoc_view_hatch_manager(pairs, budget); break;
    case 30: record.value = read_assoc_view_hatch_param(pairs); break;
    case 27: record.value = read_assoc_view_rep_body(pairs); break;
    case 31: record.value = read_assoc_view_label_param(pairs); break;
    case 32: record.value = read_assoc_center_mark_body(pairs, budget); break;
    // Reached only by an index without a case. A new table row needs a case here too, or its
    // records come out with a default value.
    default: break;
  }
  return record;
}

// The fallback for names outside the table. It uses the plain pair collector, without grouping by
// subclass, and sets neither a typed record nor a sub_kind. No counts are interpreted, so the
// result is never marked as capped.
CadResult<AssocObjectRead> read_kept_assoc_object(DxfPairStream& stream, std::string_view type_name) {
  GenericObjectData data = KESTRAND_TRY(collect_object_pairs(stream, type_name));
  AssocObjectRead read;
  AssociativeObject& object = read.object;
  object.common.handle = data.handle;
  object.common.owner = data.owner_handle;
  object.common.reactors = data.reactors;
  object.common.extension_dictionary = data.xdictionary;
  object.name = std::string(type_name);
  // The pairs are moved out of the collected data, so this comes after the handle, owner and other
  // common fields have been copied.
  object.data.items = kept_values_as_items(std::move(data.pairs), "");
  return read;
}

}  // namespace

// The kind is settled from the name before the stream is touched, because the typed and the kept
// path collect the pairs differently and each reads them from the stream itself. An error from
// collecting or from the typed reader is passed to the caller in place of a partial object.
CadResult<AssocObjectRead> read_assoc_network_objects(DxfPairStream& stream, std::string_view type_name,
                                                      std::uint8_t version) {
  const std::string canonical = canonical_class_name(type_name);
  const std::optional<std::uint8_t> kind = typed_assoc_kind(canonical);
  if (!kind) return read_kept_assoc_object(stream, type_name);
  CollectedObject collected = KESTRAND_TRY(collect_pairs_by_subclass(stream, true));
  // One fresh budget per record, so a large record does not reduce what the next one may build.
  AssocListBudget budget;
  AssocRecord record = KESTRAND_TRY(read_typed_assoc_record(*kind, canonical, collected.pairs, version, budget));
  AssocObjectRead read;
  // Valid only after the record has been read, since the readers set the flag while they take
  // their counts.
  read.capped = budget.capped;
  read.object.common = std::move(collected.common);
  read.object.sub_kind = *kind;
  // Keeps the type name as it was passed in, not the canonical form used for the look-up.
  read.object.name = std::string(type_name);
  // The record is immutable once stored, so copies of the object can share it through the pointer.
  read.object.record = std::make_shared<const AssocRecord>(std::move(record));
  return read;
}

}  // namespace kestrand
