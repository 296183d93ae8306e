// CadObject: common-member access, DXF names of the kinds and the object
// value helpers shared by readers and writers.
#include "objects/cad_object.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>

#include "objects/dynamic_block_records.h"
#include "tables/name_key.h"
#include "vorn/base/text.h"

namespace kestrand {

// Compares the records behind the pointers, not just the pointers. Two null references are equal
// through the first test, and a null one never equals a set one; the null checks must stand before
// the dereference.
bool operator==(const DynamicBlockTypedRef& a, const DynamicBlockTypedRef& b) {
  if (a.record == b.record) return true;
  return a.record != nullptr && b.record != nullptr && *a.record == *b.record;
}

namespace {

// Tells apart the kinds whose common part holds a reactor list. extension_dictionary() uses the
// same test, so a type that has reactors must also have an extension_dictionary member in its
// common part, or the visit there does not compile.
template <typename T>
concept HasReactors = requires(T t) { t.common.reactors; };

}  // namespace

// Kind 50 is the model-space source of a view representation, which its DWG reader fills.
const std::array<const char*, 51> kExtendedObjectNames = {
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
    "ACDBVIEWREPMODELSPACESOURCE",
};

// object_type_name uses the numeric value of MiscObject::Kind as the index, so the order here must
// follow that enumeration. Kinds that are reported without a name still need their place, or the
// names after them would shift.
const std::array<const char*, 13> kMiscObjectNames = {
    "BREAKPOINTREF", "BREAKDATA",  "CELLSTYLEMAP",     "ACDSRECORD",    "ACDSSCHEMA",
    "DUMMY",         "IDBUFFER",   "INDEX",            "LAYER_INDEX",   "LONG_TRANSACTION",
    "OBJECT_PTR",    "PARTIAL_VIEWING_FILTER", "TABLEGEOMETRY",
};

// The visitor is one generic lambda, so each type held in data must have a common member with a
// handle.
uint64_t CadObject::handle() const {
  return std::visit([](const auto& v) { return v.common.handle; }, data);
}

// An XRECORD whose handle or owner changes no longer matches the record it
// keeps as read, which names the old ones.
template <class T>
void note_xrecord_change(T& v, uint64_t before, uint64_t after) {
  // The test is made at compile time because other types need not have stored_record or modified.
  // Setting the value a record already has leaves the flag as it is.
  if constexpr (std::is_same_v<T, XRecord>) {
    if (before != after && v.stored_record) v.modified = true;
  }
}

void CadObject::set_handle(uint64_t handle) {
  std::visit(
      [handle](auto& v) {
        // This must run before the assignment: afterwards the old and new handle would be the same
        // and the change would go unnoticed.
        note_xrecord_change(v, v.common.handle, handle);
        v.common.handle = handle;
      },
      data);
}

uint64_t CadObject::owner() const {
  return std::visit([](const auto& v) { return v.common.owner; }, data);
}

void CadObject::set_owner(uint64_t owner) {
  std::visit(
      [owner](auto& v) {
        // The old owner has to be read before it is overwritten, as in set_handle.
        note_xrecord_change(v, v.common.owner, owner);
        v.common.owner = owner;
      },
      data);
}

// Null means that the kind has no reactor list at all, which differs from a pointer to an empty
// list. The pointer leads into data and does not outlive the value held there.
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

// The list belongs to this object, which is not const here, so const may be taken off again. Going
// through the const method keeps the choice of kinds in one place.
std::vector<uint64_t>* CadObject::reactors_mut() { return const_cast<std::vector<uint64_t>*>(std::as_const(*this).reactors()); }

// There are two levels of absence: a null pointer when the kind cannot have an extension
// dictionary, and an empty optional when it can but has none.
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

// Callers must test for null before they assign through the result; an underlay definition gives
// null here too.
std::optional<uint64_t>* CadObject::extension_dictionary_mut() {
  return const_cast<std::optional<uint64_t>*>(std::as_const(*this).extension_dictionary());
}

// Two names are equivalent when their keys are equal. "AcDbAssocAction" gives "ASSOCACTION" and
// "AcDbDimAssoc" gives "DIMASSOC", while an unrelated name is only upper-cased. A key passed in
// again comes out unchanged, so callers need not know whether a name was already converted.
std::string canonical_class_name(std::string_view name) {
  std::string upper = vorn::ascii_uppercase(name);
  if (upper == "ACDBDIMASSOC") return "DIMASSOC";
  if (upper == "ACDBPERSSUBENTMANAGER") return "PERSUBENTMGR";
  // Drops the four letters of "ACDB" and keeps "ASSOC". It has to come before the single-D test
  // below, which compares a name without the prefix.
  if (upper.rfind("ACDBASSOC", 0) == 0) upper = upper.substr(4);
  // The aligned-dimension action body is also met with a single D.
  if (upper == "ASSOCALIGNEDIMACTIONBODY") return "ASSOCALIGNEDDIMACTIONBODY";
  return upper;
}

// Returns the names under which the object's class may be known. Most kinds give a fixed one, some
// give two spellings, and an empty list means that no class name is offered. Values used as table
// indexes are brought into range first, so an unexpected number gives a fallback name instead of a
// read past the table.
std::vector<std::string> object_type_name(const CadObject& object) {
  // Indexed by sub_kind. Slot 4 is null because dimension contexts take their name from the next
  // table; the switch must handle 4 before it indexes here, since a string cannot be built from a
  // null pointer.
  static constexpr const char* kContextNames[] = {
      "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS",   "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
      "ACDB_TEXTOBJECTCONTEXTDATA_CLASS",         "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
      nullptr,                                    "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS",
      "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", "ACDB_LEADEROBJECTCONTEXTDATA_CLASS",
      "ACDB_FCFOBJECTCONTEXTDATA_CLASS",          "ACDB_HATCHSCALECONTEXTDATA_CLASS",
      "ACDB_HATCHVIEWCONTEXTDATA_CLASS",          "ACDB_OBJECTCONTEXTDATA_CLASS"};
  // Indexed by dimension_kind, and used for sub_kind 4 only.
  static constexpr const char* kDimensionContextNames[] = {
      "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS",   "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS",
      "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS",   "ACDB_RADIMOBJECTCONTEXTDATA_CLASS",
      "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS"};
  static constexpr const char* kLinetypeComponents[] = {"LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT",
                                                        "LSSTROKEPATTERNCOMPONENT", "LSPOINTCOMPONENT",
                                                        "LSINTERNALCOMPONENT"};
  // The switch has no default label, so a kind that is added without a case falls through to the
  // empty list at the end.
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
      // Format 1 gives the DWF name and 2 the DGN name; 3 and above fall back to the PDF name of
      // 0.
      return {kNames[format < 3 ? format : 0]};
    }
    case ObjectKind::PlotSettings: return {"PLOTSETTINGS"};
    case ObjectKind::MLeaderStyle: return {"MLEADERSTYLE"};
    case ObjectKind::TableStyle: return {"TABLESTYLE"};
    case ObjectKind::TableContent: return {"TABLECONTENT"};
    case ObjectKind::Scale: return {"SCALE"};
    case ObjectKind::ObjectContextData: {
      const auto* context = object.as<ObjectContextData>();
      // A dimension_kind of 6 or more falls back to the first dimension name.
      if (context->sub_kind == 4) return {kDimensionContextNames[context->dimension_kind < 6 ? context->dimension_kind : 0]};
      // A sub_kind of 12 or more falls back to slot 11, the general context class.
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
    case ObjectKind::BlockEvaluationObject: {
      // The DWG reader keeps the class's C++ name beside the DXF name its
      // class is registered under; both name the object's class, so the
      // writers find its registered class and keep the object.
      const BlockEvaluationObject& element = *object.as<BlockEvaluationObject>();
      std::vector<std::string> names{element.class_name};
      // The comparison ignores case so that one name in two spellings is not listed twice.
      if (!element.dxf_name.empty() && !vorn::equals_ignoring_ascii_case(element.dxf_name, element.class_name)) {
        names.push_back(element.dxf_name);
      }
      return names;
    }
    case ObjectKind::AssociativeObject: {
      const std::string& name = object.as<AssociativeObject>()->name;
      // The stored name comes first, then a form with a uniform prefix: "AssocAction" gives
      // "AssocAction" and "ACDBASSOCACTION", so a class registered under either can be matched.
      return {name, "ACDB" + canonical_class_name(name)};
    }
    case ObjectKind::ExtendedObject: {
      uint8_t sub_kind = object.as<ExtendedObject>()->sub_kind;
      // Numbers past the end of the table are treated as sub-kind 0.
      if (sub_kind >= kExtendedObjectNames.size()) sub_kind = 0;
      // The string_view makes this a comparison of text; two plain character pointers would be
      // compared by address.
      if (std::string_view(kExtendedObjectNames[sub_kind]) == "VBA_PROJECT") return {};
      return {kExtendedObjectNames[sub_kind]};
    }
    case ObjectKind::MiscObject: {
      auto kind = object.as<MiscObject>()->kind;
      // These two kinds have entries in kMiscObjectNames, but those only hold their places in the
      // index.
      if (kind == MiscObject::Kind::Dummy || kind == MiscObject::Kind::LongTransaction) return {};
      // The remainder keeps the index in range by wrapping round, so a value of 13 would give the
      // name at 0.
      return {kMiscObjectNames[static_cast<size_t>(kind) % kMiscObjectNames.size()]};
    }
    case ObjectKind::Field: return {"FIELD"};
    case ObjectKind::FieldList: return {"FIELDLIST"};
    case ObjectKind::CustomObject: {
      const auto* custom = object.as<CustomObject>();
      // Only an object without raw data reports its class name; one that carries raw bytes gives
      // the empty list.
      if (custom->raw_data.empty()) return {custom->class_name};
      return {};
    }
    case ObjectKind::LinetypeStyleObject: {
      const auto* style = object.as<LinetypeStyleObject>();
      if (style->sub_kind == 0) return {"LSDEFINITION"};
      // sub_kind 1 picks the name by component, with 5 and above taken as component 0. Any
      // sub_kind past 1 uses the name stored in the object.
      if (style->sub_kind == 1) return {kLinetypeComponents[style->component < 5 ? style->component : 0]};
      return {style->name};
    }
  }
  return {};
}

