// Control objects, table records and the entity loop of the DWG object
// writer, read back through the codec's own table-record readers and
// document builder.
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include <string>
#include <utility>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/table_record_readers.h"
#include "support/eed_codec.h"

namespace kestrand {
namespace {

// The document from new_document() already carries default records: later tests look up
// "*Model_Space", "Continuous" and "ACAD" without adding them. Expected lists therefore have to
// allow for these defaults beside the records a test adds.
CadDocument table_document(DwgVersion version) {
  CadDocument document = new_document();
  document.version = version;
  return document;
}

// The document is taken by const reference and a new writer is built for each call, so one test
// can write the same document several times. EXPECT is used in this and the other value-returning
// helpers because the ASSERT macros of googletest compile only in functions returning void.
ObjectWriterOutput write_objects(const CadDocument& document) {
  auto writer = new_object_writer(document);
  EXPECT_TRUE(writer.ok());
  return write_dwg_objects(std::move(writer).value());
}

// Searches the handle and offset pairs in order and returns the first match. An unknown handle is
// reported as a failure of the running test; the 0 returned then only lets the function finish and
// is no real offset.
std::uint32_t offset_of(const ObjectWriterOutput& output, std::uint64_t handle) {
  for (const auto& [h, offset] : output.handle_offsets) {
    if (h == handle) return offset;
  }
  ADD_FAILURE() << "no record for handle " << std::hex << handle;
  return 0;
}

// The same search as offset_of, but a handle that is not found is a plain false and no test
// failure. It serves checks where the absence of a record is the expected result, as for the VX
// records from AC1018 on.
bool has_record(const ObjectWriterOutput& output, std::uint64_t handle) {
  for (const auto& [h, offset] : output.handle_offsets) {
    if (h == handle) return true;
  }
  return false;
}

// The record of the handle, decoded by the reader's table-record reader.
std::optional<TableRecord> decode_table(const ObjectWriterOutput& output, DwgVersion version, std::uint64_t handle,
                                        std::int16_t code) {
  // The offsets in the writer's output are positions inside object_data, so the bytes can be
  // handed to the reader as they are, with no file header or section map around them.
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), version, {});
  EXPECT_TRUE(reader.ok());
  auto streams = read_object_record_at(reader.value(), offset_of(output, handle));
  EXPECT_TRUE(streams.ok());
  // This reference points into streams, which therefore has to outlive every read made through it.
  MergedReader& record = streams.value().reader;
  // Common data stands in front of the fields of the table record in the same streams. It has to
  // be consumed first, or read_table_record would start at the wrong bit; what it returns is not
  // needed here.
  read_object_common_data(reader.value(), record, static_cast<std::uint16_t>(code));
  auto decoded = read_table_record(code, record, reader.value().version_class(), version);
  // Stream errors are looked at after all reads, so one check covers the common data and the
  // record alike. An empty result is passed on, and the callers assert on it before they call
  // std::get.
  EXPECT_FALSE(record.first_stream_error().has_value());
  return decoded;
}

// Shows that exactly two blocks stay out of the entry list: "*Model_Space" and "*Paper_Space" have
// their own references in the control. "*Paper_Space0" shares the start of such a name but is
// listed like the ordinary "Door", so the expected entries are 0x500 and 0x501 in the order they
// were added.
TEST(ObjectWriterControls, BlockAndLinetypeControlsListTheirRecords) {
  for (DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    CadDocument document = table_document(version);
    BlockRecord extra = BlockRecord::named("*Paper_Space0");
    extra.handle = 0x500;
    ASSERT_TRUE(document.block_records.add(extra).ok());
    BlockRecord ordinary = BlockRecord::named("Door");
    ordinary.handle = 0x501;
    ASSERT_TRUE(document.block_records.add(ordinary).ok());
    const ObjectWriterOutput output = write_objects(document);
    auto control = decode_table(output, version, document.block_records.handle, 48);
    ASSERT_TRUE(control);
    const auto& blocks = std::get<BlockControlRecord>(*control);
    EXPECT_EQ(blocks.entry_handles, (std::vector<std::uint64_t>{0x500, 0x501})) << static_cast<int>(version);
    EXPECT_EQ(blocks.model_space_handle, document.block_records.get("*Model_Space")->handle);
    EXPECT_EQ(blocks.paper_space_handle, document.block_records.get("*Paper_Space")->handle);
  }
}

// The applications are added as 0x601, 0x602, 0x603 and must be written as 0x602, 0x601, 0x603:
// the ACAD entry moves to the front and the others keep their order. It is stored as "acad", so
// the match has to ignore case.
TEST(ObjectWriterControls, AcadApplicationComesFirst) {
  CadDocument document = table_document(DwgVersion::AC1015);
  Table<AppIdRecord> apps;
  // The replacement table takes over the handle of the old one, so the control object keeps its
  // identity while its records change.
  apps.handle = document.app_ids.handle;
  const std::pair<const char*, std::uint64_t> names[] = {
      {"AcadAnnotative", 0x601}, {"acad", 0x602}, {"AcCmTransparency", 0x603}};
  for (const auto& [name, handle] : names) ASSERT_TRUE(apps.add(AppIdRecord{name, handle}).ok());
  document.app_ids = apps;
  const ObjectWriterOutput output = write_objects(document);
  // Records are laid one after another into object_data, so a lower offset means an earlier
  // record.
  EXPECT_LT(offset_of(output, 0x602), offset_of(output, 0x601));
  EXPECT_LT(offset_of(output, 0x601), offset_of(output, 0x603));
  auto first = decode_table(output, DwgVersion::AC1015, 0x602, 67);
  ASSERT_TRUE(first);
  // Moving the record to the front must not change its spelling: the name comes back in lower
  // case.
  EXPECT_EQ(std::get<DwgAppIdRecord>(*first).record.name, "acad");
}

// The entries and trailing references of a control object, read field by
// field: count (BS for the VX control, else BL), the DIMSTYLE byte, the
// entries and the given number of trailing references; the main data must end
// right there.
struct ControlFields {
  std::vector<std::uint64_t> entries;
  std::vector<std::uint64_t> trailing;
  std::optional<std::uint8_t> dimstyle_byte;
};

// Reads a control object by hand instead of through read_table_record, so that the width of the
// count and the place of each reference are tested themselves. The caller gives the number of
// trailing references, since nothing in the record states it: 2 for the linetype control, 0 for
// the others tested here.
ControlFields decode_control(const ObjectWriterOutput& output, DwgVersion version, std::uint64_t handle,
                             std::uint16_t code, std::size_t trailing) {
  ControlFields fields;
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), version, {});
  EXPECT_TRUE(reader.ok());
  auto streams = read_object_record_at(reader.value(), offset_of(output, handle));
  EXPECT_TRUE(streams.ok());
  MergedReader& record = streams.value().reader;
  read_object_common_data(reader.value(), record, code);
  // The short passes through an unsigned type before it is widened, so a count with its top bit
  // set stays positive; as a negative number it would end the entry loop before its first turn.
  const std::int64_t count = code == 70 ? std::int64_t{static_cast<std::uint16_t>(record.read_bit_short())}
                                        : std::int64_t{record.read_bit_long()};
  // This byte is the last item of the main data and exists from version class 2 (AC1015) on. It
  // has to be taken before the check below, which would otherwise find 8 bits left.
  if (code == 68 && dwg_version_class(version) >= 2) fields.dimstyle_byte = record.main().read_raw_char();
  // The references that follow come from the handle data, so the main data must already be used
  // up. A count written at another width than the one read leaves bits over or runs past the end,
  // and shows here or in the stream error check.
  EXPECT_EQ(record.main_bits_remaining(), 0u) << "main data after the count";
  // Entries and trailing references follow each other without a separator; only the count tells
  // where the first group ends, so the two loops must keep this order.
  for (std::int64_t i = 0; i < count; ++i) fields.entries.push_back(record.read_handle_reference());
  for (std::size_t i = 0; i < trailing; ++i) fields.trailing.push_back(record.read_handle_reference());
  EXPECT_FALSE(record.first_stream_error().has_value());
  return fields;
}

