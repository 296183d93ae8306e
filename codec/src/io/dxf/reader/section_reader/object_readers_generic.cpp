// Objects the codec keeps without a model of their own (indexes, id buffers,
// break data, table geometry, cell style maps and bookkeeping objects): the
// common object data of all of them and, for six of them, what the writers
// need again.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_readers.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

using MiscKind = MiscObject::Kind;

// Matches in any letter case. An unknown name gives nullopt, which read_generic_object turns into
// BreakPointRef.
std::optional<MiscKind> generic_kind_of(std::string_view type_name) {
  static constexpr std::pair<std::string_view, MiscKind> kKinds[] = {
      {"BREAKDATA", MiscKind::BreakData},     {"BREAKPOINTREF", MiscKind::BreakPointRef},
      {"CELLSTYLEMAP", MiscKind::CellStyleMap}, {"ACDSRECORD", MiscKind::AcdsRecord},
      {"ACDSSCHEMA", MiscKind::AcdsSchema},   {"DUMMY", MiscKind::Dummy},
      {"IDBUFFER", MiscKind::IdBuffer},       {"INDEX", MiscKind::Index},
      {"LAYER_INDEX", MiscKind::LayerIndex},  {"LONG_TRANSACTION", MiscKind::LongTransaction},
      {"OBJECT_PTR", MiscKind::ObjectPtr},    {"PARTIAL_VIEWING_FILTER", MiscKind::PartialViewingFilter},
      {"TABLEGEOMETRY", MiscKind::TableGeometry},
  };
  const std::string upper = vorn::ascii_uppercase(type_name);
  for (const auto& [name, kind] : kKinds) {
    if (name == upper) return kind;
  }
  return std::nullopt;
}

// These three read a pair that does not hold a usable number as 0, so a bad value does not stop
// the object from being read.
double generic_real(const DxfPair& pair) { return pair_as_real(pair).value_or(0.0); }
std::int32_t generic_int32(const DxfPair& pair) { return pair_as_int32(pair).value_or(0); }
std::int16_t generic_int16(const DxfPair& pair) { return pair_as_int16(pair).value_or(0); }

// A Julian date as (day, milliseconds of the day), halves rounded away from zero.
void julian_timestamp(double v, std::int32_t& day, std::int32_t& milliseconds) {
  if (std::isnan(v)) {
    day = 0;
    milliseconds = 0;
    return;
  }
  // Casting a double outside the int32 range is undefined, so the limits are tested first.
  const auto clamp32 = [](double x) -> std::int32_t {
    // An infinite date leaves a NaN fraction, which reads as 0 like a NaN date.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
  };
  // Floor keeps the fraction from being negative: 2451545.75 gives day 2451545 and 64800000 ms,
  // and -0.25 gives day -1 with the same 64800000 ms.
  const double whole = std::floor(v);
  day = clamp32(whole);
  milliseconds = clamp32(std::round((v - whole) * 86400000.0));
}

CadColor generic_color_62(const DxfPair& pair) {
  const auto v = pair_as_int16(pair);
  return cad_color_from_number(v ? *v : 256);
}

CadColor generic_color_420(const DxfPair& pair) { return true_color_from_raw_value(pair).value_or(CadColor::rgb(0, 0, 0)); }

// A grid format of the last cell style: the new one appended by a grid's
// opening (or by an end without one), also kept in the style's first six
// borders, which start from the grid's defaults (a grid is hidden until its
// 93 says otherwise).
void append_map_grid(CellStyle& style, std::size_t& grid_count, std::int32_t edge_flags, bool format_flag_read) {
  // A grid is format data: without a 170 of its own the style has a format.
  if (!format_flag_read) style.map_data->value_170 = 1;
  MapGridFormat grid;
  grid.edge_flags = edge_flags;
  // Only grids 0 to 5 have a border; later ones are kept in grid_formats alone.
  if (grid_count < 6) {
    CellBorder& border = style.borders[grid_count];
    border = CellBorder{};
    border.line_weight = grid.line_weight.to_dxf();
    border.visible = grid.flag_93;
    border.color = grid.color;
    border.extra = grid.kind_91;
  }
  style.map_data->grid_formats.push_back(grid);
  // Counts on past six, which is how the reader knows that the current grid has no border to
  // mirror into.
  ++grid_count;
}

}  // namespace

