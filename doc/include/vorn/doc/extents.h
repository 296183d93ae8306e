// Extents: the axis-aligned box an entity, a block or a whole space covers on
// the drawing plane, computed from the document model alone (no fonts: texts
// are estimated by character count). Block references are measured through a
// per-block summary computed once per (block, nesting depth) and walk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/geom/extents.h"

namespace vorn::doc {

using geom::Extents;

// Nesting is cut at 16 levels (depths 0 to 15).
inline constexpr std::uint64_t kMaxExtentsDepth = 15;

// What one block contributes at one nesting depth (block coordinates).
struct BlockSummary {
  // (tag, box) of the constant attribute definitions shown in references.
  std::vector<std::pair<std::string, Extents>> constant_attributes;
  // Every other drawable entity of the block.
  Extents content;
  // ASCII-lower-cased tag -> the block's first attribute definition with it.
  std::map<std::string, SharedEntity> definitions_by_tag;
};

struct BlockSummaryKey {
  std::string name;
  std::uint64_t depth = 0;
  friend bool operator==(const BlockSummaryKey&, const BlockSummaryKey&) = default;
};

struct BlockSummaryKeyHash {
  std::size_t operator()(const BlockSummaryKey& key) const noexcept {
    return std::hash<std::string>{}(key.name) ^ (std::hash<std::uint64_t>{}(key.depth) * 0x9E3779B97F4A7C15ull);
  }
};

// Valid for one Drawing snapshot and one include_off_layers value.
using BlockSummaryCache = std::unordered_map<BlockSummaryKey, BlockSummary, BlockSummaryKeyHash>;

// The box of one entity as stored (its own layer and visibility are the caller's concern).
Extents compute_extents(const Drawing& drawing, const Entity& entity, std::uint64_t depth, BlockSummaryCache& cache,
                        bool include_off_layers);

// compute_extents after the annotation-scale rules (at depth 0 only).
Extents entity_extents(const Drawing& drawing, const Entity& entity, std::uint64_t depth, bool include_off_layers,
                       BlockSummaryCache& cache);

// The box of every drawn record of model space (no name) or of the layout
// with exactly that name (an unknown name gives the empty box).
Extents space_extents(const Drawing& drawing, std::optional<std::string_view> layout_name = std::nullopt);

const BlockSummary& block_content_summary(const Drawing& drawing, const Block& block, std::uint64_t depth,
                                          BlockSummaryCache& cache, bool include_off_layers);

// The ASCII-lower-cased tags of the attributes attached to a block reference.
std::set<std::string> collect_attribute_tags(const InsertData& insert);

std::map<std::string, SharedEntity> attribute_definitions_by_tag(const Block& block);

// True when the entity's "AcadAnnoPO" extended data asks for unrotated text.
bool suppresses_text_rotation(const Entity& entity);

// True when the extended data names the application "AcadAnnoPO" (ASCII case
// ignored), whatever its values: scene building draws such texts unrotated.
bool is_annotative_by_xdata(const EntityCommon& common);

}  // namespace vorn::doc
