// The document builder on small object sections written with the bit writer:
// the VX table it starts from, the raw copies of table records kept when
// KESTRAND_RAW_ALL is present, block insertion units taken from "DesignCenter
// Data", and the commit's bookkeeping of a decoded chunk (children filed under
// their owners, the first section view style kept).
#include "io/dwg/dwg_document_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "io/dwg/dwg_stream_writers/merged_writer.h"
#include "io/dwg/record_decoder.h"
#include "support/eed_codec.h"

namespace kestrand {
namespace {

using BuilderBytes = std::vector<std::uint8_t>;

// Sets or removes an environment variable for one scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// One R2000 object record, framed by its size: type, size field, own handle,
// extended data groups, no reactors; the owner and a null extension
// dictionary lead its handle stream. `body` writes the rest.
template <class Body>
BuilderBytes r2000_table_record(std::uint16_t type, std::uint64_t handle,
                                const std::vector<std::pair<std::uint64_t, BuilderBytes>>& eed, Body&& body) {
  MergedWriter w(2, DwgVersion::AC1015, CodePage::windows_1252());
  w.main.write_object_type(type);
  w.reserve_size_field();
  w.main.write_handle_reference(0, handle);
  for (const auto& [application, bytes] : eed) {
    w.main.write_bit_short(static_cast<std::int16_t>(bytes.size()));
    w.main.write_handle_reference(5, application);
    w.main.write_raw_bytes(bytes);
  }
  w.main.write_bit_short(0);
  w.main.write_bit_long(0);               // reactors
  w.handles.write_handle_reference(4, 1);  // owner
  w.handles.write_handle_reference(3, 0);  // extension dictionary
  body(w);
  const BuilderBytes data = w.into_record_bytes();
  BitWriter framed(DwgVersion::AC1015, CodePage::windows_1252());
  framed.write_modular_short(data.size());
  framed.write_raw_bytes(data);
  return std::move(framed).into_bytes();
}

// A BLOCK_HEADER body named `name`, with no entities and no inserts.
void write_block_header(MergedWriter& w, const std::string& name) {
  w.write_text(name);
  w.main.write_bit(false);       // referenced
  w.main.write_bit_short(0);     // xref index
  w.main.write_bit(false);       // xref dependent
  for (int i = 0; i < 5; ++i) w.main.write_bit(false);  // anonymous .. loaded
  w.main.write_bd_point(0, 0, 0);
  w.write_text("");              // xref path
  w.main.write_raw_char(0);      // end of the insert list
  w.write_text("");              // description
  w.main.write_bit_long(0);      // no preview
  for (int i = 0; i < 6; ++i) w.handles.write_handle_reference(4, 0);
}

struct BuiltSection {
  CadDocument document;
  BuildOutcome outcome;
};

BuiltSection build_section(const std::vector<std::pair<std::uint64_t, BuilderBytes>>& records,
                           CadDocument document) {
  BuilderBytes section;
  HandleMap handles;
  for (const auto& [handle, bytes] : records) {
    handles[handle] = static_cast<std::int64_t>(section.size());
    section.insert(section.end(), bytes.begin(), bytes.end());
  }
  auto reader = DwgObjectReader::create(make_dwg_bytes(section), DwgVersion::AC1015, {}, MeshLimits{});
  EXPECT_TRUE(reader.ok());
  BuilderInput input{std::move(reader).value(), std::move(handles), {}, nullptr, true};
  BuiltSection built{std::move(document), {}};
  built.outcome = build_document(std::move(input), built.document, {});
  return built;
}

// The VX table is emptied and takes the header's control handle before any
// record is read; table records are copied raw only while KESTRAND_RAW_ALL is
// present, whatever its value.
TEST(DocumentBuilder, VxTableStartAndRawTableRecords) {
  const BuilderBytes layer_control = r2000_table_record(50, 0x2A, {}, [](MergedWriter&) {});
  struct Case {
    std::optional<std::string> raw_all;
    bool copied;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{"", true}, Case{"1", true}}) {
    SCOPED_TRACE(c.raw_all.value_or("(absent)"));
    const ScopedEnvironment environment("KESTRAND_RAW_ALL", c.raw_all);
    CadDocument document = new_document();
    document.header.vx_control = 0x77;
    VxRecord stale;
    stale.name = "STALE";
    stale.handle = 0x78;
    document.vx_table.insert(stale);
    BuiltSection built = build_section({{0x2A, layer_control}}, std::move(document));
    EXPECT_EQ(built.outcome.records_skipped, 0u);
    EXPECT_EQ(built.document.vx_table.handle, 0x77u);
    EXPECT_TRUE(built.document.vx_table.empty());
    EXPECT_EQ(built.document.layers.handle, 0x2Au);
    const auto raw = built.document.raw_records.find(0x2A);
    ASSERT_EQ(raw != built.document.raw_records.end(), c.copied);
    if (c.copied) {
      EXPECT_EQ(raw->second.stored_type, 50);
      EXPECT_EQ(raw->second.record->version, static_cast<std::uint8_t>(DwgVersion::AC1015));
      EXPECT_FALSE(raw->second.record->data.empty());
    }
  }
}

// With PERF present (the empty value too) each step writes its timing line,
// nine in a fixed order (extended data is decoded within pass 2 and has no
// line of its own); without it nothing is written.
TEST(DocumentBuilder, TimingLines) {
  const ScopedEnvironment raw("KESTRAND_RAW_ALL", std::nullopt);
  const BuilderBytes layer_control = r2000_table_record(50, 0x2A, {}, [](MergedWriter&) {});
  for (const bool timed : {false, true}) {
    const ScopedEnvironment perf("PERF", timed ? std::optional<std::string>("") : std::nullopt);
    ::testing::internal::CaptureStderr();
    build_section({{0x2A, layer_control}}, new_document());
    const std::string written = ::testing::internal::GetCapturedStderr();
    if (!timed) {
      EXPECT_EQ(written, "");
      continue;
    }
    std::vector<std::string> steps;
    for (std::size_t at = 0; (at = written.find("[perf] dwg-build ", at)) != std::string::npos;) {
      at += 17;
      steps.push_back(written.substr(at, written.find('=', at) - at));
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"catalog", "pass1", "pass2", "post", "ownership", "annotative",
                                               "acis-order", "repair", "tail"}));
  }
}

