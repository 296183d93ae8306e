// The DWG reader's steps between and after its section reads, the version
// names and memory budget, the post-read fix-ups of older drawings, and the
// record and header-section writers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "document/cad_document.h"
#include "io/dwg/dwg_crc.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_reader_steps.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_writers/header_section.h"
#include "io/dwg/dwg_stream_writers/merged_writer.h"
#include "io/dwg/post_read_fixups.h"
#include "io/dwg/version_info.h"
#include "support/eed_codec.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Item = ExtendedDataItem;

TEST(ReaderSteps, TemplateSection) {
  EXPECT_EQ(read_template_section(Bytes{1}, DwgVersion::AC1018).error().text(), "Truncated Template length");
  EXPECT_EQ(read_template_section(Bytes{0xFF, 0xFF, 0, 0}, DwgVersion::AC1018).error().text(),
            "Negative Template description length");
  const Bytes section{3, 0, 'a', 'b', 'c', 1, 0, 0, 0, 0};
  EXPECT_EQ(read_template_section(section, DwgVersion::AC1021).value(), 0);  // at offset 8
  EXPECT_EQ(read_template_section(section, DwgVersion::AC1018).value(), 1);  // at offset 5
  EXPECT_EQ(read_template_section(Bytes{0, 0, 2, 0}, DwgVersion::AC1018).error().text(), "Invalid MEASUREMENT value: 2");
  EXPECT_EQ(read_template_section(Bytes{5, 0, 1}, DwgVersion::AC1018).error().text(), "Truncated Template payload");
  // Both words are 16 bits wide: a description of 257 bytes (units from
  // AC1021 on), and a measurement whose high byte alone is set.
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021}) {
    const std::size_t description = version == DwgVersion::AC1021 ? 514 : 257;
    Bytes wide(2 + description + 2, 0);
    wide[0] = 0x01;
    wide[1] = 0x01;
    wide[2 + description] = 1;
    EXPECT_EQ(read_template_section(wide, version).value(), 1) << static_cast<int>(version);
  }
  EXPECT_EQ(read_template_section(Bytes{0, 0, 0, 1}, DwgVersion::AC1018).error().text(),
            "Invalid MEASUREMENT value: 256");
}

TEST(ReaderSteps, SectionNamesAndSummary) {
  Bytes field(64, 'A');
  EXPECT_EQ(section_name_from_field(field).size(), 64u);
  field[11] = 0;
  field[5] = 0xFF;
  EXPECT_EQ(section_name_from_field(field), "AAAAA\xEF\xBF\xBD" "AAAAA");

  // Unicode string of 5 units whose last two are NUL: 3 characters.
  const Bytes unicode{5, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0, 0, 0};
  std::size_t cursor = 0;
  EXPECT_EQ(read_summary_string(unicode, cursor, true, CodePage::windows_1252()), "abc");
  EXPECT_EQ(cursor, unicode.size());

  Bytes section;
  auto add = [&section](std::string_view text) {
    section.push_back(static_cast<std::uint8_t>(text.size()));
    section.push_back(0);
    section.insert(section.end(), text.begin(), text.end());
  };
  for (const char* text : {"Title", "Subject", "Author", "", "", "", "", ""}) add(text);
  EXPECT_EQ(read_summary_info(section, false, CodePage::windows_1252()).custom_properties.size(), 0u);
  section.insert(section.end(), 24, 0);
  section.push_back(0xE8);  // 1000 properties declared
  section.push_back(0x03);
  add("");
  add("value without name");
  add("Key");
  add("Value");
  add("");
  add("");
  add("after the end");
  add("x");
  const SummaryInfo info = read_summary_info(section, false, CodePage::windows_1252());
  EXPECT_EQ(info.title, "Title");
  EXPECT_EQ(info.author, "Author");
  EXPECT_EQ(info.subject, "Subject");
  ASSERT_EQ(info.custom_properties.size(), 2u);
  EXPECT_EQ(info.custom_properties[0].second, "value without name");
  EXPECT_EQ(info.custom_properties[1].first, "Key");
}

// The eight strings come in their order, each with a 16-bit length (one of
// 300 bytes here); in the wide form the length counts UTF-16 units.
TEST(ReaderSteps, SummaryStringsInTheirOrder) {
  const std::string long_text(300, 'L');
  const std::string texts[] = {"Title", "Subject", "Author", "Keywords", "Comments", "Saved by", "Revision 7", long_text};
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide);
    Bytes section;
    for (const std::string& text : texts) {
      section.push_back(static_cast<std::uint8_t>(text.size()));
      section.push_back(static_cast<std::uint8_t>(text.size() >> 8));
      for (const char c : text) {
        section.push_back(static_cast<std::uint8_t>(c));
        if (wide) section.push_back(0);
      }
    }
    const SummaryInfo info = read_summary_info(section, wide, CodePage::windows_1252());
    EXPECT_EQ(info.title, texts[0]);
    EXPECT_EQ(info.subject, texts[1]);
    EXPECT_EQ(info.author, texts[2]);
    EXPECT_EQ(info.keywords, texts[3]);
    EXPECT_EQ(info.comments, texts[4]);
    EXPECT_EQ(info.last_saved_by, texts[5]);
    EXPECT_EQ(info.revision_number, texts[6]);
    EXPECT_EQ(info.hyperlink_base, texts[7]);
  }
}

// A declared count of 1000 with 300 non-empty pairs present reads 256 of them.
TEST(ReaderSteps, SummaryPropertyCountIsCappedAt256) {
  Bytes section;
  auto add = [&section](const std::string& text) {
    section.push_back(static_cast<std::uint8_t>(text.size()));
    section.push_back(0);
    section.insert(section.end(), text.begin(), text.end());
  };
  for (int i = 0; i < 8; ++i) add("");
  section.insert(section.end(), 24, 0);
  section.push_back(0xE8);
  section.push_back(0x03);
  for (int i = 0; i < 300; ++i) {
    add("k" + std::to_string(i));
    add("v");
  }
  const SummaryInfo info = read_summary_info(section, false, CodePage::windows_1252());
  ASSERT_EQ(info.custom_properties.size(), 256u);
  EXPECT_EQ(info.custom_properties.back().first, "k255");
}

