/*
 * Computes two handle figures from a document without changing it: a starting point for new
 * handles, and a count of handles for records that need one. Both treat handle 0 as not assigned.
 * The first takes a running maximum over entities, objects, block records and tables; the second
 * adds up contributions by entity type, then those of sort tables and layers.
 */
#include "support/handle_counts.h"

#include <algorithm>

#include "io/dwg/version_class.h"

namespace kestrand {

namespace {

// Folds one table into the running maximum. Entries with handle 0 are skipped, as they would
// otherwise raise the result to 1.
template <typename Record>
void raise_over_table(std::uint64_t& result, const Table<Record>& table) {
  for (const auto& entry : table.entries()) {
    if (entry.second.handle != 0) result = std::max(result, entry.second.handle + 1);
  }
}

}  // namespace

// Starts from the document's own counter, so the result is never below it: with next_handle 0x20
// and an entity at 0x2F the result is 0x30.
std::uint64_t next_free_handle(const CadDocument& document) {
  std::uint64_t result = document.next_handle;
  auto raise = [&result](std::uint64_t handle) {
    if (handle != 0) result = std::max(result, handle + 1);
  };
  for (const SharedEntity& shared : document.entities) {
    // Block and BlockEnd entities are passed over here; the block records below contribute the
    // handles they hold for their begin and end entities.
    if (!shared || shared->is<Block>() || shared->is<BlockEnd>()) continue;
    raise(shared->common().handle);
    if (const Insert* insert = shared->get_if<Insert>()) {
      for (const Attrib& attribute : insert->attributes) raise(attribute.common.handle);
    }
  }
  for (const auto& [handle, object] : document.objects) raise(handle);
  for (const auto& entry : document.block_records.entries()) {
    const BlockRecord& record = entry.second;
    raise(record.handle);
    for (const std::uint64_t handle : record.entity_handles) raise(handle);
    raise(record.block_entity);
    raise(record.end_block_entity);
  }
  raise_over_table(result, document.layers);
  raise_over_table(result, document.line_types);
  raise_over_table(result, document.text_styles);
  raise_over_table(result, document.dim_styles);
  raise_over_table(result, document.app_ids);
  raise_over_table(result, document.views);
  raise_over_table(result, document.vports);
  raise_over_table(result, document.ucss);
  raise_over_table(result, document.vx_table);
  return result;
}

// The count depends on the version only through 2D polylines, which add handles for their vertices
// in one form and nothing in the other.
std::uint64_t count_write_allocated_handles(const CadDocument& document, DwgVersion version) {
  std::uint64_t total = 0;
  // Counts the items of a list that still have handle 0; it works for any list whose items carry a
  // common record.
  auto unhandled = [](const auto& list) {
    return static_cast<std::uint64_t>(
        std::count_if(list.begin(), list.end(), [](const auto& item) { return item.common.handle == 0; }));
  };
  for (const SharedEntity& shared : document.entities) {
    if (!shared) continue;
    if (const Polyline* polyline = shared->get_if<Polyline>()) {
      // Counts every vertex, whatever handle it has, plus one more.
      total += polyline->vertices.size() + 1;
    } else if (const Polyline2D* polyline = shared->get_if<Polyline2D>()) {
      // Before AC1015 each 2D polyline is heavy. From then on it is heavy only with a flag bit
      // other than 1 and 128, a curve type, or a flagged vertex: flags 129 leave nothing after the
      // mask, while flags 3 leave bit 2 and make it heavy.
      const bool heavy = !version_at_least(version, DwgVersion::AC1015) ||
                         (static_cast<std::uint16_t>(polyline->flags) & ~std::uint16_t{1 | 128}) != 0 ||
                         polyline->curve_type != 0 ||
                         std::any_of(polyline->vertices.begin(), polyline->vertices.end(),
                                     [](const Vertex2D& v) { return v.flags != 0; });
      if (heavy) total += polyline->vertices.size() + 1;
    } else if (const Polyline3D* polyline = shared->get_if<Polyline3D>()) {
      // Only vertices without a handle count here, and the one extra is added even when there are
      // none.
      total += static_cast<std::uint64_t>(std::count_if(polyline->vertices.begin(), polyline->vertices.end(),
                                                        [](const Vertex3D& v) { return v.handle == 0; })) +
               1;
    } else if (const Insert* insert = shared->get_if<Insert>()) {
      // Three attributes of which one has a handle give 2 + 1 = 3; an insert without attributes
      // adds nothing.
      if (!insert->attributes.empty()) total += unhandled(insert->attributes) + 1;
    } else if (const PolyfaceMesh* mesh = shared->get_if<PolyfaceMesh>()) {
      // Here the extra one is left out when the mesh already has a seqend_handle.
      total += unhandled(mesh->vertices) + unhandled(mesh->faces) + (mesh->seqend_handle ? 0 : 1);
    } else if (const PolygonMesh* mesh = shared->get_if<PolygonMesh>()) {
      total += unhandled(mesh->vertices) + 1;
    }
  }
  for (const auto& [handle, object] : document.objects) {
    // Adds one for each pair of the table, regardless of the handles in it.
    if (const SortEntsTable* table = object.as<SortEntsTable>()) total += table->entries.size();
  }
  for (const auto& entry : document.layers.entries()) {
    if (entry.second.handle == 0) total += 1;
  }
  return total;
}

}  // namespace kestrand
