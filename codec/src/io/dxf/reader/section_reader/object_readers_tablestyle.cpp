// TABLESTYLE: margins, flags and three cell styles, each opened by its 7 pair;
// every pair read is also kept in order for writing the style back.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "io/dxf/reader/section_reader/table_records.h"

namespace kestrand {
namespace {

// Builds a table style from its pairs while copying them, in file order, to the list used for
// writing back. Style-wide codes are taken wherever they occur; the remaining known codes apply to
// the cell style opened by the latest 7 pair. The annotative run is read ahead in a helper that
// adds its pairs to the same list. Cell styles and flags are settled after the last pair, when the
// blocks and both suppress switches are known.
CadColor tablestyle_reader_color(std::int16_t number) {
  // Numbers above 256 keep their low byte, so 257 becomes 1 and 300 becomes 44; 256 and negative
  // numbers pass unchanged.
  const std::int32_t value = number > 256 ? (number & 0xFF) : number;
  return cad_color_from_number(value);
}

// Reads the "AcadAnnotative" run that `first` opens; its pairs join the kept
// list, which the style is written back from.
CadResult<bool> read_kept_annotative_run(DxfPairStream& stream, const DxfPair& first,
                                         std::vector<std::pair<std::int32_t, std::string>>& raw) {
  std::vector<DxfPair> run;
  while (true) {
    std::optional<DxfPair> next = KESTRAND_TRY(next_object_pair(stream));
    if (!next) break;
    // The pair that ends the run goes back to the stream without joining `raw`; the main loop
    // reads it again and adds it there, so it is kept once. A 1001 ends the run because it opens
    // another one.
    if (next->code < 1000 || next->code > 1071 || next->code == 1001) {
      stream.push_back(std::move(*next));
      break;
    }
    // The text must be copied before the next line moves the pair away.
    raw.emplace_back(next->code, next->text);
    run.push_back(std::move(*next));
  }
  PushBackPairReader replay(std::make_unique<DxfTextReader>(std::string_view()));
  // A pair pushed back last is read first, so the run is pushed from its end to come out in file
  // order. The reader beneath has empty text, so the replay ends with the run.
  for (auto it = run.rbegin(); it != run.rend(); ++it) replay.push_back(std::move(*it));
  return read_annotative_xdata(replay, first);
}

}  // namespace

CadResult<CadTableStyle> read_tablestyle_object(DxfPairStream& stream) {
  CadTableStyle style = CadTableStyle::make("Standard");
  std::vector<CellStyle> cells;
  std::vector<std::pair<std::int32_t, std::string>> raw;
  bool description_seen = false;
  bool title = false;
  bool header = false;
  std::uint16_t flags = 0;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    raw.emplace_back(pair->code, pair->text);
    const std::int32_t code = pair->code;
    // Fetched anew for each pair, since adding a cell style can move the vector's storage.
    CellStyle* cell = cells.empty() ? nullptr : &cells.back();
    const std::optional<std::int16_t> small = pair_as_int16(*pair);
    const std::optional<double> real = pair_as_real(*pair);
    if (code == 7) {
      // At most three blocks are opened; a further 7 is kept in `raw` alone.
      if (cells.size() < 3) {
        CellStyle opened = CellStyle::make_default();
        opened.text_style_name = pair->text;
        cells.push_back(std::move(opened));
      }
      continue;
    }
    if (code == 1001) {
      if (pair->text == "AcadAnnotative") style.annotative = KESTRAND_TRY(read_kept_annotative_run(stream, *pair, raw));
      continue;
    }
    switch (code) {
      case 3: style.name = pair->text; description_seen = true; break;
      case 5: if (const auto h = strict_handle(*pair)) style.common.handle = *h; break;
      case 330: if (const auto h = strict_handle(*pair)) style.common.owner = *h; break;
      case 40: if (real) style.horizontal_margin = *real; break;
      case 41: if (real) style.vertical_margin = *real; break;
      case 70: if (small) style.flow_direction = *small == 1 ? 1 : 0; break;
      case 71: if (small) flags = static_cast<std::uint16_t>(*small); break;
      case 280:
        // Code 280 has two meanings: before the 3 pair it is the version, after it the switch that
        // suppresses the title.
        if (small) {
          if (description_seen) title = *small != 0;
          else style.version = *small;
        }
        break;
      case 281: if (small) header = *small != 0; break;
      default:
        // Cell codes before the first 7 have no cell style to go to and stay in `raw` alone.
        if (cell == nullptr) break;
        // Border k takes the codes 64+k, 274+k, 284+k and 422+k, the order the writer writes them in.
        if (code == 1) {
          cell->format = pair->text;
        } else if (code == 62 || code == 63) {
          if (small) (code == 62 ? cell->text_color : cell->fill_color) = tablestyle_reader_color(*small);
        } else if (code >= 64 && code <= 69) {
          if (small) cell->borders[static_cast<std::size_t>(code - 64)].color = cad_color_from_number(*small);
        } else if (code == 90 || code == 91) {
          if (const auto v = pair_as_int32(*pair)) (code == 90 ? cell->data_type : cell->unit_type) = *v;
        } else if (code == 140) {
          if (real) cell->text_height = *real;
        } else if (code == 170) {
          // Alignments 1 to 9 pass; any other number becomes 5.
          if (small) cell->alignment = *small >= 1 && *small <= 9 ? *small : 5;
        } else if (code >= 274 && code <= 279) {
          if (small) cell->borders[static_cast<std::size_t>(code - 274)].line_weight = LineWeight::from_dxf(*small).to_dxf();
        } else if (code == 283) {
          if (small) cell->fill_on = *small != 0;
        } else if (code >= 284 && code <= 289) {
          if (small) cell->borders[static_cast<std::size_t>(code - 284)].visible = *small != 0;
        } else if (code == 420 || code == 421) {
          // A true colour overwrites the number colour from 62 or 63 when it comes later in the
          // file; the last pair wins.
          if (const auto color = true_color_from_raw_value(*pair)) (code == 420 ? cell->text_color : cell->fill_color) = *color;
        } else if (code >= 422 && code <= 427) {
          if (const auto color = true_color_from_raw_value(*pair)) cell->borders[static_cast<std::size_t>(code - 422)].color = *color;
        }
        break;
    }
  }
  // The file holds data, title, header; the model keeps data, header, title.
  constexpr std::size_t kSlotOfBlock[] = {0, 2, 1};
  // The second block goes to slot 2 and the third to slot 1. A block missing from the file leaves
  // its slot as `make` filled it.
  for (std::size_t i = 0; i < cells.size() && i < 3; ++i) {
    if (kSlotOfBlock[i] < style.cell_styles.size()) style.cell_styles[kSlotOfBlock[i]] = std::move(cells[i]);
  }
  // Switches and the 71 bits are joined, so title and header both set with a 71 of 0 give 3, and a
  // 280 of 0 does not clear a bit that 71 set. Both suppress fields are then taken from the joined
  // value, so they agree with `flags`.
  flags = static_cast<std::uint16_t>(flags | (title ? 1 : 0) | (header ? 2 : 0));
  style.flags = static_cast<std::int16_t>(flags);
  style.suppress_title = (flags & 1) != 0;
  style.suppress_header = (flags & 2) != 0;
  style.raw_pairs = std::move(raw);
  return style;
}

}  // namespace kestrand