// Two DesignCenter groups on one block record: the first non-zero units stay,
// and both groups leave the pending list while another application's stays.
TEST(ReaderSteps, DesignCenterUnitsKeepTheFirstValue) {
  CadDocument document = new_document();
  const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
  BlockRecord block;
  block.name = "B";
  block.handle = 0x700;
  document.block_records.insert(block);
  auto units = [](std::int16_t value) {
    return write_eed(false,
                     {Item::string("DesignCenter Data"), Item::open_brace(), Item::int16(1), Item::int16(value),
                      Item::close_brace()},
                     CodePage::windows_1252(), 30);
  };
  DwgReadState state{document, DwgVersion::AC1015, {}, {}};
  state.pending_eed[0x700] = {{acad, units(4)}, {0x999, units(6)}, {acad, units(5)}};
  apply_design_center_units(state);
  EXPECT_EQ(document.block_records.get("B")->insert_units, 4);
  ASSERT_EQ(state.pending_eed.at(0x700).size(), 1u);
  EXPECT_EQ(state.pending_eed.at(0x700)[0].first, 0x999u);

  // The application is found whatever the case of its name; a group of the
  // same shape under another first string is not the DesignCenter's and stays.
  CadDocument renamed = new_document();
  AppIdRecord app = *renamed.app_ids.get("ACAD");
  app.name = "Acad";
  renamed.app_ids.insert(app);
  ASSERT_EQ(renamed.app_ids.get("ACAD")->name, "Acad");
  renamed.block_records.insert(block);
  const Bytes other = write_eed(false,
                                {Item::string("Other Data"), Item::open_brace(), Item::int16(1), Item::int16(9),
                                 Item::close_brace()},
                                CodePage::windows_1252(), 30);
  DwgReadState mixed{renamed, DwgVersion::AC1015, {}, {}};
  mixed.pending_eed[0x700] = {{app.handle, other}, {app.handle, units(3)}};
  apply_design_center_units(mixed);
  EXPECT_EQ(renamed.block_records.get("B")->insert_units, 3);
  ASSERT_EQ(mixed.pending_eed.at(0x700).size(), 1u);
  EXPECT_EQ(mixed.pending_eed.at(0x700)[0].second, other);
}

TEST(ReaderSteps, DeferredFieldDataAndDesignCenterUnits) {
  CadDocument document = new_document();
  AppIdRecord app;
  app.name = "MYAPP";
  app.handle = 0x300;
  document.app_ids.insert(app);
  const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
  Field field;
  field.common.handle = 0x500;
  document.objects.insert(0x500, CadObject(field));

  DwgReadState state{document, DwgVersion::AC1021, {}, {}};
  const Bytes good = write_eed(true, {Item::int16(7)}, CodePage::windows_1252(), 30);
  state.pending_eed[0x500] = {{0x300, good}, {0x999, good}};
  attach_deferred_field_xdata(state);
  const Field* attached = document.objects.find_as<Field>(0x500);
  ASSERT_EQ(attached->extended_data.size(), 1u);
  EXPECT_EQ(attached->extended_data.records[0].application, "MYAPP");
  ASSERT_EQ(state.pending_eed.at(0x500).size(), 1u);
  EXPECT_EQ(state.pending_eed.at(0x500)[0].first, 0x999u);
  // Strings are UTF-16 from AC1021 on and narrow before it.
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(version));
    Field text_field;
    text_field.common.handle = 0x501;
    document.objects.insert(0x501, CadObject(text_field));
    DwgReadState texts{document, version, {}, {}};
    texts.pending_eed[0x501] = {
        {0x300, write_eed(version == DwgVersion::AC1021, {Item::string("Caption")}, CodePage::windows_1252(), 30)}};
    attach_deferred_field_xdata(texts);
    const Field* with_text = document.objects.find_as<Field>(0x501);
    ASSERT_EQ(with_text->extended_data.size(), 1u);
    ASSERT_EQ(with_text->extended_data.records[0].items.size(), 1u);
    EXPECT_EQ(with_text->extended_data.records[0].items[0].text, "Caption");
    EXPECT_TRUE(texts.pending_eed.empty());
  }

  BlockRecord block;
  block.name = "B";
  block.handle = 0x700;
  document.block_records.insert(block);
  const Bytes units = write_eed(false,
                                {Item::string("DesignCenter Data"), Item::open_brace(), Item::int16(1), Item::int16(4),
                                 Item::close_brace()},
                                CodePage::windows_1252(), 30);
  DwgReadState old{document, DwgVersion::AC1018, {}, {}};
  old.pending_eed[0x700] = {{acad, units}};
  apply_design_center_units(old);
  EXPECT_EQ(document.block_records.get("B")->insert_units, 4);
  EXPECT_TRUE(old.pending_eed.empty());

  DwgReadState later{document, DwgVersion::AC1021, {}, {}};
  later.pending_eed[0x700] = {{acad, units}};
  apply_design_center_units(later);
  EXPECT_EQ(later.pending_eed.size(), 1u);
}

