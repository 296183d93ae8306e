// Multileader context data (see the header). Three nested loops, one per
// level: the context, a leader root (302 "LEADER{" to 303) and a leader line
// (304 "LEADER_LINE{" to 305).
#include "io/dxf/reader/section_reader/entity_mleader_context.h"

#include <array>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/group_values.h"

namespace kestrand {
namespace {


bool starts_with(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && text.compare(0, word.size(), word) == 0;
}

// A handle without trimming; none also for a lone sign.
std::optional<std::uint64_t> context_handle(const DxfPair& pair) { return untrimmed_handle(pair.text); }

// A start and an end point of one break.
struct BreakReading {
  PointAccumulator start;
  PointAccumulator end;

  // The break when both points hold X and Y; the points are cleared either way.
  std::optional<PointPair> take() {
    // Both points are evaluated before either is cleared. An incomplete break is dropped here, so
    // half a break can't mix with the coordinates of the next one.
    std::optional<PointPair> out;
    const std::optional<Vector3> s = start.finish();
    const std::optional<Vector3> e = end.finish();
    if (s && e) out = PointPair{*s, *e};
    start.clear();
    end.clear();
    return out;
  }
  // Only looks, without clearing, so that a caller can tell whether a new start pair opens another
  // break or continues the current one.
  bool complete() const { return start.finish() && end.finish(); }
};

// Reads the next pair; a 0 pair is pushed back and reported as none, like
// the end of the stream (`record` tells them apart).
CadResult<std::optional<DxfPair>> next_context_pair(DxfPairStream& stream, bool& record) {
  PairResult next = stream.next_group_pair();
  if (!next.ok()) return std::move(next).error();
  if (!next.value()) return std::optional<DxfPair>();
  if (next.value()->code == 0) {
    // The flag is one variable shared by all three levels. Set in a leader line, it also ends the
    // loops of the root and the context, which need not read the pushed-back pair again.
    record = true;
    stream.push_back(std::move(*next.value()));
    return std::optional<DxfPair>();
  }
  return std::move(next).value();
}

// A break passes through three stages: its coordinates gather in `current`, a finished pair moves
// to `group_breaks`, and closing the group appends those to `line.breaks`. The list of breaks is
// flat; `break_groups` holds a number and a break count for each group, in the same order, so both
// must be extended together.
CadResult<MultiLeaderLine> read_leader_line(DxfPairStream& stream, std::int32_t index, bool& record) {
  MultiLeaderLine line;
  // The position given by the root stands unless a 91 pair names another index.
  line.line_index = index;
  line.leader_type = 1;
  line.line_weight = LineWeight::by_layer();
  line.line_color = CadColor::by_block();
  line.arrow_size = 0.18;
  BreakReading current;
  std::vector<PointPair> group_breaks;
  std::optional<std::int32_t> group;
  // For example 90=0 with two breaks, then 90=2 with one, gives the groups (0, 2) and (2, 1) and
  // three entries in `line.breaks`. A numbered group without breaks is still recorded, with count
  // 0.
  const auto close_group = [&] {
    if (!group) return;
    line.break_groups.emplace_back(*group, static_cast<std::uint32_t>(group_breaks.size()));
    for (PointPair& pair : group_breaks) line.breaks.push_back(pair);
    group_breaks.clear();
  };
  const auto take_break = [&] {
    if (const std::optional<PointPair> pair = current.take()) group_breaks.push_back(*pair);
  };
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_context_pair(stream, record));
    if (!pair || pair->code == 305) break;
    switch (pair->code) {
      case 10:
        // Each readable 10 starts a vertex with Y and Z zero, and 20 and 30 fill in the latest
        // one: 10=1, 20=2, 10=5 gives (1, 2, 0) and (5, 0, 0). A 20 or 30 before the first vertex
        // is ignored.
        if (const auto v = pair_as_real(*pair)) line.vertices.push_back(Vector3{*v, 0.0, 0.0});
        break;
      case 20: case 30:
        if (const auto v = pair_as_real(*pair); v && !line.vertices.empty()) {
          (pair->code == 20 ? line.vertices.back().y : line.vertices.back().z) = *v;
        }
        break;
      case 11:
        // A further 11 is what shows that the previous break is finished, so that one is put away
        // before the new X is accepted.
        if (current.complete()) take_break();
        current.start.accept(*pair);
        // Breaks that come before any 90 pair belong to group 0.
        if (!group) group = 0;
        break;
      case 21: case 31: current.start.accept(*pair); break;
      case 12: case 22: case 32: current.end.accept(*pair); break;
      case 90:
        if (const auto v = pair_as_int32(*pair)) {
          // The pending break still belongs to the old group, so it is taken before that group is
          // closed, and the number changes last. An unreadable 90 leaves the old group open.
          take_break();
          close_group();
          group = *v;
        }
        break;
      case 40: take_real(*pair, line.arrow_size); break;
      case 91:
        if (const auto v = pair_as_int32(*pair)) line.line_index = *v;
        break;
      case 92:
        if (const auto color = mleader_raw_color(*pair)) line.line_color = *color;
        break;
      case 93:
        if (const auto v = pair_as_int32(*pair)) line.override_flags = *v;
        break;
      case 170:
        // 0 and 2 are kept and any other value becomes 1, so 5 is stored as 1.
        if (const auto v = pair_as_int16(*pair)) line.leader_type = *v == 0 ? 0 : *v == 2 ? 2 : 1;
        break;
      case 171:
        if (const auto weight = line_weight_of_pair(*pair)) line.line_weight = *weight;
        break;
      case 340:
        // A zero or unreadable handle leaves the field as it was, here and for the line type.
        if (const auto h = context_handle(*pair); h && *h != 0) line.arrowhead_handle = *h;
        break;
      case 341:
        if (const auto h = context_handle(*pair); h && *h != 0) line.linetype_handle = *h;
        break;
      default: break;
    }
  }
  // No later pair closes the last break and the last group, so both are closed here, in the same
  // order as at a 90 pair.
  take_break();
  close_group();
  if (!line.break_groups.empty()) line.break_segment = line.break_groups.front().first;
  return line;
}

