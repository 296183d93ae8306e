// Handle remapping per object kind.
#include "objects/handle_remap.h"

#include <array>
#include <atomic>
#include <random>
#include <utility>
#include <charconv>
#include <string>
#include <string_view>

#include "core/siphash.h"
#include "kestrand/objects/dynamic_block_records.h"
#include "kestrand/objects/typed_records.h"
#include "vorn/base/numbers.h"

namespace kestrand {

namespace {

// Advances the caller's state and returns a scrambled copy of it, so successive calls on one state
// give a sequence. The increment is odd and the sum wraps at 64 bits, and each later step (xor
// with a right shift, multiplication by an odd constant) can be undone, so different states never
// give the same result. The two keys drawn from one state in draw_keys therefore always differ
// from each other.
uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keys for one map: a process-wide random seed stepped once per map.
std::pair<uint64_t, uint64_t> draw_keys() {
  // Runs once per process, on the first call; the language makes this initialisation thread-safe.
  // Two draws fill the upper and lower 32 bits of the seed. If random_device throws, the seed
  // stays uninitialised and the next call tries again.
  static const uint64_t seed = [] {
    std::random_device device;
    return (uint64_t{device()} << 32) ^ uint64_t{device()};
  }();
  // Relaxed order is enough because the counter guards no other data: fetch_add alone ensures that
  // concurrent callers get different numbers.
  static std::atomic<uint64_t> counter{0};
  // The first call multiplies 0 and starts from the plain seed. The multiplier is odd, so
  // different counter values give different products modulo 2^64, and hence different starting
  // states, until the counter itself wraps.
  uint64_t state = seed ^ (counter.fetch_add(1, std::memory_order_relaxed) * 0xD1B54A32D192ED03ULL);
  const uint64_t k0 = splitmix64(state);
  const uint64_t k1 = splitmix64(state);
  return {k0, k1};
}

}  // namespace

// Each default-constructed hasher takes a fresh key pair, so the same handle hashes differently in
// two such hashers and in two runs. Hash values must not be stored or compared across hashers. The
// keys must also stay fixed while a table uses the hasher, or entries already placed could no
// longer be found.
KeyedHandleHash::KeyedHandleHash() {
  const auto [k0, k1] = draw_keys();
  k0_ = k0;
  k1_ = k1;
}

std::size_t KeyedHandleHash::operator()(uint64_t handle) const noexcept {
  std::uint8_t bytes[8];
  // Lays the handle out lowest byte first by shifting, so the hashed bytes do not depend on the
  // machine's byte order. Handle 0x1A2B gives 2B 1A followed by six zero bytes.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(handle >> (8 * i));
  return static_cast<std::size_t>(siphash13(k0_, k1_, bytes));
}

namespace {

// Works for every kind of common block. Only the owner is required; a block without a reactors
// member skips the inner part at compile time. A block that has reactors must have
// extension_dictionary as well, or the instantiation does not compile.
template <typename Common>
void remap_common(const HandleMap& map, Common& common) {
  remap_handle(map, common.owner);
  if constexpr (requires { common.reactors; }) {
    remap_handles(map, common.reactors);
    remap_handle(map, common.extension_dictionary);
  }
}

void remap_entries(const HandleMap& map, std::vector<DictionaryEntry>& entries) {
  for (DictionaryEntry& entry : entries) remap_handle(map, entry.handle);
}

// Group 333 texts of a layout are hexadecimal handles: one leading "+" is
// allowed; a text that does not parse is left alone.
void remap_hex_text(const HandleMap& map, std::string& text) {
  const std::optional<uint64_t> value = vorn::parse_hex_uint64(text);
  if (!value) return;
  // The lookup goes by number, not by spelling, so leading zeros or a plus sign make no difference
  // to the match.
  auto it = map.find(*value);
  // Leaving before the text is touched keeps the exact spelling of a handle that the map does not
  // mention.
  if (it == map.end()) return;
  // A 64-bit value needs at most 16 hexadecimal digits, so 20 characters always suffice and
  // to_chars cannot fail for lack of room. That is why its error code is not looked at.
  std::array<char, 20> buffer{};
  auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), it->second, 16);
  text.assign(buffer.data(), written.ptr);
  // to_chars writes lower-case letters, so they are raised here. With a map entry 0x2F to 0x1AB,
  // the text "+2F" parses to 0x2F, is written as "1ab" and ends as "1AB"; the plus sign is not put
  // back.
  for (char& c : text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
}

void remap_plot(const HandleMap& map, PlotSettingsData& plot) {
  remap_handle(map, plot.plot_view_handle);
  remap_handle(map, plot.shade_plot_handle);
}

// Shared by the cell styles of a CELLSTYLEMAP record and those of a table style. The grid line
// types hang on map_data, which may be absent, so that part is tested before it is entered.
void remap_cell_style(const HandleMap& map, CellStyle& style) {
  remap_handle(map, style.text_style);
  remap_handles(map, style.handles);
  if (style.map_data) {
    for (MapGridFormat& grid : style.map_data->grid_formats) remap_handle(map, grid.linetype_handle);
  }
}

void remap_cell_value(const HandleMap& map, CellValue& value) { remap_handle(map, value.object_handle); }

// An absent format record is skipped here; a present one goes to the cell-style remap.
void remap_table_format_handles(const HandleMap& map, std::optional<TableFormat>& format) {
  // The functions named after an object kind take the object first and the map second, while the
  // small helpers take the map first. Keep this in mind when adding a call, as here, from one
  // group to the other.
  if (format) remap_cell_style_handles(*format, map);
}

void remap_custom_items(const HandleMap& map, std::vector<CustomDataItem>& items) {
  for (CustomDataItem& item : items) remap_cell_value(map, item.value);
}

// A cell can hold references at several depths: in its custom items, its data link, each content
// with its value, block, field and attribute definitions, and its own format. The text style of a
// content's format is handled separately from the cell's format, because they are two distinct
// records.
void remap_content_cell(const HandleMap& map, TableContentCell& cell) {
  remap_custom_items(map, cell.custom_items);
  remap_handle(map, cell.data_link);
  for (TableCellContent& content : cell.contents) {
    remap_cell_value(map, content.value);
    remap_handle(map, content.block_record);
    remap_handle(map, content.field);
    for (ContentAttribute& attribute : content.attributes) remap_handle(map, attribute.definition);
    remap_handle(map, content.format.text_style);
  }
  remap_table_format_handles(map, cell.format);
  remap_handle(map, cell.geometry_object);
}

// Walks the whole table body: columns, then rows with their cells, then the references of the
// table itself. Custom items and formats occur at column, row and cell level, and each level must
// be visited because none of them is reached through another.
void remap_table_content_data(const HandleMap& map, TableContentData& data) {
  for (TableColumn& column : data.columns) {
    remap_custom_items(map, column.custom_items);
    remap_table_format_handles(map, column.format);
  }
  for (TableRow& row : data.rows) {
    for (TableContentCell& cell : row.cells) remap_content_cell(map, cell);
    remap_custom_items(map, row.custom_items);
    remap_table_format_handles(map, row.format);
  }
  remap_handles(map, data.object_handles);
  remap_table_format_handles(map, data.table_format);
  remap_handle(map, data.table_style);
}


// The typed records of associative objects: every member that names another
// record is rewritten; counts, flags, ids and 64-bit numbers (the 160 pairs of
// a hatch entry) stay as they are.
void assoc_remap(const HandleMap& map, AssocTypedValue& value) {
  // The stored alternative decides: an unsigned 64-bit value in this variant is treated as a
  // handle, and any other alternative is left alone. A plain number that must survive renumbering
  // therefore may not be stored as std::uint64_t here.
  if (auto* handle = std::get_if<std::uint64_t>(&value.value)) remap_handle(map, *handle);
}
// Each input carries two possible references, the typed value and the separate input handle, and
// the parameter adds a trailing one. The assoc_remap overloads build on one another, so the
// overload for a nested type has to be declared above its users.
void assoc_remap(const HandleMap& map, AssocValueParam& param) {
  for (AssocValueInput& input : param.values) {
    assoc_remap(map, input.value);
    remap_handle(map, input.input);
  }
  remap_handle(map, param.trailing_handle);
}
void assoc_remap(const HandleMap& map, std::vector<AssocActionLink>& links) {
  for (AssocActionLink& link : links) remap_handle(map, link.handle);
}
void assoc_remap(const HandleMap& map, std::vector<AssocLeaderEntry>& entries) {
  for (AssocLeaderEntry& entry : entries) remap_handle(map, entry.handle);
}
// The part shared by actions, networks, constraint groups and variables. Those records call this
// overload for their embedded action and then remap only the members they add.
void assoc_remap(const HandleMap& map, AssocActionData& action) {
  remap_handle(map, action.owning_network);
  remap_handle(map, action.action_body);
  assoc_remap(map, action.dependencies);
  remap_handles(map, action.owned_parameters);
  for (AssocValueParam& param : action.value_parameters) assoc_remap(map, param);
}
void assoc_remap(const HandleMap& map, AssocDependencyData& dependency) {
  remap_handle(map, dependency.depended_on);
  for (std::uint64_t& handle : dependency.handles) remap_handle(map, handle);
}
void assoc_remap(const HandleMap& map, AssocActionParamData& param) {
  remap_handles(map, param.parameters);
  remap_handle(map, param.dependency);
  remap_handle(map, param.second_handle);
  remap_handle(map, param.third_handle);
}
void assoc_remap(const HandleMap& map, AssocSingleDependencyParam& param) { remap_handle(map, param.dependency); }
void assoc_remap(const HandleMap& map, ParamBasedBodyData& body) {
  remap_handles(map, body.parameters);
  for (AssocValueParam& param : body.value_parameters) assoc_remap(map, param);
  remap_handle(map, body.trailing_handle);
}
void assoc_remap(const HandleMap& map, std::vector<AssocArrayItem>& items) {
  for (AssocArrayItem& item : items) {
    remap_handle(map, item.handle);
    remap_handle(map, item.second_handle);
  }
}
void assoc_remap(const HandleMap& map, AssocArrayActionBody& body) {
  assoc_remap(map, body.params);
  assoc_remap(map, body.items);
}

// Picks the branch at compile time from the exact type held by the record. The last branch lists
// by static_assert the alternatives that have no references, so a type newly added to the variant
// does not compile until it gets a branch or is added to that list.
void remap_assoc_record(const HandleMap& map, AssocRecord& record) {
  std::visit(
      [&map](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, AssocDependencyData> || std::is_same_v<T, AssocActionData>) {
          assoc_remap(map, v);
        } else if constexpr (std::is_same_v<T, AssocValueDependency>) {
          assoc_remap(map, v.dependency);
          assoc_remap(map, v.value);
        } else if constexpr (std::is_same_v<T, AssocGeomDependency>) {
          assoc_remap(map, v.dependency);
        } else if constexpr (std::is_same_v<T, AssocSurfaceActionBody>) {
          assoc_remap(map, v.params);
          remap_handle(map, v.middle_handle);
        } else if constexpr (std::is_same_v<T, AssocNetwork>) {
          // A network is an action itself, and it also holds links to actions and a separate list
          // of owned actions. All three parts are stored independently, so remapping one does not
          // update the others.
          assoc_remap(map, v.action);
          assoc_remap(map, v.actions);
          remap_handles(map, v.owned_actions);
        } else if constexpr (std::is_same_v<T, AssocAnnotationBody>) {
          assoc_remap(map, v.params);
          remap_handle(map, v.version_handle);
          assoc_remap(map, v.leaders);
          for (std::uint64_t& handle : v.handles) remap_handle(map, handle);
        } else if constexpr (std::is_same_v<T, AssocEdgeActionParam>) {
          assoc_remap(map, v.param);
          remap_handle(map, v.edge);
        } else if constexpr (std::is_same_v<T, ConstraintGroup>) {
          assoc_remap(map, v.action);
          remap_handle(map, v.plane);
          remap_handles(map, v.dependencies);
          // The geometry a constraint node refers to is held in the node's body, apart from the
          // group's own dependency list, so each node has to be opened.
          for (ConstraintNode& node : v.nodes) {
            remap_handle(map, node.body.geometry_handle);
            remap_handles(map, node.body.handles);
          }
        } else if constexpr (std::is_same_v<T, AssocVariable>) {
          assoc_remap(map, v.action);
          assoc_remap(map, v.value);
          assoc_remap(map, v.pairs);
        } else if constexpr (std::is_same_v<T, AssocActionParam> || std::is_same_v<T, AssocCompoundActionParam> ||
                             std::is_same_v<T, AssocOsnapPointRefActionParam> ||
                             std::is_same_v<T, AssocPointRefActionParam> || std::is_same_v<T, AssocPathActionParam> ||
                             std::is_same_v<T, AssocObjectActionParam> || std::is_same_v<T, AssocFaceActionParam> ||
                             std::is_same_v<T, AssocVertexActionParam> || std::is_same_v<T, AssocViewActionParam> ||
                             std::is_same_v<T, AssocViewRepHatchActionParam> ||
                             std::is_same_v<T, AssocViewLabelActionParam>) {
          assoc_remap(map, v.param);
        } else if constexpr (std::is_same_v<T, AssocAsmBodyActionParam>) {
          assoc_remap(map, v.param);
          remap_handle(map, v.body);
        } else if constexpr (std::is_same_v<T, AssocArrayCommonParameters>) {
          assoc_remap(map, v.items);
        } else if constexpr (std::is_same_v<T, AssocArrayActionBody>) {
          assoc_remap(map, v);
        } else if constexpr (std::is_same_v<T, AssocArrayModifyActionBody>) {
          assoc_remap(map, v.body);
        } else if constexpr (std::is_same_v<T, DimAssocData>) {
          remap_handle(map, v.dimension);
          // The points form a list of lists, and each point has two handle lists: the main objects
          // and the objects it intersects with. Both are rewritten in place through references.
          for (std::vector<OsnapPointRef>& points : v.points) {
            for (OsnapPointRef& point : points) {
              remap_handles(map, point.main_objects);
              remap_handles(map, point.intersection_objects);
            }
          }
        } else if constexpr (std::is_same_v<T, AssocViewRepActionBody>) {
          remap_handle(map, v.handle);
        } else if constexpr (std::is_same_v<T, AssocViewRepHatchManager>) {
          assoc_remap(map, v.param);
          for (AssocHatchEntry& entry : v.hatches) remap_handle(map, entry.handle);
        } else if constexpr (std::is_same_v<T, AssocSmartCenterActionBody>) {
          assoc_remap(map, v.params);
        } else {
          // None, AssocPersSubentManager, AssocDimDependencyBody and
          // PersSubentManagerData hold no references.
          static_assert(std::is_same_v<T, std::monostate> || std::is_same_v<T, AssocPersSubentManager> ||
                        std::is_same_v<T, AssocDimDependencyBody> || std::is_same_v<T, PersSubentManagerData>);
        }
      },
      record.value);
}


