// The steps of the DWG-to-DXF conversion that do not need a DWG file: limits,
// notices, the header fill-in, the MTEXT rewrite and the document fix-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "capped_sink.h"
#include "document_steps_p.h"
#include "header_fill_p.h"
#include "mtext_rewrite_p.h"
#include "read_notices_p.h"
#include "vorn/dwg/dwg_to_dxf.h"

namespace vorn::dwg {
namespace {

using kestrand::CadDocument;
using Bytes = std::vector<std::uint8_t>;

// The view carries its own length, so a zero byte inside the text is copied like the others and
// does not end the buffer.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(FormatMegabytes, OneDecimalBelowAHundred) {
  // The unrounded count chooses the format, and rounding comes after. 104,805,172 bytes are 99.95
  // MB and a trace, still below a hundred, so they keep one decimal and round up to "100.0 MB". At
  // 104,857,600 bytes the decimal is dropped.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {10'485'760, "10.0 MB"},   {1'572'864, "1.5 MB"},   {104'805'172, "100.0 MB"},
      {157'286'400, "150 MB"},   {536'870'912, "512 MB"}, {629'145'600, "600 MB"},
      {1'073'741'824, "1024 MB"}, {52'428'800, "50.0 MB"},
      // Exactly 100 MB is the first count shown without a decimal.
      {104'857'600, "100 MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(format_megabytes(bytes), text) << bytes;
}

TEST(DwgToDxf, RefusesInputLargerThanItsLimitBeforeReading) {
  const Bytes input(11, 0);
  // Eleven bytes against a limit of ten are refused for their size alone. Both sizes are far below
  // 0.05 MB, so the message shows 0.0 MB twice.
  auto refused = dwg_to_dxf(input, 10, 100);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "DWG: the file is 0.0 MB, larger than the 0.0 MB accepted by this bridge");
  // At the limit the file is read (and here refused by the reader, with its prefix).
  auto read = dwg_to_dxf(Bytes(10, 0), 10, 100);
  // Ten zero bytes pass the size check, because the limit itself is still accepted, but they are
  // no drawing, so the reader refuses them.
  ASSERT_FALSE(read.ok());
  // Just the prefix is compared, so the reader can word its own message as it likes without
  // breaking this test.
  EXPECT_TRUE(read.error().message.starts_with("DWG: ")) << read.error().message;
}

TEST(CappedSink, RefusesTheWriteThatPassesTheLimitAndEveryLaterOne) {
  CappedSink sink;
  sink.limit = 10;
  EXPECT_TRUE(sink.write_all("abcd"));
  // Four bytes are already stored, so these six bring the buffer to exactly ten. Reaching the
  // limit is allowed and does not trip the sink.
  EXPECT_TRUE(sink.write_all("efghij"));
  EXPECT_FALSE(sink.limit_hit);
  const auto refused = sink.write_all("k");
  ASSERT_FALSE(refused.ok());
  // An I/O error without an operating-system code: nothing retries it.
  EXPECT_EQ(refused.error().kind(), kestrand::CadErrorKind::Io);
  EXPECT_EQ(refused.error().text(), "DXF size limit reached");
  EXPECT_FALSE(refused.error().io_code());
  EXPECT_TRUE(sink.limit_hit);
  // The refused byte left no trace: the buffer still holds what the two accepted writes put there.
  EXPECT_EQ(text_of(sink.buffer), "abcdefghij");

  CappedSink tripped;
  tripped.limit = 10;
  ASSERT_TRUE(tripped.write_all("12345678"));
  // 8 + 5 = 13 passes the limit of ten. The chunk is refused as a whole, not cut to the two bytes
  // that would fit, which is why the size is still 8 at the end.
  EXPECT_FALSE(tripped.write_all("12345"));
  const auto after_trip = tripped.write_all("12");  // would fit, but the sink is tripped
  ASSERT_FALSE(after_trip.ok());
  EXPECT_EQ(after_trip.error().text(), "DXF size limit reached");
  // An empty write adds nothing and succeeds even on a tripped sink.
  EXPECT_TRUE(tripped.write_all(""));
  EXPECT_EQ(tripped.buffer.size(), 8u);

  // The limit is left at its default here. Such a sink takes an empty write but refuses the first
  // byte, so a caller must set the limit before writing.
  CappedSink zero;
  EXPECT_TRUE(zero.write_all(""));
  EXPECT_FALSE(zero.write_all("x"));
}

TEST(CappedDxfOutput, PassesChunksToTheSinkAndReportsItsLimitAsAnIoError) {
  CappedSink sink;
  sink.limit = 10;
  CappedDxfOutput output(sink);
  EXPECT_TRUE(output.write("abcdef").ok());
  // 6 + 5 = 11 is one byte too many. The sink's refusal has to come back through the output as an
  // I/O error with the shared limit text, and none of the five bytes may reach the buffer.
  const auto refused = output.write("ghijk");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), kestrand::CadErrorKind::Io);
  EXPECT_EQ(refused.error().text(), kSizeLimitReached);
  EXPECT_TRUE(sink.limit_hit);
  EXPECT_EQ(text_of(sink.buffer), "abcdef");

  // Starting again drops what was written; the limit still counts from zero.
  CappedSink fresh;
  fresh.limit = 10;
  CappedDxfOutput again(fresh);
  // The buffer is filled to the brim first. If restart cleared the bytes but kept the old count,
  // the next ten bytes would be refused.
  ASSERT_TRUE(again.write("0123456789").ok());
  EXPECT_TRUE(again.restart());
  EXPECT_TRUE(fresh.buffer.empty());
  EXPECT_TRUE(again.write("abcdefghij").ok());
  EXPECT_EQ(text_of(fresh.buffer), "abcdefghij");
  EXPECT_FALSE(fresh.limit_hit);
}

// ---------------------------------------------------------------------------
// Notices

TEST(RecordTypeLabel, NamesTypeNumbersAndKeepsOtherTexts) {
  // A missing type reads "unknown", while an empty one stays empty. Text that is a decimal number
  // in the signed 16-bit range becomes a type name, or "type N" when the number has none. One
  // leading plus sign is accepted; a double sign or a hexadecimal form counts as plain text and
  // comes back unchanged.
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {std::nullopt, "unknown"}, {"19", "LINE"},       {"+19", "LINE"},        {"12", "VERTEX"},
      {"22", "DIMENSION"},       {"500", "type 500"}, {"-3", "type -3"},       {"9", "type 9"},
      {"82", "LAYOUT"},          {"", ""},            {"ACAD_TABLE", "ACAD_TABLE"}, {"40000", "40000"},
      {"+-1", "+-1"},            {"0x13", "0x13"},
      // The ends of the signed 16-bit range are numbers; one past them is text.
      {"-32768", "type -32768"}, {"32767", "type 32767"}, {"-32769", "-32769"}, {"32768", "32768"},
      {"83", "type 83"},
  };
  for (const auto& [text, label] : cases) EXPECT_EQ(record_type_label(text), label) << text.value_or("<none>");
}

// The handle defaults to 1 because a diagnostic needs one to be counted in the notice's type list.
// Pass std::nullopt to build a diagnostic that is tied to no record.
kestrand::ReaderDiagnostic failed_record(std::optional<std::string> type, std::optional<std::uint64_t> handle = 1) {
  kestrand::ReaderDiagnostic d;
  d.handle = handle;
  d.record_type = std::move(type);
  d.message = "record failed";
  return d;
}

TEST(FailedRecordNotice, CountsTypesAndChoosesItsWords) {
  DwgReadReport one;
  // The count field drives the sentence, including "was" or "were" and "it" or "them". The
  // diagnostics feed just the list in brackets, so with none there is no list. "of 250" appears
  // once the total number of records is set.
  one.failed_record_count = 1;
  EXPECT_EQ(failed_record_notice(one),
            "DWG: 1 object record couldn't be read and was left out; saving over the original file would lose it");
  one.object_record_count = 250;
  EXPECT_EQ(failed_record_notice(one),
            "DWG: 1 of 250 object records couldn't be read and was left out; saving over the original file would "
            "lose it");

  DwgReadReport lines;
  lines.failed_record_count = 5;
  // Five failures but four in the list: the last diagnostic has no handle and is passed over.
  // "+19" and "19" resolve to the same label before counting, which gives LINE three and ARC one.
  // LINE comes first although ARC sorts before it, because larger counts lead.
  lines.diagnostics = {failed_record("+19"), failed_record("19"), failed_record("17"), failed_record("19"),
                       failed_record("19", std::nullopt)};
  EXPECT_EQ(failed_record_notice(lines),
            "DWG: 5 object records couldn't be read and were left out (LINE \u00d7 3, ARC \u00d7 1); saving over "
            "the original file would lose them");

  // Records whose diagnostics carry no handle are not counted: no list at all.
  DwgReadReport unplaced;
  unplaced.failed_record_count = 5;
  unplaced.diagnostics = {failed_record("19", std::nullopt), failed_record("17", std::nullopt)};
  EXPECT_EQ(failed_record_notice(unplaced),
            "DWG: 5 object records couldn't be read and were left out; saving over the original file would lose "
            "them");

  DwgReadReport eight;
  eight.failed_record_count = 8;
  // The types go in backwards, so the expected order must come from sorting. With equal counts the
  // labels sort by byte value, which puts the capital A before the small letters.
  for (const char* type : {"h", "g", "f", "e", "d", "c", "b", "A"}) eight.diagnostics.push_back(failed_record(type));
  EXPECT_EQ(failed_record_notice(eight),
            "DWG: 8 object records couldn't be read and were left out (A \u00d7 1, b \u00d7 1, c \u00d7 1, d \u00d7 "
            "1, e \u00d7 1, f \u00d7 1, 2 more types); saving over the original file would lose them");

  // Six labels are all listed; a seventh turns into "1 more types".
  const std::pair<std::vector<const char*>, const char*> lists[] = {
      {{"f", "e", "d", "c", "b", "A"}, "A \u00d7 1, b \u00d7 1, c \u00d7 1, d \u00d7 1, e \u00d7 1, f \u00d7 1"},
      {{"g", "f", "e", "d", "c", "b", "A"},
       "A \u00d7 1, b \u00d7 1, c \u00d7 1, d \u00d7 1, e \u00d7 1, f \u00d7 1, 1 more types"},
  };
  for (const auto& [types, items] : lists) {
    DwgReadReport report;
    // The count is set by hand to match the diagnostics, since the notice takes its total from
    // this field and not from the length of the list.
    report.failed_record_count = types.size();
    for (const char* type : types) report.diagnostics.push_back(failed_record(type));
    EXPECT_EQ(failed_record_notice(report), "DWG: " + std::to_string(types.size()) +
                                                " object records couldn't be read and were left out (" + items +
                                                "); saving over the original file would lose them");
  }
}