// The file's "ACAD" application id record, so that extended data names it.
BuilderBytes acad_app_id_record(std::uint64_t handle) {
  return r2000_table_record(67, handle, {}, [](MergedWriter& w) {
    w.write_text("ACAD");
    w.main.write_bit(false);
    w.main.write_bit_short(0);
    w.main.write_bit(false);
    w.main.write_raw_char(0);
    w.handles.write_handle_reference(4, 0);
  });
}

// Before AC1021 a block record's insertion units travel in the "DesignCenter
// Data" group of its "ACAD" extended data: the record takes them and the group
// leaves its extended data; another "ACAD" group stays.
TEST(DocumentBuilder, BlockUnitsFromDesignCenterData) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  using Item = ExtendedDataItem;
  CadDocument document = new_document();
  const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
  const BuilderBytes units = write_eed(false,
                                       {Item::string("DesignCenter Data"), Item::open_brace(), Item::int16(1),
                                        Item::int16(4), Item::close_brace()},
                                       CodePage::windows_1252(), 30);
  const BuilderBytes other = write_eed(false, {Item::string("Other"), Item::int16(9)}, CodePage::windows_1252(), 30);
  const BuilderBytes door = r2000_table_record(49, 0x2B, {{acad, units}, {acad, other}},
                                               [](MergedWriter& w) { write_block_header(w, "DOOR"); });
  const BuilderBytes window = r2000_table_record(49, 0x2C, {{acad, other}},
                                                 [](MergedWriter& w) { write_block_header(w, "WINDOW"); });
  // The file's own application id record names the extended data's owner.
  const BuilderBytes app_id = acad_app_id_record(acad);
  BuiltSection built = build_section({{acad, app_id}, {0x2B, door}, {0x2C, window}}, std::move(document));
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  const BlockRecord* with_units = built.document.block_records.get("DOOR");
  const BlockRecord* without = built.document.block_records.get("WINDOW");
  ASSERT_NE(with_units, nullptr);
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(with_units->insert_units, 4);
  EXPECT_EQ(without->insert_units, 0);
  for (const std::uint64_t handle : {0x2Bull, 0x2Cull}) {
    SCOPED_TRACE(handle);
    const auto kept = built.document.record_xdata.find(handle);
    ASSERT_NE(kept, built.document.record_xdata.end());
    ASSERT_EQ(kept->second.size(), 1u);
    EXPECT_EQ(kept->second.records[0].application, "ACAD");
    EXPECT_EQ(kept->second.records[0].items[0].text, "Other");
  }
}