// The typed records of extended objects, by the members that name other records.
void remap_extended_record(const HandleMap& map, ExtendedObjectBody& body) {
  // Unlike the associative visitor, this one has no closing static_assert: a body type without a
  // branch compiles and passes through unchanged. A new kind that refers to other records needs a
  // branch added by hand.
  std::visit(
      [&map](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, SpatialIndex> || std::is_same_v<T, SyModelSpaceViewSelSet>) {
          remap_handles(map, v.handles);
        } else if constexpr (std::is_same_v<T, SectionManager>) {
          remap_handles(map, v.sections);
        } else if constexpr (std::is_same_v<T, PartialViewingIndex>) {
          for (PartialViewingEntry& entry : v.entries) remap_handle(map, entry.object);
        } else if constexpr (std::is_same_v<T, LightList>) {
          for (LightListEntry& entry : v.lights) remap_handle(map, entry.handle);
        } else if constexpr (std::is_same_v<T, SectionSettings>) {
          for (SectionTypeSettings& type : v.types) {
            remap_handles(map, type.sources);
            remap_handle(map, type.destination_block);
          }
        } else if constexpr (std::is_same_v<T, RapidRtRenderEnvironment>) {
          remap_handle(map, v.secondary_background);
        } else if constexpr (std::is_same_v<T, SkylightBackground>) {
          remap_handle(map, v.sun);
        } else if constexpr (std::is_same_v<T, CurvePath>) {
          remap_handle(map, v.curve);
        } else if constexpr (std::is_same_v<T, ViewRepSourceMgr>) {
          remap_handle(map, v.handle);
        } else if constexpr (std::is_same_v<T, MotionPath>) {
          remap_handle(map, v.camera_path);
          remap_handle(map, v.target_path);
          remap_handle(map, v.view);
        } else if constexpr (std::is_same_v<T, ContextDataManager>) {
          remap_handle(map, v.manager);
          for (ContextSubManager& sub : v.sub_managers) {
            remap_handle(map, sub.handle);
            for (ContextDataEntry& entry : sub.entries) remap_handle(map, entry.handle);
          }
        } else if constexpr (std::is_same_v<T, SunStudy>) {
          remap_handle(map, v.page_setup_wizard);
          remap_handle(map, v.view);
          remap_handle(map, v.visual_style);
          remap_handle(map, v.text_style);
        } else if constexpr (std::is_same_v<T, DataTableBody>) {
          for (DataTableColumnBody& column : v.columns) {
            // Only columns of value types 5 to 9 have their cell handles rewritten. Types 4 and
            // 10, for example, are skipped whole. remap_extended_object_handles applies the same
            // range to the separate data_table, so the two tests must stay in step.
            if (column.value_type < 5 || column.value_type > 9) continue;
            for (DataTableCell& cell : column.cells) remap_handle(map, cell.handle);
          }
        } else if constexpr (std::is_same_v<T, DataLinkRecord>) {
          for (DataLinkCustomItem& item : v.custom_data) remap_handle(map, item.handle);
          remap_handle(map, v.owner);
        } else if constexpr (std::is_same_v<T, DetailViewStyle>) {
          // The list holds addresses, so the loop writes to the members themselves. A list of the
          // handle values would only change temporary copies.
          for (std::uint64_t* h : {&v.identifier_style, &v.arrow_symbol, &v.boundary_linetype, &v.label_style,
                                   &v.connection_linetype, &v.border_linetype})
            remap_handle(map, *h);
        } else if constexpr (std::is_same_v<T, SectionViewStyle>) {
          for (std::uint64_t* h : {&v.identifier_style, &v.arrow_start, &v.arrow_end, &v.plane_linetype,
                                   &v.bend_linetype, &v.label_style})
            remap_handle(map, *h);
        } else if constexpr (std::is_same_v<T, ViewRep>) {
          // Each item carries pairs of a handle and a flag, and only the handle is rewritten. The
          // record's remaining references are spread over single members, fixed groups, named
          // lists and an optional block, which is why each has its own step below.
          for (ViewRepItem& item : v.items)
            for (ViewRepHandleFlag& pair : item.pairs) remap_handle(map, pair.handle);
          for (std::uint64_t& h : v.handles) remap_handle(map, h);
          remap_handle(map, v.handle340);
          for (std::uint64_t& h : v.handles2) remap_handle(map, h);
          for (ViewRepNamedHandles& named : v.named_handles) remap_handles(map, named.handles);
          remap_handle(map, v.optional_handle);
          remap_handle(map, v.handle330);
          if (v.block)
            for (ViewRepBlockEntry& entry : v.block->entries) remap_handle(map, entry.handle);
          remap_handle(map, v.last_handle);
        } else if constexpr (std::is_same_v<T, ViewRepModelSpaceSource>) {
          // The record repeats its own handle (group 5), which follows a
          // renumbering like its two source references and its 350 link.
          remap_handle(map, v.own_handle);
          for (std::uint64_t& h : v.handles) remap_handle(map, h);
          remap_handle(map, v.handle350);
        }
        // The other kinds hold no references to other records.
      },
      body);
}

