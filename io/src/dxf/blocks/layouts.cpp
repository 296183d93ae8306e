// Paper-space layouts: LAYOUT objects are read in the OBJECTS pass, then
// turned into the drawing's sheets in tab order, with the model page setup,
// the active layout and the map from paper-space block names to layouts.
#include <algorithm>
#include <cmath>

#include "dxf/blocks/blocks_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// A limit coordinate: reals as they are, integers as their value, text parsed;
// anything unreadable or non-finite reads as 0.
double limit_value(const dxf::DxfTag& t) {
  double v = 0.0;
  if (t.kind() == dxf::DxfValueKind::Text) {
    v = dxf::parse_dxf_decimal(trim_unicode_space(t.stored_text())).value_or(0.0);
  } else {
    v = t.as_real();
  }
  return std::isfinite(v) ? v : 0.0;
}

// All four corner coordinates must be present, otherwise the layout has no limits. The exact
// rectangle (0, 0) to (12, 9) also counts as none, while (0, 0) to (12, 9.5) is kept.
std::optional<std::array<double, 4>> read_limits(Tags layout_part) {
  const dxf::DxfTag* min_x = first_tag(layout_part, 10);
  const dxf::DxfTag* min_y = first_tag(layout_part, 20);
  const dxf::DxfTag* max_x = first_tag(layout_part, 11);
  const dxf::DxfTag* max_y = first_tag(layout_part, 21);
  if (!min_x || !min_y || !max_x || !max_y) return std::nullopt;
  const std::array<double, 4> limits{limit_value(*min_x), limit_value(*min_y), limit_value(*max_x),
                                     limit_value(*max_y)};
  for (double v : limits) {
    // The bound applies to the magnitude and is exclusive: one coordinate of 1e12 or -1e12
    // discards the whole rectangle.
    if (!std::isfinite(v) || std::fabs(v) >= 1e12) return std::nullopt;
  }
  if (limits == std::array<double, 4>{0.0, 0.0, 12.0, 9.0}) return std::nullopt;
  return limits;
}

}  // namespace

std::optional<LayoutObject> read_layout_object_record(Tags tags) {
  // The tag count stands for "no marker found".
  std::size_t marker = tags.size();
  for (std::size_t k = 0; k < tags.size(); ++k) {
    if (tags[k].code == 100 && tags[k].value.has_stored_text() && tags[k].stored_text() == "AcDbLayout") {
      marker = k;
      break;
    }
  }
  // Name, tab order and limits are looked up from the marker on, so equal group codes before it
  // are not mistaken for them. Without a marker this span is empty and only the handle and page
  // setup can still be filled.
  const Tags layout_part = tags.subspan(marker);
  LayoutObject object;
  object.name = first_text(layout_part, 1);
  // This runs over the whole record without stopping, so the last 330 wins: with 1F and then 2A,
  // the block record handle is 2A.
  for (const auto& t : tags) {
    if (t.code == 330) object.block_record_handle = HandleKey(t.text());
  }
  if (const dxf::DxfTag* t = first_tag(layout_part, 71)) {
    // Negative values wrap to large ones: -1 becomes 4294967295 and sorts behind the ordinary
    // tabs.
    object.tab_order = static_cast<std::uint32_t>(static_cast<std::uint64_t>(t->as_int()));
  }
  // Without the AcDbLayout marker the plot-settings part cannot be told from
  // the layout part, so no settings are read (only the own PSUNITS data).
  object.page_setup = read_plot_settings(marker < tags.size() ? tags.subspan(0, marker) : Tags{}, tags);
  object.limits = read_limits(layout_part);
  return object;
}

void read_layout_objects(Tags tags, ObjectsContext& objects, std::vector<LayoutObject>& layouts) {
  const auto starts = dxf::record_starts(tags);
  for (const auto& r : dxf::split_records(tags, starts)) {
    // Every record goes to the collector, LAYOUT included, so this call has to stay ahead of the
    // type check.
    collect_object_record(objects, r.type_name, r.tags);
    if (r.type_name != "LAYOUT") continue;
    if (auto object = read_layout_object_record(r.tags)) layouts.push_back(std::move(*object));
  }
}

std::map<std::string, std::size_t> index_layouts_by_name(const doc::Drawing& drawing) {
  std::map<std::string, std::size_t> index;
  // With duplicate names the first layout keeps the entry: A, B, A gives A=0 and B=1. The
  // positions hold only while the layout list keeps its order.
  for (std::size_t i = 0; i < drawing.layouts.size(); ++i) index.try_emplace(drawing.layouts[i].name, i);
  return index;
}

void sort_layout_records_by_tab_order(std::vector<LayoutObject>& layouts) {
  // Stable, so layouts with equal tab orders stay in file order.
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const LayoutObject& a, const LayoutObject& b) { return a.tab_order < b.tab_order; });
}

LayoutNames read_paper_space_layouts(doc::Drawing& drawing, std::vector<LayoutObject> layouts,
                                     const ImportReferences& refs) {
  LayoutNames names;
  sort_layout_records_by_tab_order(layouts);
  auto& list = drawing.layouts.items_mut();
  for (LayoutObject& object : layouts) {
    // The model layout only supplies a page setup: it becomes no sheet and its block name is not
    // mapped.
    if (equals_ignoring_ascii_case(object.name, "model")) {
      drawing.model_page_setup = object.page_setup;
      continue;
    }
    doc::Layout layout(object.name, static_cast<std::int32_t>(object.tab_order));
    layout.page_setup = object.page_setup;
    layout.limits = object.limits;
    list.push_back(std::move(layout));
    if (auto it = refs.block_names_by_handle.find(object.block_record_handle); it != refs.block_names_by_handle.end()) {
      // Upper-casing the key lets a block named "*Paper_Space" be found by the lookup of
      // "*PAPER_SPACE" below.
      names.layout_names[ascii_uppercase(it->second)] = object.name;
    }
  }
  // Guarantees at least one sheet, which list[first] and list.front() below rely on.
  if (list.empty()) {
    list.push_back(doc::Layout("Layout1", 1));
    names.layout_names["*PAPER_SPACE"] = "Layout1";
  }

  std::optional<std::string> active;
  if (auto it = names.layout_names.find("*PAPER_SPACE"); it != names.layout_names.end()) active = it->second;
  std::size_t first = 0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    // Compared unsigned, as in the sort: a stored -1 counts as 4294967295, not as the lowest tab.
    // Ties keep the earlier sheet.
    if (static_cast<std::uint32_t>(list[i].tab_order) < static_cast<std::uint32_t>(list[first].tab_order)) first = i;
  }
  drawing.active_layout.reset();
  // Stays unset when the active layout is already the sheet with the lowest tab order.
  if (active && *active != list[first].name) drawing.active_layout = *active;
  names.default_layout_name = active ? *active : list.front().name;
  return names;
}

}  // namespace vorn::io
