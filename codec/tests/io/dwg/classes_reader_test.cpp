// The classes section of a DWG file: the framing checks and their errors, the
// class records of each release family, where the list ends, and the texts
// taken from the string stream from AC1021 on.
#include "io/dwg/classes_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_writers/bit_writer.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Occupies offsets 0 to 15 of every section that frame_section builds. The wrong-sentinel case
// alters byte 5 of a finished section, so this array stays intact for the other cases.
constexpr std::array<std::uint8_t, 16> kStartSentinel = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                         0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// One class as the tests write it and as they expect it back. The defaults matter for both uses:
// 500 is the lowest number the reader accepts as a class, and 499 is 0x1F3, one above the 0x1F2
// that marks an entity.
struct ClassRecord {
  std::int16_t number = 500;
  std::uint16_t proxy_flags = 0;
  std::string application;
  std::string cpp_name;
  std::string dxf_name;
  bool zombie = false;
  std::uint16_t item_class_id = 499;
  std::array<std::int32_t, 5> words = {};  // instance count, version, maintenance, two further words
};

// FirstRecordOnly: the string stream holds the texts of the first record alone.
enum class TextPlace { StringStream, MainStream, BadStringSize, FirstRecordOnly };

// Tests fill this by aggregate initialisation, as in {version, 600, records, texts}, so the order
// of the fields is part of its use. When texts is left out, StringStream applies, which has no
// effect before AC1021.
struct ClassData {
  DwgVersion version = DwgVersion::AC1015;
  std::int16_t largest = 0;  // the preamble's maximum class number, from AC1018 on
  std::vector<ClassRecord> records;
  TextPlace texts = TextPlace::StringStream;  // from AC1021 on
};

// Writes one record in the order of the main stream. The three texts sit between the proxy flags
// and the zombie bit when they are inline; otherwise the caller has to put them in the string
// stream. The five longs exist only in the long form, from AC1018 on.
void write_main_fields(BitWriter& w, const ClassRecord& r, bool long_form, bool with_texts) {
  w.write_bit_short(r.number);
  // The cast keeps all 16 bits, so flags above 0x7FFF would still be stored with the same bit
  // pattern.
  w.write_bit_short(static_cast<std::int16_t>(r.proxy_flags));
  if (with_texts) {
    w.write_variable_text(r.application);
    w.write_variable_text(r.cpp_name);
    w.write_variable_text(r.dxf_name);
  }
  w.write_bit(r.zombie);
  w.write_bit_short(static_cast<std::int16_t>(r.item_class_id));
  if (long_form) {
    for (const std::int32_t word : r.words) w.write_bit_long(word);
  }
}

// The class data as a file holds it, coded bit by bit from the layout.
Bytes encode_class_data(const ClassData& data) {
  BitWriter w(data.version);
  const bool split = version_at_least(data.version, DwgVersion::AC1021);
  const bool long_form = version_at_least(data.version, DwgVersion::AC1018);
  // Written first so that it fills exactly bytes 0 to 3, which lets the final size be patched in
  // as whole bytes once it is known.
  if (split) w.write_raw_long(0);  // the size in bits, patched below
  if (long_form) {
    w.write_bit_short(data.largest);
    // The two bytes and the bit after the maximum are filler that no test checks. They are not
    // zero, so a reader that skipped too few or too many bits here would get wrong class numbers.
    w.write_raw_char(0x12);
    w.write_raw_char(0x34);
    w.write_bit(true);
  }
  // Before AC1021 the texts are always inline, whatever data.texts says. From AC1021 on,
  // MainStream writes them inline too and ends the data with a cleared flag bit in place of a
  // string stream.
  const bool inline_texts = !split || data.texts == TextPlace::MainStream;
  for (const ClassRecord& r : data.records) write_main_fields(w, r, long_form, inline_texts);
  if (split) {
    if (inline_texts) {
      w.write_bit(false);
    } else {
      // The string stream is laid out to be found from the end: the last bit says whether it is
      // present, the 16 bits before it give its length in bits, and the texts come before those.
      // The length therefore has to be measured before it is written.
      const std::uint64_t string_start = w.bit_position();
      for (const ClassRecord& r : data.records) {
        // Compares addresses, not contents, so a later record equal to the first one would still
        // stop the loop.
        if (data.texts == TextPlace::FirstRecordOnly && &r != &data.records.front()) break;
        w.write_variable_text(r.application);
        w.write_variable_text(r.cpp_name);
        w.write_variable_text(r.dxf_name);
      }
      const std::uint64_t string_bits = w.bit_position() - string_start;
      // 0x7FFF claims 32767 bits of text, far more than the small test data holds, so the computed
      // start would lie before the data. Real lengths must fit the 16 bits too, which limits how
      // much text a test may use.
      w.write_raw_short(static_cast<std::int16_t>(data.texts == TextPlace::BadStringSize ? 0x7FFF : string_bits));
      w.write_bit(true);
    }
  }
  // Taken before to_bytes, so the count is in exact bits and leaves out the padding of the last
  // byte. The flag bit is then the last bit counted, which is where the reader looks for it.
  const std::uint64_t total_bits = w.bit_position();
  Bytes bytes = w.to_bytes();
  if (split) {
    // Low byte first: a total of 300 bits, 0x12C, is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(total_bits >> (8 * i));
  }
  return bytes;
}

