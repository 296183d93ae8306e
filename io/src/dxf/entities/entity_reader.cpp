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
#include "vorn/base/utf8.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// Leading space is trimmed first, so " {ACAD_REACTORS" opens a group just as "{ACAD_REACTORS"
// does.
bool is_group_open(const dxf::DxfTag& t) { return trim_unicode_space(t.stored_text()).starts_with("{"); }

// A 102 tag that begins with "{" opens an application group and the next 102
// tag closes it, whatever its text.
bool next_in_group(bool in_group, const dxf::DxfTag& t) { return !in_group && is_group_open(t); }

// End of the entity part: after an "AcDbEntity" marker the first other 100
// or a 101 outside 102 groups; without that marker the first 101.
std::size_t entity_part_end(Tags tags) {
  // A first pass has to settle this, because the second pass treats 100 tags differently from its
  // very first tag: with no marker they never end the part. A marker inside a 102 group does not
  // count.
  bool has_marker = false;
  {
    bool in_group = false;
    for (const auto& t : tags) {
      if (t.code == 102) {
        in_group = next_in_group(in_group, t);
        continue;
      }
      if (!in_group && t.code == 100 && t.stored_text() == "AcDbEntity") {
        has_marker = true;
        break;
      }
    }
  }
  // The second pass starts outside any group again; the first pass's state is scoped to its own
  // block, so it cannot leak in here.
  bool in_group = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const auto& t = tags[i];
    if (t.code == 102) {
      in_group = next_in_group(in_group, t);
      continue;
    }
    // Only the search for the end skips grouped tags. They still belong to the part that is
    // returned.
    if (in_group) continue;
    if (t.code == 101) return i;
    if (has_marker && t.code == 100 && t.stored_text() != "AcDbEntity") return i;
  }
  // Nothing ended the part, so the whole record counts as entity part.
  return tags.size();
}

// Read as the 16-bit field it is: the low 16 bits decide, so 65536 gives
// ByBlock like 0 and 256 to 65535 give ByLayer; a negative number gives ByLayer.
doc::Color color_from_number(std::int64_t n) {
  if (n < 0) return doc::Color::by_layer();
  // For example, 65543 is 65536 + 7, so its low half is 7 and it gives colour index 7.
  const auto low = static_cast<std::uint16_t>(n & 0xFFFF);
  if (low == 0) return doc::Color::by_block();
  if (low <= 255) return doc::Color::index(static_cast<std::uint8_t>(low));
  return doc::Color::by_layer();
}

// Packed as 0xRRGGBB: 16744448 is 0xFF8000 and gives red 255, green 128, blue 0. Bits above the
// lowest 24 are ignored.
doc::Color true_color(std::int64_t v) {
  return doc::Color::true_color(static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                static_cast<std::uint8_t>(v & 0xFF));
}

// The kind from the group-370 number; the number cut to 16 bits is kept as the
// width whatever the kind (only a Value kind draws with it).
doc::Lineweight lineweight_from(std::int64_t v) {
  // ByLayer is the start value and stays for -1 and for every number the chain does not name, such
  // as -4 or 212.
  doc::Lineweight weight = doc::Lineweight::by_layer();
  if (v == -3) weight = doc::Lineweight::default_weight();
  else if (v == -2) weight = doc::Lineweight::by_block();
  else if (v >= 0 && v <= 211) weight = doc::Lineweight::value(static_cast<std::int16_t>(v));
  // This has to follow the chain, since each branch there replaces the whole object and would lose
  // the width. 65561 matches no branch, so it stays ByLayer, yet keeps width 25 (65561 - 65536).
  weight.width = static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
  return weight;
}

// Bits 24 to 31 hold the type and, for type 2, the low byte holds the opacity. The opacity is
// rounded to a whole percentage, subtracted from 100 and capped at 90: alpha 127 gives (12700 +
// 127) / 255 = 50, so 50 percent; alpha 255 gives 0; alpha 0 would give 100 and becomes 90. Types
// other than 1 and 2 mean ByLayer.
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

// Copies every tag of the record, common groups included, in file order, so nothing of an
// unmodelled record is lost.
doc::EntityKind unmodelled(std::string_view type_name, Tags tags) {
  doc::Unsupported u;
  u.type_name = std::string(type_name);
  u.groups.reserve(tags.size());
  for (const auto& t : tags) u.groups.push_back({t.text(), t.code});
  return u;
}

}  // namespace

