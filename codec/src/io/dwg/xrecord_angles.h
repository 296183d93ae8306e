// The unit of XRECORD angle values. A DWG record stores a real under the
// angle codes 50 to 58 in radians, as the drawing program holds it; DXF
// writes the same value in degrees. The document keeps DXF's form, so the
// DWG reader converts to degrees and the DWG writer back to radians.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "kestrand/entities/data_item.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

inline bool is_xrecord_angle_code(std::int32_t code) { return code >= 50 && code <= 58; }

// Radians as read from a DWG record to the document's degrees.
inline void xrecord_angles_to_degrees(std::vector<DataItem>& items) {
  for (DataItem& item : items) {
    if (!is_xrecord_angle_code(item.code)) continue;
    if (double* value = std::get_if<double>(&item.value)) *value *= kDegreesPerRadian;
  }
}

// The document's degrees to the radians a DWG record stores. Dividing by the
// factor the reader multiplies with brings a read value back to within one
// unit in the last place (mostly exactly).
inline std::vector<DataItem> xrecord_angles_to_radians(std::vector<DataItem> items) {
  for (DataItem& item : items) {
    if (!is_xrecord_angle_code(item.code)) continue;
    if (double* value = std::get_if<double>(&item.value)) *value /= kDegreesPerRadian;
  }
  return items;
}

}  // namespace kestrand
