// Reading the clip of a clipped block reference from its filter records.
#include "dxf/objects/spatial_filter_p.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "vorn/base/text.h"
#include "vorn/doc/curves.h"
#include "vorn/dxf/tag.h"
#include "vorn/geom/clip.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

using Groups = std::span<const doc::RawGroup>;

// Used as an absolute bound for matrix values and the plane normal, and scaled by size when
// boundary points are compared.
constexpr double kTolerance = 1e-9;
// Stands in for an unreadable matrix value, so that the values after it keep their positions and
// the matrix is refused later.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::optional<double> parse_number(std::string_view text) {
  return dxf::parse_dxf_decimal(trim_unicode_space(text));
}

// Stricter than `parse_number`, which leaves non-finite results to its callers. Counts, flags and
// normals come through here; boundary points do not and are checked after the transform.
std::optional<double> finite_number(std::string_view text) {
  const auto value = parse_number(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

const doc::RawGroup* first_group(Groups groups, std::int32_t code) {
  for (const doc::RawGroup& g : groups)
    if (g.code == code) return &g;
  return nullptr;
}

// The finite number of the first group with the code; none when the group is
// missing or its text does not give one.
std::optional<double> first_finite(Groups groups, std::int32_t code) {
  const doc::RawGroup* g = first_group(groups, code);
  return g ? finite_number(g->text) : std::nullopt;
}

// False for NaN, so a value that could not be read never passes as 0 or 1.
bool near(double value, double target) { return std::fabs(value - target) <= kTolerance; }

bool type_is(const doc::KeptObject& object, std::string_view name) {
  return equals_ignoring_ascii_case(object.type_name, name);
}

// The kept record the entry `key` of `dictionary` names.
const doc::KeptObject* follow_entry(const doc::KeptObject& dictionary, std::string_view key,
                                    std::span<const doc::KeptObject> objects, const RetainedObjectIndex& index) {
  const auto handle = dictionary_entry_handle(dictionary.groups, key);
  return handle ? find_kept_object(objects, index, *handle) : nullptr;
}

// The part of a row-major 3x4 matrix that acts on x and y, named by index: m3 and m7 are the
// translation. The defaults are the identity. With m0 = 2 and m3 = 5, the point (1, 0) goes to (7,
// 0).
struct PlaneTransform {
  double m0 = 1, m1 = 0, m3 = 0, m4 = 0, m5 = 1, m7 = 0;

  geom::Vec2 apply(geom::Vec2 p) const { return {m0 * p.x + m1 * p.y + m3, m4 * p.x + m5 * p.y + m7}; }
};

// A 3x4 matrix that keeps the XY plane: its z row and column are those of the identity.
std::optional<PlaneTransform> plane_matrix(std::span<const double, 12> m) {
  // Indexes 2 and 6 are the z column, 8 to 11 the z row. With these values x and y do not depend
  // on z, and z itself is unchanged, so the six remaining numbers suffice.
  if (!near(m[2], 0) || !near(m[6], 0) || !near(m[8], 0) || !near(m[9], 0) || !near(m[11], 0) || !near(m[10], 1))
    return std::nullopt;
  // The z entries were tested by `near`; these six may take any finite value.
  for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 7u})
    if (!std::isfinite(m[i])) return std::nullopt;
  return PlaneTransform{m[0], m[1], m[3], m[4], m[5], m[7]};
}

// Identity when the filter has no group 40; the first of two matrices when it
// has exactly 24 values, both keep the plane and the second is the identity.
std::optional<PlaneTransform> filter_transform(Groups groups) {
  std::vector<double> values;
  for (const doc::RawGroup& g : groups) {
    if (g.code != 40) continue;
    // A 25th value ends the read at once, so the list never grows beyond two matrices however many
    // groups the record holds.
    if (values.size() == 24) return std::nullopt;
    values.push_back(parse_number(g.text).value_or(kNaN));
  }
  if (values.empty()) return PlaneTransform{};
  if (values.size() != 24) return std::nullopt;
  const auto first = plane_matrix(std::span<const double, 12>(values.data(), 12));
  const auto second = plane_matrix(std::span<const double, 12>(values.data() + 12, 12));
  if (!first || !second) return std::nullopt;
  if (!near(second->m0, 1) || !near(second->m5, 1) || !near(second->m1, 0) || !near(second->m4, 0) ||
      !near(second->m3, 0) || !near(second->m7, 0))
    return std::nullopt;
  return first;
}