// Values that hold when the pairs are missing are set first. The two points and the current break
// gather over several pairs and are stored after the loop, while nested leader lines are read
// whole by read_leader_line.
CadResult<MultiLeaderRoot> read_leader_root(DxfPairStream& stream, bool& record) {
  MultiLeaderRoot root;
  root.has_last_line_point = true;
  root.has_dogleg_vector = true;
  root.dogleg_direction = Vector3{1.0, 0.0, 0.0};
  root.dogleg_length = 0.36;
  PointAccumulator last_point;
  PointAccumulator dogleg;
  BreakReading current;
  while (!record) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_context_pair(stream, record));
    if (!pair || pair->code == 303) break;
    switch (pair->code) {
      case 10: case 20: case 30: last_point.accept(*pair); break;
      case 11: case 21: case 31: dogleg.accept(*pair); break;
      case 12:
        // A 12 pair begins the next break, so a complete one is stored first; the last one is
        // stored after the loop.
        if (current.complete()) {
          if (const std::optional<PointPair> b = current.take()) root.breaks.push_back(*b);
        }
        current.start.accept(*pair);
        break;
      case 22: case 32: current.start.accept(*pair); break;
      case 13: case 23: case 33: current.end.accept(*pair); break;
      case 40: take_real(*pair, root.dogleg_length); break;
      case 90:
        if (const auto v = pair_as_int32(*pair)) root.branch_index = *v;
        break;
      case 271:
        if (const auto v = pair_as_int16(*pair)) root.attachment_direction = *v == 1 ? 1 : 0;
        break;
      case 290:
        if (const auto v = mleader_switch(*pair)) root.has_last_line_point = *v;
        break;
      case 291:
        if (const auto v = mleader_switch(*pair)) root.has_dogleg_vector = *v;
        break;
      case 304:
        // The nested reader must consume the whole line, because codes such as 10, 11, 40 and 90
        // mean something else there than in the root.
        if (starts_with(pair->text, "LEADER_LINE")) {
          // The default index is the number of lines read so far, 0 for the first, clamped to fit
          // the 32-bit field.
          const std::int32_t index = static_cast<std::int32_t>(
              std::min<std::size_t>(root.lines.size(), std::numeric_limits<std::int32_t>::max()));
          root.lines.push_back(KESTRAND_TRY(read_leader_line(stream, index, record)));
        }
        break;
      default: break;
    }
  }
  store_point(last_point, root.connection_point);
  store_point(dogleg, root.dogleg_direction);
  if (const std::optional<PointPair> b = current.take()) root.breaks.push_back(*b);
  return root;
}

