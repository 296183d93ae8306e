// SECTIONOBJECT: its own groups under the "AcDbSection" marker, and its two
// vertex lists (11/21/31 and 12/22/32) under any marker.
#include <optional>
#include <string>
#include <vector>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"

namespace kestrand {
namespace {

// One vertex list: an 11 (12) pair closes a vertex that has X and Y and
// starts the next, a 31 (32) pair closes the vertex whatever it holds.
struct SectionVertexList {
  std::vector<Vector3>& vertices;
  PointAccumulator current;

  // Runs once more after the pair loop, because a last vertex without a Z has no later X to close
  // it: with 11, 21, 11, 21 the second 11 stores the first vertex and the final call stores the
  // second.
  void close_if_complete() {
    if (const std::optional<Vector3> p = current.finish()) vertices.push_back(*p);
    current.clear();
  }
  // The callers turn the code into an axis, so 11, 21 and 31 give 0, 1 and 2 for X, Y and Z.
  void apply(const DxfPair& pair, int axis) {
    // Must come before accept, or the new X would land in the vertex still waiting to be stored.
    if (axis == 0 && current.finish()) close_if_complete();
    current.accept(pair);
    if (axis == 2) {
      // A Z whose vertex is incomplete still adds an entry, at the origin.
      vertices.push_back(current.finish().value_or(Vector3{0.0, 0.0, 0.0}));
      current.clear();
    }
  }
};

}  // namespace

CadResult<ExtendedSectionObject> read_section_object_payload(DxfPairStream& stream, CadEntityCommon& common) {
  ExtendedSectionObject section;
  std::string marker;
  PointAccumulator vertical;
  // Both lists hold references into section, so they write straight to the result and must not
  // outlive it.
  SectionVertexList front{section.vertices, {}};
  SectionVertexList back{section.back_line_vertices, {}};
  KESTRAND_TRY(read_extended_entity_pairs(stream, common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 100: marker = pair.text; return true;
      case 11: case 21: case 31: front.apply(pair, (pair.code - 11) / 10); return true;
      case 12: case 22: case 32: back.apply(pair, (pair.code - 12) / 10); return true;
      // Taken but not used: the vertex lists grow from the pairs that arrive.
      case 92: case 93: return true;
      default: break;
    }
    // Codes below this point count only under the section's own marker; elsewhere they are
    // reported as not taken.
    if (marker != "AcDbSection") return false;
    switch (pair.code) {
      case 1: section.name = pair.text; return true;
      case 10: case 20: case 30: vertical.accept(pair); return true;
      case 40: section.top_height = pair_as_real(pair).value_or(0.0); return true;
      case 41: section.bottom_height = pair_as_real(pair).value_or(0.0); return true;
      case 62: section.indicator_color = cad_color_from_number(pair_as_int16(pair).value_or(256)); return true;
      case 70: section.value_70 = pair_as_int16(pair).value_or(0); return true;
      case 90: section.state = pair_as_int32(pair).value_or(0); return true;
      case 91: section.flags = pair_as_int32(pair).value_or(0); return true;
      case 360: section.geometry_settings_handle = parse_hex_u64(pair.text); return true;
      default: return false;
    }
  }));
  front.close_if_complete();
  back.close_if_complete();
  // Without a complete direction the section stands upright along Z.
  section.vertical_direction = vertical.finish().value_or(Vector3{0.0, 0.0, 1.0});
  return section;
}

}  // namespace kestrand
