// Proxy objects and objects of classes the model does not decode, written by
// the DWG object writer and taken apart again by the DWG reader's record
// split and primitives: the class id, class name, drawing format, data-format
// flag, data bits, string bits and object references, per release; DXF group
// values travel as a registered-class blob.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "entities/extended_entity.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/object_writer_record_split.h"
#include "io/dwg/registered_class_blob.h"
#include "io/dwg/sample_dxf.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "io/dxf/writer/document_writer.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

std::vector<bool> read_proxy_bits(BitReader& stream, std::size_t count) {
  std::vector<bool> bits;
  for (std::size_t i = 0; i < count; ++i) bits.push_back(stream.read_bit());
  return bits;
}

std::vector<bool> proxy_bits_of(std::initializer_list<int> values) {
  std::vector<bool> bits;
  for (int value : values) bits.push_back(value != 0);
  return bits;
}

TEST(ProxyObjectRecord, FieldsPerRelease) {
  CadDocument document = new_document();
  DxfClass proxied;
  proxied.dxf_name = "VORN_GADGET";
  proxied.cpp_class_name = "VornGadget";
  proxied.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
  // Kept as it is: a re-index would drop a class the DWG class list does not know.
  document.classes.push_class(proxied);
  const std::uint64_t target_handle = document.header.named_objects_dictionary_handle;

  ProxyObject proxy;
  proxy.class_number = proxied.class_number;
  proxy.class_name = "VORN_GADGET";
  // Both past one byte: the AC1032 words are BLs, and before AC1032 the
  // format keeps all 16 low bits of the version.
  proxy.version_code = 0x0ABC;
  proxy.maintenance_version = 300;
  proxy.data_format = 1;
  // 13 data bits: all of the first byte and the top five of the second.
  proxy.data = {0xA5, 0xCF};
  proxy.data_bits = 13;
  proxy.string_data = {0xB0};
  proxy.string_data_bits = 3;
  proxy.object_references = {target_handle, target_handle, target_handle, 0};
  proxy.reference_kinds = {0, 1, 4, 2};
  const std::uint64_t handle = insert_test_object(document, CadObject(proxy));
  // A second proxy with the other data format, no class name of its own (it
  // takes its class's name), no stored bit count (its data goes out as whole
  // bytes) and a soft-pointer reference (kind 3, code 4).
  ProxyObject plain;
  plain.class_number = proxied.class_number;
  plain.data_format = 0;
  plain.data = {0x12, 0x34};
  plain.object_references = {target_handle};
  plain.reference_kinds = {3};
  const std::uint64_t plain_handle = insert_test_object(document, CadObject(plain));

  struct Case {
    DwgVersion target;
    bool has_name;
    bool two_words;
  };
  const Case cases[] = {
      {DwgVersion::AC1015, false, false}, {DwgVersion::AC1018, true, false}, {DwgVersion::AC1032, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    const ReadBack back = read_back_with_no_failure(document, c.target);
    // The reader gives the proxy back with its class, format, data and references.
    const ProxyObject* kept = back.document.objects.find_as<ProxyObject>(handle);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->common.owner, document.header.named_objects_dictionary_handle);
    EXPECT_EQ(kept->class_number, proxied.class_number);
    EXPECT_EQ(kept->class_name, c.has_name ? "VORN_GADGET" : "");
    EXPECT_EQ(kept->version_code, 0x0ABC);
    EXPECT_EQ(kept->maintenance_version, 300);
    EXPECT_EQ(kept->data_format, 1);
    ASSERT_FALSE(kept->data.empty());
    EXPECT_EQ(kept->data.front(), 0xA5);
    EXPECT_EQ(kept->object_references, proxy.object_references);
    EXPECT_EQ(kept->reference_kinds, proxy.reference_kinds);
    // From AC1021 the string bits are the text stream's, after the class name.
    if (c.target >= DwgVersion::AC1021) {
      ASSERT_GE(kept->string_data_bits, 3u);
      ASSERT_FALSE(kept->string_data.empty());
      EXPECT_EQ(kept->string_data[0] & 0xE0, 0xA0);
    }
    const ProxyObject* kept_plain = back.document.objects.find_as<ProxyObject>(plain_handle);
    ASSERT_NE(kept_plain, nullptr);
    EXPECT_EQ(kept_plain->class_name, c.has_name ? "VORN_GADGET" : "");
    EXPECT_EQ(kept_plain->data_format, 0);
    ASSERT_GE(kept_plain->data.size(), 2u);
    EXPECT_EQ(kept_plain->data[0], 0x12);
    EXPECT_EQ(kept_plain->data[1], 0x34);
    EXPECT_EQ(kept_plain->object_references, plain.object_references);
    EXPECT_EQ(kept_plain->reference_kinds, plain.reference_kinds);

    WrittenRecord record = split_written_record(back, document, c.target, handle);
    EXPECT_EQ(record.type_code, 499);
    EXPECT_EQ(record.body.read_bit_long(), proxied.class_number);
    if (c.has_name) {
      EXPECT_EQ(record.body.read_text(), "VORN_GADGET");
    }
    if (c.two_words) {
      EXPECT_EQ(record.body.read_bit_long(), 0x0ABC);
      EXPECT_EQ(record.body.read_bit_long(), 300);
    } else {
      EXPECT_EQ(record.body.read_bit_long(), (300 << 16) | 0x0ABC);
    }
    EXPECT_TRUE(record.body.read_bit());
    EXPECT_EQ(read_proxy_bits(record.body.main(), 13), proxy_bits_of({1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1}));
    // Before AC1021 the string bits follow the data in the main stream.
    if (c.target < DwgVersion::AC1021) {
      EXPECT_EQ(read_proxy_bits(record.body.main(), 3), proxy_bits_of({1, 0, 1}));
    }
    const std::pair<std::uint8_t, std::uint64_t> expected[] = {
        {0, target_handle}, {2, target_handle}, {5, target_handle}, {3, 0}};
    for (const auto& want : expected) EXPECT_EQ(read_coded_reference(record, handle), want);
    EXPECT_FALSE(record.body.any_failed());
    WrittenRecord plain_record = split_written_record(back, document, c.target, plain_handle);
    EXPECT_EQ(plain_record.body.read_bit_long(), proxied.class_number);
    if (c.has_name) {
      EXPECT_EQ(plain_record.body.read_text(), "VORN_GADGET");
    }
    plain_record.body.read_bit_long();
    if (c.two_words) plain_record.body.read_bit_long();
    EXPECT_FALSE(plain_record.body.read_bit());
    EXPECT_EQ(plain_record.body.main().read_raw_char(), 0x12);
    EXPECT_EQ(plain_record.body.main().read_raw_char(), 0x34);
    EXPECT_EQ(read_coded_reference(plain_record, plain_handle), (std::pair<std::uint8_t, std::uint64_t>{4, target_handle}));
  }
}

