// The pieces of the build driver that viewports reuse: chunked building of
// records with the window filter, and the viewport builder itself.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "builder_p.h"
#include "vorn/doc/extents.h"
#include "vorn/geom/clip.h"

namespace vorn::render {

inline constexpr std::size_t kParallelThreshold = 512;
inline constexpr std::size_t kChunkSize = 256;
inline constexpr std::size_t kMaxViewportsPerSheet = 256;

bool record_in_window(const doc::Drawing& drawing, const doc::Entity& record, const Rect& window,
                      doc::BlockSummaryCache& cache);

void build_viewport(SceneBuilder& builder, const doc::Drawing& drawing, const doc::Entity& record,
                    const doc::Viewport& viewport);

// The cleaned boundary ring of a closed clip entity (circle, full ellipse,
// closed lightweight or plain polyline, closed spline); none for anything else.
std::optional<std::vector<Vec2>> clip_ring_from_entity(const doc::Entity& entity);

// The clip region of a viewport clipped by another entity, or none when it has
// no clip entity, names itself, or the entity is missing or yields no ring.
std::optional<geom::ClipRegion> viewport_clip_region(const doc::Drawing& drawing, doc::Handle viewport_handle,
                                                     const doc::Viewport& viewport);

// Builds one chunk of records in order into `builder`, each with a copy of
// `base_context` (its source, when unset, becomes the record's handle). With a
// model window, VIEWPORT records and records outside the window are skipped.
void build_chunk_records(SceneBuilder& builder, const doc::Drawing& drawing,
                         std::span<const doc::Entity* const> records, const EntityContext& base_context,
                         const std::optional<Rect>& window);

// Builds `records` in order into `result` as one scene per chunk of 256 on the
// work pool, merged in chunk order. Chunks count vertices and nested records on
// their own; a chunk whose counts would reach a limit, and every chunk after
// it, is built again in order against the real counters, so the result is the
// one a single sequential build gives.
void build_records_chunked(Scene& result, const BuildContext& context, const doc::Drawing& drawing,
                           const std::vector<const doc::Entity*>& records, const EntityContext& base_context,
                           std::atomic<std::uint64_t>& vertex_counter, std::atomic<std::uint64_t>& nested_counter,
                           std::uint8_t mode, const std::optional<Rect>& window);

}  // namespace vorn::render
