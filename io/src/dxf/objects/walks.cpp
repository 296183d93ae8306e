// The shared walks of the import passes.
#include "dxf/objects/walks_p.h"

#include <algorithm>
#include <cmath>

#include "vorn/base/text.h"
#include "vorn/doc/handle.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

using Tags = std::span<const dxf::DxfTag>;

// The group takes the tag's text and code, not a parsed value, so a number or handle in it is
// parsed only by whoever reads the group later.
doc::RawGroup kept_group(const dxf::DxfTag& tag) { return doc::RawGroup{tag.text(), tag.code}; }

// 330 lies in 320-369 and is taken like the rest (the retention reads references over the same range).
bool is_handle_reference_code(std::int32_t code) {
  // The gap from 370 to 389 is deliberate in the test: DXF uses those codes for lineweights and
  // plot style types. Their values are small integers that would also read as hexadecimal, so a
  // lineweight of 25 would pass for handle 0x25.
  return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 ||
         code == 1005;
}

// The walk of the code-1 positions: `keep` decides on a code-1 tag.
template <typename Keep>
std::vector<std::size_t> code1_positions(Tags tags, std::size_t cap, Keep keep) {
  std::vector<std::size_t> out;
  // The loop compares the size with the cap only after a push, so a cap of 0 would never be met
  // and the walk would run to the end.
  if (cap == 0) return out;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 1 || !keep(tags[i])) continue;
    out.push_back(i);
    if (out.size() == cap) break;
  }
  return out;
}

}  // namespace

// The result points into the caller's tags and must not outlive them. Null means that no match
// came before the extended data.
const dxf::DxfTag* leading_tag(Tags tags, std::int32_t code) {
  for (const dxf::DxfTag& t : tags) {
    // The match is tested before the stop, so a search for a code of 1000 or more can succeed only
    // on the first extended-data tag.
    if (t.code == code) return &t;
    if (t.code >= 1000) return nullptr;
  }
  return nullptr;
}

// This walk has no cap and does not stop at extended data. The result has one number per matching
// tag.
std::vector<double> collect_tag_reals(Tags tags, std::int32_t code) {
  std::vector<double> out;
  for (const dxf::DxfTag& t : tags)
    if (t.code == code) out.push_back(t.as_real());
  return out;
}

// Two cursors run forward independently and pair by count, not by adjacency: 14=1, 14=2, 24=5,
// 24=6 gives (1,5) and (2,6), just as the interleaved order would. The walk ends when either code
// runs out, so a surplus coordinate yields no point.
std::vector<geom::Vec2> collect_code14_points(Tags tags, std::size_t cap) {
  std::vector<geom::Vec2> out;
  if (cap == 0) return out;
  std::size_t xs = 0, ys = 0;
  while (out.size() < cap) {
    while (xs < tags.size() && tags[xs].code != 14) ++xs;
    if (xs >= tags.size()) break;
    while (ys < tags.size() && tags[ys].code != 24) ++ys;
    if (ys >= tags.size()) break;
    out.push_back({tags[xs].as_real(), tags[ys].as_real()});
    ++xs;
    ++ys;
  }
  return out;
}

// The presence test asks the drawing once for each readable handle; the overload below lets a
// caller bring its own index instead.
std::vector<doc::Handle> collect_code340_handles(Tags tags, const doc::Drawing& drawing, std::size_t cap) {
  return collect_code340_handles(tags, [&](doc::Handle h) { return drawing.find_object(h) != nullptr; }, cap);
}

std::vector<doc::Handle> collect_code340_handles(Tags tags, const std::function<bool(doc::Handle)>& present,
                                                 std::size_t cap) {
  std::vector<doc::Handle> out;
  if (cap == 0) return out;
  for (const dxf::DxfTag& t : tags) {
    if (t.code != 340) continue;
    const auto value = doc::parse_hex_handle(t.text());
    // Unreadable or absent handles are passed over before the cap is counted, so they use up none
    // of it.
    if (!value || !present(doc::Handle{*value})) continue;
    out.push_back(doc::Handle{*value});
    if (out.size() == cap) break;
  }
  return out;
}

// The positions index the span passed in and mean nothing for a filtered or shortened copy of it.
std::vector<std::size_t> find_osnap_point_refs(Tags tags, std::size_t cap) {
  return code1_positions(tags, cap, [](const dxf::DxfTag& t) { return t.text() == "AcDbOsnapPointRef"; });
}

std::vector<std::size_t> collect_code1_positions(Tags tags, std::size_t cap) {
  return code1_positions(tags, cap, [](const dxf::DxfTag&) { return true; });
}

std::vector<doc::RawGroup> copy_record_groups(Tags tags) {
  std::vector<doc::RawGroup> out;
  out.reserve(tags.size());
  for (const dxf::DxfTag& t : tags) out.push_back(kept_group(t));
  return out;
}

// The minimum is required: first() on a span is undefined for a count above its size.
std::vector<doc::RawGroup> copy_leading_groups(Tags tags, std::size_t cap) {
  return copy_record_groups(tags.first(std::min(cap, tags.size())));
}

