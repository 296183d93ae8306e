// HATCH and MPOLYGON reader, with the boundary paths, pattern lines, seed
// points and gradient group read inside the same pair loop. Counts from the
// file bound the turns that read their lists; a list ends early at the first
// pair that does not belong (pushed back for the loop), and a stream that has
// ended stops a list too rather than filling it with empty entries.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Two pi, the end angle of an elliptic edge that gives none.
constexpr double kFullTurn = 6.283185307179586;

// One turn of a list read: its kind and, for a pair whose code is one of
// those wanted, that pair. The pair is the reader's current one: it stays
// valid until the reader's next turn (no caller reads it later), so a turn
// hands out no copy of it.
struct Turn {
  // Check the kind before using the pair: for Foreign and End the reference still points at the
  // last pair taken, or at an empty one if none was.
  enum class Kind : std::uint8_t { Pair, Foreign, End } kind = Kind::End;
  const DxfPair& pair;
};

// Reads lists from the same stream that the entity loop uses, so what a list takes the loop never
// sees, and what it pushes back the loop sees next. One instance serves the whole entity.
class HatchPairs {
 public:
  explicit HatchPairs(DxfPairStream& stream) : m_stream(stream) {}

  DxfPairStream& stream() { return m_stream; }
  // Stays true once a turn finds the stream finished. List loops test it beside their count, so a
  // count far larger than the data does not keep them turning.
  bool ended() const { return m_ended; }

  // A foreign pair is pushed back.
  CadResult<Turn> turn(std::initializer_list<std::int32_t> codes) {
    PairResult next = m_stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) {
      m_ended = true;
      return Turn{Turn::Kind::End, m_current};
    }
    if (std::find(codes.begin(), codes.end(), next.value()->code) == codes.end()) {
      // The pair goes back whole, so the next turn, which may want other codes, or the entity loop
      // can take it.
      m_stream.push_back(std::move(*next.value()));
      return Turn{Turn::Kind::Foreign, m_current};
    }
    // Overwrites the pair that earlier turns refer to, so a value needed later must be copied out
    // before the next turn.
    m_current = std::move(*next.value());
    return Turn{Turn::Kind::Pair, m_current};
  }

 private:
  DxfPairStream& m_stream;
  DxfPair m_current;
  bool m_ended = false;
};

double hatch_real_or_zero(const DxfPair& pair) { return pair_as_real(pair).value_or(0.0); }
bool hatch_flag_of(const DxfPair& pair) {
  const auto value = pair_as_int16(pair);
  return value && *value != 0;
}
// An unreadable count is 0, and a negative one also reads nothing, since the list loops run while
// i < count.
std::int32_t hatch_count_of(const DxfPair& pair) { return pair_as_int32(pair).value_or(0); }

// Reads up to `turns` pairs of the given codes in any order, handing each to
// `apply`; a foreign pair ends the group.
template <class Apply>
CadResult<void> read_turns(HatchPairs& pairs, int turns, std::initializer_list<std::int32_t> codes, Apply&& apply) {
  // A repeated code uses up a turn like any other, so `turns` limits the pairs taken, not the
  // distinct codes seen.
  for (int i = 0; i < turns; ++i) {
    const Turn turn = KESTRAND_TRY(pairs.turn(codes));
    if (turn.kind == Turn::Kind::Foreign) return {};
    if (turn.kind == Turn::Kind::Pair) apply(turn.pair);
    if (pairs.ended()) return {};
  }
  return {};
}

