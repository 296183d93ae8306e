// Dynamic block references: representation data, shown properties, node
// values, property texts and the lookups of dynamic block evaluation.
#include "vorn/doc/dynblock_properties.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "style_text_p.h"
#include "vorn/doc/drawing.h"
#include "vorn/doc/entity_helpers.h"
#include "vorn/geom/vec.h"
#include "vorn/base/angle_units.h"

namespace vorn::doc {

namespace st = style_text;

namespace {

constexpr double kTwoPi = 6.283185307179586;

using RV = RepresentationValue;

// fmod into [0, 2*pi) for finite angles.
double normalize(double angle) {
  // fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn:
  // -1.5708 becomes about 4.7124.
  double r = std::fmod(angle, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r;
}

// If an id occurs twice, the first parameter wins. index_parameters keeps to the same choice.
const DynParameter* find_parameter(const DynBlockGraph& graph, std::int32_t id) {
  for (const DynParameter& parameter : graph.parameters) {
    if (parameter.id == id) return &parameter;
  }
  return nullptr;
}

// Rounding can leave an angle just short of a full turn where zero is meant: 6.2831853071 is
// within 1e-9 of it and prints as "0". The text is in radians.
std::string angle_number_text(double a) {
  if (kTwoPi - a < 1e-9) return "0";
  return st::plain_number(a);
}

}  // namespace

// ---------------------------------------------------------------------------
// Node values and property texts

std::optional<RepresentationValue> dynblock_node_value(const DynBlockGraph& graph, const NodeValues& values,
                                                       std::int32_t id) {
  const DynParameter* node = find_parameter(graph, id);
  if (!node) return std::nullopt;
  return dynblock_node_value(graph, values, *node);
}

// emplace leaves an existing key alone, so the first parameter of a repeated id is kept, as in
// find_parameter. Positions are stored, so the index must be rebuilt once parameters are inserted,
// removed or reordered.
ParameterIndex index_parameters(const DynBlockGraph& graph) {
  ParameterIndex index;
  index.reserve(graph.parameters.size());
  for (std::size_t i = 0; i < graph.parameters.size(); ++i) index.emplace(graph.parameters[i].id, i);
  return index;
}

const DynParameter* find_parameter_node(const DynBlockGraph& graph, const ParameterIndex* index, std::int32_t id) {
  // An empty index beside a graph that has parameters counts as not built, and the search falls
  // back to the scan instead of reporting the node missing.
  if (index == nullptr || (index->empty() && !graph.parameters.empty())) return find_parameter(graph, id);
  const auto it = index->find(id);
  // The bounds check covers an index that was built when the graph had more parameters.
  if (it == index->end() || it->second >= graph.parameters.size()) return nullptr;
  return &graph.parameters[it->second];
}

std::optional<RepresentationValue> dynblock_node_value(const DynBlockGraph& graph, const NodeValues& values,
                                                       const DynParameter& parameter) {
  const DynParameter* node = &parameter;
  // A stored value takes precedence and is returned whatever its shape, so callers test the
  // alternative with get_if. The switch below supplies the value from the block definition.
  if (auto it = values.find(node->id); it != values.end()) return it->second;
  switch (node->kind) {
    case DynParameterKind::Linear:
    case DynParameterKind::Polar:
    case DynParameterKind::XY:
    case DynParameterKind::Rotation:
    case DynParameterKind::Alignment:
      return RV{RV::Points{node->first, node->second}};
    case DynParameterKind::Flip:
      return RV{RV::FlipPoints{0, node->first, node->second}};
    case DynParameterKind::Point:
      return RV{RV::Point{node->location}};
    case DynParameterKind::Visibility:
      // With nothing stored, the first state in the list is the current one; a node without states
      // gives an empty text rather than no value.
      return RV{RV::Text{node->states.empty() ? std::string() : node->states.front().name}};
    case DynParameterKind::BasePoint:
      return RV{RV::Point{graph.base_point}};
    case DynParameterKind::Lookup:
    // A lookup has no value in its definition, since its text follows from the table rows;
    // lookup_property works it out.
    case DynParameterKind::Unknown:
      return std::nullopt;
  }
  return std::nullopt;
}

// The same name can be valid for one kind and unknown for another: "UpdatedDistance" is a Distance
// on a Linear or Polar node and nothing on an XY node, which needs the X or Y form. Case is
// ignored.
std::optional<DynProperty> DynProperty::from_name(const DynParameter& parameter, std::string_view name) {
  const std::string lower = ascii_lowercase(name);
  switch (parameter.kind) {
    case DynParameterKind::Linear:
      if (lower == "distance" || lower == "updateddistance") return DynProperty{DynProperty::Distance};
      return std::nullopt;
    case DynParameterKind::Polar:
      if (lower == "distance" || lower == "updateddistance") return DynProperty{DynProperty::Distance};
      if (lower == "updatedangle") return DynProperty{DynProperty::Angle};
      return std::nullopt;
    case DynParameterKind::Rotation:
      if (lower == "updatedangle") return DynProperty{DynProperty::Angle};
      return std::nullopt;
    case DynParameterKind::XY:
      if (lower == "updateddistancex") return DynProperty{DynProperty::DistanceX};
      if (lower == "updateddistancey") return DynProperty{DynProperty::DistanceY};
      return std::nullopt;
    case DynParameterKind::Point:
      if (lower == "updatedx") return DynProperty{DynProperty::X};
      if (lower == "updatedy") return DynProperty{DynProperty::Y};
      return std::nullopt;
    case DynParameterKind::Flip:
      if (lower == "updatedflip") return DynProperty{DynProperty::FlipState};
      return std::nullopt;
    case DynParameterKind::Visibility:
      if (lower == "visibilitystate") return DynProperty{DynProperty::StateText};
      return std::nullopt;
    case DynParameterKind::Lookup:
      if (lower == "lookupstring") return DynProperty{DynProperty::StateText};
      return std::nullopt;
    case DynParameterKind::Alignment:
    case DynParameterKind::BasePoint:
    case DynParameterKind::Unknown:
      return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// set_dynblock_property for a node already found (the first node of its id).
std::optional<std::string> property_text(const DynBlockGraph& graph, const DynParameter* node,
                                         std::string_view name, const RepresentationValue& value) {
  if (!node) return std::nullopt;
  std::optional<DynProperty> property = DynProperty::from_name(*node, name);
  if (!property) return std::nullopt;
  // This switch finishes the properties read from a text, a point or a flip. The distance and
  // angle properties break out, because they share the pair of points fetched below. A value of
  // the wrong shape gives no text.
  switch (property->code) {
    case DynProperty::StateText:
      if (const auto* text = std::get_if<RV::Text>(&value.value)) return text->text;
      return std::nullopt;
    case DynProperty::X:
    case DynProperty::Y: {
      const auto* point = std::get_if<RV::Point>(&value.value);
      if (!point) return std::nullopt;
      // Coordinates are told relative to the graph's base point: x = 12 with a base at 10 gives 2.
      // No insert scale enters here, unlike in the texts DynBlockProperties::read shows.
      return st::plain_number(property->code == DynProperty::X ? point->point.x - graph.base_point.x
                                                          : point->point.y - graph.base_point.y);
    }
    case DynProperty::FlipState: {
      const auto* flip = std::get_if<RV::FlipPoints>(&value.value);
      if (!flip) return std::nullopt;
      return std::to_string(flip->state);
    }
    case DynProperty::Distance:
    case DynProperty::DistanceX:
    case DynProperty::DistanceY:
    case DynProperty::Angle:
      break;
  }
  const auto* pair = std::get_if<RV::Points>(&value.value);
  if (!pair) return std::nullopt;
  const Point3& b = pair->first;
  const Point3& e = pair->second;
  switch (property->code) {
    case DynProperty::Distance:
      return st::plain_number(geom::vec3_length(e.x - b.x, e.y - b.y, e.z - b.z));
    case DynProperty::DistanceX:
      return st::plain_number(e.x - b.x);
    case DynProperty::DistanceY:
      return st::plain_number(e.y - b.y);
    case DynProperty::Angle: {
      const double t = std::atan2(e.y - b.y, e.x - b.x);
      // A rotation is measured from the direction the node has in its definition. If that points
      // to 90 degrees and the value to 30, the difference of -60 becomes 300 degrees, written as
      // about 5.236 radians.
      if (node->kind == DynParameterKind::Rotation) {
        const double r = std::atan2(node->second.y - node->first.y, node->second.x - node->first.x);
        // For a tiny negative difference the inner call can round up to kTwoPi itself; the outer
        // call turns that into 0.
        return angle_number_text(normalize(normalize(t - r)));
      }
      double turned = 0.0;
      if (std::isfinite(t)) {
        turned = normalize(t);
        if (turned >= kTwoPi) turned = 0.0;
      }
      return angle_number_text(normalize(turned));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

// Stores nothing, in spite of its name: it returns the text the named property has if the node's
// value is the one passed in.
std::optional<std::string> set_dynblock_property(const DynBlockGraph& graph, std::int32_t id,
                                                 std::string_view name, const RepresentationValue& value) {
  return property_text(graph, find_parameter(graph, id), name, value);
}

// Takes the stored value or else the one from the definition, then formats it. A Lookup node with
// nothing stored therefore gives no text.
std::optional<std::string> dynblock_property_value(const DynBlockGraph& graph, const NodeValues& values,
                                                   std::int32_t id, std::string_view name) {
  std::optional<RepresentationValue> value = dynblock_node_value(graph, values, id);
  if (!value) return std::nullopt;
  return set_dynblock_property(graph, id, name, *value);
}

// ---------------------------------------------------------------------------
// Kept dictionaries and values

std::optional<Handle> dictionary_entry(const RetainedObjectIndex& index, Handle dictionary,
                                       std::string_view name) {
  auto it = index.find(dictionary.value);
  if (it == index.end()) return std::nullopt;
  const std::vector<RawGroup>& groups = it->second->groups;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // An entry is a group 3 with the name, and its handle must be in the very next group.
    if (groups[i].code != 3 || !equals_ignoring_ascii_case(groups[i].text, name)) continue;
    if (i + 1 < groups.size() && (groups[i + 1].code == 360 || groups[i + 1].code == 350)) {
      if (std::optional<std::uint64_t> handle = parse_hex_handle(groups[i + 1].text)) return Handle{*handle};
    }
    // The first group with a matching name decides. If no readable handle follows it, later
    // entries of the same name are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, Handle>> dictionary_entries(const RetainedObjectIndex& index, Handle dictionary,
                                                               std::size_t limit) {
  std::vector<std::pair<std::string, Handle>> entries;
  auto it = index.find(dictionary.value);
  if (it == index.end()) return entries;
  // Holds the last name until its handle arrives. Unlike in dictionary_entry, other groups may
  // stand between the two; of two names in a row the later one counts.
  std::optional<std::string> pending;
  for (const RawGroup& group : it->second->groups) {
    // The limit counts finished pairs, so entries whose handle cannot be read do not use it up.
    if (entries.size() >= limit) break;
    if (group.code == 3) {
      pending = group.text;
    } else if (group.code == 350 || group.code == 360) {
      if (pending) {
        if (std::optional<std::uint64_t> handle = parse_hex_handle(group.text)) {
          entries.emplace_back(*pending, Handle{*handle});
        }
      }
      // Cleared even if the handle was unreadable, so that a further handle is not attached to the
      // same name.
      pending.reset();
    }
  }
  return entries;
}

// Reads the point numbered which, from 0, by taking that occurrence of codes 10, 20 and 30. Each
// code is counted on its own, so the groups need not be adjacent. Without a finite x and y there
// is no point, while a missing or unreadable z becomes 0.
std::optional<Point3> read_group_point(std::span<const RawGroup> groups, std::size_t which) {
  auto nth_text = [&](std::int32_t code) -> const std::string* {
    std::size_t seen = 0;
    for (const RawGroup& group : groups) {
      if (group.code != code) continue;
      if (seen == which) return &group.text;
      ++seen;
    }
    return nullptr;
  };
  auto finite_value = [](const std::string* text) -> std::optional<double> {
    if (!text) return std::nullopt;
    std::optional<double> value = parse_real(trim_unicode_space(*text), st::kRealWithWords);
    // The parser is called in a mode that may yield non-finite numbers; these are turned away so
    // that no later distance or angle is computed from them.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
  };
  std::optional<double> x = finite_value(nth_text(10));
  std::optional<double> y = finite_value(nth_text(20));
  if (!x || !y) return std::nullopt;
  return Point3{*x, *y, finite_value(nth_text(30)).value_or(0.0)};
}

std::optional<RepresentationValue> read_representation_value(std::span<const RawGroup> groups) {
  // A group 1 anywhere makes the value a text, and any coordinates beside it are ignored.
  for (const RawGroup& group : groups) {
    if (group.code == 1) return RV{RV::Text{group.text}};
  }
  std::optional<Point3> first = read_group_point(groups, 0);
  if (!first) return std::nullopt;
  std::optional<Point3> second = read_group_point(groups, 1);
  // Only a group 70 after the first group 10 can be the flip flag. The sequence 70, 10, 20, 10, 20
  // is thus a plain pair of points, while 10, 20, 10, 20, 70 is a flip.
  std::size_t first_10 = groups.size();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code == 10) {
      first_10 = i;
      break;
    }
  }
  const RawGroup* flag = nullptr;
  for (std::size_t i = first_10; i < groups.size(); ++i) {
    // No break here: if several follow, the last one is the flag.
    if (groups[i].code == 70) flag = &groups[i];
  }
  if (flag) {
    // Only the text "1", once trimmed, means flipped; any other text counts as state 0.
    const std::uint8_t state = trim_unicode_space(flag->text) == "1" ? 1 : 0;
    if (second) return RV{RV::FlipPoints{state, *first, *second}};
    return RV{RV::Point{*first}};
  }
  if (second) return RV{RV::Points{*first, *second}};
  return RV{RV::Point{*first}};
}

// Passes the block through only if the record that names it really is a BLOCK_RECORD, so the
// caller has a single null test for both failures.
SharedBlock is_block_record(SharedBlock block, const SymbolName& record) {
  if (!block || record.type_name != "BLOCK_RECORD") return nullptr;
  return block;
}

namespace {

const Insert* as_insert(const SharedEntity& entity) { return entity ? entity->get_if<Insert>() : nullptr; }

}  // namespace

std::optional<BlockRepresentation> find_block_representation(const Drawing& drawing, Handle handle) {
  // Indexes the kept objects anew on every call. To query many inserts, build the index once and
  // use an overload that takes it.
  return find_block_representation(drawing, index_kept_objects(drawing), handle);
}

std::optional<BlockRepresentation> find_block_representation(const Drawing& drawing, const RetainedObjectIndex& index,
                                                             Handle handle) {
  // Owns the graph the lambda hands out. Each call overwrites the one before, so a returned
  // pointer holds only until the next lookup; the overload doing the work makes at most one.
  std::optional<DynBlockGraph> read;
  return find_block_representation(drawing, index, handle, [&](std::string_view block_name) -> const DynBlockGraph* {
    read = read_evaluation_graph(drawing, index, block_name);
    return read ? &*read : nullptr;
  });
}

std::optional<BlockRepresentation> find_block_representation(const Drawing& drawing, const RetainedObjectIndex& index,
                                                             Handle handle, const DynGraphLookup& graph_of) {
  return find_block_representation(drawing, index, drawing.find_object(handle), graph_of);
}

std::optional<BlockRepresentation> find_block_representation(const Drawing& drawing, const RetainedObjectIndex& index,
                                                             const SharedEntity& record,
                                                             const DynGraphLookup& graph_of) {
  // From here the search runs from the insert through its extension dictionary to the
  // representation, then to the dynamic block's name and finally to the stored values by node id.
  // Anything other than an INSERT has no representation.
  const Insert* insert = as_insert(record);
  if (!insert) return std::nullopt;
  const Handle handle = record->handle;
  // A drawing without its part of kept objects has no representation records.
  if (!drawing.objects) return std::nullopt;
  const ObjectsPart& objects = *drawing.objects;

  std::optional<Handle> representation;
  if (auto link = objects.entity_links.find(handle);
      link != objects.entity_links.end() && link->second.extension_dictionary) {
    representation = dictionary_entry(index, *link->second.extension_dictionary, "AcDbBlockRepresentation");
  }
  if (!representation) {
    // Without a representation record the insert may refer to the dynamic block directly. That is
    // accepted only if the block has an evaluation graph, and the values stay empty, so readers
    // fall back to the definition.
    if (graph_of(insert->block_name) == nullptr) return std::nullopt;
    BlockRepresentation result;
    SharedBlock block = drawing.blocks.find(insert->block_name);
    // Prefers the spelling in the block table to the one in the insert.
    result.block_name = block ? block->name : insert->block_name;
    return result;
  }

  // Once a representation exists, its chain must be complete: data object, group 340, record,
  // block, graph. A break in it gives no result rather than the insert's own block name, which
  // need not be the dynamic block's.
  std::optional<Handle> data = dictionary_entry(index, *representation, "AcDbRepData");
  if (!data) return std::nullopt;
  auto data_object = index.find(data->value);
  if (data_object == index.end()) return std::nullopt;
  const RawGroup* link = nullptr;
  for (const RawGroup& group : data_object->second->groups) {
    if (group.code == 340) {
      link = &group;
      break;
    }
  }
  if (!link) return std::nullopt;
  std::optional<std::uint64_t> record_handle = parse_hex_handle(link->text);
  if (!record_handle) return std::nullopt;
  auto symbol = objects.referenced_records.find(Handle{*record_handle});
  if (symbol == objects.referenced_records.end()) return std::nullopt;
  SharedBlock block = is_block_record(drawing.blocks.find(symbol->second.name), symbol->second);
  if (!block) return std::nullopt;

  BlockRepresentation result;
  result.block_name = block->name;
  const DynBlockGraph* graph = graph_of(result.block_name);
  if (graph == nullptr) return std::nullopt;

  std::optional<Handle> cache = dictionary_entry(index, *representation, "AppDataCache");
  std::optional<Handle> store =
      cache ? dictionary_entry(index, *cache, "ACAD_ENHANCEDBLOCKDATA") : std::nullopt;
  // Having no stored values is not a failure: the block is known, and each node then takes its
  // value from the definition.
  if (!store) return result;
  // Bounds the work for a huge dictionary; entries past this number are left unread.
  constexpr std::size_t kMaxStoredValues = 10'000;
  const std::vector<std::pair<std::string, Handle>> entries = dictionary_entries(index, *store, kMaxStoredValues);
  // The ids of the flip parameters, sorted once: each stored value asks
  // whether its node is one without a walk over every parameter.
  std::vector<std::int32_t> flip_ids;
  for (const DynParameter& p : graph->parameters) {
    if (p.kind == DynParameterKind::Flip) flip_ids.push_back(p.id);
  }
  std::sort(flip_ids.begin(), flip_ids.end());
  for (const auto& [name, value_handle] : entries) {
    // The entry names are node ids written as decimal numbers. A name or value that cannot be read
    // skips that one entry and keeps the rest.
    std::optional<std::int32_t> id = parse_int32(trim_unicode_space(name));
    if (!id) continue;
    auto value_object = index.find(value_handle.value);
    if (value_object == index.end()) continue;
    std::optional<RepresentationValue> value = read_representation_value(value_object->second->groups);
    if (!value) continue;
    const bool flip_node = std::binary_search(flip_ids.begin(), flip_ids.end(), *id);
    // read_representation_value judges by the groups alone, so the shape is now fitted to the
    // node's kind. A flip node stored without a flag gets state 0, and a pair with a stray flag on
    // another node becomes plain points. Otherwise get_if would miss the value later.
    if (flip_node) {
      // The pair lies inside the value being replaced. The new value is built in full before the
      // assignment, so the points are read before they are overwritten.
      if (const auto* pair = std::get_if<RV::Points>(&value->value)) {
        *value = RV{RV::FlipPoints{0, pair->first, pair->second}};
      }
    } else if (const auto* flip = std::get_if<RV::FlipPoints>(&value->value)) {
      *value = RV{RV::Points{flip->first, flip->second}};
    }
    // Names such as "5" and " 5 " give the same id; the later entry replaces the earlier one.
    result.values.insert_or_assign(*id, std::move(*value));
  }
  return result;
}

// ---------------------------------------------------------------------------
// Shown properties

namespace {

// The number formats for shown texts. The base angle is in radians, as it is subtracted from a
// radian angle, and a direction of 1 reverses the sense of measuring.
struct TextSettings {
  int length_precision = 4;
  int angle_precision = 0;
  double angle_base = 0.0;
  std::int64_t angle_direction = 0;
};

// Gives degrees measured from the base angle. With a base of 0, an angle of -1.5708 shows as 270,
// and as 90 if the direction is 1.
std::string angle_text(double a, const TextSettings& settings) {
  double r = a < 0 ? a + kTwoPi : a;
  double t = settings.angle_direction == 1 ? settings.angle_base - r : r - settings.angle_base;
  // Subtracting the base can leave the angle outside one turn on either side, so it is brought
  // back before the conversion.
  t = std::fmod(t, kTwoPi);
  if (t < 0) t += kTwoPi;
  double degrees = t * kDegreesPerRadian;
  const double factor = std::pow(10.0, settings.angle_precision);
  degrees = std::round(degrees * factor) / factor;
  // Rounding can reach a full turn: 359.7 at precision 0 becomes 360 and must show as 0.
  if (degrees >= 360.0) degrees -= 360.0;
  return st::fixed_text(degrees, settings.angle_precision);
}

// Two numbers are equal within a millionth of the larger magnitude, and never less than 1e-6: 1000
// and 1000.0005 match. If either cell is not a number, both are compared as text, ignoring case.
bool cells_equal(std::string_view a, std::string_view b) {
  a = trim_unicode_space(a);
  b = trim_unicode_space(b);
  std::optional<double> x = parse_real(a, st::kRealWithWords);
  std::optional<double> y = parse_real(b, st::kRealWithWords);
  if (x && y) {
    return std::fabs(*x - *y) <= std::max({std::fabs(*x), std::fabs(*y), 1.0}) * 1e-6;
  }
  return equals_ignoring_ascii_case(a, b);
}

// Finds a lookup node's current text by matching table rows against the present values of the
// other nodes. Several actions may drive the same node: their matches must agree, or the value
// stays the unmatched text of the last such action. "Custom" remains only if no action applies.
void lookup_property(const DynBlockGraph& graph, const ParameterIndex& index, const NodeValues& values,
                     const DynParameter& node, DynBlockProperty& property) {
  property.value = "Custom";
  bool any_action = false;
  bool combined_set = false;
  std::optional<std::string> combined;
  bool settable = true;
  // The choices already offered: a long table adds each cell by one hash
  // lookup instead of a scan of every choice before it.
  std::unordered_set<std::string_view> offered;
  for (const DynAction& action : graph.actions) {
    if (action.kind != DynActionKind::Lookup || action.columns.empty()) continue;
    std::optional<std::size_t> lookup_column;
    for (std::size_t c = 0; c < action.columns.size(); ++c) {
      // Only the first lookup column for this node counts in each action.
      if (action.columns[c].is_lookup && action.columns[c].node_id == node.id) {
        lookup_column = c;
        break;
      }
    }
    if (!lookup_column || action.rows.empty()) continue;
    const std::size_t j = *lookup_column;
    any_action = true;
    // Provisional: each applicable action overwrites it, and an agreed match replaces it at the
    // end.
    property.value = action.columns[j].unmatched_text;
    for (const std::vector<std::string>& row : action.rows) {
      // A row too short to reach the lookup column offers no choice.
      if (row.size() <= j) continue;
      // The set keeps views of the row strings in the graph, which do not move. Views of
      // property.choices would dangle when that vector grows.
      if (offered.insert(row[j]).second) property.choices.push_back(row[j]);
    }
    // The current text of each input column does not depend on the row, so
    // it is worked out once per column.
    std::vector<std::optional<std::string>> input_texts(action.columns.size());
    for (std::size_t c = 0; c < action.columns.size(); ++c) {
      const DynLookupColumn& column = action.columns[c];
      if (column.is_lookup) continue;
      const DynParameter* input = find_parameter_node(graph, &index, column.node_id);
      if (!input) continue;
      std::optional<RepresentationValue> current = dynblock_node_value(graph, values, *input);
      // A column whose node or property is unknown keeps an empty optional, and then no row of
      // this action can match.
      if (current) input_texts[c] = property_text(graph, input, column.property, *current);
    }
    // The first row whose input cells all equal the current property texts.
    std::optional<std::string> match;
    for (const std::vector<std::string>& row : action.rows) {
      bool matches = true;
      // Lookup columns are results, not conditions, and are passed over. If an action has no input
      // columns, nothing is tested and its first row matches.
      for (std::size_t c = 0; c < action.columns.size() && matches; ++c) {
        if (action.columns[c].is_lookup) continue;
        matches = c < row.size() && input_texts[c] && cells_equal(row[c], *input_texts[c]);
      }
      if (matches) {
        // The search ends at the first matching row even if it is too short to hold a result; the
        // action then counts as unmatched.
        if (row.size() > j) match = row[j];
        break;
      }
    }
    // The first action sets the common result and later ones can only confirm or cancel it. After
    // "A" and then "B" it is empty, and a third "A" does not bring it back.
    if (!combined_set) {
      combined_set = true;
      combined = match;
    } else if (combined && (!match || *match != *combined)) {
      combined.reset();
    }
    // Settable only when every column names a node whose kind knows its property.
    if (settable) {
      for (const DynLookupColumn& column : action.columns) {
        const DynParameter* target = find_parameter_node(graph, &index, column.node_id);
        if (!target || !DynProperty::from_name(*target, column.property)) {
          settable = false;
          break;
        }
      }
    }
  }
  // An empty matched cell is still a match and replaces the unmatched text.
  if (combined) property.value = *combined;
  property.settable = any_action && settable;
}

}  // namespace

// Resolves the insert to its dynamic block and stored values, loads the graph, then turns each
// shown parameter into one or two properties in graph order. Stored geometry takes precedence over
// the definition. An empty list is a valid result; no result means the handle is not a readable
// dynamic block reference.
std::optional<DynBlockProperties> DynBlockProperties::read(const Drawing& drawing, Handle handle) {
  std::optional<BlockRepresentation> representation = find_block_representation(drawing, handle);
  if (!representation) return std::nullopt;
  const Insert* insert = as_insert(drawing.find_object(handle));
  if (!insert) return std::nullopt;
  std::optional<DynBlockGraph> graph = load_block_evaluation_graph(drawing, representation->block_name);
  if (!graph) return std::nullopt;
  Vec2 base;
  if (SharedBlock block = drawing.blocks.find(representation->block_name)) {
    base = {block->base_point.x, block->base_point.y};
  }
  // The magnitude is used, so a mirrored insert still shows a positive distance: 2.5 at an x scale
  // of -2 shows as 5.
  const double sx = std::fabs(insert->scale.x);
  const double sy = std::fabs(insert->scale.y);
  TextSettings settings;
  // Clamped before the cast and before use as a digit count, so a header value of 20 gives 8 and a
  // negative one gives 0.
  settings.length_precision =
      static_cast<int>(std::clamp<std::int64_t>(drawing.header.get_int_or("LUPREC", 4), 0, 8));
  settings.angle_precision =
      static_cast<int>(std::clamp<std::int64_t>(drawing.header.get_int_or("AUPREC", 0), 0, 8));
  settings.angle_base = drawing.header.get_real_or("ANGBASE", 0.0);
  settings.angle_direction = drawing.header.get_int_or("ANGDIR", 0);
  auto length_text = [&](double value) { return st::fixed_text(value, settings.length_precision); };

  DynBlockProperties result;
  result.block_name = representation->block_name;
  const NodeValues& values = representation->values;
  // Built once: the visibility and lookup texts find nodes by id without a
  // scan of every parameter per node and per table column.
  const ParameterIndex parameters = index_parameters(*graph);
  for (const DynParameter& node : graph->parameters) {
    const int kind = static_cast<int>(node.kind);
    if (!node.show_properties || kind > 8 || node.kind == DynParameterKind::Alignment) continue;
    const RepresentationValue* stored = nullptr;
    if (auto it = values.find(node.id); it != values.end()) stored = &it->second;
    Point3 first = node.first;
    Point3 second = node.second;
    // Only a stored pair of points replaces the definition's; flips and points are read in their
    // own cases below.
    if (stored) {
      if (const auto* pair = std::get_if<RV::Points>(&stored->value)) {
        first = pair->first;
        second = pair->second;
      }
    }
    const double distance = geom::vec3_length(second.x - first.x, second.y - first.y, second.z - first.z);
    // Choices are offered only if bit 8 of the flags is set. They get the same x scale as the
    // shown distance, so the list and the current value are in the same units.
    auto choices_of = [&](const DynValueSet& set) {
      if (!(set.kind_flags & 8)) return std::vector<std::string>();
      return format_lengths_luprec(set.values, sx, drawing.header);
    };
    switch (node.kind) {
      case DynParameterKind::Linear:
        result.properties.push_back({node.label, length_text(distance * sx), choices_of(node.values), true});
        break;
      // One polar node gives two properties: the distance under its first label and the angle
      // under its second.
      case DynParameterKind::Polar: {
        result.properties.push_back({node.label, length_text(distance * sx), choices_of(node.values), true});
        double angle = std::atan2(second.y - first.y, second.x - first.x);
        if (!std::isfinite(angle)) angle = 0.0;
        angle = normalize(angle);
        // Adding a full turn to a tiny negative angle can round to kTwoPi itself, which stands for
        // 0.
        if (angle >= kTwoPi) angle = 0.0;
        result.properties.push_back({node.second_label, angle_text(angle, settings), {}, true});
        break;
      }
      // The offsets keep their sign, and each axis has its own scale. No single distance is shown.
      case DynParameterKind::XY:
        result.properties.push_back({node.label, length_text((second.x - first.x) * sx), {}, true});
        result.properties.push_back({node.second_label, length_text((second.y - first.y) * sy), {}, true});
        break;
      // The angle turned since the definition, not the absolute direction. A current 30 degrees
      // against a defined 90 leaves -60 after fmod, which angle_text shows as 300 with a base of
      // 0.
      case DynParameterKind::Rotation: {
        const double current = std::atan2(second.y - first.y, second.x - first.x);
        const double definition = std::atan2(node.second.y - node.first.y, node.second.x - node.first.x);
        result.properties.push_back(
            {node.label, angle_text(std::fmod(current - definition, kTwoPi), settings), {}, true});
        break;
      }
      // Without a stored flip the unflipped text is shown, in line with the state 0 that
      // dynblock_node_value gives. The unflipped choice comes first.
      case DynParameterKind::Flip: {
        bool flipped = false;
        if (stored) {
          if (const auto* flip = std::get_if<RV::FlipPoints>(&stored->value)) flipped = flip->state != 0;
        }
        result.properties.push_back({node.label,
                                     flipped ? node.flipped_state : node.unflipped_state,
                                     {node.unflipped_state, node.flipped_state},
                                     true});
        break;
      }
      case DynParameterKind::Point: {
        Point3 point = node.location;
        if (stored) {
          if (const auto* p = std::get_if<RV::Point>(&stored->value)) point = p->point;
        }
        // Measured from the block's base point and scaled, whereas property_text takes the graph's
        // base point and no scale. Table cells are compared with that unscaled text, so the two
        // must not be interchanged.
        result.properties.push_back({node.label + " X", length_text((point.x - base.x) * sx), {}, true});
        result.properties.push_back({node.label + " Y", length_text((point.y - base.y) * sy), {}, true});
        break;
      }
      case DynParameterKind::Visibility: {
        DynBlockProperty property;
        property.name = node.label;
        // If an id is repeated, the value comes from the first node that has it, while the label
        // and choices come from the node at hand.
        const DynParameter* first = find_parameter_node(*graph, &parameters, node.id);
        std::optional<RepresentationValue> current;
        if (first) current = dynblock_node_value(*graph, values, *first);
        // A stored value that is not a text shows as an empty string; the property itself is still
        // listed.
        if (current) property.value = property_text(*graph, first, "VisibilityState", *current).value_or("");
        for (const DynVisibilityState& state : node.states) property.choices.push_back(state.name);
        result.properties.push_back(std::move(property));
        break;
      }
      case DynParameterKind::Lookup: {
        DynBlockProperty property;
        property.name = node.label;
        lookup_property(*graph, parameters, values, node, property);
        result.properties.push_back(std::move(property));
        break;
      }
      case DynParameterKind::Alignment:
      case DynParameterKind::BasePoint:
      case DynParameterKind::Unknown:
        break;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Evaluation support

double graph_value_by_id(const std::optional<DynConnection>& connection, const EvaluationContext& context) {
  // Returns how far one coordinate lies from its base value, as base minus current. For
  // "UpdatedBaseX" with a base x of 4 and a current x of 7 the result is -3. Anything missing, or
  // two values of different shape, gives 0, which means no displacement.
  if (!connection) return 0.0;
  auto base_it = context.base_values.find(connection->node_id);
  if (base_it == context.base_values.end()) return 0.0;
  const DynParameter* node = find_parameter_node(context.graph, context.parameter_index, connection->node_id);
  if (node == nullptr) return 0.0;
  std::optional<RepresentationValue> current = dynblock_node_value(context.graph, context.stored_values, *node);
  if (!current) return 0.0;
  const std::string name = ascii_lowercase(connection->name);
  // An x anywhere in the lowercased name selects the x axis; every other name means y.
  const bool along_x = name.find('x') != std::string::npos;
  const RepresentationValue& base = base_it->second;
  if (const auto* b = std::get_if<RV::Points>(&base.value)) {
    const auto* c = std::get_if<RV::Points>(&current->value);
    if (!c) return 0.0;
    // Names starting with "base" or "updatedbase" refer to the first point of the pair, and all
    // others to the second.
    const bool base_points = name.rfind("base", 0) == 0 || name.rfind("updatedbase", 0) == 0;
    const Point3& bp = base_points ? b->first : b->second;
    const Point3& cp = base_points ? c->first : c->second;
    return along_x ? bp.x - cp.x : bp.y - cp.y;
  }
  if (const auto* b = std::get_if<RV::Point>(&base.value)) {
    const auto* c = std::get_if<RV::Point>(&current->value);
    if (!c) return 0.0;
    return along_x ? b->point.x - c->point.x : b->point.y - c->point.y;
  }
  return 0.0;
}

// The positions are in ascending order and refer to the span passed in, so they lose their meaning
// once groups are inserted or removed before them.
std::vector<std::size_t> positions_of_code_70(std::span<const RawGroup> groups) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code == 70) positions.push_back(i);
  }
  return positions;
}

void index_names_case_insensitive(const Entity& record,
                                  const std::map<Handle, std::vector<PlacementStep>>& steps,
                                  std::unordered_map<std::string, AttdefPlacement>& index) {
  // Adds an entry only for an attribute definition that has placement steps. For others the index
  // stays as it was, so a missing tag means no recorded movement.
  const AttDef* definition = record.get_if<AttDef>();
  if (!definition) return;
  auto it = steps.find(record.handle);
  if (it == steps.end()) return;
  AttdefPlacement placement;
  // Steps are applied in list order, each on top of the result so far. Reordering them changes the
  // placement, because a shift made before a matrix is transformed by it.
  for (const PlacementStep& step : it->second) {
    // A step with too few numbers reads the missing ones as 0 instead of running past the end.
    auto number = [&](std::size_t i) { return i < step.numbers.size() ? step.numbers[i] : 0.0; };
    if (step.tag == 1) {
      // The matrix maps x to a*x + c*y + e and y to b*x + d*y + f. A quarter turn with a shift, 0
      // 1 -1 0 5 0, takes a translation of (2, 0) to (5, 2).
      const double a = number(0), b = number(1), c = number(2), d = number(3), e = number(4), f = number(5);
      auto linear = [&](Vec2 v) { return Vec2{a * v.x + c * v.y, b * v.x + d * v.y}; };
      // The axes are directions and take only the linear part; the shift (e, f) belongs to the
      // translation alone.
      placement.x_axis = linear(placement.x_axis);
      placement.y_axis = linear(placement.y_axis);
      placement.translation = linear(placement.translation) + Vec2{e, f};
    } else {
      placement.translation += Vec2{number(0), number(1)};
    }
  }
  // Keyed by the uppercased tag, so lookups must uppercase as well. A later definition with the
  // same tag replaces the earlier one.
  index.insert_or_assign(ascii_uppercase(definition->tag), placement);
}

void index_closed_polylines(const Entity& record, std::map<Handle, std::vector<LwVertex>>& index) {
  const LwPolyline* polyline = record.get_if<LwPolyline>();
  if (!polyline || !polyline->closed) return;
  // Stores a copy of the vertices as they are now; later edits of the polyline do not reach the
  // index. Open polylines are left out.
  index.insert_or_assign(record.handle, polyline->vertices);
}

std::unordered_map<std::string, std::string> property_values_by_name(
    std::vector<DynBlockProperty> properties) {
  std::unordered_map<std::string, std::string> values;
  values.reserve(properties.size());
  for (DynBlockProperty& property : properties) {
    // Labels that differ only in case share a key, and the last one wins. The texts are moved out
    // of the vector, which is taken by value, so a caller that still needs its list must pass a
    // copy.
    values.insert_or_assign(ascii_uppercase(property.name), std::move(property.value));
  }
  return values;
}

}  // namespace vorn::doc
