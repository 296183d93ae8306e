// The proxy data that carries a registered-class record the codec keeps
// generically (names, typed property items, binary data) through writers that
// can only emit it as a proxy, so that a reader can restore the record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "kestrand/entities/data_item.h"

namespace kestrand {

struct RegisteredHandle {
  std::uint64_t value = 0;
  friend bool operator==(const RegisteredHandle&, const RegisteredHandle&) = default;
};

// Kinds 0-8: text, boolean, byte, 16-, 32- and 64-bit integers, real, handle, binary.
using RegisteredValue = std::variant<std::string, bool, std::uint8_t, std::int16_t, std::int32_t, std::int64_t,
                                     double, RegisteredHandle, std::vector<std::uint8_t>>;

struct RegisteredClassItem {
  std::string subclass_marker;
  std::int32_t group_code = 0;
  RegisteredValue value;
  friend bool operator==(const RegisteredClassItem&, const RegisteredClassItem&) = default;
};

struct RegisteredClassBlob {
  std::string dxf_name;
  std::string class_name;
  std::vector<RegisteredClassItem> items;
  BinaryChunks binary_data;
};

BinaryChunks build_registered_class_blob(const std::string& dxf_name, const std::string& class_name,
                                         const std::vector<RegisteredClassItem>& items, const BinaryChunks& binary_data);
std::optional<RegisteredClassBlob> parse_registered_class_blob(const BinaryChunks& proxy_data);

// The typed items of a registered-class record as DXF groups, with a 100 group
// wherever the subclass marker in force changes, so the record writes back as
// read.
std::vector<DataItem> data_items_of(const std::vector<RegisteredClassItem>& items);

}  // namespace kestrand