// The typed records of dynamic-block and solid-history objects: the typed
// value of each expression when it holds a handle, and every member that names
// another record (selection sets, visibility states, graph nodes, constraint
// and user-parameter links, representation and history links).
void dyn_remap(const HandleMap& map, EvalValue& value) {
  // All the dyn_remap overloads that pass through an expression end here. Only a HandleValue is
  // changed; numbers, even ones equal to a mapped handle, are other alternatives and stay as they
  // are.
  if (auto* handle = std::get_if<HandleValue>(&value)) remap_handle(map, handle->value);
}
// The overloads from here on peel off one layer each: a grip or parameter leads to its element,
// the element to its expression, and the expression to its value. A layer that has references of
// its own, such as BlockAction with its handle list, remaps them in addition to passing the inner
// part on.
void dyn_remap(const HandleMap& map, EvalExpr& expr) { dyn_remap(map, expr.value); }
void dyn_remap(const HandleMap& map, BlockElement& element) { dyn_remap(map, element.expr); }
void dyn_remap(const HandleMap& map, OnePointParameter& parameter) { dyn_remap(map, parameter.element); }
void dyn_remap(const HandleMap& map, TwoPointParameter& parameter) { dyn_remap(map, parameter.element); }
void dyn_remap(const HandleMap& map, BlockGrip& grip) { dyn_remap(map, grip.element); }
void dyn_remap(const HandleMap& map, OrientedGrip& grip) { dyn_remap(map, grip.grip); }
void dyn_remap(const HandleMap& map, FlipGrip& grip) { dyn_remap(map, grip.grip); }
void dyn_remap(const HandleMap& map, BlockAction& action) {
  dyn_remap(map, action.element);
  remap_handles(map, action.handles);
}
void dyn_remap(const HandleMap& map, ActionWithBasePoint& action) { dyn_remap(map, action.action); }
void dyn_remap(const HandleMap& map, std::vector<StretchFrameEntry>& entries) {
  for (StretchFrameEntry& entry : entries) remap_handle(map, entry.handle);
}

