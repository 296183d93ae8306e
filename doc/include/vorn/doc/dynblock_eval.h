// Evaluation of dynamic block references: the values and pending changes of
// one evaluation, the geometric and array actions, the anonymous "*U" block
// that shows a reference in its stored state, and the drawing-wide driver that
// brings every dynamic block reference of a freshly imported drawing to its
// stored state. Errors are full English sentences; the driver drops them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/drawing.h"
#include "vorn/doc/dynblock_graph.h"
#include "vorn/doc/dynblock_properties.h"
#include "vorn/geom/affine.h"

namespace vorn::doc {

// The value of one parameter node (text, point, point pair or flip). A value
// of a state byte alone has no variant: neither stored nor definition values
// ever take that form, so the stages could only pass it through unchanged.
using DynValue = RepresentationValue;
using DynValueMap = std::map<std::int32_t, DynValue>;

// One change recorded for one entity, applied later in recording order.
struct PendingTransform {
  struct Move {
    double dx = 0.0;
    double dy = 0.0;
    // None: the whole entity moves; else only the listed points move.
    std::optional<std::vector<std::int32_t>> points;
    friend bool operator==(const Move&, const Move&) = default;
  };
  std::variant<Move, geom::Affine2> change;

  static PendingTransform move(double dx, double dy) { return {Move{dx, dy, std::nullopt}}; }
  static PendingTransform move(double dx, double dy, std::optional<std::vector<std::int32_t>> points) {
    return {Move{dx, dy, std::move(points)}};
  }
  static PendingTransform affine(const geom::Affine2& m) { return {m}; }
  friend bool operator==(const PendingTransform&, const PendingTransform&) = default;
};

struct HandleHash {
  std::size_t operator()(Handle h) const noexcept {
    return static_cast<std::size_t>(h.value * 0x9E3779B97F4A7C15ull ^ (h.value >> 29));
  }
};
template <typename T>
using HandleMap = std::unordered_map<Handle, T, HandleHash>;
using HandleSet = std::unordered_set<Handle, HandleHash>;

// The state of one evaluation.
struct DynEvalContext {
  DynBlockGraph graph;
  SharedBlock block;  // the dynamic block's definition
  DynValueMap definition_overrides;
  DynValueMap stored_values;
  DynValueMap evaluated_values;
  HandleMap<std::int32_t> parameter_handles;  // parameter object -> node id
  HandleMap<Handle> entity_keys;              // definition entity -> entity of the reference's block
  HandleSet flipped_in_definition;
  HandleMap<std::vector<PendingTransform>> pending;
  // Node id -> position in graph.parameters (index_parameters), built with the
  // graph; a context without it finds its nodes by a scan.
  ParameterIndex parameter_index;
};

// The block-representation tag of an entity's extended data ("AcDbBlockRepETag",
// group 1071), or none.
std::optional<std::int64_t> block_representation_etag(std::span<const RawGroup> groups);

// The first parameter node of an id, through the context's index.
const DynParameter* context_parameter(const DynEvalContext& context, std::int32_t id);
// The definition value of a node (dynblock_node_value with definition_overrides).
std::optional<DynValue> definition_value(const DynEvalContext& context, std::int32_t id);
// The value in evaluated_values, else the definition value.
std::optional<DynValue> evaluated_node_value(const DynEvalContext& context, std::int32_t id);
// The value in stored_values, else the definition value.
std::optional<DynValue> stored_or_definition_value(const DynEvalContext& context, std::int32_t id);

// Whether a point lies in a stretch frame (fewer than two points: always; two:
// the box they span; more: the closed polygon, its edges included).
bool point_in_frame(std::span<const Vec2> frame, double x, double y);
// Indices (from `first`) of the points inside the frame, in point order.
std::vector<std::int32_t> frame_point_indices(std::span<const Vec2> frame, std::span<const Vec2> points,
                                              std::uint32_t first = 0);

// Applies a transform to a single-line text, keeping it readable when the
// transform mirrors it.
void apply_action_transform(Text& text, const geom::Affine2& m);

// Move, stretch, polar stretch, scale, rotate and flip: new parameter values
// and pending transforms. Only a scale action fails.
Result<void> apply_scale_stretch_action(DynEvalContext& context, const DynAction& action);

// Entity key -> copy offsets of every entity an array action selects.
using ArrayOffsets = HandleMap<std::vector<Vec2>>;
inline constexpr std::uint64_t kMaxArrayCopies = 100000;
Result<ArrayOffsets> apply_array_actions(DynEvalContext& context);

// Gives a dynamic block a block-record handle of its own in the kept records.
Handle register_block_record(Drawing& drawing, std::string_view block_name);

// ---------------------------------------------------------------------------
// Associative hatch snapping

struct GridVertex {
  double x = 0.0;
  double y = 0.0;
  Handle owner;
  std::uint64_t index = 0;
};

struct VertexGrid {
  struct KeyHash {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const noexcept {
      const auto a = static_cast<std::uint64_t>(k.first);
      const auto b = static_cast<std::uint64_t>(k.second);
      return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ull) ^ (b + 0x632BE59BD9B4E019ull + (a << 6)));
    }
  };
  double cell = 1e-9;
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<GridVertex>, KeyHash> cells;

  // Tolerance 1e-9 x max(1, largest finite |x| or |y|); vertices with finite
  // coordinates are filed into their cells.
  static VertexGrid build(std::span<const GridVertex> vertices);
  std::pair<std::int64_t, std::int64_t> key_of(double x, double y) const;
  std::vector<const std::vector<GridVertex>*> neighbour_cells(std::int64_t column, std::int64_t row) const;
  // Owner and index of the nearest vertex within the tolerance; none when the
  // neighbourhood holds more than 16 vertices.
  std::optional<std::pair<Handle, std::uint64_t>> nearest(double x, double y) const;
};

