// The OBJECTS section of sample drawings: every object is read by a reader of
// its kind, none falls back to an unknown object.
#include <gtest/gtest.h>

#include <map>

#include "io/dxf/reader/dxf_document_reader.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dxf/reader/sweep_support.h"

namespace kestrand {
namespace {

TEST(ReaderObjectSamples, EveryObjectOfTheSampleHasItsReader) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto path = vorn::testdata::find_sample(root, "example_2010.dxf");
  const std::optional<std::string> text = sweep::file_text(path);
  ASSERT_TRUE(text);
  CadResult<CadDocument> read = sweep::read_text(*text);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& document = read.value();
  // rfind with position 0 can match only at the very start, so npos means the message does not
  // begin with this text. The same words later in a message would pass.
  for (const Notification& note : document.notifications.entries) {
    EXPECT_EQ(note.message.rfind("Object not supported", 0), std::string::npos) << note.message;
  }
  std::map<ObjectKind, std::size_t> kinds;
  for (const auto& [handle, object] : document.objects) ++kinds[object.kind()];
  // The counts are lower bounds, so further objects of these kinds do not fail the test.
  EXPECT_GE(kinds[ObjectKind::VisualStyle], 24u);
  EXPECT_GE(kinds[ObjectKind::XRecord], 68u);
  EXPECT_GE(kinds[ObjectKind::Scale], 17u);
  EXPECT_GE(kinds[ObjectKind::Material], 4u);
  EXPECT_GE(kinds[ObjectKind::AssociativeObject], 8u);
  // operator[] creates a zero count for a kind that was not met, so this holds when no such object
  // was read.
  EXPECT_EQ(kinds[ObjectKind::PreservedRecord], 0u);
  // Starts false, so a drawing without any TableContent fails the final check.
  bool table_content = false;
  for (const auto& [handle, object] : document.objects) {
    if (const TableContent* t = object.as<TableContent>()) {
      table_content = t->content.has_value() && !t->content->rows.empty() && !t->content->columns.empty();
    }
  }
  EXPECT_TRUE(table_content);
}

}  // namespace
}  // namespace kestrand