void remap_dynamic_block_body(const HandleMap& map, DynamicBlockBody& body) {
  std::visit(
      [&map](auto& v) {
        using T = std::decay_t<decltype(v)>;
        // is_base_of is true for the type itself as well as for types derived from it, so one
        // branch serves the whole family, and the cast selects the overload for the base. Only the
        // base part is visited, so a handle member added to a derived grip would need its own
        // step.
        if constexpr (std::is_base_of_v<OrientedGrip, T>) {
          dyn_remap(map, static_cast<OrientedGrip&>(v));
        } else if constexpr (std::is_base_of_v<BlockGrip, T>) {
          dyn_remap(map, static_cast<BlockGrip&>(v));
        } else if constexpr (std::is_same_v<T, FlipGrip>) {
          dyn_remap(map, v);
        } else if constexpr (std::is_same_v<T, ProxyNode> || std::is_same_v<T, GripExpression>) {
          dyn_remap(map, v.expr);
        } else if constexpr (std::is_same_v<T, RepresentationData>) {
          remap_handle(map, v.handle340);
        } else if constexpr (std::is_same_v<T, EvaluationGraph>) {
          for (EvaluationGraphNode& node : v.nodes) remap_handle(map, node.object);
        } else {
          // These tests look for members by name. A type without the member skips the step at
          // compile time, so renaming parameter, action or handle330 in a record would remove its
          // remapping without any compile error.
          if constexpr (requires { v.parameter; }) dyn_remap(map, v.parameter);
          if constexpr (requires { v.action; }) dyn_remap(map, v.action);
          if constexpr (requires { v.handle330; }) remap_handle(map, v.handle330);
          if constexpr (std::is_same_v<T, UserParameter>) dyn_remap(map, v.value);
          if constexpr (std::is_same_v<T, VisibilityParameter>) {
            remap_handles(map, v.entities);
            // Each visibility state keeps two handle lists of its own besides the parameter's
            // overall entity list. If a state were left out, it would go on naming old numbers
            // while the overall list named the new ones.
            for (VisibilityStateBody& state : v.states) {
              remap_handles(map, state.entities);
              remap_handles(map, state.second_handles);
            }
          }
          if constexpr (std::is_same_v<T, StretchAction>) dyn_remap(map, v.handle_entries);
          // This action keeps both a plain handle list and frame entries with one handle each, in
          // addition to the handles already reached through its action part.
          if constexpr (std::is_same_v<T, PolarStretchAction>) {
            remap_handles(map, v.handles);
            dyn_remap(map, v.handle_entries);
          }
        }
      },
      body);
}

