// read_object: picks the reader of one OBJECTS record by its type name. Exact
// names (case-sensitive) select an inline reader or a wrapped sub-reader;
// names outside the table go through the associative, render-family,
// linetype-style, proxy and quietly kept families, and every other name is
// kept as an unknown object with a notification.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "io/dwg/registered_class_blob.h"
#include "io/dxf/reader/section_reader/associative/assoc_object_reader.h"
#include "io/dxf/reader/section_reader/object_readers.h"
#include "io/dxf/reader/section_reader/object_render_section_reader.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "io/dxf/reader/section_reader.h"
#include "objects/assoc_class_names.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Routes one object record to its reader and sees that the result is stored under the handle read
// from it. read_object looks the type name up in a table built on first use and switches on the
// kind found; a name missing there goes through read_by_fallback, a chain of family tests that
// ends in the unknown-object path. Some readers take the whole context and store their own result,
// while others return a record that store_record puts away. The context carries the shared state:
// the stream, the notifications and the maps filled by the dynamic-block path. A failed read is
// returned as an error before that record is stored.
enum class ObjectReaderKind : std::uint8_t {
  Group, Layout, XRecord, Field, FieldList, ImageDefinition, Scale, GeoData, DbColor, Material, Dictionary,
  DictionaryWithDefault, VisualStyle, MLeaderStyle, MLineStyle, TableStyle, PlotSettings, TableContent,
  SortEntsTable, DictionaryVar, PdfDefinition, DwfDefinition, DgnDefinition, RasterVariables, WipeoutVariables,
  ImageDefinitionReactor, PlaceHolder, SpatialFilter, Generic, ContextData, DynamicBlock,
};

