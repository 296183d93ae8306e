// The preserved raw records of a drawing read from DWG, written back byte for
// byte before every other record when KESTRAND_RAW_ALL is set; the records
// KESTRAND_RAW_EXCLUDE names (and their owners and owned entities) are
// encoded anew instead.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/dwg/dwg_stream_writers/object_writer/modeler_writer.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// Splits the variable at commas, trims and uppercases each piece and drops empty ones: " entities,
// ,77" gives ENTITIES and 77. Uppercasing matters because the record names are compared exactly.
std::vector<std::string> raw_exclude_tokens() {
  std::vector<std::string> tokens;
  const char* value = std::getenv("KESTRAND_RAW_EXCLUDE");
  // A value that is not valid UTF-8 counts as empty.
  if (value == nullptr || !vorn::utf8_is_valid(value)) return tokens;
  const std::string_view text(value);
  std::size_t start = 0;
  // When no comma is left, the end of the text serves as one. For "A,B" start goes from 0 to 2 to
  // 4, which is past the size of 3 and ends the loop.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string token = vorn::ascii_uppercase(vorn::trim_unicode_space(text.substr(start, comma - start)));
    if (!token.empty()) tokens.push_back(std::move(token));
    start = comma + 1;
  }
  return tokens;
}

bool is_entity_type_code(std::int16_t code) {
  return (code >= 1 && code <= 41) || (code >= 43 && code <= 47) || code == 74 || code == 77 || code == 78 ||
         code == 498 || (code >= -28 && code <= -1);
}

// The three names a preserved record answers to: its type code, its category
// and, for class codes, its class name.
std::vector<std::string> raw_record_names(const DwgObjectWriter& writer, std::int16_t code) {
  // Code 77 answers to "77" and "ENTITIES", code 50 to "50" and "TABLES". Fixed types have no name
  // of their own here, so a token must give their number or category.
  std::vector<std::string> names{std::to_string(code)};
  const DxfClass* found = code >= 500 ? class_by_number(writer, code) : nullptr;
  if (found != nullptr) {
    names.push_back(found->is_an_entity ? "ENTITIES" : "OBJECTS");
    if (!found->dxf_name.empty()) names.push_back(vorn::ascii_uppercase(found->dxf_name));
  } else if (is_entity_type_code(code)) {
    names.push_back("ENTITIES");
  } else if (code >= 48 && code <= 71) {
    names.push_back("TABLES");
  } else {
    names.push_back("OBJECTS");
  }
  return names;
}

// The pointer leads into the entity itself and is null for entities of other kinds.
const AcisData* modeler_data_of(const CadEntity& entity) {
  if (const Solid3D* solid = entity.get_if<Solid3D>()) return &solid->acis;
  if (const Region* region = entity.get_if<Region>()) return &region->acis;
  if (const Body* body = entity.get_if<Body>()) return &body->acis;
  if (const Surface* surface = entity.get_if<Surface>()) return &surface->acis;
  return nullptr;
}

}  // namespace

// Works in three steps: match records against the tokens, widen the matches along ownership, then
// write what remains. The exclusion set must be complete before the first record is written.
void write_preserved_raw_records(DwgObjectWriter& writer) {
  if (std::getenv("KESTRAND_RAW_ALL") == nullptr) return;
  const CadDocument& document = *writer.document;
  if (document.raw_records.empty()) return;
  const std::vector<std::string> tokens = raw_exclude_tokens();
  std::vector<std::uint64_t> handles;
  handles.reserve(document.raw_records.size());
  for (const auto& [handle, entry] : document.raw_records) handles.push_back(handle);
  // Sorting makes the output order depend on the handles alone, not on how the map iterates.
  std::sort(handles.begin(), handles.end());
  const auto output_version = static_cast<std::uint8_t>(writer.version);

  auto excluded = std::make_shared<std::unordered_set<std::uint64_t>>();
  for (std::uint64_t handle : handles) {
    const RawRecordEntry& entry = document.raw_records.at(handle);
    // Raw bytes fit just the version they were read from, so a record of another version is
    // neither matched nor written.
    if (!entry.record || entry.record->version != output_version) continue;
    const std::vector<std::string> names = raw_record_names(writer, entry.stored_type);
    for (const std::string& token : tokens) {
      if (std::find(names.begin(), names.end(), token) != names.end()) {
        excluded->insert(handle);
        break;
      }
    }
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> links(document.child_owners.begin(),
                                                             document.child_owners.end());
  std::sort(links.begin(), links.end());
  // Excluding one vertex first excludes its polyline, and the second pass then excludes the
  // polyline's other vertices. With 81 to 83 owned by 80, a match on 82 ends with all four
  // excluded. The passes must stay in this order for siblings to be caught.
  for (const auto& [owned, owner] : links) {
    if (excluded->count(owned) != 0) excluded->insert(owner);
  }
  for (const auto& [owned, owner] : links) {
    if (excluded->count(owner) != 0) excluded->insert(owned);
  }
  // Shares the set with the writer, so it stays available after this function returns.
  writer.raw_exclusion = excluded;

  std::size_t written = 0;
  std::size_t skipped_excluded = 0;
  std::size_t skipped_version = 0;
  for (std::uint64_t handle : handles) {
    const RawRecordEntry& entry = document.raw_records.at(handle);
    // Tested before the exclusion, so each handle adds to exactly one of the three counters.
    if (!entry.record || entry.record->version != output_version) {
      ++skipped_version;
      continue;
    }
    if (excluded->count(handle) != 0) {
      ++skipped_excluded;
      continue;
    }
    write_raw_record(writer, handle, entry.record->data, entry.record->handle_stream_bits);
    // From AC1027 on the ACIS data belongs in the data-storage section, so copying the entity's
    // record does not bring it along and it has to be queued separately.
    if (version_at_least(writer.version, DwgVersion::AC1027)) {
      if (const CadEntity* entity = document.entity(handle)) {
        if (const AcisData* data = modeler_data_of(*entity)) queue_modeler_data(writer, *data, handle);
      }
    }
    ++written;
  }
  std::string listed = "[";
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i != 0) listed += ", ";
    listed += "\"" + tokens[i] + "\"";
  }
  listed += "]";
  std::fprintf(stderr, "[kestrand raw-all] registered=%zu excluded=%zu version-skipped=%zu exclude=%s\n", written,
               skipped_excluded, skipped_version, listed.c_str());
}

}  // namespace kestrand
