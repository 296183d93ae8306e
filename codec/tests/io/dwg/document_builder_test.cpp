// The document builder on small object sections written with the bit writer:
// the VX table it starts from, the raw copies of table records kept when
// KESTRAND_RAW_ALL is present, block insertion units taken from "DesignCenter
// Data", and the commit's bookkeeping of a decoded chunk (children filed under
// their owners, the first section view style kept).
#include "io/dwg/dwg_document_builder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "io/dwg/dwg_stream_writers/merged_writer.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/record_decoder.h"
#include "support/eed_codec.h"
#include "tables/name_key.h"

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
                                const std::vector<std::pair<std::uint64_t, BuilderBytes>>& eed, Body&& body,
                                DwgVersion version = DwgVersion::AC1015) {
  MergedWriter w(dwg_version_class(version), version, CodePage::windows_1252());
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
  if (dwg_version_class(version) <= 2) {
    w.handles.write_handle_reference(3, 0);  // extension dictionary
  } else {
    w.main.write_bit(true);  // no extension dictionary
  }
  body(w);
  const BuilderBytes data = w.into_record_bytes();
  BitWriter framed(version, CodePage::windows_1252());
  framed.write_modular_short(data.size());
  framed.write_raw_bytes(data);
  return std::move(framed).into_bytes();
}

// A BLOCK_HEADER body named `name`, with no entities and no inserts; its
// BLOCK entity is `block_entity`.
void write_block_header(MergedWriter& w, const std::string& name, bool anonymous = false,
                        std::uint64_t block_entity = 0) {
  w.write_text(name);
  w.main.write_bit(false);       // referenced
  w.main.write_bit_short(0);     // xref index
  w.main.write_bit(false);       // xref dependent
  w.main.write_bit(anonymous);
  for (int i = 0; i < 4; ++i) w.main.write_bit(false);  // attributes .. loaded
  w.main.write_bd_point(0, 0, 0);
  w.write_text("");              // xref path
  w.main.write_raw_char(0);      // end of the insert list
  w.write_text("");              // description
  w.main.write_bit_long(0);      // no preview
  w.handles.write_handle_reference(4, 0);             // null handle
  w.handles.write_handle_reference(4, block_entity);  // BLOCK entity
  for (int i = 0; i < 4; ++i) w.handles.write_handle_reference(4, 0);
}

// An R2000 BLOCK entity record named `name`, owned by `owner`, on layer
// `layer`.
BuilderBytes r2000_block_entity(std::uint64_t handle, std::uint64_t owner, const std::string& name,
                                std::uint64_t layer = 0x10) {
  MergedWriter w(2, DwgVersion::AC1015, CodePage::windows_1252());
  w.main.write_object_type(4);
  w.reserve_size_field();
  w.main.write_handle_reference(0, handle);
  w.main.write_bit_short(0);  // no extended data
  w.main.write_bit(false);    // no graphics
  w.main.write_2bits(0);      // the owner follows as a handle
  w.handles.write_handle_reference(4, owner);
  w.main.write_bit_long(0);                // no reactors
  w.handles.write_handle_reference(3, 0);  // extension dictionary
  w.main.write_bit(true);                  // no entity links
  w.main.write_bit_short(256);
  w.main.write_bit_double(1.0);
  w.handles.write_handle_reference(5, layer);
  w.main.write_2bits(0);
  w.main.write_2bits(0);
  w.main.write_bit_short(0);
  w.main.write_raw_char(29);
  w.write_text(name);
  const BuilderBytes data = w.into_record_bytes();
  BitWriter framed(DwgVersion::AC1015, CodePage::windows_1252());
  framed.write_modular_short(data.size());
  framed.write_raw_bytes(data);
  return std::move(framed).into_bytes();
}

struct BuiltSection {
  CadDocument document;
  BuildOutcome outcome;
};

// Builds the records into `document`, whose classes the reader knows too,
// reporting progress to `progress` when given.
BuiltSection build_section(const std::vector<std::pair<std::uint64_t, BuilderBytes>>& records,
                           CadDocument document, bool failsafe = true,
                           std::vector<std::uint32_t>* progress = nullptr, const EntityHook& hook = {},
                           DwgVersion version = DwgVersion::AC1015) {
  BuilderBytes section;
  HandleMap handles;
  for (const auto& [handle, bytes] : records) {
    handles[handle] = static_cast<std::int64_t>(section.size());
    section.insert(section.end(), bytes.begin(), bytes.end());
  }
  DwgClassMap classes;
  for (const DxfClass& c : document.classes.classes) classes[static_cast<std::uint16_t>(c.class_number)] = c;
  auto reader = DwgObjectReader::create(make_dwg_bytes(section), version, std::move(classes), MeshLimits{});
  EXPECT_TRUE(reader.ok());
  BuilderInput input{std::move(reader).value(), std::move(handles), {}, nullptr, failsafe};
  if (progress) {
    set_builder_progress(input, std::make_shared<const ReadProgress>([progress](std::uint32_t value) {
                           progress->push_back(value);
                         }));
  }
  BuiltSection built{std::move(document), {}};
  built.outcome = build_document(std::move(input), built.document, hook);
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
    document.header.vx_control_handle = 0x77;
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
// ten in a fixed order; without it nothing is written.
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
                                               "eed", "acis-order", "repair", "tail"}));
  }
}

// An application id record of the file.
BuilderBytes app_id_record(std::uint64_t handle, const std::string& name) {
  return r2000_table_record(67, handle, {}, [&](MergedWriter& w) {
    w.write_text(name);
    w.main.write_bit(false);
    w.main.write_bit_short(0);
    w.main.write_bit(false);
    w.main.write_raw_char(0);
    w.handles.write_handle_reference(4, 0);
  });
}

// A LAYER record named `name` with colour 7 and no line type.
BuilderBytes layer_record(std::uint64_t handle, const std::string& name,
                          const std::vector<std::pair<std::uint64_t, BuilderBytes>>& eed) {
  return r2000_table_record(51, handle, eed, [&](MergedWriter& w) {
    w.write_text(name);
    w.main.write_bit(false);
    w.main.write_bit_short(0);
    w.main.write_bit(false);
    w.main.write_bit_short(16);  // plotted
    w.main.write_bit_short(7);
    for (int i = 0; i < 3; ++i) w.handles.write_handle_reference(5, 0);  // xref block, plot style, line type
  });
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

// A table record whose reader runs past its data is skipped with one note
// and one issue; what was read before the reader stays: a control object's
// handle, the record's extended data. A layer item of extended data names the
// layer by its full name, " @ " suffix included.
TEST(DocumentBuilder, TableRecordsThatDoNotRead) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  using Item = ExtendedDataItem;
  CadDocument document = new_document();
  const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
  constexpr std::uint64_t kLayer = 0x70;
  BuilderBytes layer_item = {3};
  for (int i = 7; i >= 0; --i) layer_item.push_back(static_cast<std::uint8_t>(kLayer >> (8 * i)));
  const BuilderBytes kept = write_eed(false, {Item::string("Kept")}, CodePage::windows_1252(), 30);
  const BuilderBytes style = r2000_table_record(53, 0x71, {{acad, kept}}, [](MergedWriter& w) { w.write_text("S"); });
  const BuilderBytes control = r2000_table_record(48, 0x20, {}, [](MergedWriter&) {});
  const std::vector<std::pair<std::uint64_t, BuilderBytes>> records = {
      {acad, acad_app_id_record(acad)},
      {kLayer, layer_record(kLayer, "WALLS @ 12", {{acad, layer_item}})},
      {0x71, style},
      {0x20, control}};
  std::uint64_t offset = 0;
  std::map<std::uint64_t, std::uint64_t> offsets;
  for (const auto& [handle, bytes] : records) {
    offsets[handle] = offset;
    offset += bytes.size();
  }
  BuiltSection built = build_section(records, std::move(document));
  EXPECT_EQ(built.outcome.records_skipped, 2u);
  std::vector<const ReaderDiagnostic*> issues;
  for (const ReaderDiagnostic& issue : built.outcome.issues.entries) issues.push_back(&issue);
  ASSERT_EQ(issues.size(), 2u);
  // The records are read in handle order; the text after "Parse error: " is
  // the bit reader's own.
  const struct {
    std::uint64_t handle;
    const char* type;
    std::string message;
  } expected[] = {{0x20, "48", "Skipped corrupt table record at handle 0x20, type_code=48: Parse error: "},
                  {0x71, "53", "Skipped corrupt table record at handle 0x71, type_code=53: Parse error: "}};
  std::vector<std::string> errors;
  for (const Notification& n : built.outcome.notifications.entries) {
    if (n.kind == kNotificationError) errors.push_back(n.message);
  }
  ASSERT_EQ(errors.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].message);
    EXPECT_EQ(issues[i]->message.rfind(expected[i].message, 0), 0u) << issues[i]->message;
    EXPECT_EQ(errors[i], issues[i]->message);
    EXPECT_EQ(issues[i]->code, "record-decode-failed");
    EXPECT_EQ(issues[i]->kind, 5);
    EXPECT_EQ(issues[i]->handle, std::optional<std::uint64_t>(expected[i].handle));
    EXPECT_EQ(issues[i]->offset, std::optional<std::uint64_t>(offsets[expected[i].handle]));
    EXPECT_EQ(issues[i]->record_type, std::optional<std::string>(expected[i].type));
    EXPECT_EQ(issues[i]->section, std::optional<std::string>("AcDb:AcDbObjects"));
    EXPECT_EQ(issues[i]->location_kind, std::optional<std::string>("object-section-byte"));
  }
  EXPECT_EQ(built.document.header.block_control_handle, 0x20u);
  EXPECT_EQ(built.document.block_records.handle, 0x20u);
  EXPECT_EQ(built.document.text_styles.get("S"), nullptr);
  const auto style_data = built.document.record_xdata.find(0x71);
  ASSERT_NE(style_data, built.document.record_xdata.end());
  EXPECT_EQ(style_data->second.records, (std::vector<ExtendedDataRecord>{{"ACAD", {Item::string("Kept")}}}));
  ASSERT_NE(built.document.layers.get("WALLS @ 12"), nullptr);
  const auto layer_data = built.document.record_xdata.find(kLayer);
  ASSERT_NE(layer_data, built.document.record_xdata.end());
  EXPECT_EQ(layer_data->second.records, (std::vector<ExtendedDataRecord>{{"ACAD", {Item::layer_name("WALLS @ 12")}}}));
}

