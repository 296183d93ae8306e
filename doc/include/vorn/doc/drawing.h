// Drawing: the viewer's whole opened document — header variables, named
// tables, styles, block definitions, the records of model space and of every
// paper-space layout, plot-style tables, annotation scales and the handle
// seed. Large parts are shared by reference count, so copying a Drawing is a
// cheap snapshot and a writer copies only what it changes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vorn/doc/array_params.h"
#include "vorn/doc/constraints.h"
#include "vorn/doc/dim_style.h"
#include "vorn/doc/entity.h"
#include "vorn/doc/header_vars.h"
#include "vorn/doc/linetype.h"
#include "vorn/doc/mline.h"
#include "vorn/doc/name_table.h"
#include "vorn/doc/plot_style.h"
#include "vorn/doc/store.h"
#include "vorn/doc/table_style.h"

namespace vorn::doc {

// ---------------------------------------------------------------------------
// Table records

struct Layer {
  std::string name = "0";
  Color color = Color::index(7);
  std::string linetype = "Continuous";
  Lineweight lineweight = Lineweight::default_weight();
  bool on = true;
  bool frozen = false;
  bool locked = false;
  bool plot = true;
  std::uint8_t transparency = 0;
  std::string description;
  std::string plot_style = "Normal";  // JSON "plotStyle"
  bool vp_freeze_new = false;         // JSON "vpFreezeNew"

  static Layer named(std::string name) {
    Layer layer;
    layer.name = std::move(name);
    return layer;
  }
  // The position of a member of the JSON form ("name" 0 ... "vpFreezeNew" 11,
  // compared exactly); none for a name the record does not have (such members are skipped).
  static std::optional<std::size_t> field_from_name(std::string_view name);

  friend bool operator==(const Layer&, const Layer&) = default;
};

struct TextStyle {
  std::string name;
  std::string font;      // a font file or face name
  std::string big_font;  // empty when none
  double height = 0.0;   // 0: not fixed
  double width_factor = 1.0;
  double oblique_angle = 0.0;  // radians
  bool backward = false;
  bool upside_down = false;
  bool vertical = false;
  bool annotative = false;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A named user coordinate system (groups 10, 11 and 12 of a UCS record).
struct NamedUcs {
  std::string name;
  Point3 origin;
  Point3 x_axis{1.0, 0.0, 0.0};
  Point3 y_axis{0.0, 1.0, 0.0};

  friend bool operator==(const NamedUcs&, const NamedUcs&) = default;
};

// A record of the VIEW table.
struct NamedView {
  std::string name;
  std::optional<std::string> layer_state;  // the layer state saved with the view
  double center_x = 0.0;
  double center_y = 0.0;
  double height = 0.0;  // group 40
  double width = 0.0;   // group 41
  std::uint64_t flags = 0;
  std::optional<std::string> layout;  // the paper-space layout of a paper-space view
  double twist = 0.0;                 // radians in [0, 2pi)

  friend bool operator==(const NamedView&, const NamedView&) = default;
};

// One tile of a tiled model-space viewport configuration (a VPORT record).
struct ViewportTile {
  // Corners in the 0..1 display square.
  double lower_left_x = 0.0;
  double lower_left_y = 0.0;
  double upper_right_x = 1.0;
  double upper_right_y = 1.0;
  double center_x = 0.0;  // view centre, world coordinates
  double center_y = 0.0;
  double height = 0.0;  // view height, > 0
  double aspect = 0.0;  // 0 when not given
  double twist = 0.0;   // radians in [0, 2pi)

  friend bool operator==(const ViewportTile&, const ViewportTile&) = default;
};

// The tiles of one named viewport configuration; "*Active" is the current one.
struct ViewportConfig {
  std::string name;
  std::vector<ViewportTile> tiles;  // at most 64, in file order

  friend bool operator==(const ViewportConfig&, const ViewportConfig&) = default;
};

// A saved layer state (from the program's layer-state payload).
struct LayerState {
  std::string name;
  std::vector<Layer> layers;
  std::uint32_t mask = 2047;  // the layer properties the state covers (not interpreted)
  std::string current;        // the current layer saved with the state
  std::string description;

