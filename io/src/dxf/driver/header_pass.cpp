// The header pass of the DXF import: completes the drawing from what the
// OBJECTS pass collected (stored header values, payloads, styles, layouts'
// views and coordinate systems, dimension associations).
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "dxf/entities/multileader_completion_p.h"
#include "dxf/entities/record_helpers_p.h"
#include "dxf/entities/annotation_pass_p.h"
#include "dxf/entities/dimassoc_p.h"
#include "dxf/driver/driver_p.h"
#include "dxf/entities/entity_updates_p.h"
#include "dxf/driver/header_pass_p.h"
#include "dxf/tables/layer_states_p.h"
#include "dxf/tables/table_reads_p.h"
#include "dxf/objects/walks_p.h"
#include "dxf/payloads/constraints_payload_p.h"
#include "dxf/payloads/plot_styles_payload_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/drawing_defaults.h"
#include "vorn/doc/table_style.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

double length(geom::Point3 p) { return geom::vec3_length(p); }
geom::Point3 cross(geom::Point3 a, geom::Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool finite(geom::Point3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The tolerance is absolute and the axes must have unit length, so an x axis of (2, 0, 0) is not
// the world system although its direction is.
bool is_world_ucs(geom::Point3 origin, geom::Point3 x, geom::Point3 y) {
  return length(origin) <= 1e-12 && length(x - geom::Point3{1, 0, 0}) <= 1e-12 &&
         length(y - geom::Point3{0, 1, 0}) <= 1e-12;
}

std::optional<geom::Point3> header_point(const doc::HeaderVars& header, std::string_view name) {
  const doc::HeaderValue* v = header.get(name);
  // A variable that is missing and one that holds something other than a point give the same
  // answer, none.
  if (!v || !v->is_point()) return std::nullopt;
  const doc::HeaderPoint p = *v->as_point_ptr();
  return geom::Point3{p.x, p.y, p.z};
}

// The first layout of each exact name.
std::map<std::string, std::size_t> layout_index(const doc::Drawing& drawing) {
  // Holds positions, which stay right only while no layout is added, removed or moved.
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < drawing.layouts.size(); ++i) index.try_emplace(drawing.layouts[i].name, i);
  return index;
}

}  // namespace

// The axes need not be perpendicular or of unit length; they must be finite, not zero and not
// parallel.
bool is_valid_ucs_axes(geom::Point3 x, geom::Point3 y) {
  if (!finite(x) || !finite(y)) return false;
  const double lx = length(x), ly = length(y);
  // The cross product's length is lx * ly * sin(angle), so dividing out the lengths leaves a limit
  // on the sine alone. For x = (1000, 0, 0) and y = (1000, 1e-7, 0) the product is 1e-4 and the
  // limit about 1e-3, so the pair counts as parallel.
  return lx > 1e-12 && ly > 1e-12 && length(cross(x, y)) > 1e-9 * lx * ly;
}

namespace {

// Origin and axes of a UCS record within the tolerances of a named match.
bool ucs_geometry_matches(const doc::NamedUcs& r, geom::Point3 origin, geom::Point3 x, geom::Point3 y) {
  // The origin's tolerance grows slowly with its distance: 1e-9 near zero, but 1.1e-8 at a
  // distance of 1e6. Axes are compared relative to the longer of the two, so their lengths must
  // agree as well as their directions; (1, 0, 0) does not match (2, 0, 0).
  return length(r.origin - origin) <= 1e-14 * length(origin) + 1e-9 &&
         length(r.x_axis - x) <= 1e-9 * std::max(length(x), length(r.x_axis)) &&
         length(r.y_axis - y) <= 1e-9 * std::max(length(y), length(r.y_axis));
}

// Positions of the UCS records by ASCII lower-cased name, in table order, so
// that one match per layout does not walk the whole table every time.
class UcsNameIndex {
 public:
  // Keeps a view of the records and, once built, their positions. The table must outlive the index
  // and must not change while it is in use.
  explicit UcsNameIndex(std::span<const doc::NamedUcs> records) : records_(records) {}

