// Builds the streams of one object record body with the bit writer: a main
// stream, a text stream from AC1021 on (strings go to the main stream before)
// and a handle stream, and opens them as the record's merged reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_writers/bit_writer.h"

namespace kestrand::testing {

class RecordBuilder {
 public:
  explicit RecordBuilder(DwgVersion version, std::uint64_t own_handle = 0x100)
      : version_(version),
        own_handle_(own_handle),
        main(version, CodePage::windows_1252()),
        text(version, CodePage::windows_1252()),
        handles(version, CodePage::windows_1252()) {}

  DwgVersion version() const { return version_; }
  DwgVersionClass version_class() const { return dwg_version_class(version_); }
  bool has_text_stream() const { return version_class() >= 4; }

  BitWriter& strings() { return has_text_stream() ? text : main; }
  void write_text(std::string_view value) { strings().write_variable_text(value); }
  // A plain absolute handle reference (code 5: hard pointer).
  void write_handle(std::uint64_t value, std::uint8_t code = 5) { handles.write_handle_reference(code, value); }

  MergedReader reader() const {
    BitReader main_stream(make_dwg_bytes(main.to_bytes()), version_);
    std::optional<BitReader> text_stream;
    if (has_text_stream()) text_stream = BitReader(make_dwg_bytes(text.to_bytes()), version_);
    std::optional<BitReader> handle_stream = BitReader(make_dwg_bytes(handles.to_bytes()), version_);
    MergedReader r(std::move(main_stream), std::move(text_stream), std::move(handle_stream));
    r.owner_handle = own_handle_;
    return r;
  }

 private:
  DwgVersion version_;
  std::uint64_t own_handle_;

 public:
  BitWriter main;
  BitWriter text;
  BitWriter handles;
};

inline std::string version_name(DwgVersion version) {
  switch (version) {
    case DwgVersion::AC1009: return "AC1009";
    case DwgVersion::AC1012: return "AC1012";
    case DwgVersion::AC1014: return "AC1014";
    case DwgVersion::AC1015: return "AC1015";
    case DwgVersion::AC1018: return "AC1018";
    case DwgVersion::AC1021: return "AC1021";
    case DwgVersion::AC1024: return "AC1024";
    case DwgVersion::AC1027: return "AC1027";
    case DwgVersion::AC1032: return "AC1032";
    case DwgVersion::Unknown: break;
  }
  return "UNKNOWN";
}

}  // namespace kestrand::testing
