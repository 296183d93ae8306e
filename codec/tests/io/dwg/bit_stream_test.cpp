// Bit-level reading and writing of DWG data: every primitive written and read
// back, the exact bytes of the writer's chosen forms, and the reader's
// behaviour at and past its end.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "core/utf16le_text.h"
#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_writers/bit_writer.h"
#include "io/dwg/dwg_stream_writers/merged_writer.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds bytes from a string of '0'/'1' characters (other characters ignored).
Bytes bits(std::string_view pattern) {
  Bytes out;
  int used = 0;
  for (const char c : pattern) {
    if (c != '0' && c != '1') continue;
    if (used == 0) out.push_back(0);
    if (c == '1') out.back() = static_cast<std::uint8_t>(out.back() | (0x80 >> used));
    used = (used + 1) % 8;
  }
  return out;
}

BitReader reader_of(const Bytes& bytes, DwgVersion version = DwgVersion::AC1018) {
  return BitReader::over_copy(bytes, version);
}

const DwgVersion kAllVersions[] = {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                                   DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032};

TEST(BitStreams, EveryPrimitiveRoundTripsAtEveryBitOffset) {
  for (const DwgVersion version : kAllVersions) {
    for (int offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(::testing::Message() << "version " << int(version) << " offset " << offset);
      BitWriter w(version, CodePage::windows_1252());
      for (int i = 0; i < offset; ++i) w.write_bit(i % 2 == 0);
      const std::int16_t shorts[] = {0, 1, 255, 256, 257, -1, -32768, 32767};
      for (auto s : shorts) w.write_bit_short(s);
      const std::int32_t longs[] = {0, 1, 255, 256, -1, std::numeric_limits<std::int32_t>::min()};
      for (auto l : longs) w.write_bit_long(l);
      const std::uint64_t long_longs[] = {0, 1, 0x1234, 0x00FFFFFFFFFFFFFFull};
      for (auto v : long_longs) w.write_bit_long_long(v);
      const double doubles[] = {0.0, 1.0, -2.5, 1e300};
      for (auto d : doubles) w.write_bit_double(d);
      w.write_bit_double_with_default(1.0, 1.0);
      w.write_bit_double_with_default(1.5, 1.0);
      w.write_bit_double_with_default(std::bit_cast<double>(0x3FF0123400000000ull), 1.0);
      w.write_bit_double_with_default(std::bit_cast<double>(0x3FF0000012345678ull), 1.0);
      w.write_raw_char(0xAB);
      w.write_raw_short(-2);
      w.write_raw_long(0x12345678);
      w.write_raw_double(3.25);
      w.write_bit_extrusion(0, 0, 1);
      w.write_bit_extrusion(1, 2, 3);
      w.write_bit_thickness(0.0);
      w.write_bit_thickness(4.0);
      const std::uint16_t types[] = {1, 255, 499, 751, 752, 0x1234};
      for (auto t : types) w.write_object_type(t);
      w.write_handle_reference(5, 0x1234);
      w.write_handle_reference(3, 0);
      w.write_handle_reference(4, 0x8877665544332211ull);  // all eight value bytes
      w.write_variable_text("");
      w.write_variable_text("Straße");
      w.write_variable_text("\xE6\x97\xA5\xE6\x9C\xAC");  // two CJK characters
      w.write_color_by_version(CadColor::rgb(1, 2, 3));
      w.write_bit(true);
      const Bytes data = std::move(w).into_bytes();

      BitReader r = reader_of(data, version);
      for (int i = 0; i < offset; ++i) EXPECT_EQ(r.read_bit(), i % 2 == 0);
      for (auto s : shorts) EXPECT_EQ(r.read_bit_short(), s);
      for (auto l : longs) EXPECT_EQ(r.read_bit_long(), l);
      for (auto v : long_longs) EXPECT_EQ(r.read_bit_long_long(), v);
      for (auto d : doubles) EXPECT_EQ(r.read_bit_double(), d);
      EXPECT_EQ(r.read_bit_double_with_default(1.0), 1.0);
      EXPECT_EQ(r.read_bit_double_with_default(1.0), 1.5);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(r.read_bit_double_with_default(1.0)), 0x3FF0123400000000ull);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(r.read_bit_double_with_default(1.0)), 0x3FF0000012345678ull);
      EXPECT_EQ(r.read_raw_char(), 0xAB);
      EXPECT_EQ(r.read_raw_short(), -2);
      EXPECT_EQ(r.read_raw_long(), 0x12345678);
      EXPECT_EQ(r.read_raw_double(), 3.25);
      EXPECT_EQ(r.read_bit_extrusion(), (std::array<double, 3>{0, 0, 1}));
      EXPECT_EQ(r.read_bit_extrusion(), (std::array<double, 3>{1, 2, 3}));
      EXPECT_EQ(r.read_bit_thickness(), 0.0);
      EXPECT_EQ(r.read_bit_thickness(), 4.0);
      for (auto t : types) EXPECT_EQ(r.read_object_type(), t);
      EXPECT_EQ(MergedReader::read_handle_in(r, 0), 0x1234u);
      EXPECT_EQ(MergedReader::read_handle_in(r, 0), 0u);
      EXPECT_EQ(MergedReader::read_handle_in(r, 0), 0x8877665544332211ull);
      EXPECT_EQ(r.read_variable_text(), "");
      EXPECT_EQ(r.read_variable_text(), "Straße");
      // Before AC1021 the CJK characters travel as escapes and come back whole.
      EXPECT_EQ(r.read_variable_text(), "\xE6\x97\xA5\xE6\x9C\xAC");
      const NamedColor color = r.read_cmc_color_with_names();
      if (version_at_least(version, DwgVersion::AC1018)) {
        EXPECT_EQ(color.color, CadColor::rgb(1, 2, 3));
      } else {
        EXPECT_EQ(color.color, cad_color_from_number(cad_color_to_number(CadColor::rgb(1, 2, 3))));
      }
      EXPECT_TRUE(r.read_bit());
      EXPECT_EQ(r.first_error(), std::nullopt);
    }
  }
}

