// Reader of the evaluation graph of a dynamic block from kept groups.
#include "vorn/doc/dynblock_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "style_text_p.h"
#include "vorn/doc/drawing.h"
#include "vorn/base/numbers.h"

namespace vorn::doc {

namespace st = style_text;

// ---------------------------------------------------------------------------
// Cursor and sections

GroupCursor GroupCursor::over(std::span<const RawGroup> groups) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  // The budget grows with the input: 100 groups allow 100 * 16 + 1024 = 2624 examined groups. The
  // test ahead of the multiplication makes a huge size saturate instead of wrapping to a small
  // budget.
  std::size_t budget = groups.size() > (kMax - 1024) / 16 ? kMax : groups.size() * 16 + 1024;
  return GroupCursor{groups, 0, 0, budget};
}

namespace {


// Text that is not an integer reads as 0, so callers cannot tell it from a written zero.
std::int32_t parse_int_text(std::string_view text) {
  return parse_int32(trim_unicode_space(text)).value_or(0);
}

double parse_real_text(std::string_view text) {
  std::optional<double> value = parse_real(trim_unicode_space(text), st::kRealWithWords);
  // Infinity and NaN become 0.0 as well, which keeps non-finite numbers out of the points and
  // factors read this way.
  return value && std::isfinite(*value) ? *value : 0.0;
}

std::optional<Handle> parse_handle_text(std::string_view text) {
  std::optional<std::uint64_t> value = parse_hex_handle(text);
  if (!value) return std::nullopt;
  return Handle{*value};
}

}  // namespace

// Searches forward from the position. A hit moves the position just behind the group, so groups
// passed over are out of reach for later reads, and callers must ask for codes in the order they
// are stored. A miss leaves the position alone, so an absent optional group costs nothing to the
// reads after it.
const RawGroup* GroupCursor::find(std::int32_t code) {
  if (spent() || next > groups.size()) return nullptr;
  for (std::size_t k = next; k < groups.size(); ++k) {
    if (groups[k].code == code) {
      // The cost is the number of groups looked at: from position 2 to a hit at index 5 it is 4,
      // and the position becomes 6.
      examined = saturating_add(examined, k - next + 1);
      next = k + 1;
      return &groups[k];
    }
  }
  // A miss costs at least 1 even at the end of the groups, so a loop of failing searches still
  // uses up the budget.
  examined = saturating_add(examined, std::max<std::size_t>(groups.size() - next, 1));
  return nullptr;
}

// Missing group, unreadable text and spent budget all give 0 here, just as real gives 0.0. Code
// that must tell absence from zero calls find itself.
std::int32_t GroupCursor::int_value(std::int32_t code) {
  const RawGroup* group = find(code);
  return group ? parse_int_text(group->text) : 0;
}

double GroupCursor::real(std::int32_t code) {
  const RawGroup* group = find(code);
  return group ? parse_real_text(group->text) : 0.0;
}

std::string GroupCursor::text(std::int32_t code) {
  const RawGroup* group = find(code);
  return group ? group->text : std::string();
}

// Cuts the groups at each code 100, whose text names the section that follows. The result has one
// section more than there are markers: groups 5, 100 "A", 90, 100 "B" give an unnamed section with
// 5, "A" with 90, and an empty "B". The sections are views, so the groups must outlive them.
std::vector<SubclassSection> split_subclass_sections(std::span<const RawGroup> groups) {
  std::vector<SubclassSection> sections;
  std::size_t start = 0;
  std::string_view marker;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code != 100) continue;
    sections.push_back({marker, groups.subspan(start, i - start)});
    marker = groups[i].text;
    start = i + 1;
  }
  // The last section has no marker behind it to close it, so it is added after the loop.
  sections.push_back({marker, groups.subspan(start)});
  return sections;
}

// The index holds pointers into the drawing's kept objects and is good only while that vector is
// not changed. If two objects share a handle, the later one wins.
RetainedObjectIndex index_kept_objects(const Drawing& drawing) {
  RetainedObjectIndex index;
  if (!drawing.objects) return index;
  const std::vector<KeptObject>& kept = drawing.objects->kept_objects;
  index.reserve(kept.size());
  for (const KeptObject& object : kept) index[object.handle.value] = &object;
  return index;
}

