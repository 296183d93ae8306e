// The completion step: runs once an entity's handle is known, resolves
// references by handle through the import's maps and registers the entity in
// the lists later passes work through.
#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "dxf/entities/acad_table_p.h"
#include "dxf/entities/dimensions_p.h"
#include "dxf/entities/kind_readers_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/proxy_graphics.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// An unsigned decimal with an optional "+", at most 999999.
std::optional<std::uint32_t> collection_position(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 999'999) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

void complete_insert(Tags tags, doc::Handle handle, const doc::Insert& insert, ImportReferences& refs,
                     EntityImportState& state) {
  refs.referenced_block_names.insert(ascii_uppercase(insert.block_name));
  const Tags own = own_app_xdata(tags);
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (own[i].code != 1000 || trim_unicode_space(own[i].stored_text()) != "MLEADER_COLLECTION") continue;
    if (i + 2 >= own.size() || own[i + 1].code != 1000 || own[i + 2].code != 1000) return;
    const std::string_view owner = trim_unicode_space(own[i + 1].stored_text());
    const auto position = collection_position(trim_unicode_space(own[i + 2].stored_text()));
    if (owner.empty() || !position) return;
    state.mleader_collection_members.push_back({std::string(owner), handle, *position});
    return;
  }
}

void complete_viewport_layers(Tags tags, doc::Viewport& viewport, const ImportReferences& refs) {
  std::vector<std::string> names;
  // The names added so far, ASCII lower-cased: a viewport may freeze
  // thousands of layers, so each name is checked in constant time.
  std::unordered_set<std::string> added;
  auto add = [&](const std::string& name) {
    if (added.insert(ascii_lowercase(name)).second) names.push_back(name);
  };
  bool in_group = false;
  for (const auto& t : tags) {
    if (t.code > 999) break;
    if (t.code == 102) {
      in_group = t.stored_text().starts_with("{");
      continue;
    }
    if (in_group || (t.code != 331 && t.code != 341)) continue;
    const auto found = refs.layer_names_by_handle.find(t.text());
    if (found != refs.layer_names_by_handle.end()) add(found->second);
  }
  for (const auto& n : viewport.frozen_layers) add(n);
  viewport.frozen_layers = std::move(names);
}

// Points a decoded entity adds: its vertices for outlines and fills, else 1.
std::uint64_t proxy_entity_points(const doc::Entity& entity) {
  if (const auto* p = entity.get_if<doc::LwPolyline>()) return std::max<std::uint64_t>(p->vertices.size(), 1);
  if (const auto* h = entity.get_if<doc::Hatch>()) {
    std::uint64_t n = 1;
    for (const auto& loop : h->loops) n += loop.vertices.size();
    return n;
  }
  return 1;
}

void add_saturating_one(std::uint64_t& counter) {
  if (counter != UINT64_MAX) ++counter;
}

// Proxy graphics of a kept record become its nested entities. What one
// import decodes is bounded by its entity and point budgets, so that a file
// of small proxy streams cannot exhaust memory: a record that does not fit
// keeps the entities that do (in stream order), and once a budget is spent no
// further stream is decoded.
void complete_proxy_graphics(doc::Unsupported& kept, doc::Handle handle, const ImportReferences& refs,
                             EntityImportState& state, std::uint64_t& points) {
  const std::vector<std::uint8_t> bytes = doc::extract_proxy_graphics(kept.type_name, kept.groups);
  if (bytes.empty()) {
    kept.children.clear();
    return;
  }
  if (state.proxy_entities == 0 || points == 0) {
    kept.children.clear();
    add_saturating_one(state.proxy_graphics_cut);
    return;
  }
  // The name tables are read before any entity; build the decoder's copy once.
  doc::ProxyNameTables& names = state.proxy_names;
  if (names.layers.size() != refs.layer_names.size() || names.linetypes.size() != refs.linetype_names.size()) {
    names.layers = refs.layer_names;
    names.linetypes = refs.linetype_names;
  }
  std::vector<doc::Entity> decoded = doc::decode_proxy_graphics(bytes, names, handle);
  std::size_t kept_count = 0;
  for (; kept_count < decoded.size(); ++kept_count) {
    const std::uint64_t cost = proxy_entity_points(decoded[kept_count]);
    if (state.proxy_entities == 0 || cost > points) break;
    --state.proxy_entities;
    points -= cost;
  }
  if (kept_count < decoded.size()) {
    decoded.erase(decoded.begin() + static_cast<std::ptrdiff_t>(kept_count), decoded.end());
    add_saturating_one(state.proxy_graphics_cut);
  }
  kept.children = std::move(decoded);
}

