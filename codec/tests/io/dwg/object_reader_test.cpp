// Framing of DWG object records, the stream split by release, the record's own
// handle and extended data, the common object and entity data, the header
// section opener and the chunks of DXF group 310.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_writers/bit_writer.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

DwgObjectReader reader_for(DwgVersion version, Bytes data = {}) {
  auto reader = DwgObjectReader::create(make_dwg_bytes(std::move(data)), version, {}, MeshLimits{});
  EXPECT_TRUE(reader.ok());
  return std::move(reader).value();
}

TEST(ObjectRecordFraming, SizePrefixes) {
  EXPECT_EQ(read_record_size_prefix(Bytes{0x34, 0x12}, 0)->value, 0x1234u);
  const auto four = read_record_size_prefix(Bytes{0xFF, 0xFF, 0x01, 0x00}, 0);
  EXPECT_EQ(four->value, 0xFFFFu);
  EXPECT_EQ(four->length, 4u);
  Bytes fifth{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x00};
  EXPECT_EQ(read_record_size_prefix(fifth, 0).error().text(), "DWG record framing integer overflow");
  fifth[8] = 0x0F;
  const auto top = read_record_size_prefix(fifth, 0);
  ASSERT_TRUE(top.ok());
  EXPECT_EQ(top->value >> 60, 0xFu);
  EXPECT_EQ(top->length, 10u);
  EXPECT_EQ(read_record_size_prefix(Bytes{0x34}, 0).error().text(), "Truncated DWG record framing");
  EXPECT_EQ(read_record_size_prefix(Bytes{0x34, 0x80}, 0).error().text(), "Truncated DWG record framing");
  // A fifth word asking for a sixth: an overflow while more than 11 bytes
  // remain from the offset, a truncation otherwise.
  struct FifthWordCase {
    std::size_t data_bytes;
    const char* error;
  };
  for (const FifthWordCase c : {FifthWordCase{10, "Truncated DWG record framing"},
                                FifthWordCase{11, "Truncated DWG record framing"},
                                FifthWordCase{12, "DWG record framing integer overflow"}}) {
    SCOPED_TRACE(c.data_bytes);
    Bytes continued{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80};
    continued.resize(c.data_bytes, 0x00);
    EXPECT_EQ(read_record_size_prefix(continued, 0).error().text(), c.error);
  }

  EXPECT_EQ(read_handle_stream_size(Bytes{0x85, 0x01}, 0)->value, 133u);
  EXPECT_EQ(read_handle_stream_size(Bytes{0x85}, 0).error().text(), "Truncated DWG record framing");
  Bytes wide(10, 0xFF);
  wide.push_back(0x01);
  EXPECT_EQ(read_handle_stream_size(wide, 0).error().text(), "DWG record framing integer overflow");
  // The tenth byte holds bit 63 alone: 1 fits, 2 does not.
  Bytes full(9, 0xFF);
  full.push_back(0x01);
  EXPECT_EQ(read_handle_stream_size(full, 0)->value, ~std::uint64_t{0});
  full.back() = 0x02;
  const auto overflow = read_handle_stream_size(full, 0);
  ASSERT_FALSE(overflow.ok());
  EXPECT_EQ(overflow.error().text(), "DWG record framing integer overflow");
}

// An R2000 record: MS size, then OT, RL size in bits, handle, EED, and a
// handle stream after the main data.
Bytes r2000_record(std::uint16_t type, bool overstate_bits = false) {
  BitWriter w(DwgVersion::AC1015, CodePage::windows_1252());
  w.write_object_type(type);
  w.write_raw_long(0);  // patched below
  w.write_handle_reference(0, 0x2A);
  w.write_bit_short(3);               // one EED group of 3 bytes
  w.write_handle_reference(5, 0x12);  // its application
  const std::uint8_t eed[3] = {70, 0x05, 0x00};
  w.write_raw_bytes(eed);
  w.write_bit_short(0);  // end of EED
  const std::uint64_t main_bits = w.bit_position();
  w.write_handle_reference(4, 0x99);  // handle stream
  Bytes data = std::move(w).into_bytes();
  const std::uint32_t h = overstate_bits ? static_cast<std::uint32_t>(data.size() * 8 + 1)
                                         : static_cast<std::uint32_t>(main_bits);
  // Patch the RL after the 18-bit OT (BS code 0 and two bytes).
  BitWriter patch(DwgVersion::AC1015, CodePage::windows_1252());
  patch.write_raw_bytes(data);
  patch.seek_bit(18);
  patch.write_raw_long(static_cast<std::int32_t>(h));
  data = std::move(patch).into_bytes();
  Bytes record{static_cast<std::uint8_t>(data.size()), 0x00};
  record.insert(record.end(), data.begin(), data.end());
  return record;
}

