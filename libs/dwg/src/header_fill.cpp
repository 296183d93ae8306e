/*
 * Splices missing drawing settings into DXF text that is already written, working on the bytes
 * without parsing them into groups. The add function locates the end of the HEADER section, builds
 * one string of name, group code and value lines for the absent settings, and inserts it in a
 * single step. Text without the expected opening or section end is returned as it came.
 */
#include "header_fill_p.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include "vorn/base/angle_units.h"

namespace vorn::dwg {
namespace {

constexpr std::string_view kHeaderStart = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
constexpr std::string_view kEndSection = "\r\n  0\r\nENDSEC\r\n";

// The shortest positional text that reads back as the same double.
std::string positional(double value) {
  // The longest fixed form of a finite double, a tiny one with over 300 zeros after the point,
  // fits in 400 characters, so the result's error code needs no check.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

struct Variable {
  std::string_view name;
  std::string_view code;  // right-aligned in three columns
  double value;
  bool integer;
};

}  // namespace

std::vector<std::uint8_t> add_missing_header_variables(std::vector<std::uint8_t> text,
                                                       const kestrand::CadDocument& document) {
  const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
  if (!all.starts_with(kHeaderStart)) return text;
  const std::size_t end = all.find(kEndSection);
  if (end == std::string_view::npos) return text;
  // Skips the line break that ends the last header line, so the added groups start on a fresh line
  // and end right before the ENDSEC group.
  const std::size_t insert_at = end + 2;
  const std::string_view header = all.substr(0, insert_at);

  const kestrand::HeaderVariables& h = document.header;
  const Variable variables[] = {
      {"$ANGBASE", " 50", h.angbase * kDegreesPerRadian, false},
      {"$ANGDIR", " 70", static_cast<double>(h.angdir), true},
      {"$FILLETRAD", " 40", h.filletrad, false},
      {"$CHAMFERA", " 40", h.chamfera, false},
      {"$CHAMFERB", " 40", h.chamferb, false},
      {"$ELEVATION", " 40", h.elevation, false},
      {"$THICKNESS", " 40", h.thickness, false},
  };
  std::string added;
  for (const Variable& v : variables) {
    std::string present(v.name);
    // The line break makes the whole name match, not just the beginning of a longer one.
    present += "\r\n";
    if (header.find(present) != std::string_view::npos) continue;
    // Infinity and NaN have no DXF number form, so such a setting stays out.
    if (!std::isfinite(v.value)) continue;
    const std::string value = v.integer ? std::to_string(h.angdir) : positional(v.value);
    added += "  9\r\n";
    added += v.name;
    added += "\r\n";
    added += v.code;
    added += "\r\n";
    added += value;
    added += "\r\n";
  }
  if (added.empty()) return text;
  text.insert(text.begin() + static_cast<std::ptrdiff_t>(insert_at), added.begin(), added.end());
  return text;
}

}  // namespace vorn::dwg