// Sentinel, size, the optional further word, the data, CRC and end sentinel;
// `trailer` bytes of CRC and end sentinel are kept (18 is the whole trailer).
Bytes frame_section(const Bytes& data, bool further_word, std::size_t trailer = 18) {
  // The length is 16 + 4 + data + trailer, plus 4 with the further word: ten data bytes give 48 or
  // 52. The size field counts the data alone, not the further word or the trailer.
  Bytes out(kStartSentinel.begin(), kStartSentinel.end());
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  if (further_word) out.insert(out.end(), {0xEE, 0xEE, 0xEE, 0xEE});
  out.insert(out.end(), data.begin(), data.end());
  Bytes tail = {0xAB, 0xCD};  // the CRC, then the end sentinel (neither is read)
  tail.insert(tail.end(), 16, 0x5A);
  // The trailer must not exceed 18, the length of tail, or the end iterator would pass the end of
  // the vector. Smaller values cut the section short from its end.
  out.insert(out.end(), tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(trailer));
  return out;
}

CadResult<ClassCollection> read_classes(const Bytes& section, DwgVersion version, std::uint8_t maintenance = 0) {
  return read_dwg_classes_section(section, version, maintenance, CodePage::windows_1252());
}

ClassRecord sample_record(std::int16_t number, std::string dxf_name) {
  ClassRecord r;
  r.number = number;
  r.proxy_flags = 0x0481;
  r.application = "ObjectDBX Classes";
  // Has to come before the move in the next statement, which leaves dxf_name without a dependable
  // value.
  r.cpp_name = "AcDb" + dxf_name;
  r.dxf_name = std::move(dxf_name);
  // Five different values, so that two fields read in the wrong order show up as a mismatch.
  r.words = {3, 27, 45, 7, 9};
  return r;
}

// With long_form false, the five trailing numbers are expected to be zero whatever r.words holds.
// Callers use this for versions before AC1018 and also for records of later versions that were cut
// short.
void expect_matches(const DxfClass& c, const ClassRecord& r, bool long_form) {
  EXPECT_EQ(c.class_number, r.number);
  EXPECT_EQ(c.proxy_flags, r.proxy_flags);
  EXPECT_EQ(c.application_name, r.application);
  EXPECT_EQ(c.cpp_class_name, r.cpp_name);
  EXPECT_EQ(c.dxf_name, r.dxf_name);
  EXPECT_EQ(c.was_a_proxy, r.zombie);
  EXPECT_EQ(c.item_class_id, r.item_class_id);
  // The entity flag is not stored in the file but follows from the item class id: 0x1F2 gives
  // true, while 0x1F3, 7 and 0 give false.
  EXPECT_EQ(c.is_an_entity, r.item_class_id == 0x1F2);
  const std::array<std::int32_t, 5> expected = long_form ? r.words : std::array<std::int32_t, 5>{};
  EXPECT_EQ(c.instance_count, expected[0]);
  EXPECT_EQ(c.dwg_version, expected[1]);
  EXPECT_EQ(c.maintenance_version, expected[2]);
  EXPECT_EQ(c.extra_word_1, expected[3]);
  EXPECT_EQ(c.extra_word_2, expected[4]);
}

