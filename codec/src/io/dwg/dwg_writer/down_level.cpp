#include "io/dwg/dwg_writer/down_level.h"

#include <vector>

#include "io/dwg/version_class.h"

namespace kestrand {

void prepare_down_level_objects(CadDocument& document) {
  const DwgVersion target = document.version;
  const bool drops_table_styles = !version_at_least(target, DwgVersion::AC1018);
  const bool knows_mleader_styles =
      version_at_least(target, DwgVersion::AC1018) && find_class(document.classes, "MLEADERSTYLE") != nullptr;
  const bool drops_mleader_styles = !version_at_least(target, DwgVersion::AC1021) && !knows_mleader_styles;
  if (document.objects.empty()) return;
  Dictionary* root = document.objects.find_mut_as<Dictionary>(document.header.named_objects_dictionary);
  if (root == nullptr) return;
  std::vector<std::uint64_t> removed;
  std::vector<DictionaryEntry> kept;
  kept.reserve(root->entries.size());
  for (DictionaryEntry& entry : root->entries) {
    const bool drop = (drops_table_styles && entry.name == "ACAD_TABLESTYLE") ||
                      (drops_mleader_styles && entry.name == "ACAD_MLEADERSTYLE");
    if (drop) {
      removed.push_back(entry.handle);
    } else {
      kept.push_back(std::move(entry));
    }
  }
  root->entries = std::move(kept);
  for (const std::uint64_t handle : removed) {
    std::optional<CadObject> object = document.objects.remove(handle);
    if (!object) continue;
    if (const Dictionary* listed = object->as<Dictionary>()) {
      for (const DictionaryEntry& entry : listed->entries) document.objects.remove(entry.handle);
    }
  }
}

}  // namespace kestrand
