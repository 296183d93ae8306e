/*
 * Numbers the records of an imported AC1009 drawing: a few records get fixed offsets from 83 to
 * 113 above a base handle, and a counter starting at base + 114 serves the rest. The order of the
 * draws decides every later handle, so tables are numbered first, then four numbers are set aside,
 * then entities follow. The base and the counter value at that reservation are returned together.
 * The second routine needs that pair once the document is built: it fills in the block begin and
 * end handles and moves two layouts to the handles their block records were given.
 */
#include "io/dwg/r12/import_handles.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>

#include "tables/name_key.h"
#include "vorn/base/text.h"
#include "vorn/base/numbers.h"

namespace kestrand {

namespace {

// Doubles as the rank of an entity that has no place in the file's order, which sorts it last.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

CadError overflow() { return CadError::invalid_format("AC1009 import handle overflow"); }

std::string hex(std::uint64_t value) { return fmt::format("{:X}", value); }

// DIMSTYLE records carry their handle under group code 105 in DXF, where other records use 5.
std::int32_t handle_code(const R12ImportRecord& record, bool dimstyle) {
  (void)record;
  return dimstyle ? 105 : 5;
}

// Drops all pairs with this code before appending, so the record ends up with exactly one.
// Pointers obtained from first_value on the same record are invalid afterwards.
void set_handle(R12ImportRecord& record, std::int32_t code, std::uint64_t handle) {
  std::erase_if(record.pairs, [code](const R12Pair& pair) { return pair.code == code; });
  record.pairs.push_back({code, hex(handle)});
}

const std::string* first_value(const R12ImportRecord& record, std::int32_t code) {
  for (const R12Pair& pair : record.pairs) {
    if (pair.code == code) return &pair.value;
  }
  return nullptr;
}

std::optional<std::uint64_t> parse_handle(std::string_view text) {
  // At most sixteen digits after the sign, leading zeros included.
  if (text.size() - (text.starts_with('+') ? 1 : 0) > 16) return std::nullopt;
  return vorn::parse_hex_uint64(text);
}

// A missing or unparsable value counts as 0, so a record without flags reads as having none set.
std::int64_t int_value(const R12ImportRecord& record, std::int32_t code) {
  const std::string* text = first_value(record, code);
  if (text == nullptr) return 0;
  std::string_view trimmed = *text;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  return vorn::parse_int64(trimmed).value_or(0);
}

class Counter {
 public:
  explicit Counter(std::uint64_t start) : next_(start) {}
  // Refuses at the top value instead of wrapping to 0; the highest handle it can give out is 2^64
  // - 2.
  CadResult<std::uint64_t> take() {
    if (next_ == kMax) return overflow();
    return next_++;
  }
  std::uint64_t value() const { return next_; }
  void set(std::uint64_t value) { next_ = value; }

