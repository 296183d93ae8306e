// Feeds arbitrary bytes to the codec's ACIS readers: the SAT text form and the
// SAB binary form, and writes back what they accept (the writers must take
// every model a reader produces).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "support/acis_sab.h"
#include "support/acis_sat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto model = kestrand::parse_sat(text); model.ok()) {
    (void)kestrand::write_sat(model.value()).size();
    (void)kestrand::write_sab(model.value()).size();
  }
  const std::vector<std::uint8_t> bytes(data, data + size);
  if (auto read = kestrand::parse_sab(bytes); read.ok()) (void)kestrand::write_sab(read->model).size();
  return 0;
}