namespace {
// The innermost NameInterning alive on this thread, or null when there is none. Being
// thread_local, a scope opened on one thread has no effect on names read by another.
thread_local NameInterning* t_interning = nullptr;

// Uses the stored text directly where the tag has one; text() covers values held in another form.
doc::SharedName name_of(const dxf::DxfTag& tag) {
  if (tag.value.has_stored_text()) return NameInterning::name(tag.stored_text());
  return NameInterning::name(tag.text());
}
}  // namespace

// Scopes nest: each one remembers the scope it replaces. They must therefore end in reverse order
// and on the thread that created them, or the destructor would put back the wrong pointer.
NameInterning::NameInterning() : m_outer(t_interning) { t_interning = this; }
NameInterning::~NameInterning() { t_interning = m_outer; }

// Only the innermost scope's names are consulted, not those of outer scopes. With no scope alive,
// a new SharedName is made on each call.
doc::SharedName NameInterning::name(std::string_view text) {
  if (t_interning != nullptr) return t_interning->m_names.get(text);
  return doc::SharedName(text);
}

// Layer, linetype, colour, lineweight, scale, visibility and transparency come from the entity
// part only, so the same codes used with another meaning further down the record are not mistaken
// for them.
doc::EntityCommon common_properties(Tags tags) {
  doc::EntityCommon c;
  // The part runs from the record's start, not from its "AcDbEntity" marker:
  // some writers put the layer, colour and linetype groups before the marker.
  const Tags part = tags.first(entity_part_end(tags));
  // One flag per code makes the first tag win. A flag is set even when the value was unusable: a
  // first 48 of 0 gives scale 1.0, and a later 48 of 2.5 no longer changes it.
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
        // A true colour beats an index colour in either order: a 62 after a 420 is stopped here,
        // and a 420 after a 62 overwrites the index because it checks only its own flag.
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
          // Zero, negative and NaN scales all fail the comparison and become 1.0.
          c.linetype_scale = s > 0.0 ? s : 1.0;
        }
        scale = true;
        break;
      case 60:
        // Only the value 1 hides the entity; any other number leaves it visible.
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
  // Tag numbers from the whole record: a value that is present but unreadable
  // or not finite reads as 0, so only a missing 230 gives the upward 1.
  c.set_thickness(tag_real_or(tags, 39, 0.0));
  // Read from `tags` rather than `part`, because these groups usually stand in the section of the
  // entity's own kind, past the end of the entity part. Each component has its own default, so a
  // record with only 210 = 1 gives (1, 0, 1).
  c.set_extrusion({tag_real_or(tags, 210, 0.0), tag_real_or(tags, 220, 0.0), tag_real_or(tags, 230, 1.0)});
  return c;
}

// Looks only between the "AcDbEntity" marker and the next 100. A 390 handle found in `names` gives
// that name, a first 380 of 1 without any 390 gives "ByBlock", and everything else gives none.
// `names` is a map of the kind read_plot_style_names builds.
std::optional<std::string> resolve_entity_plot_style(Tags tags,
                                                     const HandleNames& names) {
  std::size_t i = 0;
  while (i < tags.size() && !(tags[i].code == 100 && tags[i].stored_text() == "AcDbEntity")) ++i;
  if (i == tags.size()) return std::nullopt;
  bool by_block = false;
  bool seen_380 = false;
  for (++i; i < tags.size() && tags[i].code != 100; ++i) {
    const auto& t = tags[i];
    if (t.code == 380) {
      if (!seen_380) by_block = t.as_int() == 1;  // the first 380 counts
      seen_380 = true;
    } else if (t.code == 390) {
      // The first 390 decides at once, even over an earlier 380 of 1. A handle that is not in the
      // map therefore gives none, not "ByBlock".
      const auto found = names.find(t.text());
      if (found == names.end()) return std::nullopt;
      return found->second;
    }
  }
  if (by_block) return std::string("ByBlock");
  return std::nullopt;
}

// Pairs each name (3) with the next handle (350 or 360). A name followed by another name is
// replaced, and a handle with no name waiting is skipped: 3 "A", 3 "B", 350 "1F", 360 "20" gives
// only B with 1F.
std::vector<std::pair<std::string, HandleKey>> dictionary_entries(Tags tags) {
  std::vector<std::pair<std::string, HandleKey>> out;
  std::optional<std::string> pending;
  for (const auto& t : tags) {
    if (t.code == 3) {
      pending = t.text();
    } else if ((t.code == 350 || t.code == 360) && pending) {
      out.emplace_back(std::move(*pending), HandleKey(t.text()));
      // Moving the string out leaves the optional engaged, so without the reset a second handle
      // would be paired with a moved-from name.
      pending.reset();
    }
  }
  return out;
}