TEST(DwgClassesSection, FramingChecksComeInOrderWithTheirErrors) {
  // For AC1015 the zero bits decode to class number 0, which is below 500, so a section that
  // passes the framing checks yields an empty list.
  const Bytes ten_zero_bytes(10, 0);
  Bytes wrong_sentinel = frame_section(ten_zero_bytes, false);
  // One flipped bit leaves the length and the size field valid, so only the sentinel comparison
  // can reject this section.
  wrong_sentinel[5] ^= 0x01;
  Bytes negative_size = frame_section(ten_zero_bytes, false);
  for (std::size_t i = 16; i < 20; ++i) negative_size[i] = 0xFF;
  struct Case {
    const char* what;
    Bytes section;
    DwgVersion version;
    std::uint8_t maintenance;
    std::optional<CadErrorKind> kind;  // none: read, an empty collection
    const char* message;
  };
  // The cases sit on both sides of each limit. 16 + 4 + 13 = 33 bytes is too short outright; 34
  // passes that check, but size 0 still needs 16 + 4 + 18 = 38. The empty section with an unknown
  // version shows that the version is checked before the length. AC1032 expects the further word
  // even at release 0, so it needs 52 bytes and finds 48.
  const Case cases[] = {
      {"unknown version before any byte", {}, DwgVersion::Unknown, 0, CadErrorKind::UnsupportedVersion, "Unknown"},
      {"unknown version, whole section", frame_section(ten_zero_bytes, false), DwgVersion::Unknown, 0,
       CadErrorKind::UnsupportedVersion, "Unknown"},
      {"33 bytes", Bytes(frame_section({}, false, 13)), DwgVersion::AC1015, 0, CadErrorKind::Parse,
       "Classes section too short"},
      {"34 bytes, size 0, no room for the trailer", frame_section({}, false, 14), DwgVersion::AC1015, 0, CadErrorKind::Parse,
       "Classes section data truncated"},
      {"38 bytes, size 0", frame_section({}, false), DwgVersion::AC1015, 0, std::nullopt, ""},
      {"start sentinel", wrong_sentinel, DwgVersion::AC1015, 0, CadErrorKind::InvalidSentinel,
       "Classes section start sentinel mismatch"},
      {"size 10 in 47 bytes", frame_section(ten_zero_bytes, false, 17), DwgVersion::AC1015, 0, CadErrorKind::Parse,
       "Classes section data truncated"},
      {"size 10 in 48 bytes", frame_section(ten_zero_bytes, false), DwgVersion::AC1015, 0, std::nullopt, ""},
      {"AC1027 release 4 in 51 bytes", frame_section(ten_zero_bytes, true, 17), DwgVersion::AC1027, 4, CadErrorKind::Parse,
       "Classes section data truncated"},
      {"AC1027 release 4 in 52 bytes", frame_section(ten_zero_bytes, true), DwgVersion::AC1027, 4, std::nullopt, ""},
      {"AC1024 release 3 reads from offset 20", frame_section(ten_zero_bytes, false), DwgVersion::AC1024, 3, std::nullopt,
       ""},
      {"AC1032 needs the further word", frame_section(ten_zero_bytes, false), DwgVersion::AC1032, 0, CadErrorKind::Parse,
       "Classes section data truncated"},
      {"size FF FF FF FF", negative_size, DwgVersion::AC1015, 0, CadErrorKind::Parse,
       "Classes section data truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = read_classes(c.section, c.version, c.maintenance);
    if (!c.kind) {
      ASSERT_TRUE(result.ok()) << result.error().message();
      EXPECT_EQ(result.value().size(), 0u);
      // A successful result has no error to inspect, so the checks below must not run for it.
      continue;
    }
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), *c.kind);
    EXPECT_EQ(result.error().text(), c.message);
  }
}

