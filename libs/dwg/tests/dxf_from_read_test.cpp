// The conversion of a read document into DXF text, as the worker runs it
// after the DWG read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capped_sink.h"
#include "document_steps_p.h"
#include "dxf_point_angles.h"
#include "dwg_read_p.h"
#include "dwg_to_dxf_p.h"
#include "header_fill_p.h"
#include "kestrand/document/cad_document.h"
#include "kestrand/io/dwg/dwg_reader.h"
#include "kestrand/io/dxf/dxf_reader.h"
#include "kestrand/io/dxf/pair_stream.h"
#include "kestrand/io/dxf/writer/document_writer.h"
#include "mtext_rewrite_p.h"
#include "vorn/base/file.h"
#include "vorn/dwg/dwg_to_dxf.h"
#include "vorn/dwg/protocol.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::dwg {
namespace {

DwgRead drawing_with_a_line() {
  DwgRead read{kestrand::new_document(), {}};
  read.document.version = kestrand::DwgVersion::AC1018;
  kestrand::Line line;
  line.end = {10.0, 5.0, 0.0};
  EXPECT_TRUE(read.document.add_entity(line).ok());
  return read;
}

std::string text_of(const ConversionOutput& output) { return std::string(output.payload.begin(), output.payload.end()); }

TEST(DxfFromRead, WritesTheDocumentAsAsciiDxfWithItsHeaderCompleted) {
  auto converted = dxf_from_read(drawing_with_a_line(), 1000, 1 << 30);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  const std::string text = text_of(*converted);
  EXPECT_TRUE(text.starts_with("  0\r\nSECTION\r\n  2\r\nHEADER\r\n"));
  EXPECT_TRUE(text.ends_with("  0\r\nEOF\r\n"));
  EXPECT_NE(text.find("AC1018"), std::string::npos);
  EXPECT_NE(text.find("\r\nLINE\r\n"), std::string::npos);
  for (const char* name : {"$ANGBASE", "$ANGDIR", "$FILLETRAD", "$CHAMFERA", "$CHAMFERB", "$ELEVATION", "$THICKNESS"}) {
    EXPECT_NE(text.find(std::string(name) + "\r\n"), std::string::npos) << name;
  }
  EXPECT_TRUE(converted->notices.empty());
}

TEST(DxfFromRead, OutputAtTheLimitPassesAndOneByteLessIsRefused) {
  auto full = dxf_from_read(drawing_with_a_line(), 1000, 1 << 30);
  ASSERT_TRUE(full.ok());
  // The header fill-in adds nothing here: the writer already names all seven.
  const std::uint64_t size = full->payload.size();
  EXPECT_TRUE(dxf_from_read(drawing_with_a_line(), 1000, size).ok());
  auto refused = dxf_from_read(drawing_with_a_line(), 10'485'760, size - 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "DWG: converting this 10.0 MB file produced more than 0.0 MB of drawing data (the limit); the file is "
            "probably damaged, or uses objects the DWG reader misreads");
}

TEST(DxfFromRead, NoticesComeInTheirFixedOrder) {
  DwgRead read = drawing_with_a_line();
  read.report.failed_record_count = 2;
  read.report.object_record_count = 40;
  // An object the reader kept undecoded, without DXF groups.
  kestrand::PreservedRecord undecoded;
  undecoded.common.handle = 0x7000;
  undecoded.record_name = "APP_THING";
  undecoded.dwg_data = {1, 2};
  read.document.objects.insert(0x7000, undecoded);
  kestrand::ProxyObject proxy;
  proxy.common.handle = 0x7001;
  proxy.class_number = 999;
  read.document.objects.insert(0x7001, proxy);
  kestrand::LinetypeStyleObject orphan;
  orphan.common.handle = 0x7002;
  orphan.sub_kind = 1;
  read.document.objects.insert(0x7002, orphan);
  auto converted = dxf_from_read(std::move(read), 1000, 1 << 30);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  ASSERT_EQ(converted->notices.size(), 5u);
  EXPECT_TRUE(converted->notices[0].starts_with("DWG: 2 of 40 object records couldn't be read"));
  EXPECT_TRUE(converted->notices[1].starts_with("DWG: 1 objects of types this bridge can't preserve"));
  EXPECT_TRUE(converted->notices[2].starts_with("DWG: partial read; application proxy records left out"));
  EXPECT_TRUE(converted->notices[3].starts_with("DWG: proxy object 0x7001 left out"));
  EXPECT_TRUE(converted->notices[4].starts_with("DWG: 1 DGN line style component"));
}

// A single failed record is noticed too, in the singular.
TEST(DxfFromRead, OneFailedRecordIsNoticed) {
  DwgRead read = drawing_with_a_line();
  read.report.failed_record_count = 1;
  auto converted = dxf_from_read(std::move(read), 1000, 1 << 30);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  EXPECT_EQ(converted->notices,
            std::vector<std::string>{"DWG: 1 object record couldn't be read and was left out; saving over the "
                                     "original file would lose it"});
}

// The written text read back with the codec's DXF reader.
kestrand::CadDocument read_back(const ConversionOutput& output) {
  const std::string text = text_of(output);  // the stream reads it in place
  auto stream = kestrand::open_dxf_pair_stream(text);
  EXPECT_TRUE(stream.ok());
  kestrand::DxfReadRequest request;
  request.stream = std::move(stream).value();
  auto read = kestrand::read_dxf_sections(std::move(request));
  EXPECT_TRUE(read.ok()) << read.error().message();
  return read.ok() ? std::move(read.value().document) : kestrand::CadDocument{};
}

// The fix-ups reach the text: a table's merged range becomes spans, a table
// style's flag word gives its switches (AC1024), and an MTEXT text with a tab
// and a caret is written with caret escapes.
TEST(DxfFromRead, DocumentFixUpsReachTheWrittenText) {
  DwgRead read = drawing_with_a_line();
  kestrand::CadDocument& document = read.document;
  document.version = kestrand::DwgVersion::AC1024;
  kestrand::TableEntity table = kestrand::TableEntity::make({}, 2, 2);
  table.merged_ranges = {{0, 0, 1, 1}};
  ASSERT_TRUE(document.add_entity(table).ok());
  kestrand::CadTableStyle style = kestrand::CadTableStyle::make("Framed");
  style.common.handle = 0x7100;
  style.flags = 3;
  document.objects.insert(0x7100, style);
  kestrand::MText mtext;
  mtext.text = "a\tb^c";
  ASSERT_TRUE(document.add_entity(mtext).ok());

  auto converted = dxf_from_read(std::move(read), 1000, 1 << 30);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  EXPECT_NE(text_of(*converted).find("\r\na^Ib^ c\r\n"), std::string::npos);
  const kestrand::CadDocument back = read_back(*converted);
  const kestrand::TableEntity* written = nullptr;
  const kestrand::MText* written_mtext = nullptr;
  for (const kestrand::SharedEntity& entity : back.entities) {
    if (const auto* t = entity->get_if<kestrand::TableEntity>()) written = t;
    if (const auto* m = entity->get_if<kestrand::MText>()) written_mtext = m;
  }
  ASSERT_NE(written, nullptr);
  ASSERT_GE(written->rows.size(), 2u);
  ASSERT_GE(written->rows[0].cells.size(), 2u);
  EXPECT_EQ(written->rows[0].cells[0].column_span, 2);
  EXPECT_EQ(written->rows[0].cells[0].row_span, 2);
  // The covered cells carry spans of 0, not the 1 of an unmerged cell.
  for (const auto& [r, c] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
    EXPECT_TRUE(written->rows[r].cells[c].merged) << r << c;
    EXPECT_EQ(written->rows[r].cells[c].column_span, 0) << r << c;
    EXPECT_EQ(written->rows[r].cells[c].row_span, 0) << r << c;
  }
  ASSERT_NE(written_mtext, nullptr);
  EXPECT_EQ(written_mtext->text, "a\tb^c");
  bool found_style = false;
  for (const std::uint64_t handle : back.objects.sorted_keys()) {
    const auto* s = back.objects.find_as<kestrand::CadTableStyle>(handle);
    if (s == nullptr || s->name != "Framed") continue;
    found_style = true;
    EXPECT_TRUE(s->suppress_title);
    EXPECT_TRUE(s->suppress_header);
  }
  EXPECT_TRUE(found_style);
}

// The cell text heights reach the text: a cell whose first content's format
// overrides the height (bit 0x80) takes that height; a text cell whose own
// flag words lack bit 0x80 gets height 0. Both cells carry an override word
// (0x20) under which the writer puts their height in the text.
TEST(DxfFromRead, TableCellsTakeTheirContentFormatsTextHeight) {
  DwgRead read = drawing_with_a_line();
  read.document.version = kestrand::DwgVersion::AC1024;
  kestrand::TableEntity table = kestrand::TableEntity::make({}, 1, 2);
  ASSERT_EQ(table.rows.size(), 1u);
  ASSERT_EQ(table.rows[0].cells.size(), 2u);
  kestrand::TableCell& formatted = table.rows[0].cells[0];
  formatted.override_flags = 0x20;
  formatted.text_height = 1.0;
  formatted.contents.emplace_back();
  formatted.contents.front().format_override_flags = 0x80;
  formatted.contents.front().text_height = 2.5;
  table.rows[0].cells[1].override_flags = 0x20;
  table.rows[0].cells[1].text_height = 4.0;
  ASSERT_TRUE(read.document.add_entity(table).ok());

  auto converted = dxf_from_read(std::move(read), 1000, 1 << 30);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  const kestrand::CadDocument back = read_back(*converted);
  const kestrand::TableEntity* written = nullptr;
  for (const kestrand::SharedEntity& entity : back.entities) {
    if (const auto* t = entity->get_if<kestrand::TableEntity>()) written = t;
  }
  ASSERT_NE(written, nullptr);
  ASSERT_GE(written->rows.size(), 1u);
  ASSERT_GE(written->rows[0].cells.size(), 2u);
  EXPECT_DOUBLE_EQ(written->rows[0].cells[0].text_height, 2.5);
  EXPECT_DOUBLE_EQ(written->rows[0].cells[1].text_height, 0.0);
}

TEST(DxfFromRead, RefusalsOfTheReadAndTheWriterBecomeMessages) {
  DwgRead unread = drawing_with_a_line();
  unread.report.objects_read = false;
  auto refused = dxf_from_read(std::move(unread), 1000, 1 << 30);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "DWG: the file's objects couldn't be read");

