/*
 * Tries the type name against one group of readers after another, and the first match decides: the
 * listed table, the surface names, LIGHT, the custom records, SEQEND and last the unknown-entity
 * fallback. The typed readers hand back a result whose error is returned before anything reaches
 * add_section_entity; a listed entry may instead add to the document itself. Since the tests run
 * in order, a name in the table never reaches the later ones.
 */
#include "io/dxf/reader/section_reader/entity_dispatch.h"

#include <fmt/format.h>

#include <utility>

#include "io/dxf/reader/section_reader/entity_custom_record.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/reader/section_reader/entity_space_owner.h"
#include "io/dxf/reader/section_reader/entity_table.h"
#include "io/dxf/reader/section_reader/record_sections.h"

namespace kestrand::section_reader {
namespace {

// The surface entity names, matched exactly as written.
bool is_surface_type_name(std::string_view name) {
  for (const std::string_view surface : {"SURFACE", "PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE",
                                         "REVOLVEDSURFACE", "SWEPTSURFACE", "NURBSURFACE"}) {
    if (name == surface) return true;
  }
  return false;
}

}  // namespace

CadResult<void> read_entity(std::string_view type_name, DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  if (const ListedEntityReaders* readers = listed_entity_readers(type_name)) {
    // An entry with an add function does its own adding, so its result is the final one; otherwise
    // its read function is used.
    if (readers->add != nullptr) return readers->add(stream, type_name, document);
    CadResult<std::optional<CadEntity>> entity = readers->read(stream, type_name);
    if (!entity.ok()) return std::move(entity).error();
    // An empty optional is no error: the call succeeds and no entity is added.
    if (entity.value()) KESTRAND_TRY(add_section_entity(document, std::move(*entity.value())));
    return {};
  }
  // Readers of the ENTITIES section only: inside blocks these names are
  // unknown entities.
  if (is_surface_type_name(type_name)) {
    CadResult<Surface> surface = read_surface_entity(stream, type_name, document.version);
    if (!surface.ok()) return std::move(surface).error();
    KESTRAND_TRY(add_section_entity(document, CadEntity(std::move(surface).value())));
    return {};
  }
  if (type_name == "LIGHT") {
    CadResult<Light> light = read_light_entity(stream);
    if (!light.ok()) return std::move(light).error();
    KESTRAND_TRY(add_section_entity(document, CadEntity(std::move(light).value())));
    return {};
  }
  // A few application classes are kept as custom records whatever the case of their name.
  if (is_custom_record_entity_name(upper_case_record_name(type_name))) {
    // The upper-cased name serves the test alone; the reader gets the spelling as read.
    CadResult<ExtendedEntity> custom = read_custom_record_entity(stream, type_name);
    if (!custom.ok()) return std::move(custom).error();
    KESTRAND_TRY(add_section_entity(document, CadEntity(std::move(custom).value())));
    return {};
  }
  // Tested before the fallback, so that a stray SEQEND leaves neither a notification nor an
  // unknown entity.
  if (type_name == "SEQEND") return skip_to_next_record(stream);
  // The notification goes first, so it stays when reading the entity fails.
  push_notification(document.notifications, 0,
                    fmt::format("Entity not supported, read as UnknownEntity: {}", type_name));
  CadResult<UnknownEntity> unknown = read_unknown_entity(stream, type_name);
  if (!unknown.ok()) return std::move(unknown).error();
  KESTRAND_TRY(add_section_entity(document, CadEntity(std::move(unknown).value())));
  return {};
}

}  // namespace kestrand::section_reader