std::vector<doc::RawGroup> collect_code284_347_groups(Tags tags) {
  std::vector<doc::RawGroup> out;
  for (const dxf::DxfTag& t : tags)
    if (t.code == 284 || t.code == 347) out.push_back(kept_group(t));
  return out;
}

// Groups already in the list stay in front, and the new ones follow in tag order.
void extend_code45_63_90_441_groups(Tags tags, std::vector<doc::RawGroup>& groups) {
  for (const dxf::DxfTag& t : tags)
    if (t.code == 45 || t.code == 63 || t.code == 90 || t.code == 441) groups.push_back(kept_group(t));
}

// Null references are not filtered out, so a text of "0" yields a key as well.
void collect_handle_reference_keys(std::span<const doc::RawGroup> groups, std::vector<std::string>& keys) {
  for (const doc::RawGroup& g : groups)
    if (is_handle_reference_code(g.code)) keys.push_back(normalize_handle_text(g.text));
}

void collect_handle_reference_keys(std::span<const doc::RawGroup> groups, std::vector<HandleKey>& keys) {
  for (const doc::RawGroup& g : groups)
    if (is_handle_reference_code(g.code)) keys.emplace_back(g.text);
}

std::vector<doc::Handle> collect_handles_in_set(std::span<const std::string> texts,
                                                const std::unordered_set<std::string>& set) {
  std::vector<doc::Handle> out;
  if (set.empty()) return out;
  for (const std::string& text : texts) {
    // The lookup compares text exactly, before any parsing, so both sides must be in the same
    // normal form: "2a" does not find "2A".
    if (set.count(text) == 0) continue;
    const auto value = doc::parse_hex_handle(text);
    if (value && *value != 0) out.push_back(doc::Handle{*value});
  }
  return out;
}

std::vector<std::string> select_names_by_mask(std::span<const std::string> names, std::uint64_t mask,
                                              unsigned first_bit) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The modulo keeps the shift below 64, since a larger one is undefined. With first_bit 62,
    // four names test bits 62, 63, 0 and 1; from the 65th name on, bits are used again.
    const unsigned bit = static_cast<unsigned>((first_bit + i) % 64);
    if ((mask >> bit) & 1u) out.push_back(names[i]);
  }
  return out;
}

std::vector<doc::Entity> collect_viewport_clones(const doc::ObjectStore& store) {
  std::vector<doc::Entity> out;
  for (const doc::SharedEntity& e : store)
    if (e->is<doc::Viewport>()) out.push_back(doc::Entity::clone(*e));
  return out;
}

std::vector<doc::Handle> collect_mline_handles(const doc::ObjectStore& store) {
  std::vector<doc::Handle> out;
  for (const doc::SharedEntity& e : store)
    if (e->is<doc::MLine>()) out.push_back(e->handle);
  return out;
}

// The first of each pair is the handle of the record in the store, not one taken from the new
// entity. A null function gives an empty list.
std::vector<std::pair<doc::Handle, doc::Entity>> collect_dimension_block_references(
    const doc::ObjectStore& store, const doc::Drawing& drawing, DimensionBlockReferenceFn dimension_block_reference) {
  std::vector<std::pair<doc::Handle, doc::Entity>> out;
  if (dimension_block_reference == nullptr) return out;
  for (const doc::SharedEntity& e : store) {
    if (std::optional<doc::Entity> reference = dimension_block_reference(drawing, *e))
      out.emplace_back(e->handle, std::move(*reference));
  }
  return out;
}

std::vector<doc::MlineElement> synthesize_mline_elements(std::size_t first, std::size_t end,
                                                         const std::vector<std::vector<double>>* parameters,
                                                         double factor, double divisor) {
  std::vector<doc::MlineElement> out;
  // This must come before the reserve: the indices are unsigned, so end - first would wrap to a
  // huge size.
  if (first >= end) return out;
  out.reserve(end - first);
  for (std::size_t i = first; i < end; ++i) {
    double p = 0.0;
    // The parameter list is indexed by i itself, not by i - first. A missing or empty entry still
    // produces an element, at offset 0, so the count stays end - first.
    if (parameters && i < parameters->size() && !(*parameters)[i].empty()) p = (*parameters)[i].front();
    double offset = p * factor / divisor;
    // A divisor of 0 gives infinity or NaN, and a large product can overflow; all of these become
    // 0. An ordinary case: p 0.5, factor 20 and divisor 2 give 5.
    if (!std::isfinite(offset)) offset = 0.0;
    doc::MlineElement element;
    element.linetype = "ByLayer";
    element.offset = offset;
    element.color = doc::Color::by_layer();
    out.push_back(std::move(element));
  }
  return out;
}

// Works in place on the caller's list, which may end up empty.
void retain_region_loops(std::vector<doc::BoundaryLoop>& loops) {
  std::erase_if(loops, [](const doc::BoundaryLoop& loop) { return loop.vertices.size() < 2; });
}

}  // namespace vorn::io