TEST(UnreadObjectsMessage, DropsTheFailsafeMarks) {
  DwgReadReport report;
  // With no diagnostics at all there is no message to quote, so a fixed sentence is used.
  EXPECT_EQ(unread_objects_message(report), "the file's objects couldn't be read");
  report.diagnostics.push_back(failed_record(std::nullopt));
  // The mark is removed as often as it is repeated at the front, here twice.
  report.diagnostics.front().message = "Failsafe: Failsafe: object map is damaged";
  EXPECT_EQ(unread_objects_message(report), "object map is damaged");
  report.diagnostics.front().message = "Failsafe: ";
  // A message made of nothing but the mark ends up empty. The fixed sentence does not step in,
  // since it stands for a report without diagnostics.
  EXPECT_EQ(unread_objects_message(report), "");
}

TEST(UnpreservedObjectNotice, CountsUndecodedObjectsByClassName) {
  CadDocument document;
  EXPECT_FALSE(unpreserved_object_notice(document).has_value());
  // The counter is raised before each use, so the objects get handles from 0x101 on. They must
  // differ, because the object store is keyed by handle.
  std::uint64_t handle = 0x100;
  const auto add = [&](std::string name, bool with_groups) {
    kestrand::PreservedRecord object;
    object.common.handle = ++handle;
    object.record_name = std::move(name);
    // emplace makes the optional present but leaves the list empty. Being present is enough to
    // count as preserved; the number of groups inside does not matter.
    if (with_groups) object.dxf_pairs.emplace();
    document.objects.insert(handle, object);
  };
  // B goes in first and more often than A, yet the notice lists A first. Unlike the failed-record
  // notice, this one sorts by name and not by count.
  for (int i = 0; i < 4; ++i) add("B", false);
  for (int i = 0; i < 3; ++i) add("A", false);
  add("KEPT", true);
  add(std::string(70, 'Z'), false);
  // A registered-class object with no decoded items is another kind: the DXF
  // writer writes it from its record data, so it is not counted.
  kestrand::CustomObject custom;
  custom.common.handle = ++handle;
  custom.class_name = "CUSTOM";
  custom.raw_data = {1, 2, 3};
  document.objects.insert(handle, custom);
  // 3 + 4 + 1 = 8 objects are lost. KEPT has its groups and CUSTOM its record data, so neither is
  // counted. The name of seventy letters is shown with sixty.
  EXPECT_EQ(*unpreserved_object_notice(document),
            "DWG: 8 objects of types this bridge can't preserve were left out (A \u00d7 3, B \u00d7 4, " +
                std::string(60, 'Z') + " \u00d7 1); saving over the original file would lose them");

  // Eight class names: the first six in byte order, then the rest as a count.
  CadDocument eight;
  for (const char* name : {"h", "g", "f", "e", "d", "c", "b", "A"}) {
    kestrand::PreservedRecord object;
    object.common.handle = ++handle;
    object.record_name = name;
    eight.objects.insert(handle, object);
  }
  EXPECT_EQ(*unpreserved_object_notice(eight),
            "DWG: 8 objects of types this bridge can't preserve were left out (A \u00d7 1, b \u00d7 1, c \u00d7 1, "
            "d \u00d7 1, e \u00d7 1, f \u00d7 1, 2 more types); saving over the original file would lose them");
}

// Records kept without their DXF groups count too, under their record name;
// a long name is cut after 60 characters, not bytes.
TEST(UnpreservedObjectNotice, PreservedRecordsAndNamesCutByCharacter) {
  CadDocument document;
  const auto add = [&document](std::uint64_t handle, std::string name, bool with_pairs) {
    kestrand::PreservedRecord record;
    record.common.handle = handle;
    record.record_name = std::move(name);
    if (with_pairs) record.dxf_pairs.emplace();
    document.objects.insert(handle, record);
  };
  // This letter takes two bytes in UTF-8, so seventy of them are 140 bytes. A cut after sixty
  // bytes would leave thirty letters, while the expected text holds sixty.
  std::string accented;
  for (int i = 0; i < 70; ++i) accented += "\u00e9";
  std::string cut;
  for (int i = 0; i < 60; ++i) cut += "\u00e9";
  // Undecoded objects that all keep their DXF groups lose nothing: no notice.
  add(0x1FF, "KEPT", true);
  EXPECT_EQ(unpreserved_object_notice(document), std::nullopt);
  add(0x200, accented, false);
  add(0x201, "KEPT", true);
  add(0x202, "LOST", false);
  // LOST comes before the accented name because the order goes by bytes, and the first byte of the
  // accented letter is above the ASCII range.
  EXPECT_EQ(*unpreserved_object_notice(document),
            "DWG: 2 objects of types this bridge can't preserve were left out (LOST \u00d7 1, " + cut +
                " \u00d7 1); saving over the original file would lose them");
}

// ---------------------------------------------------------------------------
// Header fill-in

constexpr std::string_view kHeaderOpen = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
// Kept apart from the opening so that a test can put variables between the two. Added variables
// are expected right before this ENDSEC.
constexpr std::string_view kHeaderClose = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

// Builds a header section's worth of variables in which none is missing. The same group code 40
// and value 1.0 serve for all seven, even those otherwise written with 50 or 70, because presence
// is decided by the name and not by the group that follows.
std::string all_seven() {
  std::string text;
  for (const char* name : {"$ANGBASE", "$ANGDIR", "$FILLETRAD", "$CHAMFERA", "$CHAMFERB", "$ELEVATION", "$THICKNESS"}) {
    text += std::string("  9\r\n") + name + "\r\n 40\r\n1.0\r\n";
  }
  return text;
}

TEST(AddMissingHeaderVariables, AddsOnlyWhatTheSectionLacks) {
  CadDocument document;
  // The document holds radians and the DXF header takes degrees, so a quarter turn has to come out
  // as 90.
  document.header.angbase = M_PI / 2;
  document.header.angdir = -1;
  // A value that is not finite cannot be written as a DXF number, so $FILLETRAD is missing from
  // both expected texts below although the section lacks it.
  document.header.filletrad = std::nan("");
  document.header.chamfera = 0.5;
  document.header.chamferb = 0.75;
  // Large enough that a shortest-form number would use an exponent. The expected text spells out
  // all 21 digits.
  document.header.thickness = 1e20;

  const std::string full = std::string(kHeaderOpen) + all_seven() + std::string(kHeaderClose);
  // The values in the text differ from those in the document, so an unchanged result also shows
  // that existing variables are not overwritten.
  EXPECT_EQ(text_of(add_missing_header_variables(bytes_of(full), document)), full);

  // "$ANGBASEX" on a line does not count; a value line ending in "$CHAMFERB" does.
  const std::string partial = std::string(kHeaderOpen) + "  9\r\n$ANGBASEX\r\n 50\r\n0\r\n999\r\nsee $CHAMFERB\r\n" +
                              std::string(kHeaderClose);
  // The existing lines stay where they are and the additions follow them. $CHAMFERB is absent
  // because the comment line ending in that name counts as the variable being there. $ELEVATION
  // was not set above and is written as 0.
  const std::string expected = std::string(kHeaderOpen) + "  9\r\n$ANGBASEX\r\n 50\r\n0\r\n999\r\nsee $CHAMFERB\r\n" +
                               "  9\r\n$ANGBASE\r\n 50\r\n90\r\n  9\r\n$ANGDIR\r\n 70\r\n-1\r\n"
                               "  9\r\n$CHAMFERA\r\n 40\r\n0.5\r\n  9\r\n$ELEVATION\r\n 40\r\n0\r\n"
                               "  9\r\n$THICKNESS\r\n 40\r\n100000000000000000000\r\n" +
                               std::string(kHeaderClose);
  EXPECT_EQ(text_of(add_missing_header_variables(bytes_of(partial), document)), expected);

  // An empty section gets every variable with a finite value, each from its
  // own header field, in the table's order.
  const std::string empty = std::string(kHeaderOpen) + std::string(kHeaderClose);
  EXPECT_EQ(text_of(add_missing_header_variables(bytes_of(empty), document)),
            std::string(kHeaderOpen) +
                "  9\r\n$ANGBASE\r\n 50\r\n90\r\n  9\r\n$ANGDIR\r\n 70\r\n-1\r\n"
                "  9\r\n$CHAMFERA\r\n 40\r\n0.5\r\n  9\r\n$CHAMFERB\r\n 40\r\n0.75\r\n"
                "  9\r\n$ELEVATION\r\n 40\r\n0\r\n  9\r\n$THICKNESS\r\n 40\r\n100000000000000000000\r\n" +
                std::string(kHeaderClose));

  // Three inputs come back byte for byte: a text whose HEADER section is not at the very start, a
  // binary DXF marker, and a HEADER section with no ENDSEC to insert before. The zero byte is
  // appended as its own string because a literal would end at it.
  for (const std::string& other : {std::string("999\r\ncomment\r\n") + std::string(kHeaderOpen) + std::string(kHeaderClose),
                                  std::string("AutoCAD Binary DXF\r\n\x1a") + std::string(1, '\0'),
                                  std::string(kHeaderOpen) + "  9\r\n$ACADVER\r\n"}) {
    EXPECT_EQ(text_of(add_missing_header_variables(bytes_of(other), document)), other);
  }
}