// ---------------------------------------------------------------------------
// Object value helpers
// ---------------------------------------------------------------------------

PlotSettings PlotSettings::from_read_values(std::string_view page_setup_name) {
  // Only the page setup name is filled in; the other members keep their defaults until the caller
  // sets them.
  PlotSettings settings;
  settings.plot.page_setup_name = std::string(page_setup_name);
  return settings;
}

MLeaderStyle MLeaderStyle::make(std::string name) {
  MLeaderStyle style;
  style.name = std::move(name);
  return style;
}

CadTableStyle CadTableStyle::make(std::string name) {
  CadTableStyle style;
  style.name = std::move(name);
  CellStyle data = CellStyle::make_default();
  data.text_height = 0.18;
  data.alignment = 5;
  CellStyle header = CellStyle::make_default();
  header.text_height = 0.25;
  header.alignment = 2;
  // The copy is taken after the header's height and alignment are set, so the title starts with
  // 0.25 and 2 as well. Moved further up, it would get the defaults.
  CellStyle title = header;
  // The order is data, header, title, and code that picks a cell style by position depends on it.
  style.cell_styles = {data, header, title};
  return style;
}

// Name and handle are replaced together so that they keep naming the same text style. Only cell
// styles present at the time of the call are changed; one added later needs another call.
void CadTableStyle::set_text_style(const std::string& style_name, uint64_t style_handle) {
  for (CellStyle& cell : cell_styles) {
    cell.text_style_name = style_name;
    cell.text_style = style_handle;
  }
}