// A point of a list: X from `x_code` (a foreign pair adds nothing), then Y
// from `y_code` (end or a foreign pair: 0). None when the turn added nothing.
CadResult<std::optional<Point2d>> read_list_point(HatchPairs& pairs, std::int32_t x_code, std::int32_t y_code) {
  // With 10 = 2 and 20 = 3 the point is (2, 3). With 10 = 2 followed by another 10 it is (2, 0),
  // and the second 10 is pushed back to start the next point.
  const Turn x = KESTRAND_TRY(pairs.turn({x_code}));
  if (x.kind != Turn::Kind::Pair) return std::optional<Point2d>();
  Point2d point{hatch_real_or_zero(x.pair), 0.0};
  const Turn y = KESTRAND_TRY(pairs.turn({y_code}));
  if (y.kind == Turn::Kind::Pair) point.y = hatch_real_or_zero(y.pair);
  return std::optional<Point2d>(point);
}

// Takes the header pairs in whatever order they come, then up to `count` vertices. A missing
// header pair leaves its default, so without a 93 there are no vertices.
CadResult<PolylineEdge> read_polyline_path(HatchPairs& pairs) {
  bool has_bulge = false;
  PolylineEdge edge;
  std::int32_t count = 0;
  KESTRAND_TRY(read_turns(pairs, 3, {72, 73, 93}, [&](const DxfPair& pair) {
    if (pair.code == 72) has_bulge = hatch_flag_of(pair);
    if (pair.code == 73) edge.closed = hatch_flag_of(pair);
    if (pair.code == 93) count = hatch_count_of(pair);
  }));
  for (std::int32_t i = 0; i < count && !pairs.ended(); ++i) {
    const std::optional<Point2d> point = KESTRAND_TRY(read_list_point(pairs, 10, 20));
    if (!point) break;  // the same foreign pair would end every remaining turn
    HatchPolylineVertex vertex{point->x, point->y, 0.0};
    // The bulge is optional for each vertex: if the next pair is not a 42 it is pushed back and
    // the vertex keeps 0, a straight segment.
    if (has_bulge) {
      const Turn bulge = KESTRAND_TRY(pairs.turn({42}));
      if (bulge.kind == Turn::Kind::Pair) vertex.bulge = hatch_real_or_zero(bulge.pair);
    }
    edge.vertices.push_back(vertex);
  }
  return edge;
}

// The stages run in the file's order: header, knots, control points, fit points, tangents. Each
// one stops at the first pair it does not want and pushes it back, so the next stage starts
// exactly there; swapping two stages would make both miss their data.
CadResult<HatchEdge> read_hatch_spline_edge(HatchPairs& pairs) {
  SplineEdge edge;
  std::int32_t knot_count = 0;
  std::int32_t control_count = 0;
  KESTRAND_TRY(read_turns(pairs, 5, {73, 74, 94, 95, 96}, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 73: edge.rational = hatch_flag_of(pair); break;
      case 74: edge.periodic = hatch_flag_of(pair); break;
      // An unreadable degree is taken as cubic.
      case 94: edge.degree = pair_as_int32(pair).value_or(3); break;
      case 95: knot_count = hatch_count_of(pair); break;
      default: control_count = hatch_count_of(pair); break;
    }
  }));
  for (std::int32_t i = 0; i < knot_count && !pairs.ended(); ++i) {
    const Turn knot = KESTRAND_TRY(pairs.turn({40}));
    if (knot.kind == Turn::Kind::Foreign) break;
    if (knot.kind == Turn::Kind::Pair) edge.knots.push_back(hatch_real_or_zero(knot.pair));
  }
  for (std::int32_t i = 0; i < control_count && !pairs.ended(); ++i) {
    const std::optional<Point2d> point = KESTRAND_TRY(read_list_point(pairs, 10, 20));
    if (!point) break;
    // The weight starts at 1.0 and a 42 may replace it; when all weights are equal the curve is
    // the same as a non-rational one.
    HatchSplineControlPoint control{point->x, point->y, 1.0};
    const Turn weight = KESTRAND_TRY(pairs.turn({42}));
    if (weight.kind == Turn::Kind::Pair) control.weight = pair_as_real(weight.pair).value_or(1.0);
    edge.control_points.push_back(control);
  }
  // Here 97 counts fit points, while in the entity loop the same code counts source handles, so
  // its meaning depends on which reader takes it.
  const Turn fit = KESTRAND_TRY(pairs.turn({97}));
  if (fit.kind == Turn::Kind::Pair) {
    const std::int32_t fit_count = hatch_count_of(fit.pair);
    for (std::int32_t i = 0; i < fit_count && !pairs.ended(); ++i) {
      const std::optional<Point2d> point = KESTRAND_TRY(read_list_point(pairs, 11, 21));
      if (!point) break;
      edge.fit_points.push_back(*point);
    }
  }
  // Tangents are optional; the components that do not come keep the edge's own defaults.
  KESTRAND_TRY(read_turns(pairs, 4, {12, 22, 13, 23}, [&](const DxfPair& pair) {
    const double value = hatch_real_or_zero(pair);
    if (pair.code == 12) edge.start_tangent.x = value;
    if (pair.code == 22) edge.start_tangent.y = value;
    if (pair.code == 13) edge.end_tangent.x = value;
    if (pair.code == 23) edge.end_tangent.y = value;
  }));
  return HatchEdge(std::move(edge));
}

