// The common entity data of the DWG object writer, read back through the
// reader's common entity data: entity mode and owner, linetype forms, entity
// links, the extension dictionary and material references, the preview.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {
namespace {

// Each case writes one entity's common data into a record of its own and reads it back through the
// reader. The setup function changes the document, the entity or the writer, write_read_and_check
// does the round trip, and the check function looks at the decoded fields. Cases therefore state
// only what differs from a plain entity owned by model space. Two further tests write 60,000
// entities with one writer, find their records through the writer's handle offsets, and put a time
// limit on the writing.
struct EntityCase {
  const char* name;
  DwgVersion version;
  // Runs when the writer already exists, so it can set the writer's neighbour handles. Changes it
  // makes to the document come after the writer was made and must still count in the written
  // record.
  std::function<void(CadDocument&, CadEntityCommon&, DwgObjectWriter&)> setup;
  std::function<void(const CadDocument&, const EntityCommonData&)> check;
};

// The handle of the entity under test. The neighbour cases count one down and one up from it, so
// they follow if it changes.
constexpr std::uint64_t kCommonEntity = 0x6000;

// The name must be in the table, because the found record is used directly.
std::uint64_t owner_block_handle(const CadDocument& document, std::string_view name) {
  return document.block_records.get(name)->handle;
}

std::uint64_t linetype_handle(const CadDocument& document, std::string_view name) {
  return document.line_types.get(name)->handle;
}

// Visual style objects the writer can refer to (their class listed).
void add_visual_styles(CadDocument& document, std::initializer_list<std::uint64_t> handles) {
  // The class goes in once, however often the function is called for a document.
  if (!document.classes.contains("VISUALSTYLE"))
    document.classes.classes.push_back(DxfClass::make("VISUALSTYLE", "AcDbVisualStyle"));
  for (const std::uint64_t handle : handles) {
    VisualStyle style;
    style.common.handle = handle;
    document.objects.insert(handle, style);
  }
}

// Uses EXPECT, not ASSERT, so a failed step is reported and the function goes on to the next one.
void write_read_and_check(const EntityCase& c) {
  CadDocument document = new_document();
  document.version = c.version;
  CadEntityCommon common;
  common.handle = kCommonEntity;
  // Model space is the owner unless the setup says otherwise, so a case that leaves the owner
  // alone is written with mode 2.
  common.owner_handle = owner_block_handle(document, "*Model_Space");
  auto made = new_object_writer(document);
  EXPECT_TRUE(made.ok());
  DwgObjectWriter writer = std::move(made).value();
  // Has to come after the default handle and owner, which it may replace, and before the write
  // that uses them.
  c.setup(document, common, writer);
  // The same type code 19 is passed to the reading call below; writer and reader have to agree on
  // it.
  write_common_entity_data(writer, 19, common);
  finish_object_record(writer, kCommonEntity);
  auto reader = DwgObjectReader::create(make_dwg_bytes(writer.output), c.version, {});
  EXPECT_TRUE(reader.ok());
  // The writer has written a single record, so it begins at offset 0 of the output.
  auto streams = read_object_record_at(reader.value(), 0);
  EXPECT_TRUE(streams.ok());
  MergedReader& record = streams.value().reader;
  EntityCommonData data = read_entity_common_data(reader.value(), record, 19);
  // The fields can look right although a stream ran into an error, so the error state is checked
  // apart from them.
  EXPECT_FALSE(record.first_stream_error().has_value());
  EXPECT_EQ(data.handle_and_eed.handle, kCommonEntity);
  c.check(document, data);
}

TEST(ObjectWriterEntityCommon, FieldsComeBackThroughTheReader) {
  // For a case that tests the defaults and has nothing to set up.
  const auto none = [](CadDocument&, CadEntityCommon&, DwgObjectWriter&) {};
  const EntityCase cases[] = {
      {"model space owner gives mode 2 without owner", DwgVersion::AC1018,
       [](CadDocument& d, CadEntityCommon& e, DwgObjectWriter&) {
         // The name is changed in place, so the table is told through rebuilt before the record is
         // looked up under its new spelling.
         d.block_records.get_mut("*Model_Space")->name = "*MODEL_space";
         d.block_records.rebuilt();
         e.owner_handle = owner_block_handle(d, "*MODEL_space");
       },
       [](const CadDocument&, const EntityCommonData& r) {
         EXPECT_EQ(r.entity_mode, 2);
         // Mode 2 already says who the owner is, so no owner handle is stored and the reader
         // reports 0.
         EXPECT_EQ(r.owner, 0u);
       }},
      {"a stored model space mode 2 is written as 2 without owner", DwgVersion::AC1018,
       [](CadDocument& d, CadEntityCommon& e, DwgObjectWriter&) {
         e.entity_mode = 2;
         e.owner_handle = owner_block_handle(d, "*Model_Space");
       },
       [](const CadDocument&, const EntityCommonData& r) {
         EXPECT_EQ(r.entity_mode, 2);
         EXPECT_EQ(r.owner, 0u);
       }},
      {"paper space of another layout's block gives mode 0 and the owner", DwgVersion::AC1018,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) {
         // The stored mode 1 disagrees with the owner: 0x7123 is not the *Paper_Space record. The
         // owner decides, so mode 0 goes out and the handle is written with it; keeping 1 would
         // lose the real owner.
         e.entity_mode = 1;
         e.owner_handle = 0x7123;
       },
       [](const CadDocument&, const EntityCommonData& r) {
         EXPECT_EQ(r.entity_mode, 0);
         EXPECT_EQ(r.owner, 0x7123u);
       }},
      {"paper space block gives mode 1", DwgVersion::AC1015,
       [](CadDocument& d, CadEntityCommon& e, DwgObjectWriter&) { e.owner_handle = owner_block_handle(d, "*Paper_Space"); },
       [](const CadDocument&, const EntityCommonData& r) { EXPECT_EQ(r.entity_mode, 1); }},
      {"ByLayer without a handle gives flags 0", DwgVersion::AC1015,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) { e.linetype = "ByLayer"; },
       [](const CadDocument&, const EntityCommonData& r) {
         // Flags 0 stand for ByLayer by themselves, so no handle follows and the reader gives 0.
         EXPECT_EQ(r.linetype_flags, 0);
         EXPECT_EQ(r.linetype, 0u);
       }},
      {"ByLayer with a handle gives flags 3 and the record", DwgVersion::AC1018,
       [](CadDocument& d, CadEntityCommon& e, DwgObjectWriter&) {
         e.linetype = "ByLayer";
         // With a handle set, the name alone no longer decides: the flags become 3 in place of 0
         // and the handle follows.
         e.set_linetype_handle(linetype_handle(d, "ByLayer"));
       },
       [](const CadDocument& d, const EntityCommonData& r) {
         EXPECT_EQ(r.linetype_flags, 3);
         EXPECT_EQ(r.linetype, linetype_handle(d, "ByLayer"));
       }},
      {"ByBlock without a handle gives flags 1", DwgVersion::AC1015,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) { e.linetype = "ByBlock"; },
       [](const CadDocument&, const EntityCommonData& r) {
         EXPECT_EQ(r.linetype_flags, 1);
         EXPECT_EQ(r.linetype, 0u);
       }},
      {"Continuous without a handle gives flags 2", DwgVersion::AC1018,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) { e.linetype = "CONTINUOUS"; },
       [](const CadDocument&, const EntityCommonData& r) {
         // The name was given in capitals, so this also shows that letter case does not matter in
         // matching it.
         EXPECT_EQ(r.linetype_flags, 2);
         EXPECT_EQ(r.linetype, 0u);
       }},
      {"plot style flags 3 write the plot style reference", DwgVersion::AC1032,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) {
         // Flags 3 are the value that brings a handle along. No object 0x7779 is put into the
         // document, yet the reference is written, unlike the extension dictionary and material
         // cases below.
         e.plot_style_flags = 3;
         e.set_plot_style_handle(0x7779);
       },
       [](const CadDocument&, const EntityCommonData& r) {
         EXPECT_EQ(r.plot_style_flags, 3);
         EXPECT_EQ(r.plot_style, 0x7779u);
       }},
      {"unknown linetype name gives flags 3 and handle 0", DwgVersion::AC1015,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) { e.linetype = "DASHED"; },
       [](const CadDocument&, const EntityCommonData& r) {
         // No linetype DASHED was added to the document, so there is no record to point at. The
         // flags still say that a handle follows, and that handle is null.
         EXPECT_EQ(r.linetype_flags, 3);
         EXPECT_EQ(r.linetype, 0u);
       }},
      {"R13 by-layer linetype writes no handle", DwgVersion::AC1014,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) { e.linetype = "BYLAYER"; },
       [](const CadDocument&, const EntityCommonData& r) { EXPECT_EQ(r.linetype_flags, 0); }},
      {"R13 named linetype writes its record", DwgVersion::AC1014,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) {
         // No handle is set, so the record has to be found by name, and in lower case. AC1014 then
         // stores flags 3 with the handle, where the AC1018 case above stores flags 2 for the same
         // linetype.
         e.linetype = "continuous";
       },
       [](const CadDocument& d, const EntityCommonData& r) {
         EXPECT_EQ(r.linetype_flags, 3);
         EXPECT_EQ(r.linetype, linetype_handle(d, "Continuous"));
       }},
      {"neighbours one apart write no links", DwgVersion::AC1015,
       [](CadDocument&, CadEntityCommon&, DwgObjectWriter& w) {
         // The neighbours are 0x5FFF and 0x6001 around 0x6000. Both follow from the entity's own
         // handle, so the record need not store them.
         w.previous_entity = kCommonEntity - 1;
         w.next_entity = kCommonEntity + 1;
       },
       [](const CadDocument&, const EntityCommonData& r) { EXPECT_FALSE(r.has_links); }},
      {"other neighbours are written", DwgVersion::AC1014,
       [](CadDocument&, CadEntityCommon&, DwgObjectWriter& w) { w.previous_entity = kCommonEntity - 1; },
       [](const CadDocument&, const EntityCommonData& r) {
         // One adjacent neighbour is not enough. The previous entity is 0x5FFF, but no next one is
         // set, so both links are stored and the next one comes back as 0.
         EXPECT_TRUE(r.has_links);
         EXPECT_EQ(r.previous_entity, kCommonEntity - 1);
         EXPECT_EQ(r.next_entity, 0u);
       }},
      {"an unwritten extension dictionary is missing", DwgVersion::AC1018,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) { e.extension_dictionary = 0x7777; },
       [](const CadDocument&, const EntityCommonData& r) { EXPECT_FALSE(r.has_extension_dictionary); }},
      {"an empty preview is present with size 0", DwgVersion::AC1024,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) { e.set_proxy_graphics(std::vector<std::uint8_t>{}); },
       [](const CadDocument&, const EntityCommonData& r) {
         // A present preview of no bytes is not the same as no preview, which the last case of the
         // table covers. The ASSERT guards the dereference after it.
         ASSERT_TRUE(r.graphics.has_value());
         EXPECT_TRUE(r.graphics->empty());
       }},
      {"an unwritten material falls back to flags 0", DwgVersion::AC1021,
       [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) {
         // No material 0x7778 exists in the document, so the reference is dropped and its flags go
         // to 0 with it. Flags of 3 without a handle would make a reader take the next reference
         // for the material.
         e.material_flags = 3;
         e.set_material_handle(0x7778);
         e.shadow_flags = 2;
       },
       [](const CadDocument&, const EntityCommonData& r) {
         EXPECT_EQ(r.material_flags, 0);
         EXPECT_EQ(r.material, 0u);
         // The shadow flags must survive the fallback, which shows that dropping the material
         // changed nothing else.
         EXPECT_EQ(r.shadow_flags, 2);
       }},
      {"visual styles keep their places: full, face, edge", DwgVersion::AC1024,
       [](CadDocument& d, CadEntityCommon& e, DwgObjectWriter&) {
         // Three different handles, so two styles that changed places would be noticed.
         add_visual_styles(d, {0x7781, 0x7782, 0x7783});
         e.set_full_visual_style(0x7781);
         e.set_face_visual_style(0x7782);
         e.set_edge_visual_style(0x7783);
       },
       [](const CadDocument&, const EntityCommonData& r) {
         EXPECT_EQ(r.visual_styles[0], std::optional<std::uint64_t>(0x7781));
         EXPECT_EQ(r.visual_styles[1], std::optional<std::uint64_t>(0x7782));
         EXPECT_EQ(r.visual_styles[2], std::optional<std::uint64_t>(0x7783));
       }},
      {"a missing face visual style leaves its place empty", DwgVersion::AC1032,
       [](CadDocument& d, CadEntityCommon& e, DwgObjectWriter&) {
         // Only the full and edge styles exist. The edge style must stay at index 2 and not move
         // up into the empty face place at index 1.
         add_visual_styles(d, {0x7781, 0x7783});
         e.set_full_visual_style(0x7781);
         e.set_edge_visual_style(0x7783);
       },
       [](const CadDocument&, const EntityCommonData& r) {
         EXPECT_EQ(r.visual_styles[0], std::optional<std::uint64_t>(0x7781));
         EXPECT_EQ(r.visual_styles[1], std::nullopt);
         EXPECT_EQ(r.visual_styles[2], std::optional<std::uint64_t>(0x7783));
       }},
      {"plain entity has no preview", DwgVersion::AC1032, none,
       [](const CadDocument&, const EntityCommonData& r) { EXPECT_FALSE(r.graphics.has_value()); }},
  };
  for (const EntityCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_read_and_check(c);
  }
  // The plain fields with values other than their defaults, each distinct, and
  // more reactors than a byte counts, in each release family's layout.
  const auto plain = [](CadDocument&, CadEntityCommon& e, DwgObjectWriter&) {
    e.linetype_scale = 2.5;
    e.invisible = true;
    e.line_weight = LineWeight::from_dxf(35);
    e.color = CadColor::index(5);
    e.plot_style_flags = 2;
    e.reactors.clear();
    // The handles run from 0x7000 to 0x712B. A count cut to 8 bits would give 44 in place of 300.
    for (std::uint64_t i = 0; i < 300; ++i) e.reactors.push_back(0x7000 + i);
  };
  // Holds only the fields checked in all three layouts; the line weight and plot style flags are
  // left to plain_later.
  const auto plain_back = [](const CadDocument&, const EntityCommonData& r) {
    EXPECT_EQ(r.linetype_scale, 2.5);
    EXPECT_TRUE(r.invisible);
    EXPECT_EQ(r.color, CadColor::index(5));
    ASSERT_EQ(r.reactors.size(), 300u);
    EXPECT_EQ(r.reactors.front(), 0x7000u);
    EXPECT_EQ(r.reactors.back(), 0x7000u + 299);
  };
  // Holds plain_back by copy and adds the two fields that are checked from AC1015 on. The AC1014
  // case uses plain_back alone.
  const auto plain_later = [plain_back](const CadDocument& d, const EntityCommonData& r) {
    plain_back(d, r);
    EXPECT_EQ(r.lineweight, 9);  // the index of 0.35 mm
    EXPECT_EQ(r.plot_style_flags, 2);
  };
  for (const EntityCase& c : {EntityCase{"plain fields, R13 layout", DwgVersion::AC1014, plain, plain_back},
                              EntityCase{"plain fields, R2000 layout", DwgVersion::AC1015, plain, plain_later},
                              EntityCase{"plain fields, R2013 layout", DwgVersion::AC1032, plain, plain_later}}) {
    SCOPED_TRACE(c.name);
    write_read_and_check(c);
  }
}