  DwgRead constrained = drawing_with_a_line();
  kestrand::PreservedRecord group;
  group.common.handle = 0x1A3;
  group.record_name = "AcDbAssoc2dConstraintGroup";
  group.dwg_data = {1};
  constrained.document.objects.insert(0x1A3, group);
  auto written = dxf_from_read(std::move(constrained), 1000, 1 << 30);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message,
            "DWG\u2192DXF: Not implemented: Cannot export undecoded constraint group AcDbAssoc2dConstraintGroup at "
            "handle 0x1A3 to DXF; save as the source DWG version to preserve its payload");
}

// The driver refuses an input longer than its limit by the length alone; an
// input of exactly the limit is read (and here refused as a DWG file).
TEST(DwgToDxf, InputPastTheLimitIsRefusedByItsSize) {
  auto refused = dwg_to_dxf(std::vector<std::uint8_t>(11, 'A'), 10, 1 << 30);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "DWG: the file is 0.0 MB, larger than the 0.0 MB accepted by this bridge");
  auto read = dwg_to_dxf(std::vector<std::uint8_t>(10, 'A'), 10, 1 << 30);
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(read.error().message.starts_with("DWG: ")) << read.error().message;
  EXPECT_EQ(read.error().message.find("larger than"), std::string::npos) << read.error().message;
  EXPECT_EQ(oversize_input_message(629'145'600, 536'870'912),
            "DWG: the file is 600 MB, larger than the 512 MB accepted by this bridge");
  EXPECT_EQ(oversize_input_message(20'971'520, 10'485'760),
            "DWG: the file is 20.0 MB, larger than the 10.0 MB accepted by this bridge");
}

