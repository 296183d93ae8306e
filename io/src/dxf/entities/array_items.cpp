/*
 * Checks a block's entities against the items its array parameters call for, and takes the missing
 * block names from them. The item count is worked out first, so a block of the wrong size is
 * turned down before placements are computed. Entities and placements are then walked in step,
 * each reference naming either a replaced item's block or the common source.
 */
#include <algorithm>
#include <map>
#include <span>
#include <tuple>

#include "dxf/entities/array_items_p.h"
#include "vorn/base/text.h"
#include "vorn/dxf/tag.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

std::optional<std::uint64_t> item_count(const doc::ArrayParams& p) {
  std::uint64_t a = 0, b = 0;
  if (const auto* r = std::get_if<doc::RectArray>(&p.kind)) {
    a = r->cols;
    b = r->rows;
  } else {
    const auto& polar = std::get<doc::PolarArray>(p.kind);
    a = polar.items;
    b = polar.rows;
  }
  // Multiplied in 128 bits so that a product too large for 64 is noticed instead of wrapping:
  // 3,000,000 x 3,000,000 x 3,000,000 is 2.7e19, above the limit of about 1.8e19, and gives none.
  const unsigned __int128 n = static_cast<unsigned __int128>(a) * b * p.levels;
  if (n > UINT64_MAX) return std::nullopt;
  return static_cast<std::uint64_t>(n);
}

// At most `limit` entities from the start of the sequence.
std::span<const doc::SharedEntity> take_entities(std::span<const doc::SharedEntity> entities,
                                                 std::uint64_t limit) {
  return entities.first(static_cast<std::size_t>(std::min<std::uint64_t>(entities.size(), limit)));
}

}  // namespace

bool recover_array_items(doc::ArrayParams& params, std::span<const doc::SharedEntity> entities) {
  const auto n = item_count(params);
  if (!n) return false;
  // At most n + 1 entities are looked at: a block with more is no match either.
  const std::span<const doc::SharedEntity> taken = take_entities(entities, *n + 1);
  // A count of UINT64_MAX wraps the limit above to 0; the empty span then still fails this test.
  if (taken.size() != *n) return false;

  const auto placements = doc::ArrayParams::items(params);
  if (!placements) return false;

  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::size_t> replaced;
  for (std::size_t k = 0; k < params.replaced.size(); ++k) {
    const auto& r = params.replaced[k];
    // If two entries name the same item, the later one wins and alone receives a block name.
    replaced[{r.i, r.j, r.level}] = k;
  }
  std::optional<std::string> common;
  const std::size_t steps = std::min<std::size_t>(placements->size(), *n);
  for (std::size_t k = 0; k < steps; ++k) {
    const auto* insert = taken[k]->get_if<doc::Insert>();
    if (!insert) return false;
    const doc::ArrayItem& item = (*placements)[k];
    if (auto it = replaced.find({item.i, item.j, item.level}); it != replaced.end()) {
      params.replaced[it->second].block = insert->block_name;
      continue;
    }
    if (!common) common = insert->block_name;
    else if (!equals_ignoring_ascii_case(*common, insert->block_name)) return false;
  }
  // Unset when every item is replaced or the count is 0; the source then stays as it was.
  if (common) params.source = *common;
  return true;
}

}  // namespace vorn::io