// What completing an entity does, by its kind and record type.
enum class Completion : std::uint8_t { none, insert, multileader, viewport, image, dimension, table, proxy };

Completion completion_of(std::string_view type_name, const doc::Entity& entity) {
  if (entity.is<doc::Insert>() && type_name == "INSERT") return Completion::insert;
  if (entity.is<doc::MultiLeader>() && (type_name == "MULTILEADER" || type_name == "MLEADER"))
    return Completion::multileader;
  if (entity.is<doc::Viewport>() && type_name == "VIEWPORT") return Completion::viewport;
  if (entity.is<doc::Image>() && type_name == "IMAGE") return Completion::image;
  if (entity.is<doc::Dimension>() && type_name == "DIMENSION") return Completion::dimension;
  if (entity.is<doc::Table>() && type_name == "ACAD_TABLE") return Completion::table;
  if (entity.is<doc::Unsupported>()) return Completion::proxy;
  return Completion::none;
}

void complete(std::string_view type_name, Tags tags, doc::Handle handle, doc::Entity& entity, ImportReferences& refs,
              EntityImportState& state, std::uint64_t& proxy_points) {
  switch (completion_of(type_name, entity)) {
    case Completion::none:
      return;
    case Completion::insert:
      complete_insert(tags, handle, *entity.get_if<doc::Insert>(), refs, state);
      return;
    case Completion::multileader:
      complete_multileader(tags, handle, *entity.get_if<doc::MultiLeader>(), refs);
      return;
    case Completion::viewport:
      complete_viewport_layers(tags, *entity.get_if<doc::Viewport>(), refs);
      return;
    case Completion::image:
      if (const dxf::DxfTag* def = first_tag(tags, 340)) {
        HandleKey key(def->text());
        const auto [at, added] = state.image_reference_index.try_emplace(handle, refs.pending_images.size());
        if (!added && at->second < refs.pending_images.size() && refs.pending_images[at->second].first == handle) {
          refs.pending_images[at->second].second = std::move(key);
        } else {
          at->second = refs.pending_images.size();
          refs.pending_images.emplace_back(handle, std::move(key));
        }
      }
      return;
    case Completion::dimension:
      complete_dimension(tags, DimHandleMaps::of(refs), *entity.get_if<doc::Dimension>());
      return;
    case Completion::table:
      complete_table_entity(tags, handle, *entity.get_if<doc::Table>(), refs, state);
      return;
    case Completion::proxy:
      complete_proxy_graphics(*entity.get_if<doc::Unsupported>(), handle, refs, state, proxy_points);
      return;
  }
}

}  // namespace

bool entity_needs_completion(std::string_view type_name, const doc::Entity& entity) {
  return completion_of(type_name, entity) != Completion::none;
}

void complete_entity(std::string_view type_name, Tags tags, doc::Handle handle, doc::Entity& entity,
                     ImportReferences& refs, EntityImportState& state) {
  complete(type_name, tags, handle, entity, refs, state, state.proxy_points);
}

void complete_entity(std::string_view type_name, Tags tags, doc::Handle handle, doc::Entity& entity,
                     ImportReferences& refs, EntityImportState& state, EntityBudgets& budgets) {
  complete(type_name, tags, handle, entity, refs, state, budgets.outline_points);
}

}  // namespace vorn::io
