// The DWG object writer's state and record framing, byte for byte: size
// words, handle-stream size, CRC, duplicate handles, the AC1021 string stream,
// and the common object data's fixed forms.
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "io/dwg/dwg_crc.h"
#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/typeface_eed.h"
#include "support/eed_codec.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

CadDocument document_for(DwgVersion version) {
  CadDocument document = new_document();
  document.version = version;
  return document;
}

DwgObjectWriter writer_for(const CadDocument& document) {
  auto writer = new_object_writer(document);
  EXPECT_TRUE(writer.ok());
  return std::move(writer).value();
}

TEST(ObjectWriterFraming, EmptyRawRecordsGetTheirCrc) {
  struct Case {
    DwgVersion version;
    Bytes framed;
  };
  const Case cases[] = {
      {DwgVersion::AC1015, {0x00, 0x00, 0x51, 0xC0}},
      {DwgVersion::AC1018, {0x00, 0x00, 0x51, 0xC0}},
      {DwgVersion::AC1024, {0x00, 0x00, 0x00, 0x01, 0xFC}},
      {DwgVersion::AC1032, {0x00, 0x00, 0x00, 0x01, 0xFC}},
  };
  for (const Case& c : cases) {
    const CadDocument document = document_for(c.version);
    DwgObjectWriter writer = writer_for(document);
    write_raw_record(writer, 0x20, {}, 0);
    EXPECT_EQ(writer.output, c.framed) << static_cast<int>(c.version);
    EXPECT_FALSE(writer.all_encoded);
    ASSERT_EQ(writer.handle_offsets.size(), 1u);
    EXPECT_EQ(writer.handle_offsets[0], (std::pair<std::uint64_t, std::uint32_t>{0x20, 0}));
  }
  EXPECT_EQ(dwg_crc16(std::span<const std::uint8_t>(), 0xC0C1), 0xC0C1);
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(dwg_crc16(abc, 0xC0C1), 0x6B39);
}

TEST(ObjectWriterFraming, SizeWordsAndHandleStreamSize) {
  const CadDocument document = document_for(DwgVersion::AC1024);
  struct Case {
    std::size_t size;
    std::uint64_t handle_bits;
    Bytes prefix;
  };
  const Case cases[] = {
      {0x7FFF, 0, {0xFF, 0x7F, 0x00}},
      {0x8000, 0, {0x00, 0x80, 0x01, 0x00, 0x00}},
      {1, 64, {0x01, 0x00, 0x40}},
      {1, 128, {0x01, 0x00, 0x80, 0x01}},
  };
  for (const Case& c : cases) {
    DwgObjectWriter writer = writer_for(document);
    const Bytes data(c.size, 0xAB);
    write_raw_record(writer, 0x30, data, c.handle_bits);
    ASSERT_EQ(writer.output.size(), c.prefix.size() + c.size + 2);
    EXPECT_EQ(Bytes(writer.output.begin(), writer.output.begin() + static_cast<std::ptrdiff_t>(c.prefix.size())),
              c.prefix);
    const std::uint16_t crc =
        dwg_crc16(std::span<const std::uint8_t>(writer.output).first(writer.output.size() - 2), 0xC0C1);
    EXPECT_EQ(writer.output[writer.output.size() - 2], crc & 0xFF);
    EXPECT_EQ(writer.output[writer.output.size() - 1], crc >> 8);
  }
}

