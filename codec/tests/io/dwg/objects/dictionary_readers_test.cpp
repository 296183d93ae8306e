// Dictionary, dictionary-with-default and dictionary-variable bodies across
// releases, and the cleaning of entry names.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dictionary_readers.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Pairs what is written with what must come back. The two sides differ on purpose where a release
// does not store a field: for AC1012 the bytes in the row are not written at all, and the expected
// values are the defaults 0 and false.
struct DictionaryCase {
  DwgVersion version;
  std::int16_t cloning;  // written when the release stores it
  std::uint8_t hard_owner_byte;
  std::int16_t expected_cloning;
  bool expected_hard_owner;
};

TEST(DictionaryReader, FlagsAndEntriesAcrossReleases) {
  const DictionaryCase cases[] = {
      {DwgVersion::AC1012, 1, 1, 0, false},  // no flags at all
      {DwgVersion::AC1014, 1, 5, 0, true},   // one RC, no BS
      {DwgVersion::AC1015, 256, 1, 256, true},
      {DwgVersion::AC1018, 2, 0, 2, false},
      {DwgVersion::AC1021, 1, 1, 1, true},
      {DwgVersion::AC1032, 0, 1, 0, true},
  };
  // The flag layout depends on the release, and the names follow directly after it, so one flag
  // too many or too few garbles the first name. Byte 5 has to read as true, so a comparison with 1
  // is not enough, and cloning 256 needs the whole BS.
  for (const DictionaryCase& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version));
    RecordBuilder b(c.version);
    b.main.write_bit_long(3);
    if (c.version == DwgVersion::AC1014) {
      b.main.write_raw_char(c.hard_owner_byte);
    } else if (c.version != DwgVersion::AC1012) {
      b.main.write_bit_short(c.cloning);
      b.main.write_raw_char(c.hard_owner_byte);
    }
    b.write_text("ACAD_GROUP");
    b.write_handle(0xD);
    b.write_text("ACAD_LAYOUT");
    b.write_handle(0x1A);
    b.write_text("ACAD_GROUP");  // a duplicate name stays
    b.write_handle(0xE);
    MergedReader r = b.reader();
    DictionaryBody out;
    DwgObjectReader::read_dictionary(out, r, b.version_class());
    EXPECT_EQ(out.cloning, c.expected_cloning);
    EXPECT_EQ(out.hard_owner, c.expected_hard_owner);
    const std::vector<DictionaryEntry> expected{{"ACAD_GROUP", 0xD}, {"ACAD_LAYOUT", 0x1A}, {"ACAD_GROUP", 0xE}};
    EXPECT_EQ(out.entries, expected);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

TEST(DictionaryReader, EntryNamesAreCutAtTheFirstControlCharacter) {
  // The explicit length 15 (10 + 1 + 4) keeps the text behind the NUL, where construction from a
  // plain literal would stop. The bytes 0xC3 and 0xA9 have to survive: where char is signed they
  // are negative, so a plain "less than 0x20" test would cut the name there.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("ACAD_GROUP\0junk", 15), "ACAD_GROUP"},
      {"\tLEADING", ""},
      {"LINE\r\nBREAK", "LINE"},
      {"Plan \xC3\xA9tage", "Plan \xC3\xA9tage"},
      {"", ""},
  };
  for (const auto& [raw, cleaned] : cases) EXPECT_EQ(clean_entry_name(raw), cleaned);
}

TEST(DictionaryReader, ACountTheRecordCannotHoldReadsNoEntries) {
  RecordBuilder b(DwgVersion::AC1018);
  // A million entries against a record that ends after two small flags. The count is refused
  // before an entry is made, and the message repeats the number.
  b.main.write_bit_long(1000000);
  b.main.write_bit_short(1);
  b.main.write_raw_char(1);
  MergedReader r = b.reader();
  DictionaryBody out;
  DwgObjectReader::read_dictionary(out, r, b.version_class());
  EXPECT_TRUE(out.entries.empty());
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count 1000000"), std::string::npos);
}

