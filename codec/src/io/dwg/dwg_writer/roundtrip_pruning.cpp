#include "io/dwg/dwg_writer/roundtrip_pruning.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// What a removal of one name from one dictionary leaves for the next removal
// of the same name there: the entries of the exact name are gone, so it finds
// the first entry left that matches ignoring case (none: nothing).
struct SettledName {
  std::string name;
  std::optional<std::uint64_t> next_target;
};
using SettledNames = std::unordered_map<std::uint64_t, std::vector<SettledName>>;  // by dictionary

void remove_entry(CadDocument& document, const PrunedEntry& pruned, SettledNames& settled) {
  auto* dictionary = document.objects.find_mut_as<Dictionary>(pruned.dictionary);
  if (dictionary == nullptr || dictionary->entries.empty()) return;
  const auto matches = [&](const DictionaryEntry& e) { return vorn::equals_ignoring_ascii_case(e.name, pruned.name); };
  // A dictionary shared by many owners, or one that repeats a name, is asked
  // for the same name again: that removal takes the target the first left,
  // without another scan of the entries. Only two names are ever removed, so
  // a dictionary's list holds two at most.
  std::vector<SettledName>& names = settled[pruned.dictionary];
  for (const SettledName& done : names) {
    if (done.name != pruned.name) continue;
    // Its entries stay as they are and none is left empty, so only the
    // target goes.
    if (done.next_target) document.objects.remove(*done.next_target);
    return;
  }
  const auto found = std::find_if(dictionary->entries.begin(), dictionary->entries.end(), matches);
  if (found == dictionary->entries.end()) {
    names.push_back({pruned.name, std::nullopt});
    return;
  }
  const std::uint64_t target = found->handle;
  std::erase_if(dictionary->entries, [&](const DictionaryEntry& e) { return e.name == pruned.name; });
  std::erase_if(dictionary->hard_owned_names, [&](const std::string& name) { return name == pruned.name; });
  const auto next = std::find_if(dictionary->entries.begin(), dictionary->entries.end(), matches);
  names.push_back(
      {pruned.name, next == dictionary->entries.end() ? std::nullopt : std::optional<std::uint64_t>(next->handle)});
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
  SettledNames settled;
  for (const PrunedEntry& entry : pruned) remove_entry(owned, entry, settled);
}

}  // namespace kestrand
