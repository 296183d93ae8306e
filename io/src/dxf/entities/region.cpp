// Regions stored as LWPOLYLINE records with the program's extended data.
#include <cmath>

#include "dxf/entities/record_helpers_p.h"
#include "dxf/entities/region_p.h"
#include "dxf/objects/walks_p.h"
#include "vorn/base/text.h"

namespace vorn::io {
namespace {

// Decides from the program's own extended data whether an LWPOLYLINE stays a polyline, becomes a
// region or gives no entity. A region's first loop is the polyline's own outline; further loops
// are parsed from the braced "REGION" list, one tag at a time. Non-finite vertices are dropped
// before the loops are handed to retain_region_loops.
bool has_trimmed_1000(Tags data, std::string_view text) {
  for (const dxf::DxfTag& t : data) {
    if (t.code == 1000 && trim_unicode_space(t.stored_text()) == text) return true;
  }
  return false;
}

bool finite_vertex(const doc::LwVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.bulge);
}

}  // namespace

std::optional<doc::EntityKind> read_region(std::span<const dxf::DxfTag> tags, doc::LwPolyline polyline) {
  const Tags data = own_app_xdata(tags);
  if (data.empty()) return doc::EntityKind{std::move(polyline)};
  // Tested before "REGION", so a record carrying both marks gives no entity.
  if (has_trimmed_1000(data, "REGIONPART")) return std::nullopt;
  if (!has_trimmed_1000(data, "REGION")) return doc::EntityKind{std::move(polyline)};

  const Tags list = xdata_braced_list(data, "REGION");
  doc::Region region;
  doc::BoundaryLoop outline;
  // Holds unless the list has a 1070 tag; the first one decides, and zero makes the outline
  // internal.
  outline.external = true;
  for (const dxf::DxfTag& t : list) {
    if (t.code == 1070) {
      outline.external = t.as_int() != 0;
      break;
    }
  }
  outline.vertices.reserve(polyline.vertices.size());
  for (const doc::LwVertex& v : polyline.vertices) {
    if (finite_vertex(v)) outline.vertices.push_back(v);
  }
  region.loops.push_back(std::move(outline));

  // The loop being filled. It joins the region when the next "LOOP" arrives or the list ends, and
  // tags met before the first "LOOP" add no vertices.
  std::optional<doc::BoundaryLoop> current;
  std::size_t data_vertices = 0;
  bool pending_flag = false;
  bool at_limit = false;
  for (const dxf::DxfTag& t : list) {
    if (at_limit) break;
    switch (t.code) {
      case 1000:
        if (trim_unicode_space(t.stored_text()) == "LOOP") {
          if (current) {
            region.loops.push_back(std::move(*current));
            current.reset();
            // The outline and at most 9,999 loops from the data.
            if (region.loops.size() > kMaxRegionDataLoops) {
              // The break leaves only the switch, so this flag is what ends the walk over the
              // tags.
              at_limit = true;
              break;
            }
          }
          current.emplace();
          pending_flag = true;
        }
        break;
      case 1010:
        // The vertex limit counts over all data loops together, not per loop.
        if (current && data_vertices < kMaxRegionDataVertices) {
          // 1010 opens a vertex with its x; the 1020 and 1040 tags that follow fill in y and bulge
          // on the last one.
          current->vertices.push_back(doc::LwVertex{t.as_real(), 0.0, 0.0, 0.0, 0.0});
          ++data_vertices;
        }
        break;
      case 1020:
        if (current && !current->vertices.empty()) current->vertices.back().y = t.as_real();
        break;
      case 1040:
        if (current && !current->vertices.empty()) current->vertices.back().bulge = t.as_real();
        break;
      case 1070:
        // Only the first 1070 after a "LOOP" sets the loop's external flag.
        if (pending_flag && current) current->external = t.as_int() != 0;
        pending_flag = false;
        break;
      default: break;
    }
  }
  // The last loop has no "LOOP" after it to store it. After a stop at the limit, current is empty
  // and nothing is added.
  if (current) region.loops.push_back(std::move(*current));
  for (doc::BoundaryLoop& loop : region.loops) {
    // Has to wait until here, since y and bulge arrive after the vertex is created.
    std::erase_if(loop.vertices, [](const doc::LwVertex& v) { return !finite_vertex(v); });
  }
  retain_region_loops(region.loops);
  return doc::EntityKind{std::move(region)};
}

}  // namespace vorn::io
