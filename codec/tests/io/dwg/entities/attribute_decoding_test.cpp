// Attribute definitions written as whole object sections and read back by the
// document builder: the record decoder turns the attribute type into the
// multi-line flag and the embedded MTEXT, and keeps the lock-position bit.
#include <gtest/gtest.h>

#include "io/dwg/object_writer_readback.h"

namespace kestrand {
namespace {

// Runs one definition through the whole writer and reader and finds it again by the handle it was
// given on insertion, so the test also depends on handles surviving the round trip. The gtest
// ASSERT macros need a function returning void, so failures here are recorded without them and an
// empty AttDef goes back; the caller's comparisons then still run on that default value.
AttDef attdef_read_back(const AttDef& source, DwgVersion target) {
  CadDocument document = new_document();
  auto handle = document.add_entity(CadEntity(source));
  EXPECT_TRUE(handle.ok());
  // The expectation above only records the failure, so this return is what keeps handle.value()
  // from being reached without a handle.
  if (!handle.ok()) return {};
  const ReadBack back = write_and_read_back(document, target);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  const CadEntity* entity = back.document.entity(handle.value());
  const AttDef* attdef = entity != nullptr ? entity->get_if<AttDef>() : nullptr;
  if (attdef == nullptr) {
    ADD_FAILURE() << "the attribute definition did not come back";
    return {};
  }
  return *attdef;
}

TEST(AttributeDecoding, AttributeTypeGivesTheMultiLineText) {
  struct Case {
    const char* name;
    DwgVersion version;
    std::uint8_t mtext_flag;  // 0: a single-line definition
    bool lock_position;
  };
  // Only the first row leaves the lock position clear, so it is the one that catches a bit that
  // always reads as set.
  const Case cases[] = {
      {"AC1032 constant multi-line", DwgVersion::AC1032, 4, false},
      {"AC1032 multi-line", DwgVersion::AC1032, 2, true},
      {"AC1032 single line", DwgVersion::AC1032, 0, true},
      {"AC1024 locked single line", DwgVersion::AC1024, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttDef source;
    source.tag = "ROOM";
    source.prompt = "Room number";
    source.text = "101";
    source.lock_position = c.lock_position;
    if (c.mtext_flag != 0) {
      source.mtext_flag = c.mtext_flag;
      source.is_multiline = true;
      // In the C++ literal this is a backslash followed by P, the MTEXT paragraph code; it has to
      // come back as those two characters and not as a line break.
      MText lines = MText::make("Line one\\PLine two", Vector3{});
      source.embedded_mtext = std::move(lines);
    }
    const AttDef back = attdef_read_back(source, c.version);
    EXPECT_EQ(back.tag, "ROOM");
    EXPECT_EQ(back.mtext_flag, c.mtext_flag);
    EXPECT_EQ(back.is_multiline, c.mtext_flag != 0);
    EXPECT_EQ(back.lock_position, c.lock_position);
    // Stops the test on a mismatch, because the branch below dereferences the optional.
    ASSERT_EQ(back.embedded_mtext.has_value(), c.mtext_flag != 0);
    if (c.mtext_flag != 0) {
      EXPECT_EQ(back.embedded_mtext->text, "Line one\\PLine two");
      // The source text was "101", but a multi-line definition comes back with the embedded MTEXT
      // string as its text; only the single-line rows keep "101".
      EXPECT_EQ(back.text, "Line one\\PLine two");
    } else {
      EXPECT_EQ(back.text, "101");
    }
  }
}

// The flag byte gives one flag per bit value (1, 2, 4, 8, 16, 128), and the
// alignment point comes back as stored.
TEST(AttributeDecoding, FlagBitsAndTheAlignmentPointComeBack) {
  struct Case {
    const char* name;
    bool invisible, constant, verify, preset, bit4, bit7;
  };
  // As a byte the rows are 128, then 1 + 2 + 4 + 8 = 15, then 16 + 128 = 144.
  const Case cases[] = {
      {"bit 128 alone", false, false, false, false, false, true},
      {"the four named flags", true, true, true, true, false, false},
      {"bit 16 and bit 128", false, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttDef source = AttDef::make("ROOM", "Room number", "101");
    source.horizontal_alignment = 1;
    source.insertion_point = Vector3{1.0, 2.0, 0.0};
    // Differs from the insertion point in both X and Y, so reading one point in place of the other
    // shows.
    source.alignment_point = Vector3{5.0, 6.0, 0.0};
    source.invisible = c.invisible;
    source.constant = c.constant;
    source.verify = c.verify;
    source.preset = c.preset;
    source.flag_bit4 = c.bit4;
    source.flag_bit7 = c.bit7;
    const AttDef back = attdef_read_back(source, DwgVersion::AC1018);
    EXPECT_EQ(back.invisible, c.invisible);
    EXPECT_EQ(back.constant, c.constant);
    EXPECT_EQ(back.verify, c.verify);
    EXPECT_EQ(back.preset, c.preset);
    EXPECT_EQ(back.flag_bit4, c.bit4);
    EXPECT_EQ(back.flag_bit7, c.bit7);
    EXPECT_EQ(back.horizontal_alignment, 1);
    EXPECT_EQ(back.alignment_point, (Vector3{5.0, 6.0, 0.0}));
  }
}

}  // namespace
}  // namespace kestrand
