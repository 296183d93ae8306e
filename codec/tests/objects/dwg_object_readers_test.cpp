/*
 * Runs the DWG object reader templates against a scripted reader instead of a bit stream. Each
 * test fills a queue with typed values in the order the record stores them, calls a reader
 * function, and then checks the decoded members together with the reader's log, leftover script
 * and overrun count. That shows not only what was decoded but also that nothing was skipped or
 * read twice. Truncated records and oversized counts are made by ending the script early or by
 * lowering bits_left.
 */
#include "objects/dwg_object_readers.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <variant>

using namespace kestrand;

namespace {

// A reader fed from a script of values; reads past the script yield zeros and
// count the overrun, as a bit reader does.
struct ScriptReader {
  using Item = std::variant<std::string, int32_t, int16_t, uint8_t, bool, double, Vector3, uint64_t, TypedValue>;
  // The item types must be spelled exactly in each script, as int16_t{1} or int32_t{1}, because a
  // read accepts only the alternative it asks for.
  std::deque<Item> script;
  // A fixed budget that reads do not lower. It serves just as the limit for counts and
  // ensure_bits, so tests set it by hand to make a count implausible.
  size_t bits_left = 1'000'000;
  int overruns = 0;
  std::vector<std::string> log;

  template <typename T>
  T next(const char* what) {
    // Logged before the script is checked, so a read past the end appears in the log too and an
    // empty log proves that nothing was attempted.
    log.push_back(what);
    if (script.empty()) {
      ++overruns;
      return T{};
    }
    Item item = script.front();
    script.pop_front();
    if (auto* value = std::get_if<T>(&item)) return *value;
    // A mismatch fails the test but lets it go on: the item is already consumed and a zero value
    // is returned, without counting an overrun.
    ADD_FAILURE() << "script holds another kind where " << what << " is read";
    return T{};
  }
  std::string read_variable_text() { return next<std::string>("T"); }
  int32_t read_bit_long() { return next<int32_t>("BL"); }
  int16_t read_bit_short() { return next<int16_t>("BS"); }
  uint8_t read_raw_char() { return next<uint8_t>("RC"); }
  bool read_bit() { return next<bool>("B"); }
  double read_bit_double() { return next<double>("BD"); }
  Vector3 read_3bd() { return next<Vector3>("3BD"); }
  uint64_t read_handle_reference() { return next<uint64_t>("H"); }
  // An exhausted script counts as no bits left, whatever bits_left says. This is how optional
  // trailing fields are seen as absent.
  bool ensure_bits(size_t n) { return !script.empty() && bits_left >= n; }
  bool failed() const { return overruns > 0; }
  // Accepts a count only if it is not negative and not larger than the bits left, and otherwise
  // gives 0. With bits_left at 10 a count of 1000 becomes 0, while 100000 passes under the default
  // of 1,000,000.
  uint64_t checked_array_count(int32_t count) {
    if (count < 0 || static_cast<uint64_t>(count) > bits_left) return 0;
    return static_cast<uint64_t>(count);
  }
  // Takes one item for the whole value and supplies a fixed format text without reading it from
  // the script, so the field test can tell that the format was asked for and stored.
  TypedValue read_table_content_data(uint8_t, bool, std::string* format = nullptr) {
    if (format != nullptr) *format = "value format";
    return next<TypedValue>("value");
  }
  // Consumes no script item and leaves no log entry, so a cell style does not show up in the
  // expected sequences.
  CellStyle read_table_cell_style() { return CellStyle::make_default(); }
};

}  // namespace

