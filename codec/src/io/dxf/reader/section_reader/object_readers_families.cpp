// The object families read through the generic pair collection: the
// visibility parameter's document form and the linetype-style definitions
// and components, each keeping its common object data, its typed fields and
// every other pair as typed items under the subclass marker in force.
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "io/dxf/reader/section_reader/object_kept_pairs.h"
#include "io/dxf/reader/section_reader/object_linetype_style_fields.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Carries the generic reader's handles over to the common data of a typed object; the owner and
// the extension dictionary go by other names there.
ObjectCommonRx kept_object_common(const GenericObjectData& data) {
  ObjectCommonRx common;
  common.handle = data.handle;
  common.owner = data.owner_handle;
  common.reactors = data.reactors;
  common.extension_dictionary = data.xdictionary;
  return common;
}

}  // namespace

// Only the handle and the owner go into the common data here. A record without visibility data
// still gives a parameter, with data at its defaults.
BlockVisibilityParameter to_block_visibility_parameter(const BlockEvaluationObject& record) {
  BlockVisibilityParameter parameter;
  parameter.common = ObjectCommon{record.common.handle, record.common.owner};
  if (record.visibility) parameter.data = *record.visibility;
  // Has to follow the assignment above, which replaces data as a whole and would overwrite these
  // items.
  parameter.data.extra.items = record.data.items;
  parameter.typed = record.typed;
  return parameter;
}

bool is_linetype_style_class(std::string_view type_name) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "LSDEFINITION",        "LSSYMBOLCOMPONENT",        "LSCOMPOUNDCOMPONENT",
      "LSSTROKEPATTERNCOMPONENT", "LSPOINTCOMPONENT", "LSINTERNALCOMPONENT"};
  // The names in the table are upper case, so a type name in any letter case matches.
  const std::string upper = vorn::ascii_uppercase(type_name);
  return std::find(kNames.begin(), kNames.end(), upper) != kNames.end();
}

// Sorts the object into one of three sub-kinds: 0 for the definition, 1 for a known component, 2
// for any other name, which is then kept as given. The pairs are collected once, the typed fields
// are taken from them, and the rest become items.
CadResult<LinetypeStyleObject> read_linetype_style_components(DxfPairStream& stream, std::string_view type_name) {
  static constexpr std::array<std::string_view, 5> kComponents = {
      "LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT", "LSSTROKEPATTERNCOMPONENT", "LSPOINTCOMPONENT",
      "LSINTERNALCOMPONENT"};
  GenericObjectData data = KESTRAND_TRY(collect_object_pairs(stream, type_name));
  LinetypeStyleObject object;
  object.common = kept_object_common(data);
  // Must stay in the same order as kComponents, because one index serves both.
  // LSSTROKEPATTERNCOMPONENT is found at position 2, which selects AcDbLSStrokePatternComponent
  // here.
  static constexpr std::array<std::string_view, 5> kComponentMarkers = {
      "AcDbLSSymbolComponent", "AcDbLSCompoundComponent", "AcDbLSStrokePatternComponent", "AcDbLSPointComponent",
      "AcDbLSInternalComponent"};
  const std::string upper = vorn::ascii_uppercase(type_name);
  const auto component = std::find(kComponents.begin(), kComponents.end(), upper);
  using Typed = std::variant<LinetypeStyleDefinition, LinetypeStyleComponent>;
  if (upper == "LSDEFINITION") {
    object.sub_kind = 0;
    object.typed = std::make_shared<const Typed>(take_linetype_definition_fields(data.pairs, "AcDbLSDefinition"));
  } else if (component != kComponents.end()) {
    object.sub_kind = 1;
    // The position in kComponents is what the object stores, so reordering that table changes the
    // meaning of the stored number.
    object.component = static_cast<std::uint8_t>(component - kComponents.begin());
    object.typed = std::make_shared<const Typed>(
        take_linetype_component_fields(data.pairs, kComponentMarkers[object.component], object.component));
  } else {
    object.sub_kind = 2;
    object.name = std::string(type_name);
  }
  // Moves the pairs away, so it has to come after the typed fields have been taken from them.
  object.items = kept_values_as_items(std::move(data.pairs), object.sub_kind == 2 ? "" : data.default_marker);
  return object;
}

}  // namespace kestrand