// Many FIELD objects against many application ids: each group finds its
// application by one lookup, not by a scan of the table, so the step stays
// linear (the scan took FIELD groups x application ids).
TEST(ReaderSteps, DeferredFieldDataOfManyFieldsInLinearTime) {
  constexpr std::uint64_t kCount = 20000;
  CadDocument document = new_document();
  for (std::uint64_t i = 0; i < kCount; ++i) {
    AppIdRecord app;
    app.name = "APP" + std::to_string(i);
    app.handle = 0x10000 + i;
    document.app_ids.insert(app);
  }
  DwgReadState state{document, DwgVersion::AC1018, {}, {}};
  const Bytes data = write_eed(false, {Item::int16(7)}, CodePage::windows_1252(), 30);
  for (std::uint64_t i = 0; i < kCount; ++i) {
    Field field;
    field.common.handle = 0x40000 + i;
    document.objects.insert(field.common.handle, CadObject(field));
    // The last application id of the table, the far end of a scan.
    state.pending_eed[field.common.handle] = {{0x10000 + kCount - 1, data}};
  }
  const auto start = std::chrono::steady_clock::now();
  attach_deferred_field_xdata(state);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(state.pending_eed.empty());
  for (std::uint64_t i = 0; i < kCount; i += 4999) {
    const Field* field = document.objects.find_as<Field>(0x40000 + i);
    ASSERT_EQ(field->extended_data.size(), 1u) << i;
    EXPECT_EQ(field->extended_data.records[0].application, "APP" + std::to_string(kCount - 1));
  }
  EXPECT_LT(seconds, 0.35);
}

TEST(ReaderSteps, ReportedIssuesReachBothLists) {
  NotificationList notifications;
  ReadDiagnostics diagnostics;
  report_read_issue(notifications, diagnostics, "template-decode-failed", 2, "AcDb:Template", "Bad template");
  ASSERT_EQ(notifications.entries.size(), 1u);
  EXPECT_EQ(notifications.entries[0].kind, kNotificationError);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics.entries[0].code, "template-decode-failed");
  EXPECT_EQ(diagnostics.entries[0].section, std::optional<std::string>("AcDb:Template"));
  EXPECT_EQ(diagnostics.entries[0].kind, 2);
  EXPECT_EQ(notifications.entries[0].message, "Bad template");
  EXPECT_EQ(diagnostics.entries[0].message, "Bad template");
}

// Section issues go to the options' own list, placed in the file, and leave
// the notification list to the section reader.
TEST(ReaderSteps, SectionIssuesArePlacedInTheFile) {
  DwgReadOptions options;
  record_section_issue(options, "section-page-skipped", "AcDb:Header", 0x480, "page 3 skipped");
  EXPECT_TRUE(options.diagnostics.entries.empty());
  ASSERT_EQ(options.section_issues.size(), 1u);
  const ReaderDiagnostic& issue = options.section_issues.entries[0];
  EXPECT_EQ(issue.code, "section-page-skipped");
  EXPECT_EQ(issue.kind, 6);
  EXPECT_EQ(issue.section, std::optional<std::string>("AcDb:Header"));
  EXPECT_EQ(issue.offset, std::optional<std::uint64_t>(0x480));
  EXPECT_EQ(issue.location_kind, std::optional<std::string>("file-byte"));
  EXPECT_EQ(issue.message, "page 3 skipped");
  EXPECT_FALSE(issue.handle || issue.line || issue.record_type);
}

TEST(VersionInfo, NamesFamiliesAndBudget) {
  EXPECT_EQ(parse_dwg_version("AC1015"), 4);
  EXPECT_EQ(parse_dwg_version("AD1015"), 4);
  EXPECT_EQ(parse_dwg_version("ac1015"), 255);
  EXPECT_EQ(parse_dwg_version("AC1016"), 255);
  EXPECT_EQ(parse_dwg_version("AC10155"), 255);
  EXPECT_EQ(dwg_version_family(DwgVersion::AC1027).value(), 5);
  EXPECT_EQ(dwg_version_family(DwgVersion::Unknown).error().text(), "Unknown");
  const Bytes name{'A', 'C', '1', '0', '2', '1'};
  EXPECT_EQ(dwg_version_family_from_name(name), 4);

  EXPECT_EQ(mesh_limits_from_meminfo("MemTotal: 16000000 kB\nMemAvailable: 8000000 kB\n"),
            (MeshLimits{8533333, 42666666}));
  EXPECT_EQ(mesh_limits_from_meminfo("MemTotal:  1000000 kB\nMemFree:  200000 kB\n"), (MeshLimits{250000, 1066666}));
  // Here the total's eighth is the smaller share: 1,024,000,000 bytes.
  EXPECT_EQ(mesh_limits_from_meminfo("MemTotal: 8000000 kB\nMemAvailable: 8000000 kB\n"),
            (MeshLimits{4266666, 21333333}));
  // With no figures, or a budget under 240 bytes (1 kB of total gives 128),
  // the limits are the fixed defaults of 250,000 faces and 1,000,000 indices.
  EXPECT_EQ(mesh_limits_from_meminfo(""), (MeshLimits{250000, 1000000}));
  EXPECT_EQ(mesh_limits_from_meminfo("MemTotal: 1 kB\n"), (MeshLimits{250000, 1000000}));
  // MemFree stands in only for a missing MemAvailable, not for one of 0.
  EXPECT_EQ(mesh_limits_from_meminfo("MemTotal: 16000000 kB\nMemAvailable: 0 kB\nMemFree: 800000 kB\n"),
            (MeshLimits{8533333, 42666666}));
  EXPECT_EQ(mesh_limits_from_meminfo("MemTotal: 0 kB\n"), (MeshLimits{250000, 1000000}));
  // The largest figure whose bytes fit in 64 bits is taken as it is; one more
  // kB saturates to the largest 64-bit count instead of wrapping to a small one.
  EXPECT_EQ(mesh_limits_from_meminfo("MemTotal: 18014398509481983 kB\n"),
            (MeshLimits{9607679205057057, 48038396025285288}));
  EXPECT_EQ(mesh_limits_from_meminfo("MemTotal: 18014398509481984 kB\n"),
            (MeshLimits{9607679205057058, 48038396025285290}));

  // The figures as written, the first readable line of the key counting.
  const std::string_view meminfo = "MemTotal:  16000 kB\r\n  MemAvailable: 8000 kB\n";
  EXPECT_EQ(meminfo_value(meminfo, "MemAvailable:"), 8000u);
  EXPECT_EQ(meminfo_value(meminfo, "MemTotal:"), 16000u);
  EXPECT_EQ(meminfo_value(meminfo, "MemFree:"), std::nullopt);
  EXPECT_EQ(meminfo_value("MemTotal: abc kB\nMemTotal: +5 kB\n", "MemTotal:"), 5u);
  EXPECT_EQ(meminfo_value("MemTotal:\nmemtotal: 5\n", "MemTotal:"), std::nullopt);
}

