#include "dxf/entities/converted_hatches_p.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace vorn::io {
namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr double kPi = 3.14159265358979323846;

// A decimal floating-point number with an optional sign, or one of the words
// inf, infinity and nan in any case; the whole text must be used.
std::optional<double> parse_decimal(std::string_view text) { return parse_real(text, RealSyntax{.words = true}); }

// The shortest text that reads back as the same double, in positional
// notation ("90", "28.64788975654116", "-0").
void append_plain_number(std::vector<std::uint8_t>& out, double value) {
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc{}) return;  // cannot happen for finite values: 309 digits at most
  out.insert(out.end(), buffer, end);
}

}  // namespace

std::vector<std::uint8_t> fix_converted_hatches(std::vector<std::uint8_t> text) {
  const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
  if (all.size() > 17 && all.starts_with(kBinarySentinel)) return text;
  if (all.size() < 5 || all.find("HATCH") == std::string_view::npos) return text;

  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  bool in_hatch = false;
  bool elliptic_edge = false;
  bool rewritten = false;
  std::size_t pos = 0;
  auto copy = [&](std::size_t from, std::size_t to) {
    out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to));
  };

  while (pos < all.size()) {
    const std::size_t code_end = all.find('\n', pos);
    if (code_end == std::string_view::npos || code_end + 1 == all.size()) {
      copy(pos, all.size());
      break;
    }
    const std::size_t value_start = code_end + 1;
    const std::size_t lf = all.find('\n', value_start);
    const std::size_t value_end = lf == std::string_view::npos ? all.size() : lf + 1;
    const std::string_view code_line = all.substr(pos, code_end - pos);
    const std::string_view value_line = all.substr(value_start, value_end - value_start);
    const std::string_view code = trim_ascii_space(code_line);
    const std::string_view value = trim_ascii_space(value_line);

    bool candidate = false;
    if (code == "0") {
      in_hatch = value == "HATCH";
      elliptic_edge = false;
    } else if (in_hatch) {
      if (code == "72") elliptic_edge = value == "3";
      else if (code == "92" || code == "97") elliptic_edge = false;
      else if ((code == "50" || code == "51") && elliptic_edge) candidate = true;
    }

    std::optional<double> degrees;
    if (candidate && utf8_is_valid(value)) {
      if (const auto radians = parse_decimal(value); radians && std::isfinite(*radians)) {
        // Times 180, then divided by pi: the factor 180/pi gives other last
        // digits for some values (0.1 gives 5.729577951308233) and overflows later.
        degrees = *radians * 180.0 / kPi;
        // Radians near the largest double overflow; such a value stays as written.
        if (!std::isfinite(*degrees)) degrees.reset();
      }
    }
    if (degrees) {
      copy(pos, value_start);
      append_plain_number(out, *degrees);
      const std::string_view rest = trim_ascii_space_end(value_line);
      copy(value_start + rest.size(), value_end);
      rewritten = true;
    } else {
      copy(pos, value_end);
    }
    pos = value_end;
  }

  if (!rewritten) return text;
  return out;
}

}  // namespace vorn::io