// The map is a function-local static, so it is built once, on the first call, and that
// initialization is thread-safe. Its keys are views of string literals, which live as long as the
// program; a view of a temporary string would dangle here.
const std::unordered_map<std::string_view, ObjectReaderKind>& object_reader_table() {
  using K = ObjectReaderKind;
  static const std::unordered_map<std::string_view, ObjectReaderKind> table = [] {
    std::unordered_map<std::string_view, ObjectReaderKind> t;
    // Several spellings may share a kind, as FIELD and ACDBFIELD do. A reader that needs the exact
    // spelling must therefore take it from the context, not from the kind.
    const std::pair<std::string_view, K> fixed[] = {
        {"GROUP", K::Group}, {"LAYOUT", K::Layout}, {"XRECORD", K::XRecord}, {"FIELD", K::Field},
        {"ACDBFIELD", K::Field}, {"FIELDLIST", K::FieldList}, {"ACDBFIELDLIST", K::FieldList},
        {"IMAGEDEF", K::ImageDefinition}, {"SCALE", K::Scale}, {"GEODATA", K::GeoData}, {"DBCOLOR", K::DbColor},
        {"MATERIAL", K::Material}, {"DICTIONARY", K::Dictionary}, {"ACDBDICTIONARYWDFLT", K::DictionaryWithDefault},
        {"VISUALSTYLE", K::VisualStyle}, {"MLEADERSTYLE", K::MLeaderStyle}, {"MLINESTYLE", K::MLineStyle},
        {"TABLESTYLE", K::TableStyle}, {"PLOTSETTINGS", K::PlotSettings}, {"TABLECONTENT", K::TableContent},
        {"SORTENTSTABLE", K::SortEntsTable}, {"DICTIONARYVAR", K::DictionaryVar},
        {"PDFDEFINITION", K::PdfDefinition}, {"DWFDEFINITION", K::DwfDefinition},
        {"DGNDEFINITION", K::DgnDefinition}, {"RASTERVARIABLES", K::RasterVariables},
        {"WIPEOUTVARIABLES", K::WipeoutVariables}, {"IMAGEDEF_REACTOR", K::ImageDefinitionReactor},
        {"ACDBPLACEHOLDER", K::PlaceHolder}, {"SPATIAL_FILTER", K::SpatialFilter},
        {"SPATIALFILTER", K::SpatialFilter},
    };
    // emplace keeps an entry that is already there, so if a name were listed twice, the earlier
    // kind would win without any message.
    for (const auto& [name, kind] : fixed) t.emplace(name, kind);
    // These names are known but share one generic reader. Taking one out would send it to the
    // fallback chain, where a name that no family claims is reported as unsupported.
    for (std::string_view name :
         {"INDEX", "DUMMY", "IDBUFFER", "BREAKDATA", "ACDSRECORD", "ACDSSCHEMA", "OBJECT_PTR", "LAYER_INDEX",
          "CELLSTYLEMAP", "BREAKPOINTREF", "TABLEGEOMETRY", "LONG_TRANSACTION", "PARTIAL_VIEWING_FILTER"}) {
      t.emplace(name, K::Generic);
    }
    for (std::string_view name :
         {"ACDB_FCFOBJECTCONTEXTDATA_CLASS", "ACDB_HATCHVIEWCONTEXTDATA_CLASS", "ACDB_HATCHSCALECONTEXTDATA_CLASS",
          "ACDB_TEXTOBJECTCONTEXTDATA_CLASS", "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
          "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS",
          "ACDB_RADIMOBJECTCONTEXTDATA_CLASS", "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
          "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS",
          "ACDB_LEADEROBJECTCONTEXTDATA_CLASS", "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS",
          "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS",
          "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS"}) {
      t.emplace(name, K::ContextData);
    }
    // A name listed here reaches read_dynamic_block_objects, which has a type table of its own. A
    // name added only here still loads, but its pairs are kept as plain items instead of a typed
    // body.
    for (std::string_view name :
         {"BLOCKXYGRIP", "BLOCKFLIPGRIP", "BLOCKPOLARGRIP", "BLOCKLINEARGRIP", "BLOCKLOOKUPGRIP",
          "BLOCKROTATIONGRIP", "BLOCKALIGNMENTGRIP", "BLOCKVISIBILITYGRIP", "BLOCKPROPERTIESTABLEGRIP",
          "BLOCKFLIPACTION", "BLOCKMOVEACTION", "BLOCKSCALEACTION", "BLOCKARRAYACTION", "BLOCKROTATEACTION",
          "BLOCKLOOKUPACTION", "BLOCKSTRETCHACTION", "BLOCKPOLARSTRETCHACTION", "BLOCKXYPARAMETER",
          "BLOCKFLIPPARAMETER", "BLOCKUSERPARAMETER", "BLOCKPOLARPARAMETER", "BLOCKPOINTPARAMETER",
          "BLOCKLINEARPARAMETER", "BLOCKLOOKUPPARAMETER", "BLOCKROTATIONPARAMETER", "BLOCKALIGNMENTPARAMETER",
          "BLOCKBASEPOINTPARAMETER", "BLOCKVISIBILITYPARAMETER", "BLOCKPARAMDEPENDENCYBODY",
          "BLOCKGRIPLOCATIONCOMPONENT", "BLOCKLINEARCONSTRAINTPARAMETER", "BLOCKRADIALCONSTRAINTPARAMETER",
          "BLOCKALIGNEDCONSTRAINTPARAMETER", "BLOCKANGULARCONSTRAINTPARAMETER", "BLOCKVERTICALCONSTRAINTPARAMETER",
          "BLOCKDIAMETRICCONSTRAINTPARAMETER", "BLOCKHORIZONTALCONSTRAINTPARAMETER", "ACSH_BOX_CLASS",
          "ACSH_BREP_CLASS", "ACSH_CONE_CLASS", "ACSH_LOFT_CLASS", "ACSH_SWEEP_CLASS", "ACSH_TORUS_CLASS",
          "ACSH_WEDGE_CLASS", "ACSH_FILLET_CLASS", "ACSH_SPHERE_CLASS", "ACSH_BOOLEAN_CLASS", "ACSH_CHAMFER_CLASS",
          "ACSH_HISTORY_CLASS", "ACSH_PYRAMID_CLASS", "ACSH_REVOLVE_CLASS", "ACSH_CYLINDER_CLASS",
          "ACSH_EXTRUSION_CLASS", "ACAD_EVALUATION_GRAPH", "ACDB_DYNAMICBLOCKPROXYNODE",
          "ACDBBLOCKPARAMDEPENDENCYBODY", "ACDB_BLOCKREPRESENTATION_DATA",
          "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION"}) {
      t.emplace(name, K::DynamicBlock);
    }
    return t;
  }();
  return table;
}

