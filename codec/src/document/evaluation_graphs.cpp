// Document services: evaluation graphs of solid histories.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "document/cad_document.h"
#include "document/new_document.h"
#include "tables/name_key.h"

namespace kestrand {

const std::optional<uint64_t>* history_handle_of(const CadEntity& entity) {
  if (const auto* solid = entity.get_if<Solid3D>()) return &solid->history_handle;
  if (const auto* region = entity.get_if<Region>()) return &region->history_handle;
  if (const auto* body = entity.get_if<Body>()) return &body->history_handle;
  if (const auto* surface = entity.get_if<Surface>()) return &surface->history_handle;
  return nullptr;
}

namespace {

// A node's id: its expression id when 1 or more, else its history id; the
// empty node kind has none.
std::optional<int32_t> node_id(const ShHistoryNode& node) {
  if (node.node_kind == 0) return std::nullopt;
  return node.expression_id >= 1 ? node.expression_id : node.history_id;
}

const BlockEvaluationObject* as_solid_history(const ObjectMap& objects, uint64_t handle) {
  const auto* object = objects.find_as<BlockEvaluationObject>(handle);
  if (object == nullptr || object->sub_kind != BlockEvaluationObject::kShHistory || !object->history) return nullptr;
  return object;
}

}  // namespace

namespace {

// The owners a history node's chain passes through, as the membership test
// walks it: the node's own owner, then up to 16 further owner look-ups, each
// stopping at a missing record, owner 0 or a record that owns itself.
template <typename OwnerOf>
std::vector<uint64_t> owner_chain(uint64_t first_owner, OwnerOf&& owner_of) {
  std::vector<uint64_t> chain{first_owner};
  uint64_t current = first_owner;
  for (int step = 0; step < 16; ++step) {
    auto owner = owner_of(current);
    if (!owner || *owner == 0 || *owner == current) break;
    chain.push_back(*owner);
    current = *owner;
  }
  return chain;
}

bool is_history_node(const CadObject& object) {
  const auto* evaluation = object.as<BlockEvaluationObject>();
  return evaluation != nullptr && evaluation->sub_kind == BlockEvaluationObject::kShHistoryNode &&
         evaluation->history_node;
}

}  // namespace

std::optional<SolidHistoryView> CadDocument::solid_history_view(uint64_t entity_handle,
                                                                HistoryNodeIndex* index) const {
  const CadEntity* found = entity(entity_handle);
  if (found == nullptr) return std::nullopt;
  const std::optional<uint64_t>* history_handle = history_handle_of(*found);
  if (history_handle == nullptr || !history_handle->has_value() || **history_handle == 0) return std::nullopt;
  const uint64_t history = **history_handle;
  const BlockEvaluationObject* history_object = as_solid_history(objects, history);
  if (history_object == nullptr) return std::nullopt;

  struct Collected {
    uint64_t handle;
    const ShHistoryNode* node;
  };
  const auto owner_of = [this](uint64_t handle) { return object_owner(handle); };
  std::vector<Collected> collected;
  if (index != nullptr) {
    if (!index->filled) {
      // Every node under each solid history its chain reaches, once.
      index->nodes.clear();
      index->open_ends.clear();
      for (const auto& [key, object] : objects) {
        if (!is_history_node(object)) continue;
        std::vector<uint64_t> reached =
            owner_chain(object.as<BlockEvaluationObject>()->common.owner, owner_of);
        // A chain cut short by a missing record goes on once a record takes
        // that handle, so such a handle is kept to tell when to fill anew.
        if (reached.size() <= 16 && !owner_of(reached.back())) index->open_ends.insert(reached.back());
        std::sort(reached.begin(), reached.end());
        reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
        for (const uint64_t owner : reached)
          if (as_solid_history(objects, owner) != nullptr) index->nodes[owner].push_back(key);
      }
      index->filled = true;
    }
    if (const auto it = index->nodes.find(history); it != index->nodes.end()) {
      for (const uint64_t key : it->second) {
        const CadObject* object = objects.find(key);
        if (object != nullptr && is_history_node(*object))
          collected.push_back({key, &*object->as<BlockEvaluationObject>()->history_node});
      }
    }
  } else {
    for (const auto& [key, object] : objects) {
      if (!is_history_node(object)) continue;
      const std::vector<uint64_t> reached =
          owner_chain(object.as<BlockEvaluationObject>()->common.owner, owner_of);
      if (std::find(reached.begin(), reached.end(), history) != reached.end())
        collected.push_back({key, &*object.as<BlockEvaluationObject>()->history_node});
    }
  }
  std::sort(collected.begin(), collected.end(), [](const Collected& a, const Collected& b) {
    bool a_empty = a.node->node_kind == 0;
    bool b_empty = b.node->node_kind == 0;
    if (a_empty != b_empty) return b_empty;
    if (!a_empty && a.node->history_id != b.node->history_id) return a.node->history_id < b.node->history_id;
    return a.handle < b.handle;
  });
  SolidHistoryView view;
  view.history = history;
  view.graph = history_object->history->graph;
  const auto* graph = objects.find_as<BlockEvaluationObject>(view.graph);
  view.graph_exists = graph != nullptr && graph->sub_kind == BlockEvaluationObject::kEvaluationGraph;
  for (const Collected& c : collected) view.nodes.push_back(c.handle);
  return view;
}

std::optional<std::vector<BlockEvaluationObject>> CadDocument::order_history_nodes(
    uint64_t entity_handle, HistoryNodeIndex* index) const {
  auto view = solid_history_view(entity_handle, index);
  if (!view) return std::nullopt;
  const BlockEvaluationObject* history = as_solid_history(objects, view->history);
  if (history == nullptr) return std::nullopt;
  const int32_t head_id = history->history->number_92;

  // The nodes by id, indexed once: a search of all nodes at every step of the
  // walk would grow with the square of a long history. A null entry marks an
  // id that more than one node has.
  std::unordered_map<int32_t, const BlockEvaluationObject*> by_id;
  by_id.reserve(view->nodes.size());
  for (uint64_t handle : view->nodes) {
    const BlockEvaluationObject* node = history_node(handle);
    if (node == nullptr) continue;
    const std::optional<int32_t> id = node_id(*node->history_node);
    if (!id) continue;
    auto [it, added] = by_id.emplace(*id, node);
    if (!added) it->second = nullptr;
  }
  // The only node with this id, or null when there is none or more than one.
  auto unique_with_id = [&by_id](int32_t id) -> const BlockEvaluationObject* {
    const auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : it->second;
  };
  const BlockEvaluationObject* current = unique_with_id(head_id);
  if (current == nullptr) return std::nullopt;
  std::unordered_set<int32_t> seen;
  std::vector<BlockEvaluationObject> chain;
  while (true) {
    std::optional<int32_t> id = node_id(*current->history_node);
    if (!id || *id < 1 || !seen.insert(*id).second) return std::nullopt;
    chain.push_back(*current);
    int32_t link = current->history_node->value.id;
    if (link <= 0) break;
    current = unique_with_id(link);
    if (current == nullptr) return std::nullopt;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::optional<SolidHistoryView> CadDocument::ensure_history_evaluation_graph(uint64_t entity_handle,
                                                                             HistoryNodeIndex* index) {
  auto view = solid_history_view(entity_handle, index);
  if (!view) return std::nullopt;
  if (view->graph_exists) return view;
  auto chain = order_history_nodes(entity_handle, index);
  if (!chain || chain->size() != view->nodes.size()) return std::nullopt;
  // The first handle of the sorted list for each id, found once.
  std::unordered_map<int32_t, uint64_t> first_with_id;
  first_with_id.reserve(view->nodes.size());
  for (uint64_t handle : view->nodes) {
    const BlockEvaluationObject* candidate = history_node(handle);
    if (candidate == nullptr) continue;
    if (const std::optional<int32_t> id = node_id(*candidate->history_node))
      first_with_id.emplace(*id, handle);
  }
  std::vector<uint64_t> handles;
  handles.reserve(chain->size());
  for (const BlockEvaluationObject& node : *chain) {
    const std::optional<int32_t> id = node_id(*node.history_node);
    const auto match = id ? first_with_id.find(*id) : first_with_id.end();
    if (match == first_with_id.end()) return std::nullopt;
    handles.push_back(match->second);
  }

  const uint64_t graph_handle = take_handle();
  const auto n = static_cast<int32_t>(handles.size());
  EvalGraph graph;
  for (int32_t i = 0; i < n; ++i) {
    EvalGraphNode node;
    node.handle = handles[static_cast<size_t>(i)];
    node.in_edges[0] = node.in_edges[1] = i - 1;
    node.out_edges[0] = node.out_edges[1] = i == n - 1 ? -1 : i;
    node.index = i;
    node.flags = 32;
    node.next = i + 1;
    graph.nodes.push_back(node);
  }
  for (int32_t i = 0; i + 1 < n; ++i) {
    EvalGraphEdge edge;
    edge.index = i;
    edge.from = i;
    edge.to = i + 1;
    graph.edges.push_back(edge);
  }
  graph.counter_96 = n;
  graph.counter_97 = n;
  if (!classes.contains("ACAD_EVALUATION_GRAPH")) {
    insert_class(classes, DxfClass::make("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph"));
  }
  BlockEvaluationObject object = BlockEvaluationObject::make("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph");
  object.sub_kind = BlockEvaluationObject::kEvaluationGraph;
  object.graph = std::move(graph);
  object.common.handle = graph_handle;
  object.common.owner = view->history;
  // An object the graph displaces may have been on some node's owner chain,
  // and a chain that stopped at the new handle now goes on through the graph.
  const bool displaced = objects.insert(graph_handle, std::move(object)).has_value();
  if (index != nullptr && (displaced || index->open_ends.contains(graph_handle))) index->filled = false;
  if (auto* history = objects.find_mut_as<BlockEvaluationObject>(view->history);
      history != nullptr && history->sub_kind == BlockEvaluationObject::kShHistory && history->history) {
    history->history->graph = graph_handle;
    history->history->number_92 = n;
  }
  return solid_history_view(entity_handle, index);
}

}  // namespace kestrand