TEST(ObjectRecordFraming, R2000RecordSplitsAndReadsItsHandleAndEed) {
  const Bytes record = r2000_record(0x1F3);
  const DwgObjectReader reader = reader_for(DwgVersion::AC1015, record);
  EXPECT_EQ(frame_object_record(reader, 0).value(), 0x1F3);
  auto streams = read_object_record_at(reader, 0);
  ASSERT_TRUE(streams.ok()) << streams.error().text();
  EXPECT_EQ(streams->type_code, 0x1F3);
  const ObjectHandleAndEed head = read_object_handle_and_eed(reader, streams->reader, streams->type_code);
  EXPECT_EQ(head.handle, 0x2Au);
  EXPECT_EQ(streams->reader.owner_handle, 0x2Au);
  ASSERT_EQ(head.eed.size(), 1u);
  EXPECT_EQ(head.eed[0].application, 0x12u);
  EXPECT_EQ(head.eed[0].bytes, (Bytes{70, 0x05, 0x00}));
  EXPECT_EQ(streams->reader.read_handle_reference(), 0x99u);
  EXPECT_EQ(streams->reader.first_stream_error(), std::nullopt);
  // The main data ends where the handle stream starts: a read past it fails
  // rather than taking handle-stream bytes.
  streams->reader.main().read_raw_char();
  EXPECT_TRUE(streams->reader.main().failed());

  const Bytes bad = r2000_record(0x1F3, true);
  EXPECT_EQ(read_object_record_at(reader_for(DwgVersion::AC1018, bad), 0).error().text(),
            "Invalid DWG object handle-stream boundary");
}

TEST(ObjectRecordFraming, OffsetsAndSizesOutsideTheData) {
  const Bytes record = r2000_record(0x1F3);
  const DwgObjectReader reader = reader_for(DwgVersion::AC1015, record);
  EXPECT_EQ(read_object_record_at(reader, record.size()).error().text(),
            "Object offset " + std::to_string(record.size()) + " out of range (data len " +
                std::to_string(record.size()) + ")");
  Bytes longer = record;
  longer[0] = static_cast<std::uint8_t>(longer[0] + 5);
  const DwgObjectReader long_reader = reader_for(DwgVersion::AC1015, longer);
  EXPECT_EQ(read_object_record_at(long_reader, 0).error().text(),
            "Object record extends past data: offset=0, size=" + std::to_string(longer[0]) +
                ", data_len=" + std::to_string(longer.size()));
  EXPECT_EQ(frame_object_record(long_reader, 0).error().text(), "Object record at 0 has no type prefix");
  EXPECT_EQ(frame_object_record(reader_for(DwgVersion::AC1015, Bytes{0x00, 0x00, 0x40}), 0).error().text(),
            "Object record at 0 has no type prefix");
  EXPECT_FALSE(DwgObjectReader::create(make_dwg_bytes({}), DwgVersion::Unknown, {}).ok());
}

// An AC1024-or-later record with strings: OT, main fields, text, size word,
// presence bit, then the handle stream; framed with MS and MC.
Bytes r2010_record(std::uint16_t type, std::string_view text) {
  BitWriter strings(DwgVersion::AC1024, CodePage::windows_1252());
  strings.write_variable_text(text);
  const std::uint64_t text_bits = strings.bit_position();
  const Bytes string_bytes = std::move(strings).into_bytes();
  BitWriter w(DwgVersion::AC1024, CodePage::windows_1252());
  w.write_object_type(type);
  w.write_handle_reference(0, 0x77);
  w.write_bit_short(0);  // no EED
  w.write_bit(true);
  BitReader copy = BitReader::over_copy(string_bytes, DwgVersion::AC1024);
  for (std::uint64_t i = 0; i < text_bits; ++i) w.write_bit(copy.read_bit());
  w.write_reversed_modular_short(text_bits);
  w.write_bit(true);
  const std::uint64_t handle_start = w.bit_position();
  w.write_handle_reference(5, 0x1234);
  const std::uint64_t total = ((w.bit_position() + 7) / 8) * 8;
  Bytes data = std::move(w).into_bytes();
  BitWriter framed(DwgVersion::AC1024, CodePage::windows_1252());
  framed.write_modular_short(data.size());
  framed.write_modular_char(total - handle_start);
  framed.write_raw_bytes(data);
  return std::move(framed).into_bytes();
}

