// Feeds arbitrary text to the decoders of the JSON payloads the program keeps
// in its drawings (annotation, constraints, layer states, plot styles,
// dimension overrides, array parameters, table styles, cells and extras). The
// first byte picks the decoder so that every one gets the whole corpus.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf/payloads/anno_payload_p.h"
#include "dxf/payloads/constraints_payload_p.h"
#include "dxf/payloads/layer_states_payload_p.h"
#include "dxf/payloads/override_payload_p.h"
#include "dxf/payloads/payload_json_p.h"
#include "dxf/payloads/plot_styles_payload_p.h"
#include "dxf/payloads/table_payloads_p.h"

namespace io = vorn::io;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 9) {
    case 0:
      (void)io::parse_anno_payload(text).has_value();
      break;
    case 1:
      (void)io::parse_constraints_payload(text).has_value();
      break;
    case 2:
      (void)io::parse_layer_states_payload(text).has_value();
      break;
    case 3:
      (void)io::parse_plot_styles_payload(text).has_value();
      break;
    case 4:
      (void)io::OverridePayload::from_json(text).ok();
      break;
    case 5:
      (void)io::array_params_from_json(text).ok();
      break;
    case 6:
      (void)io::cell_styles_payload_from_json(text).ok();
      break;
    case 7:
      (void)io::table_cells_payload_from_json(text).ok();
      break;
    case 8:
      (void)io::table_extra_from_json(text).ok();
      break;
  }
  return 0;
}