// The array length is written out and must match the list. Extra names would not compile, while
// missing ones would leave empty entries at the end, and those would match an empty type name.
bool is_render_family_name(std::string_view name) {
  static constexpr std::array<std::string_view, 64> kNames = {
      "SUN", "SUNSTUDY", "DATALINK", "LIGHTLIST", "CURVEPATH", "POINTPATH", "DATATABLE", "ACMESCOPE",
      "MOTIONPATH", "LAYERFILTER", "VBA_PROJECT", "RENDERENTRY", "GEOMAPIMAGE", "ACDBVIEWREP", "RENDERGLOBAL",
      "ACMESTATEMGR", "SPATIAL_INDEX", "ACDBCURVEPATH", "ACDBPOINTPATH", "POINTCLOUDDEF", "ACDBDATATABLE",
      "RENDERSETTINGS", "IBL_BACKGROUND", "ACDBMOTIONPATH", "SECTION_MANAGER", "POINTCLOUDDEFEX",
      "DETAILVIEWSTYLE", "SECTION_SETTINGS", "IMAGE_BACKGROUND", "SOLID_BACKGROUND", "SECTIONVIEWSTYLE",
      "RENDERENVIRONMENT", "ACDBPOINTCLOUDDEF", "TVDEVICEPROPERTIES", "POINTCLOUDCOLORMAP", "NAVISWORKSMODELDEF",
      "CONTEXTDATAMANAGER", "ACMECOMMANDHISTORY", "GRADIENT_BACKGROUND", "SKYLIGHT_BACKGROUND",
      "ACDBPOINTCLOUDDEFEX", "ACDBDETAILVIEWSTYLE", "CSACDOCUMENTOPTIONS", "ACDBVIEWREPSTANDARD",
      "ACDBPOINTCLOUDDEF_EX", "ACDBSECTIONVIEWSTYLE", "ACDBVIEWREPSOURCEMGR", "PARTIAL_VIEWING_INDEX",
      "RAPIDRTRENDERSETTINGS", "POINTCLOUDDEF_REACTOR", "ACDBPERSSUBENTMANAGER", "ACDBPOINTCLOUDCOLORMAP",
      "ACDBVIEWREPORIENTATION", "MENTALRAYRENDERSETTINGS", "GROUND_PLANE_BACKGROUND", "RAPIDRTRENDERENVIRONMENT",
      "POINTCLOUDDEF_REACTOR_EX", "ACDBPOINTCLOUDDEF_REACTOR", "ACDBVIEWREPORIENTATIONDEF",
      "ACDBSYMODELSPACEVIEWSELSET", "ACDBVIEWREPMODELSPACESOURCE", "ACDBPOINTCLOUDDEF_REACTOR_EX",
      "ACDBVIEWREPSECTIONDEFINITION", "COORDINATION_MODEL_DEFINITION"};
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// The typed items of a registered-class record, with a 100 item wherever the
// subclass marker in force changes, so the record writes back as read; the
// proxy's object references are the record's own.
CustomObject custom_object_from_blob(const RegisteredClassBlob& blob, ProxyObject& proxy) {
  CustomObject object;
  object.common = proxy.common;
  // Moved, not copied, so the proxy has lost its references after this call. The caller stores
  // either the converted object or the proxy, never both.
  object.references = std::move(proxy.object_references);
  object.class_name = blob.dxf_name;
  object.items = data_items_of(blob.items);
  object.raw_data = join_binary_chunks(blob.binary_data);
  return object;
}

// Tries to recognise a registered-class record inside the proxy's data. If the data parses, the
// typed custom object is stored; otherwise the proxy itself is kept, so failing to recognise the
// data is not an error.
CadResult<void> read_proxy_path(ObjectReadContext& context) {
  ProxyObject proxy = KESTRAND_TRY(read_proxy_object(context.stream()));
  // Copied out first because the proxy is moved from when it is stored.
  const std::uint64_t handle = proxy.common.handle;
  // A record without a bit count is taken to use all its bytes: 10 bytes give 80 bits. The ull
  // factor makes the product 64 bits wide.
  const std::uint64_t bits = proxy.data_bits != 0 ? proxy.data_bits : proxy.data.size() * 8ull;
  // The count is capped before it is narrowed. A plain cast would wrap, turning 2^32 bits into 0.
  const BinaryChunks chunks =
      split_binary_chunks(proxy.data, static_cast<std::uint32_t>(std::min<std::uint64_t>(bits, UINT32_MAX)), 1);
  if (const std::optional<RegisteredClassBlob> blob = parse_registered_class_blob(chunks)) {
    store_object(context, handle, custom_object_from_blob(*blob, proxy));
  } else {
    store_object(context, handle, std::move(proxy));
  }
  return {};
}

CadResult<void> read_unknown_path(ObjectReadContext& context) {
  // Pushed before the record is read, so the message is there even when the read then fails.
  push_notification(context.notifications, 0,
                    "Object not supported, read as Unknown: " + std::string(context.type_name()));
  UnknownObjectRecord record = KESTRAND_TRY(read_unknown_object(context.stream()));
  PreservedRecord object;
  object.common.handle = record.handle;
  object.common.owner = record.owner;
  object.record_name = std::string(context.type_name());
  // With no pairs, dxf_pairs stays as it was constructed. Only the pairs are moved out, so
  // record.handle can still be used below.
  if (!record.pairs.empty()) object.dxf_pairs = std::move(record.pairs);
  store_object(context, record.handle, std::move(object));
  return {};
}

// Reads the record, reports a cut list, and then stores it. Visibility parameters and block
// representations are also entered in context maps under their handle.
CadResult<void> read_dynamic_block_path(ObjectReadContext& context) {
  const std::string_view name = context.type_name();
  BlockEvaluationObject record = KESTRAND_TRY(
      read_dynamic_block_objects(context.stream(), name, static_cast<std::uint8_t>(context.format_version)));
  const std::uint64_t handle = record.common.handle;
  // A cut list is not a failure: the record is stored with the entries it has, and the
  // notification says that some were left out.
  if (dynamic_block_lists_capped(record)) {
    push_notification(context.notifications, 2,
                      "DXF: The " + std::string(name) + " object " + alternate_upper_hex(handle) +
                          " lists more entries than the reader keeps; the rest were left out.");
  }
  if (record.sub_kind == BlockEvaluationObject::kVisibilityParameter) {
    // insert_or_assign lets a later record with the same handle replace the earlier entry. The map
    // gets the converted object's data, while the store below gets a converted object of its own.
    context.visibility_parameter_map.insert_or_assign(handle, to_block_visibility_parameter(record).data);
    store_object(context, handle, to_block_visibility_parameter(record));
    return {};
  }
  if (vorn::ascii_uppercase(name) == "ACDB_BLOCKREPRESENTATION_DATA") {
    // The reader puts the representation's 340 handle first in data.handles; 0 is entered when
    // there is none. This has to happen before the record is moved into the store.
    context.block_representation_map.insert_or_assign(handle, record.data.handles.empty() ? 0 : record.data.handles.front());
  }
  store_object(context, handle, std::move(record));
  return {};
}

// Stores a sub-reader's record under the handle it read.
template <typename Record>
CadResult<void> store_record(ObjectReadContext& context, CadResult<Record> result) {
  // An error passes through unchanged and nothing is stored.
  if (!result.ok()) return std::move(result).error();
  Record record = std::move(result).value();
  // Every Record type used with this template needs a common.handle. It is copied before the
  // record is moved away.
  const std::uint64_t handle = record.common.handle;
  store_object(context, handle, std::move(record));
  return {};
}

// The tests run in order and the first match wins, so a name that two families accept goes to the
// earlier one. The unknown path must stay last, since it accepts any name.
CadResult<void> read_by_fallback(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  const std::string_view name = context.type_name();
  if (is_assoc_class_name(name)) return read_assoc_object_path(context);
  if (is_render_family_name(name)) return read_render_section_path(context);
  if (is_linetype_style_class(name)) return store_record(context, read_linetype_style_components(stream, name));
  if (name == "ACAD_PROXY_OBJECT") return read_proxy_path(context);
  if (is_quiet_unknown_class(name)) return store_record(context, read_quiet_class_object(stream, name));
  return read_unknown_path(context);
}

}  // namespace

