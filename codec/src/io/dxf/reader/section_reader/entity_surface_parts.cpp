/*
 * Collects the pairs of an entity embedded in a surface and turns them into a shared, read-only
 * entity. ProfileGroups::apply files each pair in an EmbeddedGroup according to what came before
 * it, and finish_embedded_group builds the result, from SAT text when there is some and otherwise
 * from the DWG bits. Pairs must arrive in file order, since the meaning of a 90 depends on its
 * position.
 */
#include "io/dxf/reader/section_reader/entity_surface_parts.h"

#include <limits>
#include <memory>
#include <utility>
#include <variant>

#include "entities/cad_entity.h"
#include "io/dwg/embedded_entity.h"
#include "support/acis_model.h"

namespace kestrand::surface_reading {
namespace {

// The modeler kinds an embedded profile is written as, by DWG type code.
constexpr std::int32_t kRegionTypeCode = 37;
constexpr std::int32_t kBodyTypeCode = 39;

template <class Kind>
SharedEmbeddedEntity modeler_profile(std::string sat_text) {
  Kind kind;
  kind.acis.sat_text = std::move(sat_text);
  return std::make_shared<const CadEntity>(CadEntity(std::move(kind)));
}

}  // namespace

std::optional<SharedEmbeddedEntity> finish_embedded_group(const EmbeddedGroup& group, DwgVersion version) {
  if (!group.sat_text.empty()) {
    // SAT text wins over 310 bytes, and its type code skips the range check below, so an unknown
    // code still gives a solid.
    std::string sat = sat_text_body(decode_dxf_acis_text(group.sat_text, false));
    if (group.type_code == kRegionTypeCode) return modeler_profile<Region>(std::move(sat));
    if (group.type_code == kBodyTypeCode) return modeler_profile<Body>(std::move(sat));
    return modeler_profile<Solid3D>(std::move(sat));
  }
  // Tested before the casts below: narrowed to 16 bits, 65573 would pass for 37, and a negative
  // size would turn into a huge unsigned one.
  if (group.type_code < std::numeric_limits<std::int16_t>::min() ||
      group.type_code > std::numeric_limits<std::int16_t>::max() || group.bit_size <= 0) {
    return std::nullopt;
  }
  // A drawing of no known release decodes as the newest one.
  if (version == DwgVersion::Unknown) version = DwgVersion::AC1032;
  std::optional<EmbeddedEntity> record = decode_embedded_entity(
      static_cast<std::int16_t>(group.type_code), static_cast<std::uint64_t>(group.bit_size), group.bytes, version);
  if (!record) return std::nullopt;
  // Bits of a kind without a decoder have no entity to hold them.
  CadEntity* entity = std::get_if<CadEntity>(&*record);
  if (entity == nullptr) return std::nullopt;
  return std::make_shared<const CadEntity>(std::move(*entity));
}

bool ProfileGroups::apply(const DxfPair& pair) {
  switch (pair.code) {
    case 90:
      // The first 90 is the type code and a later one the size, so 90, 90, 310 fills a DWG record
      // while 90, 70, 1 gathers SAT lines.
      if (state_ == State::Nothing) {
        group_.type_code = int32_or_zero(pair);
        state_ = State::TypeCode;
      } else {
        group_.bit_size = size_of(pair);
        state_ = State::Size;
      }
      return true;
    case 70:
      if (state_ != State::TypeCode) return false;
      state_ = State::SatLines;
      return true;
    case 1:
      if (state_ != State::SatLines) return false;
      group_.add_line(pair.text);
      return true;
    case 3:
      if (state_ != State::SatLines) return false;
      group_.add_continuation(pair.text);
      return true;
    case 310: group_.add_hex(pair.text); return true;
    default: return false;
  }
}

}  // namespace kestrand::surface_reading