TEST(ObjectWriterControls, LinetypeDimstyleAndVxControlFields) {
  for (DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = table_document(version);
    const ObjectWriterOutput output = write_objects(document);
    // "Continuous" is the one listed entry, while ByBlock and ByLayer come as the two trailing
    // references, in that order. Swapping these two would keep the number of handles right and
    // still fail the comparison below.
    const ControlFields linetypes = decode_control(output, version, document.line_types.handle, 56, 2);
    EXPECT_EQ(linetypes.entries, (std::vector<std::uint64_t>{document.line_types.get("Continuous")->handle}));
    EXPECT_EQ(linetypes.trailing, (std::vector<std::uint64_t>{document.line_types.get("ByBlock")->handle,
                                                              document.line_types.get("ByLayer")->handle}));
    const ControlFields dimstyles = decode_control(output, version, document.dim_styles.handle, 68, 0);
    std::vector<std::uint64_t> styles;
    // The expected handles are gathered by walking the table itself, so the test also fixes the
    // order: the control lists the styles as the table yields them.
    for (const auto& [key, style] : document.dim_styles) styles.push_back(style.handle);
    EXPECT_EQ(dimstyles.entries, styles);
    if (version == DwgVersion::AC1014) {
      EXPECT_FALSE(dimstyles.dimstyle_byte.has_value());
    } else {
      EXPECT_EQ(dimstyles.dimstyle_byte, std::optional<std::uint8_t>(0));
    }
  }
  // A VX record the stored entry list already names is listed once.
  CadDocument document = table_document(DwgVersion::AC1015);
  // A control needs a handle to be found again in the output, so one is given if the new document
  // has none.
  if (document.vx_table.handle == 0) document.vx_table.handle = 0x902;
  VxRecord vx;
  vx.handle = 0x903;
  ASSERT_TRUE(document.vx_table.add(vx).ok());
  VxRecord second;
  second.name = "second";
  second.handle = 0x904;
  ASSERT_TRUE(document.vx_table.add(second).ok());
  // 0x904 belongs to a stored record, 0x905 to none that this test adds. Both must be kept in
  // their stored order, and records the list does not name, such as 0x903, follow after them,
  // which gives 0x904, 0x905, 0x903 when the table holds only these two.
  document.vx_entry_handles = {0x904, 0x905};
  const ObjectWriterOutput output = write_objects(document);
  const ControlFields vx_control = decode_control(output, DwgVersion::AC1015, document.vx_table.handle, 70, 0);
  std::vector<std::uint64_t> expected = {0x904, 0x905};
  for (const auto& [key, record] : document.vx_table) {
    if (record.handle != 0x904) expected.push_back(record.handle);
  }
  EXPECT_EQ(vx_control.entries, expected);

  // A list longer than the reader takes is cut to 32767 entries.
  document.vx_entry_handles.clear();
  // The 40000 handles stand for entries without records. The two VX records would come after them,
  // at positions past the cut, so they do not appear in the shortened list.
  for (std::uint64_t h = 0x10000; h < 0x10000 + 40000; ++h) document.vx_entry_handles.push_back(h);
  const ObjectWriterOutput long_output = write_objects(document);
  auto long_control = decode_table(long_output, DwgVersion::AC1015, document.vx_table.handle, 70);
  ASSERT_TRUE(long_control);
  const auto& long_entries = std::get<VxControlRecord>(*long_control).entry_handles;
  ASSERT_EQ(long_entries.size(), 0x7FFFu);
  // The cut drops the tail and keeps the front: entry 0 is 0x10000, so the last one kept, at index
  // 32766 (0x7FFE), is 0x17FFE.
  EXPECT_EQ(long_entries.back(), 0x10000u + 0x7FFE);
  // From 256 entries on the short and the long count differ on the bits.
  EXPECT_EQ(decode_control(long_output, DwgVersion::AC1015, document.vx_table.handle, 70, 0).entries.size(), 0x7FFFu);
}

// A table of 256 records and more: its control's count is a long.
TEST(ObjectWriterControls, LongTablesCountTheirEntriesInFull) {
  CadDocument document = table_document(DwgVersion::AC1015);
  // 300 layers take the count past 255, the largest value for which both count encodings give the
  // same bits. Below that a count of the wrong type would pass unnoticed.
  for (std::uint64_t i = 0; i < 300; ++i) {
    LayerRecord layer = LayerRecord::named("L" + std::to_string(i));
    layer.handle = 0x2000 + i;
    ASSERT_TRUE(document.layers.add(layer).ok());
  }
  const ObjectWriterOutput output = write_objects(document);
  const ControlFields layers = decode_control(output, DwgVersion::AC1015, document.layers.handle, 50, 0);
  // The new document may hold layers of its own, so the full count is compared with the table and
  // not with 300. The lower bound after it proves that the long case was reached at all.
  EXPECT_EQ(layers.entries.size(), document.layers.size());
  EXPECT_GE(layers.entries.size(), 300u);
}

// A LAYER record read back: its extended-data blocks for transparency and
// description, its flags and its linetype reference.
struct LayerBack {
  std::vector<EedGroup> eed;
  LayerRecord record;
};

// Does the work of decode_table for a layer, but also keeps the extended data, which sits in the
// common data and not in the layer's own fields. If the record cannot be decoded the default layer
// is returned, and the name checks of the caller fail.
LayerBack decode_layer(const ObjectWriterOutput& output, DwgVersion version, std::uint64_t handle) {
  LayerBack back;
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), version, {});
  EXPECT_TRUE(reader.ok());
  auto streams = read_object_record_at(reader.value(), offset_of(output, handle));
  EXPECT_TRUE(streams.ok());
  MergedReader& record = streams.value().reader;
  back.eed = read_object_common_data(reader.value(), record, 51).handle_and_eed.eed;
  auto decoded = read_table_record(51, record, dwg_version_class(version), version);
  EXPECT_FALSE(record.first_stream_error().has_value());
  // No main data may be left: a field written but not read, or written wider than it is read,
  // would show as remaining bits.
  EXPECT_EQ(record.main_bits_remaining(), 0u);
  if (decoded) back.record = std::get<DwgLayerRecord>(*decoded).record;
  return back;
}

