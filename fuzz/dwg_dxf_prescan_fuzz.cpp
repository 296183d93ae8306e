// The DWG bridge reads raw DXF text before the codec does: header values, the
// pairs and the CLASS records of the CLASSES section.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf_prescan_p.h"
#include "vorn/base/verify.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto hit = vorn::dwg::find_trimmed_line(text, "$ACADVER")) {
    VORN_VERIFY(hit->offset <= size && hit->value.data() >= text.data() &&
                hit->value.data() + hit->value.size() <= text.data() + size);
  }
  if (auto classes = vorn::dwg::read_dxf_classes(text)) {
    for (const auto& dxf_class : *classes) VORN_VERIFY(dxf_class.class_number >= 500);
  }
  return 0;
}
