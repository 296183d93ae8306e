// DRAWINGVIEW and SECTIONLINE readers. Under their own subclass markers the
// codes they do not know are dropped; before them every pair is a common pair.
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

// The fallback overwrites the field, so an unreadable pair resets a value read earlier instead of
// keeping it.
double view_real_or(const DxfPair& pair, double fallback) { return pair_as_real(pair).value_or(fallback); }
std::uint64_t view_handle_or_zero(const DxfPair& pair) { return pair_handle_value(pair).value_or(0); }

}  // namespace

// The same codes occur more than once under the marker, so their position decides the field:
// points are counted by their 20 pairs and reals by their 40 pairs.
CadResult<DrawingView> read_drawingview_entity(DxfPairStream& stream) {
  DrawingView view;
  // Text of the latest 100 pair, empty until the first one; it decides which codes are understood.
  std::string marker;
  // Number of points completed so far. The pairs 10=1, 20=2, 10=5, 20=6 give border_min (1, 2) and
  // border_max (5, 6); a third point is ignored.
  int y_count = 0;
  int real_count = 0;
  KESTRAND_TRY(read_entity_pairs(stream, view.common, [&](const DxfPair& pair) {
    if (pair.code == 100) {
      marker = pair.text;
      return true;
    }
    if (marker != "AcDbViewBorder") return false;
    switch (pair.code) {
      case 10:
        // The X of the point the next 20 completes.
        if (y_count == 0) view.border_min.x = view_real_or(pair, 0.0);
        if (y_count == 1) view.border_max.x = view_real_or(pair, 0.0);
        break;
      case 20:
        if (y_count == 0) view.border_min.y = view_real_or(pair, 0.0);
        if (y_count == 1) view.border_max.y = view_real_or(pair, 0.0);
        // Advances even when the Y was unreadable, so the next point still lands in its own slot.
        ++y_count;
        break;
      case 40: {
        // The first four 40 pairs fill these in order: 2, 0.5, 10, 20 means scale 2, rotation 0.5
        // and reference point (10, 20). Later ones are counted but not stored.
        double* const slots[4] = {&view.view_scale, &view.rotation, &view.reference_point.x, &view.reference_point.y};
        if (real_count < 4) *slots[real_count] = view_real_or(pair, 0.0);
        ++real_count;
        break;
      }
      case 70: view.flags = pair_as_int16(pair).value_or(0); break;
      case 330: view.handle_330 = view_handle_or_zero(pair); break;
      case 340: view.handle_340 = view_handle_or_zero(pair); break;
      default: break;
    }
    return true;
  }));
  return view;
}

// Works in two stages chosen by the marker: the symbol's handles, scale and flags first, then the
// section's counts and vertices. A 10 pair opens a vertex, and the vertex codes after it fill that
// one until the next 10.
CadResult<SectionLine> read_sectionline_entity(DxfPairStream& stream) {
  SectionLine line = SectionLine::new_default();
  std::string marker;
  int view_flags = 0;
  int counts = 0;
  KESTRAND_TRY(read_entity_pairs(stream, line.common, [&](const DxfPair& pair) {
    if (pair.code == 100) {
      marker = pair.text;
      return true;
    }
    if (marker == "AcDbViewSymbol") {
      switch (pair.code) {
        case 330: line.view_handle = view_handle_or_zero(pair); break;
        case 340: line.style_handle = view_handle_or_zero(pair); break;
        // An unreadable scale becomes 1.0, not 0, which would shrink the symbol to nothing.
        case 40: line.symbol_scale = view_real_or(pair, 1.0); break;
        case 70:
          // The two flag fields share code 70 and are told apart by order alone.
          if (view_flags == 0) line.symbol_flags_1 = pair_as_int16(pair).value_or(0);
          if (view_flags == 1) line.symbol_flags_2 = pair_as_int16(pair).value_or(0);
          ++view_flags;
          break;
        default: break;
      }
      return true;
    }
    if (marker != "AcDbSectionSymbol") return false;
    // Looked up again for each pair, because adding a vertex can reallocate the vector and leave
    // an older pointer dangling.
    SectionLineVertex* current = line.vertices.empty() ? nullptr : &line.vertices.back();
    switch (pair.code) {
      case 10: {
        SectionLineVertex vertex;
        vertex.position.x = view_real_or(pair, 0.0);
        line.vertices.push_back(std::move(vertex));
        return true;
      }
      case 90: {
        const std::int32_t value = pair_as_int32(pair).value_or(0);
        // Three 90 pairs are told apart by position: two plain integers, then the vertex count.
        // Further ones are ignored.
        if (counts == 0) line.int_value_1 = value;
        if (counts == 1) line.int_value_2 = value;
        // The count is kept as read and reserves nothing: entries grow with the
        // 10 pairs actually present, so a hostile count costs no memory.
        if (counts == 2) line.vertex_count = value;
        ++counts;
        return true;
      }
      case 70: line.section_flags = pair_as_int16(pair).value_or(0); return true;
      default: break;
    }
    if (!current) return true;  // values before the first entry are dropped
    switch (pair.code) {
      case 1: current->label = pair.text; break;
      case 20: current->position.y = view_real_or(pair, 0.0); break;
      case 30: current->position.z = view_real_or(pair, 0.0); break;
      case 40: current->vertex_value = view_real_or(pair, 0.0); break;
      case 11: current->offset.x = view_real_or(pair, 0.0); break;
      case 21: current->offset.y = view_real_or(pair, 0.0); break;
      case 31: current->offset.z = view_real_or(pair, 0.0); break;
      // Keeps the low byte only, so 257 is stored as 1.
      case 280: current->vertex_flag = static_cast<std::uint8_t>(pair_as_int16(pair).value_or(0) & 0xFF); break;
      default: break;
    }
    return true;
  }));
  // Has to follow the loop, when the vertices and their fields are complete.
  refresh_section_symbol_ends(line);
  return line;
}

}  // namespace kestrand