TEST(UnmodelledObjectRecord, GroupValuesTravelAsAProxyBlob) {
  CadDocument document = new_document();
  // The class record of the name gives the blob its second name.
  document.classes.insert(DxfClass::make("VORN_WIDGET", "VornWidgetClass"));
  const std::uint64_t referenced = document.header.named_objects_dictionary_handle;
  CustomObject custom;
  custom.class_name = "VORN_WIDGET";
  custom.object_class_name = "VornWidgetStored";
  custom.items = {{100, std::string("AcDbVornWidget")}, {1, std::string("label")}, {70, std::int16_t{7}},
                  {10, Vector3{1.5, -2.0, 4.0}},        {340, HandleValue{referenced}}};
  custom.raw_data = {0x5A};
  custom.references = {referenced};
  const std::uint64_t handle = insert_test_object(document, CadObject(custom));

  const std::vector<RegisteredClassItem> expected_items = {
      {"AcDbVornWidget", 1, std::string("label")},  {"AcDbVornWidget", 70, std::int16_t{7}},
      {"AcDbVornWidget", 10, 1.5},                   {"AcDbVornWidget", 20, -2.0},
      {"AcDbVornWidget", 30, 4.0},                   {"AcDbVornWidget", 340, RegisteredHandle{referenced}}};
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    // The proxy of the codec's own record comes back as the record it was
    // written from, with no record bytes or release of its own.
    const CustomObject* restored = back.document.objects.find_as<CustomObject>(handle);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->class_name, "VORN_WIDGET");
    EXPECT_EQ(restored->raw_data, custom.raw_data);
    EXPECT_EQ(restored->raw_data_bits, 8u);
    EXPECT_EQ(restored->references, custom.references);
    EXPECT_EQ(restored->reference_kinds, (std::vector<std::uint8_t>{0}));
    EXPECT_TRUE(restored->dwg_data.empty());
    EXPECT_EQ(restored->handle_stream_bits, 0);
    EXPECT_EQ(restored->dwg_version, 0u);
    EXPECT_EQ(restored->common.owner, document.header.named_objects_dictionary_handle);
    EXPECT_EQ(registered_items_of(restored->items), expected_items);
    WrittenRecord record = split_written_record(back, document, target, handle);
    EXPECT_EQ(record.type_code, 499);
    EXPECT_EQ(record.body.read_bit_long(), 499);
    if (target >= DwgVersion::AC1018) {
      EXPECT_EQ(record.body.read_text(), "VORN_WIDGET");
    }
    if (target == DwgVersion::AC1032) {
      EXPECT_EQ(record.body.read_bit_long(), 0);
    }
    EXPECT_EQ(record.body.read_bit_long(), 0);
    if (target >= DwgVersion::AC1015) {
      EXPECT_TRUE(record.body.read_bit());
    }
    const std::uint64_t remaining = record.body.main_bits_remaining();
    std::vector<std::uint8_t> data;
    for (std::uint64_t i = 0; i + 8 <= remaining; i += 8) data.push_back(record.body.main().read_raw_char());
    const std::optional<RegisteredClassBlob> blob = parse_registered_class_blob(
        split_binary_chunks(data, static_cast<std::uint32_t>(data.size() * 8), 1));
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->dxf_name, "VORN_WIDGET");
    EXPECT_EQ(blob->class_name, "VornWidgetClass");
    EXPECT_EQ(blob->items, expected_items);
    EXPECT_EQ(join_binary_chunks(blob->binary_data), custom.raw_data);
    EXPECT_EQ(read_coded_reference(record, handle), (std::pair<std::uint8_t, std::uint64_t>{0, referenced}));
  }
}