  friend bool operator==(const LayerState&, const LayerState&) = default;
};

// A named selection set of entities (a GROUP object named by its dictionary entry).
struct Group {
  std::string name;
  std::string description;
  std::vector<Handle> handles;
  bool selectable = true;

  friend bool operator==(const Group&, const Group&) = default;
};

// One text or attribute record with the text style its style name resolves to.
struct StyledTextRecord {
  AttributeRecord record;
  TextStyle style;

  friend bool operator==(const StyledTextRecord&, const StyledTextRecord&) = default;
};

// Aligned and fitted texts by the handle of their TEXT, ATTDEF or INSERT entity.
using TextIndex = std::map<Handle, std::vector<StyledTextRecord>>;

// ---------------------------------------------------------------------------
// Page setups and layouts

struct StoredPaper {
  double width = 0.0;
  double height = 0.0;
  std::uint8_t rotation = 0;  // 0 to 3
  friend bool operator==(const StoredPaper&, const StoredPaper&) = default;
};

struct StandardScale {
  std::uint8_t type = 0;  // group 75, 1 to 32
  double scale = 1.0;
  friend bool operator==(const StandardScale&, const StandardScale&) = default;
};

struct PageSetupSource;

// The plot settings of one sheet. The member initialisers are PageSetup::default().
struct PageSetup {
  std::optional<StoredPaper> stored_paper;
  std::optional<std::pair<double, double>> image_origin;
  std::optional<std::uint16_t> layout_flags;
  std::optional<StandardScale> standard_scale;
  std::string device = "None";
  std::string paper_name = "ANSI A (8.50 x 11.00 Inches)";
  std::string plot_area = "layout";  // "display", "extents", "limits", "window" or "layout"
  std::string plot_style_table;
  // A copy of the page setup as read so far and the raw tags that follow the
  // "AcDbPlotSettings" marker; immutable once read, so copies share it.
  std::shared_ptr<const PageSetupSource> source;
  std::array<double, 2> paper_size{215.9, 279.4};  // millimetres: short side, long side
  std::array<double, 4> margins{6.35, 6.35, 6.35, 6.35};  // left, bottom, right, top (mm)
  std::array<double, 4> window{0.0, 0.0, 0.0, 0.0};        // two corners of the plot window
  double scale = 1.0;  // plotted units per drawing unit
  bool rotated = true;
  bool fit_to_paper = false;
  bool centered = false;
  bool print_lineweights = true;
  bool show_plot_styles = false;
  bool plot_transparency = false;  // no import sets it
  std::uint8_t paper_units = 2;  // 0 to 2: 1 millimetres, 2 inches

  friend bool operator==(const PageSetup& a, const PageSetup& b);
};

struct PageSetupSource {
  PageSetup page_setup;
  std::vector<RawGroup> tags;
  friend bool operator==(const PageSetupSource&, const PageSetupSource&) = default;
};

struct SavedView {
  double center_x = 0.0;
  double center_y = 0.0;
  double size = 0.0;
  friend bool operator==(const SavedView&, const SavedView&) = default;
};

// One paper-space sheet with its own records.
struct Layout {
  std::string name;
  PageSetup page_setup;
  ObjectStore store;
  std::optional<NamedUcs> ucs;
  std::vector<NamedUcs> named_ucs;
  std::int32_t tab_order = 0;
  std::optional<SavedView> saved_view;
  std::optional<std::array<double, 4>> limits;

  Layout() = default;
  Layout(std::string layout_name, std::int32_t tab) : name(std::move(layout_name)), tab_order(tab) {}
};

// ---------------------------------------------------------------------------
// Blocks

struct Block {
  std::string name;
  ObjectStore store;
  std::string description;                     // group 4
  std::optional<std::string> xref_path;        // group 1 of an external reference
  std::optional<std::vector<RawGroup>> kept_groups;
  Point3 base_point;                           // groups 10, 20, 30
  std::uint8_t flags = 0;                      // group 70 (4 and 8: external reference bits)
  std::uint8_t insert_units = 0;               // insertion-units code of the block record
  std::uint8_t explodable = 1;
  std::uint8_t scale_uniformly = 0;
  std::uint8_t is_layout = 0;
  std::uint8_t reserved = 0;
  bool annotative = false;  // set by the program's annotation data
  // The parameters of an associative array block (from its block record).
  std::optional<ArrayParams> array_params;