TEST(DwgObjectReaders, FieldFormatOnlyBeforeAc1021) {
  for (uint8_t version_class : {3, 4}) {
    ScriptReader reader;
    // The two counts at the front belong to the child and object handles, which come only at the
    // very end of the script. Class 3 has the format text right after these counts and class 4 has
    // none; reading it for the wrong class would shift each later field.
    reader.script = {std::string("AcVar"), std::string("%<\\AcVar Date>%"), int32_t{1}, int32_t{1}};
    if (version_class < 4) reader.script.push_back(std::string("fmt"));
    // Five different numbers in a row, so that swapped members show: evaluation option 1, filing
    // option 2, state 3, status 4 and error code 5.
    for (int32_t v : {1, 2, 3, 4, 5}) reader.script.push_back(v);
    reader.script.insert(reader.script.end(), {std::string("err"), TypedValue(HandleValue{0x30}), std::string("vs"),
                                               int32_t{2}, int32_t{1}, std::string("key"), TypedValue(int32_t{7}),
                                               uint64_t{0x40}, uint64_t{0x41}});
    Field field = read_field(reader, version_class);
    EXPECT_EQ(field.format, version_class < 4 ? "fmt" : "");
    EXPECT_EQ(field.evaluation_option, 1);
    EXPECT_EQ(field.error_code, 5);
    EXPECT_EQ(std::get<HandleValue>(field.value).value, 0x30u);
    EXPECT_EQ(field.value_format, "value format");
    ASSERT_EQ(field.child_values.size(), 1u);
    EXPECT_EQ(field.child_handles, std::vector<uint64_t>{0x40});
    EXPECT_EQ(field.object_handles, std::vector<uint64_t>{0x41});
    EXPECT_EQ(field.evaluator_id, "AcVar");
    EXPECT_EQ(field.field_code, "%<\\AcVar Date>%");
    EXPECT_EQ(field.filing_option, 2);
    EXPECT_EQ(field.field_state, 3);
    EXPECT_EQ(field.evaluation_status, 4);
    EXPECT_EQ(field.error_message, "err");
    EXPECT_EQ(field.value_string, "vs");
    EXPECT_EQ(field.value_string_length, 2);
    EXPECT_EQ(field.child_values[0].first, "key");
    EXPECT_EQ(field.child_values[0].second, TypedValue(int32_t{7}));
    // The two further lists and words are not in the record: nothing more is
    // read for them and they stay empty and 0.
    EXPECT_TRUE(field.list_1.empty());
    EXPECT_TRUE(field.list_2.empty());
    EXPECT_EQ(field.word_1, 0u);
    EXPECT_EQ(field.word_2, 0u);
    // Together with the overrun check this proves that the reader took exactly the fields in the
    // script for either version class.
    EXPECT_TRUE(reader.script.empty());
    EXPECT_EQ(reader.overruns, 0);
  }
}

TEST(DwgObjectReaders, FieldListEndingAfterCount) {
  ScriptReader reader;
  // The record stops after its count. The flag that normally follows is read only if bits remain,
  // so it stays false and no overrun is counted.
  reader.script = {int32_t{0}};
  FieldList list = read_field_list(reader);
  EXPECT_TRUE(list.field_handles.empty());
  EXPECT_FALSE(list.flag);
  EXPECT_EQ(reader.overruns, 0);
}

TEST(DwgObjectReaders, ClassBodies) {
  ScriptReader reader;
  reader.script = {int32_t{3}, std::string("0"), uint64_t{0x10}};
  // Pushing to the front builds the start of the record backwards. The reader sees 1, 2 as the two
  // leading numbers, 1 as the entry count, and then the entry 3, "0", 0x10.
  reader.script.push_front(int32_t{1});
  reader.script.push_front(int32_t{2});
  reader.script.push_front(int32_t{1});
  auto index = read_class_object_body(reader, "layer_index");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->kind, MiscObject::Kind::LayerIndex);
  ASSERT_EQ(index->layer_entries.size(), 1u);
  EXPECT_EQ(index->layer_entries[0].handle, 0x10u);

  ScriptReader none;
  // Names match without regard to case, as the lower-case call above shows, but a trailing space
  // is not trimmed. An unknown name gives no object and leaves the stream untouched.
  EXPECT_FALSE(read_class_object_body(none, "LAYER_INDEX ").has_value());
  EXPECT_TRUE(none.log.empty());

  // A count beyond the record's bits gives no entries, and the two handles are still read.
  ScriptReader breakdata;
  breakdata.bits_left = 10;
  breakdata.script = {int16_t{1}, int32_t{1000}, uint64_t{0x20}, uint64_t{0x21}};
  auto data = read_class_object_body(breakdata, "BREAKDATA");
  ASSERT_TRUE(data.has_value());
  EXPECT_TRUE(data->break_entries.empty());
  EXPECT_EQ(data->first_handle, 0x20u);
  EXPECT_EQ(data->second_handle, 0x21u);
  ScriptReader dummy;
  EXPECT_EQ(read_class_object_body(dummy, "PARTIAL_VIEWING_FILTER")->kind, MiscObject::Kind::PartialViewingFilter);
}

