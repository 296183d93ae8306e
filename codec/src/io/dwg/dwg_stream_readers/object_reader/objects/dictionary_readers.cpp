// DICTIONARY, ACDBDICTIONARYWDFLT and DICTIONARYVAR bodies.
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_readers.h"

#include <algorithm>
#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "support/dictionary_names.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// Names alternate with handles; without a handle stream both come from the
// main stream in that order.
void read_entries(DictionaryBody& out, MergedReader& r, std::int32_t count) {
  // Each entry has a handle, at least a byte of the handle stream (of the main
  // stream when there is no handle stream): storage follows what it holds and
  // no entry is made once a stream has run out.
  out.entries.reserve(object_reading::handle_list_room(r, count));
  out.reference_codes.reserve(object_reading::handle_list_room(r, count));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    DictionaryEntry entry;
    entry.name = clean_entry_name(r.read_text());
    const MergedReader::CodedHandle reference = r.read_coded_handle_reference();
    entry.handle = reference.value;
    out.entries.push_back(std::move(entry));
    out.reference_codes.push_back(reference.code);
  }
}

}  // namespace

std::string clean_entry_name(std::string name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (static_cast<unsigned char>(name[i]) < 0x20) {
      name.resize(i);
      break;
    }
  }
  return name;
}

std::vector<std::string> hard_owned_entry_names(const DictionaryBody& body) {
  constexpr std::uint8_t kHardOwner = 3;
  std::vector<std::string> names;
  const std::size_t n = std::min(body.entries.size(), body.reference_codes.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (body.reference_codes[i] == kHardOwner) names.push_back(body.entries[i].name);
  }
  return names_as_set_in_turn(std::move(names));
}

void DwgObjectReader::read_dictionary(DictionaryBody& out, MergedReader& r, DwgVersionClass version_class) {
  out = {};
  const std::int32_t count = r.read_checked_count();
  if (r.version() == DwgVersion::AC1014) {
    out.hard_owner = r.read_raw_char() != 0;
  } else if (version_class >= 2) {
    out.cloning = r.read_bit_short();
    out.hard_owner = r.read_raw_char() != 0;
  }
  read_entries(out, r, count);
}

void DwgObjectReader::read_dictionary_with_default(DictionaryWithDefaultBody& out, MergedReader& r) {
  out = {};
  const std::int32_t count = r.read_checked_count();
  out.dictionary.cloning = r.read_bit_short();
  out.dictionary.hard_owner = r.read_raw_char() != 0;
  read_entries(out.dictionary, r, count);
  out.default_entry = r.read_handle_reference();
}

void DwgObjectReader::read_dictionary_var(DictionaryVarBody& out, MergedReader& r) {
  out = {};
  out.schema = r.read_raw_char();
  out.value = r.read_text();
}

}  // namespace kestrand