// A layer control record that cannot be framed, or whose common data runs
// out, is skipped before anything of it is kept: its handle reaches neither the
// table nor the header, and the note names the catalog handle and the cause.
TEST(DocumentBuilder, TableRecordsThatDoNotFrameOrLoseTheirCommonData) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  const auto framed = [](const BuilderBytes& data) {
    BitWriter out(DwgVersion::AC1015, CodePage::windows_1252());
    out.write_modular_short(data.size());
    out.write_raw_bytes(data);
    return std::move(out).into_bytes();
  };
  // The size field puts the handle data far past the record's end.
  BitWriter unframed(DwgVersion::AC1015, CodePage::windows_1252());
  unframed.write_object_type(50);
  unframed.write_raw_long(100000);
  unframed.write_handle_reference(0, 0x2A);
  // The record ends right after its handle, before its extended data.
  MergedWriter cut(2, DwgVersion::AC1015, CodePage::windows_1252());
  cut.main.write_object_type(50);
  cut.reserve_size_field();
  cut.main.write_handle_reference(0, 0x2A);
  const struct {
    const char* name;
    BuilderBytes record;
    const char* prefix;
    const char* cause;
    const char* code;
  } cases[] = {
      {"not framed", framed(std::move(unframed).into_bytes()), "Could not read table record at handle 0x2A: ",
       "Invalid DWG object handle-stream boundary", "record-read-failed"},
      {"common data cut", framed(cut.into_record_bytes()),
       "Invalid table common data at handle 0x2A: ", "Parse error: ", "record-decode-failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = new_document();
    const std::uint64_t before = document.layers.handle;
    BuiltSection built = build_section({{0x2A, c.record}}, std::move(document));
    EXPECT_EQ(built.outcome.records_skipped, 1u);
    ASSERT_EQ(built.outcome.issues.entries.size(), 1u);
    const ReaderDiagnostic& issue = built.outcome.issues.entries[0];
    EXPECT_EQ(issue.message.rfind(c.prefix, 0), 0u) << issue.message;
    EXPECT_NE(issue.message.find(c.cause, std::string_view(c.prefix).size()), std::string::npos)
        << issue.message;
    EXPECT_EQ(issue.code, c.code);
    EXPECT_EQ(issue.record_type, std::optional<std::string>("50"));
    EXPECT_EQ(built.document.layers.handle, before);
    EXPECT_NE(built.document.header.layer_control_handle, 0x2Au);
  }
}

// Entities name their layer by handle: a layer named "WALLS @ 12" is kept
// under its full name, but what points to it resolves to WALLS. A suffix with
// nothing before it, or without digits, stays part of the name.
TEST(DocumentBuilder, LayerNamesWithANumberedSuffix) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  const struct {
    std::uint64_t layer;
    const char* name;
    const char* resolved;
  } cases[] = {{0x70, "WALLS @ 12", "WALLS"}, {0x71, " @ 3", " @ 3"}, {0x72, "DOORS @ ", "DOORS @ "}};
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
  std::uint64_t block = 0x90;
  for (const auto& c : cases) {
    records.emplace_back(c.layer, layer_record(c.layer, c.name, {}));
    records.emplace_back(block, r2000_table_record(49, block, {}, [&](MergedWriter& w) {
                           write_block_header(w, fmt::format("B{}", block), false, block + 0x10);
                         }));
    records.emplace_back(block + 0x10, r2000_block_entity(block + 0x10, block, fmt::format("B{}", block), c.layer));
    ++block;
  }
  BuiltSection built = build_section(records, new_document());
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  block = 0x90;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(built.document.layers.get(c.name), nullptr);
    const CadEntity* entity = built.document.entity(block + 0x10);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->common().layer.view(), c.resolved);
    ++block;
  }
}

// An R14 viewport takes its number (its place in the VX control's list) and
// its on flag from its VX record only when the file has application ids:
// without any, no extended data is decoded and the viewport stays as read.
TEST(DocumentBuilder, LegacyViewportsNeedApplicationIds) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  for (const bool app_ids : {true, false}) {
    SCOPED_TRACE(app_ids);
    CadDocument document = new_document();
    Viewport viewport = Viewport::new_default();
    viewport.center = Vector3{10, 10, 0};
    viewport.width = 20;
    viewport.height = 10;
    auto added = document.add_entity(CadEntity(viewport));
    ASSERT_TRUE(added.ok());
    const std::uint64_t handle = added.value();
    const auto vx = [](std::uint64_t own, std::uint64_t target, bool on) {
      VxRecord record;
      record.name = "VX" + std::to_string(own);
      record.handle = own;
      record.viewport_entity = target;
      record.dwg_flag_1 = on;
      return record;
    };
    document.vx_table.insert(vx(0x90, 0, false));
    document.vx_table.insert(vx(0x91, handle, false));
    document.vx_entry_handles = {0x90, 0x91};
    if (!app_ids) document.app_ids.take_entries();
    const ReadBack back = write_and_read_back(document, DwgVersion::AC1014);
    const CadEntity* entity = back.document.entity(handle);
    ASSERT_NE(entity, nullptr);
    const Viewport* read = entity->get_if<Viewport>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->viewport_id, app_ids ? 1 : 0);
    if (app_ids) {
      EXPECT_FALSE(read->is_on);
    }
  }
}

// The file's layers replace the default layer "0" and are all kept, also
// when two share a name or one has none. A layer's transparency comes from the 32-bit item
// that leads its "AcCmTransparency" data (top byte 1: by block; 2 or 3:
// explicit, the lowest byte complemented; anything else, or nothing, opaque),
// its description from the second string of its "AcAecLayerStandard" data.
TEST(DocumentBuilder, LayersWithTransparencyAndDescription) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  using Item = ExtendedDataItem;
  const auto transparency = [](std::uint32_t value) {
    return BuilderBytes{71, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  };
  const auto strings = [](std::vector<Item> items) { return write_eed(false, items, CodePage::windows_1252(), 30); };
  constexpr std::uint64_t kTransparency = 0x60;
  constexpr std::uint64_t kStandard = 0x61;
  struct Case {
    std::uint64_t handle;
    const char* name;
    std::vector<std::pair<std::uint64_t, BuilderBytes>> eed;
    std::uint8_t kind;
    std::uint8_t value;
    const char* description;
  };
  const std::vector<Case> cases = {
      {0x70, "Doors", {{kTransparency, transparency(0x02000033)}, {kStandard, strings({Item::string(""),
                                                                                          Item::string("Outer walls")})}},
       2, 0xCC, "Outer walls"},
      {0x71, "Doors", {{kTransparency, transparency(0x01000000)}}, 1, 0, ""},
      {0x72, "Glass", {{kTransparency, transparency(0x03000010)}, {kStandard, strings({Item::string("Only")})}}, 2, 0xEF,
       ""},
      {0x73, "Odd", {{kTransparency, transparency(0x05000010)}}, 2, 0, ""},
      {0x74, "Short", {{kTransparency, BuilderBytes{71, 0x33, 0, 0}}}, 2, 0, ""},
      {0x75, "Plain", {}, 2, 0, ""},
      {0x76, "", {}, 2, 0, ""},  // a layer without a name is kept too
  };
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records = {
      {kTransparency, app_id_record(kTransparency, "AcCmTransparency")},
      {kStandard, app_id_record(kStandard, "ACAECLAYERSTANDARD")}};
  for (const Case& c : cases) records.emplace_back(c.handle, layer_record(c.handle, c.name, c.eed));
  BuiltSection built = build_section(records, new_document());
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  EXPECT_FALSE(built.document.layers.contains("0"));
  std::vector<const LayerRecord*> layers;
  for (const auto& entry : built.document.layers) layers.push_back(&entry.second);
  ASSERT_EQ(layers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].handle);
    EXPECT_EQ(layers[i]->handle, cases[i].handle);
    EXPECT_EQ(layers[i]->name, cases[i].name);
    EXPECT_EQ(layers[i]->transparency_kind, cases[i].kind);
    EXPECT_EQ(layers[i]->transparency_value, cases[i].value);
    EXPECT_EQ(layers[i]->description, cases[i].description);
    // No line type record has the layer's line type handle.
    EXPECT_EQ(layers[i]->line_type, "Continuous");
  }
}