// The ten points of the context level, by the point slot of their X code.
struct ContextPoints {
  PointAccumulator base, text_normal, text_location, text_direction, block_normal, block_location, block_scale,
      plane_origin, plane_x, plane_y;

  // The Y code is the X code plus 10 and the Z code plus 20, so 13, 23 and 33 all lead to the text
  // direction. Null tells the caller to try the next lookup.
  PointAccumulator* of(std::int32_t code) {
    switch (code) {
      case 10: case 20: case 30: return &base;
      case 11: case 21: case 31: return &text_normal;
      case 12: case 22: case 32: return &text_location;
      case 13: case 23: case 33: return &text_direction;
      case 14: case 24: case 34: return &block_normal;
      case 15: case 25: case 35: return &block_location;
      case 16: case 26: case 36: return &block_scale;
      case 110: case 120: case 130: return &plane_origin;
      case 111: case 121: case 131: return &plane_x;
      case 112: case 122: case 132: return &plane_y;
      default: return nullptr;
    }
  }

  void store(MultiLeaderContext& c) const {
    store_point(base, c.content_base_point);
    store_point(text_normal, c.text_normal);
    store_point(text_location, c.text_location);
    store_point(text_direction, c.text_direction);
    store_point(block_normal, c.block_normal);
    store_point(block_location, c.block_location);
    store_point(block_scale, c.block_scale);
    store_point(plane_origin, c.plane_origin);
    store_point(plane_x, c.plane_x_axis);
    store_point(plane_y, c.plane_y_axis);
  }
};

// The reals of the context level, or null.
double* context_real(MultiLeaderContext& c, std::int32_t code) {
  // The pointer leads into the caller's context, so the value is written in place. Code 144 is
  // absent because it appends to a list and is handled in read_mleader_context_data.
  switch (code) {
    case 40: return &c.content_scale;
    case 41: return &c.text_height;
    case 42: return &c.text_rotation;
    case 43: return &c.text_width;
    case 44: return &c.text_defined_height;
    case 45: return &c.line_spacing_factor;
    case 46: return &c.block_rotation;
    case 140: return &c.arrowhead_size;
    case 141: return &c.background_scale;
    case 142: return &c.column_width;
    case 143: return &c.column_gutter;
    case 145: return &c.landing_gap;
    default: return nullptr;
  }
}

// The switches of the context level, or null.
bool* context_switch(MultiLeaderContext& c, std::int32_t code) {
  switch (code) {
    case 290: return &c.has_text;
    case 291: return &c.background_color_on;
    case 292: return &c.background_fill_on;
    case 293: return &c.column_auto_height;
    case 294: return &c.column_flow_reversed;
    case 295: return &c.word_break;
    case 296: return &c.has_block;
    case 297: return &c.plane_normal_reversed;
    default: return nullptr;
  }
}

// Apart from the column type, which is stored as given, a value outside a field's set falls back
// to a fixed one: a line spacing style of 7 becomes 1, a text attachment of 7 becomes 2.
void apply_context_integer(MultiLeaderContext& c, std::int32_t code, std::int64_t v) {
  switch (code) {
    case 170: c.line_spacing_style = v == 2 ? 2 : 1; break;
    case 171: c.text_attachment = v == 1 ? 1 : v == 3 ? 3 : 2; break;
    case 172: c.flow_direction = v == 5 ? 5 : v == 3 ? 3 : 1; break;
    case 173: c.column_type = static_cast<std::int16_t>(v); break;
    case 174: c.text_left_attachment = mleader_attachment(v); break;
    case 175: c.text_right_attachment = mleader_attachment(v); break;
    case 176: c.text_align_type = v == 2 ? 2 : v == 1 ? 1 : 0; break;
    case 177: c.block_attachment = v == 1 ? 1 : 0; break;
    default: break;
  }
}

}  // namespace

