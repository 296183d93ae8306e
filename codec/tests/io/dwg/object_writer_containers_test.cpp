// DICTIONARY, DICTIONARYVAR, GROUP and XRECORD records of the DWG object
// writer, read back through the codec's DWG document builder.
#include <gtest/gtest.h>

#include "objects/advanced_material.h"

#include "io/dwg/object_writer_record_split.h"

namespace kestrand {
namespace {

std::uint64_t add_xrecord(CadDocument& document, std::uint64_t owner) {
  XRecord record;
  record.common.handle = document.take_handle();
  record.common.owner = owner;
  const std::uint64_t handle = record.common.handle;
  document.objects.insert(handle, CadObject(record));
  return handle;
}

std::vector<std::string> entry_names(const ReadBack& back, std::uint64_t handle) {
  std::vector<std::string> names;
  const Dictionary* dictionary = back.document.objects.find_as<Dictionary>(handle);
  EXPECT_NE(dictionary, nullptr);
  if (dictionary != nullptr) {
    for (const DictionaryEntry& entry : dictionary->entries) names.push_back(entry.name);
  }
  return names;
}

// Entries with a null handle always leave; the names of objects the writer
// rebuilds leave AC1012/AC1014 output of a drawing read from another release
// (exact spelling only) and stay for the drawing's own release and AC1015 on.
// The entry count, and for AC1014 the byte after it, read back in place.
TEST(ObjectWriterDictionaries, EntriesKeptByReleaseAndSource) {
  struct Case {
    DwgVersion target;
    DwgVersion source;
    bool names_of_rebuilt_objects;
  };
  const Case cases[] = {{DwgVersion::AC1014, DwgVersion::AC1018, false},
                        {DwgVersion::AC1014, DwgVersion::AC1014, true},
                        {DwgVersion::AC1018, DwgVersion::AC1018, true},
                        {DwgVersion::AC1015, DwgVersion::AC1014, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    SCOPED_TRACE(static_cast<int>(c.source));
    CadDocument document = new_document();
    document.source_version = static_cast<std::uint8_t>(c.source);
    Dictionary dictionary;
    dictionary.common.handle = document.take_handle();
    dictionary.common.owner = document.header.named_objects_dictionary_handle;
    const std::uint64_t handle = dictionary.common.handle;
    dictionary.entries = {{"FIRST", add_xrecord(document, handle)},
                          {"NOTHING", 0},
                          {"ACAD_LAYOUT", add_xrecord(document, handle)},
                          {"acad_plotsettings", add_xrecord(document, handle)},
                          {"ACAD_PLOTSETTINGS", add_xrecord(document, handle)},
                          {"LAST", add_xrecord(document, handle)}};
    document.objects.insert(handle, CadObject(dictionary));

    const ReadBack back = write_and_read_back(document, c.target);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    const std::vector<std::string> expected =
        c.names_of_rebuilt_objects
            ? std::vector<std::string>{"FIRST", "ACAD_LAYOUT", "acad_plotsettings", "ACAD_PLOTSETTINGS", "LAST"}
            : std::vector<std::string>{"FIRST", "acad_plotsettings", "LAST"};
    EXPECT_EQ(entry_names(back, handle), expected);
  }
}

// A group without entities keeps its description and flags.
TEST(ObjectWriterGroups, EmptyGroupKeepsItsFields) {
  for (DwgVersion target : {DwgVersion::AC1014, DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    Group group;
    group.common.handle = document.take_handle();
    group.description = "doors of the ground floor";
    group.unnamed = true;
    group.selectable = false;
    const std::uint64_t handle = group.common.handle;
    document.objects.insert(handle, CadObject(group));
    const ReadBack back = write_and_read_back(document, target);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    const Group* read = back.document.objects.find_as<Group>(handle);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->description, group.description);
    EXPECT_TRUE(read->unnamed);
    EXPECT_FALSE(read->selectable);
    EXPECT_TRUE(read->entities.empty());
  }
}

// The references of an XRECORD take the codes of their stored kinds (soft
// owner 1 to hard pointer 4), in entry order, and a stored reference beyond
// the entries with handle codes follows with its own; without kinds the
// group code decides.
TEST(ObjectWriterXRecords, ReferencesKeepTheirStoredKinds) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> kinds;
    std::vector<std::uint8_t> codes;
  };
  const Case cases[] = {{"stored kinds", {2, 4, 1}, {3, 5, 2}}, {"no kinds", {}, {5, 5, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = new_document();
    XRecord xrecord;
    const std::uint64_t first = add_xrecord(document, 0);
    const std::uint64_t second = add_xrecord(document, 0);
    const std::uint64_t third = add_xrecord(document, 0);
    xrecord.items = {{1, std::string("label")}, {340, HandleValue{first}}, {340, HandleValue{second}}};
    xrecord.references = {first, second, third};
    xrecord.reference_kinds = c.kinds;
    const std::uint64_t handle = insert_test_object(document, CadObject(xrecord));
    for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1024}) {
      SCOPED_TRACE(static_cast<int>(target));
      const ReadBack back = read_back_with_no_failure(document, target);
      WrittenRecord record = split_written_record(back, document, target, handle);
      const std::uint64_t handles[] = {first, second, third};
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read_coded_reference(record, handle), (std::pair<std::uint8_t, std::uint64_t>{c.codes[i], handles[i]}))
            << i;
      }
    }
  }
}