TEST(ObjectRecordFraming, R2010RecordFindsItsTextAndHandleStreams) {
  const Bytes record = r2010_record(0x1F5, "Wall");
  const DwgObjectReader reader = reader_for(DwgVersion::AC1032, record);
  EXPECT_EQ(frame_object_record(reader, 0).value(), 0x1F5);
  auto streams = read_object_record_at(reader, 0);
  ASSERT_TRUE(streams.ok()) << streams.error().text();
  MergedReader& m = streams->reader;
  const ObjectHandleAndEed head = read_object_handle_and_eed(reader, m, streams->type_code);
  EXPECT_EQ(head.handle, 0x77u);
  EXPECT_TRUE(head.eed.empty());
  EXPECT_TRUE(m.read_bit());
  EXPECT_EQ(m.read_text(), "Wall");
  EXPECT_EQ(m.read_handle_reference(), 0x1234u);
  EXPECT_EQ(m.main_bits_remaining(), 0u);
  EXPECT_EQ(m.first_stream_error(), std::nullopt);
  // The main data ends where the text stream starts: a read past it fails.
  m.main().read_bit();
  EXPECT_TRUE(m.main().failed());
}

TEST(ObjectRecordFraming, R2007TextStreamOverlappingThePrefixIsRefused) {
  // OT, RL t, then a presence bit claiming a text stream that starts at bit 0.
  BitWriter w(DwgVersion::AC1021, CodePage::windows_1252());
  w.write_object_type(0x1F3);
  w.write_raw_long(0);
  for (int i = 0; i < 30; ++i) w.write_bit(false);
  w.write_reversed_modular_short(w.bit_position() - 10);  // size reaching back to bit 10
  w.write_bit(true);
  const std::uint64_t t = w.bit_position();
  Bytes data = std::move(w).into_bytes();
  BitWriter patch(DwgVersion::AC1021, CodePage::windows_1252());
  patch.write_raw_bytes(data);
  patch.seek_bit(18);
  patch.write_raw_long(static_cast<std::int32_t>(t));
  data = std::move(patch).into_bytes();
  const DwgObjectReader reader = reader_for(DwgVersion::AC1021);
  EXPECT_EQ(split_object_streams(reader, data, 0).error().text(), "DWG text stream overlaps object prefix");
}

// An extended-data size of code 3 is 256 bytes: the group holds them all and
// the list goes on after it.
TEST(ObjectRecordFraming, EedSizeCodeThreeIsTwoHundredFiftySixBytes) {
  BitWriter w(DwgVersion::AC1018, CodePage::windows_1252());
  w.write_raw_long(0);
  w.write_handle_reference(0, 5);
  w.write_bit_short(256);
  w.write_handle_reference(5, 0x12);
  const Bytes data(256, 0x5A);
  w.write_raw_bytes(data);
  w.write_bit_short(1);
  w.write_handle_reference(5, 0x13);
  w.write_raw_char(0x77);
  w.write_bit_short(0);
  MergedReader m(std::move(w).into_bytes(), DwgVersion::AC1018, CodePage::windows_1252());
  const ObjectHandleAndEed head = read_object_handle_and_eed(reader_for(DwgVersion::AC1018), m, 0);
  ASSERT_EQ(head.eed.size(), 2u);
  EXPECT_EQ(head.eed[0].application, 0x12u);
  EXPECT_EQ(head.eed[0].bytes, data);
  EXPECT_EQ(head.eed[1].application, 0x13u);
  EXPECT_EQ(head.eed[1].bytes, (Bytes{0x77}));
  EXPECT_EQ(m.first_stream_error(), std::nullopt);
}