// Dynamic blocks stored as "*U" blocks take the first usable text of their
// "AcDbDynamicBlockTrueName" data (not empty, not beginning with "*") and stop
// being anonymous, unless another block record has that name; a damaged item
// leaves the name. Two-character anonymous names are numbered by their place
// among the block control's entries that name a block record; repeated names
// get the lowest free number.
TEST(DocumentBuilder, BlockRecordNames) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  using Item = ExtendedDataItem;
  constexpr std::uint64_t kTrueName = 0x62;
  const auto strings = [](std::vector<Item> items) { return write_eed(false, items, CodePage::windows_1252(), 30); };
  BuilderBytes truncated = strings({Item::string("Hatch")});
  const BuilderBytes cut = {0, 10, 0, 30, 'P', 'a'};  // a text whose length runs past the end
  truncated.insert(truncated.end(), cut.begin(), cut.end());
  struct Block {
    std::uint64_t handle;
    const char* name;
    BuilderBytes eed;
  };
  const std::vector<Block> blocks = {
      {0x80, "*U12", strings({Item::string(""), Item::string("Door")})},
      {0x81, "*U15", strings({Item::string("Door")})},
      {0x82, "*U16", strings({Item::string("*X"), Item::string("Window")})},
      {0x83, "*U17", truncated},
      {0x84, "*U", {}},
      {0x85, "Frame", {}},
      {0x86, "FRAME", {}},
      {0x87, "Frame0", {}},
      {0x88, "*D", {}},
  };
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records = {
      {kTrueName, app_id_record(kTrueName, "AcDbDynamicBlockTrueName")}};
  for (const Block& b : blocks) {
    std::vector<std::pair<std::uint64_t, BuilderBytes>> eed;
    if (!b.eed.empty()) eed.emplace_back(kTrueName, b.eed);
    records.emplace_back(b.handle, r2000_table_record(49, b.handle, eed, [&](MergedWriter& w) {
                           write_block_header(w, b.name, b.name[0] == '*');
                         }));
  }
  // The control lists a handle no record has between the two short names.
  records.emplace_back(0x30, r2000_table_record(48, 0x30, {}, [&](MergedWriter& w) {
                         w.main.write_bit_long(10);
                         for (const Block& b : blocks) {
                           if (b.handle == 0x88) w.handles.write_handle_reference(2, 0x99);
                           w.handles.write_handle_reference(2, b.handle);
                         }
                         w.handles.write_handle_reference(3, 0);
                         w.handles.write_handle_reference(3, 0);
                       }));
  BuiltSection built = build_section(records, new_document());
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  struct Expected {
    const char* name;
    std::uint64_t handle;
    bool anonymous;
  };
  for (const Expected& e : {Expected{"Door", 0x80, false}, Expected{"*U15", 0x81, true},
                            Expected{"Window", 0x82, false}, Expected{"*U17", 0x83, true},
                            Expected{"*U4", 0x84, true}, Expected{"Frame", 0x85, false},
                            Expected{"FRAME1", 0x86, false}, Expected{"Frame0", 0x87, false},
                            Expected{"*D8", 0x88, true}}) {
    SCOPED_TRACE(e.name);
    const BlockRecord* record = built.document.block_records.get(e.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, e.name);
    EXPECT_EQ(record->handle, e.handle);
    EXPECT_EQ(record->is_anonymous, e.anonymous);
  }
}

// The true-name application is recognised only by its exact spelling: one
// named in another letter case leaves the "*U" block as it is.
TEST(DocumentBuilder, DynamicBlockTrueNameNeedsTheExactApplicationName) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  constexpr std::uint64_t kTrueName = 0x62;
  const BuilderBytes eed =
      write_eed(false, {ExtendedDataItem::string("Door")}, CodePage::windows_1252(), 30);
  for (const char* application : {"AcDbDynamicBlockTrueName", "ACDBDYNAMICBLOCKTRUENAME"}) {
    SCOPED_TRACE(application);
    const std::vector<std::pair<std::uint64_t, BuilderBytes>> records = {
        {kTrueName, app_id_record(kTrueName, application)},
        {0x80, r2000_table_record(49, 0x80, {{kTrueName, eed}},
                                  [](MergedWriter& w) { write_block_header(w, "*U12", true); })}};
    BuiltSection built = build_section(records, new_document());
    const bool exact = std::string_view(application) == "AcDbDynamicBlockTrueName";
    const BlockRecord* record = built.document.block_records.get(exact ? "Door" : "*U12");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->handle, 0x80u);
    EXPECT_EQ(record->is_anonymous, !exact);
  }
}

// Anonymous names stored without their number take their BLOCK entity's name
// when it only adds digits (letters compared without case); two-character
// names are left to the numbering. Of two space blocks of one name the one the
// header names keeps it, even when it comes second.
TEST(DocumentBuilder, BlockRecordNamesFromBlockEntitiesAndSpaceBlocks) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  struct Block {
    std::uint64_t handle;
    const char* name;
    std::uint64_t entity;
    const char* entity_name;  // nullptr: no BLOCK entity record
  };
  const std::vector<Block> blocks = {
      {0x90, "*D1", 0xA0, "*D12"},  {0x91, "*X3", 0xA1, "*X3A"},   {0x92, "*U", 0xA2, "*U44"},
      {0x93, "*d4", 0xA3, "*D45"},  {0x94, "*T5", 0xA4, nullptr},   {0x95, "*Model_Space", 0, nullptr},
      {0x96, "*MODEL_SPACE", 0, nullptr},
  };
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
  for (const Block& b : blocks) {
    records.emplace_back(b.handle, r2000_table_record(49, b.handle, {}, [&](MergedWriter& w) {
                           write_block_header(w, b.name, true, b.entity);
                         }));
    if (b.entity_name) records.emplace_back(b.entity, r2000_block_entity(b.entity, b.handle, b.entity_name));
  }
  records.emplace_back(0x30, r2000_table_record(48, 0x30, {}, [&](MergedWriter& w) {
                         w.main.write_bit_long(static_cast<std::int32_t>(blocks.size()));
                         for (const Block& b : blocks) w.handles.write_handle_reference(2, b.handle);
                         w.handles.write_handle_reference(3, 0x96);  // model space
                         w.handles.write_handle_reference(3, 0);
                       }));
  BuiltSection built = build_section(records, new_document());
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  for (const auto& [name, handle] : std::vector<std::pair<const char*, std::uint64_t>>{
           {"*D12", 0x90}, {"*X3", 0x91}, {"*U2", 0x92}, {"*D45", 0x93}, {"*T5", 0x94},
           {"*Model_Space", 0x96}, {"*Model_Space0", 0x95}}) {
    SCOPED_TRACE(name);
    const BlockRecord* record = built.document.block_records.get(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, name);
    EXPECT_EQ(record->handle, handle);
  }
  EXPECT_EQ(built.document.header.model_space_block_handle, 0x96u);
}

// Repeated names are judged by the names the block record map holds. Two
// records that state the same handle share one map entry, the later record's
// name, so both count under that name and the later one is renumbered.
TEST(DocumentBuilder, RepeatedBlockNamesAreTheMapNames) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  const std::vector<std::pair<std::uint64_t, BuilderBytes>> records = {
      {0x90, r2000_table_record(49, 0x90, {}, [](MergedWriter& w) { write_block_header(w, "Alpha"); })},
      // A damaged record elsewhere in the file that states the first one's handle.
      {0x91, r2000_table_record(49, 0x90, {}, [](MergedWriter& w) { write_block_header(w, "Beta"); })},
  };
  BuiltSection built = build_section(records, new_document());
  EXPECT_NE(built.document.block_records.get("Alpha"), nullptr);
  EXPECT_NE(built.document.block_records.get("Beta0"), nullptr);
  EXPECT_EQ(built.document.block_records.get("Beta"), nullptr);
}

// Many block records of one name, in two letter cases: the first keeps it and
// each later one takes its own name and the lowest number whose name no record
// holds yet, passing over the numbered names the file already has (in any
// case); renaming them stays linear in the records.
TEST(DocumentBuilder, ManyRepeatedBlockNamesAreNumberedInLinearTime) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  constexpr std::uint64_t kRepeats = 20'000, kFirst = 0x1000;
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
  const auto add = [&](std::uint64_t handle, const std::string& name) {
    records.emplace_back(handle, r2000_table_record(49, handle, {}, [&](MergedWriter& w) { write_block_header(w, name); }));
  };
  for (std::uint64_t i = 0; i < kRepeats; ++i) add(kFirst + i, i % 3 == 2 ? "FRAME" : "Frame");
  // Numbered names already held: one in the middle of the run, one at its end.
  add(kFirst + kRepeats, "frame2");
  add(kFirst + kRepeats + 1, fmt::format("Frame{}", kRepeats - 2));
  const auto start = std::chrono::steady_clock::now();
  const BuiltSection built = build_section(records, new_document());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  // Records 1 and 2 take numbers 0 and 1, record i from 3 on takes i, past the
  // held "frame2", and one more from the held number kRepeats - 2 on.
  const std::vector<std::pair<std::uint64_t, std::string>> expected = {
      {0, "Frame"}, {1, "Frame0"}, {2, "FRAME1"}, {3, "Frame3"}, {4, "Frame4"}, {5, "FRAME5"}, {6, "Frame6"},
      {kRepeats - 3, fmt::format("FRAME{}", kRepeats - 3)}, {kRepeats - 2, fmt::format("Frame{}", kRepeats - 1)},
      {kRepeats - 1, fmt::format("Frame{}", kRepeats)}};
  for (const auto& [index, name] : expected) {
    SCOPED_TRACE(name);
    const BlockRecord* record = built.document.block_records.get(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, name);
    EXPECT_EQ(record->handle, kFirst + index);
  }
  EXPECT_EQ(built.document.block_records.get("frame2")->handle, kFirst + kRepeats);
  EXPECT_EQ(built.document.block_records.get(fmt::format("frame{}", kRepeats - 2))->handle, kFirst + kRepeats + 1);
  std::size_t frames = 0;
  for (const auto& entry : built.document.block_records) frames += name_key(entry.second.name).starts_with("FRAME") ? 1 : 0;
  EXPECT_EQ(frames, kRepeats + 2);
  EXPECT_LT(seconds, 8.0);
}

// A second BLOCK_CONTROL replaces the entry list of the first: two-character
// anonymous names take their place in the later list.
TEST(DocumentBuilder, ALaterBlockControlReplacesTheEntries) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
  for (const std::uint64_t handle : {std::uint64_t{0x90}, std::uint64_t{0x91}}) {
    records.emplace_back(handle, r2000_table_record(49, handle, {}, [&](MergedWriter& w) {
                           write_block_header(w, "*U", true);
                         }));
  }
  const auto control = [](std::vector<std::uint64_t> entries) {
    return [entries](MergedWriter& w) {
      w.main.write_bit_long(static_cast<std::int32_t>(entries.size()));
      for (const std::uint64_t entry : entries) w.handles.write_handle_reference(2, entry);
      w.handles.write_handle_reference(3, 0);
      w.handles.write_handle_reference(3, 0);
    };
  };
  records.emplace_back(0x30, r2000_table_record(48, 0x30, {}, control({0x90, 0x91})));
  records.emplace_back(0x31, r2000_table_record(48, 0x31, {}, control({0x91, 0x90})));
  BuiltSection built = build_section(records, new_document());
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  for (const auto& [name, handle] :
       std::vector<std::pair<const char*, std::uint64_t>>{{"*U0", 0x91}, {"*U1", 0x90}}) {
    SCOPED_TRACE(name);
    const BlockRecord* record = built.document.block_records.get(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->handle, handle);
  }
}