// Each entry keeps the code its handle was stored with; the hard-owned names
// are the code-3 entries, once per name ignoring ASCII case, with the later
// spelling and place.
TEST(DictionaryReader, EntriesKeepTheirReferenceCodes) {
  struct Entry {
    const char* name;
    std::uint8_t code;
  };
  // "Owned" and "OWNED" are one name when case is ignored, so the result is "other", "OWNED": the
  // earlier spelling goes and the later one keeps its own place. The code 2 and code 4 entries are
  // left out.
  const Entry entries[] = {{"ACAD_LAYOUT", 2}, {"Owned", 3}, {"ACAD_GROUP", 2},
                           {"other", 3},       {"OWNED", 3}, {"PTR", 4}};
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1024}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    b.main.write_bit_long(6);
    b.main.write_bit_short(1);
    b.main.write_raw_char(0);
    // Handles run from 0x20 in entry order, so entry 4 has 0x24. reference_codes runs parallel to
    // entries, one code for each, duplicates included.
    std::uint64_t handle = 0x20;
    for (const Entry& entry : entries) {
      b.write_text(entry.name);
      b.write_handle(handle++, entry.code);
    }
    MergedReader r = b.reader();
    DictionaryBody out;
    DwgObjectReader::read_dictionary(out, r, b.version_class());
    ASSERT_EQ(r.first_stream_error(), std::nullopt);
    ASSERT_EQ(out.entries.size(), 6u);
    EXPECT_EQ(out.entries[4].handle, 0x24u);
    EXPECT_EQ(out.reference_codes, (std::vector<std::uint8_t>{2, 3, 2, 3, 3, 4}));
    EXPECT_EQ(hard_owned_entry_names(out), (std::vector<std::string>{"other", "OWNED"}));
  }
}

TEST(DictionaryReader, WithDefaultReadsItsFlagsInEveryReleaseAndTheDefaultEntry) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    b.main.write_bit_long(0);
    // BS and RC are written for AC1014 too, where a plain dictionary has the RC alone. The reader
    // takes no version class for this body, so the layout cannot depend on one.
    b.main.write_bit_short(1);
    b.main.write_raw_char(1);
    b.write_handle(0x55);
    MergedReader r = b.reader();
    DictionaryWithDefaultBody out;
    DwgObjectReader::read_dictionary_with_default(out, r);
    EXPECT_TRUE(out.dictionary.entries.empty());
    EXPECT_EQ(out.dictionary.cloning, 1);
    EXPECT_TRUE(out.dictionary.hard_owner);
    EXPECT_EQ(out.default_entry, 0x55u);
  }
}

TEST(DictionaryReader, VariableKeepsItsValueUncleaned) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1027}) {
    RecordBuilder b(version);
    b.main.write_raw_char(7);
    // The tab is part of the value. clean_entry_name would cut this text to "1", so the cleaning
    // must stay with dictionary entry names.
    b.write_text("1\t2");
    MergedReader r = b.reader();
    DictionaryVarBody out;
    DwgObjectReader::read_dictionary_var(out, r);
    EXPECT_EQ(out.schema, 7);
    EXPECT_EQ(out.value, "1\t2");
  }
}

// An entry count that the record's bits allow only through its main data: the
// entries whose handles are there are read, none is made past the end of the
// handle stream, and storage is not reserved for the thousands that are not.
TEST(DictionaryReader, EntryCountBeyondTheHandleStreamStopsAtItsEnd) {
  RecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(20000);
  b.main.write_bit_short(1);
  b.main.write_raw_char(1);
  b.write_text("ACAD_GROUP");
  b.write_handle(0xD);
  b.write_text("ACAD_LAYOUT");
  b.write_handle(0x1A);
  // 3,000 bytes are 24,000 bits, more than the 20,000 entries claimed, so the count is not refused
  // up front. The two handles are what ends the loop.
  for (int i = 0; i < 3000; ++i) b.main.write_raw_char(0);  // bits the count check counts
  MergedReader r = b.reader();
  DictionaryBody out;
  DwgObjectReader::read_dictionary(out, r, b.version_class());
  EXPECT_TRUE(r.first_stream_error().has_value());
  // Two entries are complete. A third may be there, depending on whether the entry whose handle
  // read fails is kept, so the test accepts both.
  ASSERT_GE(out.entries.size(), 2u);
  EXPECT_LE(out.entries.size(), 3u);
  EXPECT_EQ(out.entries[1], (DictionaryEntry{"ACAD_LAYOUT", 0x1A}));
  EXPECT_LT(out.entries.capacity(), 100u);
  EXPECT_LT(out.reference_codes.capacity(), 100u);
}

}  // namespace
}  // namespace kestrand