// The inverted-clip points of the round-trip XRECORD: the kept list and the
// compare list; none when the record is unusable.
struct RoundTripLists {
  std::vector<geom::Vec2> kept;
  std::vector<geom::Vec2> compare;
};

// Group 102 names switch the list that the following points go to; any other name switches
// collection off, and points before the first marker are ignored. A single unreadable coordinate
// makes the whole record unusable.
std::optional<RoundTripLists> read_round_trip_lists(Groups groups) {
  RoundTripLists lists;
  std::vector<geom::Vec2>* section = nullptr;
  // Stops one short because a point needs the group after it. The group 20 of a pair is visited as
  // well, but matches neither code and is passed over.
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    const doc::RawGroup& g = groups[i];
    if (g.code == 102) {
      const std::string_view name = trim_unicode_space(g.text);
      if (equals_ignoring_ascii_case(name, "ACAD_INVERTEDCLIP_ROUNDTRIP")) {
        section = &lists.kept;
      } else if (equals_ignoring_ascii_case(name, "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE")) {
        section = &lists.compare;
      } else {
        section = nullptr;
      }
      continue;
    }
    if (g.code != 10 || groups[i + 1].code != 20 || section == nullptr) continue;
    // The cap holds for each list on its own.
    if (section->size() >= kMaxClipBoundaryPoints) return std::nullopt;
    const auto x = parse_number(g.text);
    const auto y = parse_number(groups[i + 1].text);
    if (!x || !y) return std::nullopt;
    section->push_back({*x, *y});
  }
  return lists;
}

// The tolerance grows with the numbers: 1000 and 1000.0000005 differ by 5e-7 and agree, as about
// 1e-6 is allowed there, while near 0 only about 1e-9 is.
bool agrees(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return false;
  return std::fabs(a - b) <= kTolerance * (1.0 + std::max(std::fabs(a), std::fabs(b)));
}

// The kept list of a usable round-trip record whose compare list matches the
// filter's own boundary; none otherwise.
std::optional<std::vector<geom::Vec2>> round_trip_boundary(const doc::KeptObject& filter,
                                                           std::span<const doc::KeptObject> objects,
                                                           const RetainedObjectIndex& index) {
  // The path runs from the filter's own extension dictionary through its round-trip entry to an
  // XRECORD. A break at any step gives none, and the caller then uses the filter's own boundary.
  const auto dictionary_handle = extension_dictionary_handle(filter.groups);
  if (!dictionary_handle) return std::nullopt;
  const doc::KeptObject* dictionary = find_kept_object(objects, index, *dictionary_handle);
  if (!dictionary) return std::nullopt;
  const doc::KeptObject* record = follow_entry(*dictionary, "ACAD_XREC_ROUNDTRIP", objects, index);
  if (!record || !type_is(*record, "XRECORD")) return std::nullopt;
  auto lists = read_round_trip_lists(record->groups);
  if (!lists) return std::nullopt;

  const auto count = first_finite(filter.groups, 70);
  if (!count || std::trunc(*count) < 0) return std::nullopt;
  const double whole = std::trunc(*count);
  // Compared as a double before the cast below, since converting a double too large for the
  // integer type is undefined.
  if (whole > static_cast<double>(kMaxClipBoundaryPoints)) return std::nullopt;
  const auto own = read_boundary_points(filter.groups, static_cast<std::size_t>(whole));
  // The compare list must repeat the filter's own boundary point by point and in the same order.
  // Otherwise the record describes a different boundary, and its kept points do not apply to this
  // filter.
  if (!own || own->size() != lists->compare.size() || lists->kept.size() < 2) return std::nullopt;
  for (std::size_t i = 0; i < own->size(); ++i) {
    if (!agrees((*own)[i].x, lists->compare[i].x) || !agrees((*own)[i].y, lists->compare[i].y)) return std::nullopt;
  }
  return std::move(lists->kept);
}