// Each pair passes two stages. The first switch handles handles, subclass markers and groups for
// all kinds and goes straight to the next pair; what is left is read according to the object's
// kind. Since codes repeat with different meanings, subclass, group and block remember where in
// the object the reader stands. Kinds without a case in the second switch keep only what the first
// one reads.
CadResult<void> read_generic_object(std::string_view type_name, ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  MiscObject object;
  object.kind = generic_kind_of(type_name).value_or(MiscKind::BreakPointRef);
  std::string subclass;
  std::string group;
  std::string block;
  std::optional<std::string> pending_layer;
  std::int32_t pending_count = 0;
  bool first_90_seen = false;
  bool grid_opened = false;
  bool owner_taken = false;
  std::size_t grid_count = 0;  // grid formats of the last cell style
  std::int32_t edge_flags = 0;  // for the grid formats opened later
  std::size_t margin_index = 0;
  bool format_flag_read = false;  // a 170 of the last cell style was read
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    const std::int32_t code = pair->code;
    switch (code) {
      case 5: object.common.handle = parse_hex_u64(pair->text); continue;
      case 100:
        subclass = pair->text;
        // The marker itself opens a break entry, and the point and number pairs after it fill the
        // latest one.
        if (object.kind == MiscKind::BreakData && pair->text == "AcDbBreakPointRef") object.break_entries.emplace_back();
        continue;
      // Holds the opening text of the current group until its closing brace, so that the 330 and
      // 360 cases can tell group members from the object's own handles.
      case 102: group = pair->text == "}" ? std::string() : pair->text; continue;
      case 330: {
        const std::uint64_t h = parse_hex_u64(pair->text);
        if (group == "{ACAD_REACTORS") {
          object.common.reactors.push_back(h);
        } else if (!owner_taken) {
          // A flag is used instead of a test for 0, so a first 330 of 0 still counts as the owner
          // and the next one is not mistaken for it. An id buffer with 330 pairs A, B and C
          // outside the reactors gets owner A and handles B and C.
          owner_taken = true;
          object.common.owner = h;
        } else if (object.kind == MiscKind::IdBuffer) {
          object.handles.push_back(h);
        } else if (object.kind == MiscKind::TableGeometry) {
          if (!object.cells.empty()) object.cells.back().handle = h;
        } else if (object.kind == MiscKind::BreakData) {
          object.second_handle = h;
        }
        continue;
      }
      case 360:
        if (group == "{ACAD_XDICTIONARY") {
          object.common.extension_dictionary = parse_hex_u64(pair->text);
        } else if (object.kind == MiscKind::LayerIndex && subclass == "AcDbLayerIndex") {
          // The 360 completes a layer entry from the name and count gathered before it. Both are
          // then reset so that they do not leak into the next entry.
          object.layer_entries.push_back(LayerIndexEntry{pending_count, pending_layer.value_or(""), parse_hex_u64(pair->text)});
          pending_layer.reset();
          pending_count = 0;
        }
        continue;
      default: break;
    }
    if (code == 1) {
      // Any code 1 text becomes the current block, for all kinds, but only the cell style map acts
      // on it.
      block = pair->text;
      if (block == "GRIDFORMAT_BEGIN" && object.kind == MiscKind::CellStyleMap && !object.cell_styles.empty()) {
        // Tells the matching GRIDFORMAT_END that its grid already exists and needs no default one.
        grid_opened = true;
        append_map_grid(object.cell_styles.back(), grid_count, edge_flags, format_flag_read);
      }
      if (block == "CELLMARGIN_BEGIN") margin_index = 0;
    }
    switch (object.kind) {
      case MiscKind::Index:
        if (code == 40 && pair->value.is_double()) julian_timestamp(pair->value.real, object.first_long, object.second_long);
        break;
      case MiscKind::LayerIndex:
        if (code == 40 && pair->value.is_double()) julian_timestamp(pair->value.real, object.first_long, object.second_long);
        if (code == 8) pending_layer = pair->text;
        if (code == 90) {
          // The first 90 belongs to the index as a whole and is passed over. A later one is an
          // entry's count and may stand on either side of the handle: in the order 8, 90, 360 it
          // waits in pending_count, in the order 8, 360, 90 it goes to the entry just added.
          if (!first_90_seen) {
            first_90_seen = true;
          } else if (pending_layer) {
            pending_count = generic_int32(*pair);
          } else if (!object.layer_entries.empty()) {
            object.layer_entries.back().index_long = generic_int32(*pair);
          }
        }
        break;
      case MiscKind::BreakData:
        if (subclass == "AcDbBreakData") {
          if (code == 70) object.header_short = generic_int16(*pair);
          // A 330 after the owner sets the same member, so whichever of the two comes last in the
          // file stays.
          if (code == 331) object.second_handle = parse_hex_u64(pair->text);
        } else if (subclass == "AcDbBreakPointRef" && !object.break_entries.empty()) {
          BreakDataEntry& e = object.break_entries.back();
          switch (code) {
            case 10: e.first_point.x = generic_real(*pair); break;
            case 20: e.first_point.y = generic_real(*pair); break;
            case 30: e.first_point.z = generic_real(*pair); break;
            case 11: e.second_point.x = generic_real(*pair); break;
            case 21: e.second_point.y = generic_real(*pair); break;
            case 31: e.second_point.z = generic_real(*pair); break;
            case 71: e.first_long = generic_int32(*pair); break;
            case 91: e.second_long = generic_int32(*pair); break;
            case 72: e.second_short = generic_int16(*pair); break;
            default: break;
          }
        }
        break;
      case MiscKind::TableGeometry: {
        // Both pointers are looked up afresh for each pair, because adding a cell or a geometry
        // record can move the vector's elements. They are null until a 93 has opened a cell and a
        // 10 has opened a record in it, and pairs that come too early are dropped.
        TableGeometryCell* cell = object.cells.empty() ? nullptr : &object.cells.back();
        TableGeometryEntry* g = cell == nullptr || cell->geometry.empty() ? nullptr : &cell->geometry.back();
        switch (code) {
          case 90: object.first_long = generic_int32(*pair); break;
          case 91: object.second_long = generic_int32(*pair); break;
          // Opens a new cell; sizes, geometry and a 330 handle that follow belong to it until the
          // next 93.
          case 93: object.cells.push_back(TableGeometryCell{generic_int32(*pair), 0.0, 0.0, 0, {}}); break;
          case 40: if (cell) cell->first_double = generic_real(*pair); break;
          case 41: if (cell) cell->second_double = generic_real(*pair); break;
          // The x of the first point opens a geometry record. It is written through back() because
          // g was set before the record existed.
          case 10:
            if (cell) {
              cell->geometry.emplace_back();
              cell->geometry.back().first_point.x = generic_real(*pair);
            }
            break;
          case 20: if (g) g->first_point.y = generic_real(*pair); break;
          case 30: if (g) g->first_point.z = generic_real(*pair); break;
          case 11: if (g) g->second_point.x = generic_real(*pair); break;
          case 21: if (g) g->second_point.y = generic_real(*pair); break;
          case 31: if (g) g->second_point.z = generic_real(*pair); break;
          case 43: if (g) g->double_1 = generic_real(*pair); break;
          case 44: if (g) g->double_2 = generic_real(*pair); break;
          case 45: if (g) g->double_3 = generic_real(*pair); break;
          case 46: if (g) g->double_4 = generic_real(*pair); break;
          case 95: if (g) g->entry_long = generic_int32(*pair); break;
          default: break;
        }
        break;
      }
      case MiscKind::CellStyleMap: {
        // Code 300 also carries the style's name and the content's format string, so it opens a
        // new style only outside any block.
        if (code == 300 && pair->text == "CELLSTYLE" && block.empty()) {
          CellStyle style = CellStyle::make_default();
          style.text_height = 0.18;
          style.data_type = 512;
          style.alignment = 5;
          style.fill_color = CadColor::by_layer();
          // The code below and append_map_grid dereference map_data without a test, so every style
          // in the list must have it from the start.
          style.map_data.emplace();
          object.cell_styles.push_back(std::move(style));
          // Both counters describe the last style only and would otherwise carry over from the one
          // before.
          grid_count = 0;
          format_flag_read = false;
          break;
        }
        if (code == 309) {
          if (pair->text == "GRIDFORMAT_END") {
            // An end without a beginning still stands for one grid, which is added with its
            // defaults and edge flags of 0.
            if (!grid_opened && !object.cell_styles.empty()) append_map_grid(object.cell_styles.back(), grid_count, 0, format_flag_read);
            grid_opened = false;
          }
          // Content, grid and margin blocks lie inside the table format, so their end returns to
          // it. Any other end leaves all blocks, which lets the next 300 CELLSTYLE be recognized.
          block = (pair->text == "CELLMARGIN_END" || pair->text == "GRIDFORMAT_END" || pair->text == "CONTENTFORMAT_END")
                      ? "TABLEFORMAT_BEGIN"
                      : "";
          break;
        }
        if (object.cell_styles.empty() || code == 1) break;
        CellStyle& style = object.cell_styles.back();
        MapCellStyleData& data = *style.map_data;
        // append_map_grid has already counted the current grid, hence the minus one: a count of 1
        // means borders[0], 6 means borders[5], and 7 has no border.
        CellBorder* border = grid_count > 0 && grid_count <= 6 ? &style.borders[grid_count - 1] : nullptr;
        MapGridFormat* grid = data.grid_formats.empty() ? nullptr : &data.grid_formats.back();
        // Format data of a style that gives no format flag (170) says the
        // style has a format: without the flag the writers would leave the
        // data out.
        if (!format_flag_read && code != 170 &&
            (block == "CONTENTFORMAT_BEGIN" || block == "GRIDFORMAT_BEGIN" || block == "CELLMARGIN_BEGIN" ||
             (block == "TABLEFORMAT_BEGIN" && code != 90))) {
          data.value_170 = 1;
        }
        // These codes mean the same in every block, so they are taken before the block is looked
        // at. The continue goes on to the next pair of the outer loop.
        switch (code) {
          case 140: data.content_scale = generic_real(*pair); continue;
          case 144: style.text_height = generic_real(*pair); continue;
          case 170:
            data.value_170 = generic_int16(*pair);
            // From here on the style's own 170 stands: a 170 of 0 is not turned back into 1 by
            // format data that follows, and a 170 after such data replaces the 1 set for it.
            format_flag_read = true;
            continue;
          case 171: data.value_171 = generic_int16(*pair); continue;
          // Kept aside because it applies to grids opened after it, not to one already in the
          // list.
          case 95: edge_flags = generic_int32(*pair); continue;
          default: break;
        }
        // The block decides what a code means: a 90 is the style's id here, a table or content
        // number in the next two blocks, and the line type in a grid.
        if (block == "CELLSTYLE_BEGIN") {
          if (code == 300) style.name = pair->text;
          else if (code == 90) style.id = generic_int32(*pair);
          else if (code == 91) style.class_id = generic_int32(*pair);
        } else if (block == "TABLEFORMAT_BEGIN") {
          switch (code) {
            case 90: data.table_90 = generic_int32(*pair); break;
            case 91: data.table_91 = generic_int32(*pair); break;
            case 92: data.table_92 = generic_int32(*pair); break;
            case 93: data.table_93 = generic_int32(*pair); break;
            case 62: style.fill_color = generic_color_62(*pair); break;
            case 420: style.fill_color = generic_color_420(*pair); break;
            default: break;
          }
        } else if (block == "CONTENTFORMAT_BEGIN") {
          switch (code) {
            case 300: style.format = pair->text; break;
            case 90: data.content_90 = generic_int32(*pair); break;
            case 91: data.content_91 = generic_int32(*pair); break;
            case 92: style.data_type = generic_int32(*pair); break;
            case 93: style.unit_type = generic_int32(*pair); break;
            case 94: style.alignment = static_cast<std::int16_t>(generic_int32(*pair)); break;
            case 62: style.text_color = generic_color_62(*pair); break;
            case 420: style.text_color = generic_color_420(*pair); break;
            case 40: data.content_rotation = generic_real(*pair); break;
            case 340: {
              const std::uint64_t handle = parse_hex_u64(pair->text);
              // A handle of 0 means no text style, so it is stored as an empty optional and not as
              // a zero handle.
              style.text_style = handle != 0 ? std::optional<std::uint64_t>(handle) : std::nullopt;
              break;
            }
            default: break;
          }
        } else if (block == "GRIDFORMAT_BEGIN" && grid != nullptr) {
          // The first six grids also go to the style's borders.
          CellBorder unused;
          // For a seventh or later grid the writes land in a throwaway border, so the cases below
          // need no null test.
          CellBorder& mirror = border != nullptr ? *border : unused;
          switch (code) {
            case 90: grid->line_type = generic_int32(*pair); break;
            // Only 2 is kept as it is; any other number, including an unreadable one, becomes 1 in
            // both the grid and its border.
            case 91: grid->kind_91 = mirror.extra = generic_int32(*pair) == 2 ? 2 : 1; break;
            case 92:
              grid->line_weight = LineWeight::from_dxf(static_cast<std::int16_t>(generic_int32(*pair)));
              mirror.line_weight = grid->line_weight.to_dxf();
              break;
            // The sense is inverted: a 93 of 0 makes the border visible and any nonzero value
            // hides it.
            case 93: grid->flag_93 = mirror.visible = generic_int32(*pair) == 0; break;
            case 62: grid->color = mirror.color = generic_color_62(*pair); break;
            case 420: grid->color = mirror.color = generic_color_420(*pair); break;
            case 40: grid->spacing = generic_real(*pair); break;
            case 340: grid->linetype_handle = parse_hex_u64(pair->text); break;
            default: break;
          }
        } else if (block == "CELLMARGIN_BEGIN" && code == 40) {
          // Margins arrive as a row of 40 pairs and are told apart by position alone. From the
          // seventh on, each overwrites the last slot, index 5, so the array is not overrun.
          data.margins[std::min<std::size_t>(margin_index, 5)] = generic_real(*pair);
          ++margin_index;
        }
        break;
      }
      default: break;
    }
  }
  const std::uint64_t handle = object.common.handle;
  store_object(context, handle, std::move(object));
  return {};
}

}  // namespace kestrand
