// SCALE, DBCOLOR, FIELD and FIELDLIST records of the DWG object writer,
// read straight from the written record and through the codec's DWG reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "io/dwg/object_writer_record_split.h"

namespace kestrand {
namespace {

// Fields come back with their texts, flags, values and handles; the format
// string is stored before AC1021 only.
TEST(ObjectWriterFields, FieldComesBackWithValuesAndHandles) {
  CadDocument document = new_document();
  insert_class(document.classes, DxfClass::make("FIELD", "AcDbField"));
  Field child;
  child.evaluator_id = "_text";
  child.field_code = "%<\\AcVar Date>%";
  child.value = std::string("today");
  const std::uint64_t child_handle = insert_test_object(document, CadObject(child));
  const std::uint64_t layer = document.layers.get("0")->handle;

  Field field;
  field.evaluator_id = "AcVar";
  field.field_code = "%<\\_FldPtr>%";
  field.format = "%lu2";
  // The 32-bit words past 65,535 and each distinct, so that a 16-bit word
  // or a word taken from its neighbour shows.
  field.evaluation_option = 70002;
  field.filing_option = 70001;
  field.field_state = 70004;
  field.evaluation_status = 70005;
  field.error_code = -70003;
  field.error_message = "not evaluated";
  field.value = 12.5;
  field.value_string = "12.5";
  field.value_string_length = 70006;
  field.child_values = {{"ACFD_FIELD_VALUE", TypedValue(std::int32_t{42})},
                        {"ACFD_FIELDTEXT_CHECKSUM", TypedValue(Point2Value{1.5, -2.0})},
                        {"ACFD_OBJECT", TypedValue(HandleValue{layer})},
                        {"ACFD_EMPTY", TypedValue()}};
  field.child_handles = {child_handle};
  field.object_handles = {layer};
  const std::uint64_t handle = insert_test_object(document, CadObject(field));

  for (DwgVersion target :
       {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const Field* read = back.document.objects.find_as<Field>(handle);
    ASSERT_NE(read, nullptr);
    Field expected = field;
    expected.common = read->common;
    expected.extended_data = read->extended_data;
    if (version_at_least(target, DwgVersion::AC1021)) expected.format.clear();
    EXPECT_EQ(*read, expected);
    const Field* read_child = back.document.objects.find_as<Field>(child_handle);
    ASSERT_NE(read_child, nullptr);
    EXPECT_EQ(read_child->value, child.value);
  }
}

// A field's own extended data goes out with its common data: the group of a
// registered application comes back with its items, and the group of an
// application the drawing does not register is left out.
TEST(ObjectWriterFields, FieldKeepsTheExtendedDataOfRegisteredApplications) {
  CadDocument document = new_document();
  insert_class(document.classes, DxfClass::make("FIELD", "AcDbField"));
  ASSERT_TRUE(document.app_ids.add(AppIdRecord{"APP1", 0x7001}).ok());
  Field field;
  field.evaluator_id = "_text";
  field.field_code = "%<\\AcVar Date>%";
  field.extended_data.push_record(
      ExtendedDataRecord("APP1", {ExtendedDataItem::string("kept"), ExtendedDataItem::int16(7)}));
  field.extended_data.push_record(ExtendedDataRecord("UNLISTED", {ExtendedDataItem::string("dropped")}));
  const std::uint64_t handle = insert_test_object(document, CadObject(field));
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const Field* read = back.document.objects.find_as<Field>(handle);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->extended_data.records.size(), 1u);
    const ExtendedDataRecord& record = read->extended_data.records[0];
    EXPECT_EQ(record.application, "APP1");
    ASSERT_EQ(record.items.size(), 2u);
    EXPECT_EQ(record.items[0].text, "kept");
    EXPECT_EQ(record.items[1], ExtendedDataItem::int16(7));
  }
}

// DBCOLOR: a colour number before AC1018 (the nearest palette entry for an
// RGB colour); from AC1018 the colour word, the name flags and the names
// present.
TEST(ObjectWriterFields, NamedColourByRelease) {
  struct Case {
    CadColor color;
    std::string name;
    std::string book;
    DwgVersion target;
    std::int16_t number;   // before AC1018
    std::uint32_t word;    // from AC1018
    std::uint8_t flags;
  };
  const Case cases[] = {
      {CadColor::index(7), "RED", "", DwgVersion::AC1015, 7, 0, 0},
      {CadColor::rgb(0, 0, 254), "", "", DwgVersion::AC1015, 5, 0, 0},
      {CadColor::index(7), "RED", "", DwgVersion::AC1018, 0, 0xC3000007u, 1},
      {CadColor::rgb(0, 0, 254), "BLUE", "BOOK", DwgVersion::AC1024, 0, 0xC20000FEu, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    SCOPED_TRACE(c.flags);
    CadDocument document = new_document();
    DbColor color;
    color.color = c.color;
    color.color_name = c.name;
    color.book_name = c.book;
    const std::uint64_t handle = insert_test_object(document, CadObject(color));
    const ReadBack back = read_back_with_no_failure(document, c.target);
    WrittenRecord record = split_written_record(back, document, c.target, handle);
    if (!version_at_least(c.target, DwgVersion::AC1018)) {
      EXPECT_EQ(record.body.read_bit_short(), c.number);
    } else {
      EXPECT_EQ(record.body.read_bit_short(), 0);
      EXPECT_EQ(static_cast<std::uint32_t>(record.body.read_bit_long()), c.word);
      EXPECT_EQ(record.body.read_raw_char(), c.flags);
      if (!c.name.empty()) {
        EXPECT_EQ(record.body.read_text(), c.name);
      }
      if (!c.book.empty()) {
        EXPECT_EQ(record.body.read_text(), c.book);
      }
    }
    EXPECT_FALSE(record.body.any_failed());
  }
}

// SCALE takes its class's number, 126 without one, and writes its name and
// both unit values; an empty FIELDLIST writes its count 0 and its flag.
TEST(ObjectWriterFields, ScaleTypeCodeAndEmptyFieldList) {
  for (bool with_class : {false, true}) {
    SCOPED_TRACE(with_class);
    CadDocument document = new_document();
    ClassCollection classes;
    std::int16_t next_number = 500;
    for (const DxfClass& c : document.classes.classes) {
      next_number = std::max<std::int16_t>(next_number, static_cast<std::int16_t>(c.class_number + 1));
      if (c.dxf_name != "SCALE") classes.push_class(c);
    }
    if (with_class) {
      DxfClass scale_class = DxfClass::make("SCALE", "AcDbScale");
      scale_class.class_number = next_number;
      classes.push_class(scale_class);
    }
    document.classes = std::move(classes);
    insert_class(document.classes, DxfClass::make("FIELDLIST", "AcDbFieldList"));
    Scale scale;
    scale.name = "1:2";
    scale.paper_units = 1.0;
    scale.drawing_units = 2.0;
    scale.unit_scale = true;
    const std::uint64_t handle = insert_test_object(document, CadObject(scale));
    FieldList list;
    list.flag = true;
    const std::uint64_t list_handle = insert_test_object(document, CadObject(list));
    const ReadBack back = write_and_read_back(document, DwgVersion::AC1018);
    WrittenRecord scale_record = split_written_record(back, document, DwgVersion::AC1018, handle);
    EXPECT_EQ(scale_record.type_code, with_class ? next_number : 126);
    // The fields in their order: flag 0, name, paper units, drawing units,
    // is-unit-scale.
    EXPECT_EQ(scale_record.body.read_bit_short(), 0);
    EXPECT_EQ(scale_record.body.read_text(), "1:2");
    EXPECT_EQ(scale_record.body.read_bit_double(), 1.0);
    EXPECT_EQ(scale_record.body.read_bit_double(), 2.0);
    EXPECT_TRUE(scale_record.body.read_bit());
    EXPECT_FALSE(scale_record.body.any_failed());
    WrittenRecord record = split_written_record(back, document, DwgVersion::AC1018, list_handle);
    EXPECT_EQ(record.body.read_bit_long(), 0);
    EXPECT_TRUE(record.body.read_bit());
    EXPECT_FALSE(record.body.any_failed());
  }
}

}  // namespace
}  // namespace kestrand
