// The check before a DWG write.
#include <gtest/gtest.h>

#include "document/cad_document.h"
#include "io/dwg/dwg_writer/prewrite_check.h"

namespace kestrand {
namespace {

// Only the second attribute can get the colour name, so a refusal that names 0x2F shows that the
// check goes past the first attribute and reports the attribute's own handle, not the insert's
// 0x2D.
CadDocument with_insert(DwgVersion version, bool named_second_attribute) {
  CadDocument document = new_document();
  document.version = version;
  Attrib first;
  first.common.handle = 0x2E;
  Attrib second;
  second.common.handle = 0x2F;
  if (named_second_attribute) second.common.set_color_name(std::string("RAL$RAL 1000"));
  Insert insert = Insert::make("B", {first, second}, Vector3{});
  insert.common.handle = 0x2D;
  document.push_entity(insert);
  return document;
}

TEST(PrewriteCheck, NamedColoursBeforeAc1018) {
  const auto refused = check_writable_for_release(with_insert(DwgVersion::AC1015, true));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), CadErrorKind::NotImplemented);
  EXPECT_EQ(refused.error().message(), "Not implemented: Named color on attribute 0x2F requires DWG R2004 or later");
  // Two controls change one condition each: the same release without the name, then the same name
  // at AC1018, the first release that accepts it.
  EXPECT_TRUE(check_writable_for_release(with_insert(DwgVersion::AC1015, false)).ok());
  EXPECT_TRUE(check_writable_for_release(with_insert(DwgVersion::AC1018, true)).ok());

  // A colour given by handle instead of by name, on a plain entity, is refused in the same words.
  // The text() compared here lacks the "Not implemented: " prefix that message() has above.
  CadDocument document = new_document();
  document.version = DwgVersion::AC1014;
  Line line;
  line.common.handle = 0x41;
  line.common.set_color_handle(0x99);
  document.push_entity(line);
  EXPECT_EQ(check_writable_for_release(document).error().text(),
            "Named color on entity 0x41 requires DWG R2004 or later");
}

TEST(PrewriteCheck, CustomRecordsNeedFittingRawData) {
  struct Case {
    // Goes into source_version. 0xFF ties the data to no single release: the rows accept it for
    // AC1012 and AC1032 but not for AC1009, while AC1027 data is refused for AC1032.
    std::uint8_t data_release;
    DwgVersion target;
    bool ok;
  };
  const Case cases[] = {
      {0xFF, DwgVersion::AC1012, true},
      {0xFF, DwgVersion::AC1032, true},
      {0xFF, DwgVersion::AC1009, false},
      {static_cast<std::uint8_t>(DwgVersion::AC1027), DwgVersion::AC1032, false},
      {static_cast<std::uint8_t>(DwgVersion::AC1027), DwgVersion::AC1027, true},
  };
  for (const Case& c : cases) {
    CadDocument document = new_document();
    document.version = c.target;
    UnknownEntity custom = UnknownEntity::from_class_name("ACME_THING");
    custom.common.handle = 0x51;
    custom.raw_dwg_record = std::vector<std::uint8_t>{1, 2, 3};
    custom.source_version = c.data_release;
    document.push_entity(custom);
    const auto result = check_writable_for_release(document);
    EXPECT_EQ(result.ok(), c.ok) << int(c.data_release) << " " << int(c.target);
    // Of the two refused rows, only the one with AC1027 data has its wording compared; the AC1009
    // row checks the refusal alone.
    if (!result.ok() && c.target == DwgVersion::AC1032) {
      EXPECT_EQ(result.error().text(),
                "Cannot encode custom entity ACME_THING at handle 0x51 as DWG AC1032: compatible raw DWG data is "
                "required");
    }
  }
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  // No raw data is set on this record, so it is refused whatever the release of its source, and
  // the message says "object" instead of "entity".
  PreservedRecord object;
  object.common.handle = 0x60;
  object.record_name = "ACME_DATA";
  document.objects.insert(0x60, object);
  EXPECT_EQ(check_writable_for_release(document).error().text(),
            "Cannot encode custom object ACME_DATA at handle 0x60 as DWG AC1018: compatible raw DWG data is required");
}

}  // namespace
}  // namespace kestrand