// Reads one entry of a value list, whose code lies three above the set's first real: minimum,
// maximum and increment take the codes in between, so a set starting at 141 lists its values under
// 144. Unlike GroupCursor::real, it reports a missing or unreadable number as no value, so that no
// false 0.0 enters the list.
std::optional<double> parse_graph_real(GroupCursor& cursor, std::int32_t base_code) {
  if (cursor.spent()) return std::nullopt;
  const RawGroup* group = cursor.find(base_code + 3);
  if (!group) return std::nullopt;
  std::optional<double> value = parse_real(trim_unicode_space(group->text), st::kRealWithWords);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// ---------------------------------------------------------------------------
// Reading primitives

namespace {

const std::span<const RawGroup> kNoGroups;

// The first section with the name is used, ignoring case. A missing section comes back as an empty
// span, from which the cursor reads give zeros and empty texts, so callers need no separate check.
std::span<const RawGroup> section(const std::vector<SubclassSection>& sections, std::string_view marker) {
  for (const SubclassSection& s : sections) {
    if (equals_ignoring_ascii_case(s.marker, marker)) return s.groups;
  }
  return kNoGroups;
}

// Searches the whole span and ignores any cursor's position, which makes it fit for groups whose
// place in the section does not matter.
const RawGroup* first_group(std::span<const RawGroup> groups, std::int32_t code) {
  for (const RawGroup& group : groups) {
    if (group.code == code) return &group;
  }
  return nullptr;
}

// The integer of the first group with the code anywhere in the section; 0
// when there is none or its text is not an integer.
std::int32_t first_group_int(std::span<const RawGroup> groups, std::int32_t code) {
  const RawGroup* group = first_group(groups, code);
  return group ? parse_int_text(group->text) : 0;
}

Point3 read_point(GroupCursor& cursor, std::int32_t cx, std::int32_t cy, std::int32_t cz) {
  Point3 p;
  p.x = cursor.real(cx);
  p.y = cursor.real(cy);
  // z is taken only when it is the very next group. A free search would, for a point stored
  // without z, run ahead to the z of a later point and carry the position past that point's x and
  // y.
  if (!cursor.spent() && cursor.next < cursor.groups.size() && cursor.groups[cursor.next].code == cz) {
    p.z = cursor.real(cz);
  }
  return p;
}

// The count of a counted list: not negative, at most the groups after the
// position, and 0 once the budget is spent.
std::size_t read_count(GroupCursor& cursor, std::int32_t code) {
  std::int32_t n = cursor.int_value(code);
  if (n < 0 || cursor.spent()) return 0;
  std::size_t left = cursor.next < cursor.groups.size() ? cursor.groups.size() - cursor.next : 0;
  // Capping by the groups left keeps a false count from driving long loops: a count of 1000000
  // with 12 groups remaining becomes 12.
  return std::min<std::size_t>(static_cast<std::size_t>(n), left);
}

// Entries that are missing or not valid handles are left out, so the result may be shorter than
// the stored count.
std::vector<Handle> read_handles(GroupCursor& cursor, std::int32_t count_code, std::int32_t item_code) {
  std::vector<Handle> handles;
  std::size_t n = read_count(cursor, count_code);
  for (std::size_t i = 0; i < n; ++i) {
    const RawGroup* group = cursor.find(item_code);
    if (!group) continue;
    if (std::optional<Handle> handle = parse_handle_text(group->text)) handles.push_back(*handle);
  }
  return handles;
}

// Reads one set in its stored order: a group to step over, the flags, three reals with consecutive
// codes, then the count and the values. For a linear parameter that is 307, 96, 141 to 143, 175,
// and values under 144. It shares the caller's cursor, so two sets can be read one behind the
// other.
DynValueSet read_value_set(GroupCursor& cursor, std::int32_t skip, std::int32_t flags,
                           std::int32_t first_real, std::int32_t count) {
  DynValueSet set;
  cursor.find(skip);
  set.kind_flags = cursor.int_value(flags);
  set.minimum = cursor.real(first_real);
  set.maximum = cursor.real(first_real + 1);
  set.increment = cursor.real(first_real + 2);
  std::size_t n = read_count(cursor, count);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::optional<double> value = parse_graph_real(cursor, first_real)) set.values.push_back(*value);
  }
  return set;
}