// A PDF underlay definition whose "ACAD" extended data holds only the string
// noload (any case) is not loaded and loses that record; one whose record
// holds NOLOAD and a second item keeps it and stays loaded.
TEST(DocumentBuilder, UnderlayDefinitionsMarkedNoLoad) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  using Item = ExtendedDataItem;
  CadDocument document = new_document();
  DxfClass pdf = DxfClass::make("PDFDEFINITION", "AcDbPdfDefinition");
  pdf.class_number = 500;
  document.classes.classes.push_back(pdf);
  const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
  const auto eed = [](const std::vector<Item>& items) {
    return write_eed(false, items, CodePage::windows_1252(), 30);
  };
  const auto definition = [](std::uint64_t handle, const std::vector<std::pair<std::uint64_t, BuilderBytes>>& groups) {
    return r2000_table_record(500, handle, groups, [](MergedWriter& w) {
      w.write_text("plans/site.pdf");
      w.write_text("1");
    });
  };
  const BuilderBytes marked = definition(0x40, {{acad, eed({Item::string("noload")})},
                                               {acad, eed({Item::string("Sheet"), Item::int16(2)})}});
  const BuilderBytes two_items = definition(0x41, {{acad, eed({Item::string("NOLOAD"), Item::int16(1)})}});
  BuiltSection built =
      build_section({{acad, acad_app_id_record(acad)}, {0x40, marked}, {0x41, two_items}}, std::move(document));
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  const UnderlayDefinition* unloaded = built.document.objects.find_as<UnderlayDefinition>(0x40);
  const UnderlayDefinition* loaded = built.document.objects.find_as<UnderlayDefinition>(0x41);
  ASSERT_NE(unloaded, nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(unloaded->file_name, "plans/site.pdf");
  EXPECT_TRUE(unloaded->not_loaded);
  EXPECT_FALSE(loaded->not_loaded);
  const ExtendedData& left = built.document.record_xdata.at(0x40);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.records[0].items, (std::vector<Item>{Item::string("Sheet"), Item::int16(2)}));
  EXPECT_EQ(built.document.record_xdata.at(0x41).size(), 1u);
}

// Records that fail are counted and summed up once; an object record kept
// whole after its reader failed is reported but not counted as skipped, and a
// build that skipped nothing says nothing.
TEST(DocumentBuilder, BuildSummaryCountsOnlyRecordsLost) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  const BuilderBytes layer_control = r2000_table_record(50, 0x2A, {}, [](MergedWriter&) {});
  // A DICTIONARY without its entry count: preserved as raw data.
  const BuilderBytes dictionary = r2000_table_record(42, 0x30, {}, [](MergedWriter&) {});
  // A LAYER without its name and flags: skipped.
  const BuilderBytes layer = r2000_table_record(51, 0x31, {}, [](MergedWriter&) {});
  const auto summaries = [](const BuildOutcome& outcome) {
    std::vector<std::string> found;
    for (const Notification& n : outcome.notifications.entries) {
      if (n.message.starts_with("DWG build summary")) {
        EXPECT_EQ(n.kind, 2);
        found.push_back(n.message);
      }
    }
    return found;
  };
  const auto has_issue = [](const BuildOutcome& outcome, std::string_view code) {
    return std::any_of(outcome.issues.entries.begin(), outcome.issues.entries.end(),
                       [&](const ReaderDiagnostic& issue) { return issue.code == code; });
  };

  const BuiltSection kept = build_section({{0x2A, layer_control}, {0x30, dictionary}}, new_document());
  EXPECT_TRUE(has_issue(kept.outcome, "auxiliary-object-preserved"));
  EXPECT_EQ(kept.outcome.records_skipped, 0u);
  EXPECT_TRUE(summaries(kept.outcome).empty());
  // The layer control kept by the table pass counts as processed.
  EXPECT_EQ(kept.outcome.records_processed, 1u);

  const BuiltSection lost = build_section({{0x2A, layer_control}, {0x30, dictionary}, {0x31, layer}}, new_document());
  EXPECT_TRUE(has_issue(lost.outcome, "record-decode-failed"));
  EXPECT_EQ(lost.outcome.records_skipped, 1u);
  EXPECT_EQ(summaries(lost.outcome),
            (std::vector<std::string>{
                "DWG build summary: 2 of 3 handles processed, 1 records skipped (1 table, 0 entity/object)"}));
}