// ---------------------------------------------------------------------------
// MTEXT rewrite

CadDocument document_with_mtext(std::uint64_t handle, std::string text) {
  CadDocument document;
  kestrand::MText mtext;
  mtext.common.handle = handle;
  mtext.text = std::move(text);
  document.entities.push_back(std::make_shared<kestrand::CadEntity>(std::move(mtext)));
  // From AC1021 on, text is written as UTF-8, so with this version no code page plays a part.
  // Tests about older drawings change the version afterwards.
  document.version = kestrand::DwgVersion::AC1024;
  return document;
}

// Runs the pass on text that is already written. The buffer is filled directly, without write_all,
// and the limit of 1 MiB is far above the test texts. The result is copied to out even when a
// failure is returned, so a caller must look at the return value first.
std::optional<std::string> rewrite(const CadDocument& document, std::string_view written, std::string& out) {
  CappedSink sink;
  sink.limit = 1 << 20;
  sink.buffer = bytes_of(written);
  auto failure = rewrite_mtext_text_groups(document, sink);
  out = text_of(sink.buffer);
  return failure;
}

TEST(RewriteMtextTextGroups, ReplacesTheTextGroupsOfEntitiesThatNeedIt) {
  // The text is made longer than one group can hold and gets a tab, so it needs both escaping and
  // splitting.
  std::string line(300, 'a');
  line[10] = '\t';
  const CadDocument document = document_with_mtext(0x2A, line);
  // Four entities share the digits 2A. The first matches and has its old groups 3 and 1 replaced.
  // TEXT is another entity type, "-2A" is no valid spelling of the handle, and in the last MTEXT
  // the text group follows a group 101, where the entity's own data has ended.
  const std::string written =
      "  0\r\nMTEXT\r\n  5\r\n2A\r\n  8\r\n0\r\n  3\r\nold\r\n  1\r\nold\r\n 50\r\n0.0\r\n"
      "  0\r\nTEXT\r\n  5\r\n2A\r\n  1\r\nkept\r\n  0\r\nMTEXT\r\n  5\r\n-2A\r\n  1\r\nkept too\r\n"
      "  0\r\nMTEXT\r\n  5\r\n2a\r\n101\r\nEmbedded Object\r\n  1\r\nafter 101\r\n";
  std::string out;
  ASSERT_FALSE(rewrite(document, written, out).has_value());
  // One tab becomes two characters, so the escaped text has 301 characters instead of 300.
  std::string escaped = line;
  escaped.replace(10, 1, "^I");
  // Groups are filled by characters before escaping, 125 at a time. The first contains the tab and
  // is therefore 126 long, the second is 125, and the remaining 50 go into the closing group 1.
  // The group 50 that followed the old text stays behind the new one.
  const std::string expected = "  0\r\nMTEXT\r\n  5\r\n2A\r\n  8\r\n0\r\n  3\r\n" + escaped.substr(0, 126) +
                               "\r\n  3\r\n" + escaped.substr(126, 125) + "\r\n  1\r\n" + escaped.substr(251) +
                               "\r\n 50\r\n0.0\r\n" + written.substr(written.find("  0\r\nTEXT"));
  EXPECT_EQ(out, expected);
}

TEST(RewriteMtextTextGroups, LeavesPlainTextsAndRefusesAHalfPair) {
  std::string out;
  const std::string written = "  0\r\nMTEXT\r\n  5\r\n1\r\n  1\r\nplain\r\n";
  // Nothing in this text needs an escape, so the written bytes must stay exactly as they are.
  EXPECT_FALSE(rewrite(document_with_mtext(1, "plain"), written, out).has_value());
  EXPECT_EQ(out, written);
  // A value line with nothing after it, and a last code line with no line end.
  for (const char* half : {"  0\r\nMTEXT\r\n  5\r\n", "  0\r\nMTEXT\r\n  5"}) {
    // A DXF pair is a code line and a value line. The document's text has a caret, so there is an
    // entity to rewrite, and the pass must report the broken pair instead of guessing where it
    // ends.
    EXPECT_EQ(rewrite(document_with_mtext(1, "a^b"), half, out),
              std::optional<std::string>("incomplete DWG bridge DXF pair"))
        << half;
  }
  std::string exact;
  // 124 letters and a caret are 125 characters, which just fill one group. Escaped they are 126
  // long, and still no group 3 may appear in front.
  ASSERT_FALSE(rewrite(document_with_mtext(1, std::string(124, 'x') + "^"), "  0\r\nMTEXT\r\n  5\r\n1\r\n  1\r\nx\r\n",
                       exact).has_value());
  EXPECT_EQ(exact, "  0\r\nMTEXT\r\n  5\r\n1\r\n  1\r\n" + std::string(124, 'x') + "^ \r\n");
}

TEST(RewriteMtextTextGroups, WritesTheDrawingsCodePageBeforeAc1021) {
  // The first two bytes are one accented letter in UTF-8. The caret is there to make the entity
  // need a rewrite; without it the written text would be left alone and the encoding would not
  // show.
  CadDocument document = document_with_mtext(1, "\xC3\xA9^");
  document.version = kestrand::DwgVersion::AC1018;
  document.header.dwgcodepage = "ANSI_1252";
  std::string out;
  ASSERT_FALSE(rewrite(document, "  0\r\nMTEXT\r\n  5\r\n1\r\n  1\r\nx\r\n", out).has_value());
  // The two UTF-8 bytes have become the single byte 0xE9, the same letter in code page 1252.
  EXPECT_EQ(out, "  0\r\nMTEXT\r\n  5\r\n1\r\n  1\r\n\xE9^ \r\n");

  // From AC1021 the text is UTF-8, whatever code page the drawing names.
  document.version = kestrand::DwgVersion::AC1021;
  ASSERT_FALSE(rewrite(document, "  0\r\nMTEXT\r\n  5\r\n1\r\n  1\r\nx\r\n", out).has_value());
  EXPECT_EQ(out, "  0\r\nMTEXT\r\n  5\r\n1\r\n  1\r\n\xC3\xA9^ \r\n");
}

// Tab, carriage return, line feed and caret each become their caret escape.
TEST(RewriteMtextTextGroups, EscapesEachControlCharacterWithACaret) {
  // A line break of two characters gives two escapes, one for each. A literal caret becomes a
  // caret and a space, so that it cannot be taken for the start of an escape.
  const std::pair<const char*, const char*> cases[] = {
      {"a\tb", "a^Ib"}, {"a\r\nb", "a^M^Jb"}, {"x^y", "x^ y"}, {"\r\t^", "^M^I^ "},
  };
  for (const auto& [text, escaped] : cases) {
    std::string out;
    ASSERT_FALSE(rewrite(document_with_mtext(1, text), "  0\r\nMTEXT\r\n  5\r\n1\r\n  1\r\nold\r\n", out)
                     .has_value());
    EXPECT_EQ(out, "  0\r\nMTEXT\r\n  5\r\n1\r\n  1\r\n" + std::string(escaped) + "\r\n") << escaped;
  }
}

// Handles with a plus sign or leading zeros name the same entity; an MTEXT
// without a handle group after a replaced one keeps its own text.
TEST(RewriteMtextTextGroups, MatchesHandleSpellingsAndForgetsTheEntityBefore) {
  const CadDocument document = document_with_mtext(0x2A, "a\tb");
  // The second entity has no group 5. If the match from the first were carried over, its text
  // would be replaced too, so the state has to be reset at each new entity. A plus sign without
  // digits is no handle and matches nothing.
  const std::string written =
      "  0\r\nMTEXT\r\n  5\r\n+2A\r\n  1\r\nold\r\n"
      "  0\r\nMTEXT\r\n  1\r\nno handle\r\n"
      "  0\r\nMTEXT\r\n  5\r\n0000000000000002a\r\n  1\r\nold\r\n"
      "  0\r\nMTEXT\r\n  5\r\n+\r\n  1\r\nplus alone\r\n";
  std::string out;
  ASSERT_FALSE(rewrite(document, written, out).has_value());
  EXPECT_EQ(out,
            "  0\r\nMTEXT\r\n  5\r\n+2A\r\n  1\r\na^Ib\r\n"
            "  0\r\nMTEXT\r\n  1\r\nno handle\r\n"
            "  0\r\nMTEXT\r\n  5\r\n0000000000000002a\r\n  1\r\na^Ib\r\n"
            "  0\r\nMTEXT\r\n  5\r\n+\r\n  1\r\nplus alone\r\n");
}

// ---------------------------------------------------------------------------
// Document fix-ups

TEST(SyncHeaderStyleNames, FollowsHandlesThatNameARecord) {
  CadDocument document;
  kestrand::DimStyleRecord dim;
  dim.name = "Arch";
  dim.handle = 0x27;
  ASSERT_TRUE(document.dim_styles.add(dim).ok());
  // The header holds both a handle and a name for the style. The handle wins when a record answers
  // to it; otherwise the name stays, as "Kept" does here.
  document.header.dimstyle_handle = 0x27;
  document.header.textstyle_handle = 0x99;  // names nothing
  document.header.textstyle = "Kept";
  sync_header_style_names(document);
  EXPECT_EQ(document.header.dimstyle, "Arch");
  EXPECT_EQ(document.header.textstyle, "Kept");

  // The text style name follows its own handle, not the dimension style's.
  kestrand::TextStyleRecord notes;
  notes.name = "Notes";
  notes.handle = 0x31;
  ASSERT_TRUE(document.text_styles.add(notes).ok());
  document.header.textstyle_handle = 0x31;
  // A second run picks up the record added since the first. The dimension style's handle has not
  // changed, so its name comes out the same.
  sync_header_style_names(document);
  EXPECT_EQ(document.header.textstyle, "Notes");
  EXPECT_EQ(document.header.dimstyle, "Arch");
}

