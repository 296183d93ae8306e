// What the tests that compare a written DXF with the DXF twin saved beside a
// sample DWG share: one group, line trimming and value agreement.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace kestrand::twin_test {

struct TwinGroup {
  int code = 0;
  std::string value;
};

// A record's values by group code, each code's values in record order.
using TwinValues = std::map<int, std::vector<std::string>>;

inline TwinValues twin_values(const std::vector<TwinGroup>& groups) {
  TwinValues out;
  for (const TwinGroup& g : groups) out[g.code].push_back(g.value);
  return out;
}

// A code or value line without its line end and padding.
inline std::string twin_trim(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Texts agree, or numbers within a relative 1e-9.
inline bool twin_same(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double x = std::strtod(a.c_str(), &end_a);
  const double y = std::strtod(b.c_str(), &end_b);
  if (a.empty() || b.empty() || *end_a != '\0' || *end_b != '\0') return false;
  return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
}

}  // namespace kestrand::twin_test