// A build that lost records fails with the first lost record's message; the
// notes of kept records (preserved raw, MESH cut by the budget) never stand
// for the failure.
TEST(DocumentBuilder, SkippedRecordsMessagePassesOverKeptRecords) {
  const auto issues = [](std::initializer_list<std::pair<const char*, const char*>> list) {
    ReadDiagnostics out;
    for (const auto& [code, message] : list) out.push_with_limit_notice(make_diagnostic(code, 5, message));
    return out;
  };
  struct Case {
    ReadDiagnostics issues;
    std::string message;
  };
  const Case cases[] = {
      {issues({}), "Invalid DWG object records"},
      {issues({{"auxiliary-object-preserved", "kept raw"}, {"mesh-face-budget", "cut"}}), "Invalid DWG object records"},
      {issues({{"mesh-face-budget", "cut"}, {"auxiliary-object-preserved", "kept raw"},
               {"record-decode-failed", "Invalid record at handle 0x41"}, {"record-read-failed", "later"}}),
       "Invalid record at handle 0x41"},
  };
  for (const Case& c : cases) EXPECT_EQ(skipped_records_message(c.issues), c.message);
}

// LIGHTINGUNITS is set by a dictionary entry of that name (any ASCII case)
// pointing to a dictionary variable that holds 2, blanks around it allowed.
TEST(DocumentBuilder, LightingUnitsFromTheDictionaryVariable) {
  struct Case {
    const char* entry_name;
    const char* value;
    std::uint8_t flag;
  };
  const Case cases[] = {{"LIGHTINGUNITS", "2", 1}, {"LightingUnits", " 2\t", 1}, {"lightingunits", "2.0", 0},
                        {"LIGHTINGUNITS", "12", 0}, {"OTHERUNITS", "2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry_name) + " = " + c.value);
    const BuilderBytes dictionary = r2000_table_record(42, 0x30, {}, [&](MergedWriter& w) {
      w.main.write_bit_long(1);
      w.main.write_bit_short(1);
      w.main.write_raw_char(0);
      w.write_text(c.entry_name);
      w.handles.write_handle_reference(2, 0x31);
    });
    const BuilderBytes variable = r2000_table_record(121, 0x31, {}, [&](MergedWriter& w) {
      w.main.write_raw_char(0);
      w.write_text(c.value);
    });
    BuilderBytes section = dictionary;
    section.insert(section.end(), variable.begin(), variable.end());
    auto reader = DwgObjectReader::create(make_dwg_bytes(section), DwgVersion::AC1015, {}, MeshLimits{});
    ASSERT_TRUE(reader.ok());
    const std::vector<DecodeWorkItem> items = {{0x30, 0, 42, 42},
                                               {0x31, static_cast<std::int64_t>(dictionary.size()), 121, 121}};
    EXPECT_EQ(lighting_units_flag(reader.value(), items), c.flag);
  }
}

// The commit files every staged vertex, attribute and SEQEND under its owner
// only when every record is kept raw; the document keeps the first section
// view style a chunk brings, and a chunk without one changes nothing.
TEST(DocumentBuilder, ChunkCommitBookkeeping) {
  DecodedChunk chunk;
  StagedVertex2D vertex;
  vertex.handle = 0x41;
  chunk.polylines.vertices.emplace_back(0x40, vertex);
  StagedFace face;
  face.handle = 0x42;
  chunk.polylines.vertices.emplace_back(0x40, face);
  chunk.polylines.seqends.emplace_back(0x40, 0x43);
  Attrib attrib;
  attrib.common.handle = 0x51;
  chunk.attributes.emplace_back(0x50, attrib);
  SectionViewStyleSummary first;
  first.arrow_size = 2.5;
  first.state = 1;
  chunk.section_view_style = first;

  CadDocument plain;
  commit_chunk_side_records(plain, chunk, false);
  EXPECT_TRUE(plain.child_owners.empty());
  EXPECT_EQ(plain.section_view_style, first);

  CadDocument raw;
  commit_chunk_side_records(raw, chunk, true);
  const std::unordered_map<std::uint64_t, std::uint64_t> owners = {
      {0x41, 0x40}, {0x42, 0x40}, {0x43, 0x40}, {0x51, 0x50}};
  EXPECT_EQ(raw.child_owners, owners);

  DecodedChunk later;
  SectionViewStyleSummary second = first;
  second.arrow_size = 7.0;
  later.section_view_style = second;
  commit_chunk_side_records(raw, later, true);
  EXPECT_EQ(raw.section_view_style, first);
  DecodedChunk none;
  CadDocument empty;
  commit_chunk_side_records(empty, none, false);
  EXPECT_FALSE(empty.section_view_style.has_value());
}

}  // namespace
}  // namespace kestrand
