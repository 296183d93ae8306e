// MTEXT reader.
#include <algorithm>
#include <vector>

#include "io/dxf/reader/section_reader/entity_mtext_direction.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "vorn/dxf/text_chunks.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Reads an MTEXT entity, whose column data can come in two forms: flat groups switched on by group
// 75, or an embedded object after group 101. This struct holds the values of the embedded form
// until that object has ended, and they then replace the column fields of the entity as one set.
// Both forms take pairs from the same stream, so the object reader has to leave the pair that
// stops it for the entity loop. Points and directions are stored after the last pair, since their
// parts arrive as separate groups.
struct MTextColumns {
  double width = 0.0;
  double gutter = 0.0;
  std::vector<double> heights;
  std::int16_t type = 0;
  std::int32_t count = 0;
  bool auto_height = false;
  bool flow_reversed = false;
};

// The column data of an embedded object (after a 101 pair): reads codes
// 1..999 and puts back the first other pair. Every column field it does not
// read becomes 0, false or empty.
CadResult<void> read_mtext_column_object(DxfPairStream& stream, MText& mtext) {
  MTextColumns columns;
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    // Running out of pairs ends the object normally and the assignments below still run, while a
    // read error returns before mtext is changed.
    if (!next.value()) break;
    DxfPair& pair = *next.value();
    if (pair.code <= 0 || pair.code >= 1000) {
      // Code 0 opens the next record and codes from 1000 up are extended data. Both belong to the
      // entity loop, which would miss them if the pair were not put back.
      stream.push_back(std::move(pair));
      break;
    }
    switch (pair.code) {
      case 44: take_real(pair, columns.width); break;
      case 45: take_real(pair, columns.gutter); break;
      case 46:
        // One height is added per group 46, in file order and without comparing their number with
        // group 72.
        if (const auto height = pair_as_real(pair)) columns.heights.push_back(*height);
        break;
      case 71:
        if (const auto type = pair_as_int16(pair)) columns.type = *type;
        break;
      case 72:
        if (const auto count = pair_as_int16(pair)) columns.count = *count;
        break;
      case 73:
        if (const auto flag = pair_as_int16(pair)) columns.auto_height = *flag != 0;
        break;
      case 74:
        if (const auto flag = pair_as_int16(pair)) columns.flow_reversed = *flag != 0;
        break;
      default: break;
    }
  }
  // Replaces whatever the flat groups 48 to 79 stored earlier, heights included, so the two forms
  // are not mixed.
  mtext.column_width = columns.width;
  mtext.column_gutter = columns.gutter;
  mtext.column_heights = std::move(columns.heights);
  mtext.column_type = columns.type;
  mtext.column_count = columns.count;
  mtext.column_auto_height = columns.auto_height;
  mtext.column_flow_reversed = columns.flow_reversed;
  return {};
}

}  // namespace

