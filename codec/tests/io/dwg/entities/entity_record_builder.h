// Builds the streams of one entity body with the bit writer: main data, strings
// (their own stream from AC1021 on) and handle references, and opens them as
// the MergedReader the entity readers are handed.
#pragma once

#include <optional>
#include <string_view>

#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_writers/bit_writer.h"

namespace kestrand::testing_support {

struct EntityRecordBuilder {
  explicit EntityRecordBuilder(DwgVersion v) : version(v), main(v), text(v), handles(v) {}

  DwgVersionClass version_class() const { return dwg_version_class(version); }
  bool separate_text() const { return version_at_least(version, DwgVersion::AC1021); }
  void write_text(std::string_view value) { (separate_text() ? text : main).write_variable_text(value); }
  void write_handle(std::uint64_t handle) { handles.write_handle_reference(handle < 256 ? 4 : 5, handle); }

  // The main stream ends exactly where the writing ended.
  MergedReader reader(std::uint64_t own_handle = 0x100) const {
    BitReader m(make_dwg_bytes(main.to_bytes()), version);
    m.set_end_limit(static_cast<std::int64_t>(main.bit_position()));
    std::optional<BitReader> t;
    if (separate_text()) t = BitReader(make_dwg_bytes(text.to_bytes()), version);
    MergedReader result(std::move(m), std::move(t), BitReader(make_dwg_bytes(handles.to_bytes()), version));
    result.owner_handle = own_handle;
    return result;
  }

  DwgVersion version;
  BitWriter main;
  BitWriter text;
  BitWriter handles;
};

inline std::string error_of(const MergedReader& reader) {
  const auto error = reader.first_stream_error();
  return error ? error->text() : std::string();
}

}  // namespace kestrand::testing_support
