/*
 * Looks up and edits dictionary names by linear scans that ignore ASCII case, and keeps the handle
 * pairs of a sort table up to date. The name set in names_as_set_in_turn folds case like the scans
 * do, so its single pass agrees with repeated set_name_flag calls. set_sort_handle is the one
 * function here with state between calls: the caller passes the same table and index each time.
 */
#include "support/dictionary_names.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vorn/base/text.h"

namespace kestrand {

bool is_acad_field_name(std::string_view name) { return vorn::equals_ignoring_ascii_case(name, "ACAD_FIELD"); }

// An entry that stores handle 0 still counts as found; only a missing name gives none.
std::optional<std::uint64_t> lookup_handle_by_name(const Dictionary& dictionary, std::string_view name) {
  for (const DictionaryEntry& entry : dictionary.entries) {
    if (vorn::equals_ignoring_ascii_case(entry.name, name)) return entry.handle;
  }
  return std::nullopt;
}

bool contains_name_ignoring_case(const Dictionary& dictionary, std::string_view name) {
  for (const std::string& owned : dictionary.hard_owned_names) {
    if (vorn::equals_ignoring_ascii_case(owned, name)) return true;
  }
  return false;
}

// An existing name moves to the end and takes the new spelling. The name must not view a string of
// this list, because the erase moves or destroys those strings before the append reads it.
void set_name_flag(Dictionary& dictionary, std::string_view name, bool flag) {
  std::erase_if(dictionary.hard_owned_names,
                [name](const std::string& owned) { return vorn::equals_ignoring_ascii_case(owned, name); });
  if (flag) dictionary.hard_owned_names.emplace_back(name);
}

// For A, b, a the walk from the back records positions 2 and 1 and drops the first A; reading them
// in reverse gives b, a.
std::vector<std::string> names_as_set_in_turn(std::vector<std::string> names) {
  // The set views the names in place, so none is moved until the walk is done.
  std::unordered_set<std::string_view, vorn::AsciiCaseInsensitiveHash, vorn::AsciiCaseInsensitiveEqual> seen;
  seen.reserve(names.size());
  std::vector<std::size_t> last;
  // From the back, so that each name keeps its last spelling and place.
  for (std::size_t i = names.size(); i-- > 0;) {
    if (seen.insert(names[i]).second) last.push_back(i);
  }
  std::vector<std::string> kept;
  kept.reserve(last.size());
  for (std::size_t k = last.size(); k-- > 0;) kept.push_back(std::move(names[last[k]]));
  return kept;
}

// Only the sizes are compared, so an index of equal size must already describe this table's pairs.
std::optional<std::uint64_t> set_sort_handle(SortEntsTable& table, SortEntryIndex& index, std::uint64_t entity,
                                             std::uint64_t sort) {
  if (index.size() != table.entries.size()) {
    index.clear();
    // If an entity occurs twice in the pairs, emplace keeps its first position.
    for (std::size_t at = 0; at < table.entries.size(); ++at) index.emplace(table.entries[at].first, at);
  }
  // The position stored for a new entity is the one the pair appended below will take.
  const auto [it, fresh] = index.emplace(entity, table.entries.size());
  if (!fresh) return std::exchange(table.entries[it->second].second, sort);
  table.entries.emplace_back(entity, sort);
  return std::nullopt;
}

}  // namespace kestrand