  // An external reference (flag 4) that is attached as an overlay (flag 8).
  bool is_xref_overlay() const { return (flags & 12u) == 12u; }
  // An anonymous block: its name begins with "*".
  bool is_anonymous() const { return !name.empty() && name.front() == '*'; }
};

using SharedBlock = std::shared_ptr<const Block>;

// Block definitions by name in byte-wise name order. find() takes the exact
// name first, else the first block in key order whose name matches ignoring
// ASCII case (scanned, or through a case-folded index once the table holds at
// least 128 blocks and 256 scanning lookups were made).
class BlockTable {
 public:
  using Map = std::map<std::string, SharedBlock, std::less<>>;

  BlockTable() = default;
  BlockTable(const BlockTable& other) : m_blocks(other.m_blocks), m_cell(shared_if_built(other.m_cell)) {}
  BlockTable& operator=(const BlockTable& other);
  BlockTable(BlockTable&&) noexcept;
  BlockTable& operator=(BlockTable&&) noexcept;

  SharedBlock find(std::string_view name) const;
  SharedBlock block_by_name(std::string_view name) const;  // exact name only

  const Map& blocks() const { return m_blocks; }
  std::size_t size() const { return m_blocks.size(); }
  auto begin() const { return m_blocks.begin(); }
  auto end() const { return m_blocks.end(); }

  // Mutable access (drops the index).
  Map& blocks_mut();
  // Inserts or replaces a block under its name.
  void insert(Block block);
  // Copy-on-write access to one block; null when there is none of that exact name.
  Block* block_mut(std::string_view name);

  bool index_built() const;

 private:
  struct IndexCell {
    std::once_flag once;
    std::atomic<bool> built{false};
    std::unordered_map<std::string, SharedBlock> blocks;
  };
  static std::shared_ptr<IndexCell> shared_if_built(const std::shared_ptr<IndexCell>& cell);

  Map m_blocks;
  mutable std::shared_ptr<IndexCell> m_cell;
  mutable std::atomic<std::uint32_t> m_linear_lookups{0};
};

// ---------------------------------------------------------------------------
// Non-graphical objects kept from the file

// One kept record of the OBJECTS section: its type name as written, every
// group after the type and its handle.
struct KeptObject {
  std::string type_name;
  std::vector<RawGroup> groups;
  Handle handle;
  friend bool operator==(const KeptObject&, const KeptObject&) = default;
};

struct RetainedRecordData {
  std::optional<Handle> extension_dictionary;
  std::vector<Handle> reactors;
  // Extended data of other applications (kept here for table and block records;
  // an entity carries its own in its common part).
  std::vector<RawGroup> xdata;
  // Material and shadow-mode groups, and the background fill of an MTEXT.
  std::vector<RawGroup> extra_properties;
  // Colour-book colour: the true-colour value text and the colour name.
  std::optional<std::pair<std::string, std::string>> color_book;
  friend bool operator==(const RetainedRecordData&, const RetainedRecordData&) = default;
};

// A table or block record kept in record_extras: its handle (0 when the
// file's handle is not a number), its owner and its own links and extras, kept
// here so that no entity's links or odd handle can displace them.
struct SymbolRecordRef {
  Handle handle;
  std::optional<Handle> owner;
  RetainedRecordData links;
  friend bool operator==(const SymbolRecordRef&, const SymbolRecordRef&) = default;
};

struct SymbolName {
  std::string type_name;
  std::string name;
  friend bool operator==(const SymbolName&, const SymbolName&) = default;
};

// Everything the import kept that the model does not represent; one per
// drawing, shared and replaced whole (a new import builds a new one).
struct ObjectsPart {
  // Aligned and fitted texts by the handle of their TEXT, ATTDEF or INSERT
  // entity (model space, the layouts and the block definitions); built by the
  // import as its last step.
  TextIndex text_index;
  // The kept CLASS records, each as its groups after the type, in file order.
  std::vector<std::vector<RawGroup>> classes;
  std::vector<KeptObject> kept_objects;
  // Kept objects filed in the named-object dictionary: entry name as written, handle.
  std::vector<std::pair<std::string, Handle>> named_objects;
  // Every group of the file's ACDSDATA section.
  std::vector<RawGroup> acdsdata;
  // Links and extras of entities by handle (table and block records keep
  // theirs in record_extras).
  std::map<Handle, RetainedRecordData> entity_links;
  // (table type name, record name upper-cased and trimmed) -> record.
  std::map<std::pair<std::string, std::string>, SymbolRecordRef> record_extras;
  // Records that kept groups refer to by handle: (kind, upper-cased name).
  std::map<Handle, SymbolName> referenced_records;
  // Upper-cased names of the file's CLASS records (500 + position = class
  // number), kept when the file has proxy records.
  std::vector<std::string> class_names;
  // Further records of the file by handle; allocate_handle treats them as used.
  std::map<Handle, SymbolName> record_handles;
  std::vector<RawGroup> class_groups;
  // The file's $ACADVER value, kept with the other content.
  std::optional<std::string> acad_version;
  // The names of the file's registered applications (APPID records).
  std::vector<std::string> app_ids;
  // Every CLASS record is kept, so a position in classes gives the class number.
  bool all_classes = false;

