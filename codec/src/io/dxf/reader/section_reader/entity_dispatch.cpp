#include "io/dxf/reader/section_reader/entity_dispatch.h"

#include <fmt/format.h>

#include <utility>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/reader/section_reader/entity_table.h"
#include "io/dxf/reader/section_reader/record_sections.h"

namespace kestrand::section_reader {

CadResult<void> read_entity(std::string_view type_name, DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  if (const ListedEntityReader read = listed_entity_reader(type_name)) {
    CadResult<std::optional<CadEntity>> entity = read(stream, type_name);
    if (!entity.ok()) return std::move(entity).error();
    if (entity.value()) KESTRAND_TRY(document.add_entity(std::move(*entity.value())));
    return {};
  }
  // Readers of the ENTITIES section only: inside blocks these names are
  // unknown entities.
  if (type_name == "LIGHT") {
    CadResult<Light> light = read_light_entity(stream);
    if (!light.ok()) return std::move(light).error();
    KESTRAND_TRY(document.add_entity(CadEntity(std::move(light).value())));
    return {};
  }
  if (type_name == "SEQEND") return skip_to_next_record(stream);
  // The notification goes first, so it stays when reading the entity fails.
  push_notification(document.notifications, 0,
                    fmt::format("Entity not supported, read as UnknownEntity: {}", type_name));
  CadResult<UnknownEntity> unknown = read_unknown_entity(stream, type_name);
  if (!unknown.ok()) return std::move(unknown).error();
  KESTRAND_TRY(document.add_entity(CadEntity(std::move(unknown).value())));
  return {};
}

}  // namespace kestrand::section_reader
