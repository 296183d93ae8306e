/*
 * Joins old-style polylines with vertices, faces and SEQEND handles that were decoded apart from
 * them. Merging moves each chunk's lists into containers that look pieces up by owner handle;
 * attaching then takes one owner's children out, sorts them and copies them into whichever
 * polyline type the entity holds. Attaching sees only what has been merged so far, so the merges
 * have to come first.
 */
#include "io/dwg/polyline_staging.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace kestrand {

std::uint64_t staged_handle(const StagedVertex& vertex) {
  return std::visit([](const auto& v) { return v.handle; }, vertex);
}

// Appending keeps one owner's children in merge order and, within a chunk, in record order, which
// is the order left standing when neither a list nor links apply. For SEQEND handles and vertex
// lists, a later entry for the same owner replaces the earlier one.
void PolylineAssembly::merge(PolylineStaging&& chunk) {
  for (auto& entry : chunk.pending_polylines) pending_.push_back(std::move(entry));
  for (auto& [owner, child] : chunk.vertices_by_owner) vertices_by_owner_[owner].push_back(std::move(child));
  for (const auto& [owner, seqend] : chunk.seqend_by_owner) seqend_by_owner_.insert_or_assign(owner, seqend);
  for (auto& [owner, handles] : chunk.polyline_vertex_handles) polyline_vertex_handles_.insert_or_assign(owner, std::move(handles));
  chunk = PolylineStaging{};
}

namespace {

// Sorts behind every real position, so children without a place go to the end.
constexpr std::uint64_t kUnplaced = std::numeric_limits<std::uint64_t>::max();

// Positions from the next-entity links: one chain from the only head through
// every child, or nothing.
bool positions_from_links(const std::vector<StagedVertex>& children,
                          const std::unordered_map<std::uint64_t, std::uint64_t>& links,
                          std::unordered_map<std::uint64_t, std::uint64_t>& positions) {
  std::unordered_set<std::uint64_t> members;
  members.reserve(children.size());
  for (const StagedVertex& child : children) {
    const std::uint64_t handle = staged_handle(child);
    // A zero or repeated handle cannot identify one place in a chain, so the links are given up.
    if (handle == 0 || !members.insert(handle).second) return false;
  }
  // Handles that a child links to; links leading out of this set of children do not count.
  std::unordered_set<std::uint64_t> targets;
  for (const StagedVertex& child : children) {
    const auto it = links.find(staged_handle(child));
    if (it != links.end() && members.count(it->second)) targets.insert(it->second);
  }
  std::uint64_t head = 0;
  if (children.size() == 1) {
    head = staged_handle(children.front());
  } else {
    // The first child that no sibling links to is the head. A second head needs no check here:
    // with 10→11 and 12→11 the walk from 10 places two of three children, and the size test at the
    // end refuses the result.
    for (const StagedVertex& child : children) {
      if (!targets.count(staged_handle(child))) {
        head = staged_handle(child);
        break;
      }
    }
    if (head == 0) return false;  // a closed cycle has no head
  }
  std::uint64_t at = head;
  for (std::uint64_t next_position = 0;; ++next_position) {
    // The insertion fails on a handle that already has a position, which ends the walk when the
    // links run back into the chain.
    if (!positions.emplace(at, next_position).second) break;
    const auto it = links.find(at);
    if (it == links.end() || !members.count(it->second)) break;
    at = it->second;
  }
  // On failure `positions` may be partly filled; the caller then returns without using it.
  return positions.size() == children.size();
}

}  // namespace

void order_staged_children(std::vector<StagedVertex>& children, const std::vector<std::uint64_t>* listed,
                           const std::unordered_map<std::uint64_t, std::uint64_t>& links) {
  if (children.size() < 2) return;
  std::unordered_map<std::uint64_t, std::uint64_t> positions;
  if (listed && !listed->empty()) {
    positions.reserve(listed->size());
    // A handle listed twice keeps its first position.
    for (std::size_t i = 0; i < listed->size(); ++i) positions.emplace((*listed)[i], i);
  } else if (links.empty() || !positions_from_links(children, links, positions)) {
    return;
  }
  const auto position_of = [&](const StagedVertex& child) {
    const auto it = positions.find(staged_handle(child));
    return it == positions.end() ? kUnplaced : it->second;
  };
  // Stability matters because all unlisted children compare equal and must keep their decode
  // order. With the list 7, 5 and children 5, 9, 7 the result is 7, 5, 9.
  std::stable_sort(children.begin(), children.end(),
                   [&](const StagedVertex& a, const StagedVertex& b) { return position_of(a) < position_of(b); });
}

void PolylineAssembly::attach(std::uint64_t handle, CadEntity& entity,
                              const std::unordered_map<std::uint64_t, std::uint64_t>& links) {
  // Without staged children the entity is left exactly as decoded, and a polyface mesh gets no
  // SEQEND handle here either.
  const auto found = vertices_by_owner_.find(handle);
  if (found == vertices_by_owner_.end()) return;
  std::vector<StagedVertex> children = std::move(found->second);
  vertices_by_owner_.erase(found);
  const auto listed = polyline_vertex_handles_.find(handle);
  order_staged_children(children, listed == polyline_vertex_handles_.end() ? nullptr : &listed->second, links);

  if (auto* polyline = entity.get_if<Polyline2D>()) {
    polyline->vertices.clear();
    polyline->vertices.reserve(children.size());
    for (StagedVertex& child : children) {
      // A child of a form this polyline type does not take is skipped; the other branches do the
      // same.
      if (auto* v = std::get_if<staged::Vertex2D>(&child)) polyline->vertices.push_back(v->vertex);
    }
  } else if (auto* polyline3d = entity.get_if<Polyline3D>()) {
    polyline3d->vertices.clear();
    polyline3d->vertices.reserve(children.size());
    for (StagedVertex& child : children) {
      if (auto* v = std::get_if<staged::Vertex>(&child)) {
        Vertex3D vertex;
        vertex.handle = v->handle;
        vertex.location = v->location;
        vertex.flags = static_cast<std::int16_t>(v->flags);
        polyline3d->vertices.push_back(std::move(vertex));
      }
    }
  } else if (auto* pface = entity.get_if<PolyfaceMesh>()) {
    pface->vertices.clear();
    pface->faces.clear();
    for (StagedVertex& child : children) {
      if (auto* v = std::get_if<staged::Vertex>(&child)) {
        PolyfaceVertex vertex;
        vertex.common = std::move(v->common);
        vertex.location = v->location;
        // Bit 0x04 is cleared and the other bits stay, so 0xC4 becomes 0xC0.
        vertex.flags = static_cast<std::int16_t>(v->flags & ~0x04);
        pface->vertices.push_back(std::move(vertex));
      } else if (auto* f = std::get_if<FaceRecord>(&child)) {
        PolyfaceFaceRecord face;
        face.common = std::move(f->common);
        face.vertex_indices = f->vertex_indices;
        pface->faces.push_back(std::move(face));
      }
    }
    if (const std::uint64_t* seqend = seqend_of(handle)) pface->seqend_handle = *seqend;
  } else if (auto* mesh = entity.get_if<PolygonMesh>()) {
    mesh->vertices.clear();
    mesh->vertices.reserve(children.size());
    for (StagedVertex& child : children) {
      if (auto* v = std::get_if<staged::Vertex>(&child)) {
        MeshVertex vertex;
        // A mesh vertex takes over the handle and location; the staged common data and flags are
        // not carried along.
        vertex.common.handle = v->handle;
        vertex.location = v->location;
        mesh->vertices.push_back(std::move(vertex));
      }
    }
  }
}

}  // namespace kestrand
