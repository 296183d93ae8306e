/*
 * Refuses with a not-implemented error whatever document it is given; the parameter is ignored.
 */
#include "io/dwg/dwg_writer/placeholder_write_r12_dwg.h"

namespace kestrand {

CadResult<std::vector<std::uint8_t>> placeholder_write_r12_dwg(const CadDocument&) {
  return CadError::not_implemented("AC1009 (R12) DWG files cannot be written yet");
}

}  // namespace kestrand