// A text entry longer than its 16-bit length field can hold is cut to 65535
// bytes before AC1021 and to 65535 UTF-16 units from AC1021; a byte chunk
// longer than its one-byte length to its first 255 bytes. The entries after
// them still read back as written.
TEST(ObjectWriterXRecords, OverlongTextIsCutToItsLengthField) {
  std::vector<std::uint8_t> chunk(300);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 7);
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    XRecord xrecord;
    xrecord.items = {{1, std::string(70000, 'x')}, {310, chunk}, {2, std::string("after")}};
    const std::uint64_t handle = insert_test_object(document, CadObject(xrecord));
    const ReadBack back = read_back_with_no_failure(document, target);
    const XRecord* other = back.document.objects.find_as<XRecord>(handle);
    ASSERT_NE(other, nullptr);
    const std::vector<DataItem> expected = {{1, std::string(65535, 'x')},
                                            {310, std::vector<std::uint8_t>(chunk.begin(), chunk.begin() + 255)},
                                            {2, std::string("after")}};
    EXPECT_EQ(other->items, expected);
  }
}

// Without stored kinds the group code gives the reference code: 330-339 soft
// pointer (4), 340-349 hard pointer (5), 350-359 soft owner (2), 360-369 hard
// owner (3). A 320 entry holds a handle but is no reference: it stays in the
// data and adds nothing to the handle stream.
TEST(ObjectWriterXRecords, GroupCodesGiveTheReferenceCodes) {
  CadDocument document = new_document();
  const std::uint64_t targets[] = {add_xrecord(document, 0), add_xrecord(document, 0), add_xrecord(document, 0),
                                   add_xrecord(document, 0)};
  XRecord xrecord;
  xrecord.items = {{320, HandleValue{0x77}},          {330, HandleValue{targets[0]}}, {345, HandleValue{targets[1]}},
                   {359, HandleValue{targets[2]}}, {360, HandleValue{targets[3]}}};
  const std::uint64_t handle = insert_test_object(document, CadObject(xrecord));
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const XRecord* other = back.document.objects.find_as<XRecord>(handle);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->references, (std::vector<std::uint64_t>(std::begin(targets), std::end(targets))));
    ASSERT_FALSE(other->items.empty());
    EXPECT_EQ(other->items[0], (DataItem{320, HandleValue{0x77}}));
    WrittenRecord record = split_written_record(back, document, target, handle);
    const std::uint8_t codes[] = {4, 5, 2, 3};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(read_coded_reference(record, handle), (std::pair<std::uint8_t, std::uint64_t>{codes[i], targets[i]}))
          << i;
    }
  }
}

// Before AC1021 a text entry carries the number of the drawing's code page
// and its bytes in that page: "Жук" of an ANSI_1251 drawing (code page 29)
// is RS 1, RS 3, RC 29, C6 F3 EA, and reads back.
TEST(ObjectWriterXRecords, TextsCarryTheDrawingsCodePage) {
  CadDocument document = new_document();
  document.header.dwgcodepage = "ANSI_1251";
  XRecord xrecord;
  xrecord.items = {{1, std::string("\xD0\x96\xD1\x83\xD0\xBA")}};
  const std::uint64_t handle = insert_test_object(document, CadObject(xrecord));
  const ReadBack back = read_back_with_no_failure(document, DwgVersion::AC1018);
  const XRecord* other = back.document.objects.find_as<XRecord>(handle);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->items, xrecord.items);
  WrittenRecord record = split_written_record(back, document, DwgVersion::AC1018, handle);
  XrecordBody body;
  DwgObjectReader::read_xrecord(body, record.body);
  EXPECT_EQ(body.data, (std::vector<std::uint8_t>{0x01, 0x00, 0x03, 0x00, 29, 0xC6, 0xF3, 0xEA}));
}

// AC1012 and AC1014 give an XRECORD the number of its class, not the fixed 79.
TEST(ObjectWriterXRecords, BeforeR2000TheTypeIsTheClassNumber) {
  CadDocument document = new_document();
  XRecord xrecord;
  xrecord.items = {{1, std::string("label")}};
  const std::uint64_t handle = insert_test_object(document, CadObject(xrecord));
  const ReadBack back = read_back_with_no_failure(document, DwgVersion::AC1014);
  const DxfClass* found = find_class(back.document.classes, "XRECORD");
  ASSERT_NE(found, nullptr);
  EXPECT_GE(found->class_number, 500);
  WrittenRecord record = split_written_record(back, document, DwgVersion::AC1014, handle);
  EXPECT_EQ(record.type_code, found->class_number);
}