TEST(UnmodelledObjectRecord, RawDataGoesOutUnderItsClassNumber) {
  struct Case {
    bool registered;
  };
  for (const Case& c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.registered);
    CadDocument document = new_document();
    // Read from another release: the stored bytes are not copied as a record.
    document.source_version = static_cast<std::uint8_t>(DwgVersion::AC1024);
    if (c.registered) {
      DxfClass raw_class;
      raw_class.dxf_name = "VORN_RAWTHING";
      raw_class.class_number = 900;
      // Kept as it is: a re-index would drop a class the DWG class list does not know.
      document.classes.push_class(raw_class);
    }
    CustomObject custom;
    custom.class_name = "VORN_RAWTHING";
    custom.raw_data = {0xC3, 0x3C};
    const std::uint64_t handle = insert_test_object(document, CadObject(custom));
    for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(target));
      const ReadBack back = write_and_read_back(document, target);
      WrittenRecord record = split_written_record(back, document, target, handle);
      // Under the class number of its name; without such a class, type 0.
      EXPECT_EQ(record.type_code, c.registered ? 900 : 0);
      EXPECT_EQ(record.common.owner, document.header.named_objects_dictionary_handle);
      EXPECT_EQ(record.body.main().read_raw_char(), 0xC3);
      EXPECT_EQ(record.body.main().read_raw_char(), 0x3C);
    }
  }
}

