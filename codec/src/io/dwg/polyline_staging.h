// The pieces of old-style polylines as the record decoder leaves them: the
// POLYLINE records, their VERTEX and face records and the SEQEND records land
// in any chunk and are decoded in any order, so each piece is staged under the
// handle of its owner and the document builder joins them after every chunk is
// committed.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {

// The staged vertex forms live in a namespace of their own because
// `Vertex2D` already names the 2-D vertex of a polyline entity.
namespace staged {

// A VERTEX_2D: the vertex fields only; the record's common data is not kept.
struct Vertex2D {
  std::uint64_t handle = 0;
  kestrand::Vertex2D vertex;
};

// A VERTEX_3D, VERTEX_MESH or VERTEX_PFACE with the record's common data.
struct Vertex {
  CadEntityCommon common;
  std::uint64_t handle = 0;
  Vector3 location;
  std::uint8_t flags = 0;
};

}  // namespace staged

// A VERTEX_PFACE_FACE with the record's common data.
struct FaceRecord {
  CadEntityCommon common;
  std::uint64_t handle = 0;
  std::array<std::int16_t, 4> vertex_indices{};
};

using StagedVertex = std::variant<staged::Vertex2D, staged::Vertex, FaceRecord>;

std::uint64_t staged_handle(const StagedVertex& vertex);

// The most vertex handles one polyline record may list.
inline constexpr std::int64_t kMaxPolylineVertexHandles = 16'777'216;

// What one chunk stages, in record order. Plain lists, so that a failed record's
// pieces are dropped by cutting the lists back.
struct PolylineStaging {
  std::vector<std::pair<std::uint64_t, CadEntity>> pending_polylines;   // (polyline handle, entity)
  std::vector<std::pair<std::uint64_t, StagedVertex>> vertices_by_owner;  // (owner handle, child)
  std::vector<std::pair<std::uint64_t, std::uint64_t>> seqend_by_owner;   // (owner handle, SEQEND handle)
  std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> polyline_vertex_handles;  // (polyline, listed children)

  struct Mark {
    std::size_t pending = 0, vertices = 0, seqends = 0, vertex_handles = 0;
  };
  Mark mark() const {
    return {pending_polylines.size(), vertices_by_owner.size(), seqend_by_owner.size(), polyline_vertex_handles.size()};
  }
  void roll_back(const Mark& at) {
    pending_polylines.resize(at.pending);
    vertices_by_owner.resize(at.vertices);
    seqend_by_owner.resize(at.seqends);
    polyline_vertex_handles.resize(at.vertex_handles);
  }
};

// A decoded polyline waits under its own handle for its vertices and SEQEND.
inline void push_pending_polyline(PolylineStaging& staging, std::uint64_t handle, CadEntity entity) {
  staging.pending_polylines.emplace_back(handle, std::move(entity));
}

// A vertex or face record joins its owner's children in decode order.
inline void push_staged_vertex(std::vector<std::pair<std::uint64_t, StagedVertex>>& vertices_by_owner,
                               std::uint64_t owner, StagedVertex vertex) {
  vertices_by_owner.emplace_back(owner, std::move(vertex));
}

// The builder's side: every chunk's staging merged in chunk order.
class PolylineAssembly {
 public:
  void merge(PolylineStaging&& chunk);

  // Joins every pending polyline with its children (ordered by the polyline's
  // vertex-handle list, else by the next-entity links, else in decode order)
  // and hands the finished polylines to `store` in pending order. Children of
  // owners that are no pending polyline are dropped.
  template <class Store>
  void finish(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& next_links, Store&& store) {
    std::unordered_map<std::uint64_t, std::uint64_t> links;
    if (pending_.size() != 0 && !next_links.empty()) {
      links.reserve(next_links.size());
      for (const auto& [from, to] : next_links) links.insert_or_assign(from, to);
    }
    for (auto& [handle, entity] : pending_) {
      attach(handle, entity, links);
      store(std::move(entity));
    }
    pending_.clear();
    vertices_by_owner_.clear();
  }

  // The SEQEND handle staged for an owner, when there is one.
  const std::uint64_t* seqend_of(std::uint64_t owner) const {
    const auto it = seqend_by_owner_.find(owner);
    return it == seqend_by_owner_.end() ? nullptr : &it->second;
  }
  bool has_seqends() const { return !seqend_by_owner_.empty(); }

 private:
  void attach(std::uint64_t handle, CadEntity& entity, const std::unordered_map<std::uint64_t, std::uint64_t>& links);

  std::vector<std::pair<std::uint64_t, CadEntity>> pending_;
  std::unordered_map<std::uint64_t, std::vector<StagedVertex>> vertices_by_owner_;
  std::unordered_map<std::uint64_t, std::uint64_t> seqend_by_owner_;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> polyline_vertex_handles_;
};

// Puts `children` in the order the polyline lists them (`listed`), else in the
// order of the next-entity links, else leaves them in decode order.
void order_staged_children(std::vector<StagedVertex>& children, const std::vector<std::uint64_t>* listed,
                           const std::unordered_map<std::uint64_t, std::uint64_t>& links);

}  // namespace kestrand
