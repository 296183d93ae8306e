/*
 * Builds PDF underlays in two steps, because the entity holds only a link to the definition with
 * the file path. read_pdf_underlay fills placement, clip and flags from the groups and then lets
 * the VORN_PDF items override them. read_objects_second_pass needs those entities already in the
 * drawing: it gathers definitions and dictionary names from the OBJECTS sections, joins them by
 * handle, and writes the result store by store. One text budget is shared by all stores, so their
 * order decides which underlays still get their texts.
 */
#include "dxf/entities/underlays_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "dxf/blocks/record_links_p.h"
#include "dxf/entities/record_helpers_p.h"
#include "dxf/entities/entity_updates_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

using Tags = std::span<const dxf::DxfTag>;

// The tags from the first group 100 with exactly this text to the end of the
// record; the whole record when there is no such marker.
Tags from_marker(Tags tags, std::string_view marker) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 100 && tags[i].stored_text() == marker) return tags.subspan(i);
  }
  return tags;
}

// Clamps before narrowing, so 130 becomes 100 and not some wrapped value.
std::uint8_t percentage(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 100)); }

// The program's own settings under VORN_PDF, applied item by item.
void apply_own_settings(Tags items, doc::Underlay& u) {
  // Gives 0 past the end, a code that none of the tests below look for, so a key cut off at the
  // end of the list is simply not applied.
  auto code_at = [&](std::size_t i) { return i < items.size() ? items[i].code : 0; };
  std::size_t i = 0;
  while (i < items.size()) {
    // Values left over from an unknown or malformed key are passed over here until the next text
    // item.
    if (items[i].code != 1000) {
      ++i;
      continue;
    }
    const std::string key = ascii_uppercase(trim_unicode_space(items[i].stored_text()));
    if (key == "U" || key == "V") {
      // The setting changes only if both codes fit; otherwise the axis computed from rotation and
      // scale remains.
      if (code_at(i + 1) == 1010 && code_at(i + 2) == 1020) {
        const geom::Point3 axis{items[i + 1].as_real(), items[i + 2].as_real(), 0.0};
        (key == "U" ? u.u : u.v) = axis;
      }
      i += 3;
    } else if (key == "BG") {
      if (code_at(i + 1) == 1070) u.adjust_for_background = items[i + 1].as_int() != 0;
      i += 2;
    } else if (key == "PAGE") {
      if (code_at(i + 1) == 1070) {
        const std::int64_t page = items[i + 1].as_int();
        // The range is checked before the cast to 32 bits; 0, negative and too large numbers
        // select page 1.
        u.page = page >= 1 && page <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(page) : 1;
      }
      i += 2;
    } else if (key == "SIZE") {
      if (code_at(i + 1) == 1040 && code_at(i + 2) == 1040) {
        const double w = items[i + 1].as_real(), h = items[i + 2].as_real();
        // Both sides must be finite and positive, else the 1 by 1 size remains and is not marked
        // as given.
        if (std::isfinite(w) && std::isfinite(h) && w > 0.0 && h > 0.0) {
          u.page_size = {w, h};
          u.page_size_given = true;
        }
      }
      i += 3;
    } else if (key == "CLIP") {
      std::size_t n = 0;
      if (code_at(i + 1) == 1070) {
        // The clamp bounds the loop and also keeps 2 * n small enough for the index arithmetic
        // below.
        n = static_cast<std::size_t>(std::clamp<std::int64_t>(items[i + 1].as_int(), 0, kUnderlayClipLimit));
      }
      std::vector<geom::Vec2> clip;
      const std::size_t first = i + 2;
      // Stops early when the items run out: a count of 5 followed by two pairs gives at most two
      // points.
      for (std::size_t k = 0; k < n && first + 2 * k + 1 < items.size(); ++k) {
        const dxf::DxfTag& x = items[first + 2 * k];
        const dxf::DxfTag& y = items[first + 2 * k + 1];
        if (x.code == 1010 && y.code == 1020) clip.push_back({x.as_real(), y.as_real()});
      }
      // Replaces the clip from groups 11 and 21 even when the new list is empty, so a count of 0
      // clears it.
      u.clip = std::move(clip);
      // Steps over the key, its count and the announced coordinates; a count of 4 takes 10 items.
      i += 2 + 2 * n;
    } else if (key == "NAME") {
      if (code_at(i + 1) == 1000) u.name = items[i + 1].text();
      // The name is itself a 1000 item. Stepping over it keeps a name such as "PAGE" from being
      // read as a key.
      i += 2;
    } else {
      i += 1;
    }
  }
}

}  // namespace