  std::optional<doc::NamedUcs> find_matching(std::string_view name, geom::Point3 origin, geom::Point3 x,
                                             geom::Point3 y) {
    const std::string_view wanted = trim_unicode_space(name);
    if (wanted.empty()) return std::nullopt;
    // The map is built at the first search for a name that is not blank, so a drawing that never
    // asks does not pay for it.
    if (!built_) build();
    const auto it = positions_.find(ascii_lowercase(wanted));
    if (it == positions_.end()) return std::nullopt;
    // Several records can share a lower-cased name. The first in table order with matching
    // geometry is taken, not simply the first of that name.
    for (const std::size_t i : it->second)
      if (ucs_geometry_matches(records_[i], origin, x, y)) return records_[i];
    return std::nullopt;
  }

 private:
  void build() {
    built_ = true;
    positions_.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) positions_[ascii_lowercase(records_[i].name)].push_back(i);
  }

  std::span<const doc::NamedUcs> records_;
  bool built_ = false;
  std::unordered_map<std::string, std::vector<std::size_t>> positions_;
};

}  // namespace

std::optional<doc::NamedUcs> find_matching_named_ucs(std::span<const doc::NamedUcs> records, std::string_view name,
                                                     geom::Point3 origin, geom::Point3 x, geom::Point3 y) {
  // Builds an index for this one search. Code with many searches over the same table keeps one
  // UcsNameIndex instead, as apply_layout_ucs does.
  return UcsNameIndex(records).find_matching(name, origin, x, y);
}

// A UCS name stays in the header only if the table has a record of that name whose geometry equals
// the header's current origin and axes.
void apply_ucs_name(const ObjectsContext& objects, doc::Drawing& drawing) {
  std::string own;
  if (const doc::HeaderValue* v = drawing.header.get("UCSNAME"); v && v->is_text()) {
    own = std::string(trim_unicode_space(*v->as_text_ptr()));
  }
  // The name from the header itself is kept apart from the one searched for, because the last step
  // clears the header value only if it held a name of its own.
  std::string wanted = own;
  if (wanted.empty()) {
    // The dictionary entry is asked only when the header has no name or a blank one.
    if (auto t = own_entry_text(objects, "UCSNAME")) wanted = std::string(trim_unicode_space(*t));
  }
  const auto org = header_point(drawing.header, "UCSORG");
  const auto xdir = header_point(drawing.header, "UCSXDIR");
  const auto ydir = header_point(drawing.header, "UCSYDIR");
  // Without all three points there is no geometry to compare, and the name is handled as
  // unmatched.
  if (org && xdir && ydir) {
    if (auto match = find_matching_named_ucs(drawing.ucs_table, wanted, *org, *xdir, *ydir)) {
      // Writes the name as the table spells it: a header value "plan" that matches the record
      // "Plan" becomes "Plan".
      drawing.header.set("UCSNAME", doc::HeaderValue::text(match->name));
      return;
    }
  }
  // Only a name that is not blank once trimmed is cleared, as the header pass's own steps say.
  if (!own.empty()) drawing.header.set("UCSNAME", doc::HeaderValue::text(""));
}

void apply_layout_views(const ObjectsContext& objects, doc::Drawing& drawing) {
  const auto index = layout_index(drawing);
  for (const LayoutView& view : objects.layout_views) {
    auto it = index.find(view.layout);
    // Views of layouts that the drawing does not have are skipped. If two views name one layout,
    // the later one stays.
    if (it == index.end()) continue;
    drawing.layouts.items_mut()[it->second].saved_view = doc::SavedView{view.x, view.y, view.size};
  }
}

