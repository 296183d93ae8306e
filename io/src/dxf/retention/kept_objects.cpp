// Which OBJECTS records are kept: a record is kept when its chain of owners
// leads to a named-object dictionary entry the program does not model itself,
// to the extension dictionary of a surviving record (through entries other
// than the ones the program reads itself), or directly to an unmodelled entity.
#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "dxf/retention/retention_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

constexpr std::array<std::string_view, 4> kModelledExtensionEntries = {
    "ACDBCONTEXTDATAMANAGER", "ACAD_LAYERSTATES", "ACAD_DIMASSOC", "ACAD_SORTENTS"};

constexpr std::array<std::string_view, 9> kModelledRootEntries = {
    "ACAD_GROUP",    "ACAD_LAYOUT",     "ACAD_SCALELIST",    "ACAD_MLINESTYLE",   "ACAD_TABLESTYLE",
    "ACAD_IMAGE_DICT", "ACAD_IMAGE_VARS", "ACAD_MLEADERSTYLE", "ACAD_PLOTSTYLENAME"};

std::string entry_key(std::string_view name) { return ascii_uppercase(trim_unicode_space(name)); }

bool is_modelled_extension_entry(std::string_view name) {
  const std::string key = entry_key(name);
  if (key.empty()) return false;
  return std::find(kModelledExtensionEntries.begin(), kModelledExtensionEntries.end(), key) !=
         kModelledExtensionEntries.end();
}

// An entry of the named-object dictionary that the program owns or rebuilds.
bool is_modelled_root_entry(std::string_view name) {
  const std::string key = entry_key(name);
  if (key.compare(0, 4, "VORN") == 0 || key.compare(0, 8, "TOLVERIN") == 0) return true;
  return std::find(kModelledRootEntries.begin(), kModelledRootEntries.end(), key) != kModelledRootEntries.end();
}

// The record's links, from the ones read once when there are, else read into `scratch`.
const RecordLinks& links_of(const KeepInputs& in, std::size_t position, RecordLinks& scratch) {
  if (in.links.size() == in.objects.size()) return in.links[position];
  scratch = scan_record_links(in.objects[position].tags);
  return scratch;
}

const std::size_t* position_of(const HandleKinds& kinds, const HandleKey& key) {
  auto it = kinds.positions.find(key);
  return it == kinds.positions.end() ? nullptr : &it->second;
}

// The handles a dictionary files under names the program reads itself, by
// the dictionary's position: read once per dictionary, so its many children
// each make a look-up instead of reading all its entries again.
using ModelledEntryHandles = std::unordered_map<std::size_t, std::unordered_set<HandleKey>>;

const std::unordered_set<HandleKey>& modelled_entry_handles(ModelledEntryHandles& memo, const KeepInputs& in,
                                                             std::size_t position) {
  auto [it, added] = memo.try_emplace(position);
  if (added) {
    for (DictionaryEntry& e : record_links::dictionary_entries(in.objects[position].tags))
      if (is_modelled_extension_entry(e.name)) it->second.insert(std::move(e.handle));
  }
  return it->second;
}