TEST(DwgClassesSection, RecordsOfEveryFamilyAreReadInFileOrder) {
  ClassRecord entity = sample_record(500, "ACAD_TABLE");
  entity.item_class_id = 0x1F2;
  entity.zombie = true;
  ClassRecord object = sample_record(501, "LAYOUT");
  object.item_class_id = 0x1F3;
  object.application.clear();  // an empty name replaces the default
  // Shares its DXF name with the record before it. Both must come back as separate entries, since
  // duplicates are neither merged nor dropped.
  ClassRecord same_name = sample_record(502, "LAYOUT");
  same_name.cpp_name = "AcDbLayoutTwin";
  same_name.item_class_id = 7;
  const std::vector<ClassRecord> records = {entity, object, same_name};

  struct Case {
    DwgVersion version;
    std::uint8_t maintenance;
    TextPlace texts;
  };
  const Case cases[] = {
      {DwgVersion::AC1012, 0, TextPlace::MainStream},    {DwgVersion::AC1015, 0, TextPlace::MainStream},
      {DwgVersion::AC1018, 0, TextPlace::MainStream},    {DwgVersion::AC1021, 0, TextPlace::StringStream},
      {DwgVersion::AC1021, 0, TextPlace::MainStream},    {DwgVersion::AC1024, 4, TextPlace::StringStream},
      {DwgVersion::AC1027, 3, TextPlace::StringStream},  {DwgVersion::AC1032, 0, TextPlace::MainStream},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.version)) + (c.texts == TextPlace::MainStream ? " inline" : ""));
    // Matches the rows above: AC1032 has the word at any release, AC1024 at release 4, and AC1027
    // at release 3 does not. A new row with an older version and a release of 4 or more would need
    // this condition looked at again.
    const bool further_word = c.version == DwgVersion::AC1032 || c.maintenance >= 4;
    // The maximum of 600 lies above the highest number used, 502, so it doesn't end the list
    // early.
    const Bytes section = frame_section(encode_class_data({c.version, 600, records, c.texts}), further_word);
    auto result = read_classes(section, c.version, c.maintenance);
    ASSERT_TRUE(result.ok()) << result.error().message();
    const ClassCollection& classes = result.value();
    ASSERT_EQ(classes.size(), records.size());
    const bool long_form = version_at_least(c.version, DwgVersion::AC1018);
    for (std::size_t i = 0; i < records.size(); ++i) expect_matches(classes.classes[i], records[i], long_form);
    // The lower-case name finds ACAD_TABLE, so the lookup ignores case. The assertion stops the
    // test before the next line would dereference a null pointer.
    ASSERT_NE(classes.find("acad_table"), nullptr);
    EXPECT_TRUE(classes.find("acad_table")->is_an_entity);
  }
}

// A number outside the range ends the list instead of being skipped: in the order 500, 499, 501
// only the first is returned, although 501 would be valid by itself.
TEST(DwgClassesSection, ClassNumbersOutsideTheRangeEndTheList) {
  const ClassRecord a = sample_record(500, "A");
  const ClassRecord b = sample_record(501, "B");
  const ClassRecord c = sample_record(502, "C");
  ClassRecord low = sample_record(499, "LOW");
  ClassRecord top = sample_record(32767, "TOP");
  // As a signed 16-bit value 0x8000 is -32768, so it falls below 500 and does not count as the
  // number after 32767.
  ClassRecord negative = sample_record(static_cast<std::int16_t>(0x8000), "NEGATIVE");
  struct Case {
    const char* what;
    ClassData data;
    std::vector<std::string> names;
  };
  // The maximum is inclusive: with 501, the classes 500 and 501 are kept and 502 ends the list. It
  // is signed as well, so 0x8000 is below every valid number and gives no classes, where an
  // unsigned reading of 32768 would let both through.
  const Case cases[] = {
      {"empty list", {DwgVersion::AC1015, 0, {}}, {}},
      {"first number 499", {DwgVersion::AC1015, 0, {low, a}}, {}},
      {"499 after a class", {DwgVersion::AC1015, 0, {a, low, b}}, {"A"}},
      {"up to 32767 before AC1018", {DwgVersion::AC1015, 0, {a, top, negative, b}}, {"A", "TOP"}},
      {"maximum 501 ends at 502", {DwgVersion::AC1018, 501, {a, b, c}}, {"A", "B"}},
      {"maximum below 500", {DwgVersion::AC1018, 499, {a, b}}, {}},
      {"maximum 0x8000", {DwgVersion::AC1018, static_cast<std::int16_t>(0x8000), {a, b}}, {}},
      {"maximum 501 from AC1021 on", {DwgVersion::AC1024, 501, {a, b, c}}, {"A", "B"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto result = read_classes(frame_section(encode_class_data(k.data), false), k.data.version);
    ASSERT_TRUE(result.ok()) << result.error().message();
    std::vector<std::string> names;
    for (const DxfClass& entry : result.value().classes) names.push_back(entry.dxf_name);
    EXPECT_EQ(names, k.names);
  }
}

// Data that stops inside a record: the fields read so far are kept, the rest
// are zeros, false and empty texts, and the list ends with that record.
TEST(DwgClassesSection, ARecordCutShortIsCompletedAndEndsTheList) {
  const ClassRecord first = sample_record(500, "FIRST");
  ClassRecord cut = sample_record(501, "CUT");
  cut.zombie = true;
  cut.item_class_id = 0x1F2;
  // Both versions keep the texts in the main stream, so stopping after the second text cuts the
  // record in the middle of its fields.
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(version));
    const bool long_form = version_at_least(version, DwgVersion::AC1018);
    // Built by hand because encode_class_data writes whole records only. For AC1018 the preamble
    // has to come first, with a maximum high enough for 501.
    BitWriter w(version);
    if (long_form) {
      w.write_bit_short(600);
      w.write_raw_char(0);
      w.write_raw_char(0);
      w.write_bit(false);
    }
    write_main_fields(w, first, long_form, true);
    w.write_bit_short(cut.number);
    w.write_bit_short(static_cast<std::int16_t>(cut.proxy_flags));
    w.write_variable_text(cut.application);
    w.write_variable_text(cut.cpp_name);
    auto result = read_classes(frame_section(w.to_bytes(), false), version);
    ASSERT_TRUE(result.ok()) << result.error().message();
    const ClassCollection& classes = result.value();
    ASSERT_EQ(classes.size(), 2u);
    expect_matches(classes.classes[0], first, long_form);
    // Number, flags and the first two texts were written and must survive. What follows them is
    // reset here, because the zombie bit and item class id set in cut never reach the data.
    ClassRecord completed = cut;
    completed.dxf_name.clear();
    completed.zombie = false;
    completed.item_class_id = 0;
    // False even for AC1018, since the five numbers were never written and are expected as zeros.
    expect_matches(classes.classes[1], completed, false);
  }
}