  friend bool operator==(const ObjectsPart&, const ObjectsPart&) = default;
};

// ---------------------------------------------------------------------------
// Spaces and edits

// Model space, or the paper space of a named layout.
struct Space {
  std::optional<std::string> layout;  // none: model space

  static Space model() { return {}; }
  static Space paper(std::string name) { return {std::move(name)}; }
  bool is_model() const { return !layout.has_value(); }

  friend bool operator==(const Space&, const Space&) = default;
};

// "Model" or "Paper(\"name\")".
std::string debug_string(const Space& space);

// The failure of the drawing's edit operations.
struct EditError {
  enum class Kind : std::uint8_t { NoSuchLayer, NoSuchBlock, NoSuchEntity, Message };
  Kind kind = Kind::Message;
  std::string text;  // layer name, block name or message
  Handle handle;     // NoSuchEntity

  static EditError no_such_layer(std::string name) { return {Kind::NoSuchLayer, std::move(name), {}}; }
  static EditError no_such_block(std::string name) { return {Kind::NoSuchBlock, std::move(name), {}}; }
  static EditError no_such_entity(Handle handle) { return {Kind::NoSuchEntity, {}, handle}; }
  static EditError message(std::string text) { return {Kind::Message, std::move(text), {}}; }

  // "no such layer `x`", "no such block `x`", "no such entity Handle(26)" or the text.
  std::string to_string() const;

  friend bool operator==(const EditError&, const EditError&) = default;
};

// A value or an EditError.
template <typename T>
using EditResult = std::variant<T, EditError>;

// A record the import kept whole from its source.
struct SourceRecord {
  std::vector<std::string> texts;
  std::vector<Entity> entities;
  std::optional<std::string> note;
  friend bool operator==(const SourceRecord&, const SourceRecord&) = default;
};

// ---------------------------------------------------------------------------
// Drawing

struct Drawing {
  HeaderVars header;
  std::shared_ptr<const ObjectsPart> objects = std::make_shared<const ObjectsPart>();
  NameTable<Layer> layers;
  NameTable<Linetype> linetypes;
  NameTable<TextStyle> text_styles;
  NameTable<DimStyle> dim_styles;
  std::vector<MleaderStyle> mleader_styles;
  std::vector<TableStyle> table_styles;
  std::vector<MlineStyle> mline_styles;
  BlockTable blocks;
  ObjectStore model;
  std::optional<PageSetup> model_page_setup;
  NameTable<Layout> layouts;
  std::optional<std::string> active_layout;
  std::vector<NamedView> views;
  std::vector<std::pair<std::string, std::string>> dictionary_texts;
  std::vector<NamedUcs> ucs_table;
  std::vector<LayerState> layer_states;
  std::vector<PlotStyleTable> plot_style_tables;
  // Constraints, then parameters and parametric settings, from the program's
  // constraints payload (VORN_CONSTRAINTS); each replaced whole by the import.
  std::vector<Constraint> constraints;
  Parametric parametric;
  std::vector<AnnoScale> annotation_scales;
  std::uint64_t handle_seed = 256;
  std::set<Handle> reserved_handles;  // handles of 0xFFFFFFFF00000000 and above the file uses
  std::set<Handle> hidden_handles;    // records scene building does not draw
  std::vector<NamedUcs> viewport_ucs;
  std::vector<std::string> notices;
  std::optional<SourceRecord> source_record;
  std::map<std::string, std::uint64_t> left_out_counts;
  bool partial = false;
  // Pictures of raster images by key; the value's form belongs to whoever fills it.
  std::shared_ptr<const std::map<std::string, std::shared_ptr<const void>>> images =
      std::make_shared<const std::map<std::string, std::shared_ptr<const void>>>();
  std::map<std::string, std::shared_ptr<const void>> underlay_pages;
  std::map<std::string, std::string> properties;
  std::optional<std::string> date_text;
  std::map<std::pair<Handle, std::string>, std::string> field_values;
  std::vector<std::string> extra_texts;
  std::vector<Group> groups;
  // Layer names in the order the file's LAYER table lists them.
  std::vector<std::string> layer_order;
  // The named tiled-viewport configurations of the VPORT table.
  std::vector<ViewportConfig> viewport_configs;