// A merge range reads first row, first column, last row, last column, counted from zero with both
// ends included. {0, 0, 1, 2} therefore covers rows 0 to 1 and columns 0 to 2, six cells in all.
kestrand::TableEntity table(std::size_t rows, std::size_t columns, std::vector<kestrand::TableMergeRange> ranges) {
  kestrand::TableEntity t = kestrand::TableEntity::make({}, rows, columns);
  t.merged_ranges = std::move(ranges);
  return t;
}

// The entity at this index must be a table, since get_if returns null for another type. The
// reference points into the document and lasts as long as its entity does.
const kestrand::TableEntity& table_at(const CadDocument& document, std::size_t i) {
  return *document.entities[i]->get_if<kestrand::TableEntity>();
}

TEST(ApplyTableMerges, SpansTheAnchorAndMarksTheCoveredCells) {
  CadDocument document;
  // The plain case: 1 - 0 + 1 = 2 rows and 2 - 0 + 1 = 3 columns give the anchor its spans.
  document.entities.push_back(std::make_shared<kestrand::CadEntity>(table(3, 3, {{0, 0, 1, 2}})));
  // Reaches past the last row and column: cut at the edge, then one cell: skipped.
  document.entities.push_back(std::make_shared<kestrand::CadEntity>(table(2, 2, {{1, 1, 9, 9}})));
  kestrand::TableEntity spanned = table(2, 2, {{0, 0, 1, 1}});
  // The span sits in a cell other than the anchor of the range. One span anywhere is enough for
  // the whole table to be taken as merged already and left alone.
  spanned.rows[0].cells[1].column_span = 2;
  document.entities.push_back(std::make_shared<kestrand::CadEntity>(spanned));
  // A row span above 1 counts as a span already set, like a column span.
  kestrand::TableEntity row_spanned = table(2, 2, {{0, 0, 1, 1}});
  row_spanned.rows[1].cells[0].row_span = 2;
  document.entities.push_back(std::make_shared<kestrand::CadEntity>(row_spanned));
  // A table without columns gets nothing, although its rows hold cells.
  kestrand::TableEntity no_columns = table(2, 2, {{0, 0, 1, 1}});
  // The ranges are checked against the column list, not against the cells in the rows. With the
  // list empty no column is valid.
  no_columns.columns.clear();
  document.entities.push_back(std::make_shared<kestrand::CadEntity>(no_columns));
  apply_table_merges(document);

  const kestrand::TableEntity& first = table_at(document, 0);
  EXPECT_EQ(first.rows[0].cells[0].column_span, 3);
  EXPECT_EQ(first.rows[0].cells[0].row_span, 2);
  // The anchor is marked as merged like the cells it covers. What tells them apart is the span:
  // covered cells have 0 in both directions, the anchor 3 and 2.
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_TRUE(first.rows[r].cells[c].merged);
      if (r + c > 0) {
        EXPECT_EQ(first.rows[r].cells[c].column_span, 0);
        EXPECT_EQ(first.rows[r].cells[c].row_span, 0);
      }
    }
  }
  // Row 2 lies just below the range, so it shows that the last row of a range is not overrun.
  EXPECT_FALSE(first.rows[2].cells[0].merged);
  EXPECT_FALSE(table_at(document, 1).rows[1].cells[1].merged);
  EXPECT_FALSE(table_at(document, 2).rows[0].cells[0].merged);  // spans already set: untouched
  EXPECT_FALSE(table_at(document, 3).rows[0].cells[0].merged);
  EXPECT_EQ(table_at(document, 3).rows[0].cells[0].column_span, 1);
  EXPECT_FALSE(table_at(document, 4).rows[0].cells[0].merged);
  EXPECT_FALSE(table_at(document, 4).rows[1].cells[1].merged);
}

// Only the first rows × columns ranges of a table are looked at: in a 2 × 2
// table the fifth range is never applied, even when the four before it are
// single cells that are skipped.
TEST(ApplyTableMerges, LooksAtNoMoreRangesThanTheTableHasCells) {
  CadDocument document;
  document.entities.push_back(std::make_shared<kestrand::CadEntity>(
      table(2, 2, {{0, 0, 0, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 0, 1, 1}})));
  // Here the range over the whole table is the fourth, the last place still looked at in a table
  // of four cells, so it is applied and gives spans of 2 by 2.
  document.entities.push_back(std::make_shared<kestrand::CadEntity>(
      table(2, 2, {{0, 0, 0, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 0, 1, 1}})));
  apply_table_merges(document);
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t c = 0; c < 2; ++c) EXPECT_FALSE(table_at(document, 0).rows[r].cells[c].merged) << r << c;
  }
  EXPECT_EQ(table_at(document, 1).rows[0].cells[0].column_span, 2);
  EXPECT_EQ(table_at(document, 1).rows[0].cells[0].row_span, 2);
  EXPECT_TRUE(table_at(document, 1).rows[1].cells[1].merged);
}