// The typed record is shared, so a remapped copy replaces it; it is what the
// writers write, so leaving it as read would keep the old numbers in the file.
void remap_dynamic_block_typed(const HandleMap& map, DynamicBlockTypedRef& typed) {
  // With no record or nothing to rename, the shared pointer is left as it is, which also saves
  // copying the whole record.
  if (typed.record == nullptr || map.empty()) return;
  // The record is copied before it is changed because other holders of the shared pointer may
  // still read it. They keep the old numbers; only this object moves to the new record.
  DynamicBlockData data = *typed.record;
  if (auto* body = std::get_if<DynamicBlockBody>(&data.record)) {
    remap_dynamic_block_body(map, *body);
  } else if (auto* root = std::get_if<ShHistoryRoot>(&data.record)) {
    remap_handle(map, root->handle);
  } else if (auto* node = std::get_if<SolidHistoryPrimitive>(&data.record)) {
    dyn_remap(map, node->header.expression);
    remap_handle(map, node->header.material);
  }
  typed.record = std::make_shared<const DynamicBlockData>(std::move(data));
}

}  // namespace

// An empty optional stays empty. A set one passes its plain number to the overload for a single
// handle, so this does not call itself.
void remap_handle(const HandleMap& map, std::optional<uint64_t>& handle) {
  if (handle) remap_handle(map, *handle);
}

// Every element is rewritten in its place: length and order are kept, and handles that become
// equal are not merged.
void remap_handles(const HandleMap& map, std::vector<uint64_t>& handles) {
  if (map.empty()) return;
  for (uint64_t& handle : handles) remap_handle(map, handle);
}

void remap_typed_value(const HandleMap& map, TypedValue& value) {
  if (auto* handle = std::get_if<HandleValue>(&value)) remap_handle(map, handle->value);
}

// The alternative held by the value decides, not the item's group code, so a handle stored as text
// under any code is not changed here.
void remap_data_items(const HandleMap& map, std::vector<DataItem>& items) {
  if (map.empty()) return;
  for (DataItem& item : items) {
    if (auto* handle = std::get_if<HandleValue>(&item.value)) remap_handle(map, handle->value);
  }
}

