/*
 * Answers three small questions for the DWG writer from its arguments and fixed tables, keeping no
 * state between calls.
 */
#include "entities/dwg_writer_lookups.h"

#include <array>
#include <utility>

#include "document/cad_document.h"
#include "vorn/base/text.h"

namespace kestrand {

std::string_view dwg_version_text(DwgVersion version) {
  static constexpr std::array<std::string_view, 10> kTexts = {
      "Unknown", "AC1009", "AC1012", "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
  const auto index = static_cast<std::size_t>(version);
  // The enum value is the array index, so the texts must stay in enum order; a value of 10 or more
  // reads "Unknown".
  return index < kTexts.size() ? kTexts[index] : kTexts[0];
}

bool object_kind_filter(std::string_view entry_name, std::uint64_t entry_handle,
                        const std::function<bool(std::uint64_t)>& writes_object) {
  static constexpr std::string_view kBuiltByWriter[] = {"ACAD_COLOR",       "ACAD_LAYOUT",       "ACAD_MATERIAL",
                                                        "ACAD_VISUALSTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"};
  for (std::string_view name : kBuiltByWriter) {
    if (entry_name == name) return false;
  }
  if (entry_handle == 0) return false;
  // Calling an empty std::function would throw, so a missing predicate rejects the entry instead.
  return writes_object && writes_object(entry_handle);
}

std::optional<DxfClass> find_class_definition(std::vector<std::string> candidates, std::span<const DxfClass> classes) {
  // Classes form the outer loop, so their order decides: classes A, B with candidates B, A return
  // A.
  for (const DxfClass& definition : classes) {
    for (const std::string& candidate : candidates) {
      if (vorn::equals_ignoring_ascii_case(definition.dxf_name, candidate)) return definition;
    }
  }
  return std::nullopt;
}

}  // namespace kestrand