// Raw extended data goes out only under handles of application ids: a group of
// another handle is left out. With many application ids and many entities that
// carry such data, checking each group stays a look-up.
TEST(ObjectWriterEntityCommon, RawExtendedDataOfManyEntitiesAgainstManyApplications) {
  // The handle ranges must not overlap: applications take 0x10000 to 0x1EA5F and entities 0x80000
  // to 0x8EA5F, so an entity's handle is never that of an application id.
  constexpr std::uint64_t kApplications = 60'000, kEntities = 60'000, kFirstApp = 0x10000, kFirstEntity = 0x80000;
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  for (std::uint64_t i = 0; i < kApplications; ++i) {
    AppIdRecord record;
    record.name = "VORN_APP" + std::to_string(i);
    record.handle = kFirstApp + i;
    ASSERT_TRUE(document.app_ids.add(std::move(record)).ok());
  }
  // The writer is made once all application ids are in the document.
  auto made = new_object_writer(document);
  ASSERT_TRUE(made.ok());
  DwgObjectWriter writer = std::move(made).value();
  // The id added last is the worst case for a search from the front: 60,000 entities times 60,000
  // ids would be 3.6 billion steps.
  const std::uint64_t last_app = kFirstApp + kApplications - 1;
  const std::vector<std::uint8_t> item = {0x46, 0x07, 0x00};  // a 16-bit item
  // Timing starts after the document is filled and stops before reading, so only the writing is
  // measured.
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < kEntities; ++i) {
    CadEntityCommon common;
    common.handle = kFirstEntity + i;
    common.owner_handle = document.block_records.get("*Model_Space")->handle;
    common.extended_data.raw_blocks.push_back({last_app, item});
    // The entity's own handle serves as the foreign one, so each entity has one group to keep and
    // one to drop.
    common.extended_data.raw_blocks.push_back({kFirstEntity + i, item});  // not an application id
    write_common_entity_data(writer, 19, common);
    finish_object_record(writer, common.handle);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // One offset for each entity, in writing order, so index i below belongs to handle kFirstEntity
  // + i.
  ASSERT_EQ(writer.handle_offsets.size(), kEntities);
  auto reader = DwgObjectReader::create(make_dwg_bytes(writer.output), document.version, {});
  ASSERT_TRUE(reader.ok());
  // Reading the first and the last record is enough to show that the result does not change along
  // the way.
  for (const std::size_t at : {std::size_t{0}, static_cast<std::size_t>(kEntities - 1)}) {
    auto streams = read_object_record_at(reader.value(), writer.handle_offsets[at].second);
    ASSERT_TRUE(streams.ok());
    const EntityCommonData data = read_entity_common_data(reader.value(), streams.value().reader, 19);
    EXPECT_EQ(data.handle_and_eed.handle, kFirstEntity + at);
    // Two groups went in and one comes back. The ASSERT also guards the access to element 0.
    ASSERT_EQ(data.handle_and_eed.eed.size(), 1u);
    EXPECT_EQ(data.handle_and_eed.eed[0].application, last_app);
    EXPECT_EQ(data.handle_and_eed.eed[0].bytes, item);
  }
  // A wide limit: a look-up for each group stays well below it, while a scan of all ids for each
  // group would not.
  EXPECT_LT(seconds, 3.0);
}