// Connections k = 0 .. count - 1 from the first groups 92 + k and 301 + k.
void read_action_connections(std::span<const RawGroup> groups, std::int32_t first_index, std::int32_t count,
                             std::vector<DynConnection>& out) {
  // A connection is added even when its groups are absent, with node id 0 and an empty name. The
  // place in the list therefore keeps its meaning, and code may address a connection by index.
  for (std::int32_t k = first_index; k < first_index + count; ++k) {
    DynConnection connection;
    connection.node_id = first_group_int(groups, 92 + k);
    if (const RawGroup* name = first_group(groups, 301 + k)) connection.name = name->text;
    out.push_back(std::move(connection));
  }
}

// Uses a cursor of its own over the section, so it can be called before or after the connections
// are read from the same groups.
DynActionBasePoint read_action_base_point(std::span<const RawGroup> groups) {
  GroupCursor cursor = GroupCursor::over(groups);
  DynActionBasePoint data;
  cursor.find(302);
  data.offset = read_point(cursor, 1011, 1021, 1031);
  data.dependent = cursor.int_value(280) != 0;
  data.base_point = read_point(cursor, 1012, 1022, 1032);
  return data;
}

std::vector<DynStretchEntry> read_stretch_entries(GroupCursor& cursor, std::int32_t count_code,
                                                  std::int32_t handle_code, std::int32_t index_count_code,
                                                  std::int32_t index_code) {
  std::vector<DynStretchEntry> entries;
  std::size_t n = read_count(cursor, count_code);
  for (std::size_t i = 0; i < n; ++i) {
    const RawGroup* group = cursor.find(handle_code);
    // Without a usable handle the entry is dropped and its index list is not read; the next search
    // for a handle code steps over what remains of it.
    if (!group) continue;
    std::optional<Handle> handle = parse_handle_text(group->text);
    if (!handle) continue;
    DynStretchEntry entry;
    entry.handle = *handle;
    // Each entry carries its own index count, read right after its handle. The shared budget
    // limits the nested loops, since read_count gives 0 once it is spent.
    std::size_t m = read_count(cursor, index_count_code);
    for (std::size_t k = 0; k < m; ++k) {
      if (const RawGroup* index = cursor.find(index_code))
        entry.indexes.push_back(parse_int_text(index->text));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Frame points (1011, 1021) of a counted list; like every counted list, an
// item whose groups are both missing adds nothing, so a count larger than the
// points present never adds corners at the origin.
std::vector<Vec2> read_frame(GroupCursor& cursor, std::int32_t count_code) {
  std::vector<Vec2> frame;
  std::size_t n = read_count(cursor, count_code);
  for (std::size_t i = 0; i < n; ++i) {
    const RawGroup* x = cursor.find(1011);
    const RawGroup* y = cursor.find(1021);
    if (x == nullptr && y == nullptr) continue;
    frame.push_back({x ? parse_real_text(x->text) : 0.0, y ? parse_real_text(y->text) : 0.0});
  }
  return frame;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// ---------------------------------------------------------------------------
// Nodes

DynParameter read_parameter(const KeptObject& object, const std::vector<SubclassSection>& sections,
                            const std::string& upper_type) {
  DynParameter p;
  p.handle = object.handle;
  {
    // Each block here opens a fresh cursor on one section, so a failed or far-reaching search in
    // one cannot disturb the reading of another.
    GroupCursor cursor = GroupCursor::over(section(sections, "AcDbBlockParameter"));
    p.show_properties = cursor.int_value(280) != 0;
  }
  const std::span<const RawGroup> two_point = section(sections, "AcDbBlock2PtParameter");
  const std::span<const RawGroup> one_point = section(sections, "AcDbBlock1PtParameter");
  // Which section is present decides the form, not the type name, so the links are read for
  // parameters of unknown type too.
  if (!two_point.empty()) {
    GroupCursor cursor = GroupCursor::over(two_point);
    // The two points are read only to move the cursor past them; the values are stored further
    // down, once the kind is known.
    read_point(cursor, 1010, 1020, 1030);
    read_point(cursor, 1011, 1021, 1031);
    // At most four ids are read. Trailing zeros are then dropped, but never below two entries: 5,
    // 0, 0, 0 becomes 5, 0, while 5, 7, 0, 9 stays whole because its zero is not at the end.
    std::size_t n = std::min<std::size_t>(read_count(cursor, 170), 4);
    for (std::size_t i = 0; i < n; ++i) {
      // Like every counted list, an item whose group is missing adds nothing.
      if (const RawGroup* group = cursor.find(91)) p.linked_node_ids.push_back(parse_int_text(group->text));
    }
    while (p.linked_node_ids.size() > 2 && p.linked_node_ids.back() == 0) p.linked_node_ids.pop_back();
  } else {
    GroupCursor cursor = GroupCursor::over(one_point);
    read_point(cursor, 1010, 1020, 1030);
    if (const RawGroup* group = cursor.find(93)) {
      // Parsed directly rather than through parse_int_text, so that an unreadable id adds no link
      // instead of a link to node 0.
      if (std::optional<std::int32_t> id = parse_int32(trim_unicode_space(group->text)))
        p.linked_node_ids.push_back(*id);
    }
  }

  struct KindRow {
    std::string_view type;
    DynParameterKind kind;
    std::string_view own_section;
  };
  // Maps the upper-case type name to the kind and to the section that holds the kind's own groups.
  // A new kind needs a row here and a case in the switch below.
  static constexpr KindRow kKinds[] = {
      {"BLOCKLINEARPARAMETER", DynParameterKind::Linear, "AcDbBlockLinearParameter"},
      {"BLOCKPOLARPARAMETER", DynParameterKind::Polar, "AcDbBlockPolarParameter"},
      {"BLOCKXYPARAMETER", DynParameterKind::XY, "AcDbBlockXYParameter"},
      {"BLOCKROTATIONPARAMETER", DynParameterKind::Rotation, "AcDbBlockRotationParameter"},
      {"BLOCKALIGNMENTPARAMETER", DynParameterKind::Alignment, "AcDbBlockAlignmentParameter"},
      {"BLOCKFLIPPARAMETER", DynParameterKind::Flip, "AcDbBlockFlipParameter"},
      {"BLOCKPOINTPARAMETER", DynParameterKind::Point, "AcDbBlockPointParameter"},
      {"BLOCKVISIBILITYPARAMETER", DynParameterKind::Visibility, "AcDbBlockVisibilityParameter"},
      {"BLOCKLOOKUPPARAMETER", DynParameterKind::Lookup, "AcDbBlockLookupParameter"},
      {"BLOCKBASEPOINTPARAMETER", DynParameterKind::BasePoint, ""},
  };
  const KindRow* row = nullptr;
  for (const KindRow& candidate : kKinds) {
    if (candidate.type == upper_type) row = &candidate;
  }
  if (!row) {
    // An unknown parameter keeps its type name, handle, links and property flag, but gets no
    // points or labels.
    p.kind = DynParameterKind::Unknown;
    p.unknown_type = upper_type;
    return p;
  }
  p.kind = row->kind;
  const int tag = static_cast<int>(p.kind);
  // The kinds numbered 0 to 5 take two points, the others one location. This depends on the order
  // of the enumerators in DynParameterKind: inserting one among the first six would move the
  // boundary.
  if (tag <= 5) {
    GroupCursor cursor = GroupCursor::over(two_point);
    p.first = read_point(cursor, 1010, 1020, 1030);
    p.second = read_point(cursor, 1011, 1021, 1031);
  } else {
    GroupCursor cursor = GroupCursor::over(one_point);
    p.location = read_point(cursor, 1010, 1020, 1030);
  }
  // The cases below read from this one cursor, so the order of their statements is the stored
  // order of the groups and must not be rearranged.
  GroupCursor own = GroupCursor::over(section(sections, row->own_section));
  switch (p.kind) {
    case DynParameterKind::Linear: {
      p.label = own.text(305);
      p.description = own.text(306);
      // Code 177 belongs to the two-point section, not to the linear one, hence the separate
      // cursor.
      GroupCursor midpoint = GroupCursor::over(two_point);
      p.base_at_midpoint = midpoint.int_value(177) == 1;
      p.values = read_value_set(own, 307, 96, 141, 175);
      break;
    }
    case DynParameterKind::Polar:
      p.label = own.text(305);
      p.description = own.text(306);
      p.second_label = own.text(307);
      p.second_description = own.text(308);
      p.values = read_value_set(own, 309, 96, 141, 175);
      // The second set continues where the first ended, with codes of its own: reals from 145,
      // values under 148 and count 176.
      p.second_values = read_value_set(own, 410, 97, 145, 176);
      break;
    case DynParameterKind::XY:
      p.label = own.text(305);
      p.description = own.text(306);
      p.second_label = own.text(307);
      p.second_description = own.text(308);
      // The code groups are assigned the other way round than for a polar parameter: the first set
      // uses 97, 146 and 176, the second 96, 142 and 175, with values under 149 and 145.
      p.values = read_value_set(own, 309, 97, 146, 176);
      p.second_values = read_value_set(own, 410, 96, 142, 175);
      break;
    case DynParameterKind::Rotation:
      p.label = own.text(305);
      p.description = own.text(306);
      p.values = read_value_set(own, 307, 96, 141, 175);
      break;
    case DynParameterKind::Alignment:
      p.perpendicular = own.int_value(280) != 0;
      break;
    case DynParameterKind::Flip:
      p.label = own.text(305);
      p.description = own.text(306);
      p.unflipped_state = own.text(307);
      p.flipped_state = own.text(308);
      break;
    case DynParameterKind::Point:
    // Both kinds keep only a label and a description in their own section, under the same codes.
    case DynParameterKind::Lookup:
      p.label = own.text(303);
      p.description = own.text(304);
      break;
    case DynParameterKind::Visibility: {
      p.label = own.text(301);
      p.description = own.text(302);
      // First the handles the parameter controls, then the states. The evaluation hides a
      // controlled entity that the current state does not list in visible_handles, so the two
      // lists have to be read together.
      p.controlled_handles = read_handles(own, 93, 331);
      std::size_t n = read_count(own, 92);
      for (std::size_t i = 0; i < n; ++i) {
        DynVisibilityState state;
        state.name = own.text(303);
        // Each state has two counted handle lists with separate codes, 94 with 332 and 95 with
        // 333, so entries of one cannot be taken for the other.
        state.visible_handles = read_handles(own, 94, 332);
        state.second_handles = read_handles(own, 95, 333);
        p.states.push_back(std::move(state));
      }
      break;
    }
    case DynParameterKind::BasePoint:
    case DynParameterKind::Unknown:
      break;
  }
  return p;
}

DynAction read_action(const KeptObject& object, const std::vector<SubclassSection>& sections,
                      const std::string& upper_type) {
  DynAction a;
  a.handle = object.handle;
  {
    GroupCursor cursor = GroupCursor::over(section(sections, "AcDbBlockAction"));
    // Steps past group 70, whose value is not kept, ahead of the counted selection under 71.
    cursor.find(70);
    a.selection = read_handles(cursor, 71, 330);
    a.location = read_point(cursor, 1010, 1020, 1030);
  }
  struct KindRow {
    std::string_view type;
    DynActionKind kind;
    std::string_view own_section;
  };
  static constexpr KindRow kKinds[] = {
      {"BLOCKSTRETCHACTION", DynActionKind::Stretch, "AcDbBlockStretchAction"},
      {"BLOCKLOOKUPACTION", DynActionKind::Lookup, "AcDbBlockLookupAction"},
      {"BLOCKMOVEACTION", DynActionKind::Move, "AcDbBlockMoveAction"},
      {"BLOCKSCALEACTION", DynActionKind::Scale, "AcDbBlockScaleAction"},
      {"BLOCKROTATEACTION", DynActionKind::Rotate, "AcDbBlockRotationAction"},
      {"BLOCKFLIPACTION", DynActionKind::Flip, "AcDbBlockFlipAction"},
      {"BLOCKARRAYACTION", DynActionKind::Array, "AcDbBlockArrayAction"},
      {"BLOCKPOLARSTRETCHACTION", DynActionKind::PolarStretch, "AcDbBlockPolarStretchAction"},
  };
  const KindRow* row = nullptr;
  for (const KindRow& candidate : kKinds) {
    if (candidate.type == upper_type) row = &candidate;
  }
  // An action of unknown type still has its selection and location, but no connections; the flip
  // pre-pass of the evaluation passes over it by its kind.
  if (!row) {
    a.kind = DynActionKind::Unknown;
    a.unknown_type = upper_type;
    return a;
  }
  a.kind = row->kind;
  const std::span<const RawGroup> own_groups = section(sections, row->own_section);
  // Both forms are needed: connections are picked from the span by code alone, while the cursor
  // serves the ordered lists and is not moved by that.
  GroupCursor own = GroupCursor::over(own_groups);
  switch (a.kind) {
    case DynActionKind::Stretch:
      // Two connections mean codes 92 and 93 for the ids and 301 and 302 for the names.
      read_action_connections(own_groups, 0, 2, a.connections);
      a.frame = read_frame(own, 72);
      a.entries = read_stretch_entries(own, 73, 331, 74, 94);
      own.find(75);
      a.multiplier = own.real(140);
      a.angle_offset = own.real(141);
      break;
    case DynActionKind::Lookup: {
      // Row and column counts come first, then the cells row by row, then one description per
      // column. Both counts are already capped by the groups left, and the product is capped once
      // more.
      std::size_t rows = read_count(own, 92);
      std::size_t columns = read_count(own, 93);
      own.find(301);
      // Like every counted list, the cells never claim more entries than
      // groups remain after the position.
      std::size_t left = own.next < own_groups.size() ? own_groups.size() - own.next : 0;
      std::size_t cells = std::min(rows * columns, left);
      std::size_t width = std::max<std::size_t>(columns, 1);
      for (std::size_t i = 0; i < cells; ++i) {
        // A new row starts at each multiple of the width: with 2 rows of 3 columns there are 6
        // cells, and rows open at cells 0 and 3.
        if (i % width == 0) a.rows.emplace_back();
        a.rows.back().push_back(own.text(302));
      }
      for (std::size_t c = 0; c < columns; ++c) {
        DynLookupColumn column;
        own.find(303);
        column.node_id = own.int_value(94);
        column.is_lookup = own.int_value(282) != 0;
        // The property text under 305 is read ahead of the unmatched text under 304. With a cursor
        // that only moves forward, swapping the two would lose the property of this column or take
        // that of the next.
        column.property = own.text(305);
        column.unmatched_text = own.text(304);
        a.columns.push_back(std::move(column));
      }
      break;
    }
    case DynActionKind::Move:
      a.multiplier = own.real(140);
      a.angle_offset = own.real(141);
      read_action_connections(own_groups, 0, 2, a.connections);
      break;
    case DynActionKind::Scale: {
      const std::span<const RawGroup> base = section(sections, "AcDbBlockActionWithBasePt");
      // The five connections are split over two sections: 0 and 1 come from the base-point
      // section, 2 to 4 from the action's own, under ids 94 to 96 and names 303 to 305. The calls
      // must stay in this order, as the list is addressed by position.
      read_action_connections(base, 0, 2, a.connections);
      read_action_connections(own_groups, 2, 3, a.connections);
      a.base_point = read_action_base_point(base);
      break;
    }
    case DynActionKind::Rotate: {
      const std::span<const RawGroup> base = section(sections, "AcDbBlockActionWithBasePt");
      read_action_connections(base, 0, 2, a.connections);
      // The third connection sits in the action's own section and is added last, so it always has
      // index 2.
      DynConnection third;
      third.node_id = own.int_value(94);
      third.name = own.text(303);
      a.connections.push_back(std::move(third));
      a.base_point = read_action_base_point(base);
      break;
    }
    case DynActionKind::Flip:
      // The first of the four connections is the one whose node gives the flip points in the
      // evaluation's pre-pass.
      read_action_connections(own_groups, 0, 4, a.connections);
      break;
    case DynActionKind::Array:
      read_action_connections(own_groups, 0, 4, a.connections);
      a.row_spacing = own.real(140);
      a.column_spacing = own.real(141);
      break;
    case DynActionKind::PolarStretch: {
      // Six connections, with ids under 92 to 97 and names under 301 to 306.
      read_action_connections(own_groups, 0, 6, a.connections);
      a.frame = read_frame(own, 73);
      a.rotate_only = read_handles(own, 72, 331);
      // Same layout as the entries of a plain stretch, but under different codes: handles are 332,
      // because 331 is used by the rotate-only list ahead of it.
      a.entries = read_stretch_entries(own, 74, 332, 75, 76);
      // A nested list that is walked without being kept, to bring the cursor past it.
      std::size_t skipped = read_count(own, 78);
      for (std::size_t i = 0; i < skipped; ++i) {
        own.find(98);
        std::size_t m = read_count(own, 79);
        for (std::size_t k = 0; k < m; ++k) own.find(76);
      }
      // Here 141 is the multiplier and 140 the angle offset, the reverse of the plain stretch and
      // move actions, and 141 is read first.
      a.multiplier = own.real(141);
      a.angle_offset = own.real(140);
      break;
    }
    case DynActionKind::Unknown:
      break;
  }
  return a;
}

// Reads the id and name common to the nodes, then sorts the node by the ending of its type name. A
// type missing from the tables above still lands among the parameters or actions, with kind
// Unknown, so its id can be found by nodes that refer to it.
void read_node(const KeptObject& object, DynBlockGraph& graph) {
  const std::vector<SubclassSection> sections = split_subclass_sections(object.groups);
  std::int32_t id = 0;
  {
    GroupCursor cursor = GroupCursor::over(section(sections, "AcDbEvalExpr"));
    id = cursor.int_value(90);
  }
  std::string name;
  if (const RawGroup* group = first_group(section(sections, "AcDbBlockElement"), 300)) name = group->text;
  const std::string upper = ascii_uppercase(object.type_name);
  if (ends_with(upper, "PARAMETER")) {
    DynParameter parameter = read_parameter(object, sections, upper);
    parameter.id = id;
    parameter.name = std::move(name);
    graph.parameters.push_back(std::move(parameter));
  } else if (ends_with(upper, "ACTION")) {
    DynAction action = read_action(object, sections, upper);
    action.id = id;
    action.name = std::move(name);
    graph.actions.push_back(std::move(action));
  } else if (ends_with(upper, "GRIP")) {
    graph.grips.push_back({id, object.handle});
    GroupCursor cursor = GroupCursor::over(section(sections, "AcDbBlockGrip"));
    graph.grip_locations.push_back({id, read_point(cursor, 1010, 1020, 1030)});
    // A grip is listed among the other nodes as well, besides its handle and location, which are
    // joined by the node id.
    graph.other_nodes.push_back(object.type_name);
  } else {
    graph.other_nodes.push_back(object.type_name);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Finding the graph

std::optional<Handle> block_record_xdict_handle(const Drawing& drawing, std::string_view block_name) {
  // A drawing without its part of kept objects records no dictionary (it was read as null before).
  if (!drawing.objects) return std::nullopt;
  // Records are looked up by trimmed, upper-case name, which makes the search independent of case.
  // A record without a dictionary gives an empty result, like a missing record.
  const ObjectsPart& objects = *drawing.objects;
  auto record =
      objects.record_extras.find({"BLOCK_RECORD", ascii_uppercase(trim_unicode_space(block_name))});
  if (record == objects.record_extras.end()) return std::nullopt;
  return record->second.links.extension_dictionary;
}

// Follows a chain of handles: block record, extension dictionary, its entry for the graph, the
// graph object, and the nodes. A break before the graph object is reached means the block is not
// dynamic and gives no value; a node that cannot be found is merely left out.
std::optional<DynBlockGraph> read_evaluation_graph(const Drawing& drawing, const RetainedObjectIndex& index,
                                                   std::string_view block_name) {
  std::optional<Handle> dictionary = block_record_xdict_handle(drawing, block_name);
  if (!dictionary) return std::nullopt;
  DynBlockGraph graph;
  if (SharedBlock block = drawing.blocks.find(trim_unicode_space(block_name)))
    graph.base_point = block->base_point;

  auto dictionary_object = index.find(dictionary->value);
  if (dictionary_object == index.end()) return std::nullopt;
  const std::vector<RawGroup>& entries = dictionary_object->second->groups;
  std::optional<Handle> graph_handle;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A dictionary entry is a name under code 3 directly followed by its handle under 360 or 350.
    // The first entry with the right name decides: if no usable handle follows it, the search ends
    // without a graph.
    if (entries[i].code != 3 || !equals_ignoring_ascii_case(entries[i].text, "ACAD_ENHANCEDBLOCK")) continue;
    if (i + 1 >= entries.size() || (entries[i + 1].code != 360 && entries[i + 1].code != 350))
      return std::nullopt;
    graph_handle = parse_handle_text(entries[i + 1].text);
    if (!graph_handle) return std::nullopt;
    break;
  }
  if (!graph_handle) return std::nullopt;
  auto graph_object = index.find(graph_handle->value);
  // The type is checked too, since the entry's handle may lead to an object of another sort.
  if (graph_object == index.end() ||
      !equals_ignoring_ascii_case(graph_object->second->type_name, "ACAD_EVALUATION_GRAPH")) {
    return std::nullopt;
  }

  const std::vector<SubclassSection> sections = split_subclass_sections(graph_object->second->groups);
  const std::span<const RawGroup> eval_graph = section(sections, "AcDbEvalGraph");
  std::vector<const KeptObject*> nodes;
  std::unordered_set<std::uint64_t> seen;
  std::size_t counted = 0;
  constexpr std::size_t kNodeHandleBudget = 10'000;
  for (const RawGroup& group : eval_graph) {
    // The limit counts readable handles, repeated ones included, so a long run of duplicates
    // cannot stretch the loop.
    if (counted >= kNodeHandleBudget) break;
    if (group.code != 360) continue;
    std::optional<Handle> handle = parse_handle_text(group.text);
    if (!handle) continue;
    ++counted;
    // A node listed twice is read once; otherwise its parameter or action would appear twice in
    // the graph, and the action would be applied twice.
    if (!seen.insert(handle->value).second) continue;
    auto node = index.find(handle->value);
    if (node != index.end()) nodes.push_back(node->second);
  }
  // Nodes are read in the order the graph lists them, and this becomes the order in which the
  // evaluation applies the actions.
  for (const KeptObject* node : nodes) read_node(*node, graph);
  return graph;
}

std::optional<DynBlockGraph> load_block_evaluation_graph(const Drawing& drawing,
                                                         std::string_view block_name) {
  // Checked first because the index covers the kept objects of the whole drawing and is not worth
  // building for a block without a dictionary. Callers that read many blocks build the index once
  // and call read_evaluation_graph.
  if (!block_record_xdict_handle(drawing, block_name)) return std::nullopt;
  return read_evaluation_graph(drawing, index_kept_objects(drawing), block_name);
}

}  // namespace vorn::doc