TEST(ObjectWriterFraming, FirstRecordOfAHandleStaysAndHandleZeroIsNeverListed) {
  const CadDocument document = document_for(DwgVersion::AC1015);
  DwgObjectWriter writer = writer_for(document);
  writer.main().write_raw_char(0x11);
  finish_object_record(writer, 0x40);
  const Bytes first = writer.output;
  writer.main().write_raw_char(0x22);
  writer.type_written = true;
  finish_object_record(writer, 0x40);
  EXPECT_EQ(writer.output, first);
  EXPECT_EQ(writer.main().bit_position(), 0u);
  EXPECT_FALSE(writer.type_written);
  write_raw_record(writer, 0x40, Bytes{1, 2}, 0);
  EXPECT_EQ(writer.output, first);
  EXPECT_EQ(writer.handle_offsets.size(), 1u);

  writer.main().write_raw_char(0x33);
  finish_object_record(writer, 0);
  writer.main().write_raw_char(0x33);
  finish_object_record(writer, 0);
  EXPECT_EQ(writer.output.size(), first.size() + 2 * 5);
  EXPECT_EQ(writer.handle_offsets.size(), 1u);
}

// Records under handles kept from the source alternate with records under new
// handles from the seed far above them (a polyline and its new SEQEND): the
// written-handle set stays a look-up each, and the first record of a handle
// still stays.
TEST(ObjectWriterFraming, KeptAndNewHandlesInterleavedStayLookUps) {
  constexpr std::uint64_t kPairs = 100'000, kFirstKept = 0x1000;
  const CadDocument document = document_for(DwgVersion::AC1018);
  DwgObjectWriter writer = writer_for(document);
  writer.next_free_handle = 0x10000000;
  const std::uint64_t first_new = writer.next_free_handle;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < kPairs; ++i) {
    writer.main().write_raw_char(0x11);
    finish_object_record(writer, kFirstKept + i);
    writer.main().write_raw_char(0x22);
    finish_object_record(writer, writer.next_free_handle++);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t size = writer.output.size();
  const std::uint64_t again[] = {kFirstKept, kFirstKept + kPairs - 1, first_new, first_new + kPairs - 1};
  for (const std::uint64_t handle : again) {
    writer.main().write_raw_char(0x33);
    finish_object_record(writer, handle);
  }
  EXPECT_EQ(writer.output.size(), size);
  ASSERT_EQ(writer.handle_offsets.size(), 2 * kPairs);
  EXPECT_EQ(writer.handle_offsets[1].first, first_new);
  EXPECT_EQ(writer.handle_offsets.back().first, first_new + kPairs - 1);
  writer.main().write_raw_char(0x44);
  finish_object_record(writer, kFirstKept + kPairs);
  EXPECT_EQ(writer.handle_offsets.size(), 2 * kPairs + 1);
  EXPECT_LT(seconds, 3.0);
}

TEST(ObjectWriterFraming, ClassInstancesAreCountedForClassCodes) {
  const CadDocument document = document_for(DwgVersion::AC1018);
  DwgObjectWriter writer = writer_for(document);
  for (std::int16_t code : {std::int16_t{500}, std::int16_t{499}, std::int16_t{512}, std::int16_t{500}}) {
    writer.type_written = true;
    writer.record_type_code = code;
    finish_object_record(writer, 0);
  }
  EXPECT_EQ(writer.class_counts, (ClassInstanceCounts{{500, 2}, {512, 1}}));
}

// From AC1021 the main data ends with the string stream, its size and a 1
// bit, or a single 0 bit when there is no text.
TEST(ObjectWriterFraming, StringStreamOfAc1021) {
  const CadDocument document = document_for(DwgVersion::AC1021);
  DwgObjectWriter writer = writer_for(document);
  writer.main().write_raw_char(0xFF);
  finish_object_record(writer, 0);
  // size 2, data FF then the 0 bit padded, CRC.
  EXPECT_EQ(Bytes(writer.output.begin(), writer.output.begin() + 4), (Bytes{0x02, 0x00, 0xFF, 0x00}));

  DwgObjectWriter with_text = writer_for(document);
  with_text.main().write_raw_char(0xFF);
  for (int i = 0; i < 10; ++i) with_text.text().write_bit(true);
  finish_object_record(with_text, 0);
  // FF, ten 1 bits, the word 0x000A, a 1 bit: 8 + 10 + 16 + 1 = 35 bits.
  const Bytes expected = {0x05, 0x00, 0xFF, 0xFF, 0xC2, 0x80, 0x20};
  EXPECT_EQ(Bytes(with_text.output.begin(), with_text.output.begin() + 7), expected);
}