TEST(BitStreams, ModularAndReversedSizesHaveTheirBytes) {
  struct Case {
    void (*write)(BitWriter&);
    Bytes expected;
  };
  const Case cases[] = {
      {[](BitWriter& w) { w.write_modular_char(127); }, {0x7F}},
      {[](BitWriter& w) { w.write_modular_char(128); }, {0x80, 0x01}},
      {[](BitWriter& w) { w.write_modular_short(0x7FFF); }, {0xFF, 0x7F}},
      {[](BitWriter& w) { w.write_modular_short(0x8000); }, {0x00, 0x80, 0x01, 0x00}},
      {[](BitWriter& w) { w.write_reversed_modular_short(0x8000); }, {0x01, 0x00, 0x00, 0x80}},
      // Up to 2^30 - 1 two words carry the size.
      {[](BitWriter& w) { w.write_reversed_modular_short(0x3FFFFFFF); }, {0xFF, 0x7F, 0xFF, 0xFF}},
      // From 2^30 on: the top group, then the two lower groups each marked 0x8000.
      {[](BitWriter& w) { w.write_reversed_modular_short((1ull << 30) | (0x1234ull << 15) | 0x5678); },
       {0x01, 0x00, 0x34, 0x92, 0x78, 0xD6}},
      {[](BitWriter& w) { w.write_handle_reference(5, 0); }, {0x50}},
      {[](BitWriter& w) { w.write_handle_reference(5, 0x1234); }, {0x52, 0x12, 0x34}},
      {[](BitWriter& w) { w.write_relative_handle(0x500, 0x500); }, {0xA0}},
      {[](BitWriter& w) { w.write_relative_handle(0x500, 0x4FF); }, {0x80}},
      {[](BitWriter& w) { w.write_relative_handle(0x500, 0x400); }, {0xC2, 0x01, 0x00}},
      {[](BitWriter& w) { w.write_bit_long_long(0x1234); }, bits("010 00110100 00010010")},
      // Eight significant bytes do not fit the 3-bit count: the low seven are kept.
      {[](BitWriter& w) { w.write_bit_long_long(0xAA00000000000001ull); },
       bits("111 00000001 00000000 00000000 00000000 00000000 00000000 00000000")},
      {[](BitWriter& w) { w.write_bit_short(257); }, bits("00 00000001 00000001")},
      {[](BitWriter& w) { w.write_bit_short(-1); }, bits("00 11111111 11111111")},
      {[](BitWriter& w) { w.write_bit_long(256); }, bits("00 00000000 00000001 00000000 00000000")},
      {[](BitWriter& w) { w.write_bit_double(-0.0); }, bits("10")},
      {[](BitWriter& w) { w.write_bit_double(2.0); }, bits("00 00000000 00000000 00000000 00000000 00000000 00000000 00000000 01000000")},
      {[](BitWriter& w) { w.write_appinfo_string("A"); }, {0x02, 0x00, 0x41, 0x00, 0x00, 0x00}},
      // Bits taken from bytes, most significant first; past the bytes, zeros.
      {[](BitWriter& w) { w.write_bits_from_bytes(Bytes{0xB7}, 3); }, bits("101")},
      {[](BitWriter& w) { w.write_bits_from_bytes(Bytes{0xB7}, 12); }, bits("10110111 0000")},
      {[](BitWriter& w) { w.write_bit_short(256); }, bits("11")},
      {[](BitWriter& w) { w.write_bit_short(255); }, bits("01 11111111")},
      {[](BitWriter& w) { w.write_bit_long(255); }, bits("01 11111111")},
      {[](BitWriter& w) { w.write_bit_long(0); }, bits("10")},
      {[](BitWriter& w) { w.write_bit_long_long(0); }, bits("000")},
      {[](BitWriter& w) { w.write_bit_double(1.0); }, bits("01")},
      {[](BitWriter& w) { w.write_bit_double_with_default(1.0, 1.0); }, bits("00")},
      // 1.5 differs from 1.0 in byte 6, so all eight bytes follow.
      {[](BitWriter& w) { w.write_bit_double_with_default(1.5, 1.0); },
       bits("11 00000000 00000000 00000000 00000000 00000000 00000000 11111000 00111111")},
      {[](BitWriter& w) { w.write_cmc_color(CadColor::index(5)); },
       bits("10 00 00000101 00000000 00000000 11000011 00000000")},
      // The method words of ByBlock (0xC1000000), the special colour
      // (0xC8000000) and ByLayer (0xC0000000).
      {[](BitWriter& w) { w.write_cmc_color(CadColor::by_block()); },
       bits("10 00 00000000 00000000 00000000 11000001 00000000")},
      {[](BitWriter& w) { w.write_cmc_color(CadColor::special()); },
       bits("10 00 00000000 00000000 00000000 11001000 00000000")},
      {[](BitWriter& w) { w.write_cmc_color(CadColor::by_layer()); },
       bits("10 00 00000000 00000000 00000000 11000000 00000000")},
      // An extrusion other than (0, 0, 1) in any coordinate takes its three BD.
      {[](BitWriter& w) { w.write_bit_extrusion(0, 5, 1); },
       bits("0 10 00 00000000 00000000 00000000 00000000 00000000 00000000 00010100 01000000 01")},
      {[](BitWriter& w) { w.write_bit_extrusion(5, 0, 1); },
       bits("0 00 00000000 00000000 00000000 00000000 00000000 00000000 00010100 01000000 10 01")},
      {[](BitWriter& w) { w.write_bit_extrusion(0, 0, 5); },
       bits("0 10 10 00 00000000 00000000 00000000 00000000 00000000 00000000 00010100 01000000")},
      // A true colour with an explicit transparency: BS 0xA000, the method
      // word, then 0x02000000 | (255 - 40).
      {[](BitWriter& w) { w.write_color(CadColor::rgb(9, 8, 7), CadTransparency::value(40), false); },
       bits("00 00000000 10100000 00 00000111 00001000 00001001 11000010 00 11010111 00000000 00000000 00000010")},
      {[](BitWriter& w) { w.write_color(CadColor::index(12), CadTransparency::by_block(), true); },
       bits("00 00001100 11100000 00 00000000 00000000 00000000 00000001")},
  };
  for (const Case& c : cases) {
    BitWriter w(DwgVersion::AC1018, CodePage::windows_1252());
    c.write(w);
    EXPECT_EQ(std::move(w).into_bytes(), c.expected);
  }
}

TEST(BitStreams, WriterChoosesObjectTypeAndExtrusionFormsByClass) {
  auto written = [](DwgVersion version, auto fn) {
    BitWriter w(version, CodePage::windows_1252());
    fn(w);
    return std::move(w).into_bytes();
  };
  EXPECT_EQ(written(DwgVersion::AC1024, [](BitWriter& w) { w.write_object_type(499); }), bits("01 00000011"));
  // 496 to 751 take code 1 and one byte; 255 and below code 0 and one byte.
  EXPECT_EQ(written(DwgVersion::AC1024, [](BitWriter& w) { w.write_object_type(496); }), bits("01 00000000"));
  EXPECT_EQ(written(DwgVersion::AC1024, [](BitWriter& w) { w.write_object_type(751); }), bits("01 11111111"));
  EXPECT_EQ(written(DwgVersion::AC1024, [](BitWriter& w) { w.write_object_type(495); }),
            bits("10 11101111 00000001"));
  EXPECT_EQ(written(DwgVersion::AC1024, [](BitWriter& w) { w.write_object_type(255); }), bits("00 11111111"));
  EXPECT_EQ(written(DwgVersion::AC1024, [](BitWriter& w) { w.write_object_type(752); }),
            bits("10 11110000 00000010"));
  EXPECT_EQ(written(DwgVersion::AC1021, [](BitWriter& w) { w.write_object_type(499); }),
            bits("00 11110011 00000001"));
  EXPECT_EQ(written(DwgVersion::AC1015, [](BitWriter& w) { w.write_bit_extrusion(0, 0, 1); }), bits("1"));
  EXPECT_EQ(written(DwgVersion::AC1014, [](BitWriter& w) { w.write_bit_extrusion(0, 0, 1); }), bits("10 10 01"));
  for (const DwgVersion v : kAllVersions) {
    EXPECT_EQ(written(v, [](BitWriter& w) { w.write_variable_text(""); }), bits("10")) << int(v);
  }
}

// A text longer than a BS count can carry is cut to 32767 bytes (T) or
// 32767 UTF-16 units (TU), and reads back so cut.
TEST(BitStreams, LongTextsAreCutToWhatTheirCountCarries) {
  const std::string text(40000, 'a');
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021}) {
    SCOPED_TRACE(int(version));
    BitWriter w(version, CodePage::windows_1252());
    w.write_variable_text(text);
    w.write_bit_short(300);
    const Bytes data = std::move(w).into_bytes();
    BitReader r = reader_of(data, version);
    EXPECT_EQ(r.read_variable_text(), std::string(32767, 'a'));
    EXPECT_EQ(r.read_bit_short(), 300);
    EXPECT_EQ(r.first_error(), std::nullopt);
  }
}

// Before AC1021 a text goes out as bytes of the writer's code page: "Жук" in
// windows-1251 is C6 F3 EA.
TEST(BitStreams, TextBeforeAc1021IsInTheWritersCodePage) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(int(version));
    BitWriter w(version, CodePage::of(TextEncoding::Windows1251));
    w.write_variable_text("\xD0\x96\xD1\x83\xD0\xBA");
    const Bytes data = std::move(w).into_bytes();
    BitReader r = reader_of(data, version);
    EXPECT_EQ(r.read_bit_short(), 3);
    EXPECT_EQ(r.read_raw_char(), 0xC6);
    EXPECT_EQ(r.read_raw_char(), 0xF3);
    EXPECT_EQ(r.read_raw_char(), 0xEA);
  }
}