// The general fallback for group-coded data. References can lie in three places, the handle list,
// the typed values and the coded items, and all three are walked.
void remap_generic(const HandleMap& map, GenericData& data) {
  if (map.empty()) return;
  remap_handles(map, data.handles);
  for (TypedValue& value : data.values) remap_typed_value(map, value);
  remap_data_items(map, data.items);
}

void remap_field_handles(Field& field, const HandleMap& map) {
  remap_handle(map, field.common.owner);
  remap_handles(map, field.child_handles);
  remap_handles(map, field.object_handles);
  remap_typed_value(map, field.value);
  // The binding is by reference, so the change lands in the stored pair. Keys are names and are
  // not touched.
  for (auto& [key, value] : field.child_values) remap_typed_value(map, value);
}

void remap_field_list_handles(FieldList& field_list, const HandleMap& map) {
  if (map.empty()) return;
  remap_handle(map, field_list.common.owner);
  remap_handles(map, field_list.field_handles);
}

void remap_cell_style_handles(TableFormat& format, const HandleMap& map) {
  remap_handle(map, format.text_style);
  // The four fixed borders are reached by pointer so that the format itself is changed. Extra
  // borders wrap their grid format one level deeper and are therefore handled in a loop of their
  // own.
  for (GridFormat* border : {&format.top_border, &format.right_border, &format.bottom_border, &format.left_border}) {
    remap_handle(map, border->line_type);
  }
  for (EdgeBorder& border : format.extra_borders) remap_handle(map, border.format.line_type);
}

void remap_table_content_handles(TableContent& table_content, const HandleMap& map) {
  remap_handle(map, table_content.first_handle);
  remap_common(map, table_content.common);
  for (auto& handle : table_content.further_handles) remap_handle(map, handle);
  remap_handles(map, table_content.handle_list);
  remap_generic(map, table_content.data);
  remap_handle(map, table_content.last_handle);
  // The structured content is optional and is kept beside the generic data. Its walk is the
  // longest part of the work, so an empty map skips it.
  if (table_content.content && !map.empty()) remap_table_content_data(map, *table_content.content);
}

// This overload for a whole parameter record shares its name with the one for handle lists; the
// swapped argument order keeps the two apart. It serves both the visibility part of an evaluation
// object and BlockVisibilityParameter.
void remap_handles(VisibilityParameterRecord& record, const HandleMap& map) {
  remap_handle(map, record.handle);
  remap_handle(map, record.owner);
  remap_typed_value(map, record.value);
  remap_handles(map, record.entities);
  for (VisibilityState& state : record.states) {
    remap_handles(map, state.entities);
    remap_handles(map, state.nodes);
  }
  remap_generic(map, record.extra);
}

void remap_block_evaluation_handles(BlockEvaluationObject& object, const HandleMap& map) {
  remap_common(map, object.common);
  const uint8_t k = object.sub_kind;
  // Sub-kinds whose records carry no references. A raw record (sub-kind 0)
  // read from DXF keeps its group pairs in `data`: their handles follow the
  // map like any other, or the kept pairs would name the old numbers.
  bool none = k == 31 || (k >= 40 && k <= 47) || (k >= 49 && k <= 54);
  // The skip covers only the generic data. Sub-kind 47 or 49 leaves it alone while 48 has it
  // remapped, and the optional parts below are handled for every sub-kind, each when present.
  if (!none) remap_generic(map, object.data);
  if (object.visibility) remap_handles(*object.visibility, map);
  if (object.graph) {
    for (EvalGraphNode& node : object.graph->nodes) remap_handle(map, node.handle);
  }
  if (object.history) remap_handle(map, object.history->graph);
  // A solid-history node's value names an object when it is of the handle kind.
  if (object.history_node) {
    // In this payload a handle is a bare unsigned 64-bit alternative, not the HandleValue wrapper
    // that the evaluation values use.
    if (auto* handle = std::get_if<uint64_t>(&object.history_node->value.payload)) remap_handle(map, *handle);
  }
  remap_dynamic_block_typed(map, object.typed);
}

// The typed fields are shared: a remapped copy replaces them.
void remap_linetype_style_fields(LinetypeStyleObject& object, const HandleMap& map) {
  // The pointer is followed without a test, so the caller must make sure that typed is set, as
  // remap_object_handles does. The shared variant is const, so the changes are made to this copy,
  // which then replaces it.
  std::variant<LinetypeStyleDefinition, LinetypeStyleComponent> typed = *object.typed;
  if (auto* definition = std::get_if<LinetypeStyleDefinition>(&typed)) {
    remap_handle(map, definition->handle_340);
  } else if (auto* component = std::get_if<LinetypeStyleComponent>(&typed)) {
    // The payload holds one shape at a time: a symbol with one handle, a compound with one per
    // entry, or a point component with its own handle and one more per entry. Other shapes pass
    // through unchanged.
    if (auto* symbol = std::get_if<SymbolComponentData>(&component->payload)) {
      remap_handle(map, symbol->handle_340);
    } else if (auto* compound = std::get_if<std::vector<CompoundEntry>>(&component->payload)) {
      for (CompoundEntry& entry : *compound) remap_handle(map, entry.handle_340);
    } else if (auto* point = std::get_if<PointComponentData>(&component->payload)) {
      remap_handle(map, point->handle_340);
      for (PointEntry& entry : point->entries) remap_handle(map, entry.handle_341);
    }
  }
  object.typed = std::make_shared<const std::variant<LinetypeStyleDefinition, LinetypeStyleComponent>>(std::move(typed));
}