// A stored transform is returned as it is, and scale, angle and offset are then ignored. The angle
// is in radians, as std::cos and std::sin take it.
std::array<double, 16> MaterialMap::matrix() const {
  if (transform) return *transform;
  // Scale and rotation in the plane, then the offset (row-major 4 x 4).
  const double cosine = std::cos(angle);
  const double sine = std::sin(angle);
  // Applied to a column vector, this rotates first and then scales each axis. With a quarter turn,
  // scales 2 and 3 and no offset, the point (1, 0) goes to (0, 3), apart from rounding.
  return {scale_u * cosine, -scale_u * sine, 0.0, offset_u, scale_v * sine, scale_v * cosine, 0.0, offset_v,
          0.0,              0.0,             1.0, 0.0,      0.0,            0.0,              0.0, 1.0};
}

// Each channel map is compared with a newly made one by exact equality, so the slightest
// difference in a number counts as a setting. advanced_material_of and AdvancedMaterialIndex pass
// over a material for which this is false.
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

// Replaces unset members by the markers used for output and works on a copy, so the value passed
// in stays as it was. An expr_id of 0 becomes -1, while 7 stays 7.
EvalExpr ShHistoryNode::output_value(const EvalExpr& value) {
  EvalExpr out = value;
  if (out.expr_id == 0) out.expr_id = -1;
  // Type 0 alone is not enough: when a value is present the type is kept, and only type 0 with no
  // value becomes -9999.
  if (out.value_type == 0 && std::holds_alternative<std::monostate>(out.value)) out.value_type = -9999;
  return out;
}

