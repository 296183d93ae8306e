/*
 * Carries the named cell styles and row formats of table styles through files by way of their
 * extension dictionaries. On the way out, each style with named cell styles becomes an entry,
 * whose cell styles go into a CELLSTYLEMAP object and whose row formats go into a marked run of an
 * extension record. On the way in, restore_table_style_roundtrip follows the same dictionary keys
 * back and fills styles that have no named cell styles yet. The document is the only state the
 * steps share.
 */
#include "support/table_style_roundtrip.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "entities/record_handles.h"
#include "support/dictionary_names.h"

namespace kestrand {
namespace {

// Relies on the DwgVersion enumerators being numbered in version order.
bool older_than(DwgVersion a, DwgVersion b) { return static_cast<std::uint8_t>(a) < static_cast<std::uint8_t>(b); }

bool is_marker(const DataItem& item) {
  const auto* text = std::get_if<std::string>(&item.value);
  return text != nullptr && *text == kTableStyleRunMarker;
}

// The marker is followed by three values per row: codes 90, 91, 1 for the first row, then 92, 93,
// 2 and 94, 95, 3. That makes 1 + 3 * 3 = 10 items, and read_run depends on this order, not on the
// individual codes.
std::vector<DataItem> table_style_run(const TableStyleRoundtripEntry& entry) {
  std::vector<DataItem> run;
  run.reserve(10);
  run.push_back({102, std::string(kTableStyleRunMarker)});
  for (std::int32_t i = 0; i < 3; ++i) {
    const RowStyleFormat& row = entry.rows[static_cast<std::size_t>(i)];
    run.push_back({90 + 2 * i, row.data_type});
    run.push_back({91 + 2 * i, row.unit_type});
    run.push_back({1 + i, row.format});
  }
  return run;
}

// Replaces the table-style run in place, or appends it; other runs stay.
void place_run(std::vector<DataItem>& items, std::vector<DataItem> run) {
  const auto start = std::find_if(items.begin(), items.end(), is_marker);
  if (start == items.end()) {
    items.insert(items.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
    return;
  }
  // The search begins after the marker because the marker itself has code 102. The run therefore
  // ends just before the next 102 value, or at the end of the list when there is none.
  const auto end = std::find_if(start + 1, items.end(), [](const DataItem& item) { return item.code == 102; });
  // erase returns the place where the old run stood, so the new run keeps its position among the
  // others.
  const auto at = items.erase(start, end);
  items.insert(at, std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
}

void ensure_cell_style_map_class(CadDocument& document) {
  if (document.classes.contains("CELLSTYLEMAP")) return;
  for (DxfClass& standard : build_class_list()) {
    if (standard.dxf_name == "CELLSTYLEMAP") {
      insert_class(document.classes, std::move(standard));
      return;
    }
  }
}

// Row formats read from a run: three values per slot, a slot filled when its
// first two values are 32-bit integers; a 102 value or the end stops reading.
std::array<std::optional<RowStyleFormat>, 3> read_run(const std::vector<DataItem>& items) {
  std::array<std::optional<RowStyleFormat>, 3> slots;
  PreservationKeyScan scan(items);
  if (scan.next() == nullptr) return slots;  // the key itself, or no run at all
  for (std::size_t slot = 0; slot < 3; ++slot) {
    // A braced list is evaluated left to right, so the three calls yield data type, unit type and
    // format in that order.
    const DataItem* values[3] = {scan.next(), scan.next(), scan.next()};
    if (values[0] == nullptr || values[1] == nullptr || values[2] == nullptr) break;
    if (values[0]->code == 102 || values[1]->code == 102 || values[2]->code == 102) break;
    const auto* data_type = std::get_if<std::int32_t>(&values[0]->value);
    const auto* unit_type = std::get_if<std::int32_t>(&values[1]->value);
    // A slot whose integers have another type stays empty, but its three values are used up and
    // reading goes on with the next slot. A format that is not text leaves the format string empty
    // without losing the slot.
    if (data_type != nullptr && unit_type != nullptr) {
      RowStyleFormat row{*data_type, *unit_type, {}};
      if (const auto* text = std::get_if<std::string>(&values[2]->value)) row.format = *text;
      slots[slot] = std::move(row);
    }
  }
  return slots;
}

}  // namespace

// Gives nothing for an object that is not a table style or has no named cell styles, so such
// styles are neither written nor checked. The entry holds copies and does not depend on the object
// afterwards.
std::optional<TableStyleRoundtripEntry> table_style_roundtrip_entry(std::uint64_t handle, const CadObject& object) {
  const auto* style = object.as<CadTableStyle>();
  if (style == nullptr || style->named_cell_styles.empty()) return std::nullopt;
  TableStyleRoundtripEntry entry;
  entry.handle = handle;
  entry.cell_styles = style->named_cell_styles;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t slot = kRowStyleSlots[i];
    // A style with too few cell styles keeps the default row format in the entry for that row.
    if (slot >= style->cell_styles.size()) continue;
    const CellStyle& row = style->cell_styles[slot];
    entry.rows[i] = {row.data_type, row.unit_type, row.format};
  }
  return entry;
}

namespace {

// The entries of every table style with cell styles, in handle order.
std::vector<TableStyleRoundtripEntry> table_style_entries(const CadDocument& document) {
  std::vector<TableStyleRoundtripEntry> entries;
  for (const std::uint64_t key : document.objects.sorted_keys()) {
    if (auto entry = table_style_roundtrip_entry(key, *document.objects.find(key))) entries.push_back(std::move(*entry));
  }
  return entries;
}

// The CELLSTYLEMAP the dictionary names under the round-trip key, if any.
const MiscObject* filed_cell_style_map(const CadDocument& document, std::uint64_t dictionary_handle) {
  const auto* dictionary = document.objects.find_as<Dictionary>(dictionary_handle);
  if (dictionary == nullptr) return nullptr;
  const auto target = lookup_handle_by_name(*dictionary, kTableStyleCellStyleMapKey);
  if (!target) return nullptr;
  const auto* map = document.objects.find_as<MiscObject>(*target);
  return map != nullptr && map->kind == MiscObject::Kind::CellStyleMap ? map : nullptr;
}

// Refills the table style's CELLSTYLEMAP with the entry's cell styles, or
// files a new one under the round-trip key; returns the dictionary handle.
std::uint64_t file_cell_style_map(CadDocument& document, const TableStyleRoundtripEntry& entry) {
  const std::uint64_t dictionary_handle = document.ensure_extension_dictionary(entry.handle);
  if (const MiscObject* filed = filed_cell_style_map(document, dictionary_handle)) {
    // Reusing the filed object keeps its handle, so repeated builds do not pile up maps.
    document.objects.find_mut_as<MiscObject>(filed->common.handle)->cell_styles = entry.cell_styles;
    return dictionary_handle;
  }
  ensure_cell_style_map_class(document);
  const std::uint64_t handle = document.take_handle();
  MiscObject map;
  map.kind = MiscObject::Kind::CellStyleMap;
  map.common.handle = handle;
  // The dictionary is both owner and reactor of the map, and the entry added below points back to
  // it; the three links have to agree.
  map.common.owner = dictionary_handle;
  map.common.reactors = {dictionary_handle};
  map.cell_styles = entry.cell_styles;
  document.objects.insert(handle, CadObject(std::move(map)));
  if (auto* dictionary = document.objects.find_mut_as<Dictionary>(dictionary_handle)) {
    // Entries of this name are dropped first, such as one that names an object of another kind, so
    // the name ends up in the dictionary once.
    std::erase_if(dictionary->entries, [](const DictionaryEntry& e) { return e.name == kTableStyleCellStyleMapKey; });
    dictionary->entries.push_back({kTableStyleCellStyleMapKey, handle});
  }
  return dictionary_handle;
}

}  // namespace

void build_table_style_roundtrip_records(CadDocument& document) {
  // Returns for versions newer than AC1021. AC1021 itself gets only the cell style maps, and
  // earlier versions get the maps and the row format records.
  if (older_than(DwgVersion::AC1021, document.version)) return;
  // Per record, the run of the style placed into it last. A placed run ends
  // before the next 102 value, as the one it replaced did, so a record shared
  // by several styles ends with the last style's run in place: it is
  // rewritten once, not once per style over all its values.
  std::vector<std::uint64_t> records;
  // The list above keeps the order in which records were first met, since an unordered map has no
  // fixed order to walk.
  std::unordered_map<std::uint64_t, std::vector<DataItem>> last_run_of_record;
  for (const TableStyleRoundtripEntry& entry : table_style_entries(document)) {
    file_cell_style_map(document, entry);
    if (document.version == DwgVersion::AC1021) continue;
    const std::uint64_t record_handle = document.ensure_extension_record(entry.handle, kRoundtripXRecordKey);
    // The second loop uses its pointer without a null test, so handles that do not name an XRecord
    // must be left out here.
    if (document.objects.find_as<XRecord>(record_handle) == nullptr) continue;
    const auto [slot, first] = last_run_of_record.try_emplace(record_handle);
    if (first) records.push_back(record_handle);
    slot->second = table_style_run(entry);
  }
  for (const std::uint64_t record_handle : records) {
    auto* record = document.objects.find_mut_as<XRecord>(record_handle);
    place_run(record->items, std::move(last_run_of_record.at(record_handle)));
    record->modified = true;
  }
}

// Answers without changing the document: true as soon as one style has no filed map, or has one
// whose cell styles differ from its own. A document without named cell styles gives false.
bool cell_style_maps_needed(const CadDocument& document) {
  for (const TableStyleRoundtripEntry& entry : table_style_entries(document)) {
    const std::optional<std::uint64_t> dictionary_handle = document.extension_dictionary_handle(entry.handle);
    const MiscObject* filed = dictionary_handle ? filed_cell_style_map(document, *dictionary_handle) : nullptr;
    if (filed == nullptr || filed->cell_styles != entry.cell_styles) return true;
  }
  return false;
}

// Files the maps whatever the document version is, and leaves the row format records alone.
void build_cell_style_maps(CadDocument& document) {
  for (const TableStyleRoundtripEntry& entry : table_style_entries(document)) file_cell_style_map(document, entry);
}

void restore_table_style_roundtrip(CadDocument& document) {
  std::vector<std::uint64_t> styles;
  for (const std::uint64_t key : document.objects.sorted_keys()) {
    const auto* style = document.objects.find_as<CadTableStyle>(key);
    // Styles that already have named cell styles are passed over, so neither those nor their row
    // formats are overwritten by filed data.
    if (style != nullptr && style->named_cell_styles.empty()) styles.push_back(key);
  }
  // Per dictionary, what it files, found once: styles sharing a dictionary
  // would otherwise search its entries and its record's values once each.
  struct Filed {
    std::optional<std::uint64_t> map;
    std::array<std::optional<RowStyleFormat>, 3> rows;
  };
  std::unordered_map<std::uint64_t, Filed> filed_of_dictionary;
  for (const std::uint64_t handle : styles) {
    const std::optional<std::uint64_t> dictionary_handle = document.extension_dictionary_handle(handle);
    const auto* dictionary = dictionary_handle ? document.objects.find_as<Dictionary>(*dictionary_handle) : nullptr;
    if (dictionary == nullptr) continue;
    auto [filed, first] = filed_of_dictionary.try_emplace(*dictionary_handle);
    if (first) {
      filed->second.map = lookup_handle_by_name(*dictionary, kTableStyleCellStyleMapKey);
      if (const auto target = lookup_handle_by_name(*dictionary, kRoundtripXRecordKey)) {
        if (const auto* record = document.objects.find_as<XRecord>(*target)) filed->second.rows = read_run(record->items);
      }
    }
    std::optional<std::vector<CellStyle>> cell_styles;
    if (filed->second.map) {
      const auto* map = document.objects.find_as<MiscObject>(*filed->second.map);
      if (map != nullptr && map->kind == MiscObject::Kind::CellStyleMap) cell_styles = map->cell_styles;
    }
    // The rows are copied because another style may share the cached dictionary; the move of the
    // format text below empties only this copy.
    std::array<std::optional<RowStyleFormat>, 3> rows = filed->second.rows;
    auto* style = document.objects.find_mut_as<CadTableStyle>(handle);
    if (style == nullptr) continue;
    // The two parts are restored independently: without a map the row formats are still applied,
    // and without a record the cell styles are.
    if (cell_styles) style->named_cell_styles = std::move(*cell_styles);
    for (std::size_t i = 0; i < 3; ++i) {
      const std::size_t slot = kRowStyleSlots[i];
      if (!rows[i] || slot >= style->cell_styles.size()) continue;
      CellStyle& row = style->cell_styles[slot];
      row.data_type = rows[i]->data_type;
      row.unit_type = rows[i]->unit_type;
      row.format = std::move(rows[i]->format);
    }
  }
}

}  // namespace kestrand
