// Section objects, coordination models (Navisworks models), position markers
// and layout print configurations: class-based entities the codec keeps as
// data. The record decoder stores each record with the common entity data
// (and turns a position marker's MTEXT body into its MText entity).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cad_color.h"
#include "core/vector3.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h"

namespace kestrand {

struct SectionObjectRecord {
  std::string name;                         // 1
  std::vector<Vector3> vertices;            // 92, 11
  std::vector<Vector3> back_line_vertices;  // 93, 12
  Vector3 vertical_direction;               // 10
  double top_height = 0.0;                  // 40
  double bottom_height = 0.0;               // 41
  std::uint64_t settings = 0;               // 360
  CadColor indicator_color;                 // 62
  std::uint32_t state = 0;                  // 90
  std::uint32_t flags = 0;                  // 91
  std::int16_t indicator_transparency = 0;  // 70
  friend bool operator==(const SectionObjectRecord&, const SectionObjectRecord&) = default;
};

struct CoordinationModelRecord {
  std::array<double, 16> transform{};  // 40 each, in read order
  double last_real = 0.0;              // 40
  std::uint64_t definition = 0;        // 340
  std::int16_t version = 0;            // 70
  friend bool operator==(const CoordinationModelRecord&, const CoordinationModelRecord&) = default;
};

struct PositionMarkerRecord {
  std::string notes;            // 1
  Vector3 position;             // 10
  double scale = 0.0;           // 40
  double landing_gap = 0.0;     // 40, second
  std::uint32_t marker_type = 0;  // 90
  bool frame_text = false;      // 290
  bool has_mtext = false;       // 290, second
  std::uint8_t text_alignment = 0;  // 280
  std::optional<MTextRecord> mtext;
};

// The decoder fills the raw record, the handle bits and the source version.
struct LayoutPrintConfigRecord {
  std::optional<std::vector<std::uint8_t>> raw_record;
  std::uint64_t handle_bits = 0;
  std::int16_t short_a = 0;
  std::int16_t short_93 = 0;  // 93
  std::uint8_t source_version = 255;
  friend bool operator==(const LayoutPrintConfigRecord&, const LayoutPrintConfigRecord&) = default;
};

}  // namespace kestrand