// Takes the first run of digits, so "Page 12a" gives 12 and "-3" gives 3.
std::uint32_t page_number_from_text(std::string_view text) {
  text = trim_unicode_space(text);
  std::size_t i = 0;
  while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
  if (i == text.size()) return 1;
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // Testing after every digit stops long runs early, so the 64-bit value can't overflow.
    if (value > std::numeric_limits<std::uint32_t>::max()) return 1;
  }
  return value == 0 ? 1 : static_cast<std::uint32_t>(value);
}

doc::Underlay read_pdf_underlay(Tags record) {
  const Tags tags = from_marker(record, "AcDbUnderlayReference");
  doc::Underlay u;

  std::vector<geom::Vec2> clip;
  {
    // Coordinates are collected by code and paired by position, so five x and four y values give
    // four points and the last x is dropped.
    std::vector<double> xs, ys;
    for (const dxf::DxfTag& t : tags) {
      if (t.code == 11 && xs.size() < kUnderlayClipLimit) xs.push_back(t.as_real());
      else if (t.code == 21 && ys.size() < kUnderlayClipLimit) ys.push_back(t.as_real());
    }
    const std::size_t n = std::min(xs.size(), ys.size());
    clip.reserve(n);
    for (std::size_t k = 0; k < n; ++k) clip.push_back({xs[k], ys[k]});
  }

  const dxf::DxfTag* flags_tag = first_tag(tags, 280);
  // Without a group 280 the value is 2: shown, with no clipping. An 11 sets all three flags, being
  // 8 + 2 + 1.
  const auto flags = static_cast<std::uint8_t>(flags_tag ? flags_tag->as_int() & 0xFF : 2);
  u.clipping = (flags & 1) != 0;
  u.on = (flags & 2) != 0;
  u.adjust_for_background = (flags & 8) != 0;

  auto real_or = [&](std::int32_t code, double fallback) {
    const dxf::DxfTag* t = first_tag(tags, code);
    return t ? t->as_real() : fallback;
  };
  const double rotation = real_or(50, 0.0) * kRadiansPerDegree;
  const double sx = real_or(41, 1.0), sy = real_or(42, 1.0);
  if (const dxf::DxfTag* t = first_tag(tags, 1)) u.file_name = t->text();
  if (const dxf::DxfTag* t = first_tag(tags, 2)) u.page = page_number_from_text(t->text());
  // The definition's handle as the link map keys it (the import joins the two through that map).
  if (const dxf::DxfTag* t = first_tag(tags, 340)) u.definition = ascii_uppercase(trim_unicode_space(t->text()));
  u.insertion = {real_or(10, 0.0), real_or(20, 0.0), real_or(30, 0.0)};
  if (const dxf::DxfTag* t = first_tag(tags, 281)) u.contrast = percentage(t->as_int());
  if (const dxf::DxfTag* t = first_tag(tags, 282)) u.fade = percentage(t->as_int());

  const double c = std::cos(rotation), s = std::sin(rotation);
  // Rotation and scale are folded into the two axes. At 90 degrees with scales 2 and 3, u is about
  // (0, 2, 0) and v about (-3, 0, 0).
  u.u = {c * sx, s * sx, 0.0};
  u.v = {-s * sy, c * sy, 0.0};
  u.page_size = {1.0, 1.0};
  u.page_size_given = false;
  // Fewer than two points bound no area, so the clip then stays at its default.
  if (u.clipping && clip.size() >= 2) u.clip = std::move(clip);

  // Must come last, since these settings override what the groups above have set.
  apply_own_settings(xdata_of_application(tags, "VORN_PDF"), u);
  return u;
}