// The caller passes only types 1 to 4, so the default case is the spline, type 4. For the other
// types the turn limit equals the number of codes listed, and a shorter edge ends at its first
// foreign pair.
CadResult<HatchEdge> read_hatch_edge(HatchPairs& pairs, std::int16_t type) {
  switch (type) {
    case 1: {
      LineEdge edge;
      KESTRAND_TRY(read_turns(pairs, 4, {10, 20, 11, 21}, [&](const DxfPair& pair) {
        const double value = hatch_real_or_zero(pair);
        if (pair.code == 10) edge.start.x = value;
        if (pair.code == 20) edge.start.y = value;
        if (pair.code == 11) edge.end.x = value;
        if (pair.code == 21) edge.end.y = value;
      }));
      return HatchEdge(edge);
    }
    case 2: {
      CircularArcEdge edge;
      KESTRAND_TRY(read_turns(pairs, 6, {10, 20, 40, 50, 51, 73}, [&](const DxfPair& pair) {
        switch (pair.code) {
          case 10: edge.center.x = hatch_real_or_zero(pair); break;
          case 20: edge.center.y = hatch_real_or_zero(pair); break;
          case 40: edge.radius = hatch_real_or_zero(pair); break;
          // Degrees in the file, radians in the edge: 180 is stored as about 3.1416.
          case 50: edge.start_angle = hatch_real_or_zero(pair) * kRadiansPerDegree; break;
          case 51: edge.end_angle = hatch_real_or_zero(pair) * kRadiansPerDegree; break;
          // This is code 73. Only a readable 0 makes the arc clockwise; an unreadable value counts
          // as counter-clockwise.
          default: {
            const auto value = pair_as_int16(pair);
            edge.counter_clockwise = !value || *value != 0;
            break;
          }
        }
      }));
      return HatchEdge(edge);
    }
    case 3: {
      EllipticArcEdge edge;
      // Set before reading, so an edge that lacks 11, 21 or 51 keeps a unit major axis along X and
      // an end angle of one full turn.
      edge.major_axis_end = {1.0, 0.0};
      edge.end_angle = kFullTurn;
      KESTRAND_TRY(read_turns(pairs, 8, {10, 20, 11, 21, 40, 50, 51, 73}, [&](const DxfPair& pair) {
        switch (pair.code) {
          case 10: edge.center.x = hatch_real_or_zero(pair); break;
          case 20: edge.center.y = hatch_real_or_zero(pair); break;
          case 11: edge.major_axis_end.x = hatch_real_or_zero(pair); break;
          case 21: edge.major_axis_end.y = hatch_real_or_zero(pair); break;
          // An unreadable ratio gives 1.0, which makes the ellipse a circle.
          case 40: edge.minor_ratio = pair_as_real(pair).value_or(1.0); break;
          case 50: edge.start_angle = hatch_real_or_zero(pair); break;
          case 51: edge.end_angle = pair_as_real(pair).value_or(kFullTurn); break;
          default: {
            const auto value = pair_as_int16(pair);
            edge.counter_clockwise = !value || *value != 0;
            break;
          }
        }
      }));
      return HatchEdge(edge);
    }
    default: return read_hatch_spline_edge(pairs);
  }
}

