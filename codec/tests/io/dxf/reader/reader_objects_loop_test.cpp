// The ENTITIES and OBJECTS record loops: read errors in strict and recovery
// mode, and the final steps of the OBJECTS loop: the root dictionary.
#include <gtest/gtest.h>

#include <string>

#include "document/cad_document.h"
#include "io/dxf/reader/section_reader/record_sections.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::TextStream;

// Feeds short in-memory record texts to the ENTITIES and OBJECTS loops and checks what they leave
// in a new document and in the reader. Each text gets an ENDSEC appended, the pair that ends a
// section; a TextStream holds it, and the DxfSectionReader over that stream keeps the record count
// and the recovered errors. The first table checks which root handle the header ends up with, the
// second runs each damaged text once strict and once recovering.
TEST(ReaderObjectsLoop, RootDictionaryAfterTheSection) {
  struct Case {
    const char* name;
    std::uint64_t root_before;
    std::string records;
    std::uint64_t root_after;
  };
  // Handles are hex text, so "31" is 0x31. In the second case 0x30 has one entry, 0x31 two and
  // 0x32 three, but 0x32 is owned by 0x31 and drops out, leaving 0x31. A missing 330 counts as
  // owner-less just like a 330 of 0.
  const Case cases[] = {
      {"an empty section keeps the handle", 0x12, "", 0x12},
      {"the owner-less dictionary with the most entries", 0x12,
       dxf_text({{0, "DICTIONARY"}, {5, "30"}, {330, "0"}, {3, "A"}, {350, "50"},
                 {0, "DICTIONARY"}, {5, "31"}, {330, "0"}, {3, "A"}, {350, "50"}, {3, "B"}, {350, "51"},
                 {0, "DICTIONARY"}, {5, "32"}, {330, "31"}, {3, "A"}, {350, "50"}, {3, "B"}, {350, "51"},
                 {3, "C"}, {350, "52"}}),
       0x31},
      {"the larger handle among equals", 0x12,
       dxf_text({{0, "DICTIONARY"}, {5, "41"}, {3, "A"}, {350, "50"}, {0, "DICTIONARY"}, {5, "40"}, {3, "A"},
                 {350, "50"}}),
       0x41},
      {"a root with an owner is replaced", 0x60,
       dxf_text({{0, "DICTIONARY"}, {5, "60"}, {330, "61"}, {3, "A"}, {350, "50"}, {3, "B"}, {350, "51"},
                 {0, "DICTIONARY"}, {5, "62"}}),
       0x62},
      {"an owner-less root stays", 0x62,
       dxf_text({{0, "DICTIONARY"}, {5, "62"}, {0, "DICTIONARY"}, {5, "63"}, {3, "A"}, {350, "50"}}), 0x62},
      {"no owner-less dictionary keeps a handle that names nothing", 0x12,
       dxf_text({{0, "DICTIONARY"}, {5, "70"}, {330, "71"}, {0, "XRECORD"}, {5, "72"}}), 0x12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = new_document();
    // Set before the read, because the end of the loop decides whether this handle stays or is
    // replaced.
    document.header.named_objects_dictionary_handle = c.root_before;
    TextStream stream(c.records + dxf_text({{0, "ENDSEC"}}));
    DxfSectionReader reader(*stream);
    ASSERT_TRUE(read_objects_section(reader, document).ok());
    EXPECT_EQ(document.header.named_objects_dictionary_handle, c.root_after);
  }
}

// A damaged code line, inside a record or where the loop reads, ends a strict
// section with its error; recovery records it, counts it and goes on at the
// next record, so the other records are read and counted.
TEST(ReaderRecordLoops, ReadErrorsEndOrAreRecovered) {
  struct Case {
    const char* name;
    bool objects;
    std::string text;
    // Counts only the records that survive recovery: in the first case 10 and 12, since the damage
    // follows the pairs of 11 and costs that record.
    std::size_t records;
    std::uint64_t kept;  // a record read after the damage
  };
  // "abc" stands where a numeric group code belongs, and "x" fills its value line, so the pairs
  // after it stay aligned two by two.
  const std::string bad = "abc\nx\n";
  const Case cases[] = {
      {"entity record", false,
       dxf_text({{0, "LINE"}, {5, "10"}, {0, "LINE"}, {5, "11"}}) + bad + dxf_text({{0, "LINE"}, {5, "12"}}), 2,
       0x12},
      {"before the first entity", false, bad + dxf_text({{0, "LINE"}, {5, "10"}}), 1, 0x10},
      {"object record", true, dxf_text({{0, "XRECORD"}, {5, "20"}}) + bad + dxf_text({{0, "XRECORD"}, {5, "21"}}),
       1, 0x21},
  };
  for (const Case& c : cases) {
    for (const bool recover : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (recover ? " recovering" : " strict"));
      CadDocument document = new_document();
      // A new document may already hold entities, so the check below compares the growth, not the
      // total.
      const std::size_t entities_before = document.entities.size();
      TextStream stream(c.text + dxf_text({{0, "ENDSEC"}}));
      DxfSectionReader reader(*stream, recover);
      const CadResult<void> read =
          c.objects ? read_objects_section(reader, document) : read_entities_section(reader, document);
      if (!recover) {
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().message().find("'abc'"), std::string::npos) << read.error().message();
        continue;
      }
      ASSERT_TRUE(read.ok()) << read.error().message();
      EXPECT_EQ(reader.record_count, c.records);
      EXPECT_EQ(reader.error_count, 1u);
      ASSERT_EQ(reader.recovered_errors.size(), 1u);
      EXPECT_NE(reader.recovered_errors[0].message.find("'abc'"), std::string::npos);
      if (c.objects) {
        // Compares the total, so it relies on new_document() starting without objects.
        EXPECT_EQ(document.objects.size(), c.records);
        EXPECT_NE(document.objects.find(c.kept), nullptr);
      } else {
        EXPECT_EQ(document.entities.size() - entities_before, c.records);
        EXPECT_NE(document.entity(c.kept), nullptr);
      }
      EXPECT_EQ(stream.next().first, -1);  // the section's ENDSEC was taken
    }
  }
}

}  // namespace
}  // namespace kestrand