TEST(ApplyTableMerges, SharesOneCellBudgetAcrossTables) {
  // The budget is 4,096 × 4,096 = 16,777,216 cells. The first range leaves 6,777,216 of it, too
  // few for another 10,000,000.
  CadDocument document;
  // Two ranges of 10,000,000 cells: the second no longer fits the budget.
  for (int i = 0; i < 2; ++i) {
    document.entities.push_back(std::make_shared<kestrand::CadEntity>(table(1, 1, {})));
  }
  // Only the first row holds a cell, so the test stays fast; the ranges still
  // count 10,000 × 1,000 cells each.
  kestrand::TableEntity& a = *document.entities[0]->get_if<kestrand::TableEntity>();
  kestrand::TableEntity& b = *document.entities[1]->get_if<kestrand::TableEntity>();
  a.rows.resize(10'000);
  a.columns.resize(1'000);
  // The last indexes are 9,999 and 999, one below the sizes, because both ends of a range are
  // included.
  a.merged_ranges = {{0, 0, 9'999, 999}};
  b.rows.resize(10'000);
  b.columns.resize(1'000);
  b.merged_ranges = {{0, 0, 9'999, 999}};
  // Most cells of the range do not exist, so the pass has to check each row's real cell count
  // before it marks anything.
  a.rows[0].cells.resize(1);
  b.rows[0].cells.resize(1);
  apply_table_merges(document);
  // The span is 1,000 although the row holds a single cell: it comes from the range and the column
  // list, not from the cells present.
  EXPECT_EQ(table_at(document, 0).rows[0].cells[0].column_span, 1000);
  // A range that does not fit is dropped whole. It is not cut down to what is left of the budget.
  EXPECT_FALSE(table_at(document, 1).rows[0].cells[0].merged);

  // A range of exactly the whole budget (4,096 × 4,096 cells) is applied;
  // after it not even a range of two cells fits.
  CadDocument whole;
  for (int i = 0; i < 2; ++i) whole.entities.push_back(std::make_shared<kestrand::CadEntity>(table(1, 1, {})));
  kestrand::TableEntity& big = *whole.entities[0]->get_if<kestrand::TableEntity>();
  big.rows.resize(4'096);
  big.columns.resize(4'096);
  big.rows[0].cells.resize(1);
  big.merged_ranges = {{0, 0, 4'095, 4'095}};
  kestrand::TableEntity& small = *whole.entities[1]->get_if<kestrand::TableEntity>();
  small.columns.resize(2);
  small.rows[0].cells.resize(2);
  small.merged_ranges = {{0, 0, 0, 1}};
  apply_table_merges(whole);
  EXPECT_EQ(table_at(whole, 0).rows[0].cells[0].column_span, 4'096);
  EXPECT_EQ(table_at(whole, 0).rows[0].cells[0].row_span, 4'096);
  EXPECT_FALSE(table_at(whole, 1).rows[0].cells[0].merged);
}

TEST(ApplyTableCellTextHeights, TakesTheContentFormatsHeight) {
  // The cell starts with a height of 7.0, so 7.0 as the expected height means that the cell was
  // left alone. The extended flags stand last with a default so that the rows that do not need
  // them can leave them out.
  struct Case {
    const char* name;
    std::uint8_t cell_type;
    std::uint32_t format_flags;
    double format_height;
    std::int32_t own_flags;
    double expected;
    std::uint8_t expected_type;
    std::int32_t own_extended_flags = 0;
  };
  // Bit 0x80 marks a height override in all three flag words. If the cell has it in either of its
  // own words, nothing changes. Otherwise a positive format height with its bit set is taken.
  // Without one, a text cell falls back to 0.0 and a block cell keeps 7.0. In the last row 0x7F
  // and 0x100 are the neighbouring bits, which must not be mistaken for it.
  const Case cases[] = {
      {"text cell with override", 1, 0x80, 0.25, 0, 0.25, 1},
      {"negative height", 1, 0x80, -1.0, 0, 0.0, 1},
      {"NaN height", 1, 0x80, std::nan(""), 0, 0.0, 1},
      {"own override keeps", 1, 0x80, -1.0, 0x80, 7.0, 1},
      {"no override bit", 1, 0x00, 0.25, 0, 0.0, 1},
      {"block cell keeps its block", 2, 0x80, 0.25, 0, 0.25, 2},
      {"block cell without format", 2, 0x00, 0.25, 0, 7.0, 2},
      // A height of 0 is no override: the block cell stays as it was.
      {"block cell, format height 0", 2, 0x80, 0.0, 0, 7.0, 2},
      {"text cell, format height 0", 1, 0x80, 0.0, 0, 0.0, 1},
      {"own extended override keeps", 1, 0x00, 0.25, 0, 7.0, 1, 0x80},
      {"other own bits do not keep", 1, 0x00, 0.25, 0x7F, 0.0, 1, 0x100},
  };
  for (const Case& c : cases) {
    CadDocument document;
    kestrand::TableEntity t = table(1, 1, {});
    kestrand::TableCell& cell = t.rows[0].cells[0];
    cell.cell_type = c.cell_type;
    cell.text_height = 7.0;
    cell.override_flags = c.own_flags;
    cell.extended_override_flags = c.own_extended_flags;
    kestrand::CellContent content;
    content.format_override_flags = c.format_flags;
    content.text_height = c.format_height;
    cell.contents.push_back(content);
    document.entities.push_back(std::make_shared<kestrand::CadEntity>(t));
    apply_table_cell_text_heights(document);
    const kestrand::TableCell& after = table_at(document, 0).rows[0].cells[0];
    // An exact comparison works because the height is copied and not computed. It would also catch
    // a NaN that slipped through, since NaN equals nothing.
    EXPECT_EQ(after.text_height, c.expected) << c.name;
    EXPECT_EQ(after.cell_type, c.expected_type) << c.name;
  }
}

TEST(FillTableStyleSuppressionFlags, OnlyFromAc1024On) {
  for (const auto version : {kestrand::DwgVersion::AC1018, kestrand::DwgVersion::AC1024}) {
    CadDocument document;
    document.version = version;
    kestrand::CadTableStyle style = kestrand::CadTableStyle::make("Standard");
    style.common.handle = 0x40;
    // The value 3 sets both switch bits, so each of the two fields would change if the older
    // version were processed too.
    style.flags = 3;
    document.objects.insert(0x40, style);
    fill_table_style_suppression_flags(document);
    const auto* after = document.objects.find_as<kestrand::CadTableStyle>(0x40);
    // For AC1018 both fields must keep the false they started with, although the bits are set.
    const bool set = version == kestrand::DwgVersion::AC1024;
    EXPECT_EQ(after->suppress_title, set);
    EXPECT_EQ(after->suppress_header, set);
  }
  // Bit 0 is the title's switch, bit 1 the column heading's; other bits are neither.
  const std::tuple<std::int16_t, bool, bool> flags[] = {{1, true, false}, {2, false, true}, {4, false, false}};
  for (const auto& [word, title, header] : flags) {
    CadDocument document;
    document.version = kestrand::DwgVersion::AC1032;
    kestrand::CadTableStyle style = kestrand::CadTableStyle::make("Standard");
    style.common.handle = 0x40;
    style.flags = word;
    // Both fields start as the opposite of what is expected, so the pass has to write them in both
    // directions. With the word 4 it must clear two fields that were true.
    style.suppress_title = !title;
    style.suppress_header = !header;
    document.objects.insert(0x40, style);
    fill_table_style_suppression_flags(document);
    const auto* after = document.objects.find_as<kestrand::CadTableStyle>(0x40);
    EXPECT_EQ(after->suppress_title, title) << word;
    EXPECT_EQ(after->suppress_header, header) << word;
  }
}

// Kind 0 is a definition and kind 1 a component; another kind is neither. A definition gets the
// first handle as its own component, or 0 when the list is empty, and the rest of the list is
// dropped. Other kinds keep the whole list as references.
kestrand::LinetypeStyleObject line_style(std::uint64_t handle, std::uint8_t sub_kind, std::vector<std::uint64_t> refs) {
  kestrand::LinetypeStyleObject style;
  style.common.handle = handle;
  style.sub_kind = sub_kind;
  if (sub_kind == 0) {
    style.definition_handle = refs.empty() ? 0 : refs.front();
  } else {
    style.references = std::move(refs);
  }
  return style;
}

TEST(PurgeOrphanLineStyleComponents, RemovesWhatNoDefinitionReaches) {
  CadDocument document;
  // The definition 0x10 names 0x20, which refers to 0x21, so the search has to go on from
  // component to component. Nothing leads to 0x30.
  document.objects.insert(0x10, line_style(0x10, 0, {0x20}));
  document.objects.insert(0x20, line_style(0x20, 1, {0x21}));
  document.objects.insert(0x21, line_style(0x21, 1, {}));  // reached through 0x20
  document.objects.insert(0x30, line_style(0x30, 1, {}));
  kestrand::Dictionary dictionary;
  dictionary.common.handle = 0x5;
  // Being listed in a dictionary does not count as being used. The entry for 0x30 has to go
  // together with the object, or the dictionary would name a handle that no longer exists.
  dictionary.entries = {{"orphan", 0x30}, {"used", 0x20}};
  document.objects.insert(0x5, dictionary);
  // The read's side data of a removed component goes with it.
  document.object_side_table[0x30] = {};
  document.object_side_table[0x20] = {};
  EXPECT_EQ(purge_orphan_line_style_components(document),
            std::optional<std::string>(
                "DWG: 1 DGN line style component that no line style definition uses was left out"));
  EXPECT_FALSE(document.objects.contains(0x30));
  EXPECT_TRUE(document.objects.contains(0x21));
  EXPECT_FALSE(document.object_side_table.contains(0x30));
  EXPECT_TRUE(document.object_side_table.contains(0x20));
  const auto* after = document.objects.find_as<kestrand::Dictionary>(0x5);
  ASSERT_EQ(after->entries.size(), 1u);
  EXPECT_EQ(after->entries[0].name, "used");

  CadDocument three;
  // With no definition in the document nothing can be reached, so the three components go, and the
  // notice changes to the plural.
  for (std::uint64_t h : {0x40, 0x41, 0x42}) three.objects.insert(h, line_style(h, 1, {}));
  EXPECT_EQ(purge_orphan_line_style_components(three),
            std::optional<std::string>(
                "DWG: 3 DGN line style components that no line style definition uses were left out"));
  // A second run finds nothing left to remove and returns no notice.
  EXPECT_FALSE(purge_orphan_line_style_components(three).has_value());

  // Line-style objects that are neither definitions nor components take no
  // part: they are never removed, and they reach nothing.
  CadDocument named;
  named.objects.insert(0x50, line_style(0x50, 2, {}));
  named.objects.insert(0x51, line_style(0x51, 2, {}));
  // 0x51 refers to the component 0x52, but the search starts from definitions alone, so this
  // reference does not save it.
  named.objects.find_mut_as<kestrand::LinetypeStyleObject>(0x51)->references = {0x52};
  named.objects.insert(0x52, line_style(0x52, 1, {}));
  EXPECT_EQ(purge_orphan_line_style_components(named),
            std::optional<std::string>(
                "DWG: 1 DGN line style component that no line style definition uses was left out"));
  EXPECT_TRUE(named.objects.contains(0x50));
  EXPECT_TRUE(named.objects.contains(0x51));
  EXPECT_FALSE(named.objects.contains(0x52));

  // A definition without its own component handle names the first of its references.
  CadDocument listed;
  kestrand::LinetypeStyleObject definition = line_style(0x60, 0, {});
  // The helper was given no handles, so the definition's own component handle is 0. That is what
  // makes the search fall back to the reference list.
  definition.references = {0x61};
  listed.objects.insert(0x60, definition);
  listed.objects.insert(0x61, line_style(0x61, 1, {}));
  EXPECT_FALSE(purge_orphan_line_style_components(listed).has_value());
  EXPECT_TRUE(listed.objects.contains(0x61));

  // A definition with its own component handle starts from that one only,
  // even when it also lists references.
  CadDocument both;
  kestrand::LinetypeStyleObject named_definition = line_style(0x70, 0, {0x71});
  // 0x72 appears in this list alone. Because the definition has its own handle 0x71, the list is
  // not read and 0x72 is an orphan.
  named_definition.references = {0x72};
  both.objects.insert(0x70, named_definition);
  both.objects.insert(0x71, line_style(0x71, 1, {}));
  both.objects.insert(0x72, line_style(0x72, 1, {}));
  EXPECT_EQ(purge_orphan_line_style_components(both),
            std::optional<std::string>(
                "DWG: 1 DGN line style component that no line style definition uses was left out"));
  EXPECT_TRUE(both.objects.contains(0x71));
  EXPECT_FALSE(both.objects.contains(0x72));
}

// ---------------------------------------------------------------------------
// Proxy records

kestrand::ProxyObject proxy(std::uint64_t handle, std::int32_t class_number) {
  kestrand::ProxyObject object;
  object.common.handle = handle;
  object.class_number = class_number;
  return object;
}

TEST(RemapProxyObjectClasses, RenumbersResolvableClassesAndLeavesOutTheRest) {
  CadDocument document;
  ClassNumberMap map;
  // An entry pairs a flag with the new number. The number counts only when the flag is true, so
  // the 505 below must not be used. A class that is not in the map at all is treated like an
  // ambiguous one.
  map[510] = {true, 503};
  map[600] = {false, 505};  // ambiguous
  // Ten proxies name class 999, which the map does not know. They outnumber the detail lines that
  // may be given and so bring the cap into play.
  for (std::uint64_t h = 1; h <= 10; ++h) document.objects.insert(0x100 + h, proxy(0x100 + h, 999));
  document.objects.insert(0x50, proxy(0x50, 510));
  document.objects.insert(0x51, proxy(0x51, 600));
  kestrand::Dictionary other;
  other.common.handle = 0x60;
  document.objects.insert(0x60, other);
  std::uint64_t left_out = 0;
  std::vector<std::string> notices;
  remap_proxy_object_classes(document.objects, map, left_out, notices);
  const kestrand::ProxyObject* kept = document.objects.find_as<kestrand::ProxyObject>(0x50);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->class_number, 503);
  EXPECT_FALSE(document.objects.contains(0x51));
  EXPECT_TRUE(document.objects.contains(0x60));
  // One ambiguous and ten unknown classes make 11. The counter covers every removed object, while
  // the details stop at six, for 0x51 and 0x101 to 0x105.
  EXPECT_EQ(left_out, 11u);
  ASSERT_EQ(notices.size(), 6u);
  // Examples come in handle order.
  EXPECT_EQ(notices[0], "DWG: proxy object 0x51 left out: proxy names missing or ambiguous application class 600");
  EXPECT_EQ(notices[1], "DWG: proxy object 0x101 left out: proxy names missing or ambiguous application class 999");

  // The counter starts at its maximum and one object is removed. It has to stay there, because
  // wrapping round would report 0 losses.
  std::uint64_t full = UINT64_MAX;
  CadDocument one;
  one.objects.insert(7, proxy(7, 1));
  remap_proxy_object_classes(one.objects, {}, full, notices);
  EXPECT_EQ(full, UINT64_MAX);
}

TEST(RemapProxyObjectClasses, LeavesOtherObjectsAndTheCallersListsAlone) {
  // No proxy object: nothing changes, not even the counter or the lines
  // already listed.
  CadDocument plain;
  kestrand::Dictionary dictionary;
  dictionary.common.handle = 0x60;
  plain.objects.insert(0x60, dictionary);
  // Both lists start with something in them to show that the function adds to what the caller
  // passes in and does not reset it.
  std::uint64_t left_out = 4;
  std::vector<std::string> notices = {"earlier"};
  remap_proxy_object_classes(plain.objects, {{510, {true, 503}}}, left_out, notices);
  EXPECT_EQ(plain.objects.size(), 1u);
  EXPECT_TRUE(plain.objects.contains(0x60));
  EXPECT_EQ(left_out, 4u);
  EXPECT_EQ(notices, std::vector<std::string>{"earlier"});

  // A negative class number is named with its sign; with an empty map every
  // proxy object goes.
  CadDocument negative;
  negative.objects.insert(0x9, proxy(0x9, -3));
  negative.objects.insert(0xA, proxy(0xA, 500));
  remap_proxy_object_classes(negative.objects, {}, left_out, notices);
  EXPECT_EQ(negative.objects.size(), 0u);
  // The 4 from before plus the two objects removed here.
  EXPECT_EQ(left_out, 6u);
  const std::vector<std::string> expected = {
      "earlier",
      "DWG: proxy object 0x9 left out: proxy names missing or ambiguous application class -3",
      "DWG: proxy object 0xA left out: proxy names missing or ambiguous application class 500",
  };
  EXPECT_EQ(notices, expected);
}

TEST(ConvertProxyRecords, NumbersClassesByTheirPositionInTheList) {
  CadDocument document;
  document.version = kestrand::DwgVersion::AC1018;
  // The new number is 500 plus the position in this list, counted from zero. 510 stands at
  // position 3 and becomes 503. 509 stands at positions 2 and 4, so a record that names it cannot
  // be matched to one class.
  for (std::int16_t number : {507, 508, 509, 510, 509}) {
    kestrand::DxfClass c;
    c.dxf_name = "APP" + std::to_string(number);
    c.class_number = number;
    document.classes.push_class(c);
  }
  document.objects.insert(0x20, proxy(0x20, 510));
  document.objects.insert(0x21, proxy(0x21, 509));
  const std::vector<std::string> notices = convert_proxy_records(document);
  const kestrand::ProxyObject* kept = document.objects.find_as<kestrand::ProxyObject>(0x20);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->class_number, 503);
  EXPECT_FALSE(document.objects.contains(0x21));
  // The summary with its two counts comes first, followed by one detail line for the object that
  // was dropped.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], "DWG: partial read; application proxy records left out (entities: 0, objects: 1)");

  CadDocument r12;
  r12.version = kestrand::DwgVersion::AC1009;
  // The document has no classes, so in a later version this proxy would be dropped. That it
  // survives shows that the AC1009 file is skipped altogether.
  r12.objects.insert(0x21, proxy(0x21, 509));
  EXPECT_TRUE(convert_proxy_records(r12).empty());
  EXPECT_TRUE(r12.objects.contains(0x21));

  // Read from an AC1009 file but set to a later header version: the file's
  // version rules, so nothing changes either.
  CadDocument from_r12;
  from_r12.version = kestrand::DwgVersion::AC1032;
  from_r12.source_version = static_cast<std::uint8_t>(kestrand::DwgVersion::AC1009);
  from_r12.objects.insert(0x21, proxy(0x21, 509));
  EXPECT_TRUE(convert_proxy_records(from_r12).empty());
  EXPECT_TRUE(from_r12.objects.contains(0x21));
}

}  // namespace
}  // namespace vorn::dwg

namespace vorn::dwg {
namespace {

// The type number is what the file's record carried; from 500 on it marks an application class.
// The record bytes are a small filler, so a test about an entity without data has to reset them.
kestrand::UnknownEntity application_entity(std::uint64_t handle, std::string dxf_name, std::int16_t type) {
  kestrand::UnknownEntity entity;
  entity.common.handle = handle;
  entity.dxf_name = std::move(dxf_name);
  entity.dwg_object_type = type;
  entity.raw_dwg_record = std::vector<std::uint8_t>{1, 2, 3};
  return entity;
}

TEST(ConvertProxyRecords, ApplicationEntitiesTakeTheirClassPosition) {
  kestrand::CadDocument document;
  document.version = kestrand::DwgVersion::AC1027;
  const auto add_class = [&](std::string name, std::int16_t number) {
    kestrand::DxfClass c;
    c.dxf_name = name;
    c.cpp_class_name = "Cpp" + name;
    c.class_number = number;
    c.is_an_entity = true;
    document.classes.push_class(c);
  };
  // The positions are 0 for WALL and 1 and 2 for DOOR. WALL therefore becomes class 500, whatever
  // its number 512 in the file.
  add_class("WALL", 512);
  add_class("DOOR", 520);
  add_class("DOOR", 521);  // the same name twice: ambiguous
  document.push_entity(application_entity(0x30, "WALL", 512));
  // The class number 520 is unique, but the name DOOR is held by two classes. That alone makes the
  // match ambiguous and drops the entity.
  document.push_entity(application_entity(0x31, "DOOR", 520));
  document.push_entity(application_entity(0x32, "GHOST", 600));
  // Neither record bytes nor graphics: a proxy entity all the same, with no data.
  kestrand::UnknownEntity empty = application_entity(0x33, "WALL", 512);
  empty.raw_dwg_record.reset();
  document.push_entity(empty);

  const std::vector<std::string> notices = convert_proxy_records(document);
  // The entity stays in the document under its old handle; what changes is its kind.
  ASSERT_NE(document.entity(0x30), nullptr);
  // Now a proxy entity that names its class by its position.
  const auto* converted = document.entity(0x30)->get_if<kestrand::ExtendedEntity>();
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(std::get<kestrand::ExtendedProxyEntity>(converted->payload).application_class_id, 500);
  EXPECT_EQ(document.entity(0x31), nullptr);
  EXPECT_EQ(document.entity(0x32), nullptr);
  ASSERT_NE(document.entity(0x33), nullptr);
  const auto* bare = document.entity(0x33)->get_if<kestrand::ExtendedEntity>();
  ASSERT_NE(bare, nullptr);
  const auto& bare_proxy = std::get<kestrand::ExtendedProxyEntity>(bare->payload);
  EXPECT_EQ(bare_proxy.application_class_id, 500);
  EXPECT_EQ(bare_proxy.entity_data.total_bits, 0u);
  EXPECT_TRUE(bare_proxy.string_data.chunks.empty());
  // The brackets hold the C++ class name taken from the class list. GHOST has no entry there, so
  // they stay empty.
  const std::vector<std::string> expected = {
      "DWG: partial read; application proxy records left out (entities: 2, objects: 0)",
      "DWG: proxy entity 0x31 left out: missing or ambiguous application CLASS for DOOR (CppDOOR)",
      "DWG: proxy entity 0x32 left out: missing or ambiguous application CLASS for GHOST ()",
  };
  EXPECT_EQ(notices, expected);
}

// A class at position 32268 or later cannot be matched; names in the message
// show their first 80 characters; ten left-out entities give the summary with
// their count and only six detail notices.
TEST(ConvertProxyRecords, LateClassesLongNamesAndTheNoticeCap) {
  kestrand::CadDocument document;
  document.version = kestrand::DwgVersion::AC1018;
  // The fillers take positions 0 to 32267, which puts the next class at 32268. 500 + 32268 = 32768
  // is one more than a signed 16-bit number can hold.
  for (int i = 0; i < 32268; ++i) {
    kestrand::DxfClass filler;
    filler.dxf_name = "F" + std::to_string(i);
    filler.class_number = 400;
    document.classes.push_class(filler);
  }
  kestrand::DxfClass late;
  late.dxf_name = "LATE";
  late.cpp_class_name = "CppLATE";
  late.class_number = 700;
  late.is_an_entity = true;
  document.classes.push_class(late);
  // The handle is given in decimal and printed in capital hexadecimal: 753 = 2 × 256 + 15 × 16 +
  // 1, which is 0x2F1.
  document.push_entity(application_entity(753, "LATE", 700));
  const std::string long_name(100, 'x');
  document.push_entity(application_entity(0x61, long_name, 601));
  for (std::uint64_t h = 0x70; h < 0x78; ++h) document.push_entity(application_entity(h, "GHOST", 602));

  const std::vector<std::string> notices = convert_proxy_records(document);
  // One summary and six details. The details go to LATE, the long name and the first four GHOST
  // entities, so the last one names 0x73.
  ASSERT_EQ(notices.size(), 7u);
  EXPECT_EQ(notices[0], "DWG: partial read; application proxy records left out (entities: 10, objects: 0)");
  EXPECT_EQ(notices[1], "DWG: proxy entity 0x2F1 left out: missing or ambiguous application CLASS for LATE (CppLATE)");
  EXPECT_EQ(notices[2], "DWG: proxy entity 0x61 left out: missing or ambiguous application CLASS for " +
                            std::string(80, 'x') + " ()");
  EXPECT_EQ(notices[6], "DWG: proxy entity 0x73 left out: missing or ambiguous application CLASS for GHOST ()");
  EXPECT_EQ(document.entity(753), nullptr);
  // An entity past the cap is removed like the others, though no line names it; the summary's
  // count of 10 is the one trace of it.
  EXPECT_EQ(document.entity(0x77), nullptr);
}

// Entities are taken in entity-list order, not by handle; an application
// entity with decoded properties stays as it is, and is counted when it also
// kept record data; one with proxy graphics and no record becomes a proxy
// entity whose graphics stay in its common data.
TEST(ConvertProxyRecords, ListOrderAndEntitiesWithDecodedProperties) {
  kestrand::CadDocument document;
  document.version = kestrand::DwgVersion::AC1018;
  kestrand::DxfClass wall;
  wall.dxf_name = "WALL";
  wall.cpp_class_name = "CppWALL";
  wall.class_number = 512;
  wall.is_an_entity = true;
  document.classes.push_class(wall);
  // The higher handle goes in first, so the order of the two notices tells list order from handle
  // order.
  document.push_entity(application_entity(0x45, "GHOST", 600));
  document.push_entity(application_entity(0x41, "SPOOK", 601));
  const std::vector<std::pair<std::int32_t, std::string>> pairs = {{1, "decoded"}};
  kestrand::UnknownEntity decoded = application_entity(0x50, "WALL", 512);
  decoded.raw_pairs = pairs;
  document.push_entity(decoded);
  kestrand::UnknownEntity decoded_only = application_entity(0x51, "WALL", 512);
  decoded_only.raw_pairs = pairs;
  // Without record data this entity loses nothing by keeping its decoded properties. That is why
  // the last notice counts one entity and not two.
  decoded_only.raw_dwg_record.reset();
  document.push_entity(decoded_only);
  kestrand::UnknownEntity drawn = application_entity(0x52, "WALL", 512);
  drawn.raw_dwg_record.reset();
  drawn.common.set_proxy_graphics(std::vector<std::uint8_t>{9, 8, 7});
  document.push_entity(drawn);

  const std::vector<std::string> notices = convert_proxy_records(document);
  // The summary counts the two entities that were removed. The one that stays but loses its other
  // data gets a line of its own at the end.
  const std::vector<std::string> expected = {
      "DWG: partial read; application proxy records left out (entities: 2, objects: 0)",
      "DWG: proxy entity 0x45 left out: missing or ambiguous application CLASS for GHOST ()",
      "DWG: proxy entity 0x41 left out: missing or ambiguous application CLASS for SPOOK ()",
      "DWG: 1 registered entities with decoded properties keep them, without their other data; saving over "
      "the original file would lose it",
  };
  EXPECT_EQ(notices, expected);
  for (const std::uint64_t handle : {0x50, 0x51}) {
    ASSERT_NE(document.entity(handle), nullptr) << handle;
    const auto* kept = document.entity(handle)->get_if<kestrand::UnknownEntity>();
    ASSERT_NE(kept, nullptr) << handle;
    EXPECT_EQ(kept->raw_pairs, pairs) << handle;
  }
  ASSERT_NE(document.entity(0x52), nullptr);
  const auto* converted = document.entity(0x52)->get_if<kestrand::ExtendedEntity>();
  ASSERT_NE(converted, nullptr);
  // The graphics are not moved into the entity data, which stays at zero bits. They are found in
  // the common data, where they were before.
  EXPECT_EQ(std::get<kestrand::ExtendedProxyEntity>(converted->payload).entity_data.total_bits, 0u);
  EXPECT_EQ(converted->common.proxy_graphics(), (std::optional<std::vector<std::uint8_t>>{{9, 8, 7}}));
}

// Proxy entities name their class by its position in the class list and keep
// every other field; a class number held by two classes, or by none, leaves
// the entity out. Entities are reported in entity-list order, objects after
// them. A document of unknown version is not touched.
TEST(ConvertProxyRecords, ProxyEntitiesTakeTheirClassPositionInListOrder) {
  const auto proxy_entity = [](std::uint64_t handle, std::int32_t class_id) {
    kestrand::ExtendedProxyEntity proxy;
    proxy.application_class_id = class_id;
    proxy.drawing_version = 27;
    // Ten bits take up two bytes. The bit count must be carried over as it is, since working it
    // out again from the bytes would give 16.
    proxy.entity_data.chunks = {kestrand::BinaryChunk{0, 0, 10, {0xAB, 0xC0}}};
    proxy.entity_data.total_bits = 10;
    kestrand::ExtendedEntity entity;
    entity.common.handle = handle;
    entity.payload = proxy;
    return kestrand::CadEntity(entity);
  };
  // Returns -1 when the entity is gone or is not of the extended kind, so a wrong result fails the
  // comparison and does not crash the test.
  const auto class_id_of = [](const CadDocument& document, std::uint64_t handle) {
    const kestrand::CadEntity* entity = document.entity(handle);
    const auto* extended = entity != nullptr ? entity->get_if<kestrand::ExtendedEntity>() : nullptr;
    return extended != nullptr ? std::get<kestrand::ExtendedProxyEntity>(extended->payload).application_class_id
                               : -1;
  };
  CadDocument document;
  document.version = kestrand::DwgVersion::AC1024;
  // The positions are 0 for 510, 2 for 512 and 3 for 513, while 511 stands at 1 and 4. So 513
  // becomes 503, 510 becomes 500, and 511 is ambiguous for entities and objects alike.
  for (std::int16_t number : {510, 511, 512, 513, 511}) {
    kestrand::DxfClass c;
    c.dxf_name = "APP" + std::to_string(number);
    c.class_number = number;
    c.is_an_entity = true;
    document.classes.push_class(c);
  }
  document.push_entity(proxy_entity(0x90, 513));
  document.push_entity(proxy_entity(0x85, 999));
  document.push_entity(proxy_entity(0x80, 511));
  document.push_entity(proxy_entity(0x88, 510));
  document.objects.insert(0x20, proxy(0x20, 511));

  const std::vector<std::string> notices = convert_proxy_records(document);
  EXPECT_EQ(class_id_of(document, 0x90), 503);
  EXPECT_EQ(class_id_of(document, 0x88), 500);
  const auto& kept = std::get<kestrand::ExtendedProxyEntity>(
      document.entity(0x90)->get_if<kestrand::ExtendedEntity>()->payload);
  EXPECT_EQ(kept.drawing_version, 27);
  EXPECT_EQ(kept.entity_data.total_bits, 10u);
  EXPECT_EQ(document.entity(0x85), nullptr);
  EXPECT_EQ(document.entity(0x80), nullptr);
  EXPECT_FALSE(document.objects.contains(0x20));
  const std::vector<std::string> expected = {
      "DWG: partial read; application proxy records left out (entities: 2, objects: 1)",
      "DWG: proxy entity 0x85 left out: proxy names missing or ambiguous application class 999",
      "DWG: proxy entity 0x80 left out: proxy names missing or ambiguous application class 511",
      "DWG: proxy object 0x20 left out: proxy names missing or ambiguous application class 511",
  };
  EXPECT_EQ(notices, expected);

  CadDocument unknown;
  unknown.version = kestrand::DwgVersion::Unknown;
  // The class list is the same as above, in which 511 is ambiguous. In a known version entity 0x80
  // would be dropped and 0x90 renumbered; here both must keep their numbers.
  unknown.classes = document.classes;
  unknown.push_entity(proxy_entity(0x80, 511));
  unknown.push_entity(proxy_entity(0x90, 513));
  EXPECT_TRUE(convert_proxy_records(unknown).empty());
  EXPECT_EQ(class_id_of(unknown, 0x80), 511);
  EXPECT_EQ(class_id_of(unknown, 0x90), 513);
}

// A converted application entity carries the drawing's version code and
// maintenance release; an undecoded entity of a built-in type (below 500) is
// no application record: it stays as it is and is not reported. The version
// is that of the file the drawing was read from; the header's version counts
// only when no source version is recorded.
TEST(ConvertProxyRecords, ConvertedEntitiesCarryTheDrawingFormat) {
  struct Case {
    kestrand::DwgVersion version;
    std::optional<kestrand::DwgVersion> source;
    std::int32_t code;
  };
  // The last two rows give the header a later version than the source. Their codes, 23 and 25,
  // match those that the source versions get on their own in the first two rows.
  const Case cases[] = {{kestrand::DwgVersion::AC1015, std::nullopt, 23},
                        {kestrand::DwgVersion::AC1018, std::nullopt, 25},
                        {kestrand::DwgVersion::AC1032, std::nullopt, 33},
                        {kestrand::DwgVersion::AC1032, kestrand::DwgVersion::AC1015, 23},
                        {kestrand::DwgVersion::AC1024, kestrand::DwgVersion::AC1018, 25}};
  for (const auto& [version, source, code] : cases) {
    CadDocument document;
    document.version = version;
    if (source) document.source_version = static_cast<std::uint8_t>(*source);
    document.maintenance_version = 6;
    kestrand::DxfClass wall;
    wall.dxf_name = "WALL";
    wall.cpp_class_name = "CppWALL";
    wall.class_number = 512;
    wall.is_an_entity = true;
    document.classes.push_class(wall);
    document.push_entity(application_entity(0x30, "WALL", 512));
    // The name matches the WALL class, but type 40 is below 500, and it is the type that decides.
    // The entity must not be converted just because a class of that name exists.
    kestrand::UnknownEntity built_in = application_entity(0x31, "WALL", 40);
    built_in.raw_dwg_record.reset();
    document.push_entity(built_in);

    EXPECT_TRUE(convert_proxy_records(document).empty()) << code;
    ASSERT_NE(document.entity(0x30), nullptr);
    const auto* extended = document.entity(0x30)->get_if<kestrand::ExtendedEntity>();
    ASSERT_NE(extended, nullptr);
    const auto& proxy_entity = std::get<kestrand::ExtendedProxyEntity>(extended->payload);
    EXPECT_EQ(proxy_entity.drawing_version, code);
    EXPECT_EQ(proxy_entity.maintenance_version, 6);
    // This number is the same for the three file versions tried here. The link to the
    // application's class is in application_class_id, which is 500 + position 0.
    EXPECT_EQ(proxy_entity.class_id, 498);
    EXPECT_EQ(proxy_entity.application_class_id, 500);
    ASSERT_NE(document.entity(0x31), nullptr);
    EXPECT_NE(document.entity(0x31)->get_if<kestrand::UnknownEntity>(), nullptr);
  }
}

// Class numbers resolve only at positions below 32268: the class at position
// 32267 becomes 32767, the one at position 32268 resolves to nothing.
TEST(ConvertProxyRecords, ClassNumbersResolveOnlyBelowPosition32268) {
  CadDocument document;
  document.version = kestrand::DwgVersion::AC1018;
  // One filler fewer than in the test of late classes: they take positions 0 to 32266, so class
  // 699 lands on 32267 and class 700 on 32268.
  for (int i = 0; i < 32267; ++i) {
    kestrand::DxfClass filler;
    filler.dxf_name = "F" + std::to_string(i);
    filler.class_number = 400;
    document.classes.push_class(filler);
  }
  for (const std::int16_t number : {699, 700}) {
    kestrand::DxfClass c;
    c.dxf_name = "APP" + std::to_string(number);
    c.class_number = number;
    document.classes.push_class(c);
  }
  document.objects.insert(0x20, proxy(0x20, 699));
  document.objects.insert(0x21, proxy(0x21, 700));
  const std::vector<std::string> notices = convert_proxy_records(document);
  const kestrand::ProxyObject* last = document.objects.find_as<kestrand::ProxyObject>(0x20);
  ASSERT_NE(last, nullptr);
  // 500 + 32267 = 32767, the largest signed 16-bit number, so the last usable position is tested
  // at its exact edge.
  EXPECT_EQ(last->class_number, 32767);
  EXPECT_FALSE(document.objects.contains(0x21));
  const std::vector<std::string> expected = {
      "DWG: partial read; application proxy records left out (entities: 0, objects: 1)",
      "DWG: proxy object 0x21 left out: proxy names missing or ambiguous application class 700",
  };
  EXPECT_EQ(notices, expected);
}

// ---------------------------------------------------------------------------
// Fit-point splines

CadDocument document_with_spline(kestrand::Spline spline) {
  CadDocument document;
  document.entities.push_back(std::make_shared<kestrand::CadEntity>(std::move(spline)));
  return document;
}

// Looks at the first entity, which must be a spline, as document_with_spline sets it up.
const kestrand::Spline& spline_of(const CadDocument& document) {
  return *document.entities.front()->get_if<kestrand::Spline>();
}

void expect_points_near(const std::vector<kestrand::Vector3>& actual, const std::vector<kestrand::Vector3>& expected,
                        const char* label) {
  // ASSERT_EQ leaves this helper but not the test that called it. It also keeps the loop from
  // reading past the end of the shorter list.
  ASSERT_EQ(actual.size(), expected.size()) << label;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << label << " point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << label << " point " << i;
    EXPECT_NEAR(actual[i].z, expected[i].z, 1e-9) << label << " point " << i;
  }
}

TEST(FillFitSplineControlPoints, PointsOnALineGiveTheLineItself) {
  // Collinear fit points at chord lengths 0, 7, 21, 49 along the unit
  // direction (2, 3, 6) / 7: the interpolant is the line u -> u * d (second
  // derivative zero at both ends, derivative d), whose control points sit at
  // the knot averages (0, 7/3, 28/3, 77/3, 119/3, 49) along d.
  const kestrand::Vector3 d{2.0 / 7.0, 3.0 / 7.0, 6.0 / 7.0};
  const std::vector<double> at_u = {0.0, 7.0, 21.0, 49.0};
  // A cubic clamped at both ends: the first and last value four times, the inner fit parameters
  // once. Ten knots serve six control points, since 6 + 3 + 1 = 10, two more than there are fit
  // points.
  const std::vector<double> knots = {0, 0, 0, 0, 7, 21, 49, 49, 49, 49};
  std::vector<kestrand::Vector3> expected;
  // Each factor is the mean of three neighbouring knots, leaving out the first and the last knot.
  // For example (0 + 7 + 21) / 3 = 28/3 and (7 + 21 + 49) / 3 = 77/3.
  for (const double g : {0.0, 7.0 / 3.0, 28.0 / 3.0, 77.0 / 3.0, 119.0 / 3.0, 49.0}) expected.push_back(d * g);

  struct Case {
    const char* label;
    kestrand::Vector3 start_tangent;
    kestrand::Vector3 end_tangent;
  };
  // A zero vector means that no tangent is given. That end then has a second derivative of zero,
  // which a straight line meets as well, so the four combinations must give the same control
  // points.
  for (const Case& c : {Case{"no tangents", {}, {}}, Case{"both tangents", d, d}, Case{"start tangent", d, {}},
                        Case{"end tangent", {}, d}}) {
    kestrand::Spline spline;
    for (const double u : at_u) spline.fit_points.push_back(d * u);
    spline.start_tangent = c.start_tangent;
    spline.end_tangent = c.end_tangent;
    // Weights left from the fit form do not belong to the non-rational control form.
    spline.weights = {1.0, 1.0, 1.0, 1.0};
    CadDocument document = document_with_spline(spline);
    fill_fit_spline_control_points(document);
    const kestrand::Spline& filled = spline_of(document);
    expect_points_near(filled.control_points, expected, c.label);
    ASSERT_EQ(filled.knots.size(), knots.size()) << c.label;
    for (std::size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(filled.knots[i], knots[i], 1e-12) << c.label << i;
    EXPECT_TRUE(filled.weights.empty()) << c.label;
    EXPECT_FALSE(filled.rational) << c.label;
    EXPECT_TRUE(filled.planar) << c.label;
    // The spline brings no tolerances of its own, so these two defaults are filled in.
    EXPECT_EQ(filled.knot_tolerance, 1e-9) << c.label;
    EXPECT_EQ(filled.control_tolerance, 1e-10) << c.label;
    // The fit points stay next to the new control points; the fill adds a second form and does not
    // replace the first.
    EXPECT_EQ(filled.fit_points.size(), 4u) << c.label;
  }
}

TEST(FillFitSplineControlPoints, TwoFitPointsTakeTheirTangentsAndTheFlatnessOfTheResult) {
  // Two fit points one unit apart: the inner control points lie a third of
  // each tangent inside the ends. These tangents leave the four points out of
  // one plane.
  kestrand::Spline twisted;
  twisted.fit_points = {{0, 0, 0}, {1, 0, 0}};
  // The chord is 1 long, so a third of the tangent is added as it is: (0, 0, 0) + (0, 1, 0) / 3 at
  // the start and (1, 0, 0) - (0, 0, 1) / 3 at the end.
  twisted.start_tangent = {0, 1, 0};
  twisted.end_tangent = {0, 0, 1};
  twisted.knot_tolerance = 0.25;
  twisted.control_tolerance = 0.5;
  CadDocument document = document_with_spline(twisted);
  fill_fit_spline_control_points(document);
  const kestrand::Spline& filled = spline_of(document);
  expect_points_near(filled.control_points, {{0, 0, 0}, {0, 1.0 / 3.0, 0}, {1, 0, -1.0 / 3.0}, {1, 0, 0}}, "twisted");
  EXPECT_FALSE(filled.planar);
  // Tolerances the file gives are kept.
  EXPECT_EQ(filled.knot_tolerance, 0.25);
  EXPECT_EQ(filled.control_tolerance, 0.5);

  // Fit points in the plane z = x, and the same with one point lifted off it.
  for (const bool lifted : {false, true}) {
    kestrand::Spline wave;
    // The y values go up and down so that the points are not on one line, which would be flat in
    // any case. Raising the third point to z = 3 while x stays 2 takes it off the plane.
    wave.fit_points = {{0, 0, 0}, {1, 1, 1}, {2, 0, lifted ? 3.0 : 2.0}, {3, 1, 3}};
    CadDocument waves = document_with_spline(wave);
    fill_fit_spline_control_points(waves);
    EXPECT_EQ(spline_of(waves).control_points.size(), 6u) << lifted;
    EXPECT_EQ(spline_of(waves).planar, !lifted) << lifted;
  }
}

TEST(FillFitSplineControlPoints, LeavesSplinesOfOtherKindsUnchanged) {
  // An open spline with three distinct points that qualifies as it stands. Each case below changes
  // one thing, so a spline left unfilled can be put down to that change.
  const auto base = [] {
    kestrand::Spline spline;
    spline.fit_points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    return spline;
  };
  std::vector<std::pair<const char*, kestrand::Spline>> cases;
  {
    kestrand::Spline s = base();
    s.degree = 2;
    cases.emplace_back("degree 2", s);
  }
  {
    kestrand::Spline s = base();
    s.closed = true;
    cases.emplace_back("closed", s);
  }
  {
    kestrand::Spline s = base();
    s.periodic = true;
    cases.emplace_back("periodic", s);
  }
  {
    kestrand::Spline s = base();
    // Parameters are taken from chord lengths, so a spline that asks for another spacing of its
    // knots is left as it is.
    s.knot_parameterization = 2;
    cases.emplace_back("uniform knots", s);
  }
  {
    kestrand::Spline s = base();
    // Two equal neighbours have a chord of length zero between them, which would give the same
    // parameter twice.
    s.fit_points[2] = s.fit_points[1];
    cases.emplace_back("repeated point", s);
  }
  {
    kestrand::Spline s = base();
    // One bad coordinate would spread through the solved system to the control points, so the
    // spline is refused before anything is computed.
    s.fit_points[1].y = std::nan("");
    cases.emplace_back("not finite", s);
  }
  {
    kestrand::Spline s = base();
    s.fit_points.resize(1);
    cases.emplace_back("one point", s);
  }
  for (const auto& [label, spline] : cases) {
    CadDocument document = document_with_spline(spline);
    fill_fit_spline_control_points(document);
    EXPECT_TRUE(spline_of(document).control_points.empty()) << label;
    EXPECT_TRUE(spline_of(document).knots.empty()) << label;
    // The tolerance is checked too, because a skipped spline must not be half changed: it gets no
    // default tolerance without the points and knots that go with it.
    EXPECT_EQ(spline_of(document).knot_tolerance, 0.0) << label;
  }
}

}  // namespace
}  // namespace vorn::dwg
