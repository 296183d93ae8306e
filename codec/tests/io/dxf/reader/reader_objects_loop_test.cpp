// The final steps of the OBJECTS loop: the root dictionary.
#include <gtest/gtest.h>

#include <string>

#include "document/cad_document.h"
#include "io/dxf/reader/section_reader/record_sections.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::TextStream;

TEST(ReaderObjectsLoop, RootDictionaryAfterTheSection) {
  struct Case {
    const char* name;
    std::uint64_t root_before;
    std::string records;
    std::uint64_t root_after;
  };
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
    document.header.named_objects_dictionary_handle = c.root_before;
    TextStream stream(c.records + dxf_text({{0, "ENDSEC"}}));
    DxfSectionReader reader(*stream);
    ASSERT_TRUE(read_objects_section(reader, document).ok());
    EXPECT_EQ(document.header.named_objects_dictionary_handle, c.root_after);
  }
}

}  // namespace
}  // namespace kestrand
