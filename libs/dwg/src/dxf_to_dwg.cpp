/*
 * Converts DXF text to DWG bytes and counts the records that had to be left out. dxf_to_dwg first
 * lets prepare_dxf_text raise the declared version if a floor asks for it, then scans the raw text
 * for class names, class records and field formats, and only then runs the codec's reader.
 * convert_read_document settles the release, has prepare_document adjust the document to it and
 * calls the writer. The scans come from the same text the reader gets, and a LeftOutTally gathers
 * counts by record name from both the preparation and the writer.
 */
#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "dxf_prescan_p.h"
#include "dxf_to_dwg_p.h"
#include "proxy_classes_p.h"
#include "record_bits_p.h"
#include "kestrand/core/code_page.h"
#include "kestrand/io/dwg/dwg_writer.h"
#include "kestrand/io/dwg/version_info.h"
#include "kestrand/io/dxf/dxf_reader.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/dwg/protocol.h"

namespace vorn::dwg {
namespace {

using kestrand::CadDocument;
using kestrand::DwgVersion;

constexpr std::string_view kBinaryDxf = "AutoCAD Binary DXF";

std::string oversize_dxf_message(std::uint64_t size, std::string_view form) {
  // `form` goes straight behind the size, so it needs its own leading space, as in " as UTF-8".
  return "DXF: the input is " + format_megabytes(size) + std::string(form) + ", larger than the " +
         format_megabytes(kMaxDxfInputBytes) + " " + std::string(bridge_phrase(BridgePhrase::AcceptedDxfInput));
}

bool all_ascii(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
  // the cast.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text the floor's version name goes into, or none when the raise is abandoned.
std::optional<std::string> raised_text(std::string_view input, std::uint8_t floor) {
  if (input.starts_with(kBinaryDxf)) return std::nullopt;
  const auto version = find_trimmed_line(input, "$ACADVER");
  if (!version || !utf8_is_valid(version->value)) return std::nullopt;
  std::uint8_t declared = kestrand::parse_dwg_version(version->value);
  // An unknown version name counts as older than any real release, so the floor replaces it.
  if (declared == 255) declared = 0;
  // The version is only ever raised; a file already at or above the floor stays as it is.
  if (declared >= floor) return std::nullopt;
  // The text the name goes into: the input itself, or its decoding into UTF-8;
  // the input is copied only once: into the new text, or into its decoding.
  std::string decoded_text;
  bool decoded_from_page = false;
  std::string_view base = input;
  // Text of AC1021 and later is read as UTF-8, so raising the version alone would make code-page
  // bytes unreadable. Pure ASCII input, or a floor below AC1021, needs no decoding.
  if (!all_ascii(input) && floor >= static_cast<std::uint8_t>(DwgVersion::AC1021)) {
    const auto code_page_line = find_trimmed_line(input, "$DWGCODEPAGE");
    if (!code_page_line || !utf8_is_valid(code_page_line->value)) return std::nullopt;
    const std::optional<kestrand::CodePage> code_page = kestrand::code_page_from_name(code_page_line->value);
    if (!code_page) {
      // Without a known page there is nothing to decode by; the raise goes on only if the bytes
      // are valid UTF-8 already.
      if (!utf8_is_valid(input)) return std::nullopt;
    } else {
      // The whole text in the named page: a leading byte-order mark is not taken as one.
      kestrand::DecodedText decoded = kestrand::decode_code_page_text_no_bom(*code_page, input);
      // Giving up the raise keeps the input as it came, instead of carrying damaged characters
      // into the new text.
      if (decoded.had_errors) return std::nullopt;
      decoded_text = std::move(decoded.text);
      decoded_from_page = true;
      base = decoded_text;
    }
  }
  // The value is looked up again because decoding can move it: a one-byte character ahead of it
  // may take two or more bytes in UTF-8.
  const auto again = find_trimmed_line(base, "$ACADVER");
  if (!again || again->offset + again->value.size() > base.size()) return std::nullopt;
  const std::string_view name = kestrand::dwg_version_name(static_cast<DwgVersion>(floor));
  // A decoded text is already this call's own copy: the name goes into it in
  // place, so that a large input is not held three times over.
  if (decoded_from_page) {
    decoded_text.replace(again->offset, again->value.size(), name);
    return std::optional<std::string>(std::move(decoded_text));
  }
  std::string out;
  out.reserve(base.size() + name.size());
  out.append(base.substr(0, again->offset));
  out.append(name);
  out.append(base.substr(again->offset + again->value.size()));
  return out;
}

bool is_proxy_entity(const kestrand::CadEntity& entity) {
  const auto* extended = entity.get_if<kestrand::ExtendedEntity>();
  return extended != nullptr && std::holds_alternative<kestrand::ExtendedProxyEntity>(extended->payload);
}

void add_count(LeftOutTally& tally, const std::string& name, std::uint64_t count) {
  // A zero count makes no entry, so census_to_notices never lists a name with nothing left out.
  if (count == 0) return;
  std::uint64_t& slot = tally[name];
  // The sum stops at UINT64_MAX instead of wrapping round to a small number.
  slot = slot > UINT64_MAX - count ? UINT64_MAX : slot + count;
}

// Names that differ only in ASCII case or outer white space share one count, so " Foo" and "FOO"
// both go under "FOO".
std::string tally_name(std::string_view type_name) { return ascii_uppercase(trim_unicode_space(type_name)); }

// Proxy records keep a class number only through a unique name of the DXF's
// CLASSES section that the document knows; the others are taken out.
LeftOutTally convert_proxies(CadDocument& document, std::uint8_t target, const DxfScans& scans) {
  LeftOutTally tally;
  // From AC1027 the document's classes are renumbered after the DXF's CLASSES
  // section first; the proxy records that lie outside it are counted too.
  if (scans.class_records && target >= static_cast<std::uint8_t>(DwgVersion::AC1027)) {
    if (const auto removed = rebuild_proxy_classes(document, *scans.class_records)) {
      add_count(tally, "ACAD_PROXY_OBJECT", removed->objects);
      add_count(tally, "ACAD_PROXY_ENTITY", removed->entities);
    }
  }
  // With an older target, or without a readable CLASSES section, new_number finds nothing and all
  // proxy records are taken out below.
  const bool keep_any = scans.class_names && target >= static_cast<std::uint8_t>(DwgVersion::AC1027);
  std::unordered_map<std::string, int> name_uses;
  if (keep_any) {
    for (const std::string& name : *scans.class_names) ++name_uses[name];
  }
  // Class numbers stand for positions in the CLASSES section, starting at 500: 502 means the third
  // name. That name is then looked up in the document, whose own number for the class may differ.
  auto new_number = [&](std::int32_t number) -> std::optional<std::int32_t> {
    if (!keep_any || number < 500) return std::nullopt;
    const auto position = static_cast<std::size_t>(number - 500);
    if (position >= scans.class_names->size()) return std::nullopt;
    const std::string& name = (*scans.class_names)[position];
    // A name listed twice doesn't tell which of the two classes is meant, so its records are
    // dropped rather than tied to the wrong one.
    if (name_uses[name] != 1) return std::nullopt;
    const kestrand::DxfClass* found = kestrand::find_class(document.classes, name);
    if (found == nullptr) return std::nullopt;
    return static_cast<std::int32_t>(found->class_number);
  };
  std::uint64_t objects_out = 0;
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    auto* proxy = document.objects.find_mut_as<kestrand::ProxyObject>(handle);
    if (proxy == nullptr) continue;
    if (const auto number = new_number(proxy->class_number)) {
      proxy->class_number = *number;
    } else {
      document.objects.remove(handle);
      ++objects_out;
    }
  }
  std::uint64_t entities_out = 0;
  // Handles are gathered first because remove_entity changes the document's entities, which must
  // not happen while they are being iterated.
  std::vector<std::uint64_t> proxies;
  for (const kestrand::SharedEntity& entity : document.entities) {
    if (entity && is_proxy_entity(*entity)) proxies.push_back(entity->common().handle);
  }
  for (const std::uint64_t handle : proxies) {
    const kestrand::CadEntity* entity = document.entity(handle);
    const auto& proxy =
        std::get<kestrand::ExtendedProxyEntity>(entity->get_if<kestrand::ExtendedEntity>()->payload);
    if (const auto number = new_number(proxy.application_class_id)) {
      if (*number != proxy.application_class_id) {
        auto* changed = document.entity_mut(handle)->get_if<kestrand::ExtendedEntity>();
        std::get<kestrand::ExtendedProxyEntity>(changed->payload).application_class_id = *number;
      }
    } else {
      document.remove_entity(handle);
      ++entities_out;
    }
  }
  // These counts add to those from the class rebuild above, which go under the same two names.
  add_count(tally, "ACAD_PROXY_OBJECT", objects_out);
  add_count(tally, "ACAD_PROXY_ENTITY", entities_out);
  return tally;
}

// A paper-space block name with digits behind it ("*PAPER_SPACE3").
bool is_numbered_paper_space(std::string_view name) {
  const std::string upper = ascii_uppercase(name);
  // The prefix has 12 characters, so 13 demands at least one digit: "*Paper_Space0" matches, plain
  // "*Paper_Space" and "*Paper_Space3A" don't.
  if (upper.size() < 13 || !upper.starts_with("*PAPER_SPACE")) return false;
  return std::all_of(upper.begin() + 12, upper.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void mark_paper_space_entities(CadDocument& document) {
  // A set, so that each entity's owner is one look-up rather than a scan of the layouts.
  std::unordered_set<std::uint64_t> blocks;
  for (const auto& entry : document.block_records) {
    if (is_numbered_paper_space(entry.second.name)) blocks.insert(entry.second.handle);
  }
  if (blocks.empty()) return;
  // The owned entities are listed first and changed afterwards, so that entity_mut is not called
  // during the walk over the entities. Entities of the unnumbered "*Paper_Space" block are not
  // touched here.
  std::vector<std::uint64_t> owned;
  for (const kestrand::SharedEntity& entity : document.entities) {
    if (!entity) continue;
    const std::uint64_t owner = entity->common().owner_handle;
    if (blocks.count(owner) != 0) owned.push_back(entity->common().handle);
  }
  for (const std::uint64_t handle : owned) {
    if (kestrand::CadEntity* entity = document.entity_mut(handle)) entity->common_mut().entity_mode = 1;
  }
}

LeftOutTally take_out_unknown_records(CadDocument& document, std::uint8_t target) {
  const auto target_version = static_cast<DwgVersion>(target);
  // Decides whether a raw record can't go into the target file. A raw body is kept only for the
  // release it came from: one read from AC1015 is dropped for an AC1018 target. A record without a
  // noted version passes unless the target is AC1009, and records noted as AC1009 are dropped for
  // every target.
  auto unusable = [&](bool has_body, std::uint8_t version) {
    if (!has_body) return true;
    // Unknown objects keep 0 for "no version recorded" where unknown entities keep 255.
    if (version == 255 || version == 0) return target_version == DwgVersion::AC1009;
    return version != target || version == static_cast<std::uint8_t>(DwgVersion::AC1009);
  };
  LeftOutTally tally;
  std::vector<std::pair<std::uint64_t, std::string>> entities;
  for (const kestrand::SharedEntity& entity : document.entities) {
    const auto* unknown = entity ? entity->get_if<kestrand::UnknownEntity>() : nullptr;
    if (unknown && unusable(unknown->raw_dwg_record.has_value(), unknown->source_version)) {
      // The name is copied along with the handle because the entity is gone by the time it is
      // counted.
      entities.emplace_back(unknown->common.handle, unknown->dxf_name);
    }
  }
  for (const auto& [handle, name] : entities) {
    document.remove_entity(handle);
    add_count(tally, tally_name(name), 1);
  }
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    const auto* kept = document.objects.find_as<kestrand::PreservedRecord>(handle);
    if (kept == nullptr || !unusable(!kept->dwg_data.empty(), kept->dwg_version)) continue;
    // The name must be taken before the removal, since `kept` points at the object that is about
    // to go.
    const std::string name = tally_name(kept->record_name);
    document.objects.remove(handle);
    add_count(tally, name, 1);
  }
  return tally;
}

std::string trimmed_or_default(std::string_view text, std::string_view fallback) {
  // Text of nothing but white space counts as empty and gives way to the fallback.
  const std::string_view trimmed = trim_unicode_space(text);
  return std::string(trimmed.empty() ? fallback : trimmed);
}

// Adds a dictionary of drawing settings taken from the header under the named-objects dictionary.
// Nothing happens when the document has no objects, has no such root dictionary, or already lists
// the entry in any letter case, so a second call adds no duplicate.
void add_variable_dictionary(CadDocument& document) {
  if (document.objects.empty()) return;
  auto* root = document.objects.find_mut_as<kestrand::Dictionary>(document.header.named_objects_dictionary_handle);
  if (root == nullptr) return;
  for (const kestrand::DictionaryEntry& entry : root->entries) {
    if (equals_ignoring_ascii_case(entry.name, "AcDbVariableDictionary")) return;
  }
  const std::uint64_t root_handle = document.header.named_objects_dictionary_handle;
  const kestrand::HeaderVariables& hv = document.header;
  const std::pair<const char*, std::string> values[] = {
      {"CMLEADERSTYLE", trimmed_or_default(hv.cmleaderstyle, "Standard")},
      {"CTABLESTYLE", trimmed_or_default(hv.ctablestyle, "Standard")},
      {"CANNOSCALE", trimmed_or_default(hv.annotation_scale, "1:1")},
      {"DIMASSOC", hv.dimassoc == 0 ? "0" : hv.dimassoc == 1 ? "1" : "2"},
      {"HIDETEXT", hv.hidetext != 0 ? "1" : "0"},
      {"LAYEREVAL", "0"},
      {"LAYERNOTIFY", "0"},
  };
  kestrand::Dictionary dictionary;
  // The dictionary takes its handle before the variables are made, because each of them names it
  // as owner. Ownership runs from the root through this dictionary to the variables, and the
  // entries lead back down by handle.
  dictionary.common.handle = document.take_handle();
  dictionary.common.owner = root_handle;
  dictionary.cloning = 1;
  dictionary.hard_owner = 0;
  for (const auto& [name, value] : values) {
    kestrand::DictionaryVariable variable;
    variable.common.handle = document.take_handle();
    variable.common.owner = dictionary.common.handle;
    variable.schema = 0;
    variable.value = value;
    dictionary.entries.push_back({name, variable.common.handle});
    document.objects.insert(variable.common.handle, std::move(variable));
  }
  // The handle is saved first because the dictionary is moved away in the next statement.
  const std::uint64_t dictionary_handle = dictionary.common.handle;
  document.objects.insert(dictionary_handle, std::move(dictionary));
  // The root is looked up anew instead of using `root`, so nothing depends on that pointer still
  // being valid after the inserts. Linking comes last, when the handle already leads to an object.
  document.objects.find_mut_as<kestrand::Dictionary>(root_handle)->entries.push_back(
      {"AcDbVariableDictionary", dictionary_handle});
}

template <class T>
std::optional<std::uint64_t> handle_named(const kestrand::Table<T>& table, std::string_view name) {
  // Name matching is left to the table's own look-up here, unlike in handle_named_ascii, which
  // compares names itself.
  const T* record = table.get(name);
  return record ? std::optional<std::uint64_t>(record->handle) : std::nullopt;
}

// The first record, in table order, whose name equals the text with only the
// ASCII letters folded to one case.
template <class T>
std::optional<std::uint64_t> handle_named_ascii(const kestrand::Table<T>& table, std::string_view name) {
  for (const auto& entry : table) {
    if (equals_ignoring_ascii_case(entry.second.name, name)) return entry.second.handle;
  }
  return std::nullopt;
}

}  // namespace

// Adjusts the document to the target release before the write. `tally` is an output: whatever the
// caller had in it is replaced.
void prepare_document(CadDocument& document, std::uint8_t target, const DxfScans& scans, LeftOutTally& tally) {
  // The proxy counts wait in a local because `tally` is assigned as a whole further down; they are
  // merged in after that.
  const LeftOutTally proxies = convert_proxies(document, target, scans);
  mark_paper_space_entities(document);
  if (target >= static_cast<std::uint8_t>(DwgVersion::AC1024)) {
    for (const std::uint64_t handle : document.objects.sorted_keys()) {
      if (auto* style = document.objects.find_mut_as<kestrand::CadTableStyle>(handle)) {
        // The switches are taken from the two lowest bits of the flag word: flags 3 suppresses
        // both title and header, flags 2 only the header.
        style->suppress_title = (style->flags & 1) != 0;
        style->suppress_header = (style->flags & 2) != 0;
      }
    }
  }
  for (const auto& [handle, text] : scans.field_formats) {
    // A scanned format only fills a gap; one the reader has already found is kept.
    if (auto* field = document.objects.find_mut_as<kestrand::Field>(handle); field && field->format.empty()) {
      field->format = text;
    }
  }
  // This must follow the loop above, so that a format restored from the scan reaches value_format
  // too.
  if (target >= static_cast<std::uint8_t>(DwgVersion::AC1021)) {
    for (const std::uint64_t handle : document.objects.sorted_keys()) {
      auto* field = document.objects.find_mut_as<kestrand::Field>(handle);
      if (field && field->value_format.empty() && !field->format.empty()) field->value_format = field->format;
    }
  }
  // The handles are collected first, so that entity_mut is not called while the entities are
  // iterated.
  std::vector<std::uint64_t> dimensions;
  for (const kestrand::SharedEntity& entity : document.entities) {
    if (entity && entity->is<kestrand::Dimension>()) dimensions.push_back(entity->common().handle);
  }
  for (const std::uint64_t handle : dimensions) {
    if (auto* dimension = document.entity_mut(handle)->get_if<kestrand::Dimension>()) dimension->data().dwg_flags |= 2;
  }
  tally = take_out_unknown_records(document, target);
  for (const auto& [name, count] : proxies) add_count(tally, name, count);
  // If no style has the header's name, the handle stays as it was read. The text style and the
  // current layer below are treated the same way.
  if (const auto handle = handle_named_ascii(document.dim_styles, document.header.dimstyle)) {
    document.header.dimstyle_handle = *handle;
  }
  // AC1027 itself is included; later targets get no added dictionary.
  if (target <= static_cast<std::uint8_t>(DwgVersion::AC1027)) add_variable_dictionary(document);
  if (const auto handle = handle_named_ascii(document.text_styles, document.header.textstyle)) {
    document.header.textstyle_handle = *handle;
  }
  if (const auto handle = handle_named(document.layers, document.header.clayer)) {
    document.header.clayer_handle = *handle;
  }
}

// Returns the text for the scans and the reader to work on, and tells through `raised` whether its
// version was changed. A raise that raised_text gives up is no error: the input is then used
// unchanged.
Result<std::string> prepare_dxf_text(std::span<const std::uint8_t> input, std::uint8_t floor, bool& raised) {
  raised = false;
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  if (input.size() > kMaxDxfInputBytes) return make_error(oversize_dxf_message(input.size(), ""));
  if (floor != kNoVersionFloor) {
    if (std::optional<std::string> changed = raised_text(text, floor)) {
      // The limit is checked again because decoding can lengthen the text: an input just below it
      // may exceed it once its one-byte characters take two or three bytes each.
      if (changed->size() > kMaxDxfInputBytes) return make_error(oversize_dxf_message(changed->size(), " as UTF-8"));
      raised = true;
      return std::move(*changed);
    }
  }
  return std::string(text);
}

std::vector<std::pair<std::uint64_t, std::string>> scan_field_formats(std::string_view text) {
  std::vector<std::pair<std::uint64_t, std::string>> found;
  std::optional<PrescanCursor> cursor = read_dxf_version_and_code_page(text);
  if (!cursor) return found;
  bool is_field = false;
  bool seen_91 = false;
  std::optional<std::uint64_t> handle;
  std::optional<std::string> format;
  for (;;) {
    PrescanResult next = next_prescan_pair(*cursor);
    const auto* pair = std::get_if<PrescanPair>(&next);
    // The end and an unreadable pair both stop the scan, and the fields found up to there are
    // returned.
    if (pair == nullptr) break;
    if (pair->code == 0) {
      // A field is stored when the next 0 group closes it, and only if both its handle and its
      // format were found.
      if (handle && format) found.emplace_back(*handle, std::move(*format));
      is_field = pair->value == "FIELD" || pair->value == "ACDBFIELD";
      handle.reset();
      format.reset();
      seen_91 = false;
    } else if (!is_field) {
      continue;
    } else if (pair->code == 5 && !handle) {
      // One "+" may come first; the parser takes it.
      handle = parse_hex_uint64(trim_unicode_space(pair->value));
    } else if (pair->code == 4 && !seen_91 && !format) {
      format = pair->value;
    } else if (pair->code == 91) {
      seen_91 = true;
    }
  }
  return found;
}

std::optional<std::vector<std::string>> scan_class_names(std::string_view text) {
  std::optional<PrescanCursor> cursor = read_dxf_version_and_code_page(text);
  if (!cursor) return std::nullopt;
  // Gets one slot for each CLASS record, even one without a name, because convert_proxies finds a
  // class by its position. Skipping a record would shift all numbers behind it.
  std::vector<std::string> names;
  bool in_classes = false;
  bool section_name_next = false;
  bool class_name_next = false;
  for (;;) {
    PrescanResult next = next_prescan_pair(*cursor);
    if (std::holds_alternative<PrescanEnd>(next)) return names;
    // One unreadable pair gives up the whole list, since positions counted from a damaged text
    // could tie proxies to the wrong classes.
    if (std::holds_alternative<PrescanUnreadable>(next)) return std::nullopt;
    const PrescanPair& pair = std::get<PrescanPair>(next);
    if (pair.code == 0) {
      if (pair.value == "SECTION") {
        section_name_next = true;
        continue;
      }
      if (in_classes && pair.value == "ENDSEC") return names;
      if (in_classes && pair.value == "CLASS") {
        names.emplace_back();
        class_name_next = true;
      } else if (in_classes) {
        class_name_next = false;
      }
      continue;
    }
    // The name counts only straight after 0/SECTION; the flag is cleared below by the next pair
    // that isn't a 0 group.
    if (pair.code == 2 && section_name_next) in_classes = pair.value == "CLASSES";
    if (pair.code == 1 && class_name_next) {
      // The first group 1 of a record is its name; clearing the flag keeps a later one from
      // overwriting it.
      names.back() = pair.value;
      class_name_next = false;
      continue;
    }
    section_name_next = false;
    if (pair.code == 1) class_name_next = false;
  }
}

Result<DxfToDwgOutput> convert_read_document(CadDocument document, std::uint8_t target, const DxfScans& scans) {
  // Without a target the release read from the file stays, raised to AC1018
  // when it is older; the later steps then go by that release.
  if (target == kNoVersionFloor) {
    // An AC1015 file is therefore written as AC1018, while an AC1024 file stays AC1024.
    target = std::max(static_cast<std::uint8_t>(document.version), static_cast<std::uint8_t>(DwgVersion::AC1018));
  }
  // The writer is handed nothing but the document, so the release it should write must be set
  // here.
  document.version = static_cast<DwgVersion>(target);
  LeftOutTally tally;
  // Each stage catches every fault, of whatever type, at its edge: the
  // conversion ends with the stage's sentence and the worker goes on.
  try {
    prepare_document(document, target, scans, tally);
  } catch (...) {
    return make_error("the DXF to DWG conversion failed on this file");
  }
  try {
    auto written = kestrand::write_dwg_file_with_report(document);
    // A failure the writer reports keeps its own text; the general sentence below is for
    // exceptions alone.
    if (!written.ok()) return make_error("DWG write: " + error_text(std::move(written).error()));
    // Records whose kind the writer has no record writer for are left out of
    // the file too: they are counted with the records taken out before.
    for (const auto& [name, count] : written.value().unwritten_records) add_count(tally, tally_name(name), count);
    return DxfToDwgOutput{std::move(written.value().bytes), std::move(tally)};
  } catch (...) {
    return make_error("the DWG writer failed on this drawing");
  }
}

// Runs the whole conversion. `floor` changes the version the text declares before it is read,
// whereas `target` sets the release that is written, so the two can differ.
Result<DxfToDwgOutput> dxf_to_dwg(std::span<const std::uint8_t> input, std::uint8_t target, std::uint8_t floor) {
  bool raised = false;
  auto prepared = prepare_dxf_text(input, floor, raised);
  if (!prepared.ok()) return prepared.error();
  const std::string text = std::move(prepared).value();
  DxfScans scans;
  try {
    // Formats are gathered only when the text was raised to AC1021 or later; otherwise the list
    // stays empty and prepare_document has nothing to fill in.
    if (raised && floor >= static_cast<std::uint8_t>(DwgVersion::AC1021)) scans.field_formats = scan_field_formats(text);
    // Neither scan makes the conversion fail by finding nothing. Missing class names only mean
    // that convert_proxies takes all proxy records out and counts them.
    scans.class_names = scan_class_names(text);
    scans.class_records = read_dxf_classes(text);
  } catch (...) {
    return make_error("the DXF proxy class conversion failed");
  }
  std::optional<CadDocument> document;
  try {
    auto stream = kestrand::open_dxf_pair_stream(text);
    if (!stream.ok()) return make_error("DXF: " + error_text(std::move(stream).error()));
    kestrand::DxfReadRequest request;
    request.stream = std::move(stream).value();
    // A record-count estimate, only to reserve capacity.
    request.entity_capacity = std::max<std::uint64_t>(16, text.size() / 300);
    auto read = kestrand::read_dxf_sections(std::move(request));
    if (!read.ok()) return make_error("DXF: " + error_text(std::move(read).error()));
    document.emplace(std::move(std::move(read).value().document));
  } catch (...) {
    return make_error("the DXF→DWG conversion failed");
  }
  return convert_read_document(std::move(*document), target, scans);
}

std::vector<std::string> census_to_notices(const LeftOutTally& tally) {
  std::vector<std::string> notices;
  notices.reserve(tally.size());
  // Each notice is the name, a tab and the count, such as "ACAD_PROXY_OBJECT\t3"; whoever reads it
  // can split at the tab.
  for (const auto& [name, count] : tally) notices.push_back(name + "\t" + std::to_string(count));
  return notices;
}

std::uint8_t parse_version_floor(std::optional<std::string_view> floor) {
  if (!floor) return kNoVersionFloor;
  // Trimming and upper case let " ac1021 " name the same release as "AC1021".
  const std::string name = ascii_uppercase(trim_unicode_space(*floor));
  const std::uint8_t version = kestrand::parse_dwg_version(name);
  // An unknown name gives no floor instead of an error, so the input then keeps its own version.
  return version == 255 ? kNoVersionFloor : version;
}

}  // namespace vorn::dwg
