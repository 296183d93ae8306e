#include "read_notices_p.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "vorn/base/numbers.h"
#include "vorn/base/utf8.h"
#include "vorn/dwg/protocol.h"

namespace vorn::dwg {
namespace {

// DWG object type numbers 0 to 82 and their names; empty where none.
constexpr std::array<std::string_view, 83> kTypeNames = {
    "",              "TEXT",          "ATTRIB",         "ATTDEF",         "BLOCK",          "ENDBLK",
    "SEQEND",        "INSERT",        "MINSERT",        "",               "VERTEX",         "VERTEX",
    "VERTEX",        "VERTEX",        "VERTEX",         "POLYLINE",       "POLYLINE",       "ARC",
    "CIRCLE",        "LINE",          "DIMENSION",      "DIMENSION",      "DIMENSION",      "DIMENSION",
    "DIMENSION",     "DIMENSION",     "DIMENSION",      "POINT",          "3DFACE",         "POLYLINE",
    "POLYLINE",      "SOLID",         "TRACE",          "SHAPE",          "VIEWPORT",       "ELLIPSE",
    "SPLINE",        "REGION",        "3DSOLID",        "BODY",           "RAY",            "XLINE",
    "DICTIONARY",    "OLEFRAME",      "MTEXT",          "LEADER",         "TOLERANCE",      "MLINE",
    "BLOCK_CONTROL", "BLOCK_RECORD",  "LAYER_CONTROL",  "LAYER",          "STYLE_CONTROL",  "STYLE",
    "",              "",              "LTYPE_CONTROL",  "LTYPE",          "",               "",
    "VIEW_CONTROL",  "VIEW",          "UCS_CONTROL",    "UCS",            "VPORT_CONTROL",  "VPORT",
    "APPID_CONTROL", "APPID",         "DIMSTYLE_CONTROL", "DIMSTYLE",     "VX_CONTROL",     "VX_TABLE_RECORD",
    "GROUP",         "MLINESTYLE",    "OLE2FRAME",      "",               "",               "LWPOLYLINE",
    "HATCH",         "XRECORD",       "ACDBPLACEHOLDER", "",              "LAYOUT",
};

// At most six "{} × {}" items, then "{} more types".
std::string join_items(const std::vector<std::pair<std::string, std::uint64_t>>& items) {
  std::string out;
  const std::size_t shown = std::min<std::size_t>(items.size(), 6);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("{} \u00d7 {}", items[i].first, items[i].second);
  }
  if (items.size() > 6) out += fmt::format(", {} more types", items.size() - 6);
  return out;
}

std::optional<std::int16_t> parse_type_number(std::string_view text) {
  // One optional sign, then ASCII digits only.
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  const std::optional<std::uint64_t> value = parse_uint64(digits);
  if (!value || *value > (negative ? 32768u : 32767u)) return std::nullopt;
  return static_cast<std::int16_t>(negative ? -static_cast<std::int64_t>(*value) : static_cast<std::int64_t>(*value));
}

}  // namespace

std::string record_type_label(const std::optional<std::string>& object_type) {
  if (!object_type) return "unknown";
  const std::optional<std::int16_t> number = parse_type_number(*object_type);
  if (!number) return *object_type;
  if (*number >= 0 && static_cast<std::size_t>(*number) < kTypeNames.size() && !kTypeNames[*number].empty()) {
    return std::string(kTypeNames[*number]);
  }
  return fmt::format("type {}", *number);
}

std::string unread_objects_message(const DwgReadReport& report) {
  if (report.diagnostics.empty()) return "the file's objects couldn't be read";
  std::string_view message = report.diagnostics.front().message;
  while (message.starts_with("Failsafe: ")) message.remove_prefix(10);
  return std::string(message);
}

std::string failed_record_notice(const DwgReadReport& report) {
  std::map<std::string, std::uint64_t> census;
  for (const kestrand::ReaderDiagnostic& diagnostic : report.diagnostics) {
    if (!diagnostic.handle) continue;
    ++census[record_type_label(diagnostic.record_type)];
  }
  std::vector<std::pair<std::string, std::uint64_t>> items(census.begin(), census.end());
  // Larger counts first; equal counts keep the byte order of the map.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  const std::string list = items.empty() ? std::string() : " (" + join_items(items) + ")";
  const std::uint64_t n = report.failed_record_count;
  const std::uint64_t t = report.object_record_count;
  const std::string total = t != 0 ? fmt::format(" of {}", t) : std::string();
  const bool one = n == 1;
  const char* noun = one && total.empty() ? "object record" : "object records";
  return fmt::format(
      "DWG: {}{} {} couldn't be read and {} left out{}; saving over the original file would lose {}", n, total,
      noun, one ? "was" : "were", list, one ? "it" : "them");
}

std::optional<std::string> unpreserved_object_notice(const kestrand::CadDocument& document) {
  std::map<std::string, std::uint64_t> census;
  for (const auto& [handle, object] : document.objects) {
    // Only objects kept undecoded count; a registered-class object the DXF
    // writer frames from its own data is not lost.
    if (const auto* preserved = object.as<kestrand::PreservedRecord>()) {
      if (!preserved->dxf_pairs) ++census[preserved->record_name];
    }
  }
  if (census.empty()) return std::nullopt;
  std::uint64_t total = 0;
  std::vector<std::pair<std::string, std::uint64_t>> items;
  for (const auto& [name, count] : census) {
    total = count > UINT64_MAX - total ? UINT64_MAX : total + count;
    items.emplace_back(std::string(utf8_prefix(name, 60)), count);
  }
  return fmt::format(
      "DWG: {} objects of {} were left out ({}); saving over the original file would lose them", total,
      bridge_phrase(BridgePhrase::UnkeptTypes), join_items(items));
}

}  // namespace vorn::dwg