TEST(BitStreams, WriterPartialByteSeekAndCopies) {
  BitWriter w(DwgVersion::AC1018, CodePage::windows_1252());
  w.write_bit(true);
  w.write_bit(false);
  w.write_bit(true);
  w.write_raw_char(0xAB);
  EXPECT_EQ(w.bits_used(), 3);
  EXPECT_EQ(w.pending_byte(), 0x60);
  EXPECT_EQ(w.to_bytes(), (Bytes{0xB5, 0x60}));
  EXPECT_EQ(w.to_bytes(), (Bytes{0xB5, 0x60}));
  EXPECT_EQ(w.bits_used(), 3);
  EXPECT_EQ(w.cursor(), 1u);

  w.seek_bit(1);
  w.write_bit(true);
  w.seek_bit(11);
  EXPECT_EQ(std::move(w).into_bytes(), (Bytes{0xF5, 0x60}));
}

// A seek past the end of the buffer zero-fills it up to the new cursor, also
// when nothing is written after the seek.
TEST(BitStreams, WriterSeekPastTheEndZeroFills) {
  BitWriter w(DwgVersion::AC1018, CodePage::windows_1252());
  w.write_raw_char(0xAB);
  w.seek_bit(32);
  EXPECT_EQ(w.to_bytes(), (Bytes{0xAB, 0x00, 0x00, 0x00}));
  EXPECT_EQ(std::move(w).into_bytes(), (Bytes{0xAB, 0x00, 0x00, 0x00}));

  // Past the end inside a byte: the byte under the cursor is the partial one.
  BitWriter partial(DwgVersion::AC1018, CodePage::windows_1252());
  partial.seek_bit(19);
  partial.write_bit(true);
  EXPECT_EQ(std::move(partial).into_bytes(), (Bytes{0x00, 0x00, 0x10}));
}

// A run of raw bytes after 0 to 7 leading bits: the bits of the run follow
// the leading ones unchanged; behind a seek back the run overwrites in place
// and keeps the bits after it; a buffer handed back is reused empty.
TEST(BitStreams, RawByteRunsAtEveryOffsetAndBehindASeek) {
  const Bytes run{0xAB, 0xCD, 0x01, 0xFF};
  const std::string run_bits = "10101011 11001101 00000001 11111111";
  for (int lead = 0; lead < 8; ++lead) {
    SCOPED_TRACE(lead);
    BitWriter w(DwgVersion::AC1015, CodePage::windows_1252());
    std::string expected;
    for (int i = 0; i < lead; ++i) {
      w.write_bit(i % 2 == 0);
      expected += i % 2 == 0 ? '1' : '0';
    }
    w.write_raw_bytes(run);
    w.write_bit(true);
    expected += run_bits + "1";
    EXPECT_EQ(std::move(w).into_bytes(), bits(expected));
  }
  BitWriter w(DwgVersion::AC1015, CodePage::windows_1252());
  w.write_raw_bytes(Bytes(6, 0x00));
  w.seek_bit(3);
  w.write_raw_bytes(Bytes{0xFF, 0xFF});
  EXPECT_EQ(std::move(w).into_bytes(), bits("000 11111111 11111111 00000 00000000 00000000 00000000"));

  BitWriter reused(DwgVersion::AC1015, CodePage::windows_1252());
  reused.write_raw_char(0x11);
  std::vector<std::uint8_t> storage = reused.take_buffer();
  reused.reuse_buffer(std::move(storage));
  reused.write_raw_char(0x22);
  EXPECT_EQ(reused.take_buffer(), (Bytes{0x22}));
}

// A long raw run (the shifted copy) read after 0-7 lead bits: the bytes come
// back as they were laid down bit by bit, and the byte after the run is the
// reader's current byte.
TEST(BitStreams, LongRawRunsReadAtEveryBitOffset) {
  Bytes run(40);
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<std::uint8_t>(i * 37 + 11);
  std::string run_bits;
  for (const std::uint8_t byte : run) {
    for (int bit = 7; bit >= 0; --bit) run_bits += ((byte >> bit) & 1) ? '1' : '0';
  }
  for (int lead = 0; lead < 8; ++lead) {
    SCOPED_TRACE(lead);
    const std::string lead_bits(static_cast<std::size_t>(lead), '1');
    BitReader r = reader_of(bits(lead_bits + run_bits + "0110"));
    for (int i = 0; i < lead; ++i) EXPECT_TRUE(r.read_bit());
    Bytes out(run.size());
    r.read_raw_bytes(out.data(), out.size());
    EXPECT_EQ(out, run);
    EXPECT_EQ(r.bit_position(), lead + 8 * static_cast<std::int64_t>(run.size()));
    EXPECT_EQ(r.read_2bits(), 1);
    EXPECT_EQ(r.read_2bits(), 2);
    EXPECT_FALSE(r.failed());
  }
}

// An end limit set past the data (a record whose size word overstates it): a
// raw run reaching beyond the data reads the missing bytes as zero, at every
// lead offset, moves on by the run's length alone and records the overrun.
TEST(BitStreams, RawRunPastTheDataReadsZeros) {
  const Bytes data = {0x12, 0x34, 0x56, 0x78};
  for (int lead = 0; lead < 8; lead += 7) {
    SCOPED_TRACE(lead);
    BitReader r = reader_of(data);
    r.set_end_limit(8 * 16);
    for (int i = 0; i < lead; ++i) r.read_bit();
    Bytes out(6, 0xEE);
    r.read_raw_bytes(out.data(), out.size());
    if (lead == 0) EXPECT_EQ(out, (Bytes{0x12, 0x34, 0x56, 0x78, 0, 0}));
    else EXPECT_EQ(out, (Bytes{0x1A, 0x2B, 0x3C, 0, 0, 0}));
    EXPECT_EQ(r.bit_position(), lead + 8 * 6);
    EXPECT_TRUE(r.failed());
  }
}

TEST(BitStreams, ReaderDecodesWorkedValues) {
  // DD code 2 over 1.0 with payload 11 22 33 44 55 66.
  BitReader dd = reader_of(bits("10 00010001 00100010 00110011 01000100 01010101 01100110"));
  const double value = dd.read_bit_double_with_default(1.0);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(value), 0x3FF0221166554433ull);

  BitReader codes = reader_of(bits("11 11 11"));
  EXPECT_EQ(codes.read_bit_short(), 256);
  EXPECT_EQ(codes.read_bit_long(), 0);
  EXPECT_EQ(codes.read_bit_double(), 0.0);

  // Code 3 takes a second byte as code 2 does.
  BitReader ot = reader_of(bits("01 00000101 10 00110100 00010010 11 00110100 00010010 1"), DwgVersion::AC1024);
  EXPECT_EQ(ot.read_object_type(), 0x1F5);
  EXPECT_EQ(ot.read_object_type(), 0x1234);
  EXPECT_EQ(ot.read_object_type(), 0x1234);
  EXPECT_TRUE(ot.read_bit());

  // A T whose length is 0x8000 (negative) is empty and reads nothing more.
  BitReader t = reader_of(bits("00 00000000 10000000 1"), DwgVersion::AC1015);
  EXPECT_EQ(t.read_variable_text(), "");
  EXPECT_TRUE(t.read_bit());

  // A T drops its NUL characters (decode_dwg_text_bytes keeps them).
  BitReader nul = reader_of(bits("01 00000011 01111000 00000000 01111001"), DwgVersion::AC1015);
  EXPECT_EQ(nul.read_variable_text(), "xy");
}

