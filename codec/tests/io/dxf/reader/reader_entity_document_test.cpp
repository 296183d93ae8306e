// Entities and blocks read through the whole-document DXF read.
#include <gtest/gtest.h>

#include <string>

#include "io/dxf/reader/dxf_document_reader.h"
#include "reader_entity_test_support.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Runs the whole read on text held in memory. The stream check is an EXPECT because the fatal
// ASSERT macros work only in functions that return void; value() is therefore taken only after a
// second ok() test.
CadResult<CadDocument> read_document(const std::string& text, bool recover = false) {
  DxfReadRequest request;
  request.recover = recover;
  auto stream = open_dxf_pair_stream(text);
  EXPECT_TRUE(stream.ok());
  if (stream.ok()) request.stream = std::move(stream).value();
  return read_dxf_document(std::move(request));
}

// Returns the first entity of the given type in document order, or null if there is none. The
// pointer is borrowed, so the document has to outlive it.
template <class Record>
const Record* first_of(const CadDocument& document) {
  for (const SharedEntity& entity : document.entities) {
    if (const Record* record = entity->get_if<Record>()) return record;
  }
  return nullptr;
}

// Covers what a single-record test cannot show: the contents of a BLOCK going to that block's
// record, and the ATTRIB records after an INSERT with 66 set to 1 being gathered up to SEQEND.
TEST(ReaderEntityDocument, BlocksAndEntitiesSections) {
  const std::string text = reader_test::dxf_text({
      {0, "SECTION"}, {2, "BLOCKS"},
      {0, "BLOCK"}, {2, "TAGGED"}, {70, "2"}, {10, "0"}, {20, "0"},
      {0, "ATTDEF"}, {2, "NO"}, {3, "Number?"}, {1, "0"}, {10, "1"}, {20, "1"},
      {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "2"},
      {0, "ENDBLK"},
      {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "INSERT"}, {2, "TAGGED"}, {66, "1"}, {10, "5"}, {20, "5"},
      {0, "ATTRIB"}, {2, "NO"}, {1, "17"}, {10, "6"}, {20, "6"},
      {0, "SEQEND"},
      {0, "WEIRDTHING"}, {8, "Odd"},
      {0, "ENDSEC"},
      {0, "EOF"},
  });
  CadResult<CadDocument> read = read_document(text);
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // good result.
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& document = read.value();

  const BlockRecord* record = document.block_records.get("TAGGED");
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->has_attributes);
  // The two are the ATTDEF and the CIRCLE; BLOCK and ENDBLK themselves are not listed.
  ASSERT_EQ(record->entity_handles.size(), 2u);
  // The text gives no handles, so the read must have assigned them, and the document must find the
  // entity by the assigned one. File order is kept, so the ATTDEF comes first.
  const CadEntity* first = document.entity(record->entity_handles[0]);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->is<AttDef>());

  const Insert* insert = first_of<Insert>(document);
  ASSERT_TRUE(insert);
  ASSERT_EQ(insert->attributes.size(), 1u);
  EXPECT_EQ(insert->attributes[0].text, "17");
  // The attribute stays inside its reference.
  EXPECT_FALSE(first_of<Attrib>(document));

  const UnknownEntity* unknown = first_of<UnknownEntity>(document);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->dxf_name, "WEIRDTHING");
  EXPECT_EQ(unknown->common.layer.view(), "Odd");
  bool notified = false;
  // Searches the whole list, so the test does not depend on other notifications or on their order.
  for (const Notification& n : document.notifications.entries) {
    notified = notified || n.message == "Entity not supported, read as UnknownEntity: WEIRDTHING";
  }
  EXPECT_TRUE(notified);
}

TEST(ReaderEntityDocument, SampleDrawingWithTheCommonEntities) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path path = root / "libredwg/test/test-data/2000/entities-2d.dxf";
  // The limit is 1u << 24, that is 16,777,216.
  auto bytes = vorn::read_file_bounded(path, 1u << 24);
  ASSERT_TRUE(bytes.ok()) << path;
  const std::string& text = bytes.value();
  CadResult<CadDocument> read = read_document(text);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& document = read.value();
  // Only the fixed start of the message is searched for, so an unsupported entity of whatever name
  // fails the test and is printed.
  for (const Notification& n : document.notifications.entries) {
    EXPECT_EQ(n.message.find("Entity not supported"), std::string::npos) << n.message;
  }
  EXPECT_TRUE(first_of<Line>(document));
  EXPECT_TRUE(first_of<Circle>(document));
  EXPECT_TRUE(first_of<LwPolyline>(document));
  EXPECT_TRUE(first_of<Dimension>(document));
  EXPECT_TRUE(first_of<Shape>(document));
  EXPECT_TRUE(first_of<Text>(document));
  // TRACE and SOLID records share the Solid type. The first Solid found could be either, so the
  // loop looks for one with the trace flag.
  bool trace = false;
  for (const SharedEntity& entity : document.entities) {
    if (const Solid* solid = entity->get_if<Solid>()) trace = trace || solid->is_trace;
  }
  EXPECT_TRUE(trace);
}

// The MTEXT background kept in "ACAD" extended data is restored only for
// drawings whose $ACADVER names AC1015 or an earlier release; a version the
// reader does not know is not such a release.
TEST(ReaderEntityDocument, MTextBackgroundFromExtendedDataUpToAC1015) {
  const struct {
    const char* version;
    std::int32_t flags;
  } cases[] = {{"AC1015", 3}, {"AC1014", 3}, {"AC1018", 0}, {"AC1099", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The four drawings differ only in $ACADVER, so a different result can come only from the
    // version. The expected 3 is the 1071 value inside the ACAD data; the expected 0 means that
    // value was not carried over.
    const std::string text = reader_test::dxf_text({
        {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, c.version}, {0, "ENDSEC"},
        {0, "SECTION"}, {2, "ENTITIES"},
        {0, "MTEXT"}, {5, "40"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "Text"},
        {1001, "ACAD"}, {1000, "ACAD_MTEXT_BBRT"}, {1070, "91"}, {1071, "3"}, {1000, "ACAD_MTEXT_BERT"},
        {0, "ENDSEC"},
        {0, "EOF"},
    });
    CadResult<CadDocument> read = read_document(text);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const MText* mtext = first_of<MText>(read.value());
    ASSERT_TRUE(mtext);
    EXPECT_EQ(mtext->background_fill_flags, c.flags);
  }
}

}  // namespace
}  // namespace kestrand