TEST(ObjectRecordFraming, NegativeEedLengthEndsTheList) {
  BitWriter w(DwgVersion::AC1018, CodePage::windows_1252());
  w.write_raw_long(0);
  w.write_handle_reference(0, 5);
  w.write_2bits(0);
  w.write_raw_char(0x00);
  w.write_raw_char(0x80);
  MergedReader m(std::move(w).into_bytes(), DwgVersion::AC1018, CodePage::windows_1252());
  const ObjectHandleAndEed head = read_object_handle_and_eed(reader_for(DwgVersion::AC1018), m, 0);
  EXPECT_TRUE(head.eed.empty());
  EXPECT_EQ(head.handle, 5u);
  EXPECT_EQ(m.first_stream_error()->text(), "Negative DWG extended-data length");
}

// An extended-data group cut off by the end of the record is not kept: it
// holds none of its bytes, and the stream error fails the record.
TEST(ObjectRecordFraming, TruncatedEedGroupIsNotKept) {
  BitWriter w(DwgVersion::AC1018, CodePage::windows_1252());
  w.write_raw_long(0);
  w.write_handle_reference(0, 5);
  w.write_bit_short(10);  // ten bytes announced
  w.write_handle_reference(5, 0x12);
  w.write_raw_char(0x41);
  w.write_raw_char(0x42);  // two of them present
  MergedReader m(std::move(w).into_bytes(), DwgVersion::AC1018, CodePage::windows_1252());
  const ObjectHandleAndEed head = read_object_handle_and_eed(reader_for(DwgVersion::AC1018), m, 0);
  EXPECT_EQ(head.handle, 5u);
  EXPECT_TRUE(head.eed.empty());
  EXPECT_TRUE(m.main().failed());
}

TEST(CommonData, EntityFieldsByRelease) {
  struct Case {
    DwgVersion version;
    bool expect_links;
    bool expect_book;
  };
  for (const Case c : {Case{DwgVersion::AC1015, true, false}, Case{DwgVersion::AC1018, false, true},
                       Case{DwgVersion::AC1024, false, true}}) {
    SCOPED_TRACE(int(c.version));
    const DwgVersionClass vc = dwg_version_class(c.version);
    BitWriter w(c.version, CodePage::windows_1252());
    w.write_handle_reference(0, 0x40);
    w.write_bit_short(0);    // no EED
    w.write_bit(false);      // no graphics
    w.write_2bits(0);        // entity mode 0: owner follows
    w.write_handle_reference(4, 0x1F);
    w.write_bit_long(1);     // one reactor
    w.write_handle_reference(4, 0x20);
    if (vc <= 2) {
      w.write_handle_reference(3, 0);  // no extension dictionary
      w.write_bit(false);              // links follow
      w.write_handle_reference(4, 0x41);
      w.write_handle_reference(4, 0x42);
    } else {
      w.write_bit(true);  // no extension dictionary
    }
    // ENC: index 5 with the colour-book flag (read only from AC1018 on).
    w.write_bit_short(static_cast<std::int16_t>(vc >= 3 ? 0x4005 : 5));
    if (vc >= 3) w.write_handle_reference(5, 0x55);
    w.write_bit_double(2.0);
    w.write_handle_reference(5, 0x10);  // layer
    w.write_2bits(3);
    w.write_handle_reference(5, 0x14);  // linetype
    if (vc >= 4) {
      w.write_2bits(0);
      w.write_raw_char(0);
    }
    w.write_2bits(0);  // plot style by layer
    if (vc >= 5) {
      w.write_bit(true);
      w.write_handle_reference(5, 0x61);
      w.write_bit(false);
      w.write_bit(true);
      w.write_handle_reference(5, 0x63);
    }
    w.write_2bits(3);  // invisible
    w.write_raw_char(0x1D);
    MergedReader m(std::move(w).into_bytes(), c.version, CodePage::windows_1252());
    if (vc == 2 || vc == 3) {
      // The common readers skip the RL of these releases; give them one.
      BitWriter with_rl(c.version, CodePage::windows_1252());
      with_rl.write_raw_long(0);
      with_rl.write_raw_bytes(m.copy_record_bytes());
      m = MergedReader(std::move(with_rl).into_bytes(), c.version, CodePage::windows_1252());
    }
    const EntityCommonData data = read_entity_common_data(reader_for(c.version), m, 19);
    EXPECT_EQ(m.first_stream_error(), std::nullopt);
    EXPECT_EQ(data.handle_and_eed.handle, 0x40u);
    EXPECT_EQ(data.owner, 0x1Fu);
    EXPECT_EQ(data.reactors, (std::vector<std::uint64_t>{0x20}));
    EXPECT_EQ(data.has_links, c.expect_links);
    if (c.expect_links) {
      EXPECT_EQ(data.next_entity, 0x42u);
    }
    EXPECT_EQ(data.color, CadColor::index(5));
    EXPECT_EQ(data.color_book.has_value(), c.expect_book);
    EXPECT_EQ(data.linetype_scale, 2.0);
    EXPECT_EQ(data.layer, 0x10u);
    EXPECT_EQ(data.linetype, 0x14u);
    if (vc >= 5) {
      EXPECT_EQ(data.visual_styles[0], std::optional<std::uint64_t>(0x61));
      EXPECT_EQ(data.visual_styles[1], std::nullopt);
      EXPECT_EQ(data.visual_styles[2], std::optional<std::uint64_t>(0x63));
    }
    EXPECT_TRUE(data.invisible);
    EXPECT_EQ(data.lineweight, 0x1D);
  }
}