TEST(ObjectWriterState, NextFreeHandleAndPaperSpace) {
  CadDocument document = document_for(DwgVersion::AC1015);
  document.header.handseed = 0x10000;
  DwgObjectWriter writer = writer_for(document);
  EXPECT_EQ(writer.next_free_handle, 0x10000u);
  EXPECT_EQ(writer.paper_space_block, document.block_records.get("*Paper_Space")->handle);

  document.block_records.get_mut("*Paper_Space")->name = "Layout_Block";
  document.block_records.rebuilt();
  document.header.handseed = 1;
  DwgObjectWriter without = writer_for(document);
  EXPECT_EQ(without.paper_space_block, 0u);
  EXPECT_GT(without.next_free_handle, document.block_records.get("*Model_Space")->handle);

  // The first free handle passes every handle the document keeps, a handle
  // equal to the seed included.
  struct SeedCase {
    const char* what;
    void (*keep)(CadDocument&, std::uint64_t);
  };
  const SeedCase seed_cases[] = {
      {"layer record at the seed", [](CadDocument& d, std::uint64_t h) { d.layers.get_mut("0")->handle = h; }},
      {"block entity", [](CadDocument& d, std::uint64_t h) { d.block_records.get_mut("*Model_Space")->block_entity = h; }},
      {"end-block entity",
       [](CadDocument& d, std::uint64_t h) { d.block_records.get_mut("*Model_Space")->end_block_entity = h; }},
  };
  for (const SeedCase& c : seed_cases) {
    SCOPED_TRACE(c.what);
    CadDocument kept = document_for(DwgVersion::AC1015);
    kept.header.handseed = 0x40000;
    c.keep(kept, 0x40000);
    EXPECT_EQ(writer_for(kept).next_free_handle, 0x40001u);
  }

  // The paper-space block: the header's block when it has a paper-space
  // name, else the block named "*Paper_Space", else the first block with a
  // paper-space name.
  CadDocument spaces = document_for(DwgVersion::AC1015);
  spaces.block_records.get_mut("*Paper_Space")->name = "*Paper_Space7";
  spaces.block_records.rebuilt();
  const std::uint64_t numbered = spaces.block_records.get("*Paper_Space7")->handle;
  BlockRecord active;
  active.name = "*Paper_Space";
  active.handle = 0x40010;
  ASSERT_TRUE(spaces.block_records.add(active).ok());
  spaces.header.paper_space_block_handle = 0;
  EXPECT_EQ(writer_for(spaces).paper_space_block, 0x40010u);
  spaces.header.paper_space_block_handle = spaces.block_records.get("*Model_Space")->handle;
  EXPECT_EQ(writer_for(spaces).paper_space_block, 0x40010u);
  spaces.header.paper_space_block_handle = numbered;
  EXPECT_EQ(writer_for(spaces).paper_space_block, numbered);

  document.version = DwgVersion::Unknown;
  auto refused = new_object_writer(document);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), CadErrorKind::UnsupportedVersion);
  EXPECT_NE(refused.error().message().find("Unknown"), std::string::npos);
}