// A record of a class read only as a raw payload: the reader keeps its names,
// its payload bits with their count, its references with their kinds and a
// copy of the record's bytes with their release. Written into that release the
// bytes go back unchanged; into another one the payload is written anew under
// the class number and reads back the same.
TEST(UnmodelledObjectRecord, RawClassRecordKeepsItsPayloadAndBytes) {
  CadDocument document = new_document();
  document.classes.insert(DxfClass::make("MCDBCONTAINER2", "McDbContainer2"));
  ASSERT_NE(document.classes.find("MCDBCONTAINER2"), nullptr);
  const std::uint64_t referenced = document.header.named_objects_dictionary_handle;
  CustomObject custom;
  custom.class_name = "MCDBCONTAINER2";
  custom.raw_data = {0xA5, 0xC8};
  custom.raw_data_bits = 13;
  custom.references = {referenced, referenced};
  custom.reference_kinds = {1, 4};
  const std::uint64_t handle = insert_test_object(document, CadObject(custom));

  const ReadBack first = read_back_with_no_failure(document, DwgVersion::AC1018);
  const CustomObject* read = first.document.objects.find_as<CustomObject>(handle);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->class_name, "MCDBCONTAINER2");
  EXPECT_EQ(read->object_class_name, "McDbContainer2");
  EXPECT_TRUE(read->items.empty());
  // The payload runs to the end of the main data: the 13 bits written and the
  // padding after them, all zero.
  ASSERT_GE(read->raw_data_bits, 13u);
  ASSERT_GE(read->raw_data.size(), 2u);
  EXPECT_EQ(read->raw_data[0], 0xA5);
  EXPECT_EQ(read->raw_data[1], 0xC8);
  for (std::size_t i = 2; i < read->raw_data.size(); ++i) EXPECT_EQ(read->raw_data[i], 0) << i;
  EXPECT_EQ(read->references, custom.references);
  EXPECT_EQ(read->reference_kinds, custom.reference_kinds);
  EXPECT_EQ(read->common.owner, referenced);
  EXPECT_FALSE(read->dwg_data.empty());
  EXPECT_EQ(read->dwg_version, static_cast<std::uint8_t>(DwgVersion::AC1018));

  CadDocument again = first.document;
  again.header = document.header;
  again.classes = document.classes;
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(again, target);
    const CustomObject* kept = back.document.objects.find_as<CustomObject>(handle);
    ASSERT_NE(kept, nullptr);
    if (target == DwgVersion::AC1018) {
      EXPECT_EQ(kept->dwg_data, read->dwg_data);
    }
    ASSERT_GE(kept->raw_data.size(), 2u);
    EXPECT_EQ(kept->raw_data[0], 0xA5);
    EXPECT_EQ(kept->raw_data[1] & 0xF8, 0xC8);
    EXPECT_EQ(kept->references, custom.references);
    EXPECT_EQ(kept->reference_kinds, custom.reference_kinds);
    EXPECT_EQ(kept->dwg_version, static_cast<std::uint8_t>(target));
  }
}

// The class name a written proxy record carries (AC1018 and later): the text
// after the class number, past the common object or entity data.
std::string written_proxy_class_name(const DwgObjectReader& reader, std::uint64_t offset, bool entity) {
  auto framed = read_object_record_at(reader, offset);
  EXPECT_TRUE(framed.ok());
  if (!framed.ok()) return {};
  MergedReader& r = framed.value().reader;
  if (entity) {
    read_entity_common_data(reader, r, framed.value().type_code);
  } else {
    read_object_common_data(reader, r, framed.value().type_code);
  }
  r.read_bit_long();
  return r.read_text();
}

