// The two multileader passes that run after every entity is stored: collection
// members (block references stored as separate INSERTs) are moved into their
// multileader, and the style and content attributes named by handle are
// resolved.
#include "dxf/entities/multileader_completion_p.h"

#include "dxf/entities/entity_updates_p.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vorn/doc/handle.h"
#include "vorn/doc/transform.h"
#include "vorn/geom/affine.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

struct WorkEntry {
  const MleaderCollectionMember* member;
  doc::InsertData data;
};

// Member positions by INSERT handle.
using MemberIndex = std::unordered_map<doc::Handle, std::vector<std::size_t>>;

// The members whose INSERT the store holds, in member order. The smaller
// side is walked (the store's records through the index, or the members
// through the store), so many stores and many members cost what they hold
// rather than their product.
std::vector<MleaderCollectionMember> members_in_store(const doc::ObjectStore& store,
                                                      std::span<const MleaderCollectionMember> members,
                                                      const MemberIndex& by_insert) {
  std::vector<std::size_t> at;
  if (store.size() < members.size()) {
    for (const doc::SharedEntity& e : store) {
      if (const auto it = by_insert.find(e->handle); it != by_insert.end()) {
        at.insert(at.end(), it->second.begin(), it->second.end());
      }
    }
    std::sort(at.begin(), at.end());
  } else {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (store.contains(members[i].insert)) at.push_back(i);
    }
  }
  std::vector<MleaderCollectionMember> out;
  out.reserve(at.size());
  for (const std::size_t i : at) out.push_back(members[i]);
  return out;
}

// Where a recorded multileader was found.
struct Location {
  enum class Kind { Nowhere, Model, Layout, Block } kind = Kind::Nowhere;
  std::size_t layout = 0;
  std::string block;
};

// `first_layout`: the first layout holding each handle asked about.
Location find_in_spaces(const doc::Drawing& drawing, doc::Handle handle,
                        const std::unordered_map<doc::Handle, std::size_t>& first_layout) {
  if (drawing.model.contains(handle)) return {Location::Kind::Model, 0, {}};
  if (const auto it = first_layout.find(handle); it != first_layout.end()) return {Location::Kind::Layout, it->second, {}};
  return {};
}

const doc::ObjectStore* store_at(const doc::Drawing& drawing, const Location& where) {
  switch (where.kind) {
    case Location::Kind::Model: return &drawing.model;
    case Location::Kind::Layout: return &drawing.layouts.items()[where.layout].store;
    case Location::Kind::Block: {
      const doc::SharedBlock block = drawing.blocks.block_by_name(where.block);
      return block ? &block->store : nullptr;
    }
    case Location::Kind::Nowhere: break;
  }
  return nullptr;
}

// Maps a point p of the block definition to insertion + R(rotation) S (p - base).
geom::Affine2 content_transform(const doc::InsertData& content, const doc::Block& block) {
  geom::Affine2 m = geom::Affine2::translation(-block.base_point.x, -block.base_point.y);
  m = compose(m, geom::Affine2{content.scale.x, 0.0, 0.0, content.scale.y, 0.0, 0.0});
  m = compose(m, geom::Affine2::rotation_about_point({0.0, 0.0}, content.rotation));
  return compose(m, geom::Affine2::translation(content.insertion.x, content.insertion.y));
}

// The attribute an entry gives: the definition's text mapped into place, the
// entry's value, the definition's tag and flags.
std::optional<doc::AttributeRecord> content_attribute(const doc::Block& block, const geom::Affine2& m,
                                                      const std::pair<HandleKey, std::string>& entry) {
  const auto value = entry.first.value();
  if (!value) return std::nullopt;
  const doc::Entity* record = block.store.find(doc::Handle{*value});
  const doc::AttDef* def = record ? record->get_if<doc::AttDef>() : nullptr;
  if (!def) return std::nullopt;
  doc::Entity text;
  text.kind = static_cast<const doc::Text&>(*def);
  doc::transform_entity(text, m);
  const doc::Text* mapped = text.get_if<doc::Text>();
  if (!mapped) return std::nullopt;
  doc::AttributeRecord attribute;
  static_cast<doc::Text&>(attribute) = *mapped;
  attribute.text = entry.second;
  attribute.tag = def->tag;
  attribute.invisible = def->invisible;
  attribute.constant = def->constant;
  attribute.verify = def->verify;
  attribute.preset = def->preset;
  attribute.lock_position = def->lock_position;
  return attribute;
}