 private:
  std::uint64_t next_;
};

// Either a matching name or a matching handle is enough. A first LAYER record of any name already
// holds base + 83, so it keeps the default layer "0" from being added under the same handle.
bool has_record(const std::vector<R12ImportRecord>& table, std::string_view name, std::uint64_t handle, bool dimstyle) {
  for (const R12ImportRecord& record : table) {
    const std::string* record_name = first_value(record, 2);
    if (record_name != nullptr && vorn::equals_ignoring_ascii_case(*record_name, name)) return true;
    const std::string* record_handle = first_value(record, dimstyle ? 105 : 5);
    if (record_handle != nullptr && parse_handle(*record_handle) == handle) return true;
  }
  return false;
}

}  // namespace

// Modifies the tables and entity lists in place. Table records lose whatever handle they came
// with, while entities keep theirs unless it is absent, empty or "0".
CadResult<R12HandleBase> assign_r12_import_handles(std::uint64_t base_in, R12ImportTables& tables,
                                                    std::vector<R12ImportRecord>& first_entities,
                                                    std::vector<R12ImportRecord>& second_entities,
                                                    const R12Ordering* ordering, const R12TextConversion& convert) {
  const std::uint64_t base = base_in == 0 ? 1 : base_in;
  // Guarantees that base + 114 and all the fixed offsets below it fit in 64 bits.
  if (base >= kMax - 113) return overflow();
  Counter counter(base + 114);

  // Table 1 is numbered last, so its records after the first draw the highest table handles. With
  // base 1, two records in table 0 and three in table 1, and the others empty, table 0 gets 73 and
  // 74 (hex), table 1 gets 54, 75 and 76, and the counter stops at 77.
  for (const std::size_t t : {0, 2, 3, 4, 5, 6, 7, 8, 9, 1}) {
    auto& table = tables[t];
    const bool dimstyle = t == 8;
    for (std::size_t i = 0; i < table.size(); ++i) {
      R12ImportRecord& record = table[i];
      std::optional<std::uint64_t> fixed;
      switch (t) {
        case 1: if (i == 0) fixed = base + 83; break;
        case 3: if (i == 0) fixed = base + 91; break;
        case 7: if (i == 0) fixed = base + 85; break;
        case 2:
          if (i == 0) fixed = base + 84;
          if (i == 1) fixed = base + 88;
          break;
        case 8:
          if (i == 0) fixed = base + 86;
          if (i == 1) fixed = base + 87;
          break;
        default: break;
      }
      // A record with a fixed handle does not draw from the counter, so it leaves no gap in the
      // numbering.
      const std::uint64_t handle = fixed ? *fixed : KESTRAND_TRY(counter.take());
      set_handle(record, handle_code(record, dimstyle), handle);
      if (t == 0) std::erase_if(record.pairs, [](const R12Pair& pair) { return pair.code == 70; });
    }
  }
  // The numbers c to c + 3 are kept for the begin and end entities of paper and model space, which
  // assign_r12_layout_handles fills in. Continuing the example, 77 to 7A are set aside, an added
  // viewport takes 7B and the first entity without a handle 7C.
  const std::uint64_t c = counter.value();
  if (c > kMax - 4) return overflow();  // above 2^64 - 5
  counter.set(c + 4);
  // An *ACTIVE entry whose flags have bit 128 set does not count as present.
  const bool has_active = std::any_of(tables[6].begin(), tables[6].end(), [](const R12ImportRecord& record) {
    const std::string* name = first_value(record, 2);
    return name != nullptr && vorn::equals_ignoring_ascii_case(*name, "*ACTIVE") && (int_value(record, 70) & 128) == 0;
  });
  if (!has_active) {
    // At 2^64 - 5 the added viewport would carry the counter past the top to 0: refused.
    if (c == kMax - 4) return overflow();
    R12ImportRecord vport;
    vport.type_name = "VPORT";
    vport.pairs = {{2, "*Active"}, {5, hex(c + 4)}};
    tables[6].push_back(std::move(vport));
    counter.set(c + 5);
  }

  // Entities: both lists together, in the file's order when one is given.
  // Each record's rank is looked up once; the sort then compares numbers.
  std::vector<std::pair<std::uint64_t, R12ImportRecord*>> ranked;
  ranked.reserve(first_entities.size() + second_entities.size());
  auto rank = [ordering](const R12ImportRecord& record) -> std::uint64_t {
    if (ordering == nullptr || !record.record_number) return kMax;
    const auto it = ordering->find(*record.record_number);
    return it == ordering->end() ? kMax : it->second;
  };
  for (auto& record : first_entities) ranked.emplace_back(rank(record), &record);
  for (auto& record : second_entities) ranked.emplace_back(rank(record), &record);
  if (ordering != nullptr) {
    const auto by_rank = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(ranked.begin(), ranked.end(), by_rank)) {
      // Stability matters: entities of equal rank, including all unranked ones, stay in list
      // order, with the first list ahead of the second.
      std::stable_sort(ranked.begin(), ranked.end(), by_rank);
    }
  }
  std::vector<R12ImportRecord*> entities;
  entities.reserve(ranked.size());
  for (const auto& [order, record] : ranked) entities.push_back(record);
  std::set<std::pair<std::string, std::string>> font_pairs;
  // A style's font pair is entered the first time a text names the style;
  // later texts of that style would find it in the set already.
  std::vector<bool> style_entered(tables[2].size(), false);
  // The first STYLE record of each name (ASCII case aside), found once: a
  // search of the table per text would cost texts × styles.
  std::unordered_map<std::string_view, std::size_t, vorn::AsciiCaseInsensitiveHash, vorn::AsciiCaseInsensitiveEqual>
      first_style;
  first_style.reserve(tables[2].size());
  for (std::size_t k = 0; k < tables[2].size(); ++k) {
    if (const std::string* name = first_value(tables[2][k], 2)) first_style.emplace(*name, k);
  }
  for (R12ImportRecord* record : entities) {
    // A REPEAT record gets no handle and does not advance the counter.
    if (record->type_name == "REPEAT") continue;
    const std::string* handle = first_value(*record, 5);
    if (handle == nullptr || handle->empty() || *handle == "0") set_handle(*record, 5, KESTRAND_TRY(counter.take()));
    if (record->type_name != "TEXT" && record->type_name != "ATTRIB" && record->type_name != "ATTDEF") continue;
    const std::string* style = first_value(*record, 7);
    const std::string_view style_name = style != nullptr && !style->empty() ? std::string_view(*style) : "STANDARD";
    const auto found = first_style.find(style_name);
    if (found == first_style.end() || style_entered[found->second]) continue;
    style_entered[found->second] = true;
    const R12ImportRecord& style_record = tables[2][found->second];
    auto font = [&](std::int32_t code) {
      const std::string* value = first_value(style_record, code);
      const std::string text = value != nullptr ? *value : std::string();
      return convert ? convert(text) : vorn::ascii_uppercase(text);
    };
    // The number drawn here is stored nowhere; it only moves the counter on. Each distinct pair of
    // converted font names costs one handle, after the handle of the text that first uses it, so
    // two styles with the same fonts cost one between them.
    if (font_pairs.emplace(font(3), font(4)).second) KESTRAND_TRY(counter.take());
  }