// The boundary paths being read: a path opens at 92 and is kept when it
// gathered edges.
struct BoundaryState {
  bool open = false;
  std::uint32_t flags = 0;
  std::vector<HatchEdge> edges;
  std::vector<std::uint64_t> source_handles;

  // Called when a 92 starts the next path and once after the loop for the last one. It leaves
  // `open` as it is, since a path that follows is opened by the caller.
  void close_into(std::vector<HatchBoundaryPath>& paths) {
    if (!open || edges.empty()) return;
    paths.push_back({std::move(edges), std::move(source_handles), flags});
    // A moved-from vector has no promised content, so both are cleared before the next path fills
    // them.
    edges.clear();
    source_handles.clear();
  }
};

// A pattern line has no end mark of its own: its pairs may come in any order, and the dash count
// in 79 finishes it.
CadResult<void> read_pattern_lines(HatchPairs& pairs, std::int16_t count, std::vector<HatchPatternLine>& lines) {
  for (std::int16_t i = 0; i < count; ++i) {
    HatchPatternLine line;
    while (!pairs.ended()) {
      const Turn turn = KESTRAND_TRY(pairs.turn({53, 43, 44, 45, 46, 79}));
      if (turn.kind != Turn::Kind::Pair) break;
      const DxfPair& pair = turn.pair;
      // With 79 = 2, 49 = 0.5 and 49 = -0.25 the line gets the dashes 0.5 and -0.25, and the break
      // below leaves the next 53 to open a new line. A count of 0 finishes the line with no
      // dashes.
      if (pair.code == 79) {
        const std::int16_t dashes = pair_as_int16(pair).value_or(0);
        for (std::int16_t d = 0; d < dashes; ++d) {
          const Turn dash = KESTRAND_TRY(pairs.turn({49}));
          // Too few dashes still finish the line: the foreign pair is pushed back and the dashes
          // read so far are kept.
          if (dash.kind != Turn::Kind::Pair) break;
          line.dashes.push_back(hatch_real_or_zero(dash.pair));
        }
        break;
      }
      const double value = hatch_real_or_zero(pair);
      if (pair.code == 53) line.angle = value * kRadiansPerDegree;
      if (pair.code == 43) line.base_point.x = value;
      if (pair.code == 44) line.base_point.y = value;
      if (pair.code == 45) line.offset.x = value;
      if (pair.code == 46) line.offset.y = value;
    }
    lines.push_back(std::move(line));
  }
  return {};
}

// A missing Y counts as 0, but a missing X ends the list, and the seeds already read stay.
CadResult<void> read_seed_points(HatchPairs& pairs, std::int32_t count, std::vector<Point2d>& seeds) {
  for (std::int32_t i = 0; i < count && !pairs.ended(); ++i) {
    const std::optional<Point2d> seed = KESTRAND_TRY(read_list_point(pairs, 10, 20));
    if (!seed) return {};
    seeds.push_back(*seed);
  }
  return {};
}

