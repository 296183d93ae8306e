// PLOTSETTINGS (a named page setup, its enumerated values brought into range
// as they are read) and DBCOLOR (a colour-book colour).
#include "io/dwg/record_names.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"

namespace kestrand {
namespace {

// The value as an unsigned 16-bit number for the range checks.
std::optional<std::uint16_t> plot_small(const DxfPair& pair) {
  const auto v = pair_as_int16(pair);
  if (!v) return std::nullopt;
  // The cast turns negatives into large numbers, -1 into 65535, so a single upper bound in the
  // checks also rejects them.
  return static_cast<std::uint16_t>(*v);
}

// The highest value is itself allowed: with highest 3 and fallback 0, a 3 stays 3 and a 4 becomes
// 0.
std::int16_t in_range_or(std::uint16_t value, std::uint16_t highest, std::int16_t fallback) {
  return value <= highest ? static_cast<std::int16_t>(value) : fallback;
}

}  // namespace

// Fills the settings pair by pair until the object ends. A number or handle that cannot be read
// leaves the field as it was, while a readable enumerated value out of range is replaced by that
// field's fallback.
CadResult<PlotSettings> read_plotsettings_object(DxfPairStream& stream) {
  PlotSettings settings;
  PlotSettingsData& plot = settings.plot;
  std::string group;
  bool owner_seen = false;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return settings;
    const std::optional<double> real = pair_as_real(*pair);
    const std::optional<std::uint16_t> small = plot_small(*pair);
    switch (pair->code) {
      case 1: plot.page_setup_name = pair->text; break;
      case 2: plot.printer_name = pair->text; break;
      case 4: plot.paper_size = pair->text; break;
      case 6: plot.plot_view_name = pair->text; break;
      case 7: plot.style_sheet = pair->text; break;
      case 5: if (const auto h = strict_handle(*pair)) settings.common.handle = *h; break;
      case 102: group = pair->text; break;
      case 330:
        if (group == "{ACAD_REACTORS") {
          if (const auto h = strict_handle(*pair)) settings.common.reactors.push_back(*h);
        } else if (group.empty() && !owner_seen) {
          owner_seen = true;
          if (const auto h = strict_handle(*pair)) settings.common.owner = *h;
        }
        break;
      case 360:
        if (group == "{ACAD_XDICTIONARY") {
          if (const auto h = strict_handle(*pair)) settings.common.extension_dictionary = *h;
        }
        break;
      case 333: if (const auto h = strict_handle(*pair)) plot.shade_plot_handle = *h; break;
      // The code less 40 is the index, so 42 sets margins[2].
      case 40: case 41: case 42: case 43: if (real) plot.margins[pair->code - 40] = *real; break;
      case 44: if (real) plot.paper_width = *real; break;
      case 45: if (real) plot.paper_height = *real; break;
      case 46: if (real) plot.origin_x = *real; break;
      case 47: if (real) plot.origin_y = *real; break;
      case 48: if (real) plot.window[0] = *real; break;
      case 49: if (real) plot.window[1] = *real; break;
      case 140: if (real) plot.window[2] = *real; break;
      case 141: if (real) plot.window[3] = *real; break;
      case 142: if (real) plot.scale_numerator = *real; break;
      case 143: if (real) plot.scale_denominator = *real; break;
      case 147: if (real) plot.scale_factor = *real; break;
      case 148: if (real) plot.image_origin_x = *real; break;
      case 149: if (real) plot.image_origin_y = *real; break;
      // Read as 32 bits because a set bit 32768 exceeds the signed 16-bit range. For example,
      // 33024 (32768 + 256) keeps its bits and is stored as -32512.
      case 70:
        // All sixteen bits: the flag bits and the numeric bits 256 and 32768.
        if (const auto v = pair_as_int32(*pair)) plot.layout_flags = static_cast<std::int16_t>(*v & 0xFFFF);
        break;
      case 72: if (small) plot.paper_units = *small == 1 || *small == 2 ? static_cast<std::int16_t>(*small) : 0; break;
      case 73: if (small) plot.rotation = in_range_or(*small, 3, 0); break;
      // Values 0 to 5 are kept; anything above becomes 4, not 0 as for the rotation.
      case 74: if (small) plot.plot_type = in_range_or(*small, 5, 4); break;
      case 75:
        // Keeps 0 and 16 to 31 and turns every other value into 1, so 12 and 40 both end as 1.
        if (small) plot.standard_scale_type = *small == 0 ? 0 : (*small >= 16 && *small <= 31 ? static_cast<std::int16_t>(*small) : 1);
        break;
      case 76: if (small) plot.shade_plot_mode = in_range_or(*small, 3, 0); break;
      case 77: if (small) plot.shade_plot_resolution = in_range_or(*small, 5, 2); break;
      case 78: if (const auto v = pair_as_int16(*pair)) plot.shade_plot_custom_dpi = *v; break;
      default: break;
    }
    // Runs after the switch, so the pair that closes a group also empties the name. The owner test
    // above relies on an empty name outside groups.
    if (group == "}") group.clear();
  }
}

// The colour may come as a number (62), a true colour (420) or both. Each is held apart until the
// object ends, so their order in the stream does not matter.
CadResult<DbColor> read_dbcolor_object(DxfPairStream& stream) {
  DbColor color;
  color.color = CadColor::by_layer();
  std::optional<CadColor> numbered;
  std::optional<CadColor> true_color;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 1: color.color_name = pair->text; break;
      case 2: color.book_name = pair->text; break;
      // One text carries both names and replaces whatever 1 and 2 gave before it; a half that is
      // absent becomes empty.
      case 430: {
        auto [book, name] = split_dollar_name(pair->text);
        color.book_name = book.value_or("");
        color.color_name = name.value_or("");
        break;
      }
      case 5: if (const auto h = strict_handle(*pair)) color.common.handle = *h; break;
      case 330: if (const auto h = strict_handle(*pair)) color.common.owner = *h; break;
      case 62:
        // A boolean value is tested before the number: true gives colour index 1 and false gives
        // by-block.
        if (const auto b = pair->value.as_bool()) {
          numbered = *b ? CadColor::index(1) : CadColor::by_block();
        } else if (const auto v = pair_as_int16(*pair)) {
          numbered = cad_color_from_number(*v);
        } else {
          // An unreadable 62 also cancels an earlier readable one.
          numbered.reset();
        }
        break;
      case 420: true_color = true_color_from_raw_value(*pair); break;
      default: break;
    }
  }
  // The true colour wins over the number, and with neither the by-layer colour set at the start
  // remains.
  if (true_color) color.color = *true_color;
  else if (numbered) color.color = *numbered;
  return color;
}

}  // namespace kestrand
