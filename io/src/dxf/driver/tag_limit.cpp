// The tag limit of one DXF import and the rewording of converter messages.
#include <cstdlib>

#include "vorn/base/utf8.h"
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
  static constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
      {"accepted by this bridge", "Vorn opens"},
      {"types this bridge can't preserve", "types Vorn doesn't keep"},
      {"this bridge writes", "Vorn writes"},
      {"accepted for DWG conversion", "Vorn converts to DWG"},
  };
  for (const auto& [from, to] : kReplacements) {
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