// The multileader payload with its style name and content attributes resolved.
void resolve_payload(const doc::Drawing& drawing, const MultileaderReference& record,
                     const std::unordered_map<HandleKey, std::string>& object_names, doc::MultiLeader& leader) {
  if (record.style_handle && !object_names.empty()) {
    // Keyed like every handle map of the import ("0A2" finds "A2"), not byte for byte.
    auto it = object_names.find(*record.style_handle);
    if (it != object_names.end() && !it->second.empty()) leader.style = it->second;
  }
  if (record.attribute_values.empty() || leader.blocks.empty()) return;
  doc::InsertData& content = leader.blocks.front();
  const doc::SharedBlock block = drawing.blocks.block_by_name(content.block_name);
  if (!block) {
    content.attributes.clear();
    return;
  }
  const geom::Affine2 m = content_transform(content, *block);
  std::vector<doc::AttributeRecord> attributes;
  for (const auto& entry : record.attribute_values) {
    if (auto attribute = content_attribute(*block, m, entry)) attributes.push_back(std::move(*attribute));
  }
  content.attributes = std::move(attributes);
}

}  // namespace

void attach_collection_members_in_store(doc::ObjectStore& store, std::span<const MleaderCollectionMember> members) {
  std::vector<WorkEntry> work;
  for (const MleaderCollectionMember& member : members) {
    const doc::Entity* record = store.find(member.insert);
    const doc::Insert* insert = record ? record->get_if<doc::Insert>() : nullptr;
    if (insert) work.push_back({&member, static_cast<const doc::InsertData&>(*insert)});
  }
  // The members of each multileader in member order, the multileaders in the
  // order of their first member. Each multileader takes all its members in one
  // change, with the positions counted as if they went in one at a time.
  struct OwnerWork {
    doc::Handle owner;
    std::vector<doc::InsertData> blocks;
    std::vector<std::size_t> positions;
    std::vector<doc::Handle> inserts;
  };
  std::vector<OwnerWork> owners;
  std::unordered_map<doc::Handle, std::size_t> owner_index;
  for (WorkEntry& entry : work) {
    const auto owner_value = doc::parse_hex_handle(entry.member->owner);
    if (!owner_value) continue;
    const doc::Handle owner{*owner_value};
    const doc::Entity* owner_record = store.find(owner);
    // Only a multileader takes members: removing the INSERT for an owner of
    // another kind would lose a visible entity, so it stays a drawing entity.
    if (!owner_record || !owner_record->is<doc::MultiLeader>()) continue;
    const auto [at, fresh] = owner_index.try_emplace(owner, owners.size());
    if (fresh) owners.push_back({owner, {}, {}, {}});
    OwnerWork& owned = owners[at->second];
    owned.blocks.push_back(std::move(entry.data));
    owned.positions.push_back(entry.member->position);
    owned.inserts.push_back(entry.member->insert);
  }
  work.clear();
  for (OwnerWork& owned : owners) {
    if (!update_entity_for_multileader_blocks(store, owned.owner, std::move(owned.blocks), owned.positions)) continue;
    for (const doc::Handle insert : owned.inserts) store.take(insert);
  }
}