// The ADVMATERIAL record of a material with settings of its own goes out
// with the material's advanced values: a code already held is overwritten in
// place, the others follow in a fixed order. A material with default
// settings, or one that never took its advanced values from the record,
// leaves the record's own entries.
TEST(ObjectWriterXRecords, AdvancedMaterialRecordTakesTheMaterialsValues) {
  struct Case {
    bool custom;
    bool loaded;
  };
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.custom);
    SCOPED_TRACE(c.loaded);
    const bool custom = c.custom && c.loaded;
    CadDocument document = new_document();
    Material material;
    material.common.handle = document.take_handle();
    material.name = "Brushed";
    material.has_advanced_settings = c.loaded;
    if (c.custom) material.channels[0].tiling = 1;
    material.value_460 = 0.25;
    material.value_461 = 0.5;
    material.value_464 = 7.0;
    material.value_270 = 2;
    Dictionary dictionary;
    dictionary.common.handle = document.take_handle();
    dictionary.common.owner = material.common.handle;
    material.common.extension_dictionary = dictionary.common.handle;
    XRecord advanced;
    advanced.common.handle = document.take_handle();
    advanced.common.owner = dictionary.common.handle;
    advanced.items = {{1, std::string("kept")}, {460, 1.0}};
    dictionary.entries = {{"AdvMaterial", advanced.common.handle}};
    const std::uint64_t handle = advanced.common.handle;
    document.objects.insert(material.common.handle, CadObject(material));
    document.objects.insert(dictionary.common.handle, CadObject(dictionary));
    document.objects.insert(handle, CadObject(advanced));

    const ReadBack back = write_and_read_back(document, DwgVersion::AC1018);
    const XRecord* read = back.document.objects.find_as<XRecord>(handle);
    ASSERT_NE(read, nullptr);
    std::vector<std::int32_t> codes;
    for (const DataItem& item : read->items) codes.push_back(item.code);
    if (!custom) {
      EXPECT_EQ(read->items, advanced.items);
      continue;
    }
    EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 460, 461, 462, 463, 290, 270, 464, 293, 272, 273}));
    ASSERT_EQ(read->items.size(), codes.size());
    EXPECT_EQ(read->items[0], advanced.items[0]);
    EXPECT_EQ(read->items[1].value, DataItem::Value(25.0));
    EXPECT_EQ(read->items[2].value, DataItem::Value(50.0));
    EXPECT_EQ(read->items[7].value, DataItem::Value(7.0));
  }
}

// The ADVMATERIAL record of a material is the one its extension dictionary
// names under that name (in any case) and owns, for a material with settings of
// its own; the scan and the index give the same answers.
TEST(ObjectWriterXRecords, AdvancedMaterialScanAndIndexAgree) {
  CadDocument document = new_document();
  const auto material_with = [&document](bool custom) {
    Material material;
    material.common.handle = document.take_handle();
    if (custom) material.channels[0].tiling = 1;
    Dictionary dictionary;
    dictionary.common.handle = document.take_handle();
    dictionary.common.owner = material.common.handle;
    material.common.extension_dictionary = dictionary.common.handle;
    XRecord advanced;
    advanced.common.handle = document.take_handle();
    advanced.common.owner = dictionary.common.handle;
    XRecord other;
    other.common.handle = document.take_handle();
    other.common.owner = dictionary.common.handle;
    dictionary.entries = {{"advmaterial", advanced.common.handle}, {"OTHER", other.common.handle}};
    document.objects.insert(material.common.handle, CadObject(material));
    document.objects.insert(dictionary.common.handle, CadObject(dictionary));
    document.objects.insert(advanced.common.handle, CadObject(advanced));
    document.objects.insert(other.common.handle, CadObject(other));
    return std::array<std::uint64_t, 3>{material.common.handle, advanced.common.handle, other.common.handle};
  };
  const auto custom = material_with(true);
  const auto plain = material_with(false);
  XRecord loose;
  loose.common.handle = document.take_handle();
  loose.common.owner = custom[0];  // owned by the material itself, not by a dictionary
  document.objects.insert(loose.common.handle, CadObject(loose));

  const AdvancedMaterialIndex index(document);
  const auto record = [&document](std::uint64_t handle) { return *document.objects.find_as<XRecord>(handle); };
  const Material* expected = document.objects.find_as<Material>(custom[0]);
  const std::pair<std::uint64_t, const Material*> cases[] = {
      {custom[1], expected}, {custom[2], nullptr}, {plain[1], nullptr}, {plain[2], nullptr},
      {loose.common.handle, nullptr}};
  for (const auto& [handle, material] : cases) {
    EXPECT_EQ(advanced_material_of(document, record(handle)), material) << handle;
    EXPECT_EQ(index.material_of(record(handle)), material) << handle;
  }
}