// A table hit takes precedence over the family tests, so a name entered in the table is never
// offered to them.
CadResult<void> read_object(ObjectReadContext& context) {
  const auto& table = object_reader_table();
  const auto found = table.find(context.type_name());
  if (found == table.end()) return read_by_fallback(context);
  DxfPairStream& stream = context.stream();
  using K = ObjectReaderKind;
  switch (found->second) {
    case K::Group: return read_group_object(context);
    case K::Layout: return read_layout_object(context);
    case K::XRecord: return read_xrecord_object(context);
    case K::Field: return read_field_object(context);
    case K::FieldList: return read_field_list_object(context);
    case K::ImageDefinition: return read_image_definition_object(context);
    case K::Scale: return store_record(context, read_scale_object(stream));
    case K::GeoData: return store_record(context, read_geodata_object(stream));
    case K::DbColor: return store_record(context, read_dbcolor_object(stream));
    // The material reader is given the section reader, unlike its neighbours, which get the
    // stream.
    case K::Material: return store_record(context, read_material_object(context.section_reader));
    case K::Dictionary: return read_dictionary(context);
    case K::DictionaryWithDefault: return read_dictionary_with_default(context);
    case K::VisualStyle: return read_visual_style(context);
    case K::MLeaderStyle: return read_mleader_style(context);
    case K::MLineStyle: return store_record(context, read_mlinestyle_object(stream));
    case K::TableStyle: return store_record(context, read_tablestyle_object(stream));
    case K::PlotSettings: return store_record(context, read_plotsettings_object(stream));
    case K::TableContent: return store_record(context, read_table_content(stream));
    case K::SortEntsTable: return store_record(context, read_sortentstable_object(stream, context.format_version));
    case K::DictionaryVar: return store_record(context, read_dictionaryvar_object(stream));
    // One reader serves the three underlay kinds, told apart by the number: 0 for PDF, 1 for DWF
    // and 2 for DGN.
    case K::PdfDefinition: return read_underlay_definition(context, 0);
    case K::DwfDefinition: return read_underlay_definition(context, 1);
    case K::DgnDefinition: return read_underlay_definition(context, 2);
    case K::RasterVariables: return read_raster_variables(context);
    case K::WipeoutVariables: return store_record(context, read_wipeoutvariables_object(stream));
    case K::ImageDefinitionReactor: return read_image_definition_reactor(context);
    case K::PlaceHolder: {
      // A placeholder takes only its handle and owner from the record, so it is built here without
      // a reader of its own.
      const auto [handle, owner] = KESTRAND_TRY(read_handle_and_owner(stream));
      PlaceHolder placeholder;
      placeholder.common = ObjectCommon{handle, owner};
      store_object(context, handle, std::move(placeholder));
      return {};
    }
    case K::SpatialFilter: return read_spatial_filter(context);
    // The type name is passed along because many names share this kind and the kind alone no
    // longer tells them apart.
    case K::Generic: return read_generic_object(context.type_name(), context);
    case K::ContextData: return read_object_context_data(context.type_name(), context);
    case K::DynamicBlock: return read_dynamic_block_path(context);
  }
  // Each kind in the enum has a case that returns. This line serves a kind added later without
  // one, whose records would then be read as unknown.
  return read_unknown_path(context);
}

}  // namespace kestrand