// The answer for one start position, walking the chain of owners upward.
bool walk_chain(ExtensionDictionaryMemo& memo, ModelledEntryHandles& modelled, const KeepInputs& in,
                const KeptPositions& previous, KeptPositions& result, std::vector<std::size_t>& chain,
                std::size_t start) {
  const std::size_t n = in.objects.size();
  const HandleKinds& kinds = in.kinds;
  std::size_t c = start;
  for (;;) {
    if (auto found = result.find(c); found != result.end()) return found->second;
    if (std::find(chain.begin(), chain.end(), c) != chain.end()) return false;  // a cycle
    if (chain.size() >= kMaxOwnerChain) return false;
    chain.push_back(c);
    if (c >= n) return false;
    RecordLinks scratch;
    const RecordLinks& links = links_of(in, c, scratch);
    if (!links.handle) return false;

    HandleKey parent;
    if (links.owner && *links.owner != HandleKey(doc::Handle{0})) {
      parent = *links.owner;
    } else {
      auto owners = kinds.hard_owners.find(*links.handle);
      if (owners == kinds.hard_owners.end() || owners->second.empty()) return false;
      parent = owners->second.front();
      for (const HandleKey& candidate : owners->second) {
        const std::size_t* p = position_of(kinds, candidate);
        if (p == nullptr) continue;
        auto was = previous.find(*p);
        if (was != previous.end() && was->second) {
          parent = candidate;
          break;
        }
      }
    }

    const std::size_t* own = position_of(kinds, *links.handle);
    if (own == nullptr || *own != c) return false;

    if (kinds.named_dictionary && parent == *kinds.named_dictionary) {
      auto entry = kinds.named_entries.find(*links.handle);
      if (entry == kinds.named_entries.end()) return false;
      return !is_modelled_root_entry(entry->second);
    }

    if (const std::size_t* p = position_of(kinds, parent)) {
      if (*p < n && is_kept_extension_dictionary(memo, in, *p) &&
          modelled_entry_handles(modelled, in, *p).contains(*links.handle)) {
        return false;
      }
      c = *p;
      continue;
    }

    if (is_kept_extension_dictionary(memo, in, c)) {
      const auto entries = record_links::dictionary_entries(in.objects[c].tags);
      return std::any_of(entries.begin(), entries.end(),
                         [](const DictionaryEntry& e) { return !is_modelled_extension_entry(e.name); });
    }
    const bool* unmodelled = kinds.entities.find(parent);
    return unmodelled != nullptr && *unmodelled;
  }
}

bool has_shared_children(const HandleKinds& kinds) {
  return std::any_of(kinds.hard_owners.begin(), kinds.hard_owners.end(),
                     [](const auto& entry) { return entry.second.size() >= 2; });
}

}  // namespace

bool is_kept_extension_dictionary(ExtensionDictionaryMemo& memo, const KeepInputs& in, std::size_t position) {
  if (auto it = memo.find(position); it != memo.end()) return it->second;
  bool answer = false;
  if (position < in.objects.size()) {
    RecordLinks scratch;
    const RecordLinks& links = links_of(in, position, scratch);
    if (links.handle && links.owner && in.kinds.positions.count(*links.owner) == 0) {
      auto xdict = in.kinds.extension_dictionaries.find(*links.owner);
      if (xdict != in.kinds.extension_dictionaries.end() && xdict->second == *links.handle)
        answer = in.kinds.entities.count(*links.owner) != 0 || in.kinds.records.count(*links.owner) != 0;
    }
  }
  memo.emplace(position, answer);
  return answer;
}

KeptPositions seed_with_kept(const KeptPositions& previous) {
  KeptPositions seeded;
  for (const auto& [position, kept] : previous)
    if (kept) seeded.emplace_hint(seeded.end(), position, true);
  return seeded;
}

KeptPositions keep_pass(ExtensionDictionaryMemo& memo, ModelledEntryHandles& modelled, const KeepInputs& in,
                        const KeptPositions& previous) {
  KeptPositions result = seed_with_kept(previous);
  std::vector<std::size_t> chain;
  chain.reserve(kMaxOwnerChain);
  for (std::size_t s = 0; s < in.objects.size(); ++s) {
    chain.clear();
    const bool decision = walk_chain(memo, modelled, in, previous, result, chain, s);
    for (std::size_t p : chain) result.insert_or_assign(p, decision);
  }
  return result;
}

// One pass on its own: the names read from the dictionaries live for this pass
// only (decide_kept_objects keeps them across its passes).
KeptPositions keep_pass(ExtensionDictionaryMemo& memo, const KeepInputs& in, const KeptPositions& previous) {
  ModelledEntryHandles modelled;
  return keep_pass(memo, modelled, in, previous);
}

KeptPositions decide_kept_objects(const KeepInputs& given) {
  KeepInputs in{given.objects, given.kinds};
  in.links.reserve(in.objects.size());
  for (const SectionRecord& record : in.objects) in.links.push_back(scan_record_links(record.tags));
  ExtensionDictionaryMemo memo;
  ModelledEntryHandles modelled;
  KeptPositions result = keep_pass(memo, modelled, in, {});
  if (!has_shared_children(in.kinds)) return result;
  for (int i = 0; i < kMaxRepeatedKeepPasses; ++i) {
    KeptPositions next = keep_pass(memo, modelled, in, result);
    const bool settled = next == result;
    result = std::move(next);
    if (settled) break;
  }
  return result;
}

}  // namespace vorn::io