// R14: the size RL after the graphics bit bounds the main data; layer and
// line type come before the no-links bit, the colour is a BS number and the
// data ends with the BS invisibility. Entity mode 2 reads no owner handle.
TEST(CommonData, R14EntityEndsAfterItsInvisibility) {
  BitWriter w(DwgVersion::AC1014, CodePage::windows_1252());
  w.write_handle_reference(0, 0x40);
  w.write_bit_short(0);  // no EED
  w.write_bit(false);    // no graphics
  const std::uint64_t size_at = w.bit_position();
  w.write_raw_long(0);  // patched below
  w.write_2bits(2);     // entity mode 2: no owner
  w.write_bit_long(0);  // no reactors
  w.write_handle_reference(3, 0);  // no extension dictionary
  w.write_handle_reference(5, 0x10);  // layer
  w.write_bit(false);                 // line type by handle
  w.write_handle_reference(5, 0x14);
  w.write_bit(false);  // links follow
  w.write_handle_reference(4, 0x41);
  w.write_handle_reference(4, 0x42);
  w.write_bit_short(5);  // colour number
  w.write_bit_double(2.0);
  w.write_bit_short(1);  // invisible
  const std::uint64_t end = w.bit_position();
  w.seek_bit(size_at);
  w.write_raw_long(static_cast<std::int32_t>(end));
  w.seek_bit(end);
  MergedReader m(std::move(w).into_bytes(), DwgVersion::AC1014, CodePage::windows_1252());
  const EntityCommonData data = read_entity_common_data(reader_for(DwgVersion::AC1014), m, 19);
  EXPECT_EQ(m.first_stream_error(), std::nullopt);
  EXPECT_EQ(data.entity_mode, 2);
  EXPECT_EQ(data.owner, 0u);
  EXPECT_EQ(data.layer, 0x10u);
  EXPECT_EQ(data.linetype_flags, 3);
  EXPECT_EQ(data.linetype, 0x14u);
  EXPECT_TRUE(data.has_links);
  EXPECT_EQ(data.previous_entity, 0x41u);
  EXPECT_EQ(data.next_entity, 0x42u);
  EXPECT_EQ(data.color, CadColor::index(5));
  EXPECT_EQ(data.transparency, CadTransparency::by_layer());
  EXPECT_EQ(data.color_book, std::nullopt);
  EXPECT_EQ(data.linetype_scale, 2.0);
  EXPECT_TRUE(data.invisible);
  EXPECT_EQ(data.plot_style_flags, 0);
  EXPECT_EQ(data.lineweight, 0);
  EXPECT_EQ(m.main().bit_position(), static_cast<std::int64_t>(end));
}

