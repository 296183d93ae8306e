// ACIS SAT text: parsing into an AcisModel and writing a model back as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "entities/acis_data.h"
#include "vorn/base/result.h"

namespace kestrand {

// Why SAT text gave no model: the kind of fault and its message.
struct SatParseError {
  enum Kind : std::uint8_t {
    Empty,               // nothing but whitespace
    BadVersionLine,      // "empty header line" or "invalid version: {word}"
    MissingProductLine,  // "missing"
    MissingUnitsLine,    // "missing"
    BadRecord,           // "missing entity type in: {record}"; parse_sat drops such records
  };
  Kind kind = Empty;
  std::string message;
  std::uint64_t position = 0;  // of a BadRecord: always 0
  friend bool operator==(const SatParseError&, const SatParseError&) = default;
};

// Lenient parser: unreadable header values take defaults and records without a
// type name are dropped; fails only on empty text, a bad version line or a
// missing product or units line.
vorn::Result<AcisModel, SatParseError> parse_sat(std::string_view text);
// The header lines, every record (after reorder_acis_records) and the end marker.
std::string write_sat(const AcisModel& model);
// The number format of SAT output ("1", "0.5", "1e-006", "-0").
std::string format_sat_number(double value);
// Appends the SAT text of one value; `major` is the model's major version
// (counted strings carry the at sign from version 7 on).
void write_sat_value(std::string& out, const AcisValue& value, std::uint32_t major);
// Inserts the placeholder values that give a pre-7 record the version-7 layout.
void normalize_pre7_values(std::string_view type_name, std::vector<AcisToken>& values);
// Whether a pre-7 writer leaves out the value at `position` of a record with
// this base name (the placeholders normalize_pre7_values inserts); records
// named exactly "transform" drop their leading pointers instead.
bool left_out_pre7(std::string_view base, std::size_t position);
// The part of a type name after its last hyphen.
std::string_view acis_base_name(std::string_view type_name);

}  // namespace kestrand