// The owner, reactor, dictionary and extended-data parts of the common object
// data, read back bit by bit from the streams.
TEST(ObjectWriterCommonData, OwnerReactorsAndDictionaryForms) {
  struct Case {
    DwgVersion version;
    std::uint64_t owner;
    bool relative;
    Bytes handles;
  };
  // Handle stream: owner, then the extension dictionary (AC1015: 0x30).
  const Case cases[] = {
      {DwgVersion::AC1015, 0x5001, true, {0x60, 0x30}},
      {DwgVersion::AC1015, 0x4FFF, true, {0x80, 0x30}},
      {DwgVersion::AC1015, 0x5105, true, {0xA2, 0x01, 0x05, 0x30}},
      {DwgVersion::AC1015, 0, true, {0x40, 0x30}},
      {DwgVersion::AC1015, 0x5001, false, {0x42, 0x50, 0x01, 0x30}},
      {DwgVersion::AC1018, 0x5001, false, {0x42, 0x50, 0x01}},
  };
  for (const Case& c : cases) {
    CadDocument document = document_for(c.version);
    DwgObjectWriter writer = writer_for(document);
    write_common_object_data(writer, 0x2A, 0x5000, c.owner, {}, 0, false, std::nullopt, {}, c.relative);
    writer.handles().store_partial_byte_whole();
    EXPECT_EQ(writer.handles().buffer(), c.handles) << static_cast<int>(c.version) << " " << c.owner;
  }
}

// Without reactors from the caller the record's stored reactors go out; the
// extension dictionary the document names for the record goes out only when
// the document holds that object. A record without a stored reference gets
// the dictionary it owns (one whose owner is not itself a dictionary).
TEST(ObjectWriterCommonData, StoredReactorsAndExtensionDictionaryOfTheRecord) {
  constexpr std::uint64_t kHandle = 0x5000, kHeld = 0x5100, kMissing = 0x5200;
  const std::vector<std::uint64_t> stored = {0x5301, 0x5302};
  struct Case {
    const char* name;
    std::uint64_t dictionary;
    std::vector<std::uint64_t> caller;
    std::vector<std::uint64_t> reactors;
    std::uint64_t written_dictionary;
    bool owned_only;  // no stored reference: the held dictionary's owner is the record
  };
  const Case cases[] = {
      {"stored reactors and a held dictionary", kHeld, {}, stored, kHeld, false},
      {"the caller's reactors replace the stored ones", kHeld, {0x5401}, {0x5401}, kHeld, false},
      {"a dictionary the document does not hold", kMissing, {}, stored, 0, false},
      {"a dictionary the record owns, found through the owner index", 0, {}, stored, kHeld, true},
  };
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(version)));
      CadDocument document = document_for(version);
      Dictionary dictionary;
      dictionary.common.handle = kHeld;
      dictionary.common.owner = c.owned_only ? kHandle : document.header.named_objects_dictionary_handle;
      document.objects.insert(kHeld, CadObject(dictionary));
      document.record_reactors[kHandle] = stored;
      if (!c.owned_only) document.record_xdictionaries[kHandle] = c.dictionary;
      DwgObjectWriter writer = writer_for(document);
      write_common_object_data(writer, 0x2A, kHandle, 0, c.caller, c.caller.size(), false, std::nullopt, {}, false);
      finish_object_record(writer, kHandle);

      auto reader = DwgObjectReader::create(make_dwg_bytes(writer.output), version, {});
      ASSERT_TRUE(reader.ok());
      auto streams = read_object_record_at(reader.value(), 0);
      ASSERT_TRUE(streams.ok());
      const ObjectCommonData common = read_object_common_data(reader.value(), streams.value().reader, 0x2A);
      EXPECT_EQ(common.reactors, c.reactors);
      EXPECT_EQ(common.extension_dictionary, c.written_dictionary);
    }
  }
}