void apply_layout_ucs(const ObjectsContext& objects, doc::Drawing& drawing,
                      const HandleNames& ucs_names_by_handle) {
  const auto index = layout_index(drawing);
  // One index serves all layouts. It is valid for the whole loop because only layouts are changed
  // here, not the UCS table.
  UcsNameIndex named(drawing.ucs_table);
  for (const LayoutUcs& u : objects.layout_ucs) {
    const bool valid = finite(u.origin) && is_valid_ucs_axes(u.x_axis, u.y_axis);
    std::string name;
    if (u.ucs_handle) {
      auto it = ucs_names_by_handle.find(*u.ucs_handle);
      // The handle leads to a name, and the name to a record only if its geometry is the layout's
      // own. If either step fails the name stays empty, but the layout can still get its origin
      // and axes.
      if (it != ucs_names_by_handle.end()) {
        if (auto match = named.find_matching(it->second, u.origin, u.x_axis, u.y_axis)) {
          name = match->name;
        }
      }
    }
    // An unnamed world system is not stored, since it says nothing beyond the default coordinates.
    // A world system with a matched name is stored, to keep the name.
    if (!valid || (is_world_ucs(u.origin, u.x_axis, u.y_axis) && name.empty())) continue;
    auto it = index.find(u.layout);
    if (it == index.end()) continue;
    drawing.layouts.items_mut()[it->second].ucs = doc::NamedUcs{name, u.origin, u.x_axis, u.y_axis};
  }
}

void apply_mleader_styles(const ObjectsContext& objects, doc::Drawing& drawing,
                          const HandleNames& style_names_by_handle,
                          const HandleNames& block_names) {
  // Style objects get their names only through entry_names, so without entries none could be
  // filed.
  if (objects.entry_names.empty()) return;
  // Styles by case-folded name (the first of a name), built once: a scan per
  // style object is quadratic in drawings with many styles.
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < drawing.mleader_styles.size(); ++i)
    index.try_emplace(ascii_lowercase(drawing.mleader_styles[i].name), i);
  for (const HandleAndTags& object : objects.mleader_style_objects) {
    auto name_it = objects.entry_names.find(object.handle);
    // A style object without a name, or with an empty one, is skipped.
    if (name_it == objects.entry_names.end() || name_it->second.empty()) continue;
    const std::span<const dxf::DxfTag> tags = object.tags;
    // Starts from the default values; the tags below overwrite only what they name. A tag that is
    // missing or out of range leaves the default.
    doc::MleaderStyle style;
    style.name = name_it->second;
    auto first = [&](std::int32_t code) { return first_tag(tags, code); };
    // Field names are those of the MleaderStyle record (block_name, content_type, leader_line_type).
    if (const auto* t = first(342)) {
      auto it = style_names_by_handle.find(t->text());
      // An unknown handle or an empty name keeps the default text style.
      if (it != style_names_by_handle.end() && !it->second.empty()) style.text_style = it->second;
    }
    if (const auto* t = first(343)) {
      auto it = block_names.find(t->text());
      if (it != block_names.end()) style.block_name = it->second;
    }
    auto non_negative = [&](std::int32_t code, double& field) {
      // Zero is accepted, while a negative size leaves the default in place.
      if (const auto* t = first(code); t && t->as_real() >= 0.0) field = t->as_real();
    };
    non_negative(44, style.arrow_size);
    non_negative(45, style.text_height);
    non_negative(42, style.landing_gap);
    non_negative(43, style.dogleg_length);
    // Limits below 3 are ignored and the default stays.
    if (const auto* t = first(90); t && t->as_int() >= 3) style.max_leader_points = t->as_int();
    if (const auto* t = first(40)) style.first_segment_angle = t->as_real();
    if (const auto* t = first(41)) style.second_segment_angle = t->as_real();
    if (const auto* t = first(296)) style.annotative = t->as_int() != 0;
    if (const auto* t = first(290)) style.landing_enabled = t->as_int() != 0;
    if (const auto* t = first(291)) style.dogleg_enabled = t->as_int() != 0;
    // Unknown numbers read as MText content and straight leader lines.
    if (const auto* t = first(170))
      style.content_type = doc::mleader_content_from_dxf(t->as_int()).value_or(doc::MleaderContent::MText);
    if (const auto* t = first(173))
      style.leader_line_type = doc::mleader_line_type_from_dxf(t->as_int()).value_or(doc::MleaderLineType::Straight);
    // The value offered is the position the style gets if it is appended. With two styles present
    // a new name is filed under 2 and push_back puts it there, so map and vector stay in step.
    const auto [it, added] = index.try_emplace(ascii_lowercase(style.name), drawing.mleader_styles.size());
    if (added) drawing.mleader_styles.push_back(std::move(style));
    else drawing.mleader_styles[it->second] = std::move(style);
  }
}