// Invisibility code 3 means invisible, also when another stream of the record
// has failed (the caller then drops the record through its stream error).
TEST(CommonData, InvisibilityCodeThreeIsInvisibleWhateverTheOtherStreams) {
  BitWriter w(DwgVersion::AC1024, CodePage::windows_1252());
  w.write_handle_reference(0, 0x40);
  w.write_bit_short(0);  // no EED
  w.write_bit(false);    // no graphics
  w.write_2bits(2);      // entity mode 2: no owner
  w.write_bit_long(0);   // no reactors
  w.write_bit(true);     // no extension dictionary
  w.write_bit_short(5);  // ENC: index 5
  w.write_bit_double(1.0);
  w.write_2bits(0);      // line type by layer
  w.write_2bits(0);      // material by layer
  w.write_raw_char(0);   // shadow flags
  w.write_2bits(0);      // plot style by layer
  w.write_bit(false);
  w.write_bit(false);
  w.write_bit(false);
  w.write_2bits(3);      // invisible
  w.write_raw_char(0x1D);
  BitReader main = BitReader::over_copy(std::move(w).into_bytes(), DwgVersion::AC1024);
  BitReader handle = BitReader::over_copy(Bytes(1, 0), DwgVersion::AC1024);
  handle.record_error("handle");
  MergedReader m(std::move(main), std::nullopt, std::move(handle));
  const EntityCommonData data = read_entity_common_data(reader_for(DwgVersion::AC1024), m, 19);
  EXPECT_FALSE(m.main().failed());
  EXPECT_EQ(m.first_stream_error()->text(), "handle");
  EXPECT_TRUE(data.invisible);
  EXPECT_EQ(data.lineweight, 0x1D);
}

// The invisibility field's code picks its width: code 0 an RS (invisible when
// either byte is set), code 1 an RC, code 2 visible, code 3 invisible. The line
// weight byte after it is read in place every time.
TEST(CommonData, InvisibilityCodesAndTheirWidths) {
  struct Case {
    std::uint8_t code;
    int payload_bytes;
    std::uint8_t low;
    std::uint8_t high;
    bool invisible;
  };
  const Case cases[] = {
      {0, 2, 0x00, 0x01, true}, {0, 2, 0x00, 0x00, false}, {1, 1, 0x02, 0, true},
      {1, 1, 0x00, 0, false},   {2, 0, 0, 0, false},         {3, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code) * 10 + c.low + c.high);
    BitWriter w(DwgVersion::AC1024, CodePage::windows_1252());
    w.write_handle_reference(0, 0x40);
    w.write_bit_short(0);  // no EED
    w.write_bit(false);    // no graphics
    w.write_2bits(2);      // entity mode 2: no owner
    w.write_bit_long(0);   // no reactors
    w.write_bit(true);     // no extension dictionary
    w.write_bit_short(5);  // ENC: index 5
    w.write_bit_double(1.0);
    w.write_handle_reference(5, 0x10);  // layer (no handle stream: from the main stream)
    w.write_2bits(0);
    w.write_2bits(0);
    w.write_raw_char(0);
    w.write_2bits(0);
    for (int i = 0; i < 3; ++i) w.write_bit(false);
    w.write_2bits(c.code);
    if (c.payload_bytes >= 1) w.write_raw_char(c.low);
    if (c.payload_bytes == 2) w.write_raw_char(c.high);
    w.write_raw_char(0x1D);
    MergedReader m(std::move(w).into_bytes(), DwgVersion::AC1024, CodePage::windows_1252());
    const EntityCommonData data = read_entity_common_data(reader_for(DwgVersion::AC1024), m, 19);
    EXPECT_EQ(m.first_stream_error(), std::nullopt);
    EXPECT_EQ(data.layer, 0x10u);
    EXPECT_EQ(data.invisible, c.invisible);
    EXPECT_EQ(data.lineweight, 0x1D);
  }
}

