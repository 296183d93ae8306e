// The entity reader: dispatch by DXF type name, the common properties every
// entity has, the plot-style name of an entity, and LWPOLYLINE outlines.
#include <algorithm>
#include <cmath>

#include "dxf/entities/acad_table_p.h"
#include "dxf/entities/dimensions_p.h"
#include "dxf/entities/kind_readers_p.h"
#include "dxf/entities/images_p.h"
#include "dxf/entities/mline_p.h"
#include "dxf/entities/region_p.h"
#include "dxf/entities/underlays_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

bool is_group_open(const dxf::DxfTag& t) { return trim_unicode_space(t.stored_text()).starts_with("{"); }

// End of the entity part: after an "AcDbEntity" marker the first other 100
// or a 101 outside 102 groups; without that marker the first 101.
std::size_t entity_part_end(Tags tags) {
  bool has_marker = false;
  {
    bool in_group = false;
    for (const auto& t : tags) {
      if (t.code == 102) {
        in_group = is_group_open(t);
        continue;
      }
      if (!in_group && t.code == 100 && t.stored_text() == "AcDbEntity") {
        has_marker = true;
        break;
      }
    }
  }
  bool in_group = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const auto& t = tags[i];
    if (t.code == 102) {
      in_group = is_group_open(t);
      continue;
    }
    if (in_group) continue;
    if (t.code == 101) return i;
    if (has_marker && t.code == 100 && t.stored_text() != "AcDbEntity") return i;
  }
  return tags.size();
}

doc::Color color_from_number(std::int64_t n) {
  if (n < 0) return doc::Color::by_layer();
  const auto low = static_cast<std::uint16_t>(n & 0xFFFF);
  if (low == 0) return doc::Color::by_block();
  if (low <= 255) return doc::Color::index(static_cast<std::uint8_t>(low));
  return doc::Color::by_layer();
}

doc::Color true_color(std::int64_t v) {
  return doc::Color::true_color(static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                static_cast<std::uint8_t>(v & 0xFF));
}

doc::Lineweight lineweight_from(std::int64_t v) {
  if (v == -3) return doc::Lineweight::default_weight();
  if (v == -2) return doc::Lineweight::by_block();
  if (v >= 0 && v <= 211) return doc::Lineweight::value(static_cast<std::int16_t>(v));
  return doc::Lineweight::by_layer();
}

doc::Transparency transparency_from(std::int64_t v) {
  const auto type = static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) >> 24) & 0xFF);
  if (type == 2) {
    const std::int64_t alpha = v & 0xFF;
    const std::int64_t percent = std::min<std::int64_t>(100 - (alpha * 100 + 127) / 255, 90);
    return doc::Transparency::percentage(static_cast<std::uint8_t>(percent));
  }
  if (type == 1) return doc::Transparency::by_block();
  return doc::Transparency::by_layer();
}

doc::EntityKind unmodelled(std::string_view type_name, Tags tags) {
  doc::Unsupported u;
  u.type_name = std::string(type_name);
  u.groups.reserve(tags.size());
  for (const auto& t : tags) u.groups.push_back({t.text(), t.code});
  return u;
}

}  // namespace

namespace {
thread_local NameInterning* t_interning = nullptr;

doc::SharedName name_of(const dxf::DxfTag& tag) {
  if (tag.value.has_stored_text()) return NameInterning::name(tag.stored_text());
  return NameInterning::name(tag.text());
}
}  // namespace

NameInterning::NameInterning() : m_outer(t_interning) { t_interning = this; }
NameInterning::~NameInterning() { t_interning = m_outer; }

doc::SharedName NameInterning::name(std::string_view text) {
  if (t_interning != nullptr) return t_interning->m_names.get(text);
  return doc::SharedName(text);
}

doc::EntityCommon common_properties(Tags tags) {
  doc::EntityCommon c;
  const Tags part = tags.first(entity_part_end(tags));
  bool layer = false, linetype = false, color = false, truecolor = false, weight = false, scale = false,
       visible = false, transparency = false;
  for (const auto& t : part) {
    switch (t.code) {
      case 8:
        if (!layer) c.layer = name_of(t);
        layer = true;
        break;
      case 6:
        if (!linetype) c.linetype = name_of(t);
        linetype = true;
        break;
      case 62:
        if (!color && !truecolor) c.color = color_from_number(t.as_int());
        color = true;
        break;
      case 420:
        if (!truecolor) c.color = true_color(t.as_int());
        truecolor = true;
        break;
      case 370:
        if (!weight) {
          const std::int64_t v = t.as_int();
          c.lineweight = lineweight_from(v);
        }
        weight = true;
        break;
      case 48:
        if (!scale) {
          const double s = tag_number(t);
          c.linetype_scale = s > 0.0 ? s : 1.0;
        }
        scale = true;
        break;
      case 60:
        if (!visible) c.visible = t.as_int() != 1;
        visible = true;
        break;
      case 440:
        if (!transparency) c.transparency = transparency_from(t.as_int());
        transparency = true;
        break;
      default: break;
    }
  }
  c.set_thickness(tag_real_or(tags, 39, 0.0));
  c.set_extrusion({tag_real_or(tags, 210, 0.0), tag_real_or(tags, 220, 0.0), tag_real_or(tags, 230, 1.0)});
  return c;
}

