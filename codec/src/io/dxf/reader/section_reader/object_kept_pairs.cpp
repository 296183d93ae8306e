// Class names, kept group values and the generic pair collection of objects.
#include "io/dxf/reader/section_reader/object_kept_pairs.h"

#include <algorithm>
#include <array>
#include <utility>

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "vorn/base/group_codes.h"
#include "vorn/base/text.h"

namespace kestrand {

// Keeps object pairs as typed values under the subclass marker they were found in.
// collect_object_pairs walks one record, puts the common groups into their own fields and converts
// the other pairs one by one. Values can then be taken out by marker and code, and what is left
// becomes a list of data items, which is how read_quiet_class_object builds a custom object.
// read_unknown_object takes a separate path: it keeps the plain text of each pair and tracks no
// marker. The class name lookup gives the default marker of a collected record.
std::string_view class_name_of_type_name(std::string_view type_name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kNames = {{
      {"WALL", "PtDbWall"},
      {"MCSDBOBJECT", "mcsDbObject"},
      {"NOTEPOSITION", "mcsDbObjectNotePosition"},
      {"LSDEFINITION", "AcDbLSDefinition"},
      {"NPOCOLLECTION", "AcDbImpNonPersistentObjectsCollection"},
      {"SPDSLEVELMARK", "mcsDbObjectLevelMark"},
      {"MCDBCONTAINER2", "McDbContainer2"},
      {"XREFPANELOBJECT", "ExAcXREFPanelObject"},
      {"EXACXREFPANELOBJECT", "ExAcXREFPanelObject"},
      {"SPDSRELATIONMARK", "mcsDbObjectRelationMark"},
      {"LSPOINTCOMPONENT", "AcDbLSPointComponent"},
      {"LSSYMBOLCOMPONENT", "AcDbLSSymbolComponent"},
      {"LSINTERNALCOMPONENT", "AcDbLSInternalComponent"},
      {"LSCOMPOUNDCOMPONENT", "AcDbLSCompoundComponent"},
      {"LSSTROKEPATTERNCOMPONENT", "AcDbLSStrokePatternComponent"},
      {"ACAD_PROXY_ENTITY_WRAPPER", "AcDbProxyEntityWrapper"},
      {"ACAD_PROXY_OBJECT_WRAPPER", "AcDbProxyObjectWrapper"},
      {"AEC_REFEDIT_STATUS_TRACKER", "AecDbRefEditStatusTracker"},
  }};
  const std::string upper = vorn::ascii_uppercase(type_name);
  for (const auto& [name, class_name] : kNames) {
    if (name == upper) return class_name;
  }
  return "AcDbObject";
}

UnknownGroupValue unknown_group_value_from_pair(std::string_view subclass, const DxfPair& pair) {
  UnknownGroupValue kept;
  // The copy is needed: the walker passes a view of its own marker string, which changes at the
  // next 100 pair.
  kept.subclass = std::string(subclass);
  kept.code = pair.code;
  // A pair whose value is not an integer counts as 0 for the integer kinds below instead of
  // failing the record.
  const std::int64_t integer = pair.value.is_int() ? pair.value.integer : 0;
  // The group code alone picks the stored type, which readers of the kept value can then rely on.
  // Handles and binary data are parsed from the pair's text, the numeric kinds from its parsed
  // value, and a kind without a case keeps the text.
  switch (vorn::group_value_kind(pair.code)) {
    case GroupValueKind::Bool: kept.value = pair.value.is_bool() && pair.value.detail != 0; break;
    case GroupValueKind::Int8: kept.value = static_cast<std::uint8_t>(integer); break;
    case GroupValueKind::Int16: kept.value = static_cast<std::int16_t>(integer); break;
    case GroupValueKind::Int32: kept.value = static_cast<std::int32_t>(integer); break;
    case GroupValueKind::Int64: kept.value = integer; break;
    case GroupValueKind::Double: kept.value = pair.value.as_double().value_or(0.0); break;
    case GroupValueKind::Handle: kept.value = HandleValue{parse_hex_u64(pair.text)}; break;
    case GroupValueKind::Binary: {
      std::vector<std::uint8_t> bytes;
      append_hex_bytes(bytes, pair.text);
      kept.value = std::move(bytes);
      break;
    }
    default: kept.value = pair.text; break;
  }
  return kept;
}

CadResult<GenericObjectData> collect_object_pairs(DxfPairStream& stream, std::string_view type_name) {
  GenericObjectData data;
  data.type_name = std::string(type_name);
  data.default_marker = std::string(class_name_of_type_name(type_name));
  // The walker calls this for each pair it does not use itself, so the kept pairs stay in file
  // order. A read error leaves the function here, and the partly filled data is discarded.
  ObjectCommonRx common = KESTRAND_TRY(walk_object_common_pairs(stream, [&](std::string_view marker, const DxfPair& pair) {
    data.pairs.push_back(unknown_group_value_from_pair(marker, pair));
  }));
  data.handle = common.handle;
  data.owner_handle = common.owner;
  data.reactors = std::move(common.reactors);
  data.xdictionary = common.extension_dictionary;
  return data;
}

std::optional<DataItem::Value> take_group_value(std::vector<UnknownGroupValue>& pairs, std::string_view marker,
                                                std::int32_t code) {
  const auto found = std::find_if(pairs.begin(), pairs.end(), [&](const UnknownGroupValue& v) {
    return v.code == code && v.subclass == marker;
  });
  if (found == pairs.end()) return std::nullopt;
  // The value must be moved out before the erase, which destroys the element and invalidates the
  // iterator. The remaining pairs keep their order.
  DataItem::Value value = std::move(found->value);
  pairs.erase(found);
  return value;
}

std::vector<DataItem::Value> drain_group_values(std::vector<UnknownGroupValue>& pairs, std::string_view marker,
                                                std::int32_t code) {
  std::vector<DataItem::Value> taken;
  // One pass splits the list in two, both in file order, which avoids shifting the tail for each
  // match as repeated erases would.
  std::vector<UnknownGroupValue> rest;
  rest.reserve(pairs.size());
  for (UnknownGroupValue& v : pairs) {
    if (v.code == code && v.subclass == marker) taken.push_back(std::move(v.value));
    else rest.push_back(std::move(v));
  }
  pairs = std::move(rest);
  return taken;
}

std::vector<DataItem> kept_values_as_items(std::vector<UnknownGroupValue> pairs, std::string_view initial_marker) {
  std::vector<DataItem> items;
  items.reserve(pairs.size());
  std::string marker(initial_marker);
  for (UnknownGroupValue& v : pairs) {
    // With an empty initial marker, values under A, A, B become 100 A, value, value, 100 B, value.
    // A first value already under the initial marker gets no 100 item.
    if (v.subclass != marker) {
      marker = v.subclass;
      items.push_back(DataItem{100, marker});
    }
    items.push_back(DataItem{v.code, std::move(v.value)});
  }
  return items;
}

bool is_quiet_unknown_class(std::string_view type_name) {
  static constexpr std::array<std::string_view, 6> kQuiet = {
      "NPOCOLLECTION",   "MCDBCONTAINER2",           "XREFPANELOBJECT",
      "EXACXREFPANELOBJECT", "ACAD_PROXY_OBJECT_WRAPPER", "AEC_REFEDIT_STATUS_TRACKER"};
  // The list is in upper case, so this makes the test ignore ASCII case.
  const std::string upper = vorn::ascii_uppercase(type_name);
  return std::find(kQuiet.begin(), kQuiet.end(), upper) != kQuiet.end();
}

CadResult<CustomObject> read_quiet_class_object(DxfPairStream& stream, std::string_view type_name) {
  GenericObjectData data = KESTRAND_TRY(collect_object_pairs(stream, type_name));
  CustomObject object;
  object.common.handle = data.handle;
  object.common.owner = data.owner_handle;
  object.common.reactors = std::move(data.reactors);
  object.common.extension_dictionary = data.xdictionary;
  object.class_name = std::move(data.type_name);
  // Starting from an empty marker puts a 100 item before the first value that has a marker, while
  // values met before any 100 pair come first without one.
  object.items = kept_values_as_items(std::move(data.pairs), "");
  return object;
}

CadResult<UnknownObjectRecord> read_unknown_object(DxfPairStream& stream) {
  UnknownObjectRecord record;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return record;
    // A 5 pair is never kept in the list, even when its text is not a valid handle; the handle
    // then stays as it was.
    if (pair->code == 5) {
      if (const auto h = strict_handle(*pair)) record.handle = *h;
      continue;
    }
    // While the owner is 0, a 330 is consumed here even if it is invalid or zero, and the next 330
    // gets a try. Once an owner is set, later 330 pairs are kept like any others.
    if (pair->code == 330 && record.owner == 0) {
      record.owner = strict_handle(*pair).value_or(0);
      continue;
    }
    record.pairs.emplace_back(pair->code, std::move(pair->text));
  }
}

}  // namespace kestrand