// The plane of the filter is the XY plane and neither clipping plane is on.
bool plain_xy_filter(Groups groups) {
  // A missing or unreadable component counts as that of the normal (0, 0, 1), so a filter without
  // these groups passes.
  const auto off_zero = [&](std::int32_t code) {
    const auto v = first_finite(groups, code);
    return v && std::fabs(*v) > kTolerance;
  };
  if (off_zero(210) || off_zero(220)) return false;
  if (const auto z = first_finite(groups, 230); z && std::fabs(*z - 1.0) > kTolerance) return false;
  const auto on = [&](std::int32_t code) {
    const auto v = first_finite(groups, code);
    return v && *v != 0.0;
  };
  return !on(72) && !on(73);
}

}  // namespace

// When a handle occurs twice, the first record keeps it. The index stores positions, so it must be
// rebuilt once the list is reordered or has records erased.
RetainedObjectIndex index_kept_objects(std::span<const doc::KeptObject> objects) {
  RetainedObjectIndex index;
  index.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) index.try_emplace(objects[i].handle, i);
  return index;
}

const doc::KeptObject* find_kept_object(std::span<const doc::KeptObject> objects, const RetainedObjectIndex& index,
                                        doc::Handle handle) {
  const auto it = index.find(handle);
  // The position is checked against the list passed in, so an index built from a longer list gives
  // null instead of reading past the end.
  if (it == index.end() || it->second >= objects.size()) return nullptr;
  return &objects[it->second];
}

// An entry counts only when the handle group directly follows the name. The first such entry with
// the key decides: if its handle text is unreadable the result is none, even if a later entry has
// the same key.
std::optional<doc::Handle> dictionary_entry_handle(Groups groups, std::string_view key) {
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].code != 3 || !equals_ignoring_ascii_case(groups[i].text, key)) continue;
    const std::int32_t next = groups[i + 1].code;
    if (next != 350 && next != 360) continue;
    const auto value = doc::parse_hex_handle(groups[i + 1].text);
    if (!value) return std::nullopt;
    return doc::Handle{*value};
  }
  return std::nullopt;
}

// The 360 must come directly after the opening group 102; a group with another brace name, such as
// reactors, is passed over.
std::optional<doc::Handle> extension_dictionary_handle(Groups groups) {
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].code != 102 || groups[i + 1].code != 360) continue;
    if (!equals_ignoring_ascii_case(trim_unicode_space(groups[i].text), "{ACAD_XDICTIONARY")) continue;
    const auto value = doc::parse_hex_handle(groups[i + 1].text);
    if (!value) return std::nullopt;
    return doc::Handle{*value};
  }
  return std::nullopt;
}

// Succeeds only with exactly `count` points. With a count of 2, two pairs of groups 10 and 20 are
// read, and a third group 10 rejects the boundary instead of being cut off.
std::optional<std::vector<geom::Vec2>> read_boundary_points(Groups groups, std::size_t count) {
  if (count > kMaxClipBoundaryPoints) return std::nullopt;
  std::vector<geom::Vec2> points;
  // The cap above comes first, so a huge count from the file cannot cause a huge reservation.
  points.reserve(count);
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].code != 10) continue;
    if (groups[i + 1].code != 20 || points.size() >= count) return std::nullopt;
    const auto x = parse_number(groups[i].text);
    const auto y = parse_number(groups[i + 1].text);
    if (!x || !y) return std::nullopt;
    points.push_back({*x, *y});
  }
  if (points.size() != count) return std::nullopt;
  return points;
}

