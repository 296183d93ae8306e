// A group-coded value as the codec keeps it for records it does not model
// field by field: XRECORD items, generic object payloads and the values of
// custom entity records.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/core/vector3.h"

namespace kestrand {

// A handle held as a value; distinct from the integer kinds.
struct HandleValue {
  uint64_t value = 0;
  friend bool operator==(const HandleValue&, const HandleValue&) = default;
};

// One group-coded data item of an XRECORD or of a generic payload.
struct DataItem {
  using Value = std::variant<std::string, double, int16_t, int32_t, int64_t, uint8_t, bool, HandleValue, Vector3,
                             std::vector<uint8_t>>;
  int32_t code = 0;
  Value value;

  bool holds_handle() const { return std::holds_alternative<HandleValue>(value); }
  friend bool operator==(const DataItem&, const DataItem&) = default;
};

}  // namespace kestrand
