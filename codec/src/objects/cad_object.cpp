// CadObject: common-member access, DXF names of the kinds and the object
// value helpers shared by readers and writers.
#include "objects/cad_object.h"

#include <cmath>

#include "tables/name_key.h"

namespace kestrand {

namespace {

template <typename T>
concept HasReactors = requires(T t) { t.common.reactors; };

}  // namespace

const std::array<const char*, 50> kExtendedObjectNames = {
    "",
    "SPATIAL_INDEX",
    "LAYERFILTER",
    "PARTIAL_VIEWING_INDEX",
    "VBA_PROJECT",
    "SECTION_MANAGER",
    "SECTION_SETTINGS",
    "LIGHTLIST",
    "SUN",
    "RENDERSETTINGS",
    "MENTALRAYRENDERSETTINGS",
    "RAPIDRTRENDERSETTINGS",
    "GRADIENT_BACKGROUND",
    "GROUND_PLANE_BACKGROUND",
    "RAPIDRTRENDERENVIRONMENT",
    "IMAGE_BACKGROUND",
    "SKYLIGHT_BACKGROUND",
    "SOLID_BACKGROUND",
    "RENDERENTRY",
    "RENDERENVIRONMENT",
    "RENDERGLOBAL",
    "ACDBMOTIONPATH",
    "ACDBCURVEPATH",
    "ACDBPOINTPATH",
    "TVDEVICEPROPERTIES",
    "ACDBPOINTCLOUDDEF",
    "ACDBPOINTCLOUDDEF_EX",
    "ACDBPOINTCLOUDDEF_REACTOR",
    "ACDBPOINTCLOUDDEF_REACTOR_EX",
    "ACDBPOINTCLOUDCOLORMAP",
    "NAVISWORKSMODELDEF",
    "CONTEXTDATAMANAGER",
    "SUNSTUDY",
    "DATATABLE",
    "DATALINK",
    "ACDBPERSSUBENTMANAGER",
    "GEOMAPIMAGE",
    "ACDBDETAILVIEWSTYLE",
    "ACDBSECTIONVIEWSTYLE",
    "ACMECOMMANDHISTORY",
    "ACMESCOPE",
    "ACMESTATEMGR",
    "CSACDOCUMENTOPTIONS",
    "ACDBVIEWREPSOURCEMGR",
    "ACDBVIEWREPSTANDARD",
    "ACDBVIEWREPORIENTATIONDEF",
    "ACDBVIEWREPORIENTATION",
    "ACDBVIEWREPSECTIONDEFINITION",
    "ACDBSYMODELSPACEVIEWSELSET",
    "ACDBVIEWREP",
};

const std::array<const char*, 13> kMiscObjectNames = {
    "BREAKPOINTREF", "BREAKDATA",  "CELLSTYLEMAP",     "ACDSRECORD",    "ACDSSCHEMA",
    "DUMMY",         "IDBUFFER",   "INDEX",            "LAYER_INDEX",   "LONG_TRANSACTION",
    "OBJECT_PTR",    "PARTIAL_VIEWING_FILTER", "TABLEGEOMETRY",
};

uint64_t CadObject::handle() const {
  return std::visit([](const auto& v) { return v.common.handle; }, data);
}

void CadObject::set_handle(uint64_t handle) {
  std::visit([handle](auto& v) { v.common.handle = handle; }, data);
}

uint64_t CadObject::owner() const {
  return std::visit([](const auto& v) { return v.common.owner; }, data);
}

void CadObject::set_owner(uint64_t owner) {
  std::visit([owner](auto& v) { v.common.owner = owner; }, data);
}

const std::vector<uint64_t>* CadObject::reactors() const {
  return std::visit(
      [](const auto& v) -> const std::vector<uint64_t>* {
        if constexpr (HasReactors<std::decay_t<decltype(v)>>) {
          return &v.common.reactors;
        } else {
          return nullptr;
        }
      },
      data);
}

std::vector<uint64_t>* CadObject::reactors_mut() { return const_cast<std::vector<uint64_t>*>(std::as_const(*this).reactors()); }

const std::optional<uint64_t>* CadObject::extension_dictionary() const {
  // The underlay definition keeps reactors but no extension dictionary.
  if (kind() == ObjectKind::UnderlayDefinition) return nullptr;
  return std::visit(
      [](const auto& v) -> const std::optional<uint64_t>* {
        if constexpr (HasReactors<std::decay_t<decltype(v)>>) {
          return &v.common.extension_dictionary;
        } else {
          return nullptr;
        }
      },
      data);
}

std::optional<uint64_t>* CadObject::extension_dictionary_mut() {
  return const_cast<std::optional<uint64_t>*>(std::as_const(*this).extension_dictionary());
}

std::string canonical_class_name(std::string_view name) {
  std::string upper = vorn::ascii_uppercase(name);
  if (upper == "ACDBDIMASSOC") return "DIMASSOC";
  if (upper == "ACDBPERSSUBENTMANAGER") return "PERSUBENTMGR";
  if (upper.rfind("ACDBASSOC", 0) == 0) upper = upper.substr(4);
  // The aligned-dimension action body is also met with a single D.
  if (upper == "ASSOCALIGNEDIMACTIONBODY") return "ASSOCALIGNEDDIMACTIONBODY";
  return upper;
}

std::vector<std::string> object_type_name(const CadObject& object) {
  static constexpr const char* kContextNames[] = {
      "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS",   "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
      "ACDB_TEXTOBJECTCONTEXTDATA_CLASS",         "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
      nullptr,                                    "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS",
      "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", "ACDB_LEADEROBJECTCONTEXTDATA_CLASS",
      "ACDB_FCFOBJECTCONTEXTDATA_CLASS",          "ACDB_HATCHSCALECONTEXTDATA_CLASS",
      "ACDB_HATCHVIEWCONTEXTDATA_CLASS",          "ACDB_OBJECTCONTEXTDATA_CLASS"};
  static constexpr const char* kDimensionContextNames[] = {
      "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS",   "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS",
      "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS",   "ACDB_RADIMOBJECTCONTEXTDATA_CLASS",
      "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS"};
  static constexpr const char* kLinetypeComponents[] = {"LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT",
                                                        "LSSTROKEPATTERNCOMPONENT", "LSPOINTCOMPONENT",
                                                        "LSINTERNALCOMPONENT"};
  switch (object.kind()) {
    case ObjectKind::Dictionary:
    case ObjectKind::Layout:
    case ObjectKind::XRecord:
    case ObjectKind::Group:
    case ObjectKind::MLineStyle:
    case ObjectKind::PlaceHolder:
    case ObjectKind::ProxyObject:
    case ObjectKind::PreservedRecord:
      return {};
    case ObjectKind::ImageDefinition: return {"IMAGEDEF"};
    case ObjectKind::UnderlayDefinition: {
      static constexpr const char* kNames[] = {"PDFDEFINITION", "DWFDEFINITION", "DGNDEFINITION"};
      uint8_t format = object.as<UnderlayDefinition>()->format;
      return {kNames[format < 3 ? format : 0]};
    }
    case ObjectKind::PlotSettings: return {"PLOTSETTINGS"};
    case ObjectKind::MLeaderStyle: return {"MLEADERSTYLE"};
    case ObjectKind::TableStyle: return {"TABLESTYLE"};
    case ObjectKind::TableContent: return {"TABLECONTENT"};
    case ObjectKind::Scale: return {"SCALE"};
    case ObjectKind::ObjectContextData: {
      const auto* context = object.as<ObjectContextData>();
      if (context->sub_kind == 4) return {kDimensionContextNames[context->dimension_kind < 6 ? context->dimension_kind : 0]};
      return {kContextNames[context->sub_kind < 12 ? context->sub_kind : 11]};
    }
    case ObjectKind::SortEntsTable: return {"SORTENTSTABLE"};
    case ObjectKind::DictionaryVariable: return {"DICTIONARYVAR"};
    case ObjectKind::VisualStyle: return {"VISUALSTYLE"};
    case ObjectKind::Material: return {"MATERIAL"};
    case ObjectKind::ImageDefinitionReactor: return {"IMAGEDEF_REACTOR"};
    case ObjectKind::GeoData: return {"GEODATA"};
    case ObjectKind::SpatialFilter: return {"SPATIAL_FILTER"};
    case ObjectKind::RasterVariables: return {"RASTERVARIABLES"};
    case ObjectKind::DbColor: return {"DBCOLOR"};
    case ObjectKind::DictionaryWithDefault: return {"ACDBDICTIONARYWDFLT"};
    case ObjectKind::WipeoutVariables: return {"WIPEOUTVARIABLES"};
    case ObjectKind::BlockVisibilityParameter: return {"BLOCKVISIBILITYPARAMETER"};
    case ObjectKind::BlockEvaluationObject: return {object.as<BlockEvaluationObject>()->class_name};
    case ObjectKind::AssociativeObject: {
      const std::string& name = object.as<AssociativeObject>()->name;
      return {name, "ACDB" + canonical_class_name(name)};
    }
    case ObjectKind::ExtendedObject: {
      uint8_t sub_kind = object.as<ExtendedObject>()->sub_kind;
      if (sub_kind >= kExtendedObjectNames.size()) sub_kind = 0;
      if (std::string_view(kExtendedObjectNames[sub_kind]) == "VBA_PROJECT") return {};
      return {kExtendedObjectNames[sub_kind]};
    }
    case ObjectKind::MiscObject: {
      auto kind = object.as<MiscObject>()->kind;
      if (kind == MiscObject::Kind::Dummy || kind == MiscObject::Kind::LongTransaction) return {};
      return {kMiscObjectNames[static_cast<size_t>(kind) % kMiscObjectNames.size()]};
    }
    case ObjectKind::Field: return {"FIELD"};
    case ObjectKind::FieldList: return {"FIELDLIST"};
    case ObjectKind::CustomObject: {
      const auto* custom = object.as<CustomObject>();
      if (custom->raw_data.empty()) return {custom->class_name};
      return {};
    }
    case ObjectKind::LinetypeStyleObject: {
      const auto* style = object.as<LinetypeStyleObject>();
      if (style->sub_kind == 0) return {"LSDEFINITION"};
      if (style->sub_kind == 1) return {kLinetypeComponents[style->component < 5 ? style->component : 0]};
      return {style->name};
    }
  }
  return {};
}

// ---------------------------------------------------------------------------
// Object value helpers
// ---------------------------------------------------------------------------

TableStyle TableStyle::make(std::string name) {
  TableStyle style;
  style.name = std::move(name);
  CellStyle data = CellStyle::make_default();
  data.text_height = 0.18;
  data.alignment = 5;
  CellStyle header = CellStyle::make_default();
  header.text_height = 0.25;
  header.alignment = 2;
  CellStyle title = header;
  style.cell_styles = {data, header, title};
  return style;
}

void TableStyle::set_text_style(const std::string& style_name, uint64_t style_handle) {
  for (CellStyle& cell : cell_styles) {
    cell.text_style_name = style_name;
    cell.text_style = style_handle;
  }
}

bool Material::has_custom_settings() const {
  const MaterialMap defaults;
  for (const MaterialMap& map : channels) {
    if (map.blend_factor != defaults.blend_factor || map.projection != defaults.projection ||
        map.tiling != defaults.tiling || map.auto_transform != defaults.auto_transform ||
        map.scale_u != defaults.scale_u || map.scale_v != defaults.scale_v || map.offset_u != defaults.offset_u ||
        map.offset_v != defaults.offset_v || map.angle != defaults.angle ||
        map.use_current_scene != defaults.use_current_scene) {
      return true;
    }
  }
  return false;
}

ShHistoryNodeValue ShHistoryNodeValue::output_value() const {
  ShHistoryNodeValue out = *this;
  if (out.id == 0) out.id = -1;
  if (out.code == 0 && std::holds_alternative<std::monostate>(out.payload)) out.code = 55537;
  return out;
}

BlockEvaluationObject BlockEvaluationObject::make(std::string dxf_name, std::string class_name) {
  BlockEvaluationObject object;
  object.dxf_name = std::move(dxf_name);
  object.class_name = std::move(class_name);
  return object;
}

}  // namespace kestrand
