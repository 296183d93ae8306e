// MLINESTYLE element linetypes and class gathering.
#include "support/dwg_list_helpers.h"

#include "vorn/base/text.h"

namespace kestrand {

// Yields one output per element in the same order, so an unresolved linetype never drops an
// element.
std::vector<MLineStyleElementLinetype> mline_style_element_linetypes(
    const std::vector<MLineStyleElementReference>& elements, const std::vector<std::string>& linetype_names,
    const std::unordered_map<std::uint64_t, std::string>& names_by_handle, bool handles_are_references) {
  std::vector<MLineStyleElementLinetype> out;
  out.reserve(elements.size());
  for (const MLineStyleElementReference& element : elements) {
    // This name stays when the handle is not in the map or the index lies past the list: with
    // three names, index 5 leaves it in place.
    std::string name = "BYLAYER";
    if (handles_are_references) {
      const auto it = names_by_handle.find(element.linetype);
      if (it != names_by_handle.end()) name = it->second;
    } else if (element.linetype == 0x7FFF) {
      // 0x7FFF is tested before the range check, so it never selects an entry of the name list.
      name = "ByLayer";
    } else if (element.linetype < linetype_names.size()) {
      name = linetype_names[static_cast<std::size_t>(element.linetype)];
    }
    out.push_back({std::move(name), element.offset, element.color});
  }
  return out;
}

std::vector<DxfClass> gather_class_records(const std::vector<std::string_view>& names,
                                           const ClassCollection& classes) {
  std::vector<DxfClass> out;
  std::unordered_set<std::string> seen;
  for (const std::string_view name : names) {
    const DxfClass* found = find_class(classes, name);
    if (found == nullptr) continue;
    // The key comes from the record found, not from the name looked up, so two names that lead to
    // one class give one record.
    std::string key = vorn::ascii_uppercase(found->dxf_name);
    if (!seen.insert(std::move(key)).second) continue;
    // A copy, so the result does not depend on the lifetime of the class collection.
    out.push_back(*found);
  }
  return out;
}

}  // namespace kestrand