// Application classes each named only by its number by a proxy object and a
// proxy entity, from the last class back: every record, objects and entities
// alike, carries the name of the first class of its number (a later class
// repeating a number does not take it over). The names come from a number ->
// class index; the time that saves is bounded by the 16-bit class numbers and
// shows in the preserved-record test.
TEST(ProxyObjectRecord, ProxiesNamedByClassNumberTakeTheFirstClassOfTheNumber) {
  constexpr int kClasses = 3'000;
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  const int base = 500 + static_cast<int>(document.classes.classes.size());
  for (int i = 0; i < kClasses; ++i) {
    DxfClass entry;
    entry.dxf_name = fmt::format("VORN_C{}", i);
    entry.cpp_class_name = "VornC";
    entry.class_number = static_cast<std::int16_t>(base + i);
    document.classes.push_class(std::move(entry));
  }
  DxfClass repeat;
  repeat.dxf_name = "VORN_REPEAT";
  repeat.class_number = static_cast<std::int16_t>(base);
  document.classes.push_class(repeat);
  std::vector<std::pair<std::uint64_t, int>> objects, entities;
  for (int i = kClasses - 1; i >= 0; --i) {
    ProxyObject proxy;
    proxy.class_number = base + i;
    objects.emplace_back(insert_test_object(document, CadObject(proxy)), i);
    ExtendedProxyEntity payload;
    payload.application_class_id = base + i;
    ExtendedEntity entity;
    entity.payload = payload;
    auto added = document.add_entity(CadEntity(entity));
    ASSERT_TRUE(added.ok());
    entities.emplace_back(added.value(), i);
  }
  auto writer = new_object_writer(document);
  ASSERT_TRUE(writer.ok());
  const ObjectWriterOutput output = write_dwg_objects(std::move(writer).value());
  std::unordered_map<std::uint64_t, std::uint32_t> offsets(output.handle_offsets.begin(), output.handle_offsets.end());
  DwgClassMap classes;
  for (const DxfClass& c : document.classes.classes) classes.try_emplace(static_cast<std::uint16_t>(c.class_number), c);
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), document.version, std::move(classes));
  ASSERT_TRUE(reader.ok());
  for (const auto& [records, entity] : {std::pair{&objects, false}, std::pair{&entities, true}}) {
    SCOPED_TRACE(entity ? "entities" : "objects");
    ASSERT_EQ(records->size(), static_cast<std::size_t>(kClasses));
    for (const auto& [handle, index] : *records) {
      const auto offset = offsets.find(handle);
      ASSERT_NE(offset, offsets.end()) << std::hex << handle;
      ASSERT_EQ(written_proxy_class_name(reader.value(), offset->second, entity), fmt::format("VORN_C{}", index));
    }
  }
}

// -- Sample drawings ---------------------------------------------------------------

// The proxies of DXF samples go out in whole DWG files and come back as
// kept proxy records under their handles, the files reading without a
// failed record.
TEST(ProxyObjectRecord, SampleProxiesComeBackInWholeFiles) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_r14.dxf", "gh109_1.dxf", "gh209_1.dxf"}) {
    SCOPED_TRACE(name);
    const std::optional<CadDocument> read = read_sample_dxf_document(vorn::testdata::find_sample(root, name));
    ASSERT_TRUE(read);
    const CadDocument& source = *read;
    std::vector<std::uint64_t> proxies;
    for (const auto& [handle, object] : source.objects) {
      if (object.kind() == ObjectKind::ProxyObject || object.kind() == ObjectKind::CustomObject) {
        proxies.push_back(handle);
      }
    }
    ASSERT_FALSE(proxies.empty());
    for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(version));
      CadDocument document = source;
      document.version = version;
      auto written = write_dwg_file(document);
      ASSERT_TRUE(written.ok()) << written.error().message();
      DwgReadOptions again;
      again.input = written.value();
      auto back = read_dwg_file_entry(again);
      ASSERT_TRUE(back.ok()) << back.error().message();
      EXPECT_EQ(back.value().report.records_skipped, 0u);
      bool any_back = false;
      for (std::uint64_t handle : proxies) {
        const CadObject* object = back.value().document.objects.find(handle);
        if (object == nullptr) continue;
        any_back = true;
        // A proxy object comes back as one; an unmodelled object, written as a
        // proxy of the codec's own record, comes back as that record.
        if (source.objects.find(handle)->kind() == ObjectKind::ProxyObject) {
          EXPECT_NE(object->as<ProxyObject>(), nullptr) << std::hex << handle;
        } else {
          const CustomObject* custom = object->as<CustomObject>();
          ASSERT_NE(custom, nullptr) << std::hex << handle;
          EXPECT_EQ(custom->class_name, source.objects.find_as<CustomObject>(handle)->class_name);
        }
      }
      EXPECT_TRUE(any_back);
    }
  }
}

// A proxy's two streams as the file's own groups give them: the 310 chunks
// after the data size and the 311 chunks, each with its declared bit count.
struct FileProxyStreams {
  std::vector<std::uint8_t> data;
  std::uint64_t data_bits = 0;
  std::vector<std::uint8_t> strings;
  std::uint64_t string_bits = 0;
  // The object references after the sizes, in file order.
  std::vector<std::uint64_t> references;
};

