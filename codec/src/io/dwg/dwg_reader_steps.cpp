/*
 * Decodes small DWG sections from byte spans and settles extended data that can be placed only
 * when the document's tables are filled. The Template reader answers bad input with an error,
 * while the summary readers share a cursor and turn missing bytes into empty strings. The two
 * extended-data steps take groups out of the pending map in the read state, store the result on
 * FIELD objects or block records, and leave in the map what they can't decode or match. Both need
 * the application ids to be loaded first, because groups name their application by handle.
 */
#include "io/dwg/dwg_reader_steps.h"

#include <fmt/format.h>

#include <algorithm>

#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "support/eed_codec.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace kestrand {

CadResult<std::uint16_t> read_template_section(std::span<const std::uint8_t> bytes, DwgVersion version) {
  if (bytes.size() < 2) return CadError::invalid_format("Truncated Template length");
  const auto length = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
  if (length < 0) return CadError::invalid_format("Negative Template description length");
  // The length counts characters, which take two bytes each from AC1021 on. With length 3 there,
  // the description takes 6 bytes, the section needs 6 + 4 = 10, and the measurement sits in bytes
  // 8 and 9.
  const std::size_t description =
      static_cast<std::size_t>(length) * (version_at_least(version, DwgVersion::AC1021) ? 2 : 1);
  if (bytes.size() < description + 4) return CadError::invalid_format("Truncated Template payload");
  const std::uint16_t measurement =
      static_cast<std::uint16_t>(bytes[2 + description] | (bytes[3 + description] << 8));
  if (measurement > 1) return CadError::invalid_format(fmt::format("Invalid MEASUREMENT value: {}", measurement));
  return measurement;
}

std::string section_name_from_field(std::span<const std::uint8_t> field) {
  // Without a zero byte the search stops at the field's end, so a name that fills the field is
  // taken whole.
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  const std::string_view raw(reinterpret_cast<const char*>(field.data()),
                             static_cast<std::size_t>(end - field.begin()));
  return vorn::utf8_repair(raw);
}

std::string read_summary_string(std::span<const std::uint8_t> bytes, std::size_t& cursor, bool unicode,
                                CodePage code_page) {
  // Moving the cursor to the end makes later calls return empty strings too, and keeps it within
  // the span, which read_summary_info needs for its subtractions.
  if (cursor > bytes.size() || bytes.size() - cursor < 2) {
    cursor = bytes.size();
    return {};
  }
  const std::size_t count = bytes[cursor] | (bytes[cursor + 1] << 8);
  cursor += 2;
  const std::size_t remaining = bytes.size() - cursor;
  std::string text;
  if (unicode) {
    const std::size_t take = std::min(2 * count, remaining);
    // Only whole UTF-16 units are decoded, but the cursor passes the odd byte as well: count 5
    // with 7 bytes left decodes 6 bytes and moves by 7.
    text = decode_utf16le_units(bytes.subspan(cursor, take & ~std::size_t{1}), true);
    cursor += take;
  } else {
    const std::size_t take = std::min(count, remaining);
    const auto raw = bytes.subspan(cursor, take);
    const std::string_view view(reinterpret_cast<const char*>(raw.data()), raw.size());
    text = decode_text_escapes(decode_code_page_text(code_page, view).text);
    cursor += take;
  }
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

SummaryInfo read_summary_info(std::span<const std::uint8_t> bytes, bool unicode, CodePage code_page) {
  SummaryInfo info;
  std::size_t cursor = 0;
  // The list order is the storage order. The strings carry no tags, so swapping two entries would
  // swap their contents.
  for (std::string* field : {&info.title, &info.subject, &info.author, &info.keywords, &info.comments,
                             &info.last_saved_by, &info.revision_number, &info.hyperlink_base}) {
    *field = read_summary_string(bytes, cursor, unicode, code_page);
  }
  // The 24-byte block before the custom properties is skipped only when it is there in full; a
  // shorter tail is read as the property count.
  if (bytes.size() - cursor > 23) cursor += 24;
  if (bytes.size() - cursor < 2) return info;
  const std::size_t count = std::min<std::size_t>(bytes[cursor] | (bytes[cursor + 1] << 8), 256);
  cursor += 2;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = read_summary_string(bytes, cursor, unicode, code_page);
    std::string value = read_summary_string(bytes, cursor, unicode, code_page);
    // An empty pair ends the list. Exhausted input gives such pairs as well, so a count larger
    // than the data adds no blank properties.
    if (name.empty() && value.empty()) break;
    info.custom_properties.emplace_back(std::move(name), std::move(value));
  }
  return info;
}