// A file's record replaces the default of its name by going to the end of its
// table in file order, the defaults it does not name keeping their places; the
// file's viewports replace the default "*Active" and are all kept, also when
// two share that name.
TEST(DocumentBuilder, FileRecordsReplaceTheDefaults) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  {
    CadDocument document = new_document();
    std::vector<std::string> expected;
    for (const auto& entry : document.app_ids) {
      if (entry.second.name != "AcadAnnotative") expected.push_back(entry.second.name);
    }
    expected.insert(expected.end(), {"AcadAnnotative", "MYAPP"});
    const BuiltSection built = build_section(
        {{0x40, app_id_record(0x40, "AcadAnnotative")}, {0x41, app_id_record(0x41, "MYAPP")}}, std::move(document));
    std::vector<std::string> names;
    for (const auto& entry : built.document.app_ids) names.push_back(entry.second.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(built.document.app_ids.get("AcadAnnotative")->handle, 0x40u);
  }
  CadDocument source = new_document();
  VPortRecord second = *source.vports.get("*Active");
  second.handle = 0x7001;
  second.view_height = 5.0;
  source.vports.add_disambiguated(second);
  std::vector<std::uint64_t> file_viewports;
  for (const auto& entry : source.vports) file_viewports.push_back(entry.second.handle);
  auto writer = new_object_writer(source);
  ASSERT_TRUE(writer.ok());
  const ObjectWriterOutput output = write_dwg_objects(std::move(writer).value());
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), source.version, {});
  ASSERT_TRUE(reader.ok());
  HandleMap map;
  for (const auto& [handle, offset] : output.handle_offsets) map[handle] = offset;
  CadDocument target = new_document();
  target.header = source.header;
  BuilderInput input{std::move(reader).value(), std::move(map), {}, nullptr, true};
  const BuildOutcome outcome = build_document(std::move(input), target);
  EXPECT_EQ(outcome.records_skipped, 0u);
  std::vector<std::uint64_t> read_viewports;
  for (const auto& entry : target.vports) {
    EXPECT_EQ(entry.second.name, "*Active");
    read_viewports.push_back(entry.second.handle);
  }
  EXPECT_EQ(read_viewports, file_viewports);
}

// A file that repeats many application id names: each name keeps its last
// record, placed where that record comes in the file, after the defaults the
// file does not name; and filing them stays linear in the records.
TEST(DocumentBuilder, RepeatedTableNamesKeepTheLastRecordInLinearTime) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  constexpr std::size_t kNames = 4'000, kRounds = 5;
  CadDocument document = new_document();
  std::vector<std::string> expected_names;
  for (const auto& entry : document.app_ids) expected_names.push_back(entry.second.name);
  std::vector<std::uint64_t> expected_handles(expected_names.size(), 0);
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
  std::uint64_t handle = 0x1000, last_app7 = 0;
  for (std::size_t round = 0; round < kRounds; ++round) {
    for (std::size_t j = 0; j < kNames; ++j) {
      // Each round names the apps in another order, in another letter case.
      const std::size_t n = (j + round * 13) % kNames;
      const std::string name = fmt::format("{}{:04}", round % 2 == 0 ? "App" : "APP", n);
      records.emplace_back(handle, app_id_record(handle, name));
      if (round + 1 == kRounds) {
        expected_names.push_back(name);
        expected_handles.push_back(handle);
        if (n == 7) last_app7 = handle;
      }
      ++handle;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const BuiltSection built = build_section(records, std::move(document));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  std::vector<std::string> names;
  std::vector<std::uint64_t> handles;
  for (const auto& entry : built.document.app_ids) {
    names.push_back(entry.second.name);
    handles.push_back(names.size() > expected_names.size() - kNames ? entry.second.handle : 0);
  }
  EXPECT_EQ(names, expected_names);
  EXPECT_EQ(handles, expected_handles);
  ASSERT_NE(built.document.app_ids.get("app0007"), nullptr);
  EXPECT_EQ(built.document.app_ids.get("app0007")->handle, last_app7);
  EXPECT_LT(seconds, 3.0);
}

// Two VIEW records of one name leave the second; a file without VPORT
// records keeps the new document's "*Active" viewport.
TEST(DocumentBuilder, RepeatedViewsAndNoViewports) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  CadDocument source = new_document();
  ViewRecord first;
  first.name = "Front";
  first.handle = source.take_handle();
  first.height = 1.0;
  ASSERT_TRUE(source.views.add(first).ok());
  ViewRecord second = first;
  second.handle = source.take_handle();
  second.height = 2.0;
  source.views.add_disambiguated(second);
  source.vports.take_entries();
  auto writer = new_object_writer(source);
  ASSERT_TRUE(writer.ok());
  const ObjectWriterOutput output = write_dwg_objects(std::move(writer).value());
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), source.version, {});
  ASSERT_TRUE(reader.ok());
  HandleMap map;
  for (const auto& [handle, offset] : output.handle_offsets) map[handle] = offset;
  CadDocument target = new_document();
  target.header = source.header;
  const std::uint64_t default_active = target.vports.get("*Active")->handle;
  BuilderInput input{std::move(reader).value(), std::move(map), {}, nullptr, true};
  const BuildOutcome outcome = build_document(std::move(input), target);
  EXPECT_EQ(outcome.records_skipped, 0u);
  std::vector<std::uint64_t> fronts;
  for (const auto& entry : target.views) {
    if (entry.second.name == "Front") fronts.push_back(entry.second.handle);
  }
  EXPECT_EQ(fronts, std::vector<std::uint64_t>{second.handle});
  ASSERT_EQ(target.vports.size(), 1u);
  EXPECT_EQ(target.vports.get("*Active")->handle, default_active);
}

// Table records take the document's forms of their values: a viewport's
// aspect ratio is the stored product divided by a view height above 1e-10
// (else 1), render modes beyond 6 become 0, dimension styles keep colour
// numbers (257 for the special colour), name their text style (Standard
// when no text style has the handle) and keep their DWG-only values, and
// block records of releases before R2007, which store no scaling, allow any
// scale.
TEST(DocumentBuilder, TableRecordsTakeTheDocumentForms) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  struct ViewportCase {
    const char* name;
    double height;
    double aspect;
    std::uint8_t render_mode;
    double read_aspect;
    std::uint8_t read_render_mode;
  };
  const ViewportCase viewports[] = {
      {"Tall", 10.0, 1.5, 5, 1.5, 5},
      {"Thin", 1e-12, 2.0, 9, 1.0, 0},
      {"Flat", 0.0, 2.0, 6, 1.0, 6},
  };
  struct ViewCase {
    const char* name;
    std::uint8_t render_mode;
    std::uint8_t read_render_mode;
  };
  const ViewCase views[] = {{"Front", 7, 0}, {"Side", 6, 6}, {"Top", 255, 0}};
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument source = new_document();
    for (const ViewportCase& c : viewports) {
      VPortRecord vport = VPortRecord::named(c.name);
      vport.handle = source.take_handle();
      vport.view_height = c.height;
      vport.aspect_ratio = c.aspect;
      vport.render_mode = c.render_mode;
      ASSERT_TRUE(source.vports.add(vport).ok());
    }
    for (const ViewCase& c : views) {
      ViewRecord view;
      view.name = c.name;
      view.handle = source.take_handle();
      view.render_mode = c.render_mode;
      ASSERT_TRUE(source.views.add(view).ok());
    }
    TextStyleRecord annotation;
    annotation.name = "Annot";
    annotation.handle = source.take_handle();
    source.text_styles.insert(annotation);
    DimStyleRecord notes = DimStyleRecord::named("Notes");
    notes.handle = source.take_handle();
    notes.dimtxsty = annotation.handle;
    notes.dimclrd = 0;
    notes.dimclre = 256;
    notes.dimclrt = 257;
    notes.xref_block_handle = annotation.handle;
    notes.subunit_factor = 0.5;
    notes.subunit_suffix = "mm";
    notes.dimldrblk = 0x7FFF1;
    ASSERT_TRUE(source.dim_styles.add(notes).ok());
    DimStyleRecord loose = DimStyleRecord::named("Loose");
    loose.handle = source.take_handle();
    loose.dimtxsty = 0x7FFF0;  // no text style has it
    loose.dimclrt = 3;
    ASSERT_TRUE(source.dim_styles.add(loose).ok());
    // A true colour gets the nearest palette entry as its number and keeps its RGB value.
    DimStyleRecord red = DimStyleRecord::named("Red");
    red.handle = source.take_handle();
    red.dimclrt = 7;
    red.dimclrt_rgb = 0xFF0000;
    ASSERT_TRUE(source.dim_styles.add(red).ok());
    BlockRecord part = BlockRecord::named("PART");
    part.handle = source.take_handle();
    part.block_entity = source.take_handle();
    part.end_block_entity = source.take_handle();
    part.scalable = true;
    ASSERT_TRUE(source.block_records.add(part).ok());

    const ReadBack back = write_and_read_back(source, version);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    for (const ViewportCase& c : viewports) {
      SCOPED_TRACE(c.name);
      const VPortRecord* read = back.document.vports.get(c.name);
      ASSERT_NE(read, nullptr);
      EXPECT_DOUBLE_EQ(read->aspect_ratio, c.read_aspect);
      EXPECT_EQ(read->render_mode, c.read_render_mode);
    }
    for (const ViewCase& c : views) {
      SCOPED_TRACE(c.name);
      const ViewRecord* read = back.document.views.get(c.name);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->render_mode, c.read_render_mode);
    }
    const DimStyleRecord* read_notes = back.document.dim_styles.get("Notes");
    const DimStyleRecord* read_loose = back.document.dim_styles.get("Loose");
    ASSERT_NE(read_notes, nullptr);
    ASSERT_NE(read_loose, nullptr);
    EXPECT_EQ(read_notes->text_style_name, "Annot");
    EXPECT_EQ(read_notes->dimclrd, 0);
    EXPECT_EQ(read_notes->dimclre, 256);
    EXPECT_EQ(read_notes->dimclrt, 257);
    // The DWG-only values travel with the style: its first handle and, from
    // R2010, the sub-unit settings.
    EXPECT_EQ(read_notes->xref_block_handle, annotation.handle);
    EXPECT_EQ(read_notes->subunit_factor, version >= DwgVersion::AC1024 ? 0.5 : 0.0);
    EXPECT_EQ(read_notes->subunit_suffix, version >= DwgVersion::AC1024 ? "mm" : "");
    EXPECT_EQ(read_notes->dimldrblk, 0x7FFF1u);
    EXPECT_EQ(read_loose->text_style_name, "Standard");
    EXPECT_EQ(read_loose->dimclrt, 3);
    const DimStyleRecord* read_red = back.document.dim_styles.get("Red");
    ASSERT_NE(read_red, nullptr);
    EXPECT_EQ(read_red->dimclrt, 1);
    EXPECT_EQ(read_red->dimclrt_rgb, std::optional<std::uint32_t>(0xFF0000));
    const BlockRecord* read_part = back.document.block_records.get("PART");
    ASSERT_NE(read_part, nullptr);
    EXPECT_EQ(read_part->scalable, version >= DwgVersion::AC1021);
  }
}