std::optional<CadColor> mleader_raw_color(const DxfPair& pair) {
  const std::optional<std::int64_t> v = pair.value.as_int();
  // The range is checked before the cast. It covers the signed and the unsigned spelling of the
  // same 32 bits, so -1 and 4294967295 give the same colour.
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return color_from_raw_value(static_cast<std::uint32_t>(*v));
}

std::optional<bool> mleader_switch(const DxfPair& pair) { return pair.value.as_bool(); }

std::int16_t mleader_attachment(std::int64_t value) {
  // Both -1 and 11 give 2, while 0 and 10 are kept.
  return value >= 0 && value <= 10 ? static_cast<std::int16_t>(value) : 2;
}

// Each pair is offered to the points, the reals, the switches and the small integers in turn, and
// the switch at the end takes what is left. These code sets don't overlap. Scalars are written to
// the context at once, but points only after the loop, so a stream error leaves the earlier
// scalars changed and the points not stored.
CadResult<void> read_mleader_context_data(DxfPairStream& stream, MultiLeaderContext& context) {
  ContextPoints points;
  std::size_t transform_count = 0;
  bool record = false;
  while (!record) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_context_pair(stream, record));
    if (!pair || pair->code == 301) break;
    const std::int32_t code = pair->code;
    // No code outside 10 to 341 has a meaning at this level; the closing 301 has been tested
    // already.
    if (code < 10 || code > 341) continue;
    if (PointAccumulator* point = points.of(code)) {
      point->accept(*pair);
    } else if (double* real = context_real(context, code)) {
      take_real(*pair, *real);
    } else if (bool* flag = context_switch(context, code)) {
      if (const auto v = mleader_switch(*pair)) *flag = *v;
    } else if (code >= 170 && code <= 177) {
      if (const auto v = pair_as_int16(*pair)) apply_context_integer(context, code, *v);
    } else {
      switch (code) {
        case 47:
          if (const auto v = pair_as_real(*pair); v && transform_count < 16) {
            // The first 47 pair creates an identity matrix (indexes 0, 5, 10 and 15 are 1), and
            // the values overwrite it from the front. A short list therefore keeps the identity in
            // its rest: a single 47=2 changes index 0 only. Values after the sixteenth are
            // ignored, and without any 47 the transform stays as it was passed in.
            if (!context.block_transform) {
              std::array<double, 16> identity{};
              for (std::size_t i = 0; i < 16; i += 5) identity[i] = 1.0;
              context.block_transform = identity;
            }
            (*context.block_transform)[transform_count++] = *v;
          }
          break;
        case 90: case 91: case 93:
          if (const auto color = mleader_raw_color(*pair)) {
            (code == 90 ? context.text_color : code == 91 ? context.background_color : context.block_color) = *color;
          }
          break;
        case 92:
          if (const auto v = pair_as_int32(*pair)) context.background_transparency = *v;
          break;
        case 144:
          if (const auto v = pair_as_real(*pair)) context.column_sizes.push_back(*v);
          break;
        case 302:
          // The root's reader consumes everything up to its 303, which keeps its 10, 40 and 90
          // pairs away from the base point, content scale and text colour here. A 302 with other
          // text is skipped.
          if (starts_with(pair->text, "LEADER")) context.roots.push_back(KESTRAND_TRY(read_leader_root(stream, record)));
          break;
        // At this level 304 carries the text content, and a later one replaces it; inside a leader
        // root the same code opens a leader line.
        case 304: context.text = pair->text; break;
        case 340:
          // Unlike in a leader line, a zero handle is stored here and replaces the earlier value.
          if (const auto h = context_handle(*pair)) context.text_style_handle = *h;
          break;
        case 341:
          if (const auto h = context_handle(*pair)) context.block_handle = *h;
          break;
        default: break;
      }
    }
  }
  // Reached after the closing 301, a 0 pair or the end of the stream alike, so a context cut short
  // still gets its points.
  points.store(context);
  return {};
}

}  // namespace kestrand