// Proxy graphics: an RL byte count up to R2007, a BLL from R2010 on, then the
// bytes. A negative RL is refused: no graphics bytes, an error in the main
// stream. R2007 and later read the material handle when its flags are 3.
TEST(CommonData, GraphicsSizesAndTheMaterialHandle) {
  struct Case {
    const char* name;
    DwgVersion version;
    std::int64_t size;  // written as RL before R2010, as BLL after
    bool refused;
  };
  for (const Case c : {Case{"R2007 RL", DwgVersion::AC1021, 3, false},
                       Case{"R2007 negative RL", DwgVersion::AC1021, -1, true},
                       Case{"R2010 BLL", DwgVersion::AC1024, 3, false}}) {
    SCOPED_TRACE(c.name);
    const DwgVersionClass vc = dwg_version_class(c.version);
    BitWriter w(c.version, CodePage::windows_1252());
    w.write_handle_reference(0, 0x40);
    w.write_bit_short(0);  // no EED
    w.write_bit(true);     // graphics follow
    if (vc <= 4) {
      w.write_raw_long(static_cast<std::int32_t>(c.size));
    } else {
      w.write_bit_long_long(static_cast<std::uint64_t>(c.size));
    }
    if (!c.refused) w.write_raw_bytes(Bytes{0xA1, 0xB2, 0xC3});
    w.write_2bits(2);      // entity mode 2: no owner
    w.write_bit_long(0);   // no reactors
    w.write_bit(true);     // no extension dictionary
    w.write_bit_short(5);  // ENC: index 5
    w.write_bit_double(1.0);
    w.write_handle_reference(5, 0x10);  // layer
    w.write_2bits(0);                   // line type by layer
    w.write_2bits(3);                   // material by handle
    w.write_handle_reference(5, 0x33);
    w.write_raw_char(0);  // shadow flags
    w.write_2bits(0);     // plot style by layer
    if (vc >= 5) {
      for (int i = 0; i < 3; ++i) w.write_bit(false);
    }
    w.write_2bits(2);  // visible
    w.write_raw_char(0x1D);
    for (int i = 0; i < 8; ++i) w.write_raw_char(0);  // room for a read that goes on after a refusal
    MergedReader m(std::move(w).into_bytes(), c.version, CodePage::windows_1252());
    const EntityCommonData data = read_entity_common_data(reader_for(c.version), m, 19);
    ASSERT_TRUE(data.graphics.has_value());
    if (c.refused) {
      EXPECT_TRUE(data.graphics->empty());
      ASSERT_TRUE(m.first_stream_error().has_value());
      continue;
    }
    EXPECT_EQ(m.first_stream_error(), std::nullopt);
    EXPECT_EQ(*data.graphics, (Bytes{0xA1, 0xB2, 0xC3}));
    EXPECT_EQ(data.color, CadColor::index(5));
    EXPECT_EQ(data.layer, 0x10u);
    EXPECT_EQ(data.material_flags, 3);
    EXPECT_EQ(data.material, 0x33u);
    EXPECT_FALSE(data.invisible);
    EXPECT_EQ(data.lineweight, 0x1D);
  }
}

TEST(CommonData, ObjectsReadTheBinaryDataBitFromAC1027) {
  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1027}) {
    BitWriter w(version, CodePage::windows_1252());
    w.write_handle_reference(0, 0x40);
    w.write_bit_short(0);
    w.write_handle_reference(4, 0x1F);
    w.write_bit_long(0);
    w.write_bit(true);   // no extension dictionary
    w.write_bit(true);   // binary data (AC1027 only)
    MergedReader m(std::move(w).into_bytes(), version, CodePage::windows_1252());
    const ObjectCommonData data = read_object_common_data(reader_for(version), m, 42);
    EXPECT_EQ(data.owner, 0x1Fu);
    EXPECT_FALSE(data.has_extension_dictionary);
    EXPECT_EQ(data.has_binary_data, version == DwgVersion::AC1027);
  }
}

TEST(HeaderSection, OpenerByRelease) {
  auto old = open_header_section_reader(Bytes(8, 0), DwgVersion::AC1018, CodePage::windows_1252());
  ASSERT_TRUE(old.ok());
  EXPECT_TRUE(std::holds_alternative<BitReader>(*old));
  EXPECT_EQ(open_header_section_reader(Bytes(8, 0), DwgVersion::Unknown, CodePage::windows_1252()).error().text(),
            "Unknown");

  // RL m, main data, no strings (presence bit 0), then the handle stream.
  BitWriter w(DwgVersion::AC1021, CodePage::windows_1252());
  w.write_raw_long(0);
  w.write_bit_long(7);
  w.write_bit(false);
  const std::uint64_t m = w.bit_position();
  w.write_handle_reference(5, 0x1234);
  Bytes data = std::move(w).into_bytes();
  data[0] = static_cast<std::uint8_t>(m);
  auto merged = open_header_section_reader(data, DwgVersion::AC1021, CodePage::windows_1252());
  ASSERT_TRUE(merged.ok());
  MergedReader& reader = std::get<MergedReader>(*merged);
  EXPECT_EQ(reader.read_bit_long(), 7);
  EXPECT_EQ(reader.read_handle_reference(), 0x1234u);
  EXPECT_EQ(reader.handle_stream_start, static_cast<std::int64_t>(m));
  EXPECT_EQ(reader.first_stream_error(), std::nullopt);
}

