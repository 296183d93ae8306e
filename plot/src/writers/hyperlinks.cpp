#include "vorn/plot/hyperlinks.h"

#include "vorn/color/text.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {

std::optional<HyperlinkPair> entity_hyperlink(const doc::Entity& entity) {
  const auto& groups = entity.common.xdata;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code != 1001 || !color::ascii_iequals(color::trim_unicode_space(groups[i].text), "PE_URL")) continue;
    for (std::size_t k = i + 1; k < groups.size() && groups[k].code != 1001; ++k) {
      if (groups[k].code != 1000) continue;
      const std::string_view address = color::trim_unicode_space(groups[k].text);
      if (address.empty() || address.size() > kMaxLinkAddressBytes) return std::nullopt;
      return HyperlinkPair{entity.handle, std::string(address)};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vorn::plot