// Attribute definitions take the text their "ACAD_MLATT" record keeps, after
// the records are read.
TEST(DocumentBuilder, AttributeDefinitionsTakeTheirMultilineText) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  CadDocument source = new_document();
  AttDef definition;
  definition.tag = "PLAIN";
  definition.text = "value";
  auto handle = source.add_entity(CadEntity(definition));
  ASSERT_TRUE(handle.ok());
  const std::uint64_t dictionary_handle = source.take_handle();
  const std::uint64_t record_handle = source.take_handle();
  source.entity_mut(handle.value())->common_mut().extension_dictionary = dictionary_handle;
  Dictionary dictionary;
  dictionary.common.handle = dictionary_handle;
  dictionary.common.owner = handle.value();
  dictionary.entries.push_back({"ACAD_MLATT", record_handle});
  source.objects.insert(dictionary_handle, dictionary);
  XRecord record;
  record.common.handle = record_handle;
  record.common.owner = dictionary_handle;
  record.items.push_back(DataItem{2, std::string("FROM RECORD")});
  source.objects.insert(record_handle, record);
  const ReadBack back = write_and_read_back(source, DwgVersion::AC1018);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  const CadEntity* read = back.document.entity(handle.value());
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->get_if<AttDef>(), nullptr);
  EXPECT_EQ(read->get_if<AttDef>()->tag, "FROM RECORD");
}

// Multiline style elements of files before R2018 name their line type by its
// place among the file's line types, ByLayer and ByBlock left out.
TEST(DocumentBuilder, MultilineStyleLineTypesByPlace) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  // ByLayer and ByBlock leave the places out in any letter case.
  for (const bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "BYLAYER, BYBLOCK" : "ByLayer, ByBlock");
    CadDocument source = new_document();
    if (upper) {
      for (const char* name : {"BYLAYER", "BYBLOCK"}) {
        LineTypeRecord record = *source.line_types.get(name);
        record.name = name;
        ASSERT_TRUE(source.line_types.remove_key(name_key(name)));
        ASSERT_TRUE(source.line_types.add(record).ok());
      }
    }
    LineTypeRecord dashed;
    dashed.name = "DASHED";
    dashed.handle = source.take_handle();
    ASSERT_TRUE(source.line_types.add(dashed).ok());
    MLineStyle style;
    style.common.handle = source.take_handle();
    style.name = "WALLS";
    for (const char* line_type : {"DASHED", "Continuous", "BYLAYER"}) {
      MLineStyleElement element;
      element.line_type = line_type;
      style.elements.push_back(element);
    }
    source.objects.insert(style.common.handle, style);
    const ReadBack back = write_and_read_back(source, DwgVersion::AC1018);
    const MLineStyle* read = back.document.objects.find_as<MLineStyle>(style.common.handle);
    ASSERT_NE(read, nullptr);
    std::vector<std::string> line_types;
    for (const MLineStyleElement& element : read->elements) line_types.push_back(element.line_type);
    EXPECT_EQ(line_types, (std::vector<std::string>{"DASHED", "Continuous", "ByLayer"}));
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

// A STYLE record named `name` with a plain shape font.
BuilderBytes text_style_record(std::uint64_t handle, const std::string& name,
                               const std::vector<std::pair<std::uint64_t, BuilderBytes>>& eed) {
  return r2000_table_record(53, handle, eed, [&](MergedWriter& w) {
    w.write_text(name);
    w.main.write_bit(false);
    w.main.write_bit_short(0);
    w.main.write_bit(false);
    w.main.write_bit(false);  // shape file
    w.main.write_bit(false);  // vertical
    w.main.write_bit_double(0.0);
    w.main.write_bit_double(1.0);
    w.main.write_bit_double(0.0);
    w.main.write_raw_char(0);
    w.main.write_bit_double(2.5);
    w.write_text("txt");
    w.write_text("");
    w.handles.write_handle_reference(5, 0);
  });
}

// Text styles take their TrueType family and flags from the first "ACAD"
// record that holds a string (the record then leaves their extended data) and
// their annotative flag from the last 16-bit item of their "AcadAnnotative"
// record. Only the file's own application records count: a default record the
// file does not list names nothing, even where another application of the
// file has its handle.
TEST(DocumentBuilder, TextStylesTakeTheirTypefaceAndAnnotativeFlag) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  using Item = ExtendedDataItem;
  const auto eed = [](const std::vector<Item>& items) {
    return write_eed(false, items, CodePage::windows_1252(), 30);
  };
  {
    CadDocument document = new_document();
    const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
    const std::uint64_t annotative = document.app_ids.get("AcadAnnotative")->handle;
    const BuilderBytes arial = text_style_record(
        0x50, "ARIAL", {{acad, eed({Item::string("Arial"), Item::int32(0x22)})},
                        {annotative, eed({Item::string("AnnotativeData"), Item::open_brace(), Item::int16(0),
                                          Item::int16(1), Item::close_brace()})}});
    const BuilderBytes no_flags = text_style_record(0x51, "NOFLAGS", {{acad, eed({Item::string("Verdana")})}});
    const BuilderBytes no_family = text_style_record(0x52, "NOFAMILY", {{acad, eed({Item::int32(7)})}});
    BuiltSection built = build_section({{acad, acad_app_id_record(acad)},
                                        {annotative, app_id_record(annotative, "AcadAnnotative")},
                                        {0x50, arial},
                                        {0x51, no_flags},
                                        {0x52, no_family}},
                                       std::move(document));
    EXPECT_EQ(built.outcome.records_skipped, 0u);
    const TextStyleRecord* style = built.document.text_styles.get("ARIAL");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->font_family, "Arial");
    EXPECT_EQ(style->font_flags, 34);
    EXPECT_TRUE(style->annotative);
    // The annotative record stays; the typeface record is gone.
    const ExtendedData& left = built.document.record_xdata.at(0x50);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.records[0].application, "AcadAnnotative");
    ASSERT_NE(built.document.text_styles.get("NOFLAGS"), nullptr);
    EXPECT_EQ(built.document.text_styles.get("NOFLAGS")->font_family, "Verdana");
    EXPECT_EQ(built.document.text_styles.get("NOFLAGS")->font_flags, 34);
    EXPECT_EQ(built.document.record_xdata.count(0x51), 0u);
    ASSERT_NE(built.document.text_styles.get("NOFAMILY"), nullptr);
    EXPECT_EQ(built.document.text_styles.get("NOFAMILY")->font_family, "");
    const ExtendedData& kept = built.document.record_xdata.at(0x52);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.records[0].application, "ACAD");
    EXPECT_EQ(kept.records[0].items, std::vector<Item>{Item::int32(7)});
  }
  {
    // The file lists no "ACAD" and no "AcadAnnotative": its own applications
    // sit at the handles of the document's defaults.
    CadDocument document = new_document();
    const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
    const std::uint64_t annotative = document.app_ids.get("AcadAnnotative")->handle;
    const BuilderBytes style = text_style_record(
        0x50, "OTHER", {{acad, eed({Item::string("Arial")})}, {annotative, eed({Item::int16(1)})}});
    BuiltSection built = build_section({{acad, app_id_record(acad, "QUORVANE")},
                                        {annotative, app_id_record(annotative, "MYAPP")},
                                        {0x50, style}},
                                       std::move(document));
    EXPECT_EQ(built.outcome.records_skipped, 0u);
    const TextStyleRecord* other = built.document.text_styles.get("OTHER");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->font_family, "");
    EXPECT_FALSE(other->annotative);
    const ExtendedData& kept = built.document.record_xdata.at(0x50);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.records[0].application, "QUORVANE");
    EXPECT_EQ(kept.records[0].items, std::vector<Item>{Item::string("Arial")});
    EXPECT_EQ(kept.records[1].application, "MYAPP");
  }
  {
    // The file has no styles, and two of its layers hold the handles of the
    // default text and dimension styles: their data stays theirs.
    CadDocument document = new_document();
    const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
    const std::uint64_t annotative = document.app_ids.get("AcadAnnotative")->handle;
    const std::uint64_t text_style = document.text_styles.get("Standard")->handle;
    const std::uint64_t dim_style = document.dim_styles.get("Standard")->handle;
    BuiltSection built = build_section(
        {{acad, acad_app_id_record(acad)},
         {annotative, app_id_record(annotative, "AcadAnnotative")},
         {text_style, layer_record(text_style, "WALLS", {{acad, eed({Item::string("Arial")})}})},
         {dim_style, layer_record(dim_style, "DOORS", {{annotative, eed({Item::int16(1)})}})}},
        std::move(document));
    EXPECT_EQ(built.outcome.records_skipped, 0u);
    ASSERT_NE(built.document.text_styles.get("Standard"), nullptr);
    EXPECT_EQ(built.document.text_styles.get("Standard")->font_family, "");
    ASSERT_NE(built.document.dim_styles.get("Standard"), nullptr);
    EXPECT_FALSE(built.document.dim_styles.get("Standard")->annotative);
    const ExtendedData& walls = built.document.record_xdata.at(text_style);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls.records[0].items, std::vector<Item>{Item::string("Arial")});
  }
}