// Follows two layer properties that have no field of their own in the record and travel as
// extended data: transparency under "AcCmTransparency" and the description under
// "AcAecLayerStandard". Each case states which blocks have to appear, given the layer's values,
// the extended data already stored for it and the applications registered.
TEST(ObjectWriterTables, LayerTransparencyDescriptionAndFlags) {
  const std::vector<std::uint8_t> none;
  // Builds the bytes of a block with one 32-bit value: the item code 0x47, then the value with its
  // low byte first. word(0x020000CF) gives 47 CF 00 00 02.
  auto word = [](std::uint32_t value) {
    return std::vector<std::uint8_t>{0x47, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                     static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  };
  struct Case {
    const char* name;
    DwgVersion version;
    std::uint8_t kind;
    std::uint8_t value;
    bool stored_1071;
    std::string description;
    bool stored_strings;
    bool registered;
    std::vector<std::uint8_t> transparency;  // empty: no block
    std::optional<std::string> described;    // none: no block
  };
  // The top byte of the word is the transparency kind and, for kind 2, the low byte is 255 less
  // the layer's value: 0x30 (48) gives 207, or 0xCF, and 0 gives 0xFF. Opaque (kind 2, value 0) is
  // written only if a value was stored before, whereas by layer is written as a word of 0 even
  // without one. Unregistered applications get no block, whatever the layer or its stored data
  // say.
  const Case cases[] = {
      {"opaque writes nothing", DwgVersion::AC1015, 2, 0, false, "", false, true, none, std::nullopt},
      {"opaque with a stored value", DwgVersion::AC1018, 2, 0, true, "", false, true, word(0x020000FF), std::nullopt},
      {"by layer", DwgVersion::AC1015, 0, 0, false, "", false, true, word(0), std::nullopt},
      {"by block", DwgVersion::AC1021, 1, 0, false, "", false, true, word(0x01000000), std::nullopt},
      {"a level", DwgVersion::AC1032, 2, 0x30, false, "Outer walls", false, true, word(0x020000CF), "Outer walls"},
      {"stored description strings", DwgVersion::AC1015, 2, 0, false, "", true, true, none, ""},
      {"applications not registered", DwgVersion::AC1015, 0, 0, true, "Outer walls", true, false, none,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = table_document(c.version);
    // Leaves "ACAD" as the only application, so neither of the two blocks has an application
    // handle to refer to.
    if (!c.registered) {
      Table<AppIdRecord> apps;
      apps.handle = document.app_ids.handle;
      ASSERT_TRUE(apps.add(*document.app_ids.get("ACAD")).ok());
      document.app_ids = apps;
    }
    LayerRecord layer = LayerRecord::named("Walls");
    layer.handle = 0x810;
    layer.transparency_kind = c.kind;
    layer.transparency_value = c.value;
    layer.description = c.description;
    // No linetype has this name, so there is no record to refer to. The layer is still written,
    // and its linetype reads back as "0".
    layer.line_type = "NO_SUCH_TYPE";
    ASSERT_TRUE(document.layers.add(layer).ok());
    // Looking up the handle this way creates an entry for the layer even when neither flag is set,
    // so the plain cases also cover a layer whose stored extended data is empty.
    ExtendedData& stored = document.record_xdata[0x810];
    if (c.stored_1071) stored.push_record(ExtendedDataRecord("AcCmTransparency", {ExtendedDataItem::int32(0)}));
    if (c.stored_strings) {
      // Both stored texts must be replaced: the first comes back empty and the second as the
      // layer's description. In the case with an empty description, "b" therefore turns into ""
      // while the block itself stays.
      stored.push_record(ExtendedDataRecord("AcAecLayerStandard",
                                            {ExtendedDataItem::string("a"), ExtendedDataItem::string("b")}));
    }
    const ObjectWriterOutput output = write_objects(document);
    const LayerBack back = decode_layer(output, c.version, 0x810);
    std::vector<std::uint8_t> transparency;
    // An optional is needed to tell a block with an empty text from no block at all; the cases
    // expect each of these once or more.
    std::optional<std::string> described;
    for (const EedGroup& group : back.eed) {
      const AppIdRecord* app = document.app_ids.get("AcCmTransparency");
      // The blocks name their application by handle, so the lookup goes through the document. In
      // the unregistered case both lookups yield null and no group can match.
      if (app != nullptr && group.application == app->handle) transparency = group.bytes;
      const AppIdRecord* standard = document.app_ids.get("AcAecLayerStandard");
      if (standard != nullptr && group.application == standard->handle) {
        // The second argument is true from version class 4 (AC1021) on, where the strings in
        // extended data are UTF-16. With the wrong choice the texts would not decode to the
        // expected ones.
        auto items = read_eed(group.bytes, dwg_version_class(c.version) >= 4);
        ASSERT_TRUE(items);
        ASSERT_EQ(items->size(), 2u);
        EXPECT_EQ((*items)[0].text, "");
        described = (*items)[1].text;
      }
    }
    EXPECT_EQ(transparency, c.transparency);
    EXPECT_EQ(described, c.described);
    EXPECT_EQ(back.record.name, "Walls");
    EXPECT_EQ(back.record.line_type, "0");
  }
}

// Layer flags of AC1015 and later: frozen, off, frozen in new viewports,
// locked, plot and the line-weight index from bit 5; AC1014 writes the four
// state bits only.
TEST(ObjectWriterTables, LayerFlagsByRelease) {
  for (DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = table_document(version);
    // One layer keeps its defaults and the other changes several flags at once. Comparing both
    // shows that a flag is really stored, and is not simply the default the reader starts from.
    LayerRecord plotted = LayerRecord::named("Plotted");
    plotted.handle = 0x820;
    LayerRecord held = LayerRecord::named("Held");
    held.handle = 0x821;
    // Held sets bits 2 and 3 and clears the plot bit 4, so its low five flag bits make 4 + 8 = 12.
    // Frozen, bit 0, stays clear and is checked below, so mixing it up with frozen in new
    // viewports would show.
    held.frozen_in_new_viewports = true;
    held.locked = true;
    held.plot = false;
    held.line_weight = LineWeight::of(35);
    ASSERT_TRUE(document.layers.add(plotted).ok());
    ASSERT_TRUE(document.layers.add(held).ok());
    const ObjectWriterOutput output = write_objects(document);
    const LayerRecord first = decode_layer(output, version, 0x820).record;
    const LayerRecord second = decode_layer(output, version, 0x821).record;
    EXPECT_TRUE(first.plot);
    EXPECT_EQ(first.line_weight, LineWeight::by_default());
    EXPECT_FALSE(first.locked || first.frozen || first.frozen_in_new_viewports);
    EXPECT_TRUE(second.frozen_in_new_viewports);
    EXPECT_TRUE(second.locked);
    EXPECT_FALSE(second.frozen);
    // AC1014 has no room for the plot flag and the line weight, so the values set on Held are lost
    // there and only the state flags can be compared.
    if (version != DwgVersion::AC1014) {
      EXPECT_FALSE(second.plot);
      EXPECT_EQ(second.line_weight, LineWeight::of(35));
    }
  }
}

// The typeface of a style goes to an "ACAD" block of the trimmed family name
// and the font flags; a blank family, or no "ACAD" application, writes none.
TEST(ObjectWriterTables, TextStyleTypefaceBlock) {
  struct Case {
    const char* name;
    DwgVersion version;
    std::string family;
    bool registered;
    std::optional<std::string> written;  // none: no block
  };
  const Case cases[] = {
      {"trimmed family", DwgVersion::AC1015, "  Arial\t", true, "Arial"},
      {"UTF-16 family", DwgVersion::AC1024, "Arial ", true, "Arial"},
      {"blank family", DwgVersion::AC1015, "   ", true, std::nullopt},
      {"no ACAD application", DwgVersion::AC1018, "Arial", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = table_document(c.version);
    // Taken before the table may be replaced below. The case without the application still needs
    // the old handle to prove that no block refers to it.
    const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
    if (!c.registered) {
      Table<AppIdRecord> apps;
      apps.handle = document.app_ids.handle;
      // The one application left starts with the same four letters in another case, so a match on
      // the beginning of the name alone would wrongly produce a block.
      ASSERT_TRUE(apps.add(*document.app_ids.get("AcadAnnotative")).ok());
      document.app_ids = apps;
    }
    TextStyleRecord style;
    style.name = "Titles";
    style.handle = 0x830;
    style.font_family = c.family;
    style.font_flags = 34;
    style.backwards = true;
    style.upside_down = true;
    ASSERT_TRUE(document.text_styles.add(style).ok());
    const ObjectWriterOutput output = write_objects(document);
    auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), c.version, {});
    ASSERT_TRUE(reader.ok());
    auto streams = read_object_record_at(reader.value(), offset_of(output, 0x830));
    ASSERT_TRUE(streams.ok());
    MergedReader& record = streams.value().reader;
    // The record is read in place here because the test needs both halves from one reader: the
    // extended data now and the style's own fields further down, which continue where this call
    // stops.
    const std::vector<EedGroup> eed = read_object_common_data(reader.value(), record, 53).handle_and_eed.eed;
    std::optional<std::string> written;
    for (const EedGroup& group : eed) {
      if (group.application != acad) continue;
      auto items = read_eed(group.bytes, dwg_version_class(c.version) >= 4);
      ASSERT_TRUE(items);
      // The block holds the family name first and the font flags second, as a 32-bit integer. The
      // flags come back as the 34 set above, apart from the style's own generation bits.
      ASSERT_EQ(items->size(), 2u);
      EXPECT_EQ((*items)[1].kind, ExtendedDataItem::Kind::Int32);
      EXPECT_EQ((*items)[1].integer, 34);
      written = (*items)[0].text;
    }
    EXPECT_EQ(written, c.written);
    auto decoded = read_table_record(53, record, dwg_version_class(c.version), c.version);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(record.first_stream_error().has_value());
    const auto& back = std::get<TextStyleRecord>(*decoded);
    EXPECT_EQ(back.name, "Titles");
    EXPECT_TRUE(back.backwards);
    EXPECT_TRUE(back.upside_down);
  }
}

// The record of the handle read with the table-record reader, which must use
// every main-data bit and every whole byte of the handle data.
template <class Record>
Record decode_exactly(const ObjectWriterOutput& output, DwgVersion version, std::uint64_t handle, std::int16_t code) {
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), version, {});
  EXPECT_TRUE(reader.ok());
  auto streams = read_object_record_at(reader.value(), offset_of(output, handle));
  EXPECT_TRUE(streams.ok());
  MergedReader& record = streams.value().reader;
  read_object_common_data(reader.value(), record, static_cast<std::uint16_t>(code));
  auto decoded = read_table_record(code, record, dwg_version_class(version), version);
  EXPECT_FALSE(record.first_stream_error().has_value());
  EXPECT_EQ(record.main_bits_remaining(), 0u) << "main data left";
  // Handle data is filled up to a whole byte, so up to 7 spare bits are normal. A reference takes
  // at least one byte, so 8 bits or more mean that one was written and never read.
  EXPECT_LT(record.handle_bits_remaining(), 8u) << "handle data left";
  if (!decoded) return Record{};
  return std::get<Record>(*decoded);
}

