// The writing field stream of the shared record descriptions
// (core/record_fields.h): each field goes to the stream of the record
// being written that the reader takes it from.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "core/record_fields.h"

namespace kestrand::record_fields {

class FieldWriter {
 public:
  static constexpr bool kReading = false;

  explicit FieldWriter(DwgObjectWriter& writer) : w_(writer) {}

  DwgVersion version() const { return w_.version; }
  DwgVersionClass version_class() const { return w_.version_class; }
  bool failed() const { return false; }

  template <class I>
  void bl(const I& value) {
    w_.main().write_bit_long(static_cast<std::int32_t>(value));
  }
  template <class I>
  void bs(const I& value) {
    w_.main().write_bit_short(static_cast<std::int16_t>(value));
  }
  void bd(const double& value) { w_.main().write_bit_double(value); }
  void rd(const double& value) { w_.main().write_raw_double(value); }
  void rc(const std::uint8_t& value) { w_.main().write_raw_char(value); }
  void b(const bool& value) { w_.main().write_bit(value); }
  void t(const std::string& value) { w_.text().write_variable_text(value); }
  void bll(const std::uint64_t& value) { w_.main().write_bit_long_long(value); }
  void p3(const Vector3& value) { w_.main().write_bd_point(value.x, value.y, value.z); }
  void bd2(const std::array<double, 2>& value) { w_.main().write_2bd(value[0], value[1]); }
  void rd2(const std::array<double, 2>& value) { w_.main().write_2rd(value[0], value[1]); }
  void color(const CadColor& value) { w_.main().write_color_by_version(value); }
  void h(std::uint8_t code, const std::uint64_t& value) { w_.handles().write_handle_reference(code, value); }
  void main_h(std::uint8_t code, const std::uint64_t& value) { w_.main().write_handle_reference(code, value); }
  // A list longer than its count field holds is cut to fit.
  std::int32_t count_bl(std::size_t size) {
    const std::int32_t n = written_count(size, std::numeric_limits<std::int32_t>::max());
    w_.main().write_bit_long(n);
    return n;
  }
  std::int32_t count_bs(std::size_t size) {
    const std::int32_t n = written_count(size, std::numeric_limits<std::int16_t>::max());
    w_.main().write_bit_short(static_cast<std::int16_t>(n));
    return n;
  }

 private:
  DwgObjectWriter& w_;
};

// Writes a body through its field description (found with the stream).
template <class Body>
void write_described(DwgObjectWriter& writer, const Body& body) {
  FieldWriter stream(writer);
  visit_fields(stream, body);
}

}  // namespace kestrand::record_fields
