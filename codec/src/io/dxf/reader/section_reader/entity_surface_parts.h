// The pieces the surface readers share: the value rules with their fixed
// fallbacks, the sixteen-value matrices, and the embedded entities (profiles,
// paths, cross sections, guides) gathered from their 90/70/1/3/310 groups.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/dwg_version.h"
#include "entities/extended_data.h"
#include "entities/modeler_entities.h"
#include "io/dxf/dxf_pair.h"
#include "io/dxf/reader/section_reader/group_values.h"

namespace kestrand::surface_reading {

// A real pair's value, else the fallback.
inline double real_or(const DxfPair& pair, double fallback = 0.0) { return pair_as_real(pair).value_or(fallback); }
// A 16-bit integer or a boolean as 0 or 1, else 0.
inline std::int16_t int16_or_zero(const DxfPair& pair) { return pair_as_int16(pair).value_or(0); }
// A 32-bit integer or a boolean as 0 or 1, else 0.
inline std::int32_t int32_or_zero(const DxfPair& pair) { return pair_as_int32(pair).value_or(0); }
// A positive 32-bit integer, a boolean as 0 or 1, else 0: never negative.
inline std::int32_t size_of(const DxfPair& pair) {
  const std::int32_t value = int32_or_zero(pair);
  return value > 0 ? value : 0;
}
// A non-zero 16-bit integer or a true boolean.
inline bool flag_of(const DxfPair& pair) { return int16_or_zero(pair) != 0; }
// The value of a boolean pair; any other pair is false.
inline bool bool_of(const DxfPair& pair) { return pair.value.as_bool().value_or(false); }

// The values of one matrix in reading order. Only the first sixteen count, so
// a file repeating the code cannot grow the list.
class MatrixValues {
 public:
  void add(const DxfPair& pair) {
    if (count_ < kEntries) values_[count_++] = real_or(pair);
  }
  // The identity overwritten in reading order, row by row: value 4r + c
  // belongs to row r, column c (stored at 4c + r), as DXF files hold the
  // translation in the fourth, eighth and twelfth values.
  ColumnMajorMatrix finish() const {
    ColumnMajorMatrix matrix = kColumnMajorIdentity;
    for (std::size_t i = 0; i < count_; ++i) matrix[(i % 4) * 4 + i / 4] = values_[i];
    return matrix;
  }

 private:
  static constexpr std::size_t kEntries = 16;
  ColumnMajorMatrix values_{};
  std::size_t count_ = 0;
};

// One embedded entity while its pairs arrive: a DWG-encoded record (type code,
// size in bits, 310 bytes) or a modeler profile (type code, then SAT lines).
struct EmbeddedGroup {
  std::int32_t type_code = 0;
  std::int32_t bit_size = 0;
  std::vector<std::uint8_t> bytes;
  std::string sat_text;

  // A group-1 SAT line: a line feed first when the text is not empty.
  void add_line(const std::string& line) {
    if (!sat_text.empty()) sat_text.push_back('\n');
    sat_text += line;
  }
  // A group-3 SAT line: appended with no separator.
  void add_continuation(const std::string& line) { sat_text += line; }
  void add_hex(const std::string& text) { append_hex_bytes(bytes, text); }
};

// The entity a group holds: a modeler profile when SAT text came (its text
// decoded and cut at the end marker, kept as REGION for type code 37, BODY
// for 39 and 3DSOLID otherwise), else the decoded DWG record. None when the
// type code or the size is 0, the bytes are short of the size, or the bits do
// not decode as an entity kind the codec models.
std::optional<SharedEmbeddedEntity> finish_embedded_group(const EmbeddedGroup& group, DwgVersion version);

// Whether the 90/70/1/3/310 pair was one of the profile's own groups, which
// Extruded and Revolved surfaces read the same way.
class ProfileGroups {
 public:
  // Extruded and Revolved hand a 70 outside the state after the type code to
  // their own handling, and 1 and 3 outside the SAT lines to the common pairs.
  bool apply(const DxfPair& pair);
  bool empty_sat() const { return group_.sat_text.empty(); }
  const EmbeddedGroup& group() const { return group_; }

 private:
  enum class State : std::uint8_t { Nothing = 0, TypeCode = 1, Size = 2, SatLines = 5 };
  EmbeddedGroup group_;
  State state_ = State::Nothing;
};

}  // namespace kestrand::surface_reading

namespace kestrand::surface_reading {

// The sweep options EXTRUDEDSURFACE and SWEPTSURFACE share: 42-49, 71,
// 11/21/31 and the booleans 290 and 292-296. Group 70 depends on the
// surface's embedded-entity state, so each kind sets `alignment_option` itself.
class SweepOptionPairs {
 public:
  // Starts the options at a scale factor of 1 and the reference vector
  // (0, 0, 1).
  explicit SweepOptionPairs(SweepOptions& options);
  bool apply(const DxfPair& pair);
  void finish();

 private:
  SweepOptions& options_;
  MatrixValues sweep_transform_;
  MatrixValues path_transform_;
  PointAccumulator reference_vector_;
};

// The pairs of a LOFTEDSURFACE's own subclass: the cross sections (90),
// guides (91) and path (92) as embedded entities, or the handles of the
// drawing's entities after the lofting type (70); the transform and options.
class LoftPairs {
 public:
  explicit LoftPairs(LoftedSurfaceData& data) : data_(data) {}
  // False for a pair the loft does not read (it goes to the common pairs).
  bool apply(const DxfPair& pair);
  // Decodes the groups and takes the entity references the codec's own
  // writer keeps in the extended data, when that record is well formed.
  void finish(const ExtendedData& extended_data, DwgVersion version);

 private:
  struct OpenedGroup {
    EmbeddedGroup group;
    std::int32_t opened_by = 90;
  };
  LoftedSurfaceData& data_;
  MatrixValues transform_;
  std::vector<OpenedGroup> groups_;
  bool awaiting_size_ = false;
  bool sat_lines_ = false;
  bool handle_list_ = false;
};

// The pairs of a SWEPTSURFACE's own subclass: the sweep entity and the path
// entity, in the DXF layout (90, 90, 310 twice) or the codec writer's layout
// (the path opened by 91), and the sweep options.
class SweepPairs {
 public:
  explicit SweepPairs(SweptSurfaceData& data);
  bool apply(const DxfPair& pair);
  void finish(DwgVersion version);

 private:
  enum class State : std::uint8_t {
    Leading = 0,
    SweepBytes = 2,
    PathTypeCode = 3,
    PathSize = 4,
    SweepSatLines = 5,
    PathSatLines = 6
  };
  void settle_leading_values();

  SweptSurfaceData& data_;
  std::vector<std::int32_t> leading_;
  EmbeddedGroup sweep_;
  EmbeddedGroup path_;
  State state_ = State::Leading;
  MatrixValues sweep_transform_;
  MatrixValues path_transform_;
  SweepOptionPairs options_;
};

}  // namespace kestrand::surface_reading