// From AC1021 on the strings of extended data are 16-bit characters: a text
// style's typeface and annotative flag come back from each version's file,
// the first version with the wider strings included.
TEST(DocumentBuilder, TextStyleTypefaceAndAnnotativeFlagByVersion) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument source = new_document();
    TextStyleRecord style;
    style.name = "ARIAL";
    style.handle = source.take_handle();
    style.font_family = "Arial";
    style.font_flags = 34;
    style.annotative = true;
    ASSERT_TRUE(source.text_styles.add(style).ok());
    const ReadBack back = write_and_read_back(source, version);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    const TextStyleRecord* read = back.document.text_styles.get("ARIAL");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->font_family, "Arial");
    EXPECT_EQ(read->font_flags, 34);
    EXPECT_TRUE(read->annotative);
  }
}

// Records that fail are counted and summed up once; an object record kept
// whole after its reader failed is reported but not counted as skipped, and a
// build that skipped nothing says nothing.
TEST(DocumentBuilder, BuildSummaryCountsOnlyRecordsLost) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  const BuilderBytes layer_control = r2000_table_record(50, 0x2A, {}, [](MergedWriter&) {});
  // A class-based SCALE without its body: preserved as raw data.
  const BuilderBytes dictionary = r2000_table_record(500, 0x30, {}, [](MergedWriter&) {});
  const auto with_scale_class = [] {
    CadDocument document = new_document();
    DxfClass scale = DxfClass::make("SCALE", "AcDbScale");
    scale.class_number = 500;
    document.classes.classes.push_back(scale);
    return document;
  };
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

  const BuiltSection kept = build_section({{0x2A, layer_control}, {0x30, dictionary}}, with_scale_class());
  EXPECT_TRUE(has_issue(kept.outcome, "auxiliary-object-preserved"));
  EXPECT_EQ(kept.outcome.records_skipped, 0u);
  EXPECT_TRUE(summaries(kept.outcome).empty());
  // The preserved object counts as processed; the layer control, which has
  // no reader and is not a kept table record, does not.
  EXPECT_EQ(kept.outcome.records_processed, 1u);
  // A block record is a kept table record like any other.
  const BuilderBytes block =
      r2000_table_record(49, 0x2B, {}, [](MergedWriter& w) { write_block_header(w, "DOOR"); });
  EXPECT_EQ(build_section({{0x2A, layer_control}, {0x2B, block}}, new_document()).outcome.records_processed, 1u);

  const BuiltSection lost =
      build_section({{0x2A, layer_control}, {0x30, dictionary}, {0x31, layer}}, with_scale_class());
  EXPECT_TRUE(has_issue(lost.outcome, "record-decode-failed"));
  EXPECT_EQ(lost.outcome.records_skipped, 1u);
  EXPECT_EQ(summaries(lost.outcome),
            (std::vector<std::string>{
                "DWG build summary: 2 of 3 handles processed, 1 records skipped (1 table, 0 entity/object)"}));
}

// Pass 2 decodes only what pass 1 does not read: a file of table records
// alone makes no pass-2 batch (no progress report between 110 and 875), and
// one object record makes one batch that reports 870.
TEST(DocumentBuilder, ProgressOfTablesAndObjects) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  const BuilderBytes layer_control = r2000_table_record(50, 0x2A, {}, [](MergedWriter&) {});
  const BuilderBytes variable = r2000_table_record(121, 0x31, {}, [](MergedWriter& w) {
    w.main.write_raw_char(0);
    w.write_text("2");
  });
  struct Case {
    std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
    std::vector<std::uint32_t> progress;
  };
  const Case cases[] = {
      {{{0x2A, layer_control}}, {55, 75, 110, 875, 925}},
      {{{0x2A, layer_control}, {0x31, variable}}, {55, 75, 110, 870, 875, 925}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> progress;
    const BuiltSection built = build_section(c.records, new_document(), true, &progress);
    EXPECT_EQ(built.outcome.records_skipped, 0u);
    EXPECT_EQ(progress, c.progress);
  }
}

// Pass 2 stores the entities an entity hook returns as the document stores
// any entity: a handle of 0 takes the next free one, two entities with one
// handle are both kept (the index names the later), and an entity the hook
// returns nothing for is dropped. Without a hook the entities keep their
// handles and the seed moves above them.
TEST(DocumentBuilder, EntityHookResultsAreStoredWithTheirHandles) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  const std::vector<std::pair<std::uint64_t, BuilderBytes>> records = {
      {0xA0, r2000_block_entity(0xA0, 0x1F, "*U1")}, {0xA1, r2000_block_entity(0xA1, 0x1F, "*U2")}};
  struct Case {
    const char* name;
    EntityHook hook;
    std::vector<std::uint64_t> handles;  // of the document's BLOCK entities, in list order
  };
  const auto with_handle = [](std::uint64_t handle) {
    return EntityHook([handle](const CadDocument&, CadEntity entity) -> std::optional<CadEntity> {
      entity.as_entity_trait().set_handle(handle);
      return entity;
    });
  };
  const Case cases[] = {
      {"no hook", {}, {0xA0, 0xA1}},
      {"same handle", with_handle(0x500), {0x500, 0x500}},
      {"handle 0", with_handle(0), {0, 0}},
      {"dropped", EntityHook([](const CadDocument&, CadEntity) -> std::optional<CadEntity> { return std::nullopt; }),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument start = new_document();
    start.next_handle = 0x20;
    start.header.handseed = 0x30;
    const BuiltSection built = build_section(records, std::move(start), true, nullptr, c.hook);
    std::vector<std::uint64_t> handles;
    for (const SharedEntity& entity : built.document.entities) {
      if (entity->is<Block>()) handles.push_back(entity->common().handle);
    }
    if (std::string_view(c.name) == "handle 0") {
      // Fresh handles, one after the other, none of them 0.
      ASSERT_EQ(handles.size(), 2u);
      EXPECT_NE(handles[0], 0u);
      EXPECT_EQ(handles[1], handles[0] + 1);
      EXPECT_NE(built.document.entity(handles[0]), nullptr);
      continue;
    }
    EXPECT_EQ(handles, c.handles);
    if (!handles.empty()) {
      const CadEntity* found = built.document.entity(handles.back());
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found, built.document.entities.back().get());
      EXPECT_GT(built.document.next_handle, handles.back());
    }
  }
}

// A failed object record is kept as raw data only when it is class-based and
// not an entity, and either the read is failsafe or its class is one of the
// auxiliary classes; every other failed record is lost. The raw copy a
// DIMASSOC record gets before its decode goes when the decode fails.
TEST(DocumentBuilder, FailedObjectsPreserved) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  struct Case {
    std::int16_t type;
    const char* class_name;  // the record's class, when it has one
    bool failsafe;
    const char* code;  // of the record's issue
    std::int16_t dispatch;  // the type code a lost record's note names
  };
  const Case cases[] = {
      {42, "", true, "record-decode-failed", 42},  // DICTIONARY without its entries
      // A class numbered below 500 never maps its record to another code.
      {499, "HATCH", true, "record-decode-failed", 499},
      {500, "SCALE", true, "auxiliary-object-preserved", 0},
      {500, "SCALE", false, "record-decode-failed", 126},
      {500, "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", false, "auxiliary-object-preserved", 0},
      {500, "DIMASSOC", true, "auxiliary-object-preserved", 0},
      // A record that a class-name reader cannot finish fails like any other
      // (a class number the new document's classes leave free).
      {650, "ACDBASSOCNETWORK", true, "auxiliary-object-preserved", 0},
      {650, "ACDBASSOCNETWORK", false, "record-decode-failed", 650},
      {650, "SUN", true, "auxiliary-object-preserved", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.class_name) + " " + std::to_string(c.type) + (c.failsafe ? " failsafe" : ""));
    CadDocument document = new_document();
    if (*c.class_name != '\0') {
      DxfClass cls = DxfClass::make(c.class_name, "AcDbThing");
      cls.class_number = c.type;
      document.classes.classes.push_back(cls);
    }
    // Nothing after the common data: every reader runs past the end.
    const BuilderBytes record = r2000_table_record(static_cast<std::uint16_t>(c.type), 0x30, {}, [](MergedWriter&) {});
    const BuiltSection built = build_section({{0x30, record}}, std::move(document), c.failsafe);
    ASSERT_EQ(built.outcome.issues.entries.size(), 1u);
    const ReaderDiagnostic& issue = built.outcome.issues.entries[0];
    EXPECT_EQ(issue.code, c.code);
    const bool lost = std::string_view(c.code) == "record-decode-failed";
    EXPECT_EQ(built.outcome.records_skipped, lost ? 1u : 0u);
    EXPECT_EQ(built.document.objects.find(0x30) != nullptr, !lost);
    const std::string prefix = lost ? fmt::format("Invalid record at handle 0x30, type_code={}: Parse error: ", c.dispatch)
                                    : fmt::format("Preserved auxiliary object {} at handle 0x30, type_code={} as raw "
                                                  "DWG data after decode failure: Parse error: ",
                                                  c.class_name, c.type);
    EXPECT_TRUE(issue.message.starts_with(prefix)) << issue.message;
    EXPECT_TRUE(built.document.raw_records.find(0x30) == built.document.raw_records.end());
  }
}

// A record no reader takes is kept whole as an unknown object named by its
// raw type code: the class list's name as stored, else "DWG_OBJ_" and the code,
// fixed codes included.
TEST(DocumentBuilder, UnknownObjectsAreNamedByTheirTypeCode) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  struct Case {
    std::uint16_t type;
    const char* class_name;  // the record's class, when it has one
    const char* name;
  };
  const Case cases[] = {
      {90, "", "DWG_OBJ_90"},
      {777, "", "DWG_OBJ_777"},
      {500, "CustomObj", "CustomObj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = new_document();
    if (*c.class_name != '\0') {
      DxfClass cls = DxfClass::make(c.class_name, "AcDbCustomObj");
      cls.class_number = c.type;
      document.classes.classes.push_back(cls);
    }
    const BuilderBytes record = r2000_table_record(c.type, 0x30, {}, [](MergedWriter&) {});
    const BuiltSection built = build_section({{0x30, record}}, std::move(document));
    const CadObject* object = built.document.objects.find(0x30);
    ASSERT_NE(object, nullptr);
    const PreservedRecord* raw = object->as<PreservedRecord>();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->record_name, c.name);
    EXPECT_FALSE(raw->dwg_data.empty());
  }
}