TEST(BinaryChunks, SplitAndJoin) {
  Bytes data(300);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  const BinaryChunks chunks = split_binary_chunks(data, 2400, 0);
  ASSERT_EQ(chunks.chunks.size(), 3u);
  EXPECT_EQ(chunks.chunks[2].bytes.size(), 46u);
  EXPECT_EQ(chunks.chunks[1].start_bit, 1016u);
  EXPECT_EQ(chunks.chunks[2].start_bit, 2032u);
  EXPECT_EQ(chunks.chunks[2].bit_count, 368u);
  EXPECT_EQ(join_binary_chunks(chunks), data);

  BinaryChunks reversed = chunks;
  std::reverse(reversed.chunks.begin(), reversed.chunks.end());
  EXPECT_EQ(join_binary_chunks(reversed), data);

  const BinaryChunks partial = split_binary_chunks(Bytes{0xAB, 0xCD}, 12, 1);
  ASSERT_EQ(partial.chunks.size(), 1u);
  EXPECT_EQ(partial.chunks[0].bit_count, 12u);
  EXPECT_EQ(join_binary_chunks(partial), (Bytes{0xAB, 0xC0}));
  EXPECT_TRUE(split_binary_chunks(Bytes{}, 0, 0).chunks.empty());

  BinaryChunks beyond;
  beyond.total_bits = 8;
  beyond.chunks.push_back(BinaryChunk{0, 100, 24, {1, 2, 3}});
  EXPECT_EQ(join_binary_chunks(beyond), Bytes(1, 0));
}

// From AC1024 the handle stream starts at size x 8 - its stated size: a size
// larger than the record, or one leaving no room after the object type,
// is refused; the boundary right after the type is accepted.
TEST(ObjectRecordFraming, R2010HandleStreamSizeMustLeaveRoomAfterTheType) {
  const DwgObjectReader reader = reader_for(DwgVersion::AC1032);
  const Bytes data(4, 0);  // OT code 0 and one byte: the type ends at bit 10
  struct Case {
    std::uint64_t handle_bits;
    bool ok;
  };
  for (const Case c : {Case{33, false}, Case{UINT64_MAX, false}, Case{22, false}, Case{21, true}, Case{0, true}}) {
    SCOPED_TRACE(c.handle_bits);
    const auto streams = split_object_streams(reader, data, c.handle_bits);
    ASSERT_EQ(streams.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(streams->reader.handle_stream_start, static_cast<std::int64_t>(32 - c.handle_bits));
      EXPECT_EQ(streams->reader.handle_stream_size, c.handle_bits);
    } else {
      EXPECT_EQ(streams.error().text(), "Invalid DWG object handle-stream boundary");
    }
  }
}

// Chunks of one index keep their order, so the later of two that overlap wins.
TEST(BinaryChunks, LaterChunkOfOneIndexOverwritesTheEarlier) {
  BinaryChunks chunks;
  chunks.total_bits = 16;
  chunks.chunks.push_back(BinaryChunk{1, 8, 8, {0xEE}});
  chunks.chunks.push_back(BinaryChunk{0, 0, 16, {0x11, 0x22}});
  chunks.chunks.push_back(BinaryChunk{0, 0, 8, {0x33}});
  EXPECT_EQ(join_binary_chunks(chunks), (Bytes{0x33, 0xEE}));
  std::swap(chunks.chunks[1], chunks.chunks[2]);
  EXPECT_EQ(join_binary_chunks(chunks), (Bytes{0x11, 0xEE}));
}

}  // namespace
}  // namespace kestrand