TEST(DwgToDxf, AnAC1009FileIsRefusedWithOneDwgPrefix) {
  for (const char* magic : {"AC1009", "AD1009"}) {
    std::vector<std::uint8_t> bytes(magic, magic + 6);
    bytes.resize(256, 0);
    auto refused = dwg_to_dxf(bytes, 1 << 20, 1 << 30);
    ASSERT_FALSE(refused.ok()) << magic;
    // A failed AC1009 read is a failed read, never an empty drawing.
    EXPECT_EQ(refused.error().message, "DWG: legacy AC1009 read failed: Invalid file format: Invalid AC1009 header")
        << magic;
  }
}

// The conversion with the DXF text written whole into the writer's own buffer
// and then copied into the capped sink: the reference for the streamed write.
// `written` gets the sink's length before the header fill-in, the length the
// output limit applies to.
std::vector<std::uint8_t> buffered_conversion(DwgRead read, std::size_t& written) {
  kestrand::CadDocument& document = read.document;
  repack_application_objects(document);
  (void)convert_proxy_records(document);
  sync_header_style_names(document);
  apply_table_merges(document);
  apply_table_cell_text_heights(document);
  fill_table_style_suppression_flags(document);
  build_sortents_groups(document);
  fill_fit_spline_control_points(document);
  (void)purge_orphan_line_style_components(document);
  kestrand::DxfWriteRequest request;
  request.document = &document;
  auto whole = kestrand::write_dxf_document(request);
  EXPECT_TRUE(whole.ok());
  if (!whole.ok()) return {};
  CappedSink sink;
  sink.limit = std::uint64_t{1} << 40;
  EXPECT_TRUE(sink.write_all(whole->bytes));
  EXPECT_EQ(rewrite_mtext_text_groups(document, sink), std::nullopt);
  written = sink.buffer.size();
  return add_missing_header_variables(std::move(sink.buffer), document);
}