// Records the catalog cannot place or type are left out, each reported twice
// (an error notification and a structured issue) in ascending handle order,
// whatever the order of the handle map; the records it can frame are built.
TEST(DocumentBuilder, CatalogFailuresAreReportedInHandleOrder) {
  const ScopedEnvironment raw("KESTRAND_RAW_ALL", std::nullopt);
  const BuilderBytes layer_control = r2000_table_record(50, 0x30, {}, [](MergedWriter&) {});
  const auto past_the_data = static_cast<std::int64_t>(layer_control.size()) + 100;
  HandleMap handles;
  handles[0x30] = 0;
  handles[0x2A] = -12;
  handles[0x10] = past_the_data;
  auto reader =
      DwgObjectReader::create(make_dwg_bytes(layer_control), DwgVersion::AC1015, DwgClassMap{}, MeshLimits{});
  ASSERT_TRUE(reader.ok());
  BuilderInput input{std::move(reader).value(), std::move(handles), {}, nullptr, true};
  CadDocument document = new_document();
  const BuildOutcome outcome = build_document(std::move(input), document, {});

  std::vector<ReaderDiagnostic> issues;
  for (const ReaderDiagnostic& issue : outcome.issues.entries) {
    if (issue.code == "record-catalog-failed") issues.push_back(issue);
  }
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].message, "Could not read record type at handle 0x10");
  EXPECT_EQ(issues[0].handle, std::optional<std::uint64_t>(0x10));
  EXPECT_EQ(issues[0].offset, std::optional<std::uint64_t>(static_cast<std::uint64_t>(past_the_data)));
  EXPECT_EQ(issues[1].message, "Negative source offset -12 for handle 0x2A");
  EXPECT_EQ(issues[1].handle, std::optional<std::uint64_t>(0x2A));
  EXPECT_EQ(issues[1].offset, std::nullopt);
  for (const ReaderDiagnostic& issue : issues) {
    EXPECT_EQ(issue.kind, 5);
    EXPECT_EQ(issue.section, std::optional<std::string>("AcDb:AcDbObjects"));
    EXPECT_EQ(issue.location_kind, std::optional<std::string>("object-section-byte"));
    EXPECT_EQ(issue.line, std::nullopt);
    EXPECT_EQ(issue.record_type, std::nullopt);
  }
  std::vector<std::string> errors;
  for (const Notification& n : outcome.notifications.entries) {
    if (n.kind == kNotificationError) errors.push_back(n.message);
  }
  EXPECT_EQ(errors, (std::vector<std::string>{"Could not read record type at handle 0x10",
                                              "Negative source offset -12 for handle 0x2A"}));
  EXPECT_EQ(outcome.records_skipped, 2u);
  EXPECT_EQ(document.layers.handle, 0x30u);
}

// A class-based record is dispatched by its class's DXF name, upper-cased and
// matched whole, and only for class numbers of 500 and up; a fixed type code
// keeps its own reader whatever the class list says. The class numbers lie
// past those of the new document's own class list, so each case meets only
// the class it names. A record whose class number keeps no code is kept as
// it was read, under that class number, and is never decoded as a kind.
TEST(DocumentBuilder, CatalogDispatchesClassRecordsByClassName) {
  const ScopedEnvironment raw("KESTRAND_RAW_ALL", std::nullopt);
  CadDocument document = new_document();
  std::int32_t highest = 0;
  for (const DxfClass& c : document.classes.classes) highest = std::max<std::int32_t>(highest, c.class_number);
  ASSERT_LT(highest, 900);
  const auto add_class = [&document](const char* name, std::int32_t number) {
    DxfClass cls = DxfClass::make(name, "AcDbPlaceHolder");
    cls.class_number = static_cast<std::int16_t>(number);
    document.classes.classes.push_back(cls);
  };
  add_class("acdbplaceholder", 900);
  add_class("ACDBPLACEHOLDERX", 901);
  add_class("ACDBPLACEHOLDER", 499);
  add_class("XRECORD", 80);
  struct Case {
    std::uint64_t handle;
    std::uint16_t type;
    const char* kept_as;  // the name of the record kept as read, or "" when it is a placeholder
  };
  const Case cases[] = {
      {0x30, 900, ""},                  // lower-case class name, upper-cased for the match
      {0x31, 901, "ACDBPLACEHOLDERX"},  // one letter more: no code, the class number stays
      {0x33, 902, "DWG_OBJ_902"},       // no class of that number
      {0x34, 80, ""},                   // a fixed code is dispatched as itself
  };
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
  for (const Case& c : cases) records.emplace_back(c.handle, r2000_table_record(c.type, c.handle, {}, [](MergedWriter&) {}));
  // Below 500 the class never enters the dispatch map: 499 stays the proxy
  // object's code (whose reader finds this record too short).
  records.emplace_back(0x32, r2000_table_record(499, 0x32, {}, [](MergedWriter&) {}));
  const BuiltSection built = build_section(records, std::move(document));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const CadObject* object = built.document.objects.find(c.handle);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->as<PlaceHolder>() != nullptr, *c.kept_as == '\0');
    if (*c.kept_as != '\0') {
      const PreservedRecord* kept = object->as<PreservedRecord>();
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->record_name, c.kept_as);
    }
  }
  EXPECT_EQ(built.document.objects.find(0x32), nullptr);
  bool proxy_failure = false;
  for (const ReaderDiagnostic& issue : built.outcome.issues.entries) {
    if (issue.handle == std::optional<std::uint64_t>(0x32)) {
      proxy_failure = issue.message.starts_with("Invalid record at handle 0x32, type_code=499:");
    }
  }
  EXPECT_TRUE(proxy_failure);
}

// The catalog's timing line gives the catalog length (0 for an empty handle
// map, which reports nothing) and the time of the catalog work alone: a slow
// progress callback is not counted.
TEST(DocumentBuilder, CatalogTimingLine) {
  const ScopedEnvironment raw("KESTRAND_RAW_ALL", std::nullopt);
  const ScopedEnvironment perf("PERF", std::optional<std::string>("1"));
  const auto catalog_line = [](const std::string& written) {
    const std::size_t at = written.find("[perf] dwg-build catalog=");
    return at == std::string::npos ? std::string() : written.substr(at, written.find('\n', at) - at);
  };

  ::testing::internal::CaptureStderr();
  const BuiltSection empty = build_section({}, new_document());
  const std::string empty_line = catalog_line(::testing::internal::GetCapturedStderr());
  EXPECT_TRUE(empty_line.ends_with("ms records=0")) << empty_line;
  EXPECT_TRUE(empty.outcome.issues.entries.empty());

  const BuilderBytes layer_control = r2000_table_record(50, 0x2A, {}, [](MergedWriter&) {});
  BuilderBytes section = layer_control;
  HandleMap handles{{0x2A, 0}};
  auto reader = DwgObjectReader::create(make_dwg_bytes(section), DwgVersion::AC1015, DwgClassMap{}, MeshLimits{});
  ASSERT_TRUE(reader.ok());
  BuilderInput input{std::move(reader).value(), std::move(handles), {}, nullptr, true};
  set_builder_progress(input, std::make_shared<const ReadProgress>([](std::uint32_t value) {
                         if (value == 75) std::this_thread::sleep_for(std::chrono::milliseconds(400));
                       }));
  CadDocument document = new_document();
  ::testing::internal::CaptureStderr();
  build_document(std::move(input), document, {});
  const std::string line = catalog_line(::testing::internal::GetCapturedStderr());
  ASSERT_TRUE(line.ends_with("ms records=1")) << line;
  const double ms = std::stod(line.substr(line.find('=') + 1));
  EXPECT_LT(ms, 400.0) << line;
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
  staged::Vertex2D vertex;
  vertex.handle = 0x41;
  chunk.polylines.vertices_by_owner.emplace_back(0x40, vertex);
  FaceRecord face;
  face.handle = 0x42;
  chunk.polylines.vertices_by_owner.emplace_back(0x40, face);
  chunk.polylines.seqend_by_owner.emplace_back(0x40, 0x43);
  Attrib attrib;
  attrib.common.handle = 0x51;
  chunk.attributes_by_owner.emplace_back(0x50, attrib);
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

// The post pass gives INSERTs their SEQEND handles together with their
// attributes: while no attribute waits for an owner, an INSERT keeps the
// SEQEND handle it was read with (none here), even when a SEQEND record
// names it as owner; once some INSERT receives attributes, every INSERT a
// SEQEND names takes that SEQEND's handle.
TEST(DocumentBuilder, InsertSeqendHandlesGoWithTheAttributes) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  for (const bool other_has_attributes : {false, true}) {
    SCOPED_TRACE(other_has_attributes ? "another INSERT has attributes" : "no attributes at all");
    CadDocument source = new_document();
    BlockRecord part = BlockRecord::named("PART");
    part.handle = source.take_handle();
    part.block_entity = source.take_handle();
    part.end_block_entity = source.take_handle();
    ASSERT_TRUE(source.block_records.add(part).ok());
    auto insert = source.add_entity(CadEntity(Insert::make("PART", {}, Vector3{1.0, 2.0, 0.0})));
    ASSERT_TRUE(insert.ok());
    Seqend stray;
    stray.common.owner_handle = insert.value();
    auto seqend = source.add_entity(CadEntity(stray));
    ASSERT_TRUE(seqend.ok());
    source.entity_mut(seqend.value())->common_mut().owner_handle = insert.value();
    if (other_has_attributes) {
      Attrib attribute;
      attribute.tag = "ROOM";
      attribute.text = "101";
      ASSERT_TRUE(source.add_entity(CadEntity(Insert::make("PART", {attribute}, Vector3{}))).ok());
    }
    const ReadBack back = write_and_read_back(source, DwgVersion::AC1015);
    const CadEntity* read = back.document.entity(insert.value());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->get_if<Insert>(), nullptr);
    const auto& handle = read->get_if<Insert>()->seqend_handle;
    if (other_has_attributes) {
      ASSERT_TRUE(handle.has_value());
      EXPECT_EQ(*handle, seqend.value());
    } else {
      EXPECT_FALSE(handle.has_value());
    }
  }
}