// Counts that the record's bits allow, with the record running out after a
// few items: the items that are there are read, none is made once a read has
// run past the end, and storage is not reserved for the count.
TEST(DwgObjectReaders, ListsStopWhereTheRecordEnds) {
  ScriptReader handles;
  // The count fits the bit budget, so the count check lets it through and only the end of the data
  // can stop the loop.
  handles.script = {int32_t{100000}, false, uint64_t{0x40}, uint64_t{0x41}};
  const FieldList list = read_field_list(handles);
  ASSERT_GE(list.field_handles.size(), 2u);
  // One extra item is tolerated, since a loop may store the zero from the read that ran out before
  // it notices the failure. The capacity limit below shows that the count of 100000 was not used
  // for the reservation.
  EXPECT_LE(list.field_handles.size(), 3u);
  EXPECT_EQ(list.field_handles[1], 0x41u);
  EXPECT_LE(list.field_handles.capacity(), 1024u);

  ScriptReader entries;
  entries.script = {int32_t{1}, int32_t{2}, int32_t{100000}, int32_t{3}, std::string("0"), uint64_t{0x10}};
  const auto index = read_class_object_body(entries, "LAYER_INDEX");
  ASSERT_TRUE(index.has_value());
  ASSERT_GE(index->layer_entries.size(), 1u);
  EXPECT_LE(index->layer_entries.size(), 2u);
  EXPECT_EQ(index->layer_entries[0].handle, 0x10u);
  EXPECT_LE(index->layer_entries.capacity(), 1024u);
  // An entry has three fields, a number, a text and a handle, so at most one entry may be
  // attempted past the end.
  EXPECT_LE(entries.overruns, 3);
}