// Field-wise equality of the entity records that object-context data embeds;
// the entity model gives those records no comparison of their own.
namespace {

// The form of std::equal with both end iterators also compares lengths, so lists of different size
// are unequal and neither is read past its end. The helpers below rely on the same form.
bool same_pairs(const std::vector<PointPair>& a, const std::vector<PointPair>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const PointPair& x, const PointPair& y) { return x.start == y.start && x.end == y.end; });
}

// A member added to MultiLeaderLine must be added here as well, or two lines that differ only in
// it would compare as equal.
bool same_leader_line(const MultiLeaderLine& a, const MultiLeaderLine& b) {
  return a.vertices == b.vertices && same_pairs(a.breaks, b.breaks) && a.break_groups == b.break_groups &&
         a.break_segment == b.break_segment && a.line_index == b.line_index &&
         a.leader_type == b.leader_type && a.line_color == b.line_color && a.linetype_handle == b.linetype_handle &&
         a.line_weight == b.line_weight && a.arrow_size == b.arrow_size && a.arrowhead_handle == b.arrowhead_handle &&
         a.override_flags == b.override_flags;
}

// Lines are compared pairwise in order, so the same lines in another order make the roots differ.
bool same_leader_root(const MultiLeaderRoot& a, const MultiLeaderRoot& b) {
  return a.connection_point == b.connection_point && a.dogleg_direction == b.dogleg_direction &&
         a.dogleg_length == b.dogleg_length && a.branch_index == b.branch_index &&
         a.attachment_direction == b.attachment_direction && a.has_last_line_point == b.has_last_line_point &&
         a.has_dogleg_vector == b.has_dogleg_vector && same_pairs(a.breaks, b.breaks) &&
         std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), b.lines.end(), same_leader_line);
}

bool same_mleader_context(const MultiLeaderContext& a, const MultiLeaderContext& b) {
  // One lambda lists the members for both sides, so the two tuples cannot get out of step.
  // std::tie holds references and copies no text or vectors. The roots are left out because they
  // need same_leader_root.
  const auto values = [](const MultiLeaderContext& m) {
    return std::tie(m.content_scale, m.content_base_point, m.text_height, m.arrowhead_size, m.landing_gap,
                    m.text_left_attachment, m.text_right_attachment, m.text_align_type, m.block_attachment,
                    m.has_text, m.text, m.text_normal, m.text_style_handle, m.text_location, m.text_direction,
                    m.text_rotation, m.text_width, m.text_defined_height, m.line_spacing_factor,
                    m.line_spacing_style, m.text_attachment, m.flow_direction, m.text_color, m.background_color,
                    m.background_scale, m.background_transparency, m.background_color_on, m.background_fill_on,
                    m.column_type, m.column_auto_height, m.column_flow_reversed, m.word_break, m.column_width,
                    m.column_gutter, m.column_sizes, m.has_block, m.block_handle, m.block_normal, m.block_location,
                    m.block_scale, m.block_rotation, m.block_color, m.block_transform, m.plane_origin, m.plane_x_axis, m.plane_y_axis,
                    m.plane_normal_reversed);
  };
  return values(a) == values(b) &&
         std::equal(a.roots.begin(), a.roots.end(), b.roots.begin(), b.roots.end(), same_leader_root);
}

bool same_hatch_edge(const HatchEdge& a, const HatchEdge& b) {
  // Both sides must hold the same alternative before the visit, because std::get<T>(b) throws when
  // b holds another.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, LineEdge>) {
          return x.start == y.start && x.end == y.end;
        } else if constexpr (std::is_same_v<T, CircularArcEdge>) {
          return std::tie(x.center, x.radius, x.start_angle, x.end_angle, x.counter_clockwise) ==
                 std::tie(y.center, y.radius, y.start_angle, y.end_angle, y.counter_clockwise);
        } else if constexpr (std::is_same_v<T, EllipticArcEdge>) {
          return std::tie(x.center, x.major_axis_end, x.minor_ratio, x.start_angle, x.end_angle,
                          x.counter_clockwise) == std::tie(y.center, y.major_axis_end, y.minor_ratio, y.start_angle,
                                                           y.end_angle, y.counter_clockwise);
        } else if constexpr (std::is_same_v<T, SplineEdge>) {
          const auto same_point = [](const HatchSplineControlPoint& p, const HatchSplineControlPoint& q) {
            return p.x == q.x && p.y == q.y && p.weight == q.weight;
          };
          // Control point weights count even when both splines are marked as not rational.
          return std::tie(x.degree, x.rational, x.periodic, x.knots, x.fit_points, x.start_tangent, x.end_tangent) ==
                     std::tie(y.degree, y.rational, y.periodic, y.knots, y.fit_points, y.start_tangent,
                              y.end_tangent) &&
                 std::equal(x.control_points.begin(), x.control_points.end(), y.control_points.begin(),
                            y.control_points.end(), same_point);
        } else {
          // This branch takes whatever alternative is not named above. A new edge type without
          // closed and vertices fails to compile here until it gets a branch of its own.
          const auto same_vertex = [](const HatchPolylineVertex& p, const HatchPolylineVertex& q) {
            return p.x == q.x && p.y == q.y && p.bulge == q.bulge;
          };
          return x.closed == y.closed && std::equal(x.vertices.begin(), x.vertices.end(), y.vertices.begin(),
                                                    y.vertices.end(), same_vertex);
        }
      },
      a);
}

