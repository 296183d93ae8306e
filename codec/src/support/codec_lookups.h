// Small lookup tables and builders shared by the codec's readers and writers:
// how the OBJECTS reader takes a group's value, the OCS rotation of a normal,
// and the TABLE cell value that holds a text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/vector3.h"
#include "entities/extended_entity.h"
#include "entities/table_content.h"

namespace kestrand {

enum class ObjectGroupValueKind : std::uint8_t {
  Text = 0,
  Point = 1,
  Real = 2,
  Int8 = 3,
  Int16 = 4,
  Int32 = 5,
  Int64 = 6,
  Handle = 7,
  ObjectReference = 8,
  Boolean = 9,
  ByteChunk = 10,
  Other = 11,
};

// The DXF type name (and DWG class name) of an extended entity: a fixed name per
// kind, the legacy sub-kind's or dynamic-block inner kind's name, or the stored
// class name of a named entity (which lives as long as the record).
std::string_view extended_entity_type_name(const ExtendedEntity& entity);

ObjectGroupValueKind object_group_value_kind(std::int32_t code);
// Row-major 3x3 matrix whose columns are the OCS axes Ax, Ay and N of the normal.
// The DWG writer's ordinate reading (ordinate_dimension_measurement) dots the
// offset with these same ocs_axes columns directly, so it reads as this matrix.
std::array<double, 9> dimension_ocs_rotation(const Vector3& normal);
// A text cell value: 4 in both data-type fields, the text as both text and
// value string, everything else empty or 0.
CellValue owned_bytes_record(std::string_view text);

}  // namespace kestrand
