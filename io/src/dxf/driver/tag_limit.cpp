// The tag limit of one DXF import and the rewording of converter messages:
// the phrases by which the DWG bridge names itself become the viewer's own.
#include <cstdlib>

#include "vorn/base/utf8.h"
#include "vorn/dwg/protocol.h"
#include "vorn/dxf/reader.h"
#include "vorn/io/open.h"

namespace vorn::io {

std::uint64_t max_dxf_tags() {
  // Read afresh on every import; the value must be UTF-8 to count.
  if (const char* value = std::getenv("VORN_MAX_DXF_TAGS")) {
    if (utf8_is_valid(value)) {
      if (auto limit = dxf::parse_dxf_tag_limit(value)) return *limit;
    }
  }
  return dxf::dxf_tag_limit_from_env();
}

std::string reword_converter_message(std::string text) {
  // The viewer's wording of each phrase by which the bridge names itself.
  const auto viewer_phrase = [](dwg::BridgePhrase phrase) -> std::string_view {
    switch (phrase) {
      case dwg::BridgePhrase::AcceptedInput:
        return "Vorn opens";
      case dwg::BridgePhrase::UnkeptTypes:
        return "types Vorn doesn't keep";
      case dwg::BridgePhrase::WrittenVersions:
        return "Vorn writes";
      case dwg::BridgePhrase::AcceptedDxfInput:
        return "Vorn converts to DWG";
    }
    return {};
  };
  for (const dwg::BridgePhrase phrase : dwg::kBridgePhrases) {
    const std::string_view from = dwg::bridge_phrase(phrase);
    const std::string_view to = viewer_phrase(phrase);
    std::string out;
    std::size_t pos = 0;
    while (true) {
      const std::size_t hit = text.find(from, pos);
      if (hit == std::string::npos) break;
      out.append(text, pos, hit - pos);
      out.append(to);
      pos = hit + from.size();
    }
    if (pos == 0) continue;
    out.append(text, pos, std::string::npos);
    text = std::move(out);
  }
  return text;
}

std::vector<std::string> reword_converter_warnings(std::vector<std::string> texts) {
  for (std::string& t : texts) t = reword_converter_message(std::move(t));
  return texts;
}

}  // namespace vorn::io
