#include "vorn/pdf/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vorn::pdf {

void append_number_text(std::string& out, double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  // PDF readers handle reals up to about ±3.4e38; drawings stay far below.
  if (v > 1e9) v = 1e9;
  if (v < -1e9) v = -1e9;
  // Clamped so the text always fits the buffer (longer ones failed and wrote unset bytes).
  decimals = std::clamp(decimals, 0, 20);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  char* end = r.ptr;
  char* dot = nullptr;
  for (char* p = buf; p < end; ++p) {
    if (*p == '.') dot = p;
  }
  if (dot) {
    while (end > dot + 1 && end[-1] == '0') --end;
    if (end == dot + 1) end = dot;
  }
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  if (text == "-0") text = "0";
  out.append(text);
}

}  // namespace vorn::pdf
