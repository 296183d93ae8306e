// Removal of DGN line-style components that no line-style definition reaches.
#include <fmt/format.h>

#include <unordered_map>
#include <unordered_set>

#include "document_steps_p.h"

namespace vorn::dwg {

// Finds the components in use by walking outward from the definitions, then removes the rest
// together with the dictionary entries that name them. Returns a notice when something was
// removed; with no components or no orphans the document stays unchanged and the result is none.
std::optional<std::string> purge_orphan_line_style_components(kestrand::CadDocument& document) {
  std::vector<std::uint64_t> roots;
  std::unordered_map<std::uint64_t, const std::vector<std::uint64_t>*> components;
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    const auto* style = document.objects.find_as<kestrand::LinetypeStyleObject>(handle);
    if (style == nullptr) continue;
    if (style->sub_kind == 0) {
      // A definition names the component it starts from.
      roots.push_back(style->definition_handle != 0 || style->references.empty() ? style->definition_handle
                                                                                 : style->references.front());
    } else if (style->sub_kind == 1) {
      // These pointers lead into the objects' own reference lists, so they hold only while no
      // object is removed.
      components.emplace(handle, &style->references);
    }
  }
  if (components.empty()) return std::nullopt;
  std::unordered_set<std::uint64_t> reached;
  while (!roots.empty()) {
    const std::uint64_t handle = roots.back();
    roots.pop_back();
    const auto found = components.find(handle);
    // Handles that are no component are skipped, and the insert succeeds once per handle, so
    // components that refer to each other in a ring still end the walk.
    if (found == components.end() || !reached.insert(handle).second) continue;
    roots.insert(roots.end(), found->second->begin(), found->second->end());
  }
  std::unordered_set<std::uint64_t> orphans;
  for (const auto& [handle, references] : components) {
    if (!reached.contains(handle)) orphans.insert(handle);
  }
  if (orphans.empty()) return std::nullopt;
  // The map is emptied before the first removal because its pointers would otherwise outlive the
  // objects they lead into.
  components.clear();
  for (const std::uint64_t handle : orphans) {
    document.objects.remove(handle);
    document.object_side_table.erase(handle);
  }
  // Dictionaries are cleaned after the removal so that no entry is left naming a handle that is
  // gone.
  document.objects.for_each_mut([&orphans](std::uint64_t, kestrand::CadObject& object) {
    auto* dictionary = object.as<kestrand::Dictionary>();
    if (dictionary == nullptr) return;
    std::erase_if(dictionary->entries,
                  [&orphans](const kestrand::DictionaryEntry& entry) { return orphans.contains(entry.handle); });
  });
  const std::size_t u = orphans.size();
  return fmt::format("DWG: {} DGN line style component{} that no line style definition uses {} left out", u,
                     u == 1 ? "" : "s", u == 1 ? "was" : "were");
}

}  // namespace vorn::dwg