// The group carries no usable length, so it runs until a foreign pair or the end of the stream.
// Each 463 opens a colour stop that starts as by-layer, and the 63 and 421 after it colour that
// stop.
CadResult<void> read_gradient_group(HatchPairs& pairs, Hatch& hatch) {
  while (true) {
    const Turn turn = KESTRAND_TRY(pairs.turn({451, 452, 453, 460, 461, 462, 463, 63, 421, 470}));
    if (turn.kind != Turn::Kind::Pair) return {};
    const DxfPair& pair = turn.pair;
    // Looked up again on each turn, because adding a stop may move the vector's storage. It is
    // null before the first 463, and a 63 or 421 arriving then is dropped.
    GradientColor* last = hatch.gradient_colors.empty() ? nullptr : &hatch.gradient_colors.back();
    switch (pair.code) {
      case 451: hatch.gradient_reserved = static_cast<std::uint32_t>(pair_as_int32(pair).value_or(0)); break;
      case 452: hatch.single_color_gradient = hatch_flag_of(pair); break;
      case 460: take_real(pair, hatch.gradient_angle); break;
      case 461: take_real(pair, hatch.gradient_shift); break;
      case 462: take_real(pair, hatch.gradient_tint); break;
      case 463: hatch.gradient_colors.push_back({hatch_real_or_zero(pair), CadColor::by_layer(), {}, {}}); break;
      case 63: {
        const std::optional<std::int64_t> number = parse_int64_value(pair.text);
        // An indexed colour never replaces an RGB one, so the 421 wins whether it comes before or
        // after the 63. Numbers outside the 16-bit range are ignored.
        if (number && *number >= -32768 && *number <= 32767 && last && !last->color.is_rgb()) {
          last->color = cad_color_from_number(static_cast<std::int32_t>(*number));
        }
        break;
      }
      case 421:
        if (const auto value = parse_decimal_value(pair.text); value && last) {
          // Only the low 24 bits are kept: 16711680 is 0xFF0000, pure red.
          last->color = CadColor::from_rgb24(static_cast<std::uint32_t>(*value) & 0xFFFFFFu);
        }
        break;
      case 470: hatch.gradient_name = pair.text; break;
      default: break;  // 453, the colour count, is not used
    }
  }
}

}  // namespace