std::optional<std::string> resolve_entity_plot_style(Tags tags,
                                                     const HandleNames& names) {
  std::size_t i = 0;
  while (i < tags.size() && !(tags[i].code == 100 && tags[i].stored_text() == "AcDbEntity")) ++i;
  if (i == tags.size()) return std::nullopt;
  bool by_block = false;
  for (++i; i < tags.size() && tags[i].code != 100; ++i) {
    const auto& t = tags[i];
    if (t.code == 380) {
      by_block = t.as_int() == 1;
    } else if (t.code == 390) {
      const auto found = names.find(t.text());
      if (found == names.end()) return std::nullopt;
      return found->second;
    }
  }
  if (by_block) return std::string("ByBlock");
  return std::nullopt;
}

std::vector<std::pair<std::string, HandleKey>> dictionary_entries(Tags tags) {
  std::vector<std::pair<std::string, HandleKey>> out;
  std::optional<std::string> pending;
  for (const auto& t : tags) {
    if (t.code == 3) {
      pending = t.text();
    } else if ((t.code == 350 || t.code == 360) && pending) {
      out.emplace_back(std::move(*pending), HandleKey(t.text()));
      pending.reset();
    }
  }
  return out;
}

HandleNames read_plot_style_names(std::span<const dxf::DxfSection> sections) {
  HandleNames map;
  const dxf::DxfSection* objects = nullptr;
  for (const auto& s : sections) {
    if (s.name == "OBJECTS") {
      objects = &s;
      break;
    }
  }
  if (objects == nullptr) return map;
  const auto starts = dxf::record_starts(objects->tags);
  const auto records = dxf::split_records(objects->tags, starts);
  std::optional<HandleKey> dictionary;
  for (const auto& r : records) {
    if (r.type_name != "DICTIONARY") continue;
    for (auto& [name, handle] : dictionary_entries(r.tags)) {
      if (equals_ignoring_ascii_case(name, "ACAD_PLOTSTYLENAME")) {
        dictionary = handle;
        break;
      }
    }
    break;
  }
  if (!dictionary) return map;
  for (const auto& r : records) {
    if (r.type_name != "ACDBDICTIONARYWDFLT") continue;
    const dxf::DxfTag* h = first_tag(r.tags, 5);
    if (h == nullptr || HandleKey(h->text()) != *dictionary) continue;
    std::size_t count = 0;
    for (auto& [name, handle] : dictionary_entries(r.tags)) {
      if (++count > 100'000) break;
      if (trim_unicode_space(name).empty()) continue;
      std::string value = name.size() > 255 ? name.substr(0, 255) : name;
      map.insert_or_assign(handle, std::move(value));
    }
    break;
  }
  return map;
}

// --- LWPOLYLINE ------------------------------------------------------------------

void resolve_polyline_ocs(doc::LwPolyline& p, doc::EntityCommon& common, std::uint64_t& point_budget) {
  const geom::Point3 n = common.extrusion();
  const bool usable = std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) &&
                      geom::vec3_length(n) >= 1e-12 && !(n.x == 0.0 && n.y == 0.0);
  if (usable) {
    std::vector<std::vector<PolylineVertex>> outline(1);
    outline[0].reserve(p.vertices.size());
    for (const auto& v : p.vertices) outline[0].push_back({v.x, v.y, v.bulge, v.start_width, v.end_width});
    if (ocs_outline_needs_transform(n, outline, p.elevation)) {
      WcsOutline w = bulge_vertices_to_wcs(n, outline[0], p.closed, p.elevation, point_budget);
      p.vertices.clear();
      p.vertices.reserve(w.vertices.size());
      for (const auto& v : w.vertices) p.vertices.push_back({v.x, v.y, v.bulge, v.start_width, v.end_width});
      p.elevation = w.mean_z;
      if (n.z < 0.0) common.set_thickness(-common.thickness());
      common.set_extrusion({0.0, 0.0, 1.0});
      return;
    }
  }
  if (n.z < 0.0) {
    for (auto& v : p.vertices) {
      v.x = -v.x;
      v.bulge = -v.bulge;
    }
  }
}

