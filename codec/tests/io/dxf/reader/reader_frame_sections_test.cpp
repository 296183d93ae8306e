/*
 * Runs whole drawings through read_dxf_sections and single sections through their own readers, and
 * checks the document, the notifications and the report. The section loop looks for 0 SECTION
 * pairs, takes the name from the next pair, hands known sections to their readers and ends at 0
 * EOF. Many cases are read twice: a strict read returns the first failure as an error, while a
 * recovery read returns a document with the same failure noted as a notification and an issue.
 * Tests of single sections start their stream behind the section name, and the reader must use up
 * the ENDSEC and no more.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/dxf/reader/dxf_document_reader.h"
#include "io/dxf/reader/section_reader/classes_section.h"
#include "io/dxf/reader/section_reader/record_sections.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::request_for;
using reader_testing::TextStream;

// A short drawing that passes a strict read: one framed section and the EOF marker.
const std::string kEntitiesOnly = dxf_text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}});

std::vector<Notification> notifications_of(const CadDocument& document) { return document.notifications.entries; }

TEST(ReaderSectionLoop, EmptyEntitiesSectionGivesTheDefaultDocument) {
  CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(kEntitiesOnly, false));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  EXPECT_TRUE(outcome.value().document.entities.empty());
  // A section counts by being read, even when it holds no records.
  EXPECT_EQ(outcome.value().report.object_sections, 1u);
  EXPECT_EQ(outcome.value().report.structure_read, 1u);
  EXPECT_EQ(outcome.value().report.source_format, 1u);
  EXPECT_TRUE(notifications_of(outcome.value().document).empty());
}

// The request's carried bytes become the document's, after the sections.
TEST(ReaderSectionLoop, CarriedDataIsMovedIntoTheDocument) {
  using Bytes = std::optional<std::vector<std::uint8_t>>;
  // An empty list of bytes and no list at all are different values, and the difference must
  // survive the move.
  for (const Bytes& carried : {Bytes{std::vector<std::uint8_t>{1, 2, 0xFF}}, Bytes{std::vector<std::uint8_t>{}},
                               Bytes{}}) {
    // The read takes the request over, so each round builds its own.
    DxfReadRequest request = request_for(kEntitiesOnly, false);
    request.carried_data = carried;
    CadResult<ReadOutcome> outcome = read_dxf_sections(std::move(request));
    ASSERT_TRUE(outcome.ok()) << outcome.error().message();
    EXPECT_EQ(outcome.value().document.r12_raw_data, carried);
  }
}

// Sections counted in the report: HEADER and the record sections are,
// CLASSES, THUMBNAILIMAGE and unknown ones are not.
TEST(ReaderSectionLoop, CountedSections) {
  const auto section = [](std::string_view name) { return dxf_text({{0, "SECTION"}, {2, name}, {0, "ENDSEC"}}); };
  struct Case {
    std::string text;
    std::uint64_t counted;
  };
  // In the long case HEADER, TABLES, BLOCKS, ENTITIES and OBJECTS count and CLASSES does not,
  // which makes 5.
  const Case cases[] = {
      {section("HEADER"), 1},
      {section("CLASSES"), 0},
      {section("HEADER") + section("CLASSES") + section("TABLES") + section("BLOCKS") + section("ENTITIES") +
           section("OBJECTS"),
       5},
      {section("THUMBNAILIMAGE") + section("JUNK") + section("HEADER"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The EOF marker is added here because a strict read fails without it, whatever the sections
    // hold.
    CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(c.text + dxf_text({{0, "EOF"}}), false));
    ASSERT_TRUE(outcome.ok()) << outcome.error().message();
    EXPECT_EQ(outcome.value().report.object_sections, c.counted);
    // objects_decoded is a flag and not a count: five counted sections still give 1.
    EXPECT_EQ(outcome.value().report.objects_decoded, c.counted > 0 ? 1u : 0u);
  }
}

TEST(ReaderSectionLoop, MissingEofMarker) {
  const std::string text = dxf_text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}});
  CadResult<ReadOutcome> strict = read_dxf_sections(request_for(text, false));
  ASSERT_FALSE(strict.ok());
  // The strict read has no document to attach a notification to, so the cause is found in the
  // error text alone.
  EXPECT_EQ(strict.error().message(), "Parse error: drawing stream ended before the EOF marker");

  CadResult<ReadOutcome> recovered = read_dxf_sections(request_for(text, true));
  ASSERT_TRUE(recovered.ok());
  EXPECT_EQ(notifications_of(recovered.value().document),
            (std::vector<Notification>{{"Drawing stream ended before the EOF marker", 3}}));
  // The one failure is noted twice, for the user in the notifications and by a fixed code in the
  // report.
  ASSERT_EQ(recovered.value().report.issues.size(), 1u);
  EXPECT_EQ(recovered.value().report.issues[0].code, "stream-ended-early");
  EXPECT_EQ(recovered.value().report.issues[0].kind, 5);
  // structure_read stays 0 because the EOF marker was never met, although a document was returned.
  EXPECT_EQ(recovered.value().report.structure_read, 0u);
  EXPECT_EQ(recovered.value().report.failsafe, 1u);
}

TEST(ReaderSectionLoop, StreamAndSectionNameFailures) {
  struct Case {
    std::string text;
    const char* strict_error;
    const char* notification;
    const char* code;
  };
  const Case cases[] = {
      {dxf_text({{0, "SECTION"}}), "Parse error: drawing stream ended before the section name",
       "Drawing stream ended before the section name", "section-name-missing"},
      {dxf_text({{0, "SECTION"}}) + "x\n", "Parse error: Invalid DXF code at line 3: 'x'",
       "Error reading section name: Parse error: Invalid DXF code at line 3: 'x'", "section-name-read-failed"},
      {dxf_text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}}) + "0\n",
       "Parse error: Unexpected EOF after code 0 at line 7",
       "Error reading drawing stream: Parse error: Unexpected EOF after code 0 at line 7", "stream-read-failed"},
  };
  for (const Case& c : cases) {
    CadResult<ReadOutcome> strict = read_dxf_sections(request_for(c.text, false));
    ASSERT_FALSE(strict.ok()) << c.code;
    EXPECT_EQ(strict.error().message(), c.strict_error);
    CadResult<ReadOutcome> recovered = read_dxf_sections(request_for(c.text, true));
    ASSERT_TRUE(recovered.ok()) << c.code;
    EXPECT_EQ(notifications_of(recovered.value().document), (std::vector<Notification>{{c.notification, 3}}));
    // The read stops at this failure and does not add a second issue for the EOF marker that is
    // missing as well.
    ASSERT_EQ(recovered.value().report.issues.size(), 1u);
    EXPECT_EQ(recovered.value().report.issues[0].code, c.code);
  }
}

// A record that fails in recovery mode is reported after its section as an
// error notification and a "record-read-failed" issue naming the section.
TEST(ReaderSectionLoop, RecoveredRecordErrorsAreReportedPerSection) {
  const std::string text = dxf_text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "10"}}) + "bad\nline\n" +
                           dxf_text({{0, "LINE"}, {5, "11"}, {0, "ENDSEC"}, {0, "EOF"}});
  CadResult<ReadOutcome> recovered = read_dxf_sections(request_for(text, true));
  ASSERT_TRUE(recovered.ok()) << recovered.error().message();
  const std::string message = "Error reading ENTITIES record: Parse error: Invalid DXF code at line 9: 'bad'";
  EXPECT_EQ(notifications_of(recovered.value().document), (std::vector<Notification>{{message, 3}}));
  ASSERT_EQ(recovered.value().report.issues.size(), 1u);
  const auto& issue = recovered.value().report.issues[0];
  EXPECT_EQ(issue.code, "record-read-failed");
  EXPECT_EQ(issue.kind, 5);
  EXPECT_EQ(issue.message, message);
  EXPECT_EQ(issue.section, std::optional<std::string>("ENTITIES"));
  // The record behind the broken one was read in full.
  EXPECT_NE(recovered.value().document.entity(0x11), nullptr);
  // The issue lies where the record's read failed: the code line "bad".
  EXPECT_EQ(issue.line, std::optional<std::uint64_t>(9));
  EXPECT_EQ(issue.offset, std::optional<std::uint64_t>(text.find("bad\n")));
  EXPECT_EQ(issue.record_type, std::optional<std::string>("LINE"));
  // The handle was read before the failure, so the issue can name the record although the record
  // itself is lost.
  EXPECT_EQ(issue.handle, std::optional<std::uint64_t>(0x10));
  EXPECT_EQ(issue.location_kind, std::optional<std::string>("file-byte"));
  // One record read and one skipped, two attempted; one error notification.
  const ReadReport& report = recovered.value().report;
  EXPECT_EQ(report.records_processed, 1u);
  EXPECT_EQ(report.records_skipped, 1u);
  EXPECT_EQ(report.records_listed, 2u);
  EXPECT_EQ(report.error_notifications, 1u);
  // Only the second LINE became an entity; the failed one left nothing behind.
  EXPECT_EQ(report.entities, 1u);
  const CadDocument& d = recovered.value().document;
  // The sum covers the default records of a new document too. This drawing has no TABLES section,
  // and the count is still above 0.
  EXPECT_EQ(report.table_records, d.layers.size() + d.line_types.size() + d.text_styles.size() +
                                      d.dim_styles.size() + d.app_ids.size() + d.views.size() + d.vports.size() +
                                      d.ucss.size() + d.vx_table.size() + d.block_records.size());
  EXPECT_GT(report.table_records, 0u);
  EXPECT_EQ(report.object_sections, 1u);
  EXPECT_EQ(report.objects_decoded, 1u);
  // The EOF marker was met after the broken record, so the structure counts as read although
  // failsafe is set.
  EXPECT_EQ(report.structure_read, 1u);
  EXPECT_EQ(report.failsafe, 1u);
}

// The report's entity count leaves out the BLOCK and ENDBLK frames of the
// blocks: one line in a block and one in model space make two.
TEST(ReaderSectionLoop, ReportCountsEntitiesWithoutBlockFrames) {
  const std::string text =
      dxf_text({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {5, "30"}, {8, "0"}, {2, "B1"}, {70, "0"}, {10, "0"},
                {20, "0"}, {30, "0"}, {3, "B1"}, {0, "LINE"}, {5, "31"}, {8, "0"}, {0, "ENDBLK"}, {5, "32"}, {8, "0"},
                {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "40"}, {8, "0"}, {0, "ENDSEC"},
                {0, "EOF"}});
  CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(text, false));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  // Both lines must be in the document, so that a count of 2 cannot come from a lost line and a
  // counted frame.
  ASSERT_NE(outcome.value().document.entity(0x31), nullptr);
  ASSERT_NE(outcome.value().document.entity(0x40), nullptr);
  EXPECT_EQ(outcome.value().report.entities, 2u);
}

// A code page given by the caller decodes the texts of a drawing that names
// none; a UTF-8 name leaves the stream's own decoding.
TEST(ReaderSectionLoop, CallersCodePageDecodesTheTexts) {
  const std::string text =
      dxf_text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {5, "20"}, {1, "\x80\xE9"}, {0, "ENDSEC"}, {0, "EOF"}});
  // Reads the drawing with the given code page name and returns the text of entity 20. A failed
  // read or a missing TEXT gives an empty string, which then fails the comparison with the
  // expected letters.
  const auto value_read = [&](std::optional<std::string> name) {
    DxfReadRequest request = request_for(text, false);
    request.code_page_name = std::move(name);
    CadResult<ReadOutcome> outcome = read_dxf_sections(std::move(request));
    EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error().message());
    if (!outcome.ok()) return std::string();
    const CadEntity* entity = outcome.value().document.entity(0x20);
    return entity != nullptr && entity->get_if<Text>() != nullptr ? entity->get_if<Text>()->text : std::string();
  };
  // The bytes 0x80 and 0xE9 are the Cyrillic letters U+0410 and U+0449 in this code page, and the
  // document holds them as UTF-8.
  EXPECT_EQ(value_read(std::string("DOS866")), "\xD0\x90\xD1\x89");  // U+0410 U+0449
  // Compared with the read without a name, so the test does not fix what the stream's own decoding
  // makes of these bytes.
  EXPECT_EQ(value_read(std::string("utf8")), value_read(std::nullopt));
  EXPECT_NE(value_read(std::nullopt), "\xD0\x90\xD1\x89");
}

TEST(ReaderSectionLoop, SkippedAndUncountedSections) {
  // A name pair with another code drops the section start; its content is
  // passed over pair by pair. Unknown and lower-case names are skipped whole.
  const std::string text = dxf_text({{0, "SECTION"}, {9, "HEADER"}, {0, "ENDSEC"},
                                     {0, "SECTION"}, {2, "entities"}, {0, "EOF"}, {0, "ENDSEC"},
                                     {0, "SECTION"}, {2, "THUMBNAILIMAGE"}, {90, "3"}, {310, "00"}, {0, "ENDSEC"},
                                     {0, "ENDSEC"}, {5, "stray"},
                                     {0, "SECTION"}, {2, "CLASSES"}, {0, "ENDSEC"},
                                     {0, "EOF"}});
  CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(text, false));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  // CLASSES is the one section here that is read by a section reader, and it is not a counted one.
  EXPECT_EQ(outcome.value().report.object_sections, 0u);
  EXPECT_EQ(outcome.value().report.objects_decoded, 0u);
  // The thumbnail leaves a notice; the dropped start, the unknown name and the stray pairs leave
  // none.
  EXPECT_EQ(notifications_of(outcome.value().document),
            (std::vector<Notification>{{"THUMBNAILIMAGE section skipped", 0}}));
}

// A skipped section ends only at a group 0 "ENDSEC": the text ENDSEC under
// another code, and a group 0 "EOF", inside it are passed over. Between
// sections only group 0 pairs count: a group 5 "EOF" or a group 1 "SECTION"
// neither ends the read nor starts a section.
TEST(ReaderSectionLoop, OnlyGroupZeroPairsFrameTheSections) {
  // Two sections with one line each. They stand around or behind the odd pairs, so a read that
  // stops early or starts a false section loses one of them.
  const std::string line_20 = dxf_text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "20"}, {0, "ENDSEC"}});
  const std::string line_21 = dxf_text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "21"}, {0, "ENDSEC"}});
  struct Case {
    const char* name;
    std::string text;
  };
  // In the first two cases the ENDSEC under code 1 or 310 must not end the section and the 0 EOF
  // inside must not end the read; otherwise the loop would miss both lines. In the third, taking 1
  // SECTION with 2 JUNK as a start would put the reader into an unknown section between the two
  // lines.
  const Case cases[] = {
      {"unknown section", dxf_text({{0, "SECTION"}, {2, "JUNK"}, {1, "ENDSEC"}, {0, "EOF"}, {0, "ENDSEC"}}) + line_20 +
                              line_21 + dxf_text({{0, "EOF"}})},
      {"thumbnail", dxf_text({{0, "SECTION"}, {2, "THUMBNAILIMAGE"}, {90, "1"}, {310, "ENDSEC"}, {0, "EOF"},
                              {0, "ENDSEC"}}) +
                        line_20 + line_21 + dxf_text({{0, "EOF"}})},
      {"stray pairs", line_20 + dxf_text({{5, "EOF"}, {1, "SECTION"}, {2, "JUNK"}, {0, "ENDSEC"}}) + line_21 +
                          dxf_text({{0, "EOF"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(c.text, false));
    ASSERT_TRUE(outcome.ok()) << outcome.error().message();
    EXPECT_NE(outcome.value().document.entity(0x20), nullptr);
    EXPECT_NE(outcome.value().document.entity(0x21), nullptr);
    // The unknown and thumbnail sections add nothing to the count, so it is 2 in each case.
    EXPECT_EQ(outcome.value().report.object_sections, 2u);
    EXPECT_EQ(outcome.value().report.structure_read, 1u);
  }
}

TEST(ReaderSectionLoop, FailedSectionInRecoveryModeIsReportedAndSkipped) {
  // The CLASSES reader fails on the broken code line; in recovery mode the
  // failure is reported, the rest of the section skipped and the next one read.
  const std::string text = dxf_text({{0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}, {1, "A"}}) +
                           "bad\nline\n" + dxf_text({{0, "ENDSEC"}, {0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"},
                                                      {1, "LATER"}, {0, "ENDSEC"}, {0, "EOF"}});
  // The same text fails a strict read, so the document below is due to the recovery.
  CadResult<ReadOutcome> strict = read_dxf_sections(request_for(text, false));
  ASSERT_FALSE(strict.ok());

  CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(text, true));
  ASSERT_TRUE(outcome.ok());
  const CadDocument& document = outcome.value().document;
  EXPECT_EQ(notifications_of(document),
            (std::vector<Notification>{
                {"Error reading CLASSES section: Parse error: Invalid DXF code at line 9: 'bad'", 3}}));
  // The whole failed section counts as one skipped record.
  EXPECT_EQ(outcome.value().report.records_skipped, 1u);
  ASSERT_EQ(outcome.value().report.issues.size(), 1u);
  // The code differs from "record-read-failed": here the section's reader gave up, and the loop
  // passed over the rest of the section up to its ENDSEC.
  EXPECT_EQ(outcome.value().report.issues[0].code, "section-read-failed");
  EXPECT_EQ(outcome.value().report.issues[0].section, std::optional<std::string>("CLASSES"));
  EXPECT_NE(document.classes.find("LATER"), nullptr);
  // Class A was still being read when the line failed, so it was not added, while the second
  // CLASSES section was read as usual.
  EXPECT_EQ(document.classes.find("A"), nullptr);
}

TEST(ReaderClasses, RecordsAndTheirValues) {
  CadDocument document = new_document();
  // A new document already has classes, so counts and numbers below are taken relative to them.
  const std::size_t defaults = document.classes.classes.size();
  // Five records give three new classes. "zzmesh" matches ZZMESH without regard to letter case and
  // only updates it, and the record with no group 1 has no name and is dropped.
  TextStream stream({{0, "CLASS"}, {1, "ZZMESH"}, {2, "AcDbZzMesh"}, {3, "App"}, {90, "65537"}, {91, "4"},
                     {280, "0"}, {281, "2"}, {0, "CLASS"}, {1, "zzmesh"}, {91, "9"}, {0, "CLASS"}, {2, "NoName"},
                     {0, "CLASS"}, {1, "ZZZ_PROXY"}, {90, "4294967296"}, {91, "3000000000"}, {281, "0"},
                     {0, "CLASS"}, {1, "ZZWIDE"}, {90, "1153"}, {91, "70000"}, {0, "ENDSEC"}, {0, "after"}});
  DxfSectionReader reader(*stream);
  ASSERT_TRUE(read_classes_section(reader, document).ok());
  EXPECT_EQ(stream.next(), (std::pair<std::int32_t, std::string>{0, "after"}));
  ASSERT_EQ(document.classes.classes.size(), defaults + 3);
  const DxfClass* mesh = document.classes.find("ZZMESH");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->dxf_name, "ZZMESH");
  EXPECT_EQ(mesh->application_name, "App");
  // 65537 is 0x10001, and the low sixteen bits are kept, which leaves 1.
  EXPECT_EQ(mesh->proxy_flags, 1);
  EXPECT_EQ(mesh->instance_count, 9);  // the second record's
  EXPECT_TRUE(mesh->is_an_entity);
  // A group 281 other than 0 marks an entity class and gives 498; with 0 it is 499, as for
  // ZZZ_PROXY below.
  EXPECT_EQ(mesh->item_class_id, 498);
  // Numbers start at 500 and follow the position in the list, so the first new class comes right
  // after the defaults.
  EXPECT_EQ(mesh->class_number, static_cast<std::int16_t>(500 + defaults));
  const DxfClass* proxy = document.classes.find("ZZZ_PROXY");
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->proxy_flags, 0);
  // 3000000000 is above the signed 32-bit maximum and gives 0 instead of a negative count.
  EXPECT_EQ(proxy->instance_count, 0);
  EXPECT_EQ(proxy->item_class_id, 499);
  // Flags past one byte and a count past sixteen bits keep every bit.
  const DxfClass* wide = document.classes.find("ZZWIDE");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->proxy_flags, 1153);
  EXPECT_EQ(wide->instance_count, 70000);
}

// A section listing very many classes is numbered in one pass: a number is
// not looked up among all earlier classes once per class. A repeated name
// late in the list still only updates the instance count of the first.
TEST(ReaderClasses, VeryManyClassesReadInLinearTime) {
  CadDocument document = new_document();
  const std::size_t defaults = document.classes.size();
  constexpr int kCount = 150000;
  std::string text;
  // The longest entry, for ZZ149999, takes 19 bytes, so 24 for each class leaves room for the tail
  // as well.
  text.reserve(static_cast<std::size_t>(kCount) * 24);
  for (int i = 0; i < kCount; ++i) text += "0\nCLASS\n1\nZZ" + std::to_string(i) + "\n";
  // Repeats an early name in the other letter case, after all the others, to show that a late
  // duplicate is still matched.
  text += "0\nCLASS\n1\nzz7\n91\n5\n0\nENDSEC\n";
  TextStream stream(text);
  DxfSectionReader reader(*stream);
  // The text and the stream are built before the clock starts, so the read alone is timed.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(read_classes_section(reader, document).ok());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(document.classes.size(), defaults + kCount);
  const DxfClass* later = document.classes.find("ZZ60000");
  ASSERT_NE(later, nullptr);
  // The number is kept in sixteen bits and wraps: 500 + 60000 = 60500 is above 32767 and, before
  // the defaults are added, reads as -5036. The casts repeat that wrap.
  EXPECT_EQ(later->class_number, static_cast<std::int16_t>(static_cast<std::uint16_t>(500 + defaults + 60000)));
  EXPECT_EQ(document.classes.find("ZZ7")->instance_count, 5);
  EXPECT_EQ(document.classes.find("ZZ7")->class_number, static_cast<std::int16_t>(500 + defaults + 7));
  // A wide limit that a slow machine can meet. A lookup through all earlier classes would need
  // about 150000 * 150000 / 2, or 11 billion, comparisons.
  EXPECT_LT(seconds, 20.0);
}

TEST(ReaderRecordLoops, SkipToNextRecord) {
  TextStream stream({{0, "LINE"}, {8, "x"}});
  ASSERT_TRUE(skip_to_next_record(*stream).ok());
  EXPECT_EQ(stream.next(), (std::pair<std::int32_t, std::string>{0, "LINE"}));

  // With no 0 pair left the skip ends at the end of the stream without an error, and the next read
  // reports code -1.
  TextStream tail({{8, "x"}, {10, "1"}});
  ASSERT_TRUE(skip_to_next_record(*tail).ok());
  EXPECT_EQ(tail.next().first, -1);
}

TEST(ReaderRecordLoops, ObjectsSectionStartsEmpty) {
  // The default objects of a new document are dropped: only the objects read
  // remain, and the root dictionary handle names the dictionary read.
  CadDocument document = new_document();
  // Both checks make sure that there is something to drop and a handle to replace; without them
  // the test could pass on an empty start.
  ASSERT_FALSE(document.objects.empty());
  ASSERT_NE(document.header.named_objects_dictionary_handle, 0u);
  // The pair before the first 0 pair belongs to no object and is passed over.
  TextStream stream({{5, "drop"}, {0, "DICTIONARY"}, {5, "2F"}, {0, "ENDSEC"}, {0, "after"}});
  DxfSectionReader reader(*stream);
  ASSERT_TRUE(read_objects_section(reader, document).ok());
  EXPECT_EQ(document.objects.size(), 1u);
  EXPECT_NE(document.objects.find_as<Dictionary>(0x2F), nullptr);
  EXPECT_EQ(document.header.named_objects_dictionary_handle, 0x2Fu);
  EXPECT_EQ(stream.next(), (std::pair<std::int32_t, std::string>{0, "after"}));
}

TEST(ReaderCommonRecordData, CapturedExtendedDataIsFiledUnderTheHandle) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::uint64_t> handle;
  };
  // With both codes present the 105 handle, which comes first here, is the one used, and it is
  // read trimmed. Leading zeros do not make a handle too long, but one that needs more than 64
  // bits is refused and treated like a missing one: the data is not filed at all.
  const Case cases[] = {
      {"5 handle", dxf_text({{5, "2A"}, {1001, "APP"}, {1000, "v"}, {0, "NEXT"}}), 0x2A},
      {"105 first", dxf_text({{105, " 3B "}, {5, "77"}, {1001, "APP"}, {1000, "v"}, {0, "NEXT"}}), 0x3B},
      {"long handle", dxf_text({{5, "0000000000000000001A"}, {1001, "APP"}, {0, "NEXT"}}), 0x1A},
      {"too wide", dxf_text({{5, "1000000000000000A"}, {1001, "APP"}, {0, "NEXT"}}), std::nullopt},
      {"no handle", dxf_text({{1001, "APP"}, {1000, "v"}, {0, "NEXT"}}), std::nullopt},
  };
  for (const Case& c : cases) {
    CadDocument document = new_document();
    // Emptied first, so that the check for no entry depends on this record alone.
    document.record_xdata.clear();
    TextStream stream(c.text);
    // Capture has to be on before the skip, because the skip is what reads past the extended data.
    stream->set_xdata_capture(true);
    ASSERT_TRUE(skip_to_next_record(*stream).ok());
    // Files what the stream captured during the skip. The order matters: before the skip there
    // would be nothing to take.
    ASSERT_TRUE(read_common_record_data(*stream, document).ok()) << c.name;
    EXPECT_EQ(stream.next(), (std::pair<std::int32_t, std::string>{0, "NEXT"})) << c.name;
    if (!c.handle) {
      EXPECT_TRUE(document.record_xdata.empty()) << c.name;
      continue;
    }
    // Checked before the lookup below, since the index operator of a map would add an empty entry
    // for a missing handle.
    ASSERT_EQ(document.record_xdata.count(*c.handle), 1u) << c.name;
    EXPECT_EQ(document.record_xdata[*c.handle].records[0].application, "APP") << c.name;
  }
}

}  // namespace
}  // namespace kestrand