TEST(PostReadFixups, GradientHatchFromExtendedData) {
  CadDocument document = new_document();
  XRecord record;
  record.common.handle = 0x901;
  record.items.push_back(DataItem{310, std::vector<std::uint8_t>{'x', 'i', 'n', 'v', 's', 'p', 'h', 'e', 'r', 'i',
                                                                 'c', 'a', 'l', 0}});
  document.objects.insert(0x901, CadObject(record));
  Dictionary dictionary;
  dictionary.common.handle = 0x900;
  dictionary.entries.push_back({"ACAD_XREC_ROUNDTRIP", 0x901});
  document.objects.insert(0x900, CadObject(dictionary));

  auto make_hatch = [](std::uint64_t handle, bool with_dictionary) {
    Hatch hatch;
    hatch.common.handle = handle;
    hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor1ACI", {Item::int16(5)}));
    hatch.common.extended_data.push_record(ExtendedDataRecord("gradientcolor2aci", {Item::int16(5)}));
    if (with_dictionary) hatch.common.extension_dictionary = 0x900;
    return hatch;
  };
  document.push_entity(make_hatch(0x800, true));
  document.push_entity(make_hatch(0x801, false));
  EXPECT_EQ(apply_gradient_hatch_xdata(document), 1u);
  const Hatch* changed = document.entity(0x800)->get_if<Hatch>();
  EXPECT_TRUE(changed->is_gradient);
  EXPECT_TRUE(changed->single_color_gradient);
  EXPECT_EQ(changed->gradient_name, "INVSPHERICAL");
  ASSERT_EQ(changed->gradient_colors.size(), 2u);
  EXPECT_EQ(changed->gradient_colors[1].value, 1.0);
  EXPECT_EQ(changed->gradient_colors[1].color, CadColor::index(5));
  EXPECT_FALSE(document.entity(0x801)->get_if<Hatch>()->is_gradient);
}