// A record that names no extension dictionary of its own gets the dictionary
// the document files under it (owner = the record). A dictionary owned by
// another dictionary is an entry of that dictionary, not its extension
// dictionary, and a dictionary with owner 0 belongs to no record.
TEST(ObjectWriterCommonData, ADictionaryOwnedByTheRecordIsItsExtensionDictionary) {
  constexpr std::uint64_t kRecord = 0x5000, kOwned = 0x5100, kNested = 0x5110, kLoose = 0x5120;
  constexpr std::uint64_t kTwice = 0x5010, kFirst = 0x5130, kSecond = 0x5140;
  const auto dictionary_owned_by = [](std::uint64_t handle, std::uint64_t owner) {
    Dictionary dictionary;
    dictionary.common.handle = handle;
    dictionary.common.owner = owner;
    return CadObject(dictionary);
  };
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = document_for(version);
    document.objects.insert(kOwned, dictionary_owned_by(kOwned, kRecord));
    document.objects.insert(kNested, dictionary_owned_by(kNested, kOwned));
    document.objects.insert(kLoose, dictionary_owned_by(kLoose, 0));
    document.objects.insert(kSecond, dictionary_owned_by(kSecond, kTwice));
    document.objects.insert(kFirst, dictionary_owned_by(kFirst, kTwice));
    DwgObjectWriter writer = writer_for(document);
    ASSERT_NE(writer.extension_dictionaries, nullptr);
    const auto& index = *writer.extension_dictionaries;
    ASSERT_TRUE(index.contains(kRecord));
    EXPECT_EQ(index.at(kRecord), kOwned);
    EXPECT_FALSE(index.contains(kOwned));  // kNested is an entry of kOwned
    EXPECT_FALSE(index.contains(0));
    // Two dictionaries under one record: one of them is kept.
    ASSERT_TRUE(index.contains(kTwice));
    EXPECT_TRUE(index.at(kTwice) == kFirst || index.at(kTwice) == kSecond) << index.at(kTwice);

    write_common_object_data(writer, 0x2A, kRecord, 0, {}, 0, false, std::nullopt, {}, false);
    finish_object_record(writer, kRecord);
    auto reader = DwgObjectReader::create(make_dwg_bytes(writer.output), version, {});
    ASSERT_TRUE(reader.ok());
    auto streams = read_object_record_at(reader.value(), 0);
    ASSERT_TRUE(streams.ok());
    const ObjectCommonData common = read_object_common_data(reader.value(), streams.value().reader, 0x2A);
    EXPECT_EQ(common.extension_dictionary, kOwned);
  }
}

TEST(ObjectWriterCommonData, MainStreamOfAnAc1018Object) {
  const CadDocument document = document_for(DwgVersion::AC1018);
  DwgObjectWriter writer = writer_for(document);
  write_common_object_data(writer, 0x2A, 0x5000, 0, {}, 0, false, std::nullopt, {}, false);
  writer.main().store_partial_byte_whole();
  // BS 42 (01 00101010), RL 0 reserved, H 0 with two bytes (02 50 00),
  // BS 0 (10), BL 0 (10), dictionary missing 1, padding.
  const Bytes expected = {0x4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x94, 0x00, 0x2A};
  EXPECT_EQ(writer.main().buffer(), expected);
}

