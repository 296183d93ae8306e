// DICTIONARY and ACDBDICTIONARYWDFLT: named entries (a 3 name, then its 350
// or 360 handle) in file order, with the names whose targets a DICTIONARY
// owns hard.
#include <optional>
#include <string>
#include <vector>

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_readers.h"
#include "io/dxf/reader/section_reader/common_pairs.h"
#include "io/dxf/reader/section_reader/xdata_reader.h"
#include "support/dictionary_names.h"

namespace kestrand {

// Walks the pairs of one object and stores the result under its own handle. A 3 name waits in
// pending until a 350 or 360 handle completes it, so a name and its handle need not be adjacent.
// An error from any KESTRAND_TRY returns before store_object, so no half-read dictionary is
// stored.
CadResult<void> read_dictionary(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  Dictionary dictionary;
  std::optional<std::string> pending;
  // Every name set as hard-owned, in order; folded into the set of names once
  // the pairs are read, so a long dictionary is not rescanned per entry.
  std::vector<std::string> hard_names;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      // A second 3 with no handle between them replaces the waiting name, and the first name then
      // gets no entry.
      case 3: pending = pair->text; break;
      case 5:
        if (const auto h = strict_handle(*pair)) dictionary.common.handle = *h;
        break;
      case 330:
        if (const auto h = strict_handle(*pair)) dictionary.common.owner = *h;
        break;
      case 102: {
        // Groups go to their own readers so that a 330 or 360 inside one is not taken here as the
        // owner or as an entry.
        const std::string_view text = trim_white_space(pair->text);
        if (text == "{ACAD_XDICTIONARY") {
          dictionary.common.extension_dictionary = KESTRAND_TRY(read_xdictionary_group(stream));
        } else if (text == "{ACAD_REACTORS") {
          dictionary.common.reactors = KESTRAND_TRY(read_reactors_group(stream));
        } else if (!text.empty() && text.front() == '{') {
          KESTRAND_TRY(skip_group_block(stream));
        }
        break;
      }
      // The flag counts from this point on: a 350 entry is tested against the value in force when
      // it is read, so a 280 that follows it has no effect on it. A value that cannot be read
      // leaves the flag as it was.
      case 280:
        if (const auto v = pair_as_int16(*pair)) dictionary.hard_owner = *v != 0 ? 1 : 0;
        break;
      case 281:
        if (const auto v = pair_as_int16(*pair)) dictionary.cloning = *v;
        break;
      case 350:
      case 360: {
        // Without a waiting name the handle has nothing to belong to and is dropped.
        if (!pending) break;
        const auto h = strict_handle(*pair);
        // A 360 is hard whatever the flag says. A 350 becomes hard through a nonzero 280 or
        // through its name alone.
        if (h && (pair->code == 360 || dictionary.hard_owner != 0 || is_acad_field_name(*pending))) {
          // The name is copied here because the entry below moves it out of pending.
          hard_names.push_back(*pending);
        }
        if (h) dictionary.entries.push_back(DictionaryEntry{std::move(*pending), *h});
        // Moving the string out leaves the optional engaged, so it has to be cleared by hand. This
        // also discards the name when its handle did not parse.
        pending.reset();
        break;
      }
      default: break;
    }
  }
  dictionary.hard_owned_names = names_as_set_in_turn(std::move(hard_names));
  const std::uint64_t handle = dictionary.common.handle;
  store_object(context, handle, std::move(dictionary));
  return {};
}

// Pairs names with handles as read_dictionary does, but treats 350 and 360 alike and keeps no list
// of hard-owned names.
CadResult<void> read_dictionary_with_default(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  DictionaryWithDefault dictionary;
  std::optional<std::string> pending;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 3: pending = pair->text; break;
      case 5:
        if (const auto h = strict_handle(*pair)) dictionary.common.handle = *h;
        break;
      case 330:
        if (const auto h = strict_handle(*pair)) dictionary.common.owner = *h;
        break;
      case 280: {
        const auto v = pair_as_int16(*pair);
        // Unlike in read_dictionary, a 280 that cannot be read sets the flag to 0 instead of
        // leaving it alone.
        dictionary.hard_owner = v && *v != 0 ? 1 : 0;
        break;
      }
      case 281:
        if (const auto v = pair_as_int16(*pair)) dictionary.cloning = *v;
        break;
      case 340:
        // The first nonzero 340 wins, and one that arrives while a name still waits for its handle
        // is ignored.
        if (!pending && dictionary.default_entry == 0) {
          if (const auto h = strict_handle(*pair)) dictionary.default_entry = *h;
        }
        break;
      case 350:
      case 360:
        if (!pending) break;
        if (const auto h = strict_handle(*pair)) dictionary.entries.push_back(DictionaryEntry{std::move(*pending), *h});
        pending.reset();
        break;
      default: break;
    }
  }
  const std::uint64_t handle = dictionary.common.handle;
  store_object(context, handle, std::move(dictionary));
  return {};
}

}  // namespace kestrand