// One pair loop drives everything: simple codes set a field, while 72, 78, 92, 98 and 450 hand
// over to a list reader that pulls further pairs from the same stream before the loop goes on.
// Layer, colour and line weight are held in locals and written to the common part after the loop.
CadResult<Hatch> read_hatch_entity(DxfPairStream& stream, bool is_mpolygon) {
  Hatch hatch;
  hatch.is_mpolygon = is_mpolygon;
  HatchPairs pairs(stream);
  BoundaryState boundary;
  std::optional<std::string> layer;
  CadColor color = CadColor::by_layer();
  LineWeight weight = LineWeight::by_layer();
  std::string marker;
  PointAccumulator head;
  PointAccumulator normal;
  PointAccumulator x_direction;
  auto in_mpolygon_part = [&]() { return is_mpolygon && marker == "AcDbMPolygon"; };
  KESTRAND_TRY(read_entity_pairs(stream, hatch.common, [&](const DxfPair& pair) -> CadResult<bool> {
    switch (pair.code) {
      case 2: hatch.pattern_name = pair.text; return true;
      case 8: layer = pair.text; return true;
      case 10: case 20: case 30:
        // Before the first 92 these codes are the head point, which supplies the elevation. Once a
        // path has opened they are refused, so a stray boundary coordinate cannot change it.
        if (boundary.open) return false;
        head.accept(pair);
        return true;
      case 11: case 21:
        if (!in_mpolygon_part()) return false;
        x_direction.accept(pair);
        return true;
      case 41: take_real(pair, hatch.pattern_scale); return true;
      case 47: take_real(pair, hatch.pixel_size); return true;
      case 52: take_degrees(pair, hatch.pattern_angle); return true;
      case 62:
        // Under the AcDbMPolygon marker 62 is the fill colour; anywhere else it is the entity's
        // own colour.
        if (const auto c = color_of_pair(pair)) (in_mpolygon_part() ? hatch.fill_color : color) = *c;
        return true;
      case 70:
        if (const auto value = pair_as_int16(pair)) hatch.solid_fill = *value != 0;
        return true;
      case 71:
        if (const auto value = pair_as_int16(pair)) hatch.associative = *value != 0;
        return true;
      case 72:
        // The 72 of a polyline path is consumed by read_polyline_path as its bulge flag, so one
        // that arrives here is an edge type. Types outside 1 to 4 add no edge.
        if (const auto type = pair_as_int16(pair); type && *type >= 1 && *type <= 4) {
          boundary.edges.push_back(KESTRAND_TRY(read_hatch_edge(pairs, *type)));
        }
        return true;
      case 75:
        // Out-of-range values fall back to a known one: a style of 7 becomes 0, and a pattern type
        // of 5 becomes 1 below. An unreadable value leaves the field unchanged.
        if (const auto value = pair_as_int16(pair)) hatch.hatch_style = *value == 1 || *value == 2 ? *value : 0;
        return true;
      case 76:
        if (const auto value = pair_as_int16(pair)) hatch.pattern_type = *value == 0 || *value == 2 ? *value : 1;
        return true;
      case 77:
        if (const auto value = pair_as_int16(pair)) hatch.pattern_double = *value != 0;
        return true;
      case 78:
        if (const auto count = pair_as_int16(pair)) KESTRAND_TRY(read_pattern_lines(pairs, *count, hatch.pattern_lines));
        return true;
      // The counts of paths and edges are not needed, because each path opens with its own 92 and
      // each edge with its own 72.
      case 91: case 93: return true;
      case 92:
        // Must run before the flags are overwritten, since the finished path is stored with the
        // flags held at that moment.
        boundary.close_into(hatch.boundary_paths);
        boundary.open = true;
        boundary.flags = static_cast<std::uint32_t>(hatch_count_of(pair));
        // Bit 2 marks a polyline path, whose vertices follow at once: flags 7 (4 + 2 + 1) has it,
        // flags 5 does not, and then the edges come one by one through 72.
        if ((boundary.flags & 2u) != 0) boundary.edges.push_back(KESTRAND_TRY(read_polyline_path(pairs)));
        return true;
      case 97:
        if (const auto count = pair_as_int32(pair)) {
          for (std::int32_t i = 0; i < *count && !pairs.ended(); ++i) {
            PairResult next = stream.next_group_pair();
            if (!next.ok()) return std::move(next).error();
            if (!next.value()) break;
            if (next.value()->code != 330) continue;
            // The handles belong to the path being read and leave together with its edges when it
            // is closed.
            if (const auto handle = pair_handle_value(*next.value())) boundary.source_handles.push_back(*handle);
          }
        }
        return true;
      case 98:
        // The seeds' 10 and 20 pairs are taken here, since the loop itself would refuse them after
        // a path has opened.
        if (const auto count = pair_as_int32(pair)) KESTRAND_TRY(read_seed_points(pairs, *count, hatch.seed_points));
        return true;
      case 99: return is_mpolygon;
      case 100: marker = pair.text; return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 370:
        if (const auto w = line_weight_of_pair(pair)) weight = *w;
        return true;
      case 450: {
        const auto value = pair_as_int32(pair);
        // The gradient group is read even when this is 0, so its pairs do not fall through to the
        // loop's cases.
        hatch.is_gradient = value && *value != 0;
        KESTRAND_TRY(read_gradient_group(pairs, hatch));
        return true;
      }
      default: return false;
    }
  }));
  // The last path has no 92 after it to close it.
  boundary.close_into(hatch.boundary_paths);
  // Only Z of the head point is kept; without a complete point the elevation keeps its default.
  if (const auto point = head.finish()) hatch.elevation = point->z;
  store_point(normal, hatch.normal);
  if (const auto direction = x_direction.finish()) hatch.x_direction = {direction->x, direction->y};
  // An entity without a group 8 goes on layer "0", the layer every drawing has.
  hatch.common.layer = layer ? std::string_view(*layer) : std::string_view("0");
  hatch.common.line_weight = weight;
  merge_held_color(hatch.common, color);
  return hatch;
}

}  // namespace kestrand
