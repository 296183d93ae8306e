// Kept group values of records the codec does not model: the class name of a
// type name, one pair as a typed kept value, and the generic collection of an
// object's pairs (common groups taken out, every other pair kept in file
// order under the subclass marker in force).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "io/dxf/pair_stream.h"
#include "objects/cad_object.h"

namespace kestrand {

// The class name of a type name (upper-cased first); "AcDbObject" for names
// not listed.
std::string_view class_name_of_type_name(std::string_view type_name);

struct UnknownGroupValue {
  std::string subclass;
  DataItem::Value value;  // text, bool, byte, 16/32/64-bit integer, real, handle or bytes
  std::int32_t code = 0;
};

UnknownGroupValue unknown_group_value_from_pair(std::string_view subclass, const DxfPair& pair);

struct GenericObjectData {
  std::optional<std::uint64_t> xdictionary;
  std::vector<std::uint64_t> reactors;
  std::string type_name;
  std::string default_marker;
  std::vector<UnknownGroupValue> pairs;
  std::uint64_t handle = 0;
  std::uint64_t owner_handle = 0;
};

CadResult<GenericObjectData> collect_object_pairs(DxfPairStream& stream, std::string_view type_name);

// Removes and returns the first value of (marker, code); none when absent.
std::optional<DataItem::Value> take_group_value(std::vector<UnknownGroupValue>& pairs, std::string_view marker,
                                                std::int32_t code);
// Removes and returns every value of (marker, code), in file order.
std::vector<DataItem::Value> drain_group_values(std::vector<UnknownGroupValue>& pairs, std::string_view marker,
                                                std::int32_t code);

// The kept values as data items, with a 100 item wherever the marker in
// force changes from the one before (the first against `initial_marker`).
std::vector<DataItem> kept_values_as_items(std::vector<UnknownGroupValue> pairs, std::string_view initial_marker);

}  // namespace kestrand
