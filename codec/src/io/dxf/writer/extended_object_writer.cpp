// Class-based objects of the rendering, point-cloud, data and view
// representation families: the head with the kind's subclass marker, then
// the kind's groups. DATATABLE and the kinds kept with their decoded record
// are written from their typed fields; the others write the group-coded items
// the codec keeps of them.
#include <array>
#include <string_view>

#include "io/dxf/writer/entity_writer_p.h"
#include "io/dxf/writer/extended_typed_writer.h"

namespace kestrand {
namespace {

constexpr std::uint8_t kDataTableKind = 33;

// The first subclass marker of each kind, in kind order; empty for the kinds
// written with no marker.
constexpr std::array<std::string_view, 51> kExtendedObjectMarkers = {
    "",
    "AcDbIndex",
    "AcDbLayerFilter",
    "OdDbPartialViewingIndex",
    "AcDbVbaProject",
    "AcDbSectionManager",
    "AcDbSectionSettings",
    "AcDbLightList",
    "AcDbSun",
    "AcDbRenderSettings",
    "AcDbRenderSettings",
    "AcDbRenderSettings",
    "AcDbGradientBackground",
    "AcDbGroundPlaneBackground",
    "AcDbIBLBackground",
    "AcDbImageBackground",
    "AcDbSkyBackground",
    "AcDbSolidBackground",
    "AcDbRenderEntry",
    "AcDbRenderEnvironment",
    "AcDbRenderGlobal",
    "AcDbMotionPath",
    "AcDbCurvePath",
    "AcDbPointPath",
    "AcDbTvDeviceProperties",
    "AcDbPointCloudDef",
    "AcDbPointCloudDefEx",
    "AcDbPointCloudDefReactor",
    "AcDbPointCloudDefReactorEx",
    "AcDbPointCloudColorMap",
    "AcDbNavisworksModelDef",
    "AcDbContextDataManager",
    "AcDbSunStudy",
    "AcDbDataTable",
    "AcDbDataLink",
    "AcDbPersSubentManager",
    "AcDbGeomapImage",
    "AcDbModelDocViewStyle",
    "AcDbModelDocViewStyle",
    "AcMeCommandHistory",
    "AcMeScope",
    "AcMeStateMgr",
    "",
    "AcDbViewRepSourceMgr",
    "AcDbViewRepStandard",
    "AcDbViewRepOrientationDef",
    "AcDbViewRepOrientation",
    "AcDbViewRepCutDefinition",
    "AcDbViewRepModelSpaceViewSelSet",
    "AcDbViewRep",
    "AcDbViewRepSource",
};
static_assert(kExtendedObjectMarkers.size() == kExtendedObjectNames.size());

// Kinds whose record is the head and marker alone.
bool head_only_kind(std::uint8_t kind) {
  return kind == 0 || kind == 39 || kind == 40 || kind == 41 || kind == 42 || kind == 45;
}

void write_data_table_cell(DxfGroupWriter& w, const DataItem::Value& value) {
  std::visit(
      [&w](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int32_t>) {
          w.write_i32(93, v);
        } else if constexpr (std::is_same_v<T, double>) {
          w.write_double(40, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          w.write_string(3, v);
        } else if constexpr (std::is_same_v<T, Vector3>) {
          w.write_point3d(10, v);
        }
      },
      value);
}

}  // namespace

CadResult<void> write_data_table(DxfGroupWriter& w, const ObjectCommonRx& common, std::string_view name,
                                 const DataTable& table) {
  if (CadResult<void> checked = DataTable::output_cells(table); !checked.ok()) return checked;
  write_extended_object_header(w, common, name, "AcDbDataTable");
  w.write_i16(70, table.flags);
  w.write_i32(90, static_cast<std::int64_t>(table.columns.size()));
  w.write_i32(91, table.row_count);
  w.write_string(1, table.name);
  for (const DataTableColumn& column : table.columns) {
    w.write_i32(92, column.value_type);
    w.write_string(2, column.name);
    if (column.value_type <= 4) {
      for (const DataItem::Value& value : column.values) write_data_table_cell(w, value);
    } else if (column.value_type <= 6) {
      // Type 5 refers to its cells, type 6 owns them; the owned cells the
      // readers keep are written back rather than dropped.
      const std::int32_t code = column.value_type == 5 ? 331 : 360;
      for (const std::uint64_t cell : column.cells) w.write_handle(code, cell);
    }
  }
  return {};
}

bool write_extended_object(SectionWriterContext& c, const ExtendedObject& e, std::string_view name) {
  DxfGroupWriter& w = c.writer;
  const std::uint8_t kind = e.sub_kind;
  if (kind == kDataTableKind && e.data_table) {
    CadResult<void> written = write_data_table(w, e.common, name, *e.data_table);
    if (written.ok()) return true;
    // One table that does not hold together never costs the drawing: it is
    // left out and named.
    c.diagnostics.push_back("A DATATABLE was left out (handle " + std::to_string(e.common.handle) +
                            "): " + written.error().message());
    return false;
  }
  const std::string_view marker = kind < kExtendedObjectMarkers.size() ? kExtendedObjectMarkers[kind] : "";
  // Kinds kept with their decoded record are written from its fields.
  if (e.record && typed_extended_kind(e.record->body)) {
    write_extended_object_header(w, e.common, name, marker);
    write_typed_extended_body(w, c.version, e.record->body);
    return true;
  }
  write_extended_object_header(w, e.common, name, marker);
  if (head_only_kind(kind)) return true;
  for (const DataItem& item : e.data.items) write_data_item(w, item);
  return true;
}

}  // namespace kestrand