void remap_associative_handles(AssociativeObject& object, const HandleMap& map) {
  remap_common(map, object.common);
  // The typed record holds everything a typed read kept (its group-coded data
  // is then empty), so it is rewritten, never dropped: dropping it lost the
  // object. It is shared, so a remapped copy replaces it.
  if (object.record && !map.empty()) {
    AssocRecord record = *object.record;
    remap_assoc_record(map, record);
    object.record = std::make_shared<const AssocRecord>(std::move(record));
  }
  // A record without a typed reader (sub-kind 0) keeps its group pairs in
  // `data`: their handles follow the map, or the kept pairs would name the
  // old numbers.
  const uint8_t k = object.sub_kind;
  // For these three sub-kinds the generic data is left as it is. The return has to stay below the
  // common part and the typed record, which are remapped for every sub-kind.
  if (k == 8 || k == 12 || k == 18) return;
  remap_generic(map, object.data);
}

void remap_extended_object_handles(ExtendedObject& object, const HandleMap& map) {
  remap_common(map, object.common);
  // The typed record holds everything a typed read kept, so it is rewritten,
  // never dropped (dropping it lost the object); a remapped copy replaces it.
  if (object.record && !map.empty()) {
    ExtendedObjectRecord record = *object.record;
    remap_extended_record(map, record.body);
    object.record = std::make_shared<const ExtendedObjectRecord>(std::move(record));
  }
  remap_generic(map, object.data);
  if (object.data_table) {
    for (DataTableColumn& column : object.data_table->columns) {
      // Here a column's cells are one plain list of numbers, so the value type is the only sign
      // that they are handles. Without the test, a number in another column that happened to equal
      // a mapped handle would be changed.
      if (column.value_type >= 5 && column.value_type <= 9) remap_handles(map, column.cells);
    }
  }
}