// An entity without a stored mode takes it from its owner block: model space
// gives 2, the paper space block 1, any other block 0 with the owner written.
// With many block records and many entities each stays a look-up.
TEST(ObjectWriterEntityCommon, ModeFromOwnerAmongManyBlockRecords) {
  constexpr std::uint64_t kBlocks = 60'000, kEntities = 60'000;
  // Blocks take 0x100000 to 0x10EA5F, and entities start at 0x200000, so the two ranges stay
  // apart.
  constexpr std::uint64_t kFirstBlock = 0x100000, kFirstEntity = 0x200000;
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  // Model space is known by its name in any letter case.
  document.block_records.get_mut("*Model_Space")->name = "*MODEL_SPACE";
  // The record was renamed in place, so the table has to be rebuilt before anything is added or
  // looked up by name.
  document.block_records.rebuilt();
  for (std::uint64_t i = 0; i < kBlocks; ++i) {
    BlockRecord record;
    record.name = "VORN_BLOCK" + std::to_string(i);
    record.handle = kFirstBlock + i;
    ASSERT_TRUE(document.block_records.add(std::move(record)).ok());
  }
  const std::uint64_t last_block = kFirstBlock + kBlocks - 1;
  // The first handle after the blocks is 0x10EA60; 7 more gives 0x10EA67, which no record uses.
  const std::uint64_t kNoBlock = kFirstBlock + kBlocks + 7;
  // The look-up still uses the old spelling although the record is now called *MODEL_SPACE, so it
  // has to ignore letter case.
  const std::uint64_t owners[] = {owner_block_handle(document, "*Model_Space"),
                                  owner_block_handle(document, "*Paper_Space"), last_block};
  auto made = new_object_writer(document);
  ASSERT_TRUE(made.ok());
  DwgObjectWriter writer = std::move(made).value();
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < kEntities; ++i) {
    // No mode is set, so the owner alone decides. Entity 0 belongs to model space, 1 to paper
    // space, 3 to the unused handle, and 2 and all from 4 on to the last block.
    CadEntityCommon common;
    common.handle = kFirstEntity + i;
    // Entity 3's owner is no block record: mode 0, as for any other block.
    common.owner_handle = i < 2 ? owners[i] : i == 3 ? kNoBlock : last_block;
    write_common_entity_data(writer, 19, common);
    finish_object_record(writer, common.handle);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(writer.handle_offsets.size(), kEntities);
  auto reader = DwgObjectReader::create(make_dwg_bytes(writer.output), document.version, {});
  ASSERT_TRUE(reader.ok());
  // The expected owner is 0 for modes 2 and 1, which store none, and the real handle for mode 0,
  // even where no block record has it.
  const struct {
    std::size_t at;
    std::uint8_t mode;
    std::uint64_t owner;
  } expected[] = {{0, 2, 0}, {1, 1, 0}, {2, 0, last_block}, {3, 0, kNoBlock}, {kEntities - 1, 0, last_block}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.at);
    auto streams = read_object_record_at(reader.value(), writer.handle_offsets[e.at].second);
    ASSERT_TRUE(streams.ok());
    const EntityCommonData data = read_entity_common_data(reader.value(), streams.value().reader, 19);
    EXPECT_EQ(data.handle_and_eed.handle, kFirstEntity + e.at);
    EXPECT_EQ(data.entity_mode, e.mode);
    EXPECT_EQ(data.owner, e.owner);
  }
  // Covers the writing only, as in the test above. Scanning 60,000 block records for each entity
  // would go far past it.
  EXPECT_LT(seconds, 4.0);
}

}  // namespace
}  // namespace kestrand
