#include "objects/dwg_object_readers.h"

#include <gtest/gtest.h>

#include <deque>
#include <variant>

using namespace kestrand;

namespace {

// A reader fed from a script of values; reads past the script yield zeros and
// count the overrun, as a bit reader does.
struct ScriptReader {
  using Item = std::variant<std::string, int32_t, int16_t, uint8_t, bool, double, Vector3, uint64_t, TypedValue>;
  std::deque<Item> script;
  size_t bits_left = 1'000'000;
  int overruns = 0;
  std::vector<std::string> log;

  template <typename T>
  T next(const char* what) {
    log.push_back(what);
    if (script.empty()) {
      ++overruns;
      return T{};
    }
    Item item = script.front();
    script.pop_front();
    if (auto* value = std::get_if<T>(&item)) return *value;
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
  bool ensure_bits(size_t n) { return !script.empty() && bits_left >= n; }
  uint64_t checked_array_count(int32_t count) {
    if (count < 0 || static_cast<uint64_t>(count) > bits_left) return 0;
    return static_cast<uint64_t>(count);
  }
  TypedValue read_table_content_data(uint8_t, bool, std::string* format = nullptr) {
    if (format != nullptr) *format = "value format";
    return next<TypedValue>("value");
  }
  CellStyle read_table_cell_style() { return CellStyle::make_default(); }
};

}  // namespace

TEST(DwgObjectReaders, FieldFormatOnlyBeforeAc1021) {
  for (uint8_t version_class : {3, 4}) {
    ScriptReader reader;
    reader.script = {std::string("AcVar"), std::string("%<\\AcVar Date>%"), int32_t{1}, int32_t{1}};
    if (version_class < 4) reader.script.push_back(std::string("fmt"));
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
    EXPECT_EQ(reader.overruns, 0);
  }
}

TEST(DwgObjectReaders, FieldListEndingAfterCount) {
  ScriptReader reader;
  reader.script = {int32_t{0}};
  FieldList list = read_field_list(reader);
  EXPECT_TRUE(list.field_handles.empty());
  EXPECT_FALSE(list.flag);
  EXPECT_EQ(reader.overruns, 0);
}

TEST(DwgObjectReaders, ClassBodies) {
  ScriptReader reader;
  reader.script = {int32_t{3}, std::string("0"), uint64_t{0x10}};
  reader.script.push_front(int32_t{1});
  reader.script.push_front(int32_t{2});
  reader.script.push_front(int32_t{1});
  auto index = read_class_object_body(reader, "layer_index");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->kind, MiscObject::Kind::LayerIndex);
  ASSERT_EQ(index->layer_entries.size(), 1u);
  EXPECT_EQ(index->layer_entries[0].handle, 0x10u);

  ScriptReader none;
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