// Every field gets a value unlike the record's default, and each reference a handle of its own, so
// a dropped or swapped field is seen. For each release the expected value is then either the one
// set or the one the reader leaves alone, chosen by the version class.
TEST(ObjectWriterTables, ViewAndUcsFieldsByRelease) {
  for (DwgVersion version :
       {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    for (bool associated : {false, true}) {
      // Packs both loop variables into one number: the last digit is the UCS flag and the digits
      // before it are the version.
      SCOPED_TRACE(static_cast<int>(version) * 10 + (associated ? 1 : 0));
      const DwgVersionClass family = dwg_version_class(version);
      CadDocument document = table_document(version);
      ViewRecord view;
      view.name = "North";
      view.handle = 0x840;
      view.height = 12.5;
      view.width = 20.25;
      view.target = {1.5, 2.5, 3.5};
      view.lens_length = 35.0;
      view.front_clip_not_at_eye = associated;
      view.render_mode = 3;
      view.default_lighting_type = 7;
      view.brightness = 0.75;
      view.paper_space = true;
      view.ucs_associated = associated;
      view.ucs_origin = {4.0, 5.0, 6.0};
      view.ucs_elevation = 2.25;
      view.orthographic_type = 3;
      view.camera_plottable = true;
      // The test adds no objects under the handles 0x850 to 0x856, yet they are expected back: the
      // writer passes these references on without looking them up, unlike a layer's material.
      view.xref_block_handle = 0x850;
      view.background_handle = 0x851;
      view.visual_style_handle = 0x852;
      view.sun_handle = 0x853;
      view.base_ucs_handle = 0x854;
      view.named_ucs_handle = 0x855;
      view.live_section_handle = 0x856;
      ASSERT_TRUE(document.views.add(view).ok());
      UcsRecord ucs;
      ucs.name = "Tilted";
      ucs.handle = 0x841;
      ucs.origin = {7.0, 8.0, 9.0};
      ucs.elevation = 1.25;
      ucs.value_79 = 2;
      ucs.orthographic_type = 4;
      ucs.xref_block_handle = 0x860;
      ucs.base_ucs_handle = 0x861;
      ucs.named_ucs_handle = 0x862;
      ASSERT_TRUE(document.ucss.add(ucs).ok());
      const ObjectWriterOutput output = write_objects(document);

      const ViewRecord back = decode_exactly<ViewRecord>(output, version, 0x840, 61);
      EXPECT_EQ(back.name, "North");
      EXPECT_DOUBLE_EQ(back.height, 12.5);
      EXPECT_DOUBLE_EQ(back.width, 20.25);
      EXPECT_DOUBLE_EQ(back.target.z, 3.5);
      EXPECT_DOUBLE_EQ(back.lens_length, 35.0);
      EXPECT_EQ(back.front_clip_not_at_eye, associated);
      EXPECT_TRUE(back.paper_space);
      EXPECT_EQ(back.xref_block_handle, 0x850u);
      EXPECT_EQ(back.render_mode, family >= 2 ? 3 : 0);
      // Where a release lacks the field, the expected value is taken from a default ViewRecord and
      // not written out, so the test stays right if the default changes.
      EXPECT_EQ(back.default_lighting_type, family >= 4 ? 7 : ViewRecord{}.default_lighting_type);
      EXPECT_DOUBLE_EQ(back.brightness, family >= 4 ? 0.75 : ViewRecord{}.brightness);
      EXPECT_EQ(back.camera_plottable, family >= 4);
      EXPECT_EQ(back.background_handle, family >= 4 ? 0x851u : 0u);
      EXPECT_EQ(back.visual_style_handle, family >= 4 ? 0x852u : 0u);
      EXPECT_EQ(back.sun_handle, family >= 4 ? 0x853u : 0u);
      EXPECT_EQ(back.live_section_handle, family >= 4 ? 0x856u : 0u);
      // The UCS part of a view depends on two conditions: the release must have it (class 2 and
      // later) and the view must be associated with a UCS. If either fails, the elevation, the
      // orthographic type and both UCS references stay at their defaults.
      const bool ucs_written = associated && family >= 2;
      EXPECT_EQ(back.ucs_associated, ucs_written);
      EXPECT_DOUBLE_EQ(back.ucs_elevation, ucs_written ? 2.25 : ViewRecord{}.ucs_elevation);
      EXPECT_EQ(back.orthographic_type, ucs_written ? 3 : ViewRecord{}.orthographic_type);
      EXPECT_EQ(back.base_ucs_handle, ucs_written ? 0x854u : 0u);
      EXPECT_EQ(back.named_ucs_handle, ucs_written ? 0x855u : 0u);

      // Name, origin and the block reference of a UCS are in every release tested; the other
      // fields checked here start with version class 2 and, unlike those of a view, depend on no
      // flag.
      const UcsRecord ucs_back = decode_exactly<UcsRecord>(output, version, 0x841, 63);
      EXPECT_EQ(ucs_back.name, "Tilted");
      EXPECT_DOUBLE_EQ(ucs_back.origin.y, 8.0);
      EXPECT_EQ(ucs_back.xref_block_handle, 0x860u);
      EXPECT_DOUBLE_EQ(ucs_back.elevation, family >= 2 ? 1.25 : UcsRecord{}.elevation);
      EXPECT_EQ(ucs_back.value_79, family >= 2 ? 2 : UcsRecord{}.value_79);
      EXPECT_EQ(ucs_back.orthographic_type, family >= 2 ? 4 : UcsRecord{}.orthographic_type);
      EXPECT_EQ(ucs_back.base_ucs_handle, family >= 2 ? 0x861u : 0u);
      EXPECT_EQ(ucs_back.named_ucs_handle, family >= 2 ? 0x862u : 0u);
    }
  }
}

TEST(ObjectWriterTables, ViewportRecordFieldsByRelease) {
  for (DwgVersion version :
       {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    const DwgVersionClass family = dwg_version_class(version);
    CadDocument document = table_document(version);
    VPortRecord vport = VPortRecord::named("Left");
    vport.handle = 0x870;
    vport.view_height = 10.0;
    vport.aspect_ratio = 1.5;
    // The two spacings differ, so the check of y below also fails if x was written twice.
    vport.snap_spacing = {0.25, 0.75};
    vport.render_mode = 2;
    vport.front_clip_not_at_eye = true;
    vport.brightness = 0.5;
    vport.contrast = 0.25;
    vport.default_lighting_type = 2;
    vport.ambient_color = CadColor::index(3);
    vport.aux_flag = true;
    vport.ucs_per_viewport = false;
    vport.ucs_origin = {3.0, 4.0, 5.0};
    vport.elevation = 1.75;
    // Both grid flags are set against what the reader leaves when a release has no such field:
    // adaptive is then true and subdivision false. This is why the checks below expect family < 4
    // for the one and family >= 4 for the other.
    vport.adaptive_grid = false;
    vport.grid_subdivision = true;
    vport.major_grid_lines = 8;
    vport.xref_block_handle = 0x880;
    vport.background_handle = 0x881;
    vport.visual_style_handle = 0x882;
    vport.sun_handle = 0x883;
    vport.named_ucs_handle = 0x884;
    vport.base_ucs_handle = 0x885;
    ASSERT_TRUE(document.vports.add(vport).ok());
    const ObjectWriterOutput output = write_objects(document);
    const VPortRecord back = decode_exactly<VPortRecord>(output, version, 0x870, 65);
    // A default record supplies the expected values for fields the release does not carry.
    const VPortRecord none;
    EXPECT_EQ(back.name, "Left");
    EXPECT_DOUBLE_EQ(back.view_height, 10.0);
    EXPECT_DOUBLE_EQ(back.aspect_ratio, 1.5);
    EXPECT_DOUBLE_EQ(back.snap_spacing.y, 0.75);
    EXPECT_TRUE(back.front_clip_not_at_eye);
    EXPECT_EQ(back.xref_block_handle, 0x880u);
    EXPECT_EQ(back.render_mode, family >= 2 ? 2 : none.render_mode);
    EXPECT_DOUBLE_EQ(back.brightness, family >= 4 ? 0.5 : none.brightness);
    EXPECT_DOUBLE_EQ(back.contrast, family >= 4 ? 0.25 : none.contrast);
    EXPECT_EQ(back.default_lighting_type, family >= 4 ? 2 : none.default_lighting_type);
    EXPECT_EQ(back.ambient_color, family >= 4 ? CadColor::index(3) : none.ambient_color);
    // The viewport's UCS is written from AC1015 even when it is not in use.
    EXPECT_EQ(back.aux_flag, family >= 2);
    EXPECT_DOUBLE_EQ(back.ucs_origin.z, family >= 2 ? 5.0 : none.ucs_origin.z);
    EXPECT_DOUBLE_EQ(back.elevation, family >= 2 ? 1.75 : none.elevation);
    EXPECT_EQ(back.named_ucs_handle, family >= 2 ? 0x884u : 0u);
    EXPECT_EQ(back.base_ucs_handle, family >= 2 ? 0x885u : 0u);
    EXPECT_EQ(back.grid_subdivision, family >= 4);
    EXPECT_EQ(back.adaptive_grid, family < 4);
    EXPECT_EQ(back.major_grid_lines, family >= 4 ? 8 : none.major_grid_lines);
    EXPECT_EQ(back.background_handle, family >= 4 ? 0x881u : 0u);
    EXPECT_EQ(back.visual_style_handle, family >= 4 ? 0x882u : 0u);
    EXPECT_EQ(back.sun_handle, family >= 4 ? 0x883u : 0u);
  }
}

TEST(ObjectWriterTables, ApplicationNamesAreWrittenWithoutForbiddenCharacters) {
  struct Case {
    const char* name;
    const char* written;
  };
  // In the first name the colon and the control character 0x01 are dropped, which leaves "MyApp".
  // The second consists of such characters alone and becomes an empty name, but its record is
  // still written and can be found by its handle.
  const Case cases[] = {{"My:App\x01", "MyApp"}, {":;|\x7F", ""}, {"Plain", "Plain"}};
  for (DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1021}) {
    CadDocument document = table_document(version);
    std::uint64_t handle = 0x890;
    for (const Case& c : cases) ASSERT_TRUE(document.app_ids.add(AppIdRecord{c.name, handle++}).ok());
    const ObjectWriterOutput output = write_objects(document);
    // The handles were given out in the order of the cases, 0x890 to 0x892, so starting again from
    // the first one pairs each record with its case.
    handle = 0x890;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.written);
      EXPECT_EQ(decode_exactly<DwgAppIdRecord>(output, version, handle++, 67).record.name, c.written);
    }
    // Dropping characters happens on the way out only; the document must still know the
    // application under its full name.
    EXPECT_NE(document.app_ids.get("My:App\x01"), nullptr);
  }
}

