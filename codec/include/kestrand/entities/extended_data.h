// Extended entity data: the typed items one registered application attaches to
// an entity or object, the per-application record and the ordered list of
// records, with the look-up and merge operations the readers and writers use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrand/core/rare_vector.h"
#include "kestrand/core/vector3.h"

namespace kestrand {

struct ExtendedDataItem {
  enum class Kind : std::uint16_t {
    String = 0,             // 1000
    ControlString = 1,      // 1002, "{" or "}"
    LayerName = 2,          // 1003
    Binary = 3,             // 1004
    Handle = 4,             // 1005
    Point = 5,              // 1010
    WorldPosition = 6,      // 1011
    WorldDisplacement = 7,  // 1012
    WorldDirection = 8,     // 1013
    Real = 9,               // 1040
    Distance = 10,          // 1041
    ScaleFactor = 11,       // 1042
    Int16 = 12,             // 1070
    Int32 = 13,             // 1071
  };

  Kind kind = Kind::String;
  std::string text;                 // String, ControlString, LayerName
  std::vector<std::uint8_t> bytes;  // Binary
  std::uint64_t handle = 0;         // Handle
  Vector3 point;                    // Point .. WorldDirection
  double real = 0.0;                // Real, Distance, ScaleFactor
  std::int32_t integer = 0;         // Int16, Int32

  static ExtendedDataItem string(std::string value) { return with_text(Kind::String, std::move(value)); }
  static ExtendedDataItem control(std::string value) { return with_text(Kind::ControlString, std::move(value)); }
  static ExtendedDataItem open_brace() { return control("{"); }
  static ExtendedDataItem close_brace() { return control("}"); }
  static ExtendedDataItem layer_name(std::string value) { return with_text(Kind::LayerName, std::move(value)); }
  static ExtendedDataItem binary(std::vector<std::uint8_t> value) {
    ExtendedDataItem item;
    item.kind = Kind::Binary;
    item.bytes = std::move(value);
    return item;
  }
  static ExtendedDataItem handle_value(std::uint64_t value) {
    ExtendedDataItem item;
    item.kind = Kind::Handle;
    item.handle = value;
    return item;
  }
  static ExtendedDataItem point_of(Kind kind, const Vector3& value) {
    ExtendedDataItem item;
    item.kind = kind;
    item.point = value;
    return item;
  }
  static ExtendedDataItem point_value(const Vector3& value) { return point_of(Kind::Point, value); }
  static ExtendedDataItem real_of(Kind kind, double value) {
    ExtendedDataItem item;
    item.kind = kind;
    item.real = value;
    return item;
  }
  static ExtendedDataItem real_value(double value) { return real_of(Kind::Real, value); }
  static ExtendedDataItem int16(std::int16_t value) {
    ExtendedDataItem item;
    item.kind = Kind::Int16;
    item.integer = value;
    return item;
  }
  static ExtendedDataItem int32(std::int32_t value) {
    ExtendedDataItem item;
    item.kind = Kind::Int32;
    item.integer = value;
    return item;
  }

  bool is_text() const { return kind <= Kind::LayerName; }
  bool is_point() const { return kind >= Kind::Point && kind <= Kind::WorldDirection; }
  bool is_real() const { return kind >= Kind::Real && kind <= Kind::ScaleFactor; }
  bool is_control(std::string_view brace) const { return kind == Kind::ControlString && text == brace; }
  // The DXF group code of the item (of the x value for the point kinds).
  std::int32_t dxf_group() const;

  // Same kind and equal payload; reals compare by floating equality, so an item
  // holding NaN equals nothing.
  friend bool operator==(const ExtendedDataItem& a, const ExtendedDataItem& b);

 private:
  static ExtendedDataItem with_text(Kind kind, std::string value) {
    ExtendedDataItem item;
    item.kind = kind;
    item.text = std::move(value);
    return item;
  }
};

struct ExtendedDataRecord {
  std::string application;
  std::vector<ExtendedDataItem> items;

  ExtendedDataRecord() = default;
  explicit ExtendedDataRecord(std::string name) : application(std::move(name)) {}
  ExtendedDataRecord(std::string name, std::vector<ExtendedDataItem> values)
      : application(std::move(name)), items(std::move(values)) {}

  friend bool operator==(const ExtendedDataRecord&, const ExtendedDataRecord&) = default;
};

// A DWG extended-data group kept as read (application handle and item bytes), so
// that a DWG writer can write it back unchanged when the text encodings match.
struct RawExtendedDataBlock {
  std::uint64_t application_handle = 0;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const RawExtendedDataBlock&, const RawExtendedDataBlock&) = default;
};

// Most entities and objects carry none, so both lists cost a pointer while
// empty.
class ExtendedData {
 public:
  RareVector<ExtendedDataRecord> records;
  RareVector<RawExtendedDataBlock> raw_blocks;

  bool empty() const { return records.empty(); }
  std::size_t size() const { return records.size(); }
  auto begin() const { return records.begin(); }
  auto end() const { return records.end(); }
  auto begin() { return records.begin(); }
  auto end() { return records.end(); }

  void push_record(ExtendedDataRecord record) { records.push_back(std::move(record)); }
  // The first record of that application (names compared byte for byte).
  const ExtendedDataRecord* find_app(std::string_view name) const;
  ExtendedDataRecord* find_app(std::string_view name);
  std::optional<ExtendedDataRecord> remove_app(std::string_view name);
  // Replaces the first record of the same application in place, or appends.
  void set_app(ExtendedDataRecord record);
  // Merges the record's items into the application's record, which then ends up
  // last in the list (group form when the second item is "{", plain otherwise).
  void upsert_group(const ExtendedDataRecord& record);

  friend bool operator==(const ExtendedData&, const ExtendedData&) = default;
};

}  // namespace kestrand
