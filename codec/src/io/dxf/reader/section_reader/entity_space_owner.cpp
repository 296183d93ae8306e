/*
 * Adds the entities of a section to the document and afterwards corrects those listed in a block
 * record that is no layout space. An owner handle that names no record is cleared before the add;
 * the correction runs once the section is in, over the entities from its first index on. It
 * gathers the strays, then either turns the one record that holds exactly them into *Model_Space
 * or moves them there by hand. On either way the lists of the block records and the owner handles
 * of the entities must end up in agreement.
 */
#include "io/dxf/reader/section_reader/entity_space_owner.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vorn/base/text.h"

namespace kestrand {
namespace {

constexpr std::string_view kModelSpaceName = "*Model_Space";

// Entities a block record lists: everything but the block frame and attributes.
bool is_listed_kind(EntityKind kind) {
  return kind != EntityKind::Block && kind != EntityKind::BlockEnd && kind != EntityKind::Attrib;
}

// Model space has to match in full, while paper space matches by prefix, so names such as
// *Paper_Space0 count too. Case is ignored in both.
bool is_layout_space_name(std::string_view name) {
  return vorn::equals_ignoring_ascii_case(name, kModelSpaceName) ||
         vorn::starts_with_ignoring_ascii_case(name, "*Paper_Space");
}

// An entity of the section listed in the block record `owner` by mistake.
struct StrayEntity {
  std::uint64_t handle;
  std::uint64_t owner;
};

// A stray is a non-null entity of a listed kind, not marked for paper space, whose owner is an
// existing record that is neither model nor paper space.
std::vector<StrayEntity> collect_stray_entities(CadDocument& document, std::size_t first) {
  std::vector<StrayEntity> strays;
  // Runs of entities name the same owner: its answer is looked up once per run.
  std::optional<std::uint64_t> last_owner;
  bool last_owner_keeps = true;
  for (std::size_t i = first; i < document.entities.size(); ++i) {
    const SharedEntity& entity = document.entities[i];
    if (!entity || !is_listed_kind(entity->kind())) continue;
    const CadEntityCommon& common = entity->common();
    if (common.entity_mode && *common.entity_mode == 1) continue;
    // The empty last_owner differs from any handle, so the first entity is looked up and the
    // starting value of last_owner_keeps is never relied on.
    if (last_owner != common.owner_handle) {
      const BlockRecord* owner = document.block_record_by_handle(common.owner_handle);
      last_owner = common.owner_handle;
      // An owner without a record counts as kept, since there is no list to take the entity out
      // of.
      last_owner_keeps = owner == nullptr || is_layout_space_name(owner->name);
    }
    if (last_owner_keeps) continue;
    strays.push_back({common.handle, common.owner_handle});
  }
  return strays;
}

void set_owner(CadDocument& document, std::uint64_t entity_handle, std::uint64_t owner) {
  if (CadEntity* entity = document.entity_mut(entity_handle)) entity->common_mut().owner_handle = owner;
}

// The one record all strays name, when it lists nothing but them and model
// space lists nothing; otherwise 0.
std::uint64_t hidden_model_space(CadDocument& document, const std::vector<StrayEntity>& strays) {
  const BlockRecord* model = document.block_records.get(kModelSpaceName);
  if (model == nullptr || !model->entity_handles.empty()) return 0;
  // Needs at least one stray; settle_section_entity_owners returns early when there is none.
  const std::uint64_t candidate = strays.front().owner;
  for (const StrayEntity& stray : strays) {
    if (stray.owner != candidate) return 0;
  }
  const BlockRecord* record = document.block_record_by_handle(candidate);
  // Equal sizes plus the membership test below show that the record holds nothing else. With
  // strays 2A and 2B, a record listing 2A, 2B and 2C fails here and the strays are moved instead.
  if (record == nullptr || record->entity_handles.size() != strays.size()) return 0;
  std::unordered_set<std::uint64_t> stray_handles;
  for (const StrayEntity& stray : strays) stray_handles.insert(stray.handle);
  for (const std::uint64_t handle : record->entity_handles) {
    if (stray_handles.count(handle) == 0) return 0;
  }
  return candidate;
}

// Makes the record `handle` the model space: it replaces the empty
// *Model_Space record under that name, and the header, the layouts and its
// BLOCK entity follow.
void adopt_model_space(CadDocument& document, std::uint64_t handle) {
  // A copy, because the record is removed from the table before its content is put back under the
  // model space name.
  BlockRecord adopted = *document.block_record_by_handle(handle);
  std::string adopted_key;
  // The key is searched by handle and the removal waits until after the loop, so the table is not
  // changed while it is being walked.
  for (const auto& [key, record] : document.block_records.entries()) {
    if (record.handle == handle && !vorn::equals_ignoring_ascii_case(record.name, kModelSpaceName)) adopted_key = key;
  }
  document.block_records.remove_key(adopted_key);
  // Fetched after the removal, so the table does not change between taking this pointer and
  // writing through it.
  BlockRecord* model = document.block_records.get_mut(kModelSpaceName);
  // Saved before the record is overwritten; the header and the layouts are matched against this
  // old handle below.
  const std::uint64_t old_model = model->handle;
  adopted.name = model->name;
  adopted.is_anonymous = false;
  // The adopted record keeps its own layout and takes that of the replaced one only when it has
  // none.
  if (adopted.layout == 0) adopted.layout = model->layout;
  *model = std::move(adopted);

  HeaderVariables& header = document.header;
  // A header handle of 0 is unset and is filled in as well; one that names some other record is
  // left alone.
  if (header.model_space_block_handle == old_model || header.model_space_block_handle == 0) {
    header.model_space_block_handle = handle;
  }
  document.objects.for_each_mut([&](std::uint64_t, CadObject& object) {
    if (Layout* layout = object.as<Layout>(); layout != nullptr && layout->block_record == old_model) {
      layout->block_record = handle;
    }
  });
  // Read again after the replacement, so this is the BLOCK entity of the adopted record, whose
  // name must follow the new one.
  const std::uint64_t block_entity = document.block_records.get(kModelSpaceName)->block_entity;
  if (CadEntity* entity = document.entity_mut(block_entity)) {
    if (Block* block = entity->get_if<Block>()) block->name = std::string(kModelSpaceName);
  }
}

// Lists the strays in *Model_Space instead of the records they named.
void move_strays_to_model_space(CadDocument& document, const std::vector<StrayEntity>& strays) {
  BlockRecord* model = document.block_records.get_mut(kModelSpaceName);
  if (model == nullptr) return;
  const std::uint64_t model_handle = model->handle;
  // Strays are grouped by owner so that each record's list is filtered once, however many of its
  // entities leave.
  std::unordered_map<std::uint64_t, std::unordered_set<std::uint64_t>> by_owner;
  for (const StrayEntity& stray : strays) {
    by_owner[stray.owner].insert(stray.handle);
    // Appended in section order, after whatever model space already lists.
    model->entity_handles.push_back(stray.handle);
  }
  for (auto& [owner, handles] : by_owner) {
    BlockRecord* record = document.block_record_by_handle(owner);
    if (record == nullptr) continue;
    std::erase_if(record->entity_handles, [&](std::uint64_t handle) { return handles.count(handle) != 0; });
  }
  for (const StrayEntity& stray : strays) set_owner(document, stray.handle, model_handle);
}

}  // namespace

CadResult<void> add_section_entity(CadDocument& document, CadEntity entity) {
  return add_section_entity(document, document.make_entity(std::move(entity)));
}

CadResult<void> add_section_entity(CadDocument& document, SharedEntity entity) {
  CadEntityCommon& common = entity->common_mut();
  // This must come before add_entity, which places the entity by its owner. Attributes and block
  // frames keep theirs even when no block record has that handle.
  if (common.owner_handle != 0 && is_listed_kind(entity->kind()) &&
      document.block_record_by_handle(common.owner_handle) == nullptr) {
    common.owner_handle = 0;
  }
  KESTRAND_TRY(document.add_entity(std::move(entity)));
  return {};
}

void settle_section_entity_owners(CadDocument& document, std::size_t first) {
  const std::vector<StrayEntity> strays = collect_stray_entities(document, first);
  if (strays.empty()) return;
  if (const std::uint64_t hidden = hidden_model_space(document, strays); hidden != 0) {
    // The record keeps its handle, so the owner handles of the strays already name the new model
    // space and need no rewrite.
    adopt_model_space(document, hidden);
    return;
  }
  move_strays_to_model_space(document, strays);
}

}  // namespace kestrand