TEST(BitStreams, ColourRules) {
  EXPECT_EQ(dwg_color_from_value(0xC3000000), CadColor::by_block());
  EXPECT_EQ(dwg_color_from_value(0xC3000005), CadColor::index(5));
  EXPECT_EQ(dwg_color_from_value(0xC2102030), CadColor::rgb(0x10, 0x20, 0x30));
  EXPECT_EQ(dwg_color_from_value(0xC0000000), CadColor::by_layer());
  EXPECT_EQ(dwg_color_from_value(0xC8000000), CadColor::special());
  EXPECT_EQ(dwg_color_from_number(-300), CadColor::index(255));
  EXPECT_EQ(dwg_color_from_number(300), CadColor::index(7));
  EXPECT_EQ(dwg_color_from_number(257), CadColor::special());

  struct EncCase {
    std::uint16_t v;
    CadColor color;
    bool book;
    bool reads_transparency;
    std::uint32_t transparency_word = 0x0200001E;
    CadTransparency transparency = CadTransparency::value(255 - 0x1E);
  };
  // 0x105 is no colour index, so the index rule gives 7 (not 5). The top
  // byte of the transparency word: 2 or 3 a value, 1 ByBlock, else ByLayer.
  const EncCase cases[] = {{0x2105, CadColor::index(7), false, true},
                           {0x2005, CadColor::index(5), false, true},
                           {0x2005, CadColor::index(5), false, true, 0x03000040, CadTransparency::value(255 - 0x40)},
                           {0x2005, CadColor::index(5), false, true, 0x01000040, CadTransparency::by_block()},
                           {0x2005, CadColor::index(5), false, true, 0x04000040, CadTransparency::by_layer()},
                           {0x0101, CadColor::special(), false, false},
                           {0x0200, CadColor::index(7), false, false},
                           {0x00FF, CadColor::index(255), false, false},
                           {0x4100, CadColor::by_layer(), true, false},
                           // The book bit is tested first: no colour value follows.
                           {0xC005, CadColor::index(5), true, false}};
  for (const EncCase& c : cases) {
    BitWriter w(DwgVersion::AC1018, CodePage::windows_1252());
    w.write_bit_short(static_cast<std::int16_t>(c.v));
    if (c.reads_transparency) w.write_bit_long(static_cast<std::int32_t>(c.transparency_word));
    w.write_bit(true);
    BitReader r = reader_of(std::move(w).into_bytes());
    const EncColor enc = r.read_enc_color();
    EXPECT_EQ(enc.color, c.color) << std::hex << c.v;
    EXPECT_EQ(enc.book, c.book);
    if (c.reads_transparency) {
      EXPECT_EQ(enc.transparency, c.transparency) << std::hex << c.transparency_word;
    }
    EXPECT_TRUE(r.read_bit()) << "the reader stands just after the ENC";
  }

  // A CMC of AC1018 and later: flag 0x01 brings a colour name, flag 0x02 a
  // book name, in that order.
  for (const std::uint8_t flags : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
    SCOPED_TRACE(int(flags));
    BitWriter w(DwgVersion::AC1018, CodePage::windows_1252());
    w.write_bit_short(0);
    w.write_bit_long(static_cast<std::int32_t>(0xC3000005u));
    w.write_raw_char(flags);
    if (flags & 1) w.write_variable_text("Name");
    if (flags & 2) w.write_variable_text("Book");
    w.write_bit(true);
    BitReader r = reader_of(std::move(w).into_bytes());
    const NamedColor named = r.read_cmc_color_with_names();
    EXPECT_EQ(named.color, CadColor::index(5));
    EXPECT_EQ(named.name, (flags & 1) ? std::optional<std::string>("Name") : std::nullopt);
    EXPECT_EQ(named.book, (flags & 2) ? std::optional<std::string>("Book") : std::nullopt);
    EXPECT_TRUE(r.read_bit());
  }

  // The writer's ENC forms read back.
  const struct {
    CadColor color;
    CadTransparency transparency;
    bool book;
  } round[] = {{CadColor::rgb(9, 8, 7), CadTransparency::value(40), false},
               {CadColor::index(3), CadTransparency::by_block(), false},
               {CadColor::by_layer(), CadTransparency::by_layer(), false},
               {CadColor::index(12), CadTransparency::by_layer(), true}};
  for (const auto& c : round) {
    BitWriter w(DwgVersion::AC1032, CodePage::windows_1252());
    w.write_color(c.color, c.transparency, c.book);
    BitReader r = reader_of(std::move(w).into_bytes(), DwgVersion::AC1032);
    const EncColor enc = r.read_enc_color();
    EXPECT_EQ(enc.color, c.color);
    EXPECT_EQ(enc.transparency, c.transparency);
    EXPECT_EQ(enc.book, c.book);
  }
}