TEST(ObjectWriterTables, DimensionStyleFieldsByRelease) {
  for (DwgVersion version :
       {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    const DwgVersionClass family = dwg_version_class(version);
    CadDocument document = table_document(version);
    DimStyleRecord style = DimStyleRecord::named("Plans");
    style.handle = 0x8A0;
    style.dimscale = 48.0;
    style.dimtxt = 0.125;
    // 300 does not fit in a byte. AC1014 keeps its low 8 bits, 300 - 256 = 44, while later
    // releases write it whole.
    style.dimaltd = 300;
    // Three kinds of colour index are tried: a negative one comes back as its absolute value 5,
    // one past the range comes back as 7, and 0 is kept as it is.
    style.dimclrd = -5;
    style.dimclre = 300;
    style.dimclrt = 0;
    // Below the smallest jog angle, so it is raised to 0.0873, about 5 degrees in radians. The
    // second style tests the upper end, where 2.0 is lowered to 1.5708, about 90 degrees.
    style.dimjogang = 0.0;
    style.dimfxl = 2.5;
    style.dimarcsym = 2;
    style.dimtxtdirection = true;
    style.dimlwd = -2;
    style.dimtxsty = 0x8A1;
    style.dimblk = 0x8A2;
    style.dimltype = 0x8A3;
    style.xref_dependent = true;
    style.xref_block_handle = 0x8A4;
    style.dimtxtdirection = true;
    style.alt_subunit_factor = 100.0;
    style.alt_subunit_suffix = "cm";
    style.subunit_factor = 0.5;
    style.subunit_suffix = "mm";
    ASSERT_TRUE(document.dim_styles.add(style).ok());
    // True colours beside their nearest indexes: kept whole where the release
    // writes full colours (CMC), as those indexes before.
    DimStyleRecord colours = DimStyleRecord::named("Colours");
    colours.handle = 0x8B0;
    colours.dimclrt = 1;
    colours.dimclrt_rgb = 0xFA0203u;
    colours.dimtfillclr = 3;
    colours.dimtfillclr_rgb = 0x00FF00u;
    colours.dimjogang = 2.0;  // past the largest jog angle
    ASSERT_TRUE(document.dim_styles.add(colours).ok());
    const ObjectWriterOutput output = write_objects(document);
    const DwgDimStyleRecord read = decode_exactly<DwgDimStyleRecord>(output, version, 0x8A0, 69);
    const DimStyleRecord& back = read.record;
    const DimStyleRecord colours_back = decode_exactly<DwgDimStyleRecord>(output, version, 0x8B0, 69).record;
    EXPECT_EQ(colours_back.dimclrt, 1);
    // The text colour has a field in every release, so its index 1 survives everywhere and only
    // the RGB value depends on class 3. The fill colour has no field before class 4 and there
    // loses both index and RGB value.
    EXPECT_EQ(colours_back.dimclrt_rgb, family >= 3 ? std::optional<std::uint32_t>(0xFA0203u) : std::nullopt);
    EXPECT_EQ(colours_back.dimtfillclr, family >= 4 ? 3 : 0);
    EXPECT_EQ(colours_back.dimtfillclr_rgb, family >= 4 ? std::optional<std::uint32_t>(0x00FF00u) : std::nullopt);
    if (family >= 4) {
      EXPECT_EQ(colours_back.dimjogang, 1.5708);
    }
    // A field the release carries comes back; one it lacks does not.
    auto carried = [&](bool present, auto value, auto written) {
      if (present) {
        EXPECT_EQ(value, written);
      } else {
        EXPECT_NE(value, written);
      }
    };
    EXPECT_EQ(back.name, "Plans");
    EXPECT_TRUE(back.xref_dependent);
    EXPECT_DOUBLE_EQ(back.dimscale, 48.0);
    EXPECT_DOUBLE_EQ(back.dimtxt, 0.125);
    // One byte before AC1015 keeps the low 8 bits.
    EXPECT_EQ(back.dimaltd, family == 1 ? 44 : 300);
    EXPECT_EQ(back.dimclrd, 5);
    EXPECT_EQ(back.dimclre, 7);
    EXPECT_EQ(back.dimclrt, 0);
    EXPECT_EQ(back.xref_block_handle, 0x8A4u);
    EXPECT_EQ(back.dimtxsty, 0x8A1u);
    // The block reference itself and the flag dimblk_present, checked at the end, both start with
    // class 2, so the reader can tell an absent field from a null reference.
    carried(family >= 2, back.dimblk, std::uint64_t{0x8A2});
    carried(family >= 2, back.dimlwd, std::int16_t{-2});
    carried(family >= 4, back.dimfxl, 2.5);
    carried(family >= 4, back.dimjogang, 0.0873);
    carried(family >= 4, back.dimarcsym, std::int16_t{2});
    carried(family >= 4, back.dimltype, std::uint64_t{0x8A3});
    carried(family >= 5, back.dimtxtdirection, true);
    carried(family >= 5, back.alt_subunit_factor, 100.0);
    carried(family >= 5, back.alt_subunit_suffix, std::string("cm"));
    carried(family >= 5, back.subunit_factor, 0.5);
    carried(family >= 5, back.subunit_suffix, std::string("mm"));
    EXPECT_EQ(read.dimblk_present, family >= 2);
  }
}

// From AC1015 every 16-bit setting of a dimension style is a BS: each one
// past one byte and distinct from the others comes back as itself, so a
// setting written at another width or from its neighbour shows.
TEST(ObjectWriterTables, DimensionStyleShortSettingsPastOneByte) {
  using Member = std::int16_t DimStyleRecord::*;
  const Member members[] = {&DimStyleRecord::dimtad,  &DimStyleRecord::dimzin,   &DimStyleRecord::dimazin,
                            &DimStyleRecord::dimaltd, &DimStyleRecord::dimadec,  &DimStyleRecord::dimdec,
                            &DimStyleRecord::dimtdec, &DimStyleRecord::dimaltu,  &DimStyleRecord::dimalttd,
                            &DimStyleRecord::dimaunit, &DimStyleRecord::dimfrac, &DimStyleRecord::dimlunit,
                            &DimStyleRecord::dimtmove, &DimStyleRecord::dimjust, &DimStyleRecord::dimtolj,
                            &DimStyleRecord::dimtzin, &DimStyleRecord::dimaltz,  &DimStyleRecord::dimalttz,
                            &DimStyleRecord::dimatfit};
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = table_document(version);
    DimStyleRecord style = DimStyleRecord::named("Wide");
    style.handle = 0x8C0;
    std::int16_t value = 300;
    // The value is raised before it is stored, so the 19 members get 307, 314 and so on up to 433.
    // All are above 255 and no two are equal; cut to one byte, 307 would come back as 51.
    for (Member member : members) style.*member = value += 7;
    ASSERT_TRUE(document.dim_styles.add(style).ok());
    const ObjectWriterOutput output = write_objects(document);
    const DimStyleRecord back = decode_exactly<DwgDimStyleRecord>(output, version, 0x8C0, 69).record;
    // The written value is printed on failure because it names the member: 314, for example, is
    // the second in the list.
    for (Member member : members) EXPECT_EQ(back.*member, style.*member) << style.*member;
  }
}