TEST(PostReadFixups, GradientNamesColoursAndHatchesLeftAlone) {
  // Per case: the XRECORD's binary bytes (none: the entry points to no
  // object), the colours, the hatch's flags; then what the hatch becomes.
  struct Case {
    const char* label;
    std::optional<Bytes> data;
    std::int16_t first;
    std::int16_t second;
    bool solid;
    bool gradient;
    bool changed;
    const char* name;
  };
  const Case cases[] = {
      {"number 127", Bytes{127, 0, 0, 0, 1}, 1, 2, true, false, true, "HEMISPHERICAL"},
      {"text before number", Bytes{123, 0, 0, 0, 'c', 'u', 'r', 'v', 'e', 'd'}, 1, 2, true, false, true, "CURVED"},
      {"number out of range", Bytes{132, 0, 0, 0}, 1, 2, true, false, true, "LINEAR"},
      {"no object", std::nullopt, 0, 3, true, false, true, "LINEAR"},
      {"colour above 127", Bytes{'c', 'u', 'r', 'v', 'e', 'd'}, 1, 250, true, false, true, "CURVED"},
      {"not solid", Bytes{'c', 'u', 'r', 'v', 'e', 'd'}, 1, 2, false, false, false, ""},
      {"already gradient", Bytes{'c', 'u', 'r', 'v', 'e', 'd'}, 1, 2, true, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CadDocument document = new_document();
    Dictionary dictionary;
    dictionary.common.handle = 0x900;
    dictionary.entries.push_back({"other", 0x902});
    dictionary.entries.push_back({"acad_xrec_roundtrip_gradient", 0x901});
    document.objects.insert(0x900, CadObject(dictionary));
    if (c.data) {
      XRecord record;
      record.common.handle = 0x901;
      record.items.push_back(DataItem{310, *c.data});
      document.objects.insert(0x901, CadObject(record));
    }
    Hatch hatch;
    hatch.common.handle = 0x800;
    hatch.solid_fill = c.solid;
    hatch.is_gradient = c.gradient;
    hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor1ACI", {Item::int16(c.first)}));
    hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor2ACI", {Item::int16(c.second)}));
    hatch.common.extension_dictionary = 0x900;
    document.push_entity(hatch);
    EXPECT_EQ(apply_gradient_hatch_xdata(document), c.changed ? 1u : 0u);
    const Hatch* after = document.entity(0x800)->get_if<Hatch>();
    if (!c.changed) {
      EXPECT_EQ(after->is_gradient, c.gradient);
      EXPECT_TRUE(after->gradient_colors.empty());
      continue;
    }
    EXPECT_TRUE(after->is_gradient);
    EXPECT_FALSE(after->single_color_gradient);
    EXPECT_EQ(after->gradient_name, c.name);
    ASSERT_EQ(after->gradient_colors.size(), 2u);
    EXPECT_EQ(after->gradient_colors[0].value, 0.0);
    EXPECT_EQ(after->gradient_colors[0].color, c.first == 0 ? CadColor::by_block() : CadColor::index(1));
    EXPECT_EQ(after->gradient_colors[1].color, CadColor::index(static_cast<std::uint8_t>(c.second)));
  }
}

// Both colour records must hold an Int16 colour number. An XRECORD without
// binary items gives its name through its texts.
TEST(PostReadFixups, GradientNeedsBothColourNumbers) {
  CadDocument document = new_document();
  XRecord record;
  record.common.handle = 0x901;
  record.items.push_back(DataItem{1, std::string("gradient")});
  record.items.push_back(DataItem{1, std::string("InvCylinder")});
  document.objects.insert(0x901, CadObject(record));
  Dictionary dictionary;
  dictionary.common.handle = 0x900;
  dictionary.entries.push_back({"ACAD_XREC_ROUNDTRIP", 0x901});
  document.objects.insert(0x900, CadObject(dictionary));
  const auto make_hatch = [&](std::uint64_t handle, std::vector<Item> second) {
    Hatch hatch;
    hatch.common.handle = handle;
    hatch.common.extension_dictionary = 0x900;
    hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor1ACI", {Item::int16(3)}));
    if (!second.empty()) hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor2ACI", second));
    document.push_entity(hatch);
  };
  make_hatch(0x800, {});
  make_hatch(0x801, {Item::string("4"), Item::int32(4)});
  make_hatch(0x802, {Item::string("4"), Item::int16(4)});
  EXPECT_EQ(apply_gradient_hatch_xdata(document), 1u);
  EXPECT_FALSE(document.entity(0x800)->get_if<Hatch>()->is_gradient);
  EXPECT_FALSE(document.entity(0x801)->get_if<Hatch>()->is_gradient);
  const Hatch* changed = document.entity(0x802)->get_if<Hatch>();
  EXPECT_TRUE(changed->is_gradient);
  EXPECT_EQ(changed->gradient_name, "INVCYLINDER");
  ASSERT_EQ(changed->gradient_colors.size(), 2u);
  EXPECT_EQ(changed->gradient_colors[1].color, CadColor::index(4));
}

// Only the low byte of a gradient colour number counts: 261 and 5 are the
// same colour, so the gradient has a single colour.
TEST(PostReadFixups, GradientColoursCompareByTheirLowByte) {
  CadDocument document = new_document();
  XRecord record;
  record.common.handle = 0x901;
  record.items.push_back(DataItem{310, Bytes{'l', 'i', 'n', 'e', 'a', 'r'}});
  document.objects.insert(0x901, CadObject(record));
  Dictionary dictionary;
  dictionary.common.handle = 0x900;
  dictionary.entries.push_back({"ACAD_XREC_ROUNDTRIP", 0x901});
  document.objects.insert(0x900, CadObject(dictionary));
  Hatch hatch;
  hatch.common.handle = 0x800;
  hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor1ACI", {Item::int16(261)}));
  hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor2ACI", {Item::int16(5)}));
  hatch.common.extension_dictionary = 0x900;
  document.push_entity(hatch);
  EXPECT_EQ(apply_gradient_hatch_xdata(document), 1u);
  const Hatch* after = document.entity(0x800)->get_if<Hatch>();
  EXPECT_TRUE(after->single_color_gradient);
  ASSERT_EQ(after->gradient_colors.size(), 2u);
  EXPECT_EQ(after->gradient_colors[0].color, CadColor::index(5));
  EXPECT_EQ(after->gradient_colors[1].color, CadColor::index(5));
}

TEST(PostReadFixups, MTextBackgroundValuesOfTheWrongKindOrAlreadySet) {
  CadDocument document = new_document();
  auto make_mtext = [](std::uint64_t handle, std::vector<Item> items, std::int32_t flags) {
    MText mtext;
    mtext.common.handle = handle;
    mtext.background_fill_flags = flags;
    mtext.common.extended_data.push_record(ExtendedDataRecord("acad", std::move(items)));
    return mtext;
  };
  // 91 followed by a Real keeps the default 0: nothing changes.
  document.push_entity(make_mtext(
      0x600, {Item::string("ACAD_MTEXT_BBRT"), Item::int16(91), Item::real_value(3.0), Item::string("ACAD_MTEXT_BERT")}, 0));
  // Flags already set: not touched.
  document.push_entity(make_mtext(0x601,
                                  {Item::string("ACAD_MTEXT_BBRT"), Item::int16(91), Item::int32(1),
                                   Item::int16(46), Item::real_value(2.5), Item::string("ACAD_MTEXT_BERT")},
                                  2));
  // Unknown codes skip their value; colour 0xC3 with 0 is ByBlock; scale and
  // transparency are taken.
  document.push_entity(make_mtext(0x602,
                                  {Item::string("ACAD_MTEXT_BBRT"), Item::int16(7), Item::int16(91), Item::int16(46),
                                   Item::real_value(1.5), Item::int16(64), Item::int32(static_cast<std::int32_t>(0xC3000000u)),
                                   Item::int16(442), Item::int32(9), Item::int16(91), Item::int32(1),
                                   Item::string("ACAD_MTEXT_BERT"), Item::int16(91), Item::int32(5)},
                                  0));
  // Items that are no code move on by one.
  document.push_entity(make_mtext(0x603,
                                  {Item::string("ACAD_MTEXT_BBRT"), Item::real_value(2.0), Item::int16(91),
                                   Item::int32(4), Item::string("ACAD_MTEXT_BERT")},
                                  0));
  apply_mtext_roundtrip_xdata(document);
  EXPECT_EQ(document.entity(0x603)->get_if<MText>()->background_fill_flags, 4);
  EXPECT_EQ(document.entity(0x600)->get_if<MText>()->background_fill_flags, 0);
  const MText* kept = document.entity(0x601)->get_if<MText>();
  EXPECT_EQ(kept->background_fill_flags, 2);
  EXPECT_EQ(kept->background_scale, MText{}.background_scale);
  const MText* read = document.entity(0x602)->get_if<MText>();
  EXPECT_EQ(read->background_fill_flags, 1);
  EXPECT_EQ(read->background_scale, 1.5);
  EXPECT_EQ(read->background_color, CadColor::by_block());
  EXPECT_EQ(read->background_transparency, 9);
}

// An XRECORD read with its name as a text value names the gradient through
// that text, in any letter case; without a binary chunk the texts are its data.
TEST(PostReadFixups, GradientNameFromATextValue) {
  CadDocument document = new_document();
  XRecord record;
  record.common.handle = 0x901;
  record.items.push_back(DataItem{1, std::string("Gradient invcylinder")});
  document.objects.insert(0x901, CadObject(record));
  Dictionary dictionary;
  dictionary.common.handle = 0x900;
  dictionary.entries.push_back({"ACAD_XREC_ROUNDTRIP", 0x901});
  document.objects.insert(0x900, CadObject(dictionary));
  Hatch hatch;
  hatch.common.handle = 0x800;
  hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor1ACI", {Item::int16(1)}));
  hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor2ACI", {Item::int16(2)}));
  hatch.common.extension_dictionary = 0x900;
  document.push_entity(hatch);
  EXPECT_EQ(apply_gradient_hatch_xdata(document), 1u);
  EXPECT_EQ(document.entity(0x800)->get_if<Hatch>()->gradient_name, "INVCYLINDER");
}

// Hatches that share one extension dictionary are all turned into gradients,
// the dictionary and its record read once: a scan of a large record per
// hatch made the fix-up quadratic in the file's size.
TEST(PostReadFixups, HatchesSharingOneDictionaryTakeItsNameInLinearTime) {
  constexpr std::uint64_t kHatches = 4000;
  CadDocument document = new_document();
  XRecord record;
  record.common.handle = 0x901;
  Bytes data(256 * 1024, 'x');
  data[0] = 124;  // CYLINDER by number, no name in the text
  data[1] = data[2] = data[3] = 0;
  record.items.push_back(DataItem{310, std::move(data)});
  document.objects.insert(0x901, CadObject(record));
  Dictionary dictionary;
  dictionary.common.handle = 0x900;
  dictionary.entries.push_back({"ACAD_XREC_ROUNDTRIP", 0x901});
  document.objects.insert(0x900, CadObject(dictionary));
  for (std::uint64_t i = 0; i < kHatches; ++i) {
    Hatch hatch;
    hatch.common.handle = 0x1000 + i;
    hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor1ACI", {Item::int16(1)}));
    hatch.common.extended_data.push_record(ExtendedDataRecord("GradientColor2ACI", {Item::int16(2)}));
    hatch.common.extension_dictionary = 0x900;
    document.push_entity(hatch);
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(apply_gradient_hatch_xdata(document), kHatches);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (std::uint64_t i = 0; i < kHatches; ++i) {
    ASSERT_EQ(document.entity(0x1000 + i)->get_if<Hatch>()->gradient_name, "CYLINDER") << i;
  }
  EXPECT_LT(seconds, 1.0);
}

// Only the first ACAD record of an MTEXT is read.
TEST(PostReadFixups, MTextBackgroundOnlyFromTheFirstAcadRecord) {
  CadDocument document = new_document();
  const std::vector<Item> filled = {Item::string("ACAD_MTEXT_BBRT"), Item::int16(91), Item::int32(1),
                                    Item::string("ACAD_MTEXT_BERT")};
  MText second_record;
  second_record.common.handle = 0x600;
  second_record.common.extended_data.push_record(ExtendedDataRecord("ACAD", {Item::string("other")}));
  second_record.common.extended_data.push_record(ExtendedDataRecord("ACAD", filled));
  document.push_entity(second_record);
  MText first_record;
  first_record.common.handle = 0x602;
  first_record.common.extended_data.push_record(ExtendedDataRecord("ACAD", filled));
  document.push_entity(first_record);
  apply_mtext_roundtrip_xdata(document);
  EXPECT_EQ(document.entity(0x600)->get_if<MText>()->background_fill_flags, 0);
  EXPECT_EQ(document.entity(0x602)->get_if<MText>()->background_fill_flags, 1);
}

TEST(PostReadFixups, MTextBackgroundFromRoundTripData) {
  CadDocument document = new_document();
  auto make_mtext = [](std::uint64_t handle, std::int32_t flags_item) {
    MText mtext;
    mtext.common.handle = handle;
    mtext.common.extended_data.push_record(ExtendedDataRecord(
        "ACAD", {Item::string("ACAD_MTEXT_BBRT"), Item::int16(91), Item::int32(flags_item), Item::int16(64),
                 Item::int32(static_cast<std::int32_t>(0xC2FF0000u)), Item::string("ACAD_MTEXT_BERT")}));
    return mtext;
  };
  document.push_entity(make_mtext(0x600, 3));
  document.push_entity(make_mtext(0x601, 0));
  apply_mtext_roundtrip_xdata(document);
  const MText* filled = document.entity(0x600)->get_if<MText>();
  EXPECT_EQ(filled->background_fill_flags, 3);
  EXPECT_EQ(filled->background_color, CadColor::rgb(0xFF, 0, 0));
  EXPECT_EQ(filled->background_scale, 1.0);
  EXPECT_EQ(document.entity(0x601)->get_if<MText>()->background_fill_flags, 0);
}

// The top byte of the colour value: 0xC0 ByLayer and 0xC1 ByBlock whatever
// the low bytes hold, 0xC3 a colour number, any other a true colour.
TEST(PostReadFixups, MTextBackgroundColourEncodings) {
  const std::pair<std::uint32_t, CadColor> cases[] = {
      {0xC0000005u, CadColor::by_layer()},
      {0xC1000005u, CadColor::by_block()},
      {0xC3000005u, CadColor::index(5)},
      {0x00102030u, CadColor::rgb(0x10, 0x20, 0x30)},
  };
  for (const auto& [raw, color] : cases) {
    SCOPED_TRACE(raw);
    CadDocument document = new_document();
    MText mtext;
    mtext.common.handle = 0x600;
    mtext.background_color = CadColor::index(7);
    mtext.common.extended_data.push_record(ExtendedDataRecord(
        "ACAD", {Item::string("ACAD_MTEXT_BBRT"), Item::int16(64), Item::int32(static_cast<std::int32_t>(raw)),
                 Item::int16(91), Item::int32(1), Item::string("ACAD_MTEXT_BERT")}));
    document.push_entity(mtext);
    apply_mtext_roundtrip_xdata(document);
    EXPECT_EQ(document.entity(0x600)->get_if<MText>()->background_color, color);
  }
}

// A straight leader whose last segment crosses its annotation's horizontal
// direction gains a hook vertex one arrowhead size (times the style's scale)
// before its end; a style with no arrowhead size gives no hook at all.
TEST(PostReadFixups, LeaderHookFromItsStyleArrowheadSize) {
  struct Case {
    const char* style;
    double dimasz;
    double dimscale;
    bool opposite;
    std::size_t vertices;
    double hook_x;
  };
  const Case cases[] = {
      {"SCALED", 2.0, 1.5, false, 3, 7.0},
      {"UNSCALED", 2.0, 0.0, true, 3, 12.0},
      {"NOSIZE", 0.0, 1.0, false, 2, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CadDocument document = new_document();
    DimStyleRecord style;
    style.name = c.style;
    style.handle = 0x50;
    style.dimasz = c.dimasz;
    style.dimscale = c.dimscale;
    ASSERT_TRUE(document.dim_styles.add(style).ok());
    Leader leader;
    leader.common.handle = 0x600;
    leader.dimension_style = c.style;
    leader.annotation_handle = 0x601;
    leader.hookline_on_x_direction = c.opposite;
    leader.vertices = {{0.0, 0.0, 0.0}, {10.0, 10.0, 0.0}};
    document.push_entity(leader);
    complete_dwg_leaders(document, true);
    const Leader* read = document.entity(0x600)->get_if<Leader>();
    ASSERT_EQ(read->vertices.size(), c.vertices);
    EXPECT_EQ(read->has_hookline, c.vertices == 3);
    EXPECT_EQ(read->vertices.back().x, 10.0);
    if (c.vertices == 3) {
      EXPECT_DOUBLE_EQ(read->vertices[1].x, c.hook_x);
      EXPECT_DOUBLE_EQ(read->vertices[1].y, 10.0);
    }
  }
  // A style name the drawing lacks measures the hook by Standard, and without
  // Standard by the default arrowhead size 0.18.
  for (const bool with_standard : {true, false}) {
    SCOPED_TRACE(with_standard ? "Standard" : "no Standard");
    CadDocument document = new_document();
    if (with_standard) {
      document.dim_styles.get_mut("Standard")->dimasz = 3.0;
    } else {
      ASSERT_TRUE(document.dim_styles.remove_key("STANDARD"));
    }
    Leader leader;
    leader.common.handle = 0x600;
    leader.dimension_style = "MISSING";
    leader.annotation_handle = 0x601;
    leader.vertices = {{0.0, 0.0, 0.0}, {10.0, 10.0, 0.0}};
    document.push_entity(leader);
    complete_dwg_leaders(document, true);
    const Leader* read = document.entity(0x600)->get_if<Leader>();
    ASSERT_EQ(read->vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(read->vertices[1].x, with_standard ? 7.0 : 10.0 - 0.18);
  }
}

// Where the file keeps no box size, a leader made for an MTEXT takes that
// text's height and width; otherwise, or for another kind of leader, the
// leader's own values stay.
TEST(PostReadFixups, LeaderBoxFromItsTextWhenTheFileKeepsNone) {
  struct Case {
    const char* what;
    bool box_size_stored;
    std::uint8_t creation_type;
    bool annotation_is_mtext;
    double height;
    double width;
  };
  const Case cases[] = {
      {"from the text", false, 0, true, 1.25, 4.5},
      {"stored in the file", true, 0, true, 2.5, 0.75},
      {"a tolerance leader", false, 1, true, 2.5, 0.75},
      {"no text", false, 0, false, 2.5, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument document = new_document();
    if (c.annotation_is_mtext) {
      MText text;
      text.common.handle = 0x601;
      text.vertical_height = 1.25;
      text.horizontal_width = 4.5;
      document.push_entity(text);
    }
    Leader leader;
    leader.common.handle = 0x600;
    leader.annotation_handle = 0x601;
    leader.creation_type = c.creation_type;
    leader.has_hookline = true;
    leader.text_height = 2.5;
    leader.text_width = 0.75;
    leader.vertices = {{0.0, 0.0, 0.0}, {10.0, 10.0, 0.0}};
    document.push_entity(leader);
    complete_dwg_leaders(document, c.box_size_stored);
    const Leader* read = document.entity(0x600)->get_if<Leader>();
    EXPECT_EQ(read->text_height, c.height);
    EXPECT_EQ(read->text_width, c.width);
    EXPECT_EQ(read->vertices.size(), 2u);
  }
}

TEST(RecordWriters, MergedRecordLayouts) {
  // Merged, no strings: main data, a 0 bit, then the handles; size field main_bits + 1.
  MergedWriter none(5, DwgVersion::AC1024, CodePage::windows_1252());
  none.main.write_object_type(0x1F3);
  none.reserve_size_field();
  none.main.write_bit_long(42);
  none.handles.write_handle_reference(5, 0x1234);
  const std::uint64_t main_bits = none.main.bit_position();
  const Bytes record = none.into_record_bytes();
  EXPECT_EQ(none.handle_stream_start, main_bits + 1);
  BitReader r = BitReader::over_copy(record, DwgVersion::AC1024);
  r.read_object_type();
  EXPECT_EQ(static_cast<std::uint64_t>(r.read_raw_long()), main_bits + 1);
  EXPECT_EQ(r.read_bit_long(), 42);
  EXPECT_FALSE(r.read_bit());
  EXPECT_EQ(MergedReader::read_handle_in(r, 0), 0x1234u);

  // Merged with strings: the text follows the main data, then its size and a 1 bit.
  MergedWriter with_text(4, DwgVersion::AC1021, CodePage::windows_1252());
  with_text.main.write_object_type(0x1F3);
  with_text.reserve_size_field();
  with_text.write_text("Hi");
  with_text.handles.write_handle_reference(3, 0x10);
  const std::uint64_t text_bits = with_text.text.bit_position();
  const std::uint64_t main_end = with_text.main.bit_position();
  const Bytes text_record = with_text.into_record_bytes();
  const DwgObjectReader reader = DwgObjectReader::create(make_dwg_bytes({}), DwgVersion::AC1021, {}, MeshLimits{}).value();
  auto streams = split_object_streams(reader, text_record, 0);
  ASSERT_TRUE(streams.ok()) << streams.error().text();
  EXPECT_EQ(streams->reader.handle_stream_start, static_cast<std::int64_t>(main_end + text_bits + 17));
  EXPECT_EQ(streams->reader.read_text(), "Hi");
  EXPECT_EQ(streams->reader.read_handle_reference(), 0x10u);

  // Single stream: texts never reach the record from the text stream.
  MergedWriter single(2, DwgVersion::AC1015, CodePage::windows_1252());
  single.main.write_bit(true);
  single.text.write_raw_char(0xEE);
  single.handles.write_raw_char(0x51);
  const Bytes single_record = single.into_record_bytes();
  EXPECT_EQ(single_record, (Bytes{0x80, 0x51}));
  EXPECT_EQ(single.handle_stream_start, 8u);

  HeaderStreamWriter r2004(DwgVersion::AC1018, CodePage::windows_1252());
  EXPECT_FALSE(r2004.is_merged());
  HeaderStreamWriter r2007(DwgVersion::AC1021, CodePage::windows_1252());
  EXPECT_TRUE(r2007.is_merged());
  header_write_bit(r2007, true);
  const Bytes header = std::move(r2007).into_bytes();
  // The first four bytes hold where the handle data begin: 32 + 1 + 1 bits.
  EXPECT_EQ(header[0], 34);
  // The joined header keeps no second copy of its strings and handles.
  EXPECT_EQ(r2007.text().buffer().capacity(), 0u);
  EXPECT_EQ(r2007.handles().buffer().capacity(), 0u);
}

TEST(RecordWriters, HeaderSectionFrame) {
  const Bytes r2000 = frame_header_section(DwgVersion::AC1015, 0, {});
  ASSERT_EQ(r2000.size(), 38u);
  EXPECT_EQ(r2000.back(), 0xA0);
  const Bytes r2004 = frame_header_section(DwgVersion::AC1018, 0, {});
  EXPECT_EQ(r2004.size(), 46u);
  // Empty data: the CRC-16 from 0xC0C1 of the four size bytes 00 00 00 00 is
  // 0xC03D, stored low byte first right after the size.
  EXPECT_EQ(r2000[0], 0xCF);
  EXPECT_EQ(r2000[15], 0x5F);
  EXPECT_EQ(r2000[20], 0x3D);
  EXPECT_EQ(r2000[21], 0xC0);
  EXPECT_EQ(r2000[22], 0x30);
  EXPECT_EQ(Bytes(r2004.begin() + 22, r2004.begin() + 38), Bytes(r2000.begin() + 22, r2000.end()));
  EXPECT_EQ(Bytes(r2004.end() - 8, r2004.end()), Bytes(8, 0));
  // A second, zero size word is covered by the CRC as well.
  const Bytes two_words = frame_header_section(DwgVersion::AC1032, 0, {});
  ASSERT_EQ(two_words.size(), 50u);
  EXPECT_EQ(Bytes(two_words.begin() + 16, two_words.begin() + 24), Bytes(8, 0));
  const std::uint16_t eight_zero_crc = dwg_crc16(Bytes(8, 0), 0xC0C1);
  EXPECT_EQ(two_words[24], eight_zero_crc & 0xFF);
  EXPECT_EQ(two_words[25], eight_zero_crc >> 8);
  EXPECT_EQ(frame_header_section(DwgVersion::AC1027, 3, Bytes{1}).size(), 47u);
  EXPECT_EQ(frame_header_section(DwgVersion::AC1027, 4, Bytes{1}).size(), 51u);
  EXPECT_EQ(frame_header_section(DwgVersion::AC1032, 0, Bytes{1}).size(), 51u);
  // The size word counts the data between the size and the CRC.
  const Bytes section = write_dwg_header_section(DwgVersion::AC1021, HeaderVariables{}, 0, CodePage::windows_1252());
  const std::size_t size = section[16] | (section[17] << 8) | (section[18] << 16) | (std::size_t{section[19]} << 24);
  EXPECT_EQ(size, section.size() - 16 - 4 - 2 - 16 - 8);

  const auto prints = data_storage_fingerprints({{5, Bytes{1, 2}}, {3, Bytes{1, 2}}, {4, Bytes{}}});
  ASSERT_EQ(prints.size(), 3u);
  EXPECT_EQ(prints[0].handle, 3u);
  EXPECT_EQ(prints[2].length, 2u);
  EXPECT_EQ(prints[0].digest, prints[2].digest);
  EXPECT_NE(prints[0].digest, prints[1].digest);
  // SipHash-1-3 with a zero key over the 8-byte length and the bytes, worked
  // out apart from this code.
  EXPECT_EQ(prints[0].digest, 0xAAEB81F2DE0F7963u);
  EXPECT_EQ(prints[1].digest, 0xBD60ACB658C79E45u);
}

// Handles are ordered as signed numbers, so one with the top bit set comes
// first; with distinct handles the input order does not matter.
TEST(RecordWriters, DataStorageFingerprintsSortHandlesAsSigned) {
  constexpr std::uint64_t kNegative = 0x8000000000000001u;
  constexpr std::uint64_t kLargest = 0x7FFFFFFFFFFFFFFFu;
  const auto prints = data_storage_fingerprints({{1, Bytes{7}}, {kLargest, Bytes{}}, {kNegative, Bytes{7}}});
  ASSERT_EQ(prints.size(), 3u);
  EXPECT_EQ(prints[0].handle, kNegative);
  EXPECT_EQ(prints[1].handle, 1u);
  EXPECT_EQ(prints[2].handle, kLargest);
  EXPECT_EQ(prints[0].digest, prints[1].digest);  // the same bytes under two handles
  const auto reordered = data_storage_fingerprints({{kNegative, Bytes{7}}, {1, Bytes{7}}, {kLargest, Bytes{}}});
  EXPECT_EQ(reordered, prints);
}

}  // namespace
}  // namespace kestrand
