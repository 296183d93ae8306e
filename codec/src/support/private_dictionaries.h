// Extension dictionaries the codec adds its own records to: the named-entry
// test and removal, and the private dictionary a record must own alone before
// entries are added, made by a deep copy of a shared one (with everything it
// owns, under new handles).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/cad_document.h"
#include "objects/handle_remap.h"

namespace kestrand {

// Source handle -> handle of its copy, for one deep copy.
using CloneMemo = HandleMap;

inline constexpr int kMaxCloneDepth = 128;

// Which records name each extension dictionary and which dictionaries list
// each handle, for a run of private-dictionary steps on one document: the
// sharing test of private_extension_dictionary and the listing test of
// remove_dictionary_entry then look at the few candidates of a handle instead
// of scanning every entity and object per call. Built on first use. The
// answers stay those of the scans as long as every key written after that
// (an object inserted, replaced or changed, an entity's extension dictionary
// set, a record_xdictionaries entry set) is reported with `changed`; the
// steps here report their own writes. Candidates are checked against the
// document when asked, so removals need no report.
class DictionaryUseIndex {
 public:
  // Whether a record other than `record` names the dictionary.
  bool shared(const CadDocument& document, std::uint64_t record, std::uint64_t dictionary);
  // Whether a dictionary other than `self` has an entry naming the handle.
  bool listed_elsewhere(const CadDocument& document, std::uint64_t self, std::uint64_t target);
  void changed(const CadDocument& document, std::uint64_t key);

 private:
  enum class Via : std::uint8_t { Entity, Object, RecordMap };
  struct Holder {
    std::uint64_t key;  // entity position, object key or record_xdictionaries key
    Via via;
  };
  void build(const CadDocument& document);
  void add_holder(std::uint64_t dictionary, Holder holder);
  void index_object(const CadDocument& document, std::uint64_t key);
  bool holds(const CadDocument& document, const Holder& holder, std::uint64_t dictionary,
             std::uint64_t& record_key) const;

  bool m_built = false;
  std::size_t m_entity_count = 0;
  std::unordered_map<std::uint64_t, std::vector<Holder>> m_holders;
  // Entity handle -> positions in document.entities.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_entity_positions;
  // Handle field -> keys of the dictionaries stored under another key with it.
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> m_dictionaries_by_field;
  // Handle -> keys of the dictionaries whose entries name it.
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> m_listed_by;
};

// Whether the dictionary under the handle has an entry of that name (same
// length, ASCII letters folded).
bool dictionary_contains_name(const CadDocument& document, std::optional<std::uint64_t> dictionary,
                              std::string_view name);

// Removes every entry of that name and the name from the hard-owned names;
// the record the first such entry named is removed from the object map too
// when it is an XRECORD this dictionary owns that no other entry of it and no
// other dictionary lists.
// With `uses`, the other dictionaries are found through it.
void remove_dictionary_entry(CadDocument& document, Dictionary& dictionary, std::string_view name,
                             DictionaryUseIndex* uses = nullptr);

// A dictionary the record may own alone: the one under `extension_dictionary`
// unchanged when no other record names it and the record owns it; else a
// deep copy under a new handle; else (none, or not a dictionary) a new empty
// one. The result is not stored; copies of owned records already are. With
// `uses`, the sharing test goes through it and the copies are reported to it.
Dictionary private_extension_dictionary(CadDocument& document, std::uint64_t record,
                                        std::optional<std::uint64_t> extension_dictionary,
                                        DictionaryUseIndex* uses = nullptr);

// Copies the record under `source` and everything it owns (dictionaries,
// XRECORDs, dictionary variables, fields, field lists) under new handles;
// none when something in it cannot be copied or the chain is deeper than 128.
std::optional<std::uint64_t> clone_owned_object(CadDocument& document, std::uint64_t source, std::uint64_t new_owner,
                                                CloneMemo& memo, int depth);

// Copies the owned targets of a dictionary copy's entries and points the
// entries at the copies; the hard-owned names end up listing exactly the
// copied entries.
void clone_dictionary_entries(CadDocument& document, Dictionary& copy, std::uint64_t source_dictionary,
                              CloneMemo& memo, int depth);

}  // namespace kestrand