// Works in two steps: the first DICTIONARY record gives the handle stored under
// ACAD_PLOTSTYLENAME, then the ACDBDICTIONARYWDFLT record with that handle gives the style names.
// The result is turned round, from handle to name, as entities refer to styles by handle. If a
// step finds nothing, the map is empty.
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
    // Only the first DICTIONARY is examined, since the OBJECTS section begins with the root
    // dictionary. A later dictionary with an entry of the same name is not considered.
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
    // A record without a group 5 handle cannot be matched and is passed over.
    if (h == nullptr || HandleKey(h->text()) != *dictionary) continue;
    std::size_t count = 0;
    for (auto& [name, handle] : dictionary_entries(r.tags)) {
      // The count goes up before the blank-name check, so blank entries use up the limit too.
      if (++count > 100'000) break;
      if (trim_unicode_space(name).empty()) continue;
      // When two entries share a handle, the later name replaces the earlier one.
      map.insert_or_assign(handle, std::string(utf8_prefix(name, 255)));
    }
    break;
  }
  return map;
}

// --- LWPOLYLINE ------------------------------------------------------------------

void resolve_polyline_ocs(doc::LwPolyline& p, doc::EntityCommon& common, std::uint64_t& point_budget) {
  // A copy, so the tests on n.z further down still see the original normal after the extrusion has
  // been reset.
  const geom::Point3 n = common.extrusion();
  // A normal along the z axis is left out on purpose: (0, 0, 1) needs no change and (0, 0, -1)
  // needs only the mirroring at the end. Non-finite and near-zero normals have no direction to
  // transform by.
  const bool usable = std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) &&
                      geom::vec3_length(n) >= 1e-12 && !(n.x == 0.0 && n.y == 0.0);
  if (usable) {
    std::vector<std::vector<PolylineVertex>> outline(1);
    outline[0].reserve(p.vertices.size());
    for (const auto& v : p.vertices) outline[0].push_back({v.x, v.y, v.bulge, v.start_width, v.end_width});
    // The outline test reads every outline as closed (its own rule), also for an open polyline.
    if (ocs_outline_needs_transform(n, outline, p.elevation)) {
      WcsOutline w = bulge_vertices_to_wcs(n, outline[0], p.closed, p.elevation, point_budget);
      p.vertices.clear();
      p.vertices.reserve(w.vertices.size());
      for (const auto& v : w.vertices) p.vertices.push_back({v.x, v.y, v.bulge, v.start_width, v.end_width});
      // The vertices now hold world x and y, so one mean height stands for the whole outline.
      p.elevation = w.mean_z;
      if (n.z < 0.0) common.set_thickness(-common.thickness());
      // With the points in world coordinates the extrusion must point up, or a later reader would
      // transform them a second time. The return then keeps the mirroring below from being applied
      // on top.
      common.set_extrusion({0.0, 0.0, 1.0});
      return;
    }
  }
  // Reached with a downward normal when no full transform was made. For (0, 0, -1) the object x
  // axis is the world's negative x axis while y is unchanged, so x is negated; mirroring reverses
  // the sense of arcs, so the bulge changes sign too. Vertex (3, 2) with bulge 0.5 becomes (-3, 2)
  // with bulge -0.5. Elevation, thickness and extrusion are left as they are.
  if (n.z < 0.0) {
    for (auto& v : p.vertices) {
      v.x = -v.x;
      v.bulge = -v.bulge;
    }
  }
}