void attach_multileader_collection_members(doc::Drawing& drawing,
                                           std::span<const MleaderCollectionMember> members) {
  if (members.empty()) return;
  attach_collection_members_in_store(drawing.model, members);
  // Each layout and block is given only the members it holds.
  MemberIndex by_insert;
  for (std::size_t i = 0; i < members.size(); ++i) by_insert[members[i].insert].push_back(i);
  for (doc::Layout& layout : drawing.layouts.items_mut()) {
    const std::vector<MleaderCollectionMember> held = members_in_store(layout.store, members, by_insert);
    if (!held.empty()) attach_collection_members_in_store(layout.store, held);
  }
  std::vector<std::string> names;
  names.reserve(drawing.blocks.size());
  for (const auto& [name, block] : drawing.blocks) {
    // Blocks that hold no member are not taken for change, so they stay shared.
    if (block && !members_in_store(block->store, members, by_insert).empty()) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (doc::Block* block = drawing.blocks.block_mut(name)) {
      attach_collection_members_in_store(block->store, members_in_store(block->store, members, by_insert));
    }
  }
}

void resolve_multileader_references(doc::Drawing& drawing, std::span<const MultileaderReference> records,
                                    const std::unordered_map<HandleKey, std::string>& object_names) {
  std::vector<const MultileaderReference*> kept;
  for (const MultileaderReference& r : records) {
    if (r.style_handle || !r.attribute_values.empty()) kept.push_back(&r);
  }
  if (kept.empty()) return;

  std::vector<Location> where;
  where.reserve(kept.size());
  std::unordered_set<doc::Handle> missing;
  // The first layout holding each kept handle, from one walk of the layouts.
  std::unordered_map<doc::Handle, std::size_t> first_layout;
  {
    std::unordered_set<doc::Handle> asked;
    for (const MultileaderReference* r : kept) asked.insert(r->handle);
    const auto& layouts = drawing.layouts.items();
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      for (const doc::SharedEntity& e : layouts[i].store) {
        if (asked.contains(e->handle)) first_layout.try_emplace(e->handle, i);
      }
    }
  }
  for (const MultileaderReference* r : kept) {
    where.push_back(find_in_spaces(drawing, r->handle, first_layout));
    if (where.back().kind == Location::Kind::Nowhere) missing.insert(r->handle);
  }
  // Multileaders inside block definitions: the first block in name order holding each.
  std::unordered_map<doc::Handle, std::string> placed;
  if (!missing.empty() && drawing.blocks.size() > 0) {
    for (const auto& [name, block] : drawing.blocks) {
      if (!block) continue;
      for (const doc::SharedEntity& e : block->store) {
        if (missing.contains(e->handle)) placed.try_emplace(e->handle, name);
      }
      if (placed.size() == missing.size()) break;
    }
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const MultileaderReference& record = *kept[i];
    Location& location = where[i];
    if (location.kind == Location::Kind::Nowhere) {
      auto it = placed.find(record.handle);
      if (it == placed.end()) continue;
      location = {Location::Kind::Block, 0, it->second};
    }
    const doc::ObjectStore* store = store_at(drawing, location);
    const doc::Entity* entity = store ? store->find(record.handle) : nullptr;
    const doc::MultiLeader* found = entity ? entity->get_if<doc::MultiLeader>() : nullptr;
    if (!found) continue;
    doc::MultiLeader leader = *found;
    resolve_payload(drawing, record, object_names, leader);
    if (location.kind == Location::Kind::Block) {
      if (doc::Block* block = drawing.blocks.block_mut(location.block)) {
        update_entity_for_multileader(block->store, record.handle, std::move(leader));
      }
    } else {
      // The store found above takes the change, without a search of every
      // layout per multileader (and a layout sharing another's name still
      // gets its own multileader).
      doc::ObjectStore& target = location.kind == Location::Kind::Model
                                     ? drawing.model
                                     : drawing.layouts.items_mut()[location.layout].store;
      (void)update_entity_for_multileader(target, record.handle, std::move(leader));
    }
  }
}

}  // namespace vorn::io