// A sample whose DXF text is longer than one streamed chunk (1 MiB).
constexpr const char* kChunkedSample = "example_2000.dwg";

std::vector<std::uint8_t> read_sample(const std::filesystem::path& root) {
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(vorn::read_at_most(vorn::testdata::find_sample(root, kChunkedSample), std::uint64_t{64} << 20, bytes), 0)
      << kChunkedSample;
  return bytes;
}

TEST(DwgToDxfSample, StreamedReplyEqualsTheBufferedText) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::vector<std::uint8_t> input = read_sample(root);
  ASSERT_FALSE(input.empty());
  auto read = read_dwg_failsafe(input);
  ASSERT_TRUE(read.ok()) << read.error().message();
  std::size_t written = 0;
  const std::vector<std::uint8_t> expected = buffered_conversion(*read, written);
  ASSERT_GT(written, std::size_t{1} << 20);

  auto streamed = dwg_to_dxf(input, input.size(), std::uint64_t{1} << 30);
  ASSERT_TRUE(streamed.ok()) << streamed.error().message;
  EXPECT_TRUE(streamed->payload == expected) << "streamed " << streamed->payload.size() << " bytes, buffered "
                                              << expected.size();
}

TEST(DwgToDxfSample, AnOutputLimitBelowTheTextGivesTheSizeMessage) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::vector<std::uint8_t> input = read_sample(root);
  ASSERT_FALSE(input.empty());
  auto read = read_dwg_failsafe(input);
  ASSERT_TRUE(read.ok()) << read.error().message();
  std::size_t written = 0;
  const std::vector<std::uint8_t> expected = buffered_conversion(*read, written);
  ASSERT_GT(written, std::size_t{1} << 20);

  // Refused in the first chunk, in the last one, and not at all at the exact length.
  struct Case {
    std::uint64_t limit;
    bool accepted;
  };
  for (const Case c : {Case{0, false}, Case{std::uint64_t{1} << 20, false}, Case{written - 1, false},
                        Case{written, true}}) {
    auto converted = dxf_from_read(*read, input.size(), c.limit);
    ASSERT_EQ(converted.ok(), c.accepted) << "limit " << c.limit;
    if (c.accepted) {
      EXPECT_TRUE(converted->payload == expected) << "limit " << c.limit;
    } else {
      EXPECT_EQ(converted.error().message,
                "DWG: converting this " + format_megabytes(input.size()) + " file produced more than " +
                    format_megabytes(c.limit) +
                    " of drawing data (the limit); the file is probably damaged, or uses objects the DWG reader "
                    "misreads")
          << "limit " << c.limit;
    }
  }
}