void apply_table_styles(const ObjectsContext& objects, doc::Drawing& drawing, const ImportReferences& refs) {
  // Styles by case-folded name (the first of a name), built once: a scan per
  // style object or cell-style set is quadratic in drawings with many styles.
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < drawing.table_styles.size(); ++i)
    index.try_emplace(ascii_lowercase(drawing.table_styles[i].name), i);
  // The pointer goes into the vector and is valid only until a style is added, so it must not be
  // held across a push_back.
  auto find_style = [&](std::string_view name) -> doc::TableStyle* {
    const auto it = index.find(ascii_lowercase(name));
    return it == index.end() ? nullptr : &drawing.table_styles[it->second];
  };
  // 6: table styles from TABLESTYLE objects.
  if (!objects.entry_names.empty()) {
    for (const HandleAndTags& object : objects.table_style_objects) {
      auto name_it = objects.entry_names.find(object.handle);
      if (name_it == objects.entry_names.end() || name_it->second.empty()) continue;
      doc::TableStyle style = read_table_style(name_it->second, object.tags);
      // A name that differs only in case from an existing one replaces that style as a whole;
      // fields of the old style are not merged in.
      const auto [it, added] = index.try_emplace(ascii_lowercase(name_it->second), drawing.table_styles.size());
      if (added) drawing.table_styles.push_back(std::move(style));
      else drawing.table_styles[it->second] = std::move(style);
    }
  }
  // 7: cell styles collected for table styles.
  for (const auto& [name, cells] : refs.cell_style_sets) {
    // This runs after step 6, so it also finds styles that were just added. A set whose style does
    // not exist is skipped.
    doc::TableStyle* style = find_style(name);
    if (style == nullptr) continue;
    // The collected set replaces the cell styles the table style has so far, rather than adding to
    // them.
    style->cell_styles.clear();
    for (const doc::CellStyle& cell : cells) doc::TableStyle::add_cell_style(*style, cell);
  }
  // 8: the style name and text height of TABLE entities.
  SpaceStores spaces(drawing);
  // Made only now, after steps 6 and 7 have changed the table styles, so that the heights come
  // from the finished styles.
  const TableStyleHeights heights(drawing);
  for (const auto& [entity, style_handle] : refs.table_style_refs) {
    std::optional<std::string> name;
    if (!objects.entry_names.empty()) {
      if (auto it = objects.entry_names.find(style_handle); it != objects.entry_names.end()) name = it->second;
    }
    // The update looks up the text height of the style it is given ("Standard" without a name).
    (void)update_entity_from_header(spaces, heights, entity, std::move(name));
  }
}