bool same_pattern_line(const HatchPatternLine& a, const HatchPatternLine& b) {
  return a.angle == b.angle && a.base_point == b.base_point && a.offset == b.offset && a.dashes == b.dashes;
}

}  // namespace

// The two attachments lie outside the embedded context, so same_mleader_context does not cover
// them.
bool operator==(const MLeaderContextRecord& a, const MLeaderContextRecord& b) {
  return a.bottom_attachment == b.bottom_attachment && a.top_attachment == b.top_attachment &&
         same_mleader_context(a.context, b.context);
}

bool operator==(const HatchContextLoop& a, const HatchContextLoop& b) {
  // Comparing has_value first means that both edge lists are present or both absent from here on,
  // which the dereference of b.edges below relies on.
  if (a.flags != b.flags || a.edges_omitted != b.edges_omitted || a.edges.has_value() != b.edges.has_value()) {
    return false;
  }
  // Two loops without an edge list are equal once their flags agree. A missing list and an empty
  // one are not equal, since the test above tells them apart.
  return !a.edges || std::equal(a.edges->begin(), a.edges->end(), b.edges->begin(), b.edges->end(), same_hatch_edge);
}

// The loops go into the tuple because HatchContextLoop has the comparison above; the pattern lines
// need same_pattern_line and are compared separately.
bool operator==(const HatchContextData& a, const HatchContextData& b) {
  return std::tie(a.scale_factor, a.base_point, a.loops, a.view, a.view_point, a.view_angle, a.view_flag) ==
             std::tie(b.scale_factor, b.base_point, b.loops, b.view, b.view_point, b.view_angle, b.view_flag) &&
         std::equal(a.pattern_lines.begin(), a.pattern_lines.end(), b.pattern_lines.begin(), b.pattern_lines.end(),
                    same_pattern_line);
}

// The record constructor (`new` is a keyword in C++, so it is called make).
BlockEvaluationObject BlockEvaluationObject::make(std::string dxf_name, std::string class_name) {
  // Both arguments are strings, so swapping them would compile unnoticed: the DXF name comes
  // first, then the class name.
  BlockEvaluationObject object;
  object.dxf_name = std::move(dxf_name);
  object.class_name = std::move(class_name);
  return object;
}

Scale Scale::make(std::string name, double paper_units, double drawing_units) {
  Scale scale;
  scale.name = std::move(name);
  scale.paper_units = paper_units;
  scale.drawing_units = drawing_units;
  // True when both units are equal within an absolute tolerance, so 1 to 1 and 2 to 2 qualify and
  // 1 to 50 does not. It is worked out only here; code that changes the units later must set it
  // again.
  scale.unit_scale = std::fabs(paper_units - drawing_units) < 1e-10;
  return scale;
}

Layout Layout::with_name(std::string name) {
  Layout layout;
  layout.name = std::move(name);
  layout.extents_max = {12.0, 9.0, 0.0};
  // The two axes are unit vectors at right angles, which gives the layout a usable coordinate
  // system from the start.
  layout.ucs_x_axis = {1.0, 0.0, 0.0};
  layout.ucs_y_axis = {0.0, 1.0, 0.0};
  // The factor is the numerator divided by the denominator, here 1.0 / 1.0, so the three values
  // should be changed together.
  layout.plot.scale_numerator = 1.0;
  layout.plot.scale_denominator = 1.0;
  layout.plot.scale_factor = 1.0;
  layout.plot.plot_type = 5;
  layout.plot.shade_plot_resolution = 0;
  layout.plot.shade_plot_custom_dpi = 300;
  return layout;
}

}  // namespace kestrand
