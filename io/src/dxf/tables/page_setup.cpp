// The page setup of a paper-space layout, read from the AcDbPlotSettings part
// of its LAYOUT object and from the program's own extended data.
#include <cmath>

#include "dxf/entities/record_helpers_p.h"
#include "dxf/driver/section_readers_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

std::optional<double> real_of(Tags tags, std::int32_t code) {
  const dxf::DxfTag* t = first_tag(tags, code);
  if (!t) return std::nullopt;
  return tag_number(*t);
}

std::optional<std::int64_t> int_of(Tags tags, std::int32_t code) {
  const dxf::DxfTag* t = first_tag(tags, code);
  if (!t) return std::nullopt;
  return t->as_int();
}

}  // namespace

// The fields are named as the PageSetup record names them: stored_paper, device,
// paper_size (short, long side), window (min, max corners), rotated (landscape) and
// print_lineweights.
doc::PageSetup read_plot_settings(Tags s, Tags all) {
  doc::PageSetup ps;

  // 1. Paper size.
  auto side = [&](std::int32_t code) {
    const auto v = real_of(s, code);
    return v && std::isfinite(*v) && *v >= 0.0 && *v <= 100000.0 ? *v : 0.0;
  };
  const double width = side(44), height = side(45);
  const bool paper_valid = width > 0.0 && height > 0.0;
  if (paper_valid) ps.paper_size = {std::min(width, height), std::max(width, height)};

  // 2. Margins: left, bottom, right, top.
  const std::int32_t margin_codes[4] = {40, 41, 42, 43};
  for (int k = 0; k < 4; ++k) {
    if (auto v = real_of(s, margin_codes[k]); v && *v >= 0.0 && *v <= 100000.0) ps.margins[k] = *v;
  }

  // 3. Paper units: the program's PSUNITS list first, then group 72.
  std::optional<std::int64_t> units;
  const Tags own = own_app_xdata(all);
  if (const dxf::DxfTag* u = first_tag(xdata_braced_list(own, "PSUNITS"), 1070)) {
    const std::int64_t v = u->as_int();
    if (v >= 0 && v <= 2) units = v;
  }
  if (!units) units = int_of(s, 72) == std::optional<std::int64_t>(1) ? 1 : 2;
  ps.paper_units = static_cast<std::uint8_t>(*units);

  // 4, 5. Rotation and orientation.
  const auto rotation = int_of(s, 73);
  const bool rotated_flag = rotation && (*rotation == 1 || *rotation == 3);
  if (paper_valid) {
    ps.rotated = (width > height) != rotated_flag;
    const std::uint8_t r = rotation && *rotation >= 0 && *rotation <= 3 ? static_cast<std::uint8_t>(*rotation) : 0;
    ps.stored_paper = doc::StoredPaper{width, height, r};
  } else if (rotation) {
    ps.rotated = rotated_flag;
  }

  // 6, 7. Paper and device names.
  if (const dxf::DxfTag* t = first_tag(s, 4)) {
    std::string name = t->text();
    if (!name.empty()) {
      std::replace(name.begin(), name.end(), '_', ' ');
      ps.paper_name = std::move(name);
    }
  }
  if (const dxf::DxfTag* t = first_tag(s, 2)) {
    const std::string text = t->text();
    const std::string_view device = trim_unicode_space(text);
    if (!device.empty() && !equals_ignoring_ascii_case(device, "none_device")) ps.device = std::string(device);
  }

  // 8. Flags.
  const auto flags = int_of(s, 70);
  const auto scale_type = int_of(s, 75);
  if (flags) {
    ps.layout_flags = static_cast<std::uint16_t>(*flags & 0xFFFF);
    ps.show_plot_styles = (*flags & 2) != 0;
    ps.centered = (*flags & 4) != 0;
    ps.print_lineweights = (*flags & 128) != 0;
    ps.fit_to_paper = (*flags & 16) != 0 && scale_type && *scale_type == 0;
  }

  // 9. Scale.
  const auto numerator = real_of(s, 142), denominator = real_of(s, 143);
  bool scale_set = false;
  if (numerator && denominator && *numerator > 0.0 && *denominator > 0.0) {
    const double q = *numerator / *denominator;
    if (q > 0.0 && std::isfinite(q)) {
      ps.scale = q;
      scale_set = true;
    }
  }
  if (!scale_set) {
    if (auto f = real_of(s, 147); f && *f > 0.0 && std::isfinite(*f)) ps.scale = *f;
  }

  // 10. Standard scale.
  if (flags && (*flags & 16) && scale_type && *scale_type >= 1 && *scale_type <= 32) {
    ps.standard_scale = doc::StandardScale{static_cast<std::uint8_t>(*scale_type), ps.scale};
  }

  // 11. Plot area.
  static constexpr const char* kAreas[] = {"display", "extents", "limits", "view", "window"};
  const auto area = int_of(s, 74);
  ps.plot_area = area && *area >= 0 && *area <= 4 ? kAreas[*area] : "layout";

  // 12. Plot window.
  ps.window = {real_of(s, 48).value_or(0.0), real_of(s, 49).value_or(0.0), real_of(s, 140).value_or(0.0),
               real_of(s, 141).value_or(0.0)};

  // 13. Plot style table.
  if (const dxf::DxfTag* t = first_tag(s, 7)) ps.plot_style_table = t->text();

  // 14. Image origin.
  const auto ox = real_of(s, 148), oy = real_of(s, 149);
  if (ox && oy && std::fabs(*ox) < 1e12 && std::fabs(*oy) < 1e12 && !(*ox == 0.0 && *oy == 0.0)) {
    ps.image_origin = std::pair{*ox, *oy};
  }

  // 15. Source: the settings as read, with the tags after the AcDbPlotSettings marker.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i].code == 100 && s[i].value.has_stored_text() && s[i].stored_text() == "AcDbPlotSettings") {
      auto source = std::make_shared<doc::PageSetupSource>();
      source->page_setup = ps;
      for (const auto& t : s.subspan(i + 1)) source->tags.push_back({t.text(), t.code});
      ps.source = std::move(source);
      break;
    }
  }
  return ps;
}

}  // namespace vorn::io