// The dash list of a linetype read field by field: the element codes and the
// first bytes of the text area, against the worked layouts of each release.
TEST(ObjectWriterTables, LinetypeElementCodesAndTextAreaBytes) {
  struct Case {
    DwgVersion version;
    std::vector<std::int16_t> codes;
    std::size_t area_size;
    std::vector<std::uint8_t> area_start;
  };
  // The codes are byte offsets into the text area. In AC1014 the area starts with a zero byte, so
  // "AB" is at 1 and, after two letters and a terminator, "C" is at 4. AC1015 has no such byte and
  // gives 0 and 3. With two bytes for each character "AB" and its terminator take 6, so "C" is at
  // 6. The empty text and the dash get code 0.
  const Case cases[] = {
      {DwgVersion::AC1014, {1, 4, 0, 0}, 256, {0x00, 0x41, 0x42, 0x00, 0x43, 0x00, 0x00}},
      {DwgVersion::AC1015, {0, 3, 0, 0}, 256, {0x41, 0x42, 0x00, 0x43, 0x00, 0x00}},
      {DwgVersion::AC1021, {0, 6, 0, 0}, 512, {0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    const DwgVersionClass family = dwg_version_class(c.version);
    CadDocument document = table_document(c.version);
    LineTypeRecord linetype;
    linetype.name = "GAS";
    linetype.handle = 0x8B0;
    for (const char* text : {"AB", "C"}) {
      LineTypeElement element;
      element.shape_or_text = std::string(text);
      element.length = 0.5;
      linetype.elements.push_back(element);
    }
    LineTypeElement empty_text;
    // An empty string still counts as a text element, unlike the dash below, which has neither
    // shape nor text. It keeps the flags of a text, as checked further down, but no place of its
    // own in the area.
    empty_text.shape_or_text = std::string();
    linetype.elements.push_back(empty_text);
    LineTypeElement dash;
    dash.length = -0.25;
    // Set to show that a scale on a plain dash is not written: the loop below expects 1.0 for this
    // element and not 3.0.
    dash.scale = 3.0;
    linetype.elements.push_back(dash);
    ASSERT_TRUE(document.line_types.add(linetype).ok());
    const ObjectWriterOutput output = write_objects(document);

    auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), c.version, {});
    ASSERT_TRUE(reader.ok());
    auto streams = read_object_record_at(reader.value(), offset_of(output, 0x8B0));
    ASSERT_TRUE(streams.ok());
    MergedReader& r = streams.value().reader;
    read_object_common_data(reader.value(), r, 57);
    EXPECT_EQ(r.read_text(), "GAS");
    // Up to version class 3 the external reference state takes a bit, a short and another bit;
    // later releases have a single short. Reading the wrong form would shift every field after it.
    if (family <= 3) {
      r.read_bit();
      r.read_bit_short();
      r.read_bit();
    } else {
      r.read_bit_short();
    }
    r.read_text();
    r.read_bit_double();
    // 65 is the letter A, the fixed alignment code of a linetype. The element count follows, and
    // it is asserted because the loop below reads exactly four elements.
    EXPECT_EQ(r.read_raw_char(), 65);
    ASSERT_EQ(r.read_raw_char(), 4);
    std::vector<std::int16_t> codes;
    std::vector<std::int16_t> flags;
    // Each element is read in file order: length, code, two raw doubles, scale, another double and
    // the flags. The values not compared still have to be read, with their right widths, to reach
    // the next element.
    for (int i = 0; i < 4; ++i) {
      r.read_bit_double();
      codes.push_back(r.read_bit_short());
      r.read_raw_double();
      r.read_raw_double();
      const double scale = r.read_bit_double();
      if (i == 3) {
        EXPECT_DOUBLE_EQ(scale, 1.0) << "a plain dash writes scale 1";
      }
      r.read_bit_double();
      flags.push_back(r.read_bit_short());
    }
    EXPECT_EQ(codes, c.codes);
    // The three text elements, the empty one included, carry flags 6 and the dash carries 0. So
    // the flags, and not the code, tell an empty text from a dash: both have code 0.
    EXPECT_EQ(flags, (std::vector<std::int16_t>{6, 6, 6, 0}));
    std::vector<std::uint8_t> area;
    // The whole area is read although only its start is compared, since the check for unread main
    // data below relies on its full size of 256 or 512 bytes.
    for (std::size_t i = 0; i < c.area_size; ++i) area.push_back(r.read_raw_char());
    EXPECT_EQ(std::vector<std::uint8_t>(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(c.area_start.size())),
              c.area_start);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_FALSE(r.first_stream_error().has_value());
  }
}