  R12ImportRecord model;
  model.type_name = "BLOCK_RECORD";
  model.pairs = {{2, "*Model_Space"}, {5, hex(base + 110)}, {340, hex(base + 113)}};
  R12ImportRecord paper;
  paper.type_name = "BLOCK_RECORD";
  paper.pairs = {{2, "*Paper_Space"}, {5, hex(base + 106)}, {340, hex(base + 109)}};
  // Appended after table 0 was numbered, so these two keep their fixed handles. Their 340 values,
  // base + 113 and base + 109, are where the layouts are moved later.
  tables[0].push_back(std::move(model));
  tables[0].push_back(std::move(paper));

  struct Default {
    std::size_t table;
    const char* type;
    const char* name;
    std::uint64_t offset;
  };
  static constexpr Default kDefaults[] = {
      {1, "LAYER", "0", 83},          {2, "STYLE", "STANDARD", 84},       {3, "LTYPE", "ByBlock", 89},
      {3, "LTYPE", "ByLayer", 90},    {3, "LTYPE", "CONTINUOUS", 91},     {7, "APPID", "AcadAnnotative", 92},
      {7, "APPID", "ACAD", 85},       {8, "DIMSTYLE", "STANDARD", 86},
  };
  // These handles all lie below base + 114, so they cannot meet one drawn from the counter.
  for (const Default& d : kDefaults) {
    const bool dimstyle = d.table == 8;
    if (has_record(tables[d.table], d.name, base + d.offset, dimstyle)) continue;
    R12ImportRecord record;
    record.type_name = d.type;
    record.pairs = {{2, d.name}, {dimstyle ? 105 : 5, hex(base + d.offset)}};
    tables[d.table].push_back(std::move(record));
  }
  // Returns c, the start of the four reserved numbers, not the counter's final value.
  return R12HandleBase{base, c};
}

// Expects the pair returned by assign_r12_import_handles for the same drawing; a space or layout
// that the document lacks is passed over.
CadResult<void> assign_r12_layout_handles(const R12HandleBase& handles, CadDocument& document) {
  if (BlockRecord* paper = document.block_records.get_mut("*Paper_Space")) {
    paper->block_entity = handles.counter;
    paper->end_block_entity = handles.counter + 1;
  }
  if (BlockRecord* model = document.block_records.get_mut("*Model_Space")) {
    model->block_entity = handles.counter + 2;
    model->end_block_entity = handles.counter + 3;
  }
  if (document.objects.size() == 0) return {};
  for (const auto& [name, offset] : {std::pair<std::string_view, std::uint64_t>{"Model", 113}, {"Layout1", 109}}) {
    // The object map has no order of its own: the LAYOUT of that name with the lowest handle is the first.
    std::optional<std::uint64_t> from;
    for (const auto& [handle, object] : document.objects) {
      const Layout* layout = object.as<Layout>();
      if (layout != nullptr && layout->name == name && (!from || handle < *from)) from = handle;
    }
    if (!from) continue;
    const std::uint64_t to = handles.base + offset;
    if (*from == to) continue;
    // The target must be free among both objects and entities, since inserting there would give
    // two things one handle.
    if (document.objects.contains(to) || document.entity(to) != nullptr) {
      return CadError::invalid_format("AC1009 imported layout handle collision");
    }
    CadObject moved = *document.objects.find(*from);
    document.objects.remove(*from);
    moved.set_handle(to);
    document.objects.insert(to, std::move(moved));
    // The object now lives under a new handle, so dictionary entries and block records that named
    // the old one are redirected.
    document.objects.for_each_mut([&](std::uint64_t, CadObject& object) {
      if (Dictionary* dictionary = object.as<Dictionary>()) {
        for (DictionaryEntry& entry : dictionary->entries) {
          if (entry.handle == *from) entry.handle = to;
        }
      }
    });
    for (auto& entry : document.block_records.entries_mut()) {
      if (entry.second.layout == *from) entry.second.layout = to;
    }
  }
  return {};
}

}  // namespace kestrand