// The extended data of an object record: what the document stores for the
// handle merged with the record writer's own blocks, read back through the
// object reader's common data.
TEST(ObjectWriterCommonData, ExtendedDataIsGatheredFromDocumentAndCaller) {
  constexpr std::uint64_t kHandle = 0x5000;
  constexpr std::uint64_t kApp = 0x7001;
  constexpr std::uint64_t kUnregistered = 0x7999;
  auto code_page_text = [](std::string_view text) {
    return write_eed(false, {ExtendedDataItem::string(std::string(text))}, CodePage(), 30);
  };
  const Bytes unknown_bytes = {0x46, 0x01, 0x00};
  struct Case {
    const char* name;
    DwgVersion output;
    std::uint8_t source;
    std::vector<ExtendedDataRecord> parsed;
    RawEedBlocks stored;
    RawEedBlocks caller;
    // Expected groups: application handle and decoded strings (none: raw bytes).
    std::vector<std::pair<std::uint64_t, std::vector<std::string>>> groups;
  };
  const Case cases[] = {
      {"nothing stored", DwgVersion::AC1015, 255, {}, {}, {}, {}},
      {"unregistered caller block goes last",
       DwgVersion::AC1015,
       255,
       {ExtendedDataRecord("APP1", {ExtendedDataItem::string("kept")})},
       {},
       {{kUnregistered, unknown_bytes}},
       {{kApp, {"kept"}}, {kUnregistered, {}}}},
      {"caller block replaces the stored block of its application",
       DwgVersion::AC1015,
       255,
       {},
       {{kApp, code_page_text("old")}},
       {{kApp, code_page_text("new")}},
       {{kApp, {"new"}}}},
      {"stored blocks of the other text encoding are dropped",
       DwgVersion::AC1021,
       static_cast<std::uint8_t>(DwgVersion::AC1018),
       {ExtendedDataRecord("APP1", {ExtendedDataItem::string("parsed")})},
       {{kApp, code_page_text("raw")}},
       {},
       {{kApp, {"parsed"}}}},
      {"a parsed record with a stored block is written once",
       DwgVersion::AC1015,
       255,
       {ExtendedDataRecord("APP1", {ExtendedDataItem::string("parsed")})},
       {{kApp, code_page_text("raw")}},
       {},
       {{kApp, {"raw"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = document_for(c.output);
    document.source_version = c.source;
    ASSERT_TRUE(document.app_ids.add(AppIdRecord{"APP1", kApp}).ok());
    ExtendedData& data = document.record_xdata[kHandle];
    for (const ExtendedDataRecord& record : c.parsed) data.push_record(record);
    for (const RawExtendedDataBlock& block : c.stored) data.raw_blocks.push_back(block);
    DwgObjectWriter writer = writer_for(document);
    write_common_object_data(writer, 0x2A, kHandle, 0, {}, 0, false, std::nullopt, c.caller, false);
    finish_object_record(writer, kHandle);

    auto reader = DwgObjectReader::create(make_dwg_bytes(writer.output), c.output, {});
    ASSERT_TRUE(reader.ok());
    auto streams = read_object_record_at(reader.value(), 0);
    ASSERT_TRUE(streams.ok());
    const ObjectCommonData common = read_object_common_data(reader.value(), streams.value().reader, 0x2A);
    const std::vector<EedGroup>& groups = common.handle_and_eed.eed;
    ASSERT_EQ(groups.size(), c.groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].application, c.groups[i].first);
      if (c.groups[i].second.empty()) {
        EXPECT_EQ(groups[i].bytes, unknown_bytes);
        continue;
      }
      auto items = read_eed(groups[i].bytes, c.output >= DwgVersion::AC1021);
      ASSERT_TRUE(items.has_value());
      std::vector<std::string> texts;
      for (const ExtendedDataItem& item : *items) texts.push_back(item.text);
      EXPECT_EQ(texts, c.groups[i].second);
    }
  }
}

// A caller's group merged into a stored block of its application: the stored
// items are written again, and a layer item among them still names its layer
// (read by handle, written by name). With many layers and many such records
// each layer item stays a look-up.
TEST(ObjectWriterCommonData, MergedStoredLayerItemsKeepTheirLayerAmongManyLayers) {
  constexpr std::uint64_t kLayers = 20'000, kRecords = 1'000, kItems = 16;
  constexpr std::uint64_t kFirstLayer = 0x10000, kFirstRecord = 0x80000, kApp = 0x7001;
  CadDocument document = document_for(DwgVersion::AC1018);
  ASSERT_TRUE(document.app_ids.add(AppIdRecord{"APP1", kApp}).ok());
  for (std::uint64_t i = 0; i < kLayers; ++i) {
    LayerRecord layer = LayerRecord::named("VORN_LAYER" + std::to_string(i));
    layer.handle = kFirstLayer + i;
    ASSERT_TRUE(document.layers.add(std::move(layer)).ok());
  }
  // The stored block: a string, then layer items naming the last layer by
  // handle (code 3, eight bytes, high byte first).
  const std::uint64_t last_layer = kFirstLayer + kLayers - 1;
  Bytes stored = write_eed(false, {ExtendedDataItem::string("Stored")}, CodePage(), 30);
  for (std::uint64_t k = 0; k < kItems; ++k) {
    stored.push_back(3);
    for (int shift = 56; shift >= 0; shift -= 8) stored.push_back(static_cast<std::uint8_t>(last_layer >> shift));
  }
  for (std::uint64_t i = 0; i < kRecords; ++i) {
    document.record_xdata[kFirstRecord + i].raw_blocks.push_back({kApp, stored});
  }
  const Bytes group = write_eed(false,
                                {ExtendedDataItem::string("Key"), ExtendedDataItem::open_brace(),
                                 ExtendedDataItem::int16(1), ExtendedDataItem::close_brace()},
                                CodePage(), 30);
  DwgObjectWriter writer = writer_for(document);
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < kRecords; ++i) {
    write_common_object_data(writer, 0x2A, kFirstRecord + i, 0, {}, 0, false, std::nullopt, {{kApp, group}}, false);
    finish_object_record(writer, kFirstRecord + i);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(writer.handle_offsets.size(), kRecords);
  auto reader = DwgObjectReader::create(make_dwg_bytes(writer.output), DwgVersion::AC1018, {});
  ASSERT_TRUE(reader.ok());
  for (const std::size_t at : {std::size_t{0}, static_cast<std::size_t>(kRecords - 1)}) {
    auto streams = read_object_record_at(reader.value(), writer.handle_offsets[at].second);
    ASSERT_TRUE(streams.ok());
    const ObjectCommonData common = read_object_common_data(reader.value(), streams.value().reader, 0x2A);
    ASSERT_EQ(common.handle_and_eed.eed.size(), 1u);
    EXPECT_EQ(common.handle_and_eed.eed[0].application, kApp);
    Bytes expected = stored;
    expected.insert(expected.end(), group.begin(), group.end());
    EXPECT_EQ(common.handle_and_eed.eed[0].bytes, expected);
  }
  EXPECT_LT(seconds, 0.5);
}

// The writer's layer index names stored layer items exactly as a search of
// the layer table in table order does: the first layer of a shared handle, a
// layer's own name after it was renamed in place, nothing for a handle no
// layer has or for an empty table.
TEST(ObjectWriterCommonData, StoredLayerItemsAreNamedAsTheLayerTableSearchNamesThem) {
  constexpr std::uint64_t kApp = 0x7001, kRecord = 0x9000;
  struct Case {
    const char* what;
    std::uint64_t layer_handle;
    bool empty_table;
    std::string name;
  };
  const Case cases[] = {
      {"first of two layers with one handle", 0x10, false, "Walls"},
      {"renamed in place", 0x20, false, "New Name"},
      {"no layer has the handle", 0x30, false, ""},
      {"layer zero", 0x40, false, "0"},
      {"empty table", 0x40, true, ""},
  };
  for (const Case& c : cases) {
    CadDocument document = document_for(DwgVersion::AC1018);
    ASSERT_TRUE(document.app_ids.add(AppIdRecord{"APP1", kApp}).ok());
    if (c.empty_table) {
      document.layers.take_entries();
    } else {
      ASSERT_NE(document.layers.get_mut("0"), nullptr);
      document.layers.get_mut("0")->handle = 0x40;
      for (const auto& [name, handle] : {std::pair<std::string, std::uint64_t>{"Walls", 0x10}, {"Doors", 0x10},
                                         {"Old Name", 0x20}}) {
        LayerRecord layer = LayerRecord::named(name);
        layer.handle = handle;
        ASSERT_TRUE(document.layers.add(std::move(layer)).ok());
      }
      document.layers.get_mut("Old Name")->name = "New Name";
    }
    Bytes stored = {3};
    for (int shift = 56; shift >= 0; shift -= 8) stored.push_back(static_cast<std::uint8_t>(c.layer_handle >> shift));
    document.record_xdata[kRecord].raw_blocks.push_back({kApp, stored});
    const DwgObjectWriter writer = writer_for(document);
    ASSERT_NE(writer.layer_names_by_handle, nullptr) << c.what;
    const auto indexed =
        lookup_extended_data(document, writer.version, kRecord, "APP1", writer.layer_names_by_handle.get());
    const auto searched = lookup_extended_data(document, writer.version, kRecord, "APP1");
    ASSERT_TRUE(indexed && searched) << c.what;
    ASSERT_EQ(indexed->size(), 1u) << c.what;
    EXPECT_EQ(indexed->at(0).kind, ExtendedDataItem::Kind::LayerName) << c.what;
    EXPECT_EQ(indexed->at(0).text, c.name) << c.what;
    EXPECT_EQ(*indexed, *searched) << c.what;
  }
}

// The annotative-data bytes in both text forms, with the flag as a 16-bit
// little-endian item, and the flag read back from them.
TEST(ObjectWriterCommonData, AnnotativeDataBytesAndTheirFlag) {
  Bytes narrow = {0x00, 14, 0x00, 0x00};
  for (char c : std::string_view("AnnotativeData")) narrow.push_back(static_cast<std::uint8_t>(c));
  for (std::uint8_t b : {2, 0, 70, 1, 0, 70, 1, 0, 2, 1}) narrow.push_back(b);
  ASSERT_EQ(narrow.size(), 28u);
  EXPECT_EQ(build_annotative_data(false, 1), narrow);
  EXPECT_EQ(annotative_flag_from_eed(build_annotative_data(false, 1), false), std::optional<bool>(true));
  EXPECT_EQ(annotative_flag_from_eed(build_annotative_data(false, 0), false), std::optional<bool>(false));

  Bytes wide = {0x00, 14, 0x00};
  for (char c : std::string_view("AnnotativeData")) {
    wide.push_back(static_cast<std::uint8_t>(c));
    wide.push_back(0);
  }
  for (std::uint8_t b : {2, 0, 70, 1, 0, 70, 0x02, 0x01, 2, 1}) wide.push_back(b);
  EXPECT_EQ(build_annotative_data(true, 0x0102), wide);
  EXPECT_EQ(annotative_flag_from_eed(wide, true), std::optional<bool>(true));
}

// The AcadAnnotative block is built only where the drawing registers the
// application; the flag written is the caller's.
TEST(ObjectWriterCommonData, AnnotativeBlockNeedsItsApplication) {
  CadDocument document = document_for(DwgVersion::AC1015);
  Table<AppIdRecord> apps;
  apps.handle = document.app_ids.handle;
  ASSERT_TRUE(apps.add(*document.app_ids.get("ACAD")).ok());
  document.app_ids = apps;
  DwgObjectWriter without = writer_for(document);
  EXPECT_FALSE(annotative_extended_data(without, 0x5000, true).has_value());

  ASSERT_TRUE(document.app_ids.add(AppIdRecord{"AcadAnnotative", 0x7002}).ok());
  document.record_xdata[0x5000].push_record(ExtendedDataRecord(
      "AcadAnnotative", {ExtendedDataItem::string("AnnotativeData"), ExtendedDataItem::open_brace(),
                         ExtendedDataItem::int16(1), ExtendedDataItem::int16(1), ExtendedDataItem::close_brace()}));
  DwgObjectWriter with = writer_for(document);
  auto stored = annotative_extended_data(with, 0x5000, false);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->application_handle, 0x7002u);
  // Code-page string "AnnotativeData", "{", 1, 0 (the caller's flag), "}".
  Bytes expected = {0x00, 14, 0x00, 0x00};
  for (char c : std::string_view("AnnotativeData")) expected.push_back(static_cast<std::uint8_t>(c));
  for (std::uint8_t b : {0x02, 0x00, 0x46, 0x01, 0x00, 0x46, 0x00, 0x00, 0x02, 0x01}) expected.push_back(b);
  EXPECT_EQ(stored->bytes, expected);
  EXPECT_FALSE(annotative_extended_data(with, 0x5001, false).has_value());
}

}  // namespace
}  // namespace kestrand