void read_underlay_definition_record(PdfDefinitions& definitions, DictionaryNames& names, std::string_view type_name,
                                     Tags tags) {
  if (type_name == "DICTIONARY") {
    // Holds an entry name until its handle arrives. It is cleared after each handle, so a second
    // handle without a name of its own is not listed under the previous one.
    std::optional<std::string> pending;
    for (const dxf::DxfTag& t : tags) {
      if (t.code == 3) {
        pending = t.text();
      } else if (t.code == 350 || t.code == 360) {
        // Keys compare by handle value, so "00A1" and "A1" name one definition.
        if (pending) names.try_emplace(HandleKey(t.text()), std::move(*pending));
        pending.reset();
      }
    }
  } else if (type_name == "PDFDEFINITION") {
    const dxf::DxfTag* handle = first_tag(tags, 5);
    // Without a handle no underlay could refer to the definition.
    if (handle == nullptr) return;
    // The handle is looked up in the whole record because it stands before the marker; path and
    // page come only from the part after it.
    const Tags part = from_marker(tags, "AcDbPdfDefinition");
    PdfDefinition definition;
    if (const dxf::DxfTag* t = first_tag(part, 1)) definition.file_path = t->text();
    if (const dxf::DxfTag* t = first_tag(part, 2)) definition.page = page_number_from_text(t->text());
    definitions.insert_or_assign(HandleKey(handle->text()), std::move(definition));
  }
}

namespace {

// Underlay handle -> its definition. The definitions stay in their own map, so
// many underlays sharing one long path do not multiply it.
using ResolvedUnderlays = std::unordered_map<doc::Handle, const PdfDefinition*>;

// Writes the definitions into the underlays of one store, in store order.
void write_underlays(doc::ObjectStore& store, const ResolvedUnderlays& resolved,
                     std::uint64_t& budget) {
  // Handles are gathered first, because the updates below change the store and must not run while
  // it is being iterated.
  std::vector<doc::Handle> targets;
  for (const doc::SharedEntity& record : store) {
    if (record->is<doc::Underlay>() && resolved.contains(record->handle)) targets.push_back(record->handle);
  }
  for (const doc::Handle handle : targets) {
    const PdfDefinition& definition = *resolved.at(handle);
    const std::uint64_t cost = definition.file_path.size() + definition.name.size();
    // Path and name are granted together or not at all. A refused pair costs nothing, so a shorter
    // one may still fit later, and the page is passed on in either case.
    const bool texts_allowed = budget >= cost;
    if (texts_allowed) budget -= cost;
    update_entity_for_underlay_defs(store, handle, definition.file_path, definition.name, definition.page,
                                    texts_allowed);
  }
}

// A read-only check, so that only blocks with something to update are opened for change.
bool holds_resolved_underlay(const doc::ObjectStore& store,
                             const ResolvedUnderlays& resolved) {
  for (const doc::SharedEntity& record : store) {
    if (record->is<doc::Underlay>() && resolved.contains(record->handle)) return true;
  }
  return false;
}

}  // namespace

void read_objects_second_pass(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                              const std::unordered_map<doc::Handle, std::string>& underlay_links) {
  // Without links there is nothing to complete, and the sections need not be parsed.
  if (underlay_links.empty()) return;

  PdfDefinitions definitions;
  DictionaryNames names;
  for (const dxf::DxfSection& section : sections) {
    if (section.name != "OBJECTS") continue;
    const auto starts = dxf::record_starts(section.tags);
    for (const dxf::DxfRecordView& record : dxf::split_records(section.tags, starts)) {
      read_underlay_definition_record(definitions, names, record.type_name, record.tags);
    }
  }
  // Names are attached only after all sections are read, because a dictionary may stand before or
  // after the definitions it lists.
  for (auto& [key, definition] : definitions) {
    if (const auto found = names.find(key); found != names.end()) definition.name = found->second;
  }

  // The result points at the definitions, so their names are set before this and the map is not
  // changed afterwards.
  const ResolvedUnderlays resolved = join_through_key(underlay_links, definitions);
  if (resolved.empty()) return;

  std::uint64_t budget = kUnderlayTextBudget;
  write_underlays(drawing.model, resolved, budget);
  for (doc::Layout& layout : drawing.layouts.items_mut()) write_underlays(layout.store, resolved, budget);
  // The stores keep their handle index current on each update, and block_mut
  // drops the block table's name index, so no cached lookup outlives the change.
  std::vector<std::string> blocks;
  // Block names are collected before any block is opened for change, so the table is not modified
  // while it is being walked.
  for (const auto& [name, block] : drawing.blocks) {
    if (holds_resolved_underlay(block->store, resolved)) blocks.push_back(name);
  }
  for (const std::string& name : blocks) {
    if (doc::Block* block = drawing.blocks.block_mut(name)) write_underlays(block->store, resolved, budget);
  }
}

}  // namespace vorn::io