void remap_object_handles(CadObject& object, const HandleMap& map) {
  // An empty map changes nothing, so leaving here avoids the walk and the copying of shared
  // records. Otherwise each reference must be visited just once: if a map holds 10 to 11 and 11 to
  // 12, a second pass over the same object would turn a handle that became 11 into 12.
  if (map.empty()) return;
  std::visit(
      [&map](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Dictionary>) {
          // Reactors and extension dictionary follow too, so no reference
          // keeps an old number.
          remap_common(map, v.common);
          remap_entries(map, v.entries);
        } else if constexpr (std::is_same_v<T, Layout>) {
          remap_common(map, v.common);
          remap_handle(map, v.block_record);
          remap_handle(map, v.last_active_viewport);
          remap_handle(map, v.base_ucs);
          remap_handle(map, v.named_ucs);
          remap_plot(map, v.plot);
          remap_handles(map, v.viewports);
          for (auto& [code, text] : v.extra_pairs) {
            // Only pairs with code 333 are read as handles. Without this test, an ordinary text
            // such as "FACE" would parse as a hexadecimal number and could be replaced.
            if (code == 333) remap_hex_text(map, text);
          }
        } else if constexpr (std::is_same_v<T, XRecord>) {
          // The record kept as read names the old handles: once one of them
          // changes it no longer describes the XRECORD.
          const bool kept = v.stored_record != nullptr && !v.modified;
          // The copy for comparison is made only when there is a kept record that a change could
          // make stale; otherwise an empty record stands in and is never compared.
          const XRecord before = kept ? v : XRecord{};
          remap_common(map, v.common);
          remap_data_items(map, v.items);
          remap_handles(map, v.references);
          // The three parts compared are the ones remapped above. If none of the handles was in
          // the map they are equal, modified stays false, and the stored record remains valid.
          if (kept && !(v.common == before.common && v.items == before.items && v.references == before.references)) {
            v.modified = true;
          }
        } else if constexpr (std::is_same_v<T, MLineStyle> || std::is_same_v<T, DictionaryVariable> ||
                             std::is_same_v<T, PlaceHolder>) {
          remap_handle(map, v.common.owner);
        } else if constexpr (std::is_same_v<T, PlotSettings>) {
          remap_common(map, v.common);
          remap_plot(map, v.plot);
        } else if constexpr (std::is_same_v<T, TableContent>) {
          remap_table_content_handles(v, map);
        } else if constexpr (std::is_same_v<T, ObjectContextData>) {
          remap_common(map, v.common);
          remap_handle(map, v.scale);
          if (auto* dimension = std::get_if<DimensionContext>(&v.payload)) remap_handle(map, dimension->block);
          // The embedded part may be absent even when the payload is a text attribute, so both are
          // tested. The embedded context has a scale reference of its own, separate from the outer
          // one.
          if (auto* attribute = std::get_if<MTextAttributeContext>(&v.payload); attribute && attribute->embedded) {
            remap_handle(map, attribute->embedded->scale);
          }
          if (auto* hatch = std::get_if<HatchContextData>(&v.payload)) remap_handle(map, hatch->view);
          if (auto* leader = std::get_if<MLeaderContextRecord>(&v.payload)) {
            remap_handle(map, leader->context.text_style_handle);
            remap_handle(map, leader->context.block_handle);
            for (MultiLeaderRoot& root : leader->context.roots) {
              for (MultiLeaderLine& line : root.lines) {
                remap_handle(map, line.linetype_handle);
                remap_handle(map, line.arrowhead_handle);
              }
            }
          }
          remap_generic(map, v.data);
        } else if constexpr (std::is_same_v<T, GeoData>) {
          remap_common(map, v.common);
          remap_handle(map, v.host_block);
          remap_generic(map, v.data);
        } else if constexpr (std::is_same_v<T, DictionaryWithDefault>) {
          remap_handle(map, v.common.owner);
          remap_entries(map, v.entries);
          // The default entry is stored apart from the entry list, so remapping the entries does
          // not update it, even when both name the same object.
          remap_handle(map, v.default_entry);
        } else if constexpr (std::is_same_v<T, BlockVisibilityParameter>) {
          remap_handle(map, v.common.owner);
          // The parameter is held twice, as plain data and as a shared typed record. Both are
          // rewritten so that they go on naming the same objects.
          remap_handles(v.data, map);
          remap_dynamic_block_typed(map, v.typed);
        } else if constexpr (std::is_same_v<T, BlockEvaluationObject>) {
          remap_block_evaluation_handles(v, map);
        } else if constexpr (std::is_same_v<T, AssociativeObject>) {
          remap_associative_handles(v, map);
        } else if constexpr (std::is_same_v<T, ExtendedObject>) {
          remap_extended_object_handles(v, map);
        } else if constexpr (std::is_same_v<T, MiscObject>) {
          remap_common(map, v.common);
          // One flat structure serves every kind, so the kind says which members are in use. Kinds
          // that reach the default have only their common part remapped; a new kind that holds
          // handles needs its own case.
          switch (v.kind) {
            case MiscObject::Kind::BreakData:
              remap_handle(map, v.first_handle);
              remap_handle(map, v.second_handle);
              break;
            case MiscObject::Kind::CellStyleMap:
              for (CellStyle& style : v.cell_styles) remap_cell_style(map, style);
              break;
            case MiscObject::Kind::IdBuffer: remap_handles(map, v.handles); break;
            case MiscObject::Kind::LayerIndex:
              for (LayerIndexEntry& entry : v.layer_entries) remap_handle(map, entry.handle);
              break;
            case MiscObject::Kind::TableGeometry:
              for (TableGeometryCell& cell : v.cells) remap_handle(map, cell.handle);
              break;
            default: break;
          }
        } else if constexpr (std::is_same_v<T, Field>) {
          remap_field_handles(v, map);
        } else if constexpr (std::is_same_v<T, FieldList>) {
          remap_field_list_handles(v, map);
        } else if constexpr (std::is_same_v<T, CustomObject>) {
          remap_common(map, v.common);
          remap_data_items(map, v.items);
          remap_handles(map, v.references);
        } else if constexpr (std::is_same_v<T, LinetypeStyleObject>) {
          remap_common(map, v.common);
          remap_handle(map, v.definition_handle);
          // The item lists in data_lists are separate from items, so both are walked. The shared
          // typed fields come last and only when present, because the helper follows the pointer
          // without a test.
          for (auto& list : v.data_lists) remap_data_items(map, list);
          remap_data_items(map, v.items);
          remap_handles(map, v.references);
          if (v.typed) remap_linetype_style_fields(v, map);
        } else if constexpr (std::is_same_v<T, ProxyObject>) {
          remap_common(map, v.common);
          remap_handles(map, v.object_references);
        } else {
          // Group, ImageDefinition, UnderlayDefinition, MLeaderStyle,
          // TableStyle, Scale, SortEntsTable, VisualStyle, Material,
          // ImageDefinitionReactor, SpatialFilter, RasterVariables, DbColor,
          // WipeoutVariables, PreservedRecord: their references follow the
          // map too, so no member keeps pointing at an old number.
          remap_common(map, v.common);
          // The tests from here on are independent steps, not a chain: every type that reaches
          // this branch has had its common part remapped, and then gets the steps that match it. A
          // type newly added to the variant would land here with only the common part covered.
          if constexpr (std::is_same_v<T, Group>) remap_handles(map, v.entities);
          if constexpr (std::is_same_v<T, MLeaderStyle>) {
            remap_handle(map, v.leader_line_type);
            remap_handle(map, v.arrow_head);
            remap_handle(map, v.text_style);
            remap_handle(map, v.block_content);
            remap_generic(map, v.extra);
          }
          if constexpr (std::is_same_v<T, CadTableStyle>) {
            for (CellStyle& style : v.cell_styles) remap_cell_style(map, style);
            for (CellStyle& style : v.named_cell_styles) remap_cell_style(map, style);
            // The single table cell style is optional and stands apart from the two lists, so it
            // gets its own step.
            if (v.table_cell_style) remap_cell_style(map, *v.table_cell_style);
            remap_handle(map, v.style_handle);
          }
          if constexpr (std::is_same_v<T, SortEntsTable>) {
            remap_handle(map, v.block_record);
            // Each entry pairs two handles, and both are rewritten through the binding. The order
            // of the entries stays as it was, even where the new numbers would sort differently.
            for (auto& [entity, sort] : v.entries) {
              remap_handle(map, entity);
              remap_handle(map, sort);
            }
          }
          if constexpr (std::is_same_v<T, Material>) remap_generic(map, v.colors_and_factors);
          if constexpr (std::is_same_v<T, SpatialFilter>) remap_generic(map, v.data);
        }
      },
      object.data);
}

}  // namespace kestrand