CadResult<MText> read_mtext(DxfPairStream& stream) {
  MText mtext;
  PointAccumulator insertion;
  PointAccumulator x_axis;
  PointAccumulator normal;
  // Left empty until group 50 is read as an angle, so a missing rotation can be told from a
  // rotation of 0.
  std::optional<double> rotation;
  // Set by a nonzero group 75. While it is false, groups 48, 49, 76, 78 and 79 are refused, and
  // group 50 is a rotation instead of a column height.
  bool column_mode = false;
  // The return type is spelled out because the body returns plain bools and, through KESTRAND_TRY
  // in group 101, also errors.
  KESTRAND_TRY(read_entity_pairs(stream, mtext.common, [&](const DxfPair& pair) -> CadResult<bool> {
    switch (pair.code) {
      case 1: case 3: vorn::dxf::append_text_chunk(mtext.text, pair.text); return true;
      case 7: mtext.style_name = pair.text; return true;
      case 8: mtext.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: insertion.accept(pair); return true;
      case 11: case 21: case 31: x_axis.accept(pair); return true;
      case 40: take_real(pair, mtext.height); return true;
      case 41: take_real(pair, mtext.reference_width); return true;
      case 42: take_real(pair, mtext.horizontal_width); return true;
      case 43: take_real(pair, mtext.vertical_height); return true;
      case 44: take_real(pair, mtext.line_spacing_factor); return true;
      case 45: take_real(pair, mtext.background_scale); return true;
      case 46:
        if (const auto height = pair_as_real(pair)) {
          // A height of 0 stands for no defined height and clears an earlier one; an unreadable
          // value leaves the field alone.
          mtext.defined_height = *height != 0.0 ? std::optional<double>(*height) : std::nullopt;
        }
        return true;
      case 48:
        if (!column_mode) return false;
        take_real(pair, mtext.column_width);
        return true;
      case 49:
        if (!column_mode) return false;
        take_real(pair, mtext.column_gutter);
        return true;
      case 50:
        if (column_mode) {
          // A negative count becomes 0 before the conversion to an unsigned type, where -1 would
          // turn into a huge limit.
          const std::size_t wanted = static_cast<std::size_t>(std::max(mtext.column_count, 0));
          const auto height = pair_as_real(pair);
          // Heights count only for column type 2 without automatic height, and at most as many as
          // group 76 announced. With 75=2, 76=3 and 79=0, a fourth group 50 is consumed but not
          // stored. Groups 75, 76 and 79 must therefore come before the heights.
          if (height && mtext.column_type == 2 && !mtext.column_auto_height && mtext.column_heights.size() < wanted) {
            mtext.column_heights.push_back(*height);
          }
        } else if (const auto angle = pair_as_real(pair)) {
          rotation = *angle * kRadiansPerDegree;
          column_mode = false;
        }
        return true;
      case 62:
        if (const auto color = color_of_pair(pair)) mtext.common.color = *color;
        return true;
      case 63: {
        const std::optional<std::int64_t> number = parse_int64_value(pair.text);
        // A number outside the 16-bit range is ignored and keeps the color set so far.
        if (number && *number >= -32768 && *number <= 32767) {
          mtext.background_color = cad_color_from_number(static_cast<std::int32_t>(*number));
        }
        return true;
      }
      case 71:
        if (const auto value = pair_as_int16(pair)) {
          // Values outside 1 to 9 become 1, so 0 and 12 both give 1.
          mtext.attachment_point = *value >= 1 && *value <= 9 ? static_cast<std::uint8_t>(*value) : 1;
        }
        return true;
      case 72:
        if (const auto value = pair_as_int16(pair)) {
          mtext.drawing_direction = *value == 3 || *value == 5 ? static_cast<std::uint8_t>(*value) : 1;
        }
        return true;
      case 73:
        if (const auto value = pair_as_int16(pair)) mtext.line_spacing_style = *value == 2 ? 2 : 1;
        return true;
      case 75:
        if (const auto type = pair_as_int16(pair)) {
          mtext.column_type = *type;
          // Type 0 switches the column groups off again, after which group 50 is once more a
          // rotation.
          column_mode = *type != 0;
        }
        return true;
      case 76:
        if (!column_mode) return false;
        if (const auto count = pair_as_int16(pair)) mtext.column_count = *count;
        return true;
      case 78:
        if (!column_mode) return false;
        if (const auto flag = pair_as_int16(pair)) mtext.column_flow_reversed = *flag != 0;
        return true;
      case 79:
        if (!column_mode) return false;
        if (const auto flag = pair_as_int16(pair)) mtext.column_auto_height = *flag != 0;
        return true;
      case 90:
        if (const auto flags = pair_as_int32(pair)) mtext.background_fill_flags = *flags;
        return true;
      case 101:
        // The nested reader takes its pairs from this same stream. Column mode ends with it, so a
        // later group 50 cannot append to the heights just stored.
        KESTRAND_TRY(read_mtext_column_object(stream, mtext));
        column_mode = false;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) mtext.common.line_weight = *weight;
        return true;
      case 421:
        if (const auto value = parse_decimal_value(pair.text)) {
          // Groups 63 and 421 write the same field, so whichever is read last decides the
          // background color.
          mtext.background_color = CadColor::from_rgb24(static_cast<std::uint32_t>(*value) & 0xFFFFFFu);
        }
        return true;
      case 441:
        if (const auto value = pair_as_int32(pair)) mtext.background_transparency = *value;
        return true;
      default: return false;
    }
  }));
  store_point(insertion, mtext.insertion_point);
  store_point(normal, mtext.normal);
  // Runs last because the x axis and the rotation may come in either order, and the choice between
  // them needs both.
  settle_mtext_direction(mtext, x_axis.finish(), rotation);
  return mtext;
}

}  // namespace kestrand
