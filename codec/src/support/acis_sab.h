// ACIS SAB binary data: reading into an AcisModel and writing a model back.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cad_error.h"
#include "entities/acis_data.h"

namespace kestrand {

struct SabReadResult {
  AcisModel model;
  std::size_t end_position = 0;  // just after the last byte read
};

CadResult<SabReadResult> parse_sab_with_position(const std::vector<std::uint8_t>& bytes);
CadResult<AcisModel> parse_sab(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> write_sab(const AcisModel& model);

}  // namespace kestrand
