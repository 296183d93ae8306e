// Value helpers of the R12 (AC1009) entity writer: points, angles, strings and
// table indexes from DXF group pairs appended to a record buffer, the sample
// points that stand in for curves R12 cannot hold, and the column records of a
// block lookup action.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "core/code_page.h"
#include "core/vector3.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {

// One DXF group pair of the R12 entity writer.
struct R12Pair {
  std::int32_t code = 0;
  std::string value;
};
// The pairs of one record in order; the push operations append one typed value
// as its DXF text.
struct R12PairList : std::vector<R12Pair> {
  using std::vector<R12Pair>::vector;

  void push_string(std::int32_t code, std::string text);
  // Group code 6 with the bytes of the name.
  void push_linetype_name(std::string_view bytes);
  // The shortest decimal text reading back to the value, without exponent.
  void push_double(std::int32_t code, double value);
  void push_byte(std::int32_t code, std::uint8_t value);
  void push_i32(std::int32_t code, std::int32_t value);
  void push_i16(std::int32_t code, std::int16_t value);
};

// The R12 record being written and the output code page.
struct R12RecordBuffer {
  std::vector<std::uint8_t> bytes;
  CodePage code_page;
};

// Appends the angle of the code (degrees in the pair) in radians; 0 when
// missing or invalid.
void r12_group_real(R12RecordBuffer& buffer, const R12PairList& pairs, std::int32_t code);
// Appends the reals of c and c + 10, and of c + 20 when asked (default 1.0 for 210).
void r12_group_real_or(R12RecordBuffer& buffer, const R12PairList& pairs, std::int32_t code, bool with_z);
CadResult<void> r12_write_string(R12RecordBuffer& buffer, std::string_view text);
CadResult<void> r12_write_table_index(R12RecordBuffer& buffer, std::uint16_t index);
void fold_arc_points(double a0, double a1, std::uint32_t count, const Vector3& centre, const Vector3& u,
                     const Vector3& v, std::uint32_t first, std::uint32_t last, std::vector<Vector3>& out);
void fold_arc_points_f64(double a0, double a1, std::uint32_t count, double cx, double cy, double radius,
                         std::uint32_t first, std::uint32_t last, std::vector<std::pair<double, double>>& out);
// One column record of a block lookup action per index below `count`, from
// the value texts of the groups 305, 304, 94, 95, 96, 282 and 281 (the lists in
// that order); a list too short for an index gives the empty text.
void fold_group_pairs(const std::array<std::vector<std::string_view>, 7>& lists, std::size_t count,
                      std::vector<LookupColumn>& out);

}  // namespace kestrand
