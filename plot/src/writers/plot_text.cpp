/*
 * Tidies text for plotting: it trims and cuts UTF-8 strings, reads lengths into millimetres and
 * makes link addresses printable ASCII. The length and address readers trim first and return
 * nothing, not a default, when the input is empty or refused.
 */
#include "vorn/plot/plot_text.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "vorn/base/utf8.h"
#include "vorn/color/text.h"

namespace vorn::plot {

std::string trim_str(std::string_view text) { return std::string(color::trim_unicode_space(text)); }

std::string take_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
    char32_t c;
    const std::size_t len = utf8_decode_at(text, pos, c);
    pos += len ? len : 1;  // a stray byte counts as one character
  }
  return std::string(text.substr(0, pos));
}

std::optional<double> parse_length_mm(std::string_view text) {
  std::string_view s = color::trim_unicode_space(text);
  bool inches = false;
  if (s.ends_with("mm")) {
    s.remove_suffix(2);
  } else if (s.ends_with("inch")) {
    s.remove_suffix(4);
    inches = true;
  } else if (s.ends_with("in")) {
    s.remove_suffix(2);
    inches = true;
  } else if (s.ends_with('"')) {
    s.remove_suffix(1);
    inches = true;
  }
  s = color::trim_unicode_space(s);
  // from_chars accepts no leading plus sign, so it is dropped by hand.
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double value = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // Refuses leftover text, as in `12x`, and the `inf` and `nan` that from_chars accepts.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  // `1.5in` gives 1.5 * 25.4 = 38.1.
  return inches ? value * 25.4 : value;
}

std::optional<std::string> clean_link_address(std::string_view address) {
  const std::string_view s = color::trim_unicode_space(address);
  if (s.empty() || s.size() > kMaxLinkAddressBytes) return std::nullopt;
  const std::string scheme = color::ascii_lower(s.substr(0, s.find(':')));
  if (scheme == "data" || scheme == "vbscript" || scheme == "javascript") return std::nullopt;
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= '!' && b <= '~') {
      out += ch;
    } else {
      // A space becomes %20; a percent sign already present passes unchanged, so existing escapes
      // are not doubled.
      out += fmt::format("%{:02X}", b);
    }
  }
  return out;
}

}  // namespace vorn::plot