// The points of an entity's vertex list with index in [first, last): a LINE's
// two ends, a flat LWPOLYLINE's vertices; empty for other entities.
std::vector<Vec2> entity_vertex_points(const Entity& entity, std::size_t first, std::size_t last);
std::optional<Vec2> lookup_block_records(const LwVertex& vertex, const VertexGrid& grid,
                                         const HandleMap<Handle>& handle_map, const ObjectStore& entities);
std::optional<std::vector<Vec2>> collect_snapped_vertices(std::span<const LwVertex> path, const VertexGrid& grid,
                                                          const HandleMap<Handle>& handle_map,
                                                          const ObjectStore& entities);

// ---------------------------------------------------------------------------
// The evaluation pass

// State that lives for one pass over a drawing and keeps the pass linear:
// the kept-object index, graphs already read, the next "*U" number, the
// block-name use counts, a handle allocator and the drawing-wide budget of
// new records.
class DynEvalSession {
 public:
  // Budget of records (entity copies and array copies) the evaluations of one
  // drawing may create.
  static constexpr std::uint64_t kRecordBudget = 4'000'000;

  explicit DynEvalSession(const Drawing& drawing, std::uint64_t record_budget = kRecordBudget);
  ~DynEvalSession();
  DynEvalSession(const DynEvalSession&) = delete;
  DynEvalSession& operator=(const DynEvalSession&) = delete;

  const RetainedObjectIndex& index() const;
  // The record of a handle in model space, else in the first layout (list
  // order) that holds it; null when none does.
  SharedEntity find_in_spaces(const Drawing& drawing, Handle handle) const;
  // The store that record comes from (model space or that layout), for a
  // change to it; null when none holds the handle.
  ObjectStore* store_holding(Drawing& drawing, Handle handle) const;
  // The graph of a block name (read once per name and kept; names of
  // anonymous blocks are read again every time); null when there is none.
  std::shared_ptr<const DynBlockGraph> graph(const Drawing& drawing, std::string_view block_name);
  // The lowest "*U" number no block has (ignoring ASCII case), found in
  // amortised constant time over the pass; none after 1,000,001.
  std::optional<std::string> next_anonymous_name(const Drawing& drawing);
  // A block of that name left the table: a "*U" number becomes free again.
  void block_removed(std::string_view name);
  // The first free handle at or after the seed; advances the seed.
  Handle take_handle(Drawing& drawing);
  // The kept block-record handle of a dynamic block (the first "BLOCK_RECORD"
  // of that upper-case name in handle order), registered when there is none.
  Handle dynamic_block_record(Drawing& drawing, std::string_view block_name);

  // Block-name use counts (names ASCII-lower-cased) over every INSERT of the drawing.
  void count_uses(const ObjectStore& store, std::int64_t delta);
  void rename_use(std::string_view from, std::string_view to);
  bool name_in_use(std::string_view name) const;

  bool reserve_records(std::uint64_t count);
  bool budget_spent() const { return m_budget_spent; }
  std::uint64_t record_budget() const { return m_record_budget; }

 private:
  // The first layout (list order) whose store holds the handle.
  std::optional<std::size_t> layout_of(const Drawing& drawing, Handle handle) const;

  struct State;
  std::unique_ptr<State> m_state;
  std::uint64_t m_record_budget;
  std::uint64_t m_records_used = 0;
  bool m_budget_spent = false;
};

// Empties a previous anonymous block that nothing uses any more, with its kept
// records. With a session, its use counts answer the use check: the same answer
// as the scan of every store, without rescanning the drawing per reference.
void release_anonymous_block(Drawing& drawing, std::string_view name, DynEvalSession* session = nullptr);
// True when some INSERT of the chunks names the block (ASCII case ignored).
bool block_name_in_use(const ObjectStore::ChunkList& chunks, std::string_view name);

// Evaluates one reference to the state its stored values describe.
Result<void> evaluate_dynamic_reference(Drawing& drawing, Handle handle, std::string_view block_name,
                                        const DynValueMap& definition_overrides, const DynValueMap& stored_values,
                                        DynEvalSession* session = nullptr);
// True: evaluated; false: nothing to evaluate; an error sentence otherwise.
Result<bool> evaluate_dynamic_reference_by_handle(Drawing& drawing, Handle handle, DynEvalSession* session = nullptr);

inline constexpr std::uint64_t kMaxDynamicEvaluations = 10000;
// Brings every dynamic block reference of model space and the layouts to its
// stored state; returns how many were evaluated. When the drawing-wide record
// budget runs out, the drawing gets a notice and later references keep their
// state.
std::uint64_t evaluate_dynamic_blocks(Drawing& drawing, std::uint64_t record_budget = DynEvalSession::kRecordBudget);
// "{} dynamic block reference(s) evaluated to their current state", or none for 0.
std::optional<std::string> dynamic_blocks_notice(std::uint64_t count);

}  // namespace vorn::doc