// The bytes of the record written for a handle, from the frame at its
// offset: the size (a modular short), from AC1024 the handle-stream bit
// count (a modular char), then the record data.
std::vector<std::uint8_t> framed_record_bytes(const ObjectWriterOutput& output, DwgVersion target,
                                              std::uint64_t handle) {
  const std::vector<std::uint8_t>& data = output.object_data;
  for (const auto& [written, offset] : output.handle_offsets) {
    if (written != handle) continue;
    std::size_t at = offset;
    std::size_t size = 0;
    for (int shift = 0;; shift += 15) {
      const std::size_t word = data.at(at) | (data.at(at + 1) << 8);
      at += 2;
      size |= (word & 0x7FFF) << shift;
      if ((word & 0x8000) == 0) break;
    }
    if (target >= DwgVersion::AC1024) {
      while (data.at(at) & 0x80) ++at;
      ++at;
    }
    return {data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + size)};
  }
  ADD_FAILURE() << "no record for 0x" << std::hex << handle;
  return {};
}

// An XRECORD read from DWG keeps its whole record, the size of its handle
// stream and the file's release. Written again as that release it goes out
// as those very bytes and reads back the same (from AC1021 on the reader
// finds the handle stream by the kept bit size); written as another release,
// or once changed, it is encoded from its items.
TEST(ObjectWriterXRecords, ReadRecordIsKeptAndWrittenBackWhole) {
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    const std::uint64_t other = add_xrecord(document, 0);
    XRecord xrecord;
    xrecord.items = {{1, std::string("label")}, {70, std::int16_t{7}}, {340, HandleValue{other}}};
    xrecord.references = {other};
    const std::uint64_t handle = insert_test_object(document, CadObject(xrecord));

    const ReadBack first = read_back_with_no_failure(document, target);
    const XRecord* read = first.document.objects.find_as<XRecord>(handle);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->stored_record, nullptr);
    EXPECT_FALSE(read->modified);
    EXPECT_EQ(read->stored_record->version, static_cast<std::uint8_t>(target));
    // The handle stream's size is recorded in the frame from AC1021 on.
    if (target >= DwgVersion::AC1024) {
      EXPECT_GT(read->stored_record->handle_stream_bits, 0u);
    }
    EXPECT_EQ(read->stored_record->data, framed_record_bytes(first.output, target, handle));

    const ReadBack second = read_back_with_no_failure(first.document, target);
    EXPECT_FALSE(second.output.all_encoded);
    EXPECT_EQ(framed_record_bytes(second.output, target, handle), read->stored_record->data);
    const XRecord* again = second.document.objects.find_as<XRecord>(handle);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->items, read->items);
    EXPECT_EQ(again->references, (std::vector<std::uint64_t>{other}));

    const DwgVersion other_release = target == DwgVersion::AC1018 ? DwgVersion::AC1024 : DwgVersion::AC1018;
    const ReadBack moved = read_back_with_no_failure(first.document, other_release);
    EXPECT_TRUE(moved.output.all_encoded);
    const XRecord* converted = moved.document.objects.find_as<XRecord>(handle);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->items, read->items);

    CadDocument changed = first.document;
    XRecord* edited = changed.objects.find_mut_as<XRecord>(handle);
    ASSERT_NE(edited, nullptr);
    edited->items[0].value = std::string("edited");
    edited->modified = true;
    const ReadBack third = read_back_with_no_failure(changed, target);
    EXPECT_NE(framed_record_bytes(third.output, target, handle), read->stored_record->data);
    const XRecord* rewritten = third.document.objects.find_as<XRecord>(handle);
    ASSERT_NE(rewritten, nullptr);
    ASSERT_FALSE(rewritten->items.empty());
    EXPECT_EQ(rewritten->items[0].value, DataItem::Value(std::string("edited")));
  }
}

// A DICTIONARYVAR writes schema 0 whatever it holds, then its value.
TEST(ObjectWriterDictionaries, DictionaryVariableWritesSchemaZero) {
  CadDocument document = new_document();
  DictionaryVariable variable;
  variable.schema = 3;
  variable.value = "1:50";
  const std::uint64_t handle = insert_test_object(document, CadObject(variable));
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    WrittenRecord record = split_written_record(back, document, target, handle);
    EXPECT_EQ(record.body.read_raw_char(), 0);
    EXPECT_EQ(record.body.read_text(), "1:50");
  }
}

}  // namespace
}  // namespace kestrand
