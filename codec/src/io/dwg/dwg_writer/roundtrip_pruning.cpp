#include "io/dwg/dwg_writer/roundtrip_pruning.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/dwg/version_class.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

constexpr std::string_view kCellStyleMapEntry = "ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP";
constexpr std::string_view kRoundTripEntry = "ACAD_XREC_ROUNDTRIP";

struct PrunedEntry {
  std::string name;
  std::uint64_t owner = 0;
  std::uint64_t dictionary = 0;
  bool visual_style = false;
};

// A round-trip XRECORD is redundant when it has group-102 markers and every
// text marker carries the owner's prefix. A table style lets an empty marker
// through; for a visual style an empty marker keeps the record.
bool markers_all_carry(const XRecord& record, std::string_view prefix, bool visual_style) {
  bool any = false;
  for (const DataItem& item : record.items) {
    if (item.code != 102) continue;
    any = true;
    const auto* text = std::get_if<std::string>(&item.value);
    if (text == nullptr) continue;
    if (text->empty()) {
      if (visual_style) return false;
      continue;
    }
    if (!std::string_view(*text).starts_with(prefix)) return false;
  }
  return any;
}

void collect_redundant_entries(const CadDocument& document, std::uint64_t owner, bool visual_style,
                               std::vector<PrunedEntry>& out) {
  const auto dictionary_handle = document.extension_dictionary_handle(owner);
  if (!dictionary_handle) return;
  const auto* dictionary = document.objects.find_as<Dictionary>(*dictionary_handle);
  if (dictionary == nullptr) return;
  const std::string_view prefix = visual_style ? "RTVS" : "ACAD_ROUNDTRIP_PRE2007_TABLESTYLE";
  for (const DictionaryEntry& entry : dictionary->entries) {
    bool redundant = false;
    if (entry.name == kCellStyleMapEntry) {
      redundant = !visual_style && document.objects.find_as<MiscObject>(entry.handle) != nullptr;
    } else if (entry.name == kRoundTripEntry) {
      const auto* record = document.objects.find_as<XRecord>(entry.handle);
      redundant = record != nullptr && markers_all_carry(*record, prefix, visual_style);
    }
    if (redundant) out.push_back({entry.name, owner, *dictionary_handle, visual_style});
  }
}

void remove_entry(CadDocument& document, const PrunedEntry& pruned) {
  auto* dictionary = document.objects.find_mut_as<Dictionary>(pruned.dictionary);
  if (dictionary == nullptr || dictionary->entries.empty()) return;
  const auto found = std::find_if(dictionary->entries.begin(), dictionary->entries.end(), [&](const DictionaryEntry& e) {
    return vorn::equals_ignoring_ascii_case(e.name, pruned.name);
  });
  if (found == dictionary->entries.end()) return;
  const std::uint64_t target = found->handle;
  std::erase_if(dictionary->entries, [&](const DictionaryEntry& e) { return e.name == pruned.name; });
  std::erase_if(dictionary->hard_owned_names, [&](const std::string& name) { return name == pruned.name; });
  const bool now_empty = dictionary->entries.empty();
  document.objects.remove(target);
  if (!now_empty || !pruned.visual_style) return;
  document.objects.remove(pruned.dictionary);
  document.record_xdictionaries.erase(pruned.owner);
  if (auto* style = document.objects.find_mut_as<VisualStyle>(pruned.owner)) style->common.extension_dictionary.reset();
}

}  // namespace

void prune_roundtrip_records(ExportView& view) {
  const CadDocument& document = view.get();
  if (!version_at_least(document.version, DwgVersion::AC1024)) return;
  std::vector<PrunedEntry> pruned;
  // Ascending handles: the same removals, in the same order, on every run.
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    const CadObject* object = document.objects.find(handle);
    if (const auto* table_style = object->as<CadTableStyle>()) {
      if (!table_style->named_cell_styles.empty()) collect_redundant_entries(document, handle, false, pruned);
    } else if (const auto* visual_style = object->as<VisualStyle>()) {
      if (visual_style->properties.size() >= 58) collect_redundant_entries(document, handle, true, pruned);
    }
  }
  if (pruned.empty()) return;
  CadDocument& owned = view.mut();
  for (const PrunedEntry& entry : pruned) remove_entry(owned, entry);
}

}  // namespace kestrand