// A DWG holds a POINT's X-axis angle in radians; DXF group 50 is in degrees. The
// sample holds two turned points: by pi/2 and by 4.9568973102038179 radians.
TEST(DwgToDxfSample, PointAnglesAreWrittenInDegrees) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::vector<std::uint8_t> input;
  ASSERT_EQ(vorn::read_at_most(vorn::testdata::find_sample(root, "gh44-error.dwg"), std::uint64_t{64} << 20, input), 0);
  auto converted = dwg_to_dxf(input, input.size(), std::uint64_t{1} << 30);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  std::vector<double> angles = point_angles_in(text_of(*converted));
  ASSERT_EQ(angles.size(), 2u);
  std::sort(angles.begin(), angles.end());
  EXPECT_NEAR(angles[0], 90.0, 1e-9);
  EXPECT_NEAR(angles[1], 284.00929535442879, 1e-9);
}

// A sample with one byte flipped inside its object data, so that the codec's
// failsafe reader skips some records of the file but still reads its objects:
// the report passed on carries the reader's counts, and the conversion's first
// notice names them. The byte is the first, in steps of 97 from the middle of
// the file, that has this effect on the codec's own reader.
TEST(DwgToDxfSample, SkippedRecordsOfAReadAreCountedInTheReportAndTheNotice) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::vector<std::uint8_t> input;
  const std::filesystem::path sample = vorn::testdata::find_sample(root, "sample_2000.dwg");
  ASSERT_EQ(vorn::read_at_most(sample, std::uint64_t{64} << 20, input), 0);
  std::optional<kestrand::ReadReport> codec_report;
  for (std::size_t at = input.size() / 2; at < input.size() && !codec_report; at += 97) {
    input[at] ^= 0xFF;
    kestrand::DwgReadOptions options;
    options.failsafe = true;
    options.input = input;
    auto codec_read = kestrand::read_dwg_file_entry(options);
    const bool some_skipped = codec_read.ok() && codec_read->report.records_skipped != 0;
    if (some_skipped && codec_read->report.objects_decoded != 0) {
      codec_report = codec_read->report;
    } else {
      input[at] ^= 0xFF;
    }
  }
  ASSERT_TRUE(codec_report.has_value());
  ASSERT_LT(codec_report->records_skipped, codec_report->records_listed);

  auto read = read_dwg_failsafe(input);
  ASSERT_TRUE(read.ok());
  EXPECT_TRUE(read->report.objects_read);
  EXPECT_EQ(read->report.object_record_count, codec_report->records_listed);
  EXPECT_EQ(read->report.failed_record_count, codec_report->records_skipped);

  auto converted = dwg_to_dxf(input, std::uint64_t{64} << 20, std::uint64_t{1} << 30);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  ASSERT_FALSE(converted->notices.empty());
  const std::string counted = "DWG: " + std::to_string(codec_report->records_skipped) + " of " +
                              std::to_string(codec_report->records_listed) + " object record";
  EXPECT_TRUE(converted->notices.front().starts_with(counted)) << converted->notices.front();
}

}  // namespace
}  // namespace vorn::dwg