// A BLOCK_HEADER body of R2000 (first and last entity) or R2004 (the owned
// entity list); no BLOCK entity, no inserts.
void write_listing_block_header(MergedWriter& w, DwgVersion version, const std::string& name, std::uint64_t first,
                                std::uint64_t last, const std::vector<std::uint64_t>& owned) {
  const DwgVersionClass vc = dwg_version_class(version);
  w.write_text(name);
  w.main.write_bit(false);    // referenced
  w.main.write_bit_short(0);  // xref index
  w.main.write_bit(false);    // xref dependent
  for (int i = 0; i < 5; ++i) w.main.write_bit(false);  // anonymous .. loaded
  if (vc >= 3) w.main.write_bit_long(static_cast<std::int32_t>(owned.size()));
  w.main.write_bd_point(0, 0, 0);
  w.write_text("");          // xref path
  w.main.write_raw_char(0);  // end of the insert list
  w.write_text("");          // description
  w.main.write_bit_long(0);  // no preview
  w.handles.write_handle_reference(4, 0);  // null handle
  w.handles.write_handle_reference(4, 0);  // BLOCK entity
  if (vc <= 2) {
    w.handles.write_handle_reference(4, first);
    w.handles.write_handle_reference(4, last);
  } else {
    for (const std::uint64_t entity : owned) w.handles.write_handle_reference(4, entity);
  }
  w.handles.write_handle_reference(4, 0);  // ENDBLK entity
  w.handles.write_handle_reference(4, 0);  // layout
}

// A POINT owned by `owner`; before R2004 with its next-entity link.
BuilderBytes point_record(DwgVersion version, std::uint64_t handle, std::uint64_t owner, std::uint64_t next) {
  const DwgVersionClass vc = dwg_version_class(version);
  MergedWriter w(vc, version, CodePage::windows_1252());
  w.main.write_object_type(27);
  w.reserve_size_field();
  w.main.write_handle_reference(0, handle);
  w.main.write_bit_short(0);  // no extended data
  w.main.write_bit(false);    // no graphics
  w.main.write_2bits(0);      // the owner follows as a handle
  w.handles.write_handle_reference(4, owner);
  w.main.write_bit_long(0);  // no reactors
  if (vc <= 2) {
    w.handles.write_handle_reference(3, 0);  // no extension dictionary
    w.main.write_bit(false);                 // entity links follow
    w.handles.write_handle_reference(4, 0);
    w.handles.write_handle_reference(4, next);
  } else {
    w.main.write_bit(true);  // no extension dictionary
  }
  w.main.write_bit_short(256);
  w.main.write_bit_double(1.0);
  w.handles.write_handle_reference(5, 0x10);  // layer
  w.main.write_2bits(0);                      // line type by layer
  w.main.write_2bits(0);                      // plot style by layer
  w.main.write_bit_short(0);                  // visible
  w.main.write_raw_char(29);
  w.main.write_bd_point(1, 2, 0);
  w.main.write_bit_thickness(0);
  w.main.write_bit_extrusion(0, 0, 1);
  w.main.write_bit_double(0);
  const BuilderBytes data = w.into_record_bytes();
  BitWriter framed(version, CodePage::windows_1252());
  framed.write_modular_short(data.size());
  framed.write_raw_bytes(data);
  return std::move(framed).into_bytes();
}

// Before R2004 a block's entities are the next-entity chain from its first
// entity up to its last, in chain order, whatever their own owner handles and
// their places in the file; an entity past the last keeps its own owner. From
// R2004 on the block's own list decides and no chain is walked.
TEST(DocumentBuilder, OwnershipFollowsTheEntityChainBeforeR2004) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  constexpr std::uint64_t kBlock = 0x90;
  constexpr std::uint64_t kElsewhere = 0x7E;  // the points' own owner: no block record
  struct Case {
    DwgVersion version;
    std::vector<std::uint64_t> listed;  // the block's entities, in order
    std::uint64_t unlisted;             // a point that keeps its own owner
  };
  for (const Case& c : {Case{DwgVersion::AC1015, {0xA3, 0xA1, 0xA2}, 0xA0},
                        Case{DwgVersion::AC1018, {0xA3, 0xA1}, 0xA2}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    // The chain A3 -> A1 -> A2 -> A0 runs past the block's last entity, A2.
    const std::map<std::uint64_t, std::uint64_t> next = {{0xA0, 0}, {0xA1, 0xA2}, {0xA2, 0xA0}, {0xA3, 0xA1}};
    std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
    records.emplace_back(kBlock, r2000_table_record(
                                     49, kBlock, {},
                                     [&](MergedWriter& w) {
                                       write_listing_block_header(w, c.version, "B", 0xA3, 0xA2, {0xA3, 0xA1});
                                     },
                                     c.version));
    for (const auto& [point, link] : next) records.emplace_back(point, point_record(c.version, point, kElsewhere, link));
    const BuiltSection built = build_section(records, new_document(), true, nullptr, {}, c.version);
    EXPECT_EQ(built.outcome.records_skipped, 0u);
    const BlockRecord* block = built.document.block_records.get("B");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->entity_handles, c.listed);
    for (const std::uint64_t point : c.listed) {
      ASSERT_NE(built.document.entity(point), nullptr);
      EXPECT_EQ(built.document.entity(point)->common().owner_handle, kBlock);
    }
    ASSERT_NE(built.document.entity(c.unlisted), nullptr);
    EXPECT_EQ(built.document.entity(c.unlisted)->common().owner_handle, kElsewhere);
  }
}

// Block headers of a file before R2004 that all name one long entity chain:
// a later block header's claim on an entity wins, as it does for listed
// entities, and each earlier block's chain ends at once at the taken entity,
// so the walk stays linear in the entities.
TEST(DocumentBuilder, ManyBlocksNamingOneEntityChainAreWalkedInLinearTime) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  constexpr std::uint64_t kBlocks = 5'000, kPoints = 5'000;
  constexpr std::uint64_t kFirstBlock = 0x1000, kFirstPoint = 0x10000, kElsewhere = 0x7E;
  constexpr std::uint64_t kLastPoint = kFirstPoint + kPoints - 1;
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
  for (std::uint64_t i = 0; i < kBlocks; ++i) {
    const std::uint64_t handle = kFirstBlock + i;
    // Every other block names a last entity the chain never reaches.
    const std::uint64_t last = i % 2 == 0 ? kLastPoint : 0xFFFFFF;
    records.emplace_back(handle, r2000_table_record(49, handle, {}, [&](MergedWriter& w) {
                           write_listing_block_header(w, DwgVersion::AC1015, fmt::format("B{}", i), kFirstPoint, last, {});
                         }));
  }
  for (std::uint64_t p = kFirstPoint; p <= kLastPoint; ++p) {
    records.emplace_back(p, point_record(DwgVersion::AC1015, p, kElsewhere, p == kLastPoint ? 0 : p + 1));
  }
  const auto start = std::chrono::steady_clock::now();
  const BuiltSection built = build_section(records, new_document());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0);
  EXPECT_EQ(built.outcome.records_skipped, 0u);
  const BlockRecord* owner = built.document.block_records.get(fmt::format("B{}", kBlocks - 1));
  ASSERT_NE(owner, nullptr);
  ASSERT_EQ(owner->entity_handles.size(), kPoints);
  for (std::uint64_t i = 0; i < kPoints; ++i) ASSERT_EQ(owner->entity_handles[i], kFirstPoint + i);
  for (const std::uint64_t point : {kFirstPoint, kFirstPoint + kPoints / 2, kLastPoint}) {
    ASSERT_NE(built.document.entity(point), nullptr);
    EXPECT_EQ(built.document.entity(point)->common().owner_handle, kFirstBlock + kBlocks - 1);
  }
  for (const std::uint64_t i : {std::uint64_t{0}, std::uint64_t{1}, kBlocks - 2}) {
    const BlockRecord* earlier = built.document.block_records.get(fmt::format("B{}", i));
    ASSERT_NE(earlier, nullptr);
    EXPECT_TRUE(earlier->entity_handles.empty()) << earlier->name;
  }
}

// A damaged block header whose last entity is off its chain runs on into the
// next block's entities: that block, listed later, keeps them, and the
// damaged block keeps its own.
TEST(DocumentBuilder, ABlockChainRunningPastItsEndLeavesALaterBlockItsEntities) {
  const ScopedEnvironment environment("KESTRAND_RAW_ALL", std::nullopt);
  constexpr std::uint64_t kElsewhere = 0x7E;
  std::vector<std::pair<std::uint64_t, BuilderBytes>> records;
  records.emplace_back(0x1000, r2000_table_record(49, 0x1000, {}, [&](MergedWriter& w) {
                         write_listing_block_header(w, DwgVersion::AC1015, "A", 0x2000, 0xFFFFFF, {});
                       }));
  records.emplace_back(0x1001, r2000_table_record(49, 0x1001, {}, [&](MergedWriter& w) {
                         write_listing_block_header(w, DwgVersion::AC1015, "B", 0x2002, 0x2003, {});
                       }));
  // A: 2000 -> 2001, then on into B: 2002 -> 2003.
  for (std::uint64_t p = 0x2000; p <= 0x2003; ++p) {
    records.emplace_back(p, point_record(DwgVersion::AC1015, p, kElsewhere, p == 0x2003 ? 0 : p + 1));
  }
  const BuiltSection built = build_section(records, new_document());
  const BlockRecord* a = built.document.block_records.get("A");
  const BlockRecord* b = built.document.block_records.get("B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->entity_handles, (std::vector<std::uint64_t>{0x2000, 0x2001}));
  EXPECT_EQ(b->entity_handles, (std::vector<std::uint64_t>{0x2002, 0x2003}));
  for (std::uint64_t p = 0x2000; p <= 0x2003; ++p) {
    ASSERT_NE(built.document.entity(p), nullptr);
    EXPECT_EQ(built.document.entity(p)->common().owner_handle, p < 0x2002 ? 0x1000u : 0x1001u);
  }
}

}  // namespace
}  // namespace kestrand