void append_hex(std::vector<std::uint8_t>& out, const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
}

// The proxies of an ASCII DXF text that keep their string stream in 311
// groups, by handle; a plain scan of the code and value lines.
std::map<std::uint64_t, FileProxyStreams> file_proxy_streams(const std::string& text) {
  std::map<std::uint64_t, FileProxyStreams> found;
  std::istringstream in(text);
  std::string code_line;
  std::string value;
  bool proxy = false;
  bool after_data_size = false;
  bool has_strings = false;
  std::uint64_t handle = 0;
  FileProxyStreams current;
  const auto close = [&] {
    if (proxy && has_strings) found[handle] = current;
    proxy = after_data_size = has_strings = false;
    handle = 0;
    current = {};
  };
  while (std::getline(in, code_line) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int code = std::stoi(code_line);
    const std::string trimmed = value.substr(value.find_first_not_of(' ') == std::string::npos
                                                 ? value.size()
                                                 : value.find_first_not_of(' '));
    if (code == 0) {
      close();
      proxy = trimmed == "ACAD_PROXY_OBJECT" || trimmed == "ACAD_PROXY_ENTITY";
    } else if (!proxy) {
      continue;
    } else if (code == 5 && handle == 0) {
      handle = std::stoull(trimmed, nullptr, 16);
    } else if (code == 161) {
      current.data_bits = std::stoull(trimmed);
      after_data_size = true;
    } else if (code == 162) {
      current.string_bits = std::stoull(trimmed);
    } else if (code == 311) {
      append_hex(current.strings, trimmed);
      has_strings = true;
    } else if (code == 310 && after_data_size) {
      append_hex(current.data, trimmed);
    } else if (after_data_size && (code == 330 || code == 340 || code == 350 || code == 360)) {
      current.references.push_back(std::stoull(trimmed, nullptr, 16));
    }
  }
  close();
  return found;
}

std::string leading_bit_text(const std::vector<std::uint8_t>& bytes, std::uint64_t bits) {
  std::string text;
  for (std::uint64_t i = 0; i < bits; ++i) {
    const std::size_t at = static_cast<std::size_t>(i / 8);
    text.push_back(at < bytes.size() && ((bytes[at] >> (7 - i % 8)) & 1) != 0 ? '1' : '0');
  }
  return text;
}

// The proxy under `handle` holds the file's two streams to their declared bits.
void expect_proxy_streams(const CadDocument& document, std::uint64_t handle, const FileProxyStreams& want) {
  SCOPED_TRACE(::testing::Message() << std::hex << handle);
  std::vector<std::uint8_t> data;
  std::uint64_t data_bits = 0;
  std::vector<std::uint8_t> strings;
  std::uint64_t string_bits = 0;
  if (const ProxyObject* object = document.objects.find_as<ProxyObject>(handle)) {
    data = object->data;
    data_bits = object->data_bits;
    strings = object->string_data;
    string_bits = object->string_data_bits;
  } else {
    const CadEntity* entity = document.entity(handle);
    const ExtendedEntity* extended = entity != nullptr ? entity->get_if<ExtendedEntity>() : nullptr;
    const auto* proxy = extended != nullptr ? std::get_if<ExtendedProxyEntity>(&extended->payload) : nullptr;
    ASSERT_NE(proxy, nullptr) << "no proxy record";
    data = join_binary_chunks(proxy->entity_data);
    data_bits = proxy->entity_data.total_bits;
    strings = join_binary_chunks(proxy->string_data);
    string_bits = proxy->string_data_bits;
  }
  EXPECT_EQ(data_bits, want.data_bits);
  EXPECT_EQ(string_bits, want.string_bits);
  EXPECT_EQ(leading_bit_text(data, want.data_bits), leading_bit_text(want.data, want.data_bits));
  EXPECT_EQ(leading_bit_text(strings, want.string_bits), leading_bit_text(want.strings, want.string_bits));
}