// Builds the vertices in one pass: group 10 starts a vertex, and 20, 40, 41 and 42 fill the one
// that is open. Those groups are ignored before the first 10. `common` may be changed by the
// extrusion step, so the caller must not move it away before this returns.
std::optional<doc::EntityKind> read_lwpolyline(Tags tags, doc::EntityCommon& common, EntityBudgets& budgets) {
  doc::LwPolyline p;
  std::optional<doc::LwVertex> open;
  for (const auto& t : tags) {
    switch (t.code) {
      case 10:
        if (open) p.vertices.push_back(*open);
        // Everything but x starts at 0, so a vertex without a 20, width or bulge group is still
        // complete.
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
  // A vertex is stored when the next 10 arrives, so the last one has to be stored here.
  if (open) p.vertices.push_back(*open);
  // Bit 1 closes the outline and bit 128 sets linetype generation; 129 sets both.
  const auto flags = static_cast<std::uint8_t>(first_int_or(tags, 70, 0) & 0xFF);
  p.closed = (flags & 1) != 0;
  p.linetype_generation = (flags & 128) != 0;
  p.elevation = tag_real_or(tags, 38, 0.0);
  p.constant_width = tag_real_or(tags, 43, 0.0);
  // Must come before read_region, which takes over the polyline and so receives it with the
  // extrusion already resolved.
  resolve_polyline_ocs(p, common, budgets.outline_points);

  // Outlines the program wrote for its own regions.
  return read_region(tags, std::move(p));
}

// --- Dispatch ----------------------------------------------------------------------

namespace {

// The reader a record's type name selects; names not in the table keep all
// their tags as an unmodelled record.
enum class EntityReaderId : std::uint8_t {
  simple,
  lwpolyline,
  hatch,
  mpolygon,
  multileader,
  viewport,
  mline,
  image,
  spline,
  helix,
  text,
  mtext,
  insert,
  dimension,
  acad_table,
  pdf_underlay,
  attdef,
  // Not used in the name table; find_entity_reader returns it for names it does not find.
  unmodelled,
};

struct EntityReaderName {
  std::string_view name;
  EntityReaderId reader;
  // Has meaning only when `reader` is `simple`; in other entries the default is just a filler.
  SimpleKind simple = SimpleKind::line;
};

// Sorted by name (checked below), so a record's type is found by one binary
// search instead of a chain of compares. Names match exactly, case included.
constexpr EntityReaderName kEntityReaderNames[] = {
    {"3DFACE", EntityReaderId::simple, SimpleKind::face3d},
    {"ACAD_TABLE", EntityReaderId::acad_table},
    {"ARC", EntityReaderId::simple, SimpleKind::arc},
    {"ATTDEF", EntityReaderId::attdef},
    {"CIRCLE", EntityReaderId::simple, SimpleKind::circle},
    {"DIMENSION", EntityReaderId::dimension},
    {"ELLIPSE", EntityReaderId::simple, SimpleKind::ellipse},
    {"HATCH", EntityReaderId::hatch},
    {"HELIX", EntityReaderId::helix},
    {"IMAGE", EntityReaderId::image},
    {"INSERT", EntityReaderId::insert},
    {"LEADER", EntityReaderId::simple, SimpleKind::leader},
    {"LINE", EntityReaderId::simple, SimpleKind::line},
    {"LWPOLYLINE", EntityReaderId::lwpolyline},
    {"MLEADER", EntityReaderId::multileader},
    {"MLINE", EntityReaderId::mline},
    {"MPOLYGON", EntityReaderId::mpolygon},
    {"MTEXT", EntityReaderId::mtext},
    {"MULTILEADER", EntityReaderId::multileader},
    {"PDFUNDERLAY", EntityReaderId::pdf_underlay},
    {"POINT", EntityReaderId::simple, SimpleKind::point},
    {"RAY", EntityReaderId::simple, SimpleKind::ray},
    {"SOLID", EntityReaderId::simple, SimpleKind::solid},
    {"SPLINE", EntityReaderId::spline},
    {"TEXT", EntityReaderId::text},
    {"TOLERANCE", EntityReaderId::simple, SimpleKind::tolerance},
    {"TRACE", EntityReaderId::simple, SimpleKind::trace},
    {"VIEWPORT", EntityReaderId::viewport},
    {"WIPEOUT", EntityReaderId::simple, SimpleKind::wipeout},
    {"XLINE", EntityReaderId::simple, SimpleKind::xline},
};

// The strict comparison also rejects equal neighbours, which is how duplicates are caught.
constexpr bool entity_reader_names_sorted() {
  for (std::size_t i = 1; i < std::size(kEntityReaderNames); ++i) {
    if (!(kEntityReaderNames[i - 1].name < kEntityReaderNames[i].name)) return false;
  }
  return true;
}
// A new entry in the wrong place stops the build instead of making the binary search miss names at
// run time.
static_assert(entity_reader_names_sorted(), "the entity reader names must stay sorted and unique");

// The search returns the first name not less than the wanted one, which need not be equal: "LINES"
// lands on "LWPOLYLINE". Hence the equality check. For an unknown name the result refers to the
// caller's text, so it must not outlive it.
constexpr EntityReaderName find_entity_reader(std::string_view type_name) {
  const auto* end = std::end(kEntityReaderNames);
  const auto* it = std::lower_bound(std::begin(kEntityReaderNames), end, type_name,
                                    [](const EntityReaderName& e, std::string_view n) { return e.name < n; });
  if (it != end && it->name == type_name) return *it;
  return {type_name, EntityReaderId::unmodelled};
}

}  // namespace

// None means the record yields no entity at all, which differs from an unmodelled result that
// keeps its tags. The common properties are read first because several readers use or change them.
std::optional<ReadEntityResult> read_entity(std::string_view type_name, Tags tags, EntityBudgets& budgets) {
  const EntityReaderName found = find_entity_reader(type_name);
  // Checked before any other work: a viewport carrying the paperview marker is dropped, not kept
  // as unmodelled.
  if (found.reader == EntityReaderId::viewport && has_paperview_marker(tags)) return std::nullopt;
  doc::EntityCommon common = common_properties(tags);
  switch (found.reader) {
    case EntityReaderId::simple: {
      auto simple = read_simple_kind(found.simple, tags, common);
      // Leaving the switch keeps the record as unmodelled, whereas a failed outline, hatch or
      // mpolygon below is dropped.
      if (!simple) break;
      return ReadEntityResult{std::move(common), std::move(*simple)};
    }
    case EntityReaderId::lwpolyline: {
      auto kind = read_lwpolyline(tags, common, budgets);
      if (!kind) return std::nullopt;
      return ReadEntityResult{std::move(common), std::move(*kind)};
    }
    case EntityReaderId::hatch: {
      auto hatch = read_hatch(tags, budgets);
      if (!hatch) return std::nullopt;
      // Runs before `common` is moved into the result, and draws on the same outline point budget
      // as LWPOLYLINE, so both kinds share one limit.
      resolve_hatch_ocs(*hatch, common, budgets.outline_points);
      return ReadEntityResult{std::move(common), std::move(*hatch)};
    }
    case EntityReaderId::mpolygon: {
      auto mpolygon = read_mpolygon(tags, budgets);
      if (!mpolygon) return std::nullopt;
      return ReadEntityResult{std::move(common), std::move(*mpolygon)};
    }
    case EntityReaderId::multileader: return ReadEntityResult{std::move(common), read_multileader(tags)};
    case EntityReaderId::viewport: return ReadEntityResult{std::move(common), read_viewport(tags)};
    case EntityReaderId::mline: return ReadEntityResult{std::move(common), read_mline(tags)};
    case EntityReaderId::image: return ReadEntityResult{std::move(common), read_raster_image(tags)};
    case EntityReaderId::spline: return ReadEntityResult{std::move(common), read_spline(tags)};
    case EntityReaderId::helix: return ReadEntityResult{std::move(common), read_helix(tags)};
    case EntityReaderId::text: {
      doc::Text t = read_text_record(tags, false);
      return ReadEntityResult{std::move(common), std::move(t)};
    }
    case EntityReaderId::mtext: {
      doc::MText m;
      // Assigns only the MTextData base part; other members of the MText keep their initial
      // values.
      static_cast<doc::MTextData&>(m) = read_mtext_record(tags, common);
      return ReadEntityResult{std::move(common), std::move(m)};
    }
    case EntityReaderId::insert: {
      // Read into a local first: the members of the braced result are evaluated left to right, so
      // calling the reader inside it would pass a `common` that has already been moved from. The
      // same holds for MTEXT, DIMENSION and ATTDEF.
      doc::Insert ins = read_insert_record(tags, common);
      return ReadEntityResult{std::move(common), std::move(ins)};
    }
    case EntityReaderId::dimension: {
      // Covers the standard groups only. Style overrides, associations and marks are filled in by
      // complete_dimension, which needs handle maps that are not available here.
      doc::Dimension d = read_dimension(tags, common);
      return ReadEntityResult{std::move(common), std::move(d)};
    }
    case EntityReaderId::acad_table:
      // The cell budget belongs to the caller's `budgets`, not to this one record.
      return ReadEntityResult{std::move(common), read_acad_table(tags, budgets.table_cells)};
    case EntityReaderId::pdf_underlay: return ReadEntityResult{std::move(common), read_pdf_underlay(tags)};
    case EntityReaderId::attdef: {
      doc::AttDef d = read_attdef_record(tags, common);
      return ReadEntityResult{std::move(common), std::move(d)};
    }
    case EntityReaderId::unmodelled: break;
  }
  // Every kind without a reader of its own survives with all its tags.
  return ReadEntityResult{std::move(common), unmodelled(type_name, tags)};
}

}  // namespace vorn::io