TEST(DwgClassesSection, StringStreamProblemsAndTrailerDamageGiveNoError) {
  const std::vector<ClassRecord> records = {sample_record(500, "A"), sample_record(501, "B")};
  auto bad_size = read_classes(frame_section(encode_class_data({DwgVersion::AC1021, 600, records, TextPlace::BadStringSize}), false),
                       DwgVersion::AC1021);
  ASSERT_TRUE(bad_size.ok()) << bad_size.error().message();
  // With an unusable string stream no record is kept at all, unlike a stream that runs out later,
  // which keeps the records up to that point.
  EXPECT_EQ(bad_size.value().size(), 0u);

  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(version));
    const Bytes section = frame_section(encode_class_data({version, 600, records}), false);
    Bytes damaged = section;
    // Inverts just the 18 trailer bytes, the CRC and the end sentinel, so every bit the reader
    // uses stays the same.
    for (std::size_t i = damaged.size() - 18; i < damaged.size(); ++i) damaged[i] = static_cast<std::uint8_t>(~damaged[i]);
    auto intact = read_classes(section, version);
    auto after_damage = read_classes(damaged, version);
    ASSERT_TRUE(intact.ok() && after_damage.ok());
    EXPECT_EQ(intact.value().classes, after_damage.value().classes);
    // Without this, two empty collections would also satisfy the comparison above.
    EXPECT_EQ(after_damage.value().size(), 2u);
  }
}

// A string stream that runs out in the second record: that record is kept
// with empty texts and the zeros the reader gives once it has failed, and
// the list ends there with no error.
TEST(DwgClassesSection, AStringStreamThatRunsOutEndsTheList) {
  // Three records, so that the third, whose main fields are present in the data, shows that the
  // list really stops after the second.
  const std::vector<ClassRecord> records = {sample_record(500, "A"), sample_record(501, "B"), sample_record(502, "C")};
  auto result = read_classes(
      frame_section(encode_class_data({DwgVersion::AC1021, 600, records, TextPlace::FirstRecordOnly}), false),
      DwgVersion::AC1021);
  ASSERT_TRUE(result.ok()) << result.error().message();
  const ClassCollection& classes = result.value();
  ASSERT_EQ(classes.size(), 2u);
  expect_matches(classes.classes[0], records[0], true);
  // Starts from the defaults for the empty texts, the false flag and the zeros. Number and flags
  // are read ahead of the texts and so are kept; the item class id comes after them and has to be
  // set to 0 in place of the default 499.
  ClassRecord completed;
  completed.number = 501;
  completed.proxy_flags = records[1].proxy_flags;
  completed.item_class_id = 0;
  expect_matches(classes.classes[1], completed, false);
}

}  // namespace
}  // namespace kestrand
