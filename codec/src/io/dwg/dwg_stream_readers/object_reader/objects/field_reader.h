// The reading field stream of the shared record descriptions
// (core/record_fields.h): each field is read from the record's streams
// into the value named.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/cad_color.h"
#include "core/vector3.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand::record_fields {

class FieldReader {
 public:
  static constexpr bool kReading = true;

  explicit FieldReader(MergedReader& reader) : r_(reader) {}

  DwgVersion version() const { return r_.version(); }
  DwgVersionClass version_class() const { return dwg_version_class(r_.version()); }
  bool failed() const { return r_.any_failed(); }

  template <class I>
  void bl(I& value) {
    value = static_cast<I>(r_.read_bit_long());
  }
  template <class I>
  void bs(I& value) {
    value = static_cast<I>(r_.read_bit_short());
  }
  void bd(double& value) { value = r_.read_bit_double(); }
  void rd(double& value) { value = r_.read_raw_double(); }
  void rc(std::uint8_t& value) { value = r_.read_raw_char(); }
  void b(bool& value) { value = object_reading::read_flag(r_); }
  void t(std::string& value) { value = r_.read_text(); }
  void bll(std::uint64_t& value) { value = r_.read_bit_long_long(); }
  void p3(Vector3& value) { value = object_reading::read_vector(r_); }
  void bd2(std::array<double, 2>& value) { value = r_.read_2bd(); }
  void rd2(std::array<double, 2>& value) { value = r_.read_2rd(); }
  void color(CadColor& value) { value = r_.read_color_without_names(); }
  // The reference code is the writer's: a reference reads the same whatever
  // its code.
  void h(std::uint8_t /*code*/, std::uint64_t& value) { value = r_.read_handle_reference(); }
  void main_h(std::uint8_t /*code*/, std::uint64_t& value) { value = r_.read_handle_from_main(); }
  std::int32_t count_bl(std::size_t /*size*/) { return r_.read_checked_count(); }
  std::int32_t count_bs(std::size_t /*size*/) { return r_.checked_array_count(r_.read_bit_short()); }

 private:
  MergedReader& r_;
};

// A body read through its field description (found with the stream).
template <class Body>
Body read_described(MergedReader& reader) {
  Body body;
  FieldReader stream(reader);
  visit_fields(stream, body);
  return body;
}

}  // namespace kestrand::record_fields
