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
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "entities/extended_entity.h"
#include "objects/cad_object.h"

namespace kestrand {

// The class name of a type name (upper-cased first); "AcDbObject" for names
// not listed.
std::string_view class_name_of_type_name(std::string_view type_name);

// One kept pair: the subclass marker in force, the code and the value (text,
// bool, byte, 16/32/64-bit integer, real, handle or bytes). Custom entity
// records keep their values in the same form.
using UnknownGroupValue = CustomRecordValue;

UnknownGroupValue unknown_group_value_from_pair(std::string_view subclass, const DxfPair& pair);

// Walks one object record up to the next 0 pair (pushed back) or the end of
// the stream: the first non-zero 5 is the handle, 102 opens and closes
// groups, 330 inside {ACAD_REACTORS a reactor, the first 330 outside any
// group the owner, 360 inside {ACAD_XDICTIONARY the extension dictionary,
// 100 switches the marker; every other pair goes to `collect(marker, pair)`.
template <typename Collect>
CadResult<ObjectCommonRx> walk_object_common_pairs(DxfPairStream& stream, Collect&& collect) {
  ObjectCommonRx common;
  std::string marker;
  std::string group;
  bool owner_taken = false;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return common;
    bool other = false;
    switch (pair->code) {
      case 5:
        if (common.handle == 0) common.handle = parse_hex_u64(pair->text);
        else other = true;
        break;
      case 100: marker = pair->text; break;
      case 102: group = pair->text; break;
      case 330:
        if (group == "{ACAD_REACTORS") {
          common.reactors.push_back(parse_hex_u64(pair->text));
        } else if (!owner_taken && group.empty()) {
          common.owner = parse_hex_u64(pair->text);
          owner_taken = true;
        } else {
          other = true;
        }
        break;
      case 360:
        if (group == "{ACAD_XDICTIONARY") common.extension_dictionary = parse_hex_u64(pair->text);
        else other = true;
        break;
      default: other = true; break;
    }
    if (other) collect(std::string_view(marker), *pair);
    if (group == "}") group.clear();
  }
}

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
