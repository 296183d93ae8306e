// ACIS SAB binary data: reading into an AcisModel and writing a model back.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cad_error.h"
#include "entities/acis_data.h"
#include "vorn/base/result.h"

namespace kestrand {

struct SabReadResult {
  AcisModel model;
  std::size_t end_position = 0;  // just after the last byte read
};

// Why SAB data gave no model.
struct SabReadError {
  enum Kind : std::uint8_t {
    Truncated,       // a value, length or payload runs past the end of the data
    NotSab,          // the header text is missing
    UnexpectedType,  // a type byte not allowed where it stands
    InvalidText,     // a header string or a type-name part is not valid UTF-8
  };
  Kind kind = Truncated;
  std::uint8_t type = 0;      // of an UnexpectedType: the byte (0 at the end of the data)
  std::size_t position = 0;   // of an UnexpectedType: where the byte stands
  friend bool operator==(const SabReadError&, const SabReadError&) = default;
};

// The model and the position just after the last byte read (after the end
// marker's name, or the end of the data), or why the bytes gave none.
vorn::Result<SabReadResult, SabReadError> parse_sab(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> write_sab(const AcisModel& model);

}  // namespace kestrand
