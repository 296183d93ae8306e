// The records of class-based objects the codec keeps as extended objects
// (paths of camera animations, data links and data tables), read by class
// name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/vector3.h"

namespace kestrand {

struct MotionPath {
  std::int32_t class_version = 0;  // 90
  std::uint64_t camera_path = 0;   // 340
  std::uint64_t target_path = 0;   // 340
  std::uint64_t view = 0;          // 340
  std::int16_t frame_count = 0;    // 90
  std::int16_t frame_rate = 0;     // 90
  bool corner_deceleration = false;
  friend bool operator==(const MotionPath&, const MotionPath&) = default;
};

struct CurvePath {
  std::int32_t class_version = 0;  // 90
  std::uint64_t curve = 0;         // 340
  friend bool operator==(const CurvePath&, const CurvePath&) = default;
};

struct PointPath {
  std::int16_t class_version = 0;  // 90
  Vector3 point;                   // 10
  friend bool operator==(const PointPath&, const PointPath&) = default;
};

struct DataLinkCustomItem {
  std::string text;       // 304
  std::uint64_t handle = 0;  // 330
  friend bool operator==(const DataLinkCustomItem&, const DataLinkCustomItem&) = default;
};

struct DataLinkRecord {
  std::string adapter;            // 1
  std::string description;        // 300
  std::string tooltip;            // 301
  std::string connection;         // 302
  std::array<std::int32_t, 3> options{};       // 90, 91, 92
  std::array<std::int16_t, 8> update_time{};   // 170-177
  std::int32_t update_status = 0;              // 93
  std::string update_status_text;              // 304
  std::vector<DataLinkCustomItem> custom_data;
  std::uint64_t owner = 0;  // 360
  friend bool operator==(const DataLinkRecord&, const DataLinkRecord&) = default;
};

// One cell: only the slot of the column's value type is set.
struct DataTableCell {
  std::int32_t integer = 0;     // 93, type 1
  double real = 0.0;            // 40, type 2
  std::string text;             // 3, type 3
  Vector3 point;                // 10, type 4
  std::uint64_t handle = 0;     // 331, type 5
  friend bool operator==(const DataTableCell&, const DataTableCell&) = default;
};

struct DataTableColumnBody {
  std::int32_t value_type = 1;  // 92, 1 to 5
  std::string name;             // 2
  std::vector<DataTableCell> cells;
  friend bool operator==(const DataTableColumnBody&, const DataTableColumnBody&) = default;
};

struct DataTableBody {
  std::int16_t flags = 0;      // 70
  std::int32_t row_count = 0;  // 91
  std::string name;            // 1
  std::vector<DataTableColumnBody> columns;
  friend bool operator==(const DataTableBody&, const DataTableBody&) = default;
};

// The members read so far, after an empty first member.
using ExtendedObjectBody = std::variant<std::monostate, MotionPath, CurvePath, PointPath, DataTableBody, DataLinkRecord>;

}  // namespace kestrand