TEST(BitStreams, OverrunIsRecordedOnceAndYieldsZeros) {
  BitReader r = reader_of(bits("1011 0101 11"));  // 2 bytes
  r.seek_bits(14);
  EXPECT_EQ(r.read_raw_char(), 0);
  const std::string expected = "Truncated DWG stream at bit 14: requested 8 bits, 2 remain";
  ASSERT_TRUE(r.first_error().has_value());
  EXPECT_EQ(r.first_error()->text(), expected);
  EXPECT_EQ(r.first_error()->kind(), CadErrorKind::Parse);
  EXPECT_EQ(r.bit_position(), 14);
  EXPECT_FALSE(r.read_bit()) << "a failed reader yields zero even where bits remain";
  EXPECT_EQ(r.read_bit_double_with_default(2.5), 2.5);
  EXPECT_EQ(r.read_bit_extrusion(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(r.read_variable_text(), "");
  EXPECT_EQ(r.first_error()->text(), expected);

  BitReader three = reader_of(bits("00000000"));
  three.seek_bits(6);
  EXPECT_EQ(three.read_2bits(), 0);
  EXPECT_FALSE(three.failed());
  EXPECT_FALSE(three.ensure_bits(1));
  EXPECT_EQ(three.first_error()->text(), "Truncated DWG stream at bit 8: requested 1 bits, 0 remain");

  BitReader handle = reader_of(Bytes(16, 0xFF));
  EXPECT_EQ(handle.read_handle_value(9), 0u);
  EXPECT_EQ(handle.bit_position(), 0);
  EXPECT_EQ(handle.first_error()->text(), "DWG handle exceeds 64 bits");

  BitReader seek = reader_of(Bytes(2, 0));
  seek.seek_bits(16);
  EXPECT_FALSE(seek.failed());
  seek.seek_bits(17);
  EXPECT_EQ(seek.first_error()->text(), "DWG bit seek exceeds input data");

  BitReader huge = reader_of(Bytes(4, 0));
  EXPECT_TRUE(huge.read_bytes(0x2000000000000000ull).empty());
  EXPECT_EQ(huge.first_error()->text(), "DWG byte length overflows stream bounds");
}

// A byte load beyond the data (here behind an end limit past the data) records
// "Read past the end of DWG data" once: later faults do not replace it, every
// later read yields 0, and a copy of the reader carries the message while its
// own later faults leave the original alone.
TEST(BitStreams, ReadPastTheEndIsTheFirstErrorForGood) {
  BitReader r = reader_of(Bytes{0xAB});
  r.set_end_limit(64);
  EXPECT_EQ(r.read_raw_char(), 0xAB);
  EXPECT_FALSE(r.failed());
  BitReader healthy_copy = r;
  EXPECT_EQ(r.read_raw_char(), 0);
  ASSERT_TRUE(r.failed());
  EXPECT_EQ(r.first_error_message(), "Read past the end of DWG data");
  r.record_error("DWG handle exceeds 64 bits");
  EXPECT_EQ(r.read_bit_long(), 0);
  EXPECT_EQ(r.first_error()->text(), "Read past the end of DWG data");

  BitReader failed_copy = r;
  EXPECT_EQ(failed_copy.first_error_message(), "Read past the end of DWG data");
  EXPECT_FALSE(healthy_copy.failed());
  healthy_copy.record_error("DWG bit seek exceeds input data");
  EXPECT_EQ(healthy_copy.first_error_message(), "DWG bit seek exceeds input data");
  EXPECT_EQ(r.first_error_message(), "Read past the end of DWG data");
}

TEST(BitStreams, TryReadsMeasureBeforeReading) {
  // A BL is absent only when its code does not fit; once the code is read a
  // value that does not fit (code 0: 32 bits, code 1: 8) gives 0 and leaves the
  // code consumed; codes 2 and 3 need no value bits.
  // (The patterns fill whole bytes with zeros.)
  struct LongCase {
    const char* bits;
    std::optional<std::int32_t> value;
    std::int64_t position_after;
  };
  const LongCase long_cases[] = {
      {"00 00000000 00000000 0000", 0, 2},
      {"01 000000", 0, 2},
      {"01 00000101", 5, 10},
      {"10", 0, 2},
      {"11", 0, 2},
      {"00 000000", 0, 2},
  };
  for (const LongCase& c : long_cases) {
    SCOPED_TRACE(c.bits);
    BitReader long_reader = reader_of(bits(c.bits));
    EXPECT_EQ(long_reader.try_read_bit_long(), c.value);
    EXPECT_EQ(long_reader.bit_position(), c.position_after);
    EXPECT_FALSE(long_reader.failed());
  }
  // A BS whose value bits are there: code 0 a raw short, 1 a raw char, 2 gives
  // 0 and 3 gives 256 with no value bits; code 1 with 6 bits after it: absent.
  struct ShortCase {
    const char* bits;
    std::optional<std::int16_t> value;
    std::int64_t position_after;
  };
  const ShortCase short_cases[] = {
      {"00 00000101 00000001 000000", 0x0105, 18},
      {"01 00000111 000000", 7, 10},
      {"10 000000", 0, 2},
      {"11 000000", 256, 2},
      {"01 000000", std::nullopt, 2},
  };
  for (const ShortCase& c : short_cases) {
    SCOPED_TRACE(c.bits);
    BitReader reader = reader_of(bits(c.bits));
    EXPECT_EQ(reader.try_read_bit_short(), c.value);
    EXPECT_EQ(reader.bit_position(), c.position_after);
    EXPECT_FALSE(reader.failed());
  }
  // A BL of code 0 with exactly its 32 bits before the end limit reads.
  BitReader exact_long = reader_of(bits("00 00000101 00000000 00000000 00000000"));
  exact_long.set_end_limit(34);
  EXPECT_EQ(exact_long.try_read_bit_long(), 5);
  EXPECT_FALSE(exact_long.failed());
  // BS code 0 with 10 bits after it: absent.
  BitReader short_reader = reader_of(bits("00 00000000 00 0000"));
  EXPECT_EQ(short_reader.try_read_bit_short(), std::nullopt);
  EXPECT_FALSE(short_reader.failed());
  // A TU whose units are not all there: absent.
  BitReader tu = reader_of(bits("01 00000011 00000000 01000001"), DwgVersion::AC1021);
  EXPECT_EQ(tu.try_read_unicode_text(), std::nullopt);
  EXPECT_FALSE(tu.failed());
  // A T (before AC1021) needs 8 bits per byte of its length: two bytes with
  // six bits to spare read, three do not.
  struct TextCase {
    const char* bits;
    DwgVersion version;
    std::optional<std::string> text;
  };
  const TextCase text_cases[] = {
      {"01 00000010 01000001 01000010", DwgVersion::AC1018, std::string("AB")},
      {"01 00000011 01000001 01000010", DwgVersion::AC1018, std::nullopt},
      {"01 00000001 01000001 00000000", DwgVersion::AC1021, std::string("A")},
  };
  for (const TextCase& c : text_cases) {
    SCOPED_TRACE(c.bits);
    BitReader reader = reader_of(bits(c.bits), c.version);
    EXPECT_EQ(reader.try_read_variable_text(), c.text);
    EXPECT_FALSE(reader.failed());
  }
}

// The try-reads at the edges of what remains: one bit is no BS or BL code; a
// BS of code 0 with exactly its 16 bits reads; a TU needs 16 bits a unit.
TEST(BitStreams, TryReadsAtTheExactEdge) {
  BitReader one_bit = reader_of(bits("01111111"));
  one_bit.seek_bits(7);
  EXPECT_EQ(one_bit.try_read_bit_short(), std::nullopt);
  EXPECT_EQ(one_bit.try_read_bit_long(), std::nullopt);
  EXPECT_EQ(one_bit.bit_position(), 7);
  EXPECT_FALSE(one_bit.failed());

  BitReader exact_short = reader_of(bits("00 00000101 00000001 111111"));
  exact_short.set_end_limit(18);
  EXPECT_EQ(exact_short.try_read_bit_short(), std::int16_t{0x0105});
  EXPECT_FALSE(exact_short.failed());

  // Two units announced, 24 bits left after the count.
  BitReader tu = reader_of(bits("01 00000010 01000001 00000000 01000010 000000"), DwgVersion::AC1021);
  tu.set_end_limit(34);
  EXPECT_EQ(tu.try_read_unicode_text(), std::nullopt);
  EXPECT_FALSE(tu.failed());
}

// From AC1021 a text is read at the text cursor, which moves on past it,
// while the main cursor stays; a cursor of 0 is a cursor.
TEST(BitStreams, TextsAtTheTextCursor) {
  BitWriter w(DwgVersion::AC1021, CodePage::windows_1252());
  w.write_bit(true);
  w.write_variable_text("A");
  w.write_variable_text("BC");
  const Bytes data = std::move(w).into_bytes();
  BitReader r = reader_of(data, DwgVersion::AC1021);
  r.set_text_cursor(1);
  EXPECT_EQ(r.try_read_variable_text(), std::optional<std::string>("A"));
  EXPECT_EQ(r.bit_position(), 0);
  EXPECT_EQ(r.read_variable_text(), "BC");
  EXPECT_EQ(r.bit_position(), 0);
  EXPECT_TRUE(r.read_bit());
  EXPECT_FALSE(r.failed());

  BitReader at_zero = reader_of(bits("10000000 00000000"), DwgVersion::AC1021);
  at_zero.seek_bits(8);
  at_zero.set_text_cursor(0);
  EXPECT_TRUE(at_zero.read_bit_at_saved_position());
  EXPECT_FALSE(at_zero.read_bit_at_saved_position());
  EXPECT_EQ(at_zero.text_cursor(), 2);
  EXPECT_EQ(at_zero.bit_position(), 8);
  BitReader no_cursor = reader_of(bits("10000000"), DwgVersion::AC1021);
  EXPECT_FALSE(no_cursor.read_bit_at_saved_position());
  EXPECT_EQ(no_cursor.bit_position(), 0);
  EXPECT_EQ(no_cursor.text_cursor(), -1);
}

// A TU has its \U+ escapes decoded as a T has: "a\U+00E9b" is "a" e-acute "b".
TEST(BitStreams, UnicodeTextEscapesAreDecoded) {
  BitWriter w(DwgVersion::AC1021, CodePage::windows_1252());
  w.write_variable_text("a\\U+00E9b");
  BitReader r = reader_of(std::move(w).into_bytes(), DwgVersion::AC1021);
  EXPECT_EQ(r.read_variable_text(), "a\xC3\xA9" "b");
}

// A DD whose code is read but whose payload is refused gives its default,
// for each of the three payload sizes (0.1 has no zero byte, so a payload
// read as zeros would show).
TEST(BitStreams, RefusedDefaultedDoubleGivesItsDefault) {
  const struct {
    const char* bits;
    std::int64_t end_limit;
  } cases[] = {
      {"01 00010001 00100010 00110011 0100", 28},
      {"10 00010001 00100010 00110011 01000100 01010101 0110", 46},
      {"11 00010001 00100010 00110011 01000100 01010101 01100110 01110111 1000", 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    BitReader r = reader_of(bits(c.bits));
    r.set_end_limit(c.end_limit);
    EXPECT_EQ(r.read_bit_double_with_default(0.1), 0.1);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.bit_position(), 2);
  }
}

TEST(BitStreams, UnicodeTextsDecodeSurrogatesAndEscapes) {
  EXPECT_EQ(decode_utf16le_units(Bytes{0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(decode_utf16le_units(Bytes{0x3D, 0xD8, 0x41, 0x00}), "\xEF\xBF\xBD" "A");
  EXPECT_EQ(decode_utf16le_units(Bytes{0x41, 0x00, 0x00, 0x00, 0x42, 0x00}), "AB");
  // A low surrogate without a high one before it is unpaired as well.
  EXPECT_EQ(decode_utf16le_units(Bytes{0x00, 0xDC, 0x41, 0x00}), "\xEF\xBF\xBD" "A");
  // The unit form keeps a NUL unit as a character and replaces unpaired
  // surrogates of both kinds.
  const char16_t units[] = {u'a', 0, u'b', 0xDC00, 0xD800};
  EXPECT_EQ(string_from_utf16_lossy(units), std::string("a\0b\xEF\xBF\xBD\xEF\xBF\xBD", 9));
  EXPECT_EQ(decode_dwg_text_escapes("a\\U+00E9b"), "a\xC3\xA9" "b");
  EXPECT_EQ(decode_dwg_text_escapes("plain"), "plain");
  const Bytes t{'x', 0, 'y'};
  EXPECT_EQ(decode_dwg_text_bytes(CodePage::windows_1252(), t), std::string("x\0y", 3));
}

// A record of AC1021 layout: main data, strings, their size word and the
// presence bit, then the handle stream.
struct TextRecord {
  Bytes bytes;
  std::int64_t presence_bit = 0;
};

TextRecord text_record(std::int64_t main_bits, std::string_view text) {
  BitWriter strings(DwgVersion::AC1021, CodePage::windows_1252());
  strings.write_variable_text(text);
  const std::uint64_t text_bits = strings.bit_position();
  BitWriter w(DwgVersion::AC1021, CodePage::windows_1252());
  for (std::int64_t i = 0; i < main_bits; ++i) w.write_bit(true);
  BitReader copy = BitReader::over_copy(std::move(strings).into_bytes(), DwgVersion::AC1021);
  for (std::uint64_t i = 0; i < text_bits; ++i) w.write_bit(copy.read_bit());
  w.write_reversed_modular_short(text_bits);
  w.write_bit(true);
  TextRecord record;
  record.presence_bit = static_cast<std::int64_t>(w.bit_position()) - 1;
  w.write_raw_char(0x51);  // a handle H of code 5 and one byte
  w.write_raw_char(0x42);
  record.bytes = std::move(w).into_bytes();
  return record;
}

TEST(BitStreams, TextStreamIsLocatedFromItsPresenceBit) {
  const TextRecord record = text_record(5, "Layer");
  BitReader r = reader_of(record.bytes, DwgVersion::AC1021);
  const std::int64_t start = locate_text_stream(r, record.presence_bit);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(r.text_cursor(), 5);
  EXPECT_EQ(r.text_end(), record.presence_bit - 16);
  EXPECT_EQ(r.end_limit(), r.text_end()) << "text reads stop at the size word";
  EXPECT_EQ(r.read_variable_text(), "Layer");
  EXPECT_FALSE(r.failed());

  // No strings: the presence bit is 0.
  BitReader none = reader_of(bits("11111 0"), DwgVersion::AC1021);
  EXPECT_EQ(locate_text_stream(none, 5), 5);
  EXPECT_EQ(none.text_cursor(), -1);
  EXPECT_EQ(none.text_end(), 5);
  EXPECT_EQ(none.bit_position(), 8) << "the cursor moves to the end of the data";

  // A text stream of 0x8000 bits or more takes two size words.
  const std::string long_text(2100, 'x');
  const TextRecord big = text_record(3, long_text);
  BitReader big_reader = reader_of(big.bytes, DwgVersion::AC1021);
  EXPECT_EQ(locate_text_stream(big_reader, big.presence_bit), 3);
  EXPECT_EQ(big_reader.text_end(), big.presence_bit - 32);
  EXPECT_EQ(big_reader.read_variable_text(), long_text);
  EXPECT_FALSE(big_reader.failed());

  // A size larger than what lies before the size word.
  BitWriter bad(DwgVersion::AC1021, CodePage::windows_1252());
  bad.write_bit(true);
  bad.write_reversed_modular_short(100);
  bad.write_bit(true);
  BitReader bad_reader = reader_of(std::move(bad).into_bytes(), DwgVersion::AC1021);
  EXPECT_EQ(locate_text_stream(bad_reader, 17), 0);
  EXPECT_EQ(bad_reader.first_error()->text(), "Invalid DWG text-stream size");
}

// The joined record bit by bit: the patched size field, the string data with
// its size words and presence bit, and where the handle data begins.
TEST(MergedWriter, JoinedRecordsHoldTheirSizeTextAndHandles) {
  // Merged, ten string bits: the size field is main_bits + 10 + 17, the word
  // 0A 00 and a 1 bit follow the strings, and the handles start there.
  MergedWriter merged(5, DwgVersion::AC1024, CodePage::windows_1252());
  merged.reserve_size_field();
  merged.main.write_bit(true);
  for (int i = 0; i < 10; ++i) merged.write_text_bit(i % 2 == 0);
  merged.handles.write_raw_char(0x51);
  EXPECT_EQ(merged.into_record_bytes(),
            bits("00111100 00000000 00000000 00000000 1 1010101010 00001010 00000000 1 01010001"));
  EXPECT_EQ(merged.handle_stream_start, 60u);

  // Single stream with a reserved size field: the handles start exactly at
  // main_bits (no fill), and that is what the size field holds.
  MergedWriter single(2, DwgVersion::AC1015, CodePage::windows_1252());
  single.reserve_size_field();
  single.main.write_bit(true);
  single.write_text_bit(true);
  single.handles.write_raw_char(0x51);
  EXPECT_EQ(single.into_record_bytes(), bits("00100010 00000000 00000000 00000000 1 1 01010001"));
  EXPECT_EQ(single.handle_stream_start, 34u);

  // 0x8000 string bits need two size words, and 33 bits beside the strings.
  MergedWriter large(4, DwgVersion::AC1021, CodePage::windows_1252());
  large.reserve_size_field();
  large.main.write_bit(true);
  for (int i = 0; i < 0x1000; ++i) large.text.write_raw_char(0x5A);
  const Bytes record = large.into_record_bytes();
  const std::uint64_t expected_total = 33 + 0x8000 + 33;
  EXPECT_EQ(large.handle_stream_start, expected_total);
  BitReader r = reader_of(record, DwgVersion::AC1021);
  EXPECT_EQ(static_cast<std::uint32_t>(r.read_raw_long()), expected_total);
  r.seek_bits(33 + 0x8000);
  EXPECT_EQ(static_cast<std::uint16_t>(r.read_raw_short()), 0x0001);
  EXPECT_EQ(static_cast<std::uint16_t>(r.read_raw_short()), 0x8000);
  EXPECT_TRUE(r.read_bit());
}

// Without strings a merged record has one 0 flag bit and a size field of
// main_bits + 1; a single-stream record without a size field starts its
// handles at the byte boundary, and its text stream never reaches it.
TEST(MergedWriter, RecordsWithoutStringsOrSizeField) {
  MergedWriter merged(4, DwgVersion::AC1021, CodePage::windows_1252());
  merged.reserve_size_field();
  merged.main.write_bit(true);
  merged.main.write_bit(true);
  merged.handles.write_raw_char(0x51);
  EXPECT_EQ(merged.into_record_bytes(), bits("00100011 00000000 00000000 00000000 11 0 01010001"));
  EXPECT_EQ(merged.handle_stream_start, 35u);

  MergedWriter single(3, DwgVersion::AC1018, CodePage::windows_1252());
  single.main.write_bit(true);
  single.write_text_bit(true);
  single.text.write_raw_char(0xFF);
  single.handles.write_raw_char(0x51);
  EXPECT_EQ(single.into_record_bytes(), bits("11000000 01010001"));
  EXPECT_EQ(single.handle_stream_start, 8u);

  // An empty handle stream adds nothing: the handles start where the record ends.
  MergedWriter bare(5, DwgVersion::AC1024, CodePage::windows_1252());
  bare.main.write_raw_char(0xAA);
  EXPECT_EQ(bare.into_record_bytes(), bits("10101010 0"));
  EXPECT_EQ(bare.handle_stream_start, 9u);
}

// Up to R2004 the header is one plain stream; from R2007 on it is a merged
// record whose first four bytes are its size field.
TEST(MergedWriter, HeaderStreamByRelease) {
  HeaderStreamWriter plain(DwgVersion::AC1018, CodePage::windows_1252());
  EXPECT_FALSE(plain.is_merged());
  header_write_raw_char(plain, 0x12);
  header_write_bit(plain, true);
  EXPECT_EQ(std::move(plain).into_bytes(), bits("00010010 1"));

  HeaderStreamWriter merged(DwgVersion::AC1021, CodePage::windows_1252());
  EXPECT_TRUE(merged.is_merged());
  header_write_raw_char(merged, 0x12);
  merged.handles().write_raw_char(0x51);
  // 32 + 8 main bits, then the 0 flag bit: the size field holds 41.
  EXPECT_EQ(std::move(merged).into_bytes(), bits("00101001 00000000 00000000 00000000 00010010 0 01010001"));
}

TEST(MergedWriter, NamedColoursPutTheirNamesInTheStringStream) {
  MergedWriter merged(5, DwgVersion::AC1024, CodePage::windows_1252());
  merged.write_named_color(CadColor::index(5), std::string(), std::string("B"));
  EXPECT_EQ(merged.main.to_bytes(), bits("10 00 00000101 00000000 00000000 11000011 00000011"));
  // A present but empty name is written as BS 0.
  EXPECT_EQ(merged.text.to_bytes(), bits("10 01 00000001 01000010 00000000"));

  MergedWriter old(2, DwgVersion::AC1015, CodePage::windows_1252());
  old.write_named_color(CadColor::index(5), std::string("N"), std::nullopt);
  EXPECT_EQ(old.main.to_bytes(), bits("01 00000101"));

  MergedWriter single(3, DwgVersion::AC1018, CodePage::windows_1252());
  single.write_named_color(CadColor::by_layer(), std::string("N"), std::nullopt);
  EXPECT_EQ(single.main.to_bytes(), bits("10 00 00000000 00000000 00000000 11000000 00000001 01 00000001 01001110"));
  EXPECT_TRUE(single.text.to_bytes().empty());
}

TEST(MergedReader, HandleReferencesResolveAgainstTheOwner) {
  struct Case {
    Bytes bytes;
    std::uint64_t expected;
    std::int64_t bits_read;
  };
  const Case cases[] = {{{0x61, 0xFF}, 0x101, 8},       {{0x81, 0xFF}, 0xFF, 8},  {{0xA1, 0x05}, 0x105, 16},
                        {{0xC1, 0x05}, 0xFB, 16},       {{0x71, 0xFF}, 0, 8},      {{0x32, 0x12, 0x34}, 0x1234, 24}};
  for (const Case& c : cases) {
    MergedReader m(c.bytes, DwgVersion::AC1018, CodePage::windows_1252());
    m.owner_handle = 0x100;
    EXPECT_EQ(m.read_handle_reference(), c.expected);
    EXPECT_EQ(m.main().bit_position(), c.bits_read);
  }
  MergedReader wide(Bytes{0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0}, DwgVersion::AC1018, CodePage::windows_1252());
  EXPECT_EQ(wide.read_handle_reference(), 0u);
  EXPECT_EQ(wide.first_stream_error()->text(), "DWG handle exceeds 64 bits");
}

TEST(MergedReader, CountsAreCheckedAgainstTheBitsLeft) {
  MergedReader m(Bytes(19, 0), DwgVersion::AC1018, CodePage::windows_1252());
  m.seek_main_bits(2);  // 150 bits remain
  EXPECT_EQ(m.checked_count_per_item(3, 64), 0);
  EXPECT_EQ(m.first_stream_error()->text(), "Invalid DWG count 3: needs 64 main bits per item, 150 remain");
  EXPECT_EQ(m.checked_array_count(1), 0) << "a failed reader answers 0";
  EXPECT_EQ(m.main_bits_remaining(), 0u);

  MergedReader ok(Bytes(24, 0), DwgVersion::AC1018, CodePage::windows_1252());
  EXPECT_EQ(ok.checked_count_per_item(3, 64), 3);
  EXPECT_EQ(ok.checked_array_count(192), 192);
  EXPECT_EQ(ok.checked_array_count(-1), 0);
  // Without a handle stream the main stream's bits count twice: once as main
  // data and once as handle data.
  EXPECT_EQ(ok.first_stream_error()->text(), "Invalid DWG array count -1: 384 record bits remain");
}

// With a text stream, the strings still to come count as record bits too:
// 32 main bits, a text span of 100 bits and 16 handle bits hold 148 items. A
// text cursor past the text end adds nothing.
TEST(MergedReader, ArrayCountsIncludeTheTextStillToRead) {
  struct Case {
    std::int64_t cursor;
    std::int64_t end;
    std::int32_t count;
    std::int32_t expected;
    const char* error;
  };
  const Case cases[] = {
      {0, 100, 148, 148, ""},
      {0, 100, 149, 0, "Invalid DWG array count 149: 148 record bits remain"},
      {50, 10, 49, 0, "Invalid DWG array count 49: 48 record bits remain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    BitReader text = BitReader::over_copy(Bytes(4, 0), DwgVersion::AC1021);
    text.set_text_cursor(c.cursor);
    text.set_text_end(c.end);
    MergedReader m(BitReader::over_copy(Bytes(4, 0), DwgVersion::AC1021), std::move(text),
                   BitReader::over_copy(Bytes(2, 0), DwgVersion::AC1021));
    EXPECT_EQ(m.checked_array_count(c.count), c.expected);
    EXPECT_EQ(m.main().first_error_message(), c.error);
  }
}

// The main bits left stop at the end of the main data, or at the handle
// stream when no end is set, and never pass the bytes there are; at or past
// that boundary nothing is left, so a count of one item there is refused.
TEST(MergedReader, MainBitsStopAtTheMainDataBoundary) {
  struct Case {
    std::int64_t main_data_end;
    std::int64_t handle_stream_start;
    std::int64_t position;
    std::uint64_t remaining;
  };
  const Case cases[] = {
      {40, 0, 10, 30}, {40, 0, 40, 0},  {40, 0, 50, 0},  {0, 24, 20, 4}, {0, 24, 24, 0},
      {0, 24, 30, 0},  {40, 24, 30, 10}, {100, 0, 10, 54}, {0, 0, 10, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.main_data_end << " " << c.handle_stream_start << " " << c.position);
    MergedReader m(Bytes(8, 0), DwgVersion::AC1018, CodePage::windows_1252());
    m.main_data_end = c.main_data_end;
    m.handle_stream_start = c.handle_stream_start;
    m.seek_main_bits(c.position);
    EXPECT_EQ(m.main_bits_remaining(), c.remaining);
    EXPECT_EQ(m.main_bytes_remaining(), c.remaining / 8);
  }
  MergedReader at_end(Bytes(8, 0), DwgVersion::AC1018, CodePage::windows_1252());
  at_end.main_data_end = 40;
  at_end.seek_main_bits(40);
  EXPECT_EQ(at_end.checked_count_per_item(1, 1), 0);
  ASSERT_TRUE(at_end.first_stream_error().has_value());
  EXPECT_EQ(at_end.first_stream_error()->text(), "Invalid DWG count 1: needs 1 main bits per item, 0 remain");
}

// The handle stream's start of an R13/R14 record also ends the main data
// when there is no text stream; a start outside the record is refused.
TEST(MergedReader, HandleStreamStartBoundsTheMainData) {
  MergedReader inside(Bytes(4, 0), DwgVersion::AC1014, CodePage::windows_1252());
  inside.set_handle_stream_start(20);
  EXPECT_EQ(inside.handle_stream_start, 20);
  EXPECT_EQ(inside.main_data_end, 20);
  EXPECT_EQ(inside.main().end_limit(), 20);
  EXPECT_EQ(inside.main_bits_remaining(), 20u);
  EXPECT_EQ(inside.first_stream_error(), std::nullopt);

  // A handle stream that starts at the record's last bit is empty but inside.
  MergedReader at_end(Bytes(4, 0), DwgVersion::AC1014, CodePage::windows_1252());
  at_end.set_handle_stream_start(32);
  EXPECT_EQ(at_end.main_data_end, 32);
  EXPECT_EQ(at_end.main_bits_remaining(), 32u);
  EXPECT_EQ(at_end.first_stream_error(), std::nullopt);

  for (const std::int64_t outside : {std::int64_t{-1}, std::int64_t{33}}) {
    MergedReader m(Bytes(4, 0), DwgVersion::AC1014, CodePage::windows_1252());
    m.set_handle_stream_start(outside);
    EXPECT_EQ(m.main().end_limit(), 32) << outside;
    ASSERT_TRUE(m.first_stream_error().has_value());
    EXPECT_EQ(m.first_stream_error()->text(), "DWG stream boundary exceeds record data");
  }

  BitReader main = BitReader::over_copy(Bytes(4, 0), DwgVersion::AC1014);
  BitReader handle = BitReader::over_copy(Bytes(4, 0), DwgVersion::AC1014);
  MergedReader split(std::move(main), std::nullopt, std::move(handle));
  split.set_handle_stream_start(12);
  EXPECT_EQ(split.handle()->bit_position(), 12);
  EXPECT_EQ(split.main_data_end, 12);

  BitReader text_main = BitReader::over_copy(Bytes(4, 0), DwgVersion::AC1021);
  BitReader text = BitReader::over_copy(Bytes(4, 0), DwgVersion::AC1021);
  MergedReader with_text(std::move(text_main), std::move(text), std::nullopt);
  with_text.set_handle_stream_start(12);
  EXPECT_EQ(with_text.handle_stream_start, 12);
  EXPECT_EQ(with_text.main_data_end, 0) << "the text stream's start ends the main data";
  EXPECT_EQ(with_text.main().end_limit(), 32);
}

TEST(MergedReader, ColourNamesComeFromTheTextStream) {
  const TextRecord record = text_record(0, "Book");
  // Main stream: BS 0, BL colour, RC flags 0x02 in front of the strings.
  BitWriter main(DwgVersion::AC1021, CodePage::windows_1252());
  main.write_bit_short(0);
  main.write_bit_long(static_cast<std::int32_t>(0xC3000005u));
  main.write_raw_char(0x02);
  const Bytes head = std::move(main).into_bytes();
  BitReader main_reader = BitReader::over_copy(head, DwgVersion::AC1021);
  BitReader text = BitReader::over_copy(record.bytes, DwgVersion::AC1021);
  locate_text_stream(text, record.presence_bit);
  MergedReader m(std::move(main_reader), std::move(text), std::nullopt);
  const NamedColor color = m.read_color_with_names();
  EXPECT_EQ(color.color, CadColor::index(5));
  EXPECT_EQ(color.name, std::nullopt);
  EXPECT_EQ(color.book, std::optional<std::string>("Book"));
  EXPECT_EQ(m.first_stream_error(), std::nullopt);
}

// Before AC1018 a colour is one BS colour number without names; read_color
// takes the AC1018 form whatever the version. Without a text stream the
// names come from the main stream.
TEST(MergedReader, ColourFormsByRelease) {
  BitWriter old_form(DwgVersion::AC1015, CodePage::windows_1252());
  old_form.write_bit_short(5);
  old_form.write_bit_short(7);
  const Bytes old_bytes = std::move(old_form).into_bytes();
  MergedReader old_reader(old_bytes, DwgVersion::AC1015, CodePage::windows_1252());
  const NamedColor old_color = old_reader.read_color_with_names();
  EXPECT_EQ(old_color.color, CadColor::index(5));
  EXPECT_EQ(old_color.name, std::nullopt);
  EXPECT_EQ(old_color.book, std::nullopt);
  EXPECT_EQ(old_reader.read_color_without_names(), CadColor::index(7));

  BitWriter named(DwgVersion::AC1018, CodePage::windows_1252());
  named.write_bit_short(0);
  named.write_bit_long(static_cast<std::int32_t>(0xC3000005u));
  named.write_raw_char(0x03);
  named.write_variable_text("Name");
  named.write_variable_text("Book");
  named.write_bit_short(0);
  named.write_bit_long(static_cast<std::int32_t>(0xC3000006u));
  named.write_raw_char(0x00);
  const Bytes named_bytes = std::move(named).into_bytes();
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1015}) {
    MergedReader m(named_bytes, version, CodePage::windows_1252());
    if (version == DwgVersion::AC1018) {
      const NamedColor color = m.read_color_with_names();
      EXPECT_EQ(color.color, CadColor::index(5));
      EXPECT_EQ(color.name, std::optional<std::string>("Name"));
      EXPECT_EQ(color.book, std::optional<std::string>("Book"));
    } else {
      EXPECT_EQ(m.read_color(), CadColor::index(5));
    }
    const NamedColor plain = m.read_color_with_names();
    if (version == DwgVersion::AC1018) {
      EXPECT_EQ(plain.color, CadColor::index(6));
      EXPECT_EQ(plain.name, std::nullopt);
      EXPECT_EQ(plain.book, std::nullopt);
    }
    EXPECT_EQ(m.first_stream_error(), std::nullopt);
  }
  // The names read_color drops are still read past: the next colour follows.
  MergedReader dropped(named_bytes, DwgVersion::AC1018, CodePage::windows_1252());
  EXPECT_EQ(dropped.read_color(), CadColor::index(5));
  EXPECT_EQ(dropped.read_color_with_names().color, CadColor::index(6));
  EXPECT_EQ(dropped.first_stream_error(), std::nullopt);
}

// Attaching streams to the header-section reader: the text stream is found
// from the presence bit before the main-data size, the handle stream starts
// at that size, and the main stream keeps its end limit. A reader without
// record bytes gains nothing.
TEST(MergedReader, AttachedStreamsReadTextsAndHandles) {
  const TextRecord record = text_record(5, "Layer");
  const std::int64_t main_bits = record.presence_bit + 1;
  MergedReader m(record.bytes, DwgVersion::AC1021, CodePage::windows_1252());
  m.owner_handle = 0x100;
  m.attach_streams(main_bits);
  ASSERT_NE(m.text(), nullptr);
  ASSERT_NE(m.handle(), nullptr);
  EXPECT_EQ(m.main_data_end, 5);
  EXPECT_EQ(m.handle_stream_start, main_bits);
  EXPECT_EQ(m.main().end_limit(), static_cast<std::int64_t>(record.bytes.size() * 8));
  EXPECT_EQ(m.main_bits_remaining(), 5u);
  EXPECT_EQ(m.read_text(), "Layer");
  EXPECT_EQ(m.read_handle_reference(), 0x42u);
  EXPECT_EQ(m.main().bit_position(), 0) << "texts and handles leave the main stream alone";
  EXPECT_EQ(m.read_handle_from_main(), 0u);  // the main stream begins with five 1 bits: code 15
  EXPECT_EQ(m.main().bit_position(), 8);
  EXPECT_EQ(m.first_stream_error(), std::nullopt);

  MergedReader outside(record.bytes, DwgVersion::AC1021, CodePage::windows_1252());
  outside.attach_streams(static_cast<std::int64_t>(record.bytes.size() * 8) + 8);
  ASSERT_NE(outside.handle(), nullptr);
  EXPECT_EQ(outside.handle()->first_error_message(), "DWG bit seek exceeds input data");

  MergedReader split(BitReader::over_copy(record.bytes, DwgVersion::AC1021), std::nullopt, std::nullopt);
  split.attach_streams(main_bits);
  EXPECT_EQ(split.text(), nullptr);
  EXPECT_EQ(split.handle(), nullptr);
  EXPECT_EQ(split.handle_stream_start, 0);
  EXPECT_EQ(split.main_data_end, 0);
}

TEST(MergedReader, FirstErrorPrefersMainThenTextThenHandle) {
  BitReader main = BitReader::over_copy(Bytes(1, 0), DwgVersion::AC1021);
  BitReader text = BitReader::over_copy(Bytes(1, 0), DwgVersion::AC1021);
  BitReader handle = BitReader::over_copy(Bytes(1, 0), DwgVersion::AC1021);
  text.record_error("text");
  handle.record_error("handle");
  MergedReader m(main, text, handle);
  EXPECT_EQ(m.first_stream_error()->text(), "text");
  m.main().record_error("main");
  EXPECT_EQ(m.first_stream_error()->text(), "main");
}

}  // namespace
}  // namespace kestrand