std::optional<doc::EntityKind> read_lwpolyline(Tags tags, doc::EntityCommon& common, EntityBudgets& budgets) {
  doc::LwPolyline p;
  std::optional<doc::LwVertex> open;
  for (const auto& t : tags) {
    switch (t.code) {
      case 10:
        if (open) p.vertices.push_back(*open);
        open = doc::LwVertex{tag_number(t), 0.0, 0.0, 0.0, 0.0};
        break;
      case 20:
        if (open) open->y = tag_number(t);
        break;
      case 40:
        if (open) open->start_width = tag_number(t);
        break;
      case 41:
        if (open) open->end_width = tag_number(t);
        break;
      case 42:
        if (open) open->bulge = tag_number(t);
        break;
      default: break;
    }
  }
  if (open) p.vertices.push_back(*open);
  const auto flags = static_cast<std::uint8_t>(first_int_or(tags, 70, 0) & 0xFF);
  p.closed = (flags & 1) != 0;
  p.linetype_generation = (flags & 128) != 0;
  p.elevation = tag_real_or(tags, 38, 0.0);
  p.constant_width = tag_real_or(tags, 43, 0.0);
  resolve_polyline_ocs(p, common, budgets.outline_points);

  // Outlines the program wrote for its own regions.
  return read_region(tags, std::move(p));
}

// --- Dispatch ----------------------------------------------------------------------

std::optional<ReadEntityResult> read_entity(std::string_view type_name, Tags tags, EntityBudgets& budgets) {
  if (type_name == "VIEWPORT" && has_paperview_marker(tags)) return std::nullopt;
  doc::EntityCommon common = common_properties(tags);
  if (auto simple = read_simple_kind(type_name, tags, common)) {
    return ReadEntityResult{std::move(common), std::move(*simple)};
  }
  if (type_name == "LWPOLYLINE") {
    auto kind = read_lwpolyline(tags, common, budgets);
    if (!kind) return std::nullopt;
    return ReadEntityResult{std::move(common), std::move(*kind)};
  }
  if (type_name == "HATCH") {
    auto hatch = read_hatch(tags, budgets);
    if (!hatch) return std::nullopt;
    resolve_hatch_ocs(*hatch, common, budgets.outline_points);
    return ReadEntityResult{std::move(common), std::move(*hatch)};
  }
  if (type_name == "MPOLYGON") {
    auto mpolygon = read_mpolygon(tags, budgets);
    if (!mpolygon) return std::nullopt;
    return ReadEntityResult{std::move(common), std::move(*mpolygon)};
  }
  if (type_name == "MULTILEADER" || type_name == "MLEADER") {
    return ReadEntityResult{std::move(common), read_multileader(tags)};
  }
  if (type_name == "VIEWPORT") return ReadEntityResult{std::move(common), read_viewport(tags)};
  if (type_name == "MLINE") return ReadEntityResult{std::move(common), read_mline(tags)};
  if (type_name == "IMAGE") return ReadEntityResult{std::move(common), read_raster_image(tags)};
  if (type_name == "SPLINE") return ReadEntityResult{std::move(common), read_spline(tags)};
  if (type_name == "HELIX") return ReadEntityResult{std::move(common), read_helix(tags)};
  if (type_name == "TEXT") {
    doc::Text t = read_text_record(tags, false);
    return ReadEntityResult{std::move(common), std::move(t)};
  }
  if (type_name == "MTEXT") {
    doc::MText m;
    static_cast<doc::MTextData&>(m) = read_mtext_record(tags, common);
    return ReadEntityResult{std::move(common), std::move(m)};
  }
  if (type_name == "INSERT") {
    doc::Insert ins = read_insert_record(tags, common);
    return ReadEntityResult{std::move(common), std::move(ins)};
  }
  if (type_name == "DIMENSION") {
    doc::Dimension d = read_dimension(tags, common);
    return ReadEntityResult{std::move(common), std::move(d)};
  }
  if (type_name == "ACAD_TABLE") return ReadEntityResult{std::move(common), read_acad_table(tags, budgets.table_cells)};
  if (type_name == "PDFUNDERLAY") return ReadEntityResult{std::move(common), read_pdf_underlay(tags)};
  if (type_name == "ATTDEF") {
    doc::AttDef d = read_attdef_record(tags, common);
    return ReadEntityResult{std::move(common), std::move(d)};
  }
  // Every kind without a reader of its own survives with all its tags.
  return ReadEntityResult{std::move(common), unmodelled(type_name, tags)};
}

}  // namespace vorn::io