// Proxies that keep their string stream in 311 groups, before the 310 groups
// of their data, keep both streams through the reader, a DWG file and the DXF
// written from it: the 311 bytes stay the string stream, the 310 bytes the data.
TEST(ProxyObjectRecord, SampleStringStreamsIn311GroupsSurviveDwgAndDxf) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const auto& [name, expected] : {std::pair{"gh209_1.dxf", 1u}, std::pair{"gh109_1.dxf", 26u}}) {
    SCOPED_TRACE(name);
    auto text = vorn::read_file_bounded(vorn::testdata::find_sample(root, name), 64u << 20);
    ASSERT_TRUE(text.ok());
    const std::map<std::uint64_t, FileProxyStreams> streams = file_proxy_streams(text.value());
    ASSERT_EQ(streams.size(), expected);
    const std::optional<CadDocument> source = read_dxf_text_document(text.value());
    ASSERT_TRUE(source);
    for (const auto& [handle, want] : streams) expect_proxy_streams(*source, handle, want);
    for (DwgVersion version : {DwgVersion::AC1027, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(version));
      CadDocument document = *source;
      document.version = version;
      auto written = write_dwg_file(document);
      ASSERT_TRUE(written.ok()) << written.error().message();
      DwgReadOptions options;
      options.input = written.value();
      auto back = read_dwg_file_entry(options);
      ASSERT_TRUE(back.ok()) << back.error().message();
      for (const auto& [handle, want] : streams) expect_proxy_streams(back.value().document, handle, want);
      auto dxf = write_dxf_document({&back.value().document, 255, false});
      ASSERT_TRUE(dxf.ok()) << dxf.error().message();
      const std::optional<CadDocument> again = read_dxf_text_document(dxf.value().bytes);
      ASSERT_TRUE(again);
      for (const auto& [handle, want] : streams) expect_proxy_streams(*again, handle, want);
    }
  }
}

// gh109_1's wall entities are of a class the codec does not model; written as
// DXF from the DWG they become proxies that match the twin's: only the
// entity's own data and references, not the common entity data (graphics,
// layer and the rest) in front of them.
TEST(ProxyObjectRecord, SampleUnknownEntitiesAsProxiesMatchTheTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  auto twin = vorn::read_file_bounded(vorn::testdata::find_sample(root, "gh109_1.dxf"), 64u << 20);
  ASSERT_TRUE(twin.ok());
  const std::map<std::uint64_t, FileProxyStreams> streams = file_proxy_streams(twin.value());
  ASSERT_EQ(streams.size(), 26u);
  auto drawing = vorn::read_file_bounded(vorn::testdata::find_sample(root, "gh109_1.dwg"), 64u << 20);
  ASSERT_TRUE(drawing.ok());
  DwgReadOptions options;
  const std::vector<std::uint8_t> bytes(drawing.value().begin(), drawing.value().end());
  options.input = bytes;
  auto read = read_dwg_file_entry(options);
  ASSERT_TRUE(read.ok()) << read.error().message();
  auto dxf = write_dxf_document({&read.value().document, 255, false});
  ASSERT_TRUE(dxf.ok()) << dxf.error().message();
  const std::optional<CadDocument> again = read_dxf_text_document(dxf.value().bytes);
  ASSERT_TRUE(again);
  std::size_t entities = 0;
  for (const auto& [handle, want] : streams) {
    // Object 252 is the one proxy object among them; the entities are counted.
    const CadEntity* entity = again->entity(handle);
    if (entity == nullptr) continue;
    expect_proxy_streams(*again, handle, want);
    const ExtendedEntity* extended = entity != nullptr ? entity->get_if<ExtendedEntity>() : nullptr;
    const auto* proxy = extended != nullptr ? std::get_if<ExtendedProxyEntity>(&extended->payload) : nullptr;
    if (proxy == nullptr) continue;
    ++entities;
    std::vector<std::uint64_t> references;
    for (const ProxyObjectReference& reference : proxy->references) references.push_back(reference.handle);
    EXPECT_EQ(references, want.references) << std::hex << handle;
  }
  EXPECT_EQ(entities, 25u);
}

}  // namespace
}  // namespace kestrand