namespace {

// The clip a SPATIAL_FILTER record gives, or none.
std::optional<doc::InsertClip> clip_from_filter(const doc::KeptObject& filter, std::span<const doc::KeptObject> objects,
                                                const RetainedObjectIndex& index) {
  const Groups groups = filter.groups;

  // A match replaces only the points and the inversion flag. The filter's own count, plane, matrix
  // and boundary must still pass the tests below.
  std::optional<std::vector<geom::Vec2>> kept = round_trip_boundary(filter, objects, index);

  const auto count = first_finite(groups, 70);
  if (!count) return std::nullopt;
  const double whole = std::trunc(*count);
  // Two points are the fewest accepted. The fraction is dropped first, so 2.7 counts as 2 and 1.9
  // is refused.
  if (whole < 2 || whole > static_cast<double>(kMaxClipBoundaryPoints)) return std::nullopt;
  if (!plain_xy_filter(groups)) return std::nullopt;
  const auto transform = filter_transform(groups);
  if (!transform) return std::nullopt;
  auto own = read_boundary_points(groups, static_cast<std::size_t>(whole));
  if (!own) return std::nullopt;

  doc::InsertClip clip;
  clip.enabled = true;
  // Moving the points out leaves the optional `kept` engaged, so the test of `kept` further down
  // still tells which source was used.
  clip.points = kept ? std::move(*kept) : std::move(*own);
  for (geom::Vec2& p : clip.points) {
    p = transform->apply(p);
    // Catches both coordinates that were read as non-finite and those that overflowed in the
    // transform.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  }
  if (kept) {
    // Round-trip points come only from an inverted-clip record, so group 290 is not consulted for
    // them.
    clip.inverted = true;
  } else {
    const auto flag = first_finite(groups, 290);
    clip.inverted = flag && *flag != 0.0;
  }
  const auto frame = first_finite(groups, 71);
  // Only an explicit 0 hides the frame; a missing or unreadable group 71 leaves it shown.
  clip.show_frame = !(frame && *frame == 0.0);

  // The region itself is not kept. Building it is the final test, so a boundary from which no
  // region can be made yields no clip.
  if (!geom::build_clip_region(doc::ClipBoundary::polygon(clip))) return std::nullopt;
  return clip;
}

// The value found earlier under the key, or the one `find` gives now (kept for later).
template <typename Value, typename Find>
Value remembered(std::unordered_map<doc::Handle, Value>& memo, doc::Handle key, Find find) {
  // Failures are remembered too: a null pointer or an empty clip is stored like any other value,
  // so many INSERTs that share one bad filter cost one evaluation. The result is returned by
  // value, and callers may move from it without emptying the memo.
  if (const auto it = memo.find(key); it != memo.end()) return it->second;
  return memo.emplace(key, find()).first->second;
}

}  // namespace

// Follows the INSERT's extension dictionary to "ACAD_FILTER", then to "SPATIAL", and converts the
// record found there; a missing link at any step gives none. `lookups` may be null. When shared
// between calls, it must be used with the same `objects` and `index`, because it holds pointers
// into that list.
std::optional<SpatialFilterClip> read_spatial_filter_clip(doc::Handle insert, const doc::RetainedRecordData& link,
                                                          std::span<const doc::KeptObject> objects,
                                                          const RetainedObjectIndex& index, ClipLookups* lookups) {
  if (!link.extension_dictionary) return std::nullopt;
  const doc::KeptObject* dictionary = find_kept_object(objects, index, *link.extension_dictionary);
  if (!dictionary) return std::nullopt;
  // Serves a call without shared lookups, so the steps below need no second path.
  ClipLookups own;
  ClipLookups& memo = lookups != nullptr ? *lookups : own;
  const doc::KeptObject* filter_dictionary = remembered(memo.filter_dictionaries, dictionary->handle, [&] {
    return follow_entry(*dictionary, "ACAD_FILTER", objects, index);
  });
  if (!filter_dictionary) return std::nullopt;
  const doc::KeptObject* filter = remembered(memo.filters, filter_dictionary->handle, [&] {
    return follow_entry(*filter_dictionary, "SPATIAL", objects, index);
  });
  // The type is checked only here, after the lookup, because the entry may name a record of any
  // type.
  if (!filter || !type_is(*filter, "SPATIAL_FILTER")) return std::nullopt;
  std::optional<doc::InsertClip> clip =
      remembered(memo.clips, filter->handle, [&] { return clip_from_filter(*filter, objects, index); });
  if (!clip) return std::nullopt;
  return SpatialFilterClip{insert, std::move(*clip)};
}

}  // namespace vorn::io