void attach_deferred_field_xdata(DwgReadState& state) {
  CadDocument& document = state.document;
  std::vector<std::uint64_t> fields;
  // Handles are gathered first because the main loop extracts and reinserts map nodes, which must
  // not happen while iterating the map. Sorting then makes the order independent of hashing.
  for (const auto& [handle, groups] : state.pending_eed) {
    const CadObject* object = document.objects.find(handle);
    if (object != nullptr && object->as<Field>() != nullptr) fields.push_back(handle);
  }
  std::sort(fields.begin(), fields.end());
  const bool unicode = version_at_least(state.version, DwgVersion::AC1021);
  // Application names by handle, looked up once: a scan of the table per
  // group cost FIELD groups x application ids. The first record of a handle stands.
  std::unordered_map<std::uint64_t, const std::string*> app_names;
  if (!fields.empty()) {
    app_names.reserve(document.app_ids.size());
    for (const auto& entry : document.app_ids.entries()) app_names.try_emplace(entry.second.handle, &entry.second.name);
  }
  for (const std::uint64_t handle : fields) {
    auto node = state.pending_eed.extract(handle);
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> still_raw;
    ExtendedData parsed;
    for (auto& group : node.mapped()) {
      const auto name = app_names.find(group.first);
      std::optional<std::vector<ExtendedDataItem>> items;
      if (name != app_names.end()) items = read_eed(group.second, unicode);
      if (!items) {
        // A group with an unknown application or undecodable bytes keeps its raw form and goes
        // back under the same handle.
        still_raw.push_back(std::move(group));
        continue;
      }
      parsed.push_record(ExtendedDataRecord(*name->second, std::move(*items)));
    }
    if (!still_raw.empty()) state.pending_eed.emplace(handle, std::move(still_raw));
    if (Field* field = document.objects.find_mut(handle)->as<Field>()) field->extended_data = std::move(parsed);
  }
}

namespace {

// The insertion units of a "DesignCenter Data" group, or none for another shape.
std::optional<std::int32_t> design_center_units(const std::vector<std::uint8_t>& bytes) {
  // The strings are read as non-Unicode, which fits because the caller returns early from AC1021
  // on.
  const std::optional<std::vector<ExtendedDataItem>> items = read_eed(bytes, false);
  if (!items || items->size() < 4) return std::nullopt;
  const auto& list = *items;
  if (list[0].kind != ExtendedDataItem::Kind::String || list[0].text != "DesignCenter Data") return std::nullopt;
  if (list[1].kind != ExtendedDataItem::Kind::ControlString) return std::nullopt;
  if (list[2].kind != ExtendedDataItem::Kind::Int16 || list[3].kind != ExtendedDataItem::Kind::Int16) {
    return std::nullopt;
  }
  // The units are the second of the two 16-bit integers; the first is checked for its kind only.
  return list[3].integer;
}

}  // namespace

void apply_design_center_units(DwgReadState& state) {
  if (version_at_least(state.version, DwgVersion::AC1021) || state.pending_eed.empty()) return;
  CadDocument& document = state.document;
  std::optional<std::uint64_t> acad;
  for (const auto& entry : document.app_ids.entries()) {
    if (vorn::equals_ignoring_ascii_case(entry.second.name, "ACAD")) {
      acad = entry.second.handle;
      break;
    }
  }
  if (!acad) return;
  for (auto& entry : document.block_records.entries_mut()) {
    BlockRecord& record = entry.second;
    const auto it = state.pending_eed.find(record.handle);
    if (it == state.pending_eed.end()) continue;
    auto& groups = it->second;
    // Only ACAD groups of the expected shape are removed. Units already set on the record win, yet
    // the group is still consumed, so it won't linger as undecoded data.
    std::erase_if(groups, [&](const std::pair<std::uint64_t, std::vector<std::uint8_t>>& group) {
      if (group.first != *acad) return false;
      const std::optional<std::int32_t> units = design_center_units(group.second);
      if (!units) return false;
      if (record.insert_units == 0) record.insert_units = static_cast<std::uint16_t>(*units);
      return true;
    });
    // Erasing here is fine for the loop, which walks the block records and not the pending map.
    if (groups.empty()) state.pending_eed.erase(it);
  }
}

void report_read_issue(NotificationList& notifications, ReadDiagnostics& diagnostics, std::string code,
                       std::uint8_t stage, std::optional<std::string> section, std::string message) {
  // The notification must come first, since the next statement moves the message away.
  push_notification(notifications, kNotificationError, message);
  ReaderDiagnostic diagnostic = make_diagnostic(std::move(code), stage, std::move(message));
  diagnostic.section = std::move(section);
  diagnostics.push_with_limit_notice(std::move(diagnostic));
}

}  // namespace kestrand
