// Extended entities (see the header): the dynamic-block parameter and grip
// entities (common data only), CAMERA (its linked view handle) and Format
// (every pair kept as read).
#include <array>
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "support/class_names.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Tag of the generic dynamic-block entity, for a name without a kind.
constexpr std::uint64_t kGenericDynamicBlockTag = 16;

constexpr std::array<std::string_view, 14> kDynamicBlockNames = {
    "ALIGNMENTPARAMETERENTITY", "BASEPOINTPARAMETERENTITY", "FLIPPARAMETERENTITY", "LINEARPARAMETERENTITY",
    "POINTPARAMETERENTITY",     "ROTATIONPARAMETERENTITY",  "VISIBILITYPARAMETERENTITY", "XYPARAMETERENTITY",
    "FLIPGRIPENTITY",           "LINEARGRIPENTITY",         "POLARGRIPENTITY",      "ROTATIONGRIPENTITY",
    "VISIBILITYGRIPENTITY",     "XYGRIPENTITY"};

enum class ExtendedReading : std::uint8_t { Camera, Format, DynamicBlock };

std::optional<ExtendedReading> reading_of(std::string_view upper) {
  if (upper.size() < 4 || upper.size() > 37) return std::nullopt;
  if (upper == "CAMERA") return ExtendedReading::Camera;
  if (upper == "FORMAT") return ExtendedReading::Format;
  for (const std::string_view name : kDynamicBlockNames) {
    if (upper == name) return ExtendedReading::DynamicBlock;
  }
  return std::nullopt;
}

// Reads pairs up to the next 0 pair (pushed back) or the end of the stream;
// `apply(pair)` answers true when the kind took the pair, other pairs go to
// read_extended_entity_pair.
template <class Apply>
CadResult<void> read_extended_pairs(DxfPairStream& stream, CadEntityCommon& common, Apply&& apply) {
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) return {};
    DxfPair& pair = *next.value();
    if (pair.code == 0) {
      stream.push_back(std::move(pair));
      return {};
    }
    if (apply(pair)) continue;
    KESTRAND_TRY(read_extended_entity_pair(stream, pair, common));
  }
}

}  // namespace

CadResult<void> read_extended_entity_pair(DxfPairStream& stream, const DxfPair& pair, CadEntityCommon& common) {
  switch (pair.code) {
    case 8: common.layer = SharedName(pair.text); return {};
    case 62:
      if (const auto color = color_of_pair(pair)) common.color = *color;
      return {};
    case 370:
      if (const auto weight = line_weight_of_pair(pair)) common.line_weight = *weight;
      return {};
    default: {
      CadResult<bool> taken = read_common_entity_pair(stream, pair, common);
      if (!taken.ok()) return std::move(taken).error();
      return {};
    }
  }
}

CadResult<std::optional<ExtendedEntity>> read_extended_entity(DxfPairStream& stream, std::string_view type_name) {
  const std::string upper = vorn::ascii_uppercase(type_name);
  const std::optional<ExtendedReading> reading = reading_of(upper);
  if (!reading) return std::optional<ExtendedEntity>();
  ExtendedEntity entity;
  switch (*reading) {
    case ExtendedReading::Camera: {
      ExtendedCamera camera;
      KESTRAND_TRY(read_extended_pairs(stream, entity.common, [&](const DxfPair& pair) {
        if (pair.code != 340) return false;
        camera.view_handle = parse_hex_u64(pair.text);
        return true;
      }));
      entity.payload = camera;
      break;
    }
    case ExtendedReading::Format: {
      ExtendedFormat format;
      KESTRAND_TRY(read_extended_pairs(stream, entity.common, [&](const DxfPair& pair) {
        format.pairs.emplace_back(pair.code, pair.text);
        return pair.code == 100;
      }));
      entity.payload = std::move(format);
      break;
    }
    case ExtendedReading::DynamicBlock: {
      KESTRAND_TRY(read_extended_pairs(stream, entity.common, [](const DxfPair& pair) { return pair.code == 100; }));
      DynamicBlockEntity dynamic;
      const std::int64_t kind = extended_entity_kind_from_name(upper);
      dynamic.inner_tag = kind >= 0 ? static_cast<std::uint64_t>(kind) : kGenericDynamicBlockTag;
      dynamic.name = upper;
      entity.payload = std::move(dynamic);
      break;
    }
  }
  return std::optional<ExtendedEntity>(std::move(entity));
}

}  // namespace kestrand