// Text elements of a complex linetype are packed into the text area; their
// codes are the offsets the reader finds them at.
TEST(ObjectWriterTables, LinetypeTextAreaForEveryRelease) {
  for (DwgVersion version :
       {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    CadDocument document = table_document(version);
    LineTypeRecord linetype;
    linetype.name = "GAS";
    linetype.handle = 0x700;
    linetype.pattern_length = 1.5;
    for (const char* text : {"AB", "C"}) {
      LineTypeElement element;
      element.shape_or_text = std::string(text);
      element.length = 0.5;
      linetype.elements.push_back(element);
    }
    LineTypeElement dash;
    dash.length = -0.25;
    linetype.elements.push_back(dash);
    ASSERT_TRUE(document.line_types.add(linetype).ok());
    const ObjectWriterOutput output = write_objects(document);
    auto decoded = decode_table(output, version, 0x700, 57);
    ASSERT_TRUE(decoded);
    const auto& back = std::get<LineTypeRecord>(*decoded);
    ASSERT_EQ(back.elements.size(), 3u);
    EXPECT_EQ(back.elements[0].shape_or_text, linetype.elements[0].shape_or_text) << static_cast<int>(version);
    EXPECT_EQ(back.elements[1].shape_or_text, linetype.elements[1].shape_or_text);
    // The dash must come back with neither shape nor text. Its code of 0 could also be an offset
    // into the area, so the reader has to go by the flags.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(back.elements[2].shape_or_text));
    EXPECT_DOUBLE_EQ(back.elements[2].length, -0.25);
    EXPECT_DOUBLE_EQ(back.pattern_length, 1.5);
  }
}

// A text element fills the text area exactly when its bytes and terminator
// take all of it: 255 characters after the leading byte of R13/R14 (254), in
// the 256 bytes before R2007 and as UTF-16 in the 512 bytes from R2007.
TEST(ObjectWriterTables, LinetypeTextFillingTheWholeArea) {
  // The lengths are the largest that fit: 1 + 254 + 1 = 256 bytes with the leading byte, 255 + 1 =
  // 256 without it, and (255 + 1) * 2 = 512 in UTF-16. A limit that is off by one would lose or
  // shorten the text in one of these cases.
  const struct {
    DwgVersion version;
    std::size_t length;
  } cases[] = {{DwgVersion::AC1014, 254}, {DwgVersion::AC1015, 255}, {DwgVersion::AC1018, 255},
               {DwgVersion::AC1032, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    CadDocument document = table_document(c.version);
    LineTypeRecord linetype;
    linetype.name = "LONG";
    linetype.handle = 0x710;
    LineTypeElement element;
    element.shape_or_text = std::string(c.length, 'X');
    element.length = 0.5;
    linetype.elements.push_back(element);
    ASSERT_TRUE(document.line_types.add(linetype).ok());
    const ObjectWriterOutput output = write_objects(document);
    auto decoded = decode_table(output, c.version, 0x710, 57);
    ASSERT_TRUE(decoded);
    const auto& back = std::get<LineTypeRecord>(*decoded);
    ASSERT_EQ(back.elements.size(), 1u);
    EXPECT_EQ(back.elements[0].shape_or_text, element.shape_or_text);
  }
}

TEST(ObjectWriterTables, LayerStyleAndVxRecordsReadBack) {
  struct Case {
    DwgVersion version;
    bool vx_written;
  };
  for (const Case c : {Case{DwgVersion::AC1014, true}, Case{DwgVersion::AC1015, true}, Case{DwgVersion::AC1018, false},
                       Case{DwgVersion::AC1024, false}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    CadDocument document = table_document(c.version);
    LayerRecord layer = LayerRecord::named("Walls");
    layer.handle = 0x800;
    layer.color = CadColor::index(1);
    layer.frozen = true;
    layer.locked = true;
    layer.line_weight = LineWeight::of(50);
    // A material the document does not hold is not referenced.
    layer.material_handle = 0x8FF;
    ASSERT_TRUE(document.layers.add(layer).ok());
    TextStyleRecord style;
    style.name = "Notes";
    style.handle = 0x801;
    style.font_file = "romans.shx";
    // A last height of 0 is not kept: the style is expected back with 2.5.
    style.last_height = 0.0;
    style.vertical = true;
    style.backwards = true;
    style.upside_down = true;
    ASSERT_TRUE(document.text_styles.add(style).ok());
    // Backwards is generation bit 2, upside down bit 4: each alone comes back alone.
    TextStyleRecord mirrored = style;
    mirrored.name = "Mirrored";
    mirrored.handle = 0x805;
    mirrored.upside_down = false;
    ASSERT_TRUE(document.text_styles.add(mirrored).ok());
    TextStyleRecord flipped = style;
    flipped.name = "Flipped";
    flipped.handle = 0x806;
    flipped.backwards = false;
    ASSERT_TRUE(document.text_styles.add(flipped).ok());
    // As in the control test, a VX table without a handle gets one. The handle is kept in
    // vx_control, so the control can be looked for in releases where it must be absent.
    if (document.vx_table.handle == 0) document.vx_table.handle = 0x802;
    const std::uint64_t vx_control = document.vx_table.handle;
    VxRecord vx;
    vx.handle = 0x803;
    vx.referenced = true;
    vx.dwg_flag_1 = true;
    vx.dwg_flag_2 = true;
    vx.viewport_entity = 0x804;
    ASSERT_TRUE(document.vx_table.add(vx).ok());
    const ObjectWriterOutput output = write_objects(document);

    auto decoded_layer = decode_table(output, c.version, 0x800, 51);
    ASSERT_TRUE(decoded_layer);
    const auto& walls = std::get<DwgLayerRecord>(*decoded_layer).record;
    EXPECT_EQ(walls.name, "Walls");
    EXPECT_TRUE(walls.frozen);
    EXPECT_TRUE(walls.locked);
    EXPECT_EQ(walls.color, CadColor::index(1));
    // AC1014 has no line weight for layers, so this value is only compared from AC1015 on.
    if (dwg_version_class(c.version) >= 2) {
      EXPECT_EQ(walls.line_weight, LineWeight::of(50));
    }
    EXPECT_EQ(walls.material_handle, 0u);

    auto decoded_style = decode_table(output, c.version, 0x801, 53);
    ASSERT_TRUE(decoded_style);
    const auto& notes = std::get<TextStyleRecord>(*decoded_style);
    EXPECT_DOUBLE_EQ(notes.last_height, 2.5);
    EXPECT_TRUE(notes.vertical);
    EXPECT_FALSE(notes.shape_file);
    EXPECT_TRUE(notes.backwards);
    EXPECT_TRUE(notes.upside_down);
    EXPECT_EQ(notes.font_file, "romans.shx");
    // Each pair holds a handle and the expected backwards flag; upside down must be its opposite,
    // since each of the two styles has just one of them set.
    for (const auto& [handle, backwards] : {std::pair{std::uint64_t{0x805}, true}, std::pair{std::uint64_t{0x806}, false}}) {
      auto decoded = decode_table(output, c.version, handle, 53);
      ASSERT_TRUE(decoded);
      const auto& back = std::get<TextStyleRecord>(*decoded);
      EXPECT_EQ(back.backwards, backwards) << back.name;
      EXPECT_EQ(back.upside_down, !backwards) << back.name;
    }

    // The VX record and its control go together: AC1014 and AC1015 have both and the later
    // releases neither, even though the document holds them. Looking up the offset of an absent
    // record would fail the test, hence has_record.
    EXPECT_EQ(has_record(output, 0x803), c.vx_written);
    EXPECT_EQ(has_record(output, vx_control), c.vx_written);
    if (c.vx_written) {
      auto decoded_vx = decode_table(output, c.version, 0x803, 71);
      ASSERT_TRUE(decoded_vx);
      const auto& back = std::get<VxRecord>(*decoded_vx);
      EXPECT_TRUE(back.referenced);
      EXPECT_TRUE(back.dwg_flag_1);
      EXPECT_TRUE(back.dwg_flag_2);
      EXPECT_EQ(back.viewport_entity, 0x804u);
    }
  }
}

// Long runs of simple entities of AC1018+ blocks are encoded in parallel
// chunks; the bytes do not depend on the number of threads, and an INSERT in
// the run is written on its own.
TEST(ObjectWriterEntityLoop, ParallelChunksGiveTheSameBytesAtAnyThreadCount) {
  CadDocument document = table_document(DwgVersion::AC1018);
  for (int i = 0; i < 3000; ++i) {
    // One INSERT in the middle breaks the run of lines in two. It takes the place of a line, so
    // 2999 lines remain out of 3000 entities.
    if (i == 1500) {
      Insert insert;
      insert.block_name = "*Model_Space";
      ASSERT_TRUE(document.add_entity(CadEntity(insert)).ok());
      continue;
    }
    Line line;
    line.start = {static_cast<double>(i), 0.0, 0.0};
    line.end = {static_cast<double>(i), 1.0, 0.0};
    ASSERT_TRUE(document.add_entity(CadEntity(line)).ok());
  }
  auto write_with = [&](int threads) {
    // An arena limits how many threads TBB uses for work started inside execute. With 1 the
    // calling thread does everything, which gives the serial result to compare with. execute
    // returns after the lambda has finished, so filling output by reference is complete before the
    // return.
    oneapi::tbb::task_arena arena(threads);
    ObjectWriterOutput output;
    arena.execute([&] { output = write_objects(document); });
    return output;
  };
  const ObjectWriterOutput one = write_with(1);
  const ObjectWriterOutput eight = write_with(8);
  // Both parts are compared: equal bytes with different offsets would still give a file whose
  // handles point to the wrong records.
  EXPECT_EQ(one.object_data, eight.object_data);
  EXPECT_EQ(one.handle_offsets, eight.handle_offsets);

  // Equal output at both thread counts could still be equally wrong, so the document is also read
  // back in full: no record may be skipped and every line must be found in the model space.
  const ReadBack back = write_and_read_back(document, DwgVersion::AC1018);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  const BlockRecord* model = back.document.block_records.get("*Model_Space");
  ASSERT_NE(model, nullptr);
  std::size_t lines = 0;
  for (std::uint64_t handle : model->entity_handles) {
    // The lookup gives null for a handle without an entity, so the pointer is tested before the
    // type is asked for.
    if (const CadEntity* entity = back.document.entity(handle); entity && entity->is<Line>()) ++lines;
  }
  EXPECT_EQ(lines, 2999u);
}

}  // namespace
}  // namespace kestrand