// Each class body reads its fields in stream order, every value landing in its
// own member: the reader's log is the expected sequence of reads and nothing
// of the script is left over.
TEST(DwgObjectReaders, ClassBodiesInStreamOrder) {
  using Log = std::vector<std::string>;
  // Checks the log, the leftover script and the overruns for one class, then hands the object back
  // for the member checks.
  const auto read = [](const char* name, std::deque<ScriptReader::Item> script, const Log& expected) {
    ScriptReader reader;
    reader.script = std::move(script);
    std::optional<MiscObject> object = read_class_object_body(reader, name);
    EXPECT_EQ(reader.log, expected) << name;
    EXPECT_TRUE(reader.script.empty()) << name;
    EXPECT_EQ(reader.overruns, 0) << name;
    // Falls back to a default object so that callers can inspect members without testing an
    // optional. A fatal ASSERT cannot be used here because the lambda returns a value.
    return object.value_or(MiscObject{});
  };

  const MiscObject index = read("INDEX", {int32_t{11}, int32_t{12}}, {"BL", "BL"});
  EXPECT_EQ(index.kind, MiscObject::Kind::Index);
  EXPECT_EQ(index.first_long, 11);
  EXPECT_EQ(index.second_long, 12);

  const MiscObject buffer = read("IDBUFFER", {uint8_t{7}, int32_t{2}, uint64_t{0x50}, uint64_t{0x51}},
                                 {"RC", "BL", "H", "H"});
  EXPECT_EQ(buffer.kind, MiscObject::Kind::IdBuffer);
  EXPECT_EQ(buffer.leading_byte, 7);
  EXPECT_EQ(buffer.handles, (std::vector<uint64_t>{0x50, 0x51}));

  // Several fields share a type, so each gets its own number and a swap is noticed. The handles
  // 0x20 and 0x21 come after the whole entry list, not within an entry.
  const MiscObject breaks =
      read("BREAKDATA",
           {int16_t{3}, int32_t{1}, int16_t{4}, true, int32_t{5}, int16_t{6}, int32_t{7}, Vector3{1, 2, 3},
            Vector3{4, 5, 6}, int16_t{8}, uint64_t{0x20}, uint64_t{0x21}},
           {"BS", "BL", "BS", "B", "BL", "BS", "BL", "3BD", "3BD", "BS", "H", "H"});
  EXPECT_EQ(breaks.kind, MiscObject::Kind::BreakData);
  EXPECT_EQ(breaks.header_short, 3);
  ASSERT_EQ(breaks.break_entries.size(), 1u);
  const BreakDataEntry& entry = breaks.break_entries[0];
  EXPECT_EQ(entry.kind_short, 4);
  EXPECT_TRUE(entry.flag);
  EXPECT_EQ(entry.first_long, 5);
  EXPECT_EQ(entry.second_short, 6);
  EXPECT_EQ(entry.second_long, 7);
  EXPECT_EQ(entry.first_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(entry.second_point, (Vector3{4, 5, 6}));
  EXPECT_EQ(entry.third_short, 8);
  EXPECT_EQ(breaks.first_handle, 0x20u);
  EXPECT_EQ(breaks.second_handle, 0x21u);

  const MiscObject layers =
      read("LAYER_INDEX", {int32_t{21}, int32_t{22}, int32_t{2}, int32_t{1}, std::string("A"), uint64_t{0x60},
                           int32_t{2}, std::string("B"), uint64_t{0x61}},
           {"BL", "BL", "BL", "BL", "T", "H", "BL", "T", "H"});
  EXPECT_EQ(layers.kind, MiscObject::Kind::LayerIndex);
  EXPECT_EQ(layers.first_long, 21);
  EXPECT_EQ(layers.second_long, 22);
  EXPECT_EQ(layers.layer_entries, (std::vector<LayerIndexEntry>{{1, "A", 0x60}, {2, "B", 0x61}}));

  // Two counted lists are nested here: one cell, which after its own number, two doubles and
  // handle holds a count of one geometry entry. Misreading either count would shift the doubles
  // that follow.
  const MiscObject geometry =
      read("TABLEGEOMETRY",
           {int32_t{31}, int32_t{32}, int32_t{1}, int32_t{33}, 0.5, 1.5, uint64_t{0x70}, int32_t{1}, Vector3{1, 1, 1},
            Vector3{2, 2, 2}, 2.5, 3.5, 4.5, 5.5, int32_t{34}},
           {"BL", "BL", "BL", "BL", "BD", "BD", "H", "BL", "3BD", "3BD", "BD", "BD", "BD", "BD", "BL"});
  EXPECT_EQ(geometry.kind, MiscObject::Kind::TableGeometry);
  EXPECT_EQ(geometry.first_long, 31);
  EXPECT_EQ(geometry.second_long, 32);
  ASSERT_EQ(geometry.cells.size(), 1u);
  EXPECT_EQ(geometry.cells[0].cell_long, 33);
  EXPECT_EQ(geometry.cells[0].first_double, 0.5);
  EXPECT_EQ(geometry.cells[0].second_double, 1.5);
  EXPECT_EQ(geometry.cells[0].handle, 0x70u);
  EXPECT_EQ(geometry.cells[0].geometry,
            (std::vector<TableGeometryEntry>{{Vector3{1, 1, 1}, Vector3{2, 2, 2}, 2.5, 3.5, 4.5, 5.5, 34}}));

  // These classes are recognised by name but have no fields of their own, so the expected log is
  // empty.
  for (const char* empty : {"ACDSRECORD", "ACDSSCHEMA", "BREAKPOINTREF", "LONG_TRANSACTION"}) read(empty, {}, {});
}