void apply_groups(const ObjectsContext& objects, doc::Drawing& drawing) {
  // Leaves before the stores are set up when there are no group objects or no names for them.
  if (objects.group_objects.empty() || objects.entry_names.empty()) return;
  SpaceStores spaces(drawing);
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < drawing.groups.size(); ++i)
    index.try_emplace(ascii_lowercase(drawing.groups[i].name), i);
  for (const HandleAndTags& object : objects.group_objects) {
    auto name_it = objects.entry_names.find(object.handle);
    if (name_it == objects.entry_names.end() || name_it->second.empty()) continue;
    const std::span<const dxf::DxfTag> tags = object.tags;
    doc::Group group;
    group.name = name_it->second;
    // The members come from the code 340 tags, with kGroupMemberCap as the limit handed to the
    // collector.
    group.handles = collect_code340_handles(tags, spaces, kGroupMemberCap);
    if (const dxf::DxfTag* t = first_tag(tags, 300)) group.description = t->text();
    if (const dxf::DxfTag* t = first_tag(tags, 71)) group.selectable = t->as_int() != 0;
    const std::string key = ascii_lowercase(group.name);
    auto it = index.find(key);
    // A group of the same case-folded name is replaced at its position, so the order of the groups
    // stays. Any other group is appended and its position noted, so a later object of that name
    // replaces it.
    if (it != index.end() && it->second < drawing.groups.size()) {
      drawing.groups[it->second] = std::move(group);
    } else {
      index.insert_or_assign(key, drawing.groups.size());
      drawing.groups.push_back(std::move(group));
    }
  }
}

// The order of the steps matters where one reads what another wrote: table styles come before the
// tables that use them, and multileader styles before the multileaders that refer to them.
void apply_header_variables(ObjectsContext objects, doc::Drawing& drawing, const ImportReferences& refs) {
  // 1 to 5: header variables.
  if (objects.wipeout_frame) drawing.header.set("WIPEOUTFRAME", doc::HeaderValue::integer(*objects.wipeout_frame));
  apply_dimvars(objects, drawing.header);
  apply_dimassoc_entry(objects, drawing.header);
  apply_mleader_style_entry(objects, drawing.header);
  apply_ucs_name(objects, drawing);

  // 6 to 8: table styles and the TABLE entities that use them.
  apply_table_styles(objects, drawing, refs);
  // 9: constraints and parametric data.
  if (auto text = own_entry_text(objects, "CONSTRAINTS")) {
    // Text that does not parse is ignored, and the drawing keeps what it has. The annotation and
    // plot-style payloads below are treated the same way.
    if (auto payload = parse_constraints_payload(*text)) store_constraints_payload(drawing, std::move(*payload));
  }

  // 10: annotation scale list.
  if (!objects.scales.empty()) {
    // Scales from the file win over any default list.
    drawing.annotation_scales = objects.scales;
  } else if (const doc::HeaderValue* m = drawing.header.get("MEASUREMENT"); m && m->as_int() == 1) {
    // Only a MEASUREMENT of 1, metric, brings in the standard list. With any other value, or none,
    // the drawing's scales are left as they are.
    drawing.annotation_scales = doc::standard_scales();
  }

  // 11: annotation scaling.
  if (auto text = own_entry_text(objects, "ANNOTATION")) {
    if (auto payload = parse_anno_payload(*text)) apply_annotation_payload(drawing, std::move(*payload));
  }
  // 12: layer states.
  apply_layer_states(objects, drawing, refs);
  // 13: plot-style tables.
  if (auto text = own_entry_text(objects, "PLOTSTYLES")) {
    // The tables from the payload replace the drawing's plot-style tables as a whole.
    if (auto tables = parse_plot_styles_payload(*text)) drawing.plot_style_tables = std::move(*tables);
  }

  // 14: multileader styles; 15: the recorded multileaders' styles and content attributes.
  apply_mleader_styles(objects, drawing, refs.style_names_by_handle, refs.block_names_by_handle);
  // Must follow apply_mleader_styles, so that the styles read from the file are in the drawing
  // when the references to them are resolved.
  resolve_multileader_references(drawing, refs.multileader_records, objects.entry_names);
  // 16 to 19.
  apply_layout_views(objects, drawing);
  // Matches against the UCS table by name and geometry, so the table must be complete by now.
  apply_layout_ucs(objects, drawing, refs.ucs_names_by_handle);
  apply_groups(objects, drawing);
  if (!objects.dimassoc_objects.empty()) {
    // One set of stores serves all associations, and it is not created when the file has none.
    SpaceStores spaces(drawing);
    for (const TagList& tags : objects.dimassoc_objects) read_dim_assoc(spaces, tags);
  }
}

}  // namespace vorn::io