  // Defined in drawing.cpp: a drawing has dozens of containers, and their copy
  // and move code would otherwise be generated again in every file that uses one.
  Drawing();
  Drawing(const Drawing&);
  Drawing(Drawing&&) noexcept;
  Drawing& operator=(const Drawing&);
  Drawing& operator=(Drawing&&) noexcept;
  ~Drawing();

  // The default drawings (built with the standard styles and scales).
  static Drawing new_default();
  static Drawing new_metric_default();

  // Copy-on-write access to the kept objects.
  ObjectsPart& objects_mut();

  // Table look-ups by name, ASCII letter case ignored; the first record of a name wins.
  const Layout* layout_by_name(std::string_view name) const { return layouts.find(name); }
  std::optional<std::size_t> layer_index(std::string_view name) const { return layers.find_index(name); }
  const Linetype* linetype_by_name(std::string_view name) const { return linetypes.find(name); }
  const DimStyle* dim_style_by_name(std::string_view name) const { return dim_styles.find(name); }

  // An owned copy of the plot-style table in force: none for an empty name or
  // "none" (any case); the drawing's own table of that name (ASCII case
  // ignored) hides a built-in one.
  std::optional<PlotStyleTable> plot_style_table(std::string_view name) const;
  // The drawing's table names, then each built-in name not already listed.
  std::vector<std::string> plot_style_table_names() const;

  // The record in model space, else in the first layout (table order) that holds it.
  SharedEntity find_object(Handle handle) const;
  // The space whose shard index holds the handle (model first, then layouts).
  std::optional<Space> space_of_handle(Handle handle) const;
  // The position of the first layout (table order) whose store holds the
  // handle. With many layouts the answer comes from an index of their
  // records, built on the first call and kept with the layout table.
  std::optional<std::size_t> layout_holding(Handle handle) const;
  // The store of a space; a paper space is matched by its exact layout name.
  ObjectStore* space_store_mut(const Space& space);
  // Applies a change to a record of model space or a layout.
  template <typename Change>
  std::optional<EditError> modify_object(Handle handle, Change&& change) {
    ObjectStore* store = store_holding(handle);
    if (store == nullptr || !store->modify_record(handle, std::forward<Change>(change)))
      return EditError::no_such_entity(handle);
    return std::nullopt;
  }
  // The first free handle from handle_seed on (see the .cpp); does not change
  // the drawing: callers advance the seed with advance_handle_seed.
  Handle allocate_handle() const;
  // handle_seed = handle + 1, or 0xFFFFFFFF00000000 after the last handle.
  void advance_handle_seed(Handle allocated);
  // Allocates a handle, ensures the layer and inserts the record into a space.
  EditResult<Handle> add_object_with_new_handle(const Space& space, EntityCommon common, EntityKind kind);
  // Appends Layer::named(name) when no layer matches the name; true when added.
  bool ensure_layer(std::string_view name);

  // True when `handle` names a record in any store, in the kept records by
  // handle, or in the reserved set.
  bool handle_in_use(Handle handle) const;

 private:
  ObjectStore* store_holding(Handle handle);
};

}  // namespace vorn::doc
