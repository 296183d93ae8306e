// The LAYER, STYLE, LTYPE, UCS, VX, BLOCK_HEADER, VPORT and DIMSTYLE table record readers:
// which bit lands in which field, and what each release reads.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "io/dwg/objects/object_record_builder.h"
#include "io/dwg/table_record_readers.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// The R13 to R2004 entry prefix: the 64 flag, the external-reference index
// and the dependency bit.
void write_prefix(RecordBuilder& b, bool flag64, std::int16_t xref_index, bool dependent) {
  b.main.write_bit(flag64);
  b.main.write_bit_short(xref_index);
  b.main.write_bit(dependent);
}

struct DashText {
  std::int16_t offset;
  const char* text;
};

// Reads an LTYPE record of text dashes at the given offsets over `area`, the
// record's text area, and checks each dash's text. R2007 and later records
// have no 64 flag or dependency bit before the name's index.
void expect_dash_texts(DwgVersion version, std::span<const DashText> dashes, std::span<const std::uint8_t> area) {
  RecordBuilder b(version);
  b.write_text("TEXTS");
  if (b.version_class() >= 4) b.main.write_bit_short(0);
  else write_prefix(b, false, 0, false);
  b.write_text("");
  b.main.write_bit_double(1.0);
  b.main.write_raw_char('A');
  b.main.write_raw_char(static_cast<std::uint8_t>(dashes.size()));
  for (const auto& dash : dashes) {
    b.main.write_bit_double(1.0);
    b.main.write_bit_short(dash.offset);
    b.main.write_raw_double(0.0);
    b.main.write_raw_double(0.0);
    b.main.write_bit_double(1.0);
    b.main.write_bit_double(0.0);
    b.main.write_bit_short(2);
  }
  for (const std::uint8_t byte : area) b.main.write_raw_char(byte);
  b.write_handle(0);
  for (std::size_t i = 0; i < dashes.size(); ++i) b.write_handle(0x30);
  MergedReader r = b.reader();
  const auto record = read_table_record(57, r, b.version_class(), b.version());
  ASSERT_TRUE(record.has_value());
  const LineTypeRecord& type = std::get<LineTypeRecord>(*record);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
  ASSERT_EQ(type.elements.size(), dashes.size());
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    SCOPED_TRACE(dashes[i].offset);
    const auto* text = std::get_if<std::string>(&type.elements[i].shape_or_text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, dashes[i].text);
  }
}

TEST(TableRecordReaders, VxRecordsKeepTheirFlagsApart) {
  const struct {
    bool flag64;
    std::int16_t xref_index;
    bool dependent;
    bool on;
  } cases[] = {
      {true, 0, false, true}, {false, 256, true, false}, {true, 3, false, false}, {false, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flag64 << c.xref_index << c.dependent << c.on);
    RecordBuilder b(DwgVersion::AC1015);
    b.write_text("VX1");
    write_prefix(b, c.flag64, c.xref_index, c.dependent);
    b.main.write_bit(c.on);
    b.write_handle(0);
    b.write_handle(0x2A, 4);
    b.write_handle(0x2B);
    MergedReader r = b.reader();
    const auto record = read_table_record(71, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const VxRecord& vx = std::get<VxRecord>(*record);
    EXPECT_EQ(vx.name, "VX1");
    EXPECT_EQ(vx.referenced, c.flag64);
    EXPECT_EQ(vx.dwg_flag_2, c.xref_index == 256);
    EXPECT_EQ(vx.xref_dependent, c.dependent);
    EXPECT_EQ(vx.dwg_flag_1, c.on);
    EXPECT_EQ(vx.dwg_short, 0);
    EXPECT_EQ(vx.viewport_entity, 0x2Au);
    EXPECT_EQ(vx.vx_link_handle, 0x2Bu);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// The shape-file bit comes before the vertical bit; a style depends on an
// external reference only when its dependency bit is set and it names the
// reference's block.
TEST(TableRecordReaders, TextStylesReadTheShapeFileBitFirstAndNeedAnXrefBlockToDepend) {
  const struct {
    DwgVersion version;
    bool dependent;
    std::uint64_t xref_block;
    bool shape_file;
    bool vertical;
    bool expect_dependent;
    std::uint8_t generation;  // 2 backwards, 4 upside down
    bool backwards;
    bool upside_down;
  } cases[] = {
      {DwgVersion::AC1015, true, 0x40, true, false, true, 2, true, false},
      {DwgVersion::AC1015, true, 0, false, true, false, 4, false, true},
      {DwgVersion::AC1018, false, 0x40, true, true, false, 6, true, true},
      {DwgVersion::AC1021, true, 0x40, false, false, true, 0, false, false},
      {DwgVersion::AC1024, true, 0, true, false, false, 4, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + (c.dependent ? " dependent" : "") +
                 (c.xref_block ? " with block" : ""));
    RecordBuilder b(c.version);
    b.write_text(c.shape_file ? "" : "Notes");
    if (b.version_class() >= 4) {
      b.main.write_bit_short(c.dependent ? 256 : 0);
    } else {
      write_prefix(b, false, 0, c.dependent);
    }
    b.main.write_bit(c.shape_file);
    b.main.write_bit(c.vertical);
    b.main.write_bit_double(0.0);
    b.main.write_bit_double(1.0);
    b.main.write_bit_double(0.0);
    b.main.write_raw_char(c.generation);
    b.main.write_bit_double(0.2);
    b.write_text(c.shape_file ? "es.shx" : "txt");
    b.write_text("");
    b.write_handle(c.xref_block);
    MergedReader r = b.reader();
    const auto record = read_table_record(53, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const TextStyleRecord& style = std::get<TextStyleRecord>(*record);
    EXPECT_EQ(style.shape_file, c.shape_file);
    EXPECT_EQ(style.vertical, c.vertical);
    EXPECT_EQ(style.backwards, c.backwards);
    EXPECT_EQ(style.upside_down, c.upside_down);
    EXPECT_EQ(style.xref_dependent, c.expect_dependent);
    EXPECT_EQ(style.xref_block_handle, c.xref_block);
    EXPECT_EQ(style.font_file, c.shape_file ? "es.shx" : "txt");
    EXPECT_DOUBLE_EQ(style.last_height, 0.2);
    // The record holds no TrueType data: the family stays empty, the flags 34.
    EXPECT_EQ(style.font_family, "");
    EXPECT_EQ(style.font_flags, 34);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// The layer's off bit: the second of four bits for R13/R14, bit 1 of the
// values word from R2000, beside the other flags it shares the word with.
TEST(TableRecordReaders, LayersKeepTheirOffBitBesideTheOtherFlags) {
  const struct {
    DwgVersion version;
    std::uint16_t flags;  // frozen 1, off 2, frozen in new viewports 4, locked 8, plotted 16
    bool off;
    bool frozen;
    bool locked;
    bool plot;
  } cases[] = {
      {DwgVersion::AC1012, 2, true, false, false, true},
      {DwgVersion::AC1014, 1 | 8, false, true, true, true},
      {DwgVersion::AC1014, 2 | 4, true, false, false, true},
      {DwgVersion::AC1015, 2 | 16, true, false, false, true},
      {DwgVersion::AC1015, 1 | 16, false, true, false, true},
      {DwgVersion::AC1018, 2 | 8, true, false, true, false},
      {DwgVersion::AC1021, 2 | 16, true, false, false, true},
      {DwgVersion::AC1027, 16, false, false, false, true},
      {DwgVersion::AC1032, 2, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + " flags " + std::to_string(c.flags));
    RecordBuilder b(c.version);
    b.write_text("Hidden");
    if (b.version_class() >= 4) {
      b.main.write_bit_short(0);
    } else {
      write_prefix(b, false, 0, false);
    }
    if (b.version_class() == 1) {
      for (std::uint16_t bit : {1, 2, 4, 8}) b.main.write_bit((c.flags & bit) != 0);
    } else {
      b.main.write_bit_short(static_cast<std::int16_t>(c.flags | (5 << 5)));
    }
    if (version_at_least(c.version, DwgVersion::AC1018)) {
      b.main.write_bit_short(0);
      b.main.write_bit_long(static_cast<std::int32_t>(0xC3000003u));
      b.main.write_raw_char(0);
    } else {
      b.main.write_bit_short(3);
    }
    b.write_handle(0);
    if (b.version_class() >= 2) b.write_handle(0x0F);
    if (b.version_class() >= 4) b.write_handle(0);
    b.write_handle(0x16);
    if (version_at_least(c.version, DwgVersion::AC1027)) b.write_handle(0);
    MergedReader r = b.reader();
    const auto record = read_table_record(51, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const LayerRecord& layer = std::get<DwgLayerRecord>(*record).record;
    EXPECT_EQ(layer.name, "Hidden");
    EXPECT_EQ(layer.off, c.off);
    EXPECT_EQ(layer.frozen, c.frozen);
    EXPECT_EQ(layer.frozen_in_new_viewports, (c.flags & 4) != 0);
    EXPECT_EQ(layer.locked, c.locked);
    EXPECT_EQ(layer.plot, c.plot);
    EXPECT_EQ(layer.color, CadColor::index(3));
    EXPECT_EQ(layer.line_type, "22");
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// The line weight of an R2000+ layer comes from bits 5 to 9 of its values
// word, whichever bit-short code stores the word: 256 (code 3, or code 0 with
// the same bits) is index 8, 0.30 mm, with every flag clear.
TEST(TableRecordReaders, LayerLineWeightsFollowTheIndexBitsOfTheValuesWord) {
  const struct {
    std::uint8_t code;   // bit-short code of the values word
    std::uint16_t word;  // its payload (codes 0 and 1)
    bool off;
    bool plot;
    LineWeight weight;
  } cases[] = {
      {2, 0, false, false, LineWeight::of(0)},
      {3, 0, false, false, LineWeight::of(30)},
      {0, 0x0100, false, false, LineWeight::of(30)},
      {1, 0xF0, false, true, LineWeight::of(25)},
      {1, 0xB2, true, true, LineWeight::of(18)},
      {0, 0x0392, true, true, LineWeight::by_layer()},
      {0, 0x03A0, false, false, LineWeight::by_layer()},
      {0, 0x03C0, false, false, LineWeight::by_block()},
      {0, 0x03F0, false, true, LineWeight::by_default()},
      {0, 0x02E0, false, false, LineWeight::of(211)},
      {0, 0x0300, false, false, LineWeight::by_default()},
      {0, 0x0360, false, false, LineWeight::by_default()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " word " + std::to_string(c.word));
    RecordBuilder b(DwgVersion::AC1015);
    b.write_text("Walls");
    write_prefix(b, false, 0, false);
    b.main.write_2bits(c.code);
    if (c.code == 0) b.main.write_raw_short(static_cast<std::int16_t>(c.word));
    if (c.code == 1) b.main.write_raw_char(static_cast<std::uint8_t>(c.word));
    b.main.write_bit_short(3);  // colour
    b.write_handle(0);
    b.write_handle(0x0F);
    b.write_handle(0x16);
    MergedReader r = b.reader();
    const auto record = read_table_record(51, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const LayerRecord& layer = std::get<DwgLayerRecord>(*record).record;
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(layer.line_weight, c.weight);
    EXPECT_EQ(layer.off, c.off);
    EXPECT_EQ(layer.plot, c.plot);
    EXPECT_FALSE(layer.frozen);
    EXPECT_FALSE(layer.locked);
    EXPECT_EQ(layer.color, CadColor::index(3));
    EXPECT_EQ(layer.line_type, "22");
  }
}

// From R2007 a layer's single entry word makes it dependent only when it is
// 256 exactly; an R13/R14 layer plots with the default line weight whatever
// its four bits say.
TEST(TableRecordReaders, LayerEntryWordAndR14Defaults) {
  const struct {
    DwgVersion version;
    std::int16_t entry;  // the R2007 entry word; unused before
    bool dependent;
  } cases[] = {
      {DwgVersion::AC1021, 256, true},
      {DwgVersion::AC1021, 257, false},
      {DwgVersion::AC1024, 0, false},
      {DwgVersion::AC1014, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + " entry " + std::to_string(c.entry));
    RecordBuilder b(c.version);
    b.write_text("Xref|Walls");
    if (b.version_class() >= 4) {
      b.main.write_bit_short(c.entry);
    } else {
      write_prefix(b, false, 0, false);
    }
    if (b.version_class() == 1) {
      for (int i = 0; i < 4; ++i) b.main.write_bit(false);
    } else {
      b.main.write_bit_short(16);
    }
    if (version_at_least(c.version, DwgVersion::AC1018)) {
      b.main.write_bit_short(0);
      b.main.write_bit_long(static_cast<std::int32_t>(0xC3000003u));
      b.main.write_raw_char(0);
    } else {
      b.main.write_bit_short(3);
    }
    b.write_handle(0);
    if (b.version_class() >= 2) b.write_handle(0x0F);
    if (b.version_class() >= 4) b.write_handle(0);
    b.write_handle(0x16);
    MergedReader r = b.reader();
    const auto record = read_table_record(51, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const LayerRecord& layer = std::get<DwgLayerRecord>(*record).record;
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(layer.xref_dependent, c.dependent);
    EXPECT_TRUE(layer.plot);
    // R13/R14 store no line weight: Default, not an explicit 0.00 mm.
    EXPECT_EQ(layer.line_weight, b.version_class() == 1 ? LineWeight::by_default() : LineWeight::of(0));
    EXPECT_EQ(layer.line_type, "22");
  }
}

// A layer records which of its optional handles it holds: R13/R14 layers
// have neither a plot style nor a material, R2000 to R2004 layers a plot
// style, R2007 and later both. Each handle lands in its own field, even when
// it is 0.
TEST(TableRecordReaders, LayersRecordWhichOptionalHandlesTheyHold) {
  const struct {
    DwgVersion version;
    std::uint64_t plot_style;
    bool has_plot_style;
    bool has_material;
  } cases[] = {
      {DwgVersion::AC1014, 0x0F, false, false}, {DwgVersion::AC1015, 0x0F, true, false},
      {DwgVersion::AC1018, 0, true, false},     {DwgVersion::AC1021, 0x0F, true, true},
      {DwgVersion::AC1024, 0x0F, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version));
    RecordBuilder b(c.version);
    b.write_text("Walls");
    if (b.version_class() >= 4) {
      b.main.write_bit_short(0);
    } else {
      write_prefix(b, false, 0, false);
    }
    if (b.version_class() == 1) {
      for (int i = 0; i < 4; ++i) b.main.write_bit(false);
    } else {
      b.main.write_bit_short(16);
    }
    b.main.write_color_by_version(CadColor::index(3));
    b.write_handle(0x0A);
    if (c.has_plot_style) b.write_handle(c.plot_style);
    if (c.has_material) b.write_handle(0x21);
    b.write_handle(0x16);
    MergedReader r = b.reader();
    const auto record = read_table_record(51, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const DwgLayerRecord& read = std::get<DwgLayerRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(read.has_plot_style, c.has_plot_style);
    EXPECT_EQ(read.plot_style_handle_present, c.has_plot_style);
    EXPECT_EQ(read.material_handle_present, c.has_material);
    EXPECT_EQ(read.record.xref_block_handle, 0x0Au);
    EXPECT_EQ(read.record.plot_style_handle, c.has_plot_style ? c.plot_style : 0u);
    EXPECT_EQ(read.record.material_handle, c.has_material ? 0x21u : 0u);
    EXPECT_EQ(read.record.line_type, "22");
  }
}

// AC1027 and later layers end with one more handle after the line type, kept
// beside the document's layer (present even when 0); an AC1024 layer reads
// four handles and leaves a fifth one unread.
TEST(TableRecordReaders, LayersFromAc1027KeepTheirFifthHandle) {
  const struct {
    DwgVersion version;
    std::uint64_t fifth;
    std::optional<std::uint64_t> extra;
  } cases[] = {
      {DwgVersion::AC1024, 0x55, std::nullopt},
      {DwgVersion::AC1027, 0x55, 0x55},
      {DwgVersion::AC1027, 0, 0},
      {DwgVersion::AC1032, 0x1234, 0x1234},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + " fifth " + std::to_string(c.fifth));
    RecordBuilder b(c.version);
    b.write_text("Walls");
    b.main.write_bit_short(0);
    b.main.write_bit_short(16);
    b.main.write_bit_short(0);
    b.main.write_bit_long(static_cast<std::int32_t>(0xC3000003u));
    b.main.write_raw_char(0);
    b.write_handle(0);
    b.write_handle(0x0F);
    b.write_handle(0x21);
    b.write_handle(0x16);
    b.write_handle(c.fifth);
    MergedReader r = b.reader();
    const std::uint64_t all_handle_bits = r.handle_bits_remaining();
    const auto record = read_table_record(51, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const DwgLayerRecord& layer = std::get<DwgLayerRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(layer.extra_handle, c.extra);
    EXPECT_EQ(layer.record.material_handle, 0x21u);
    EXPECT_EQ(layer.record.line_type, "22");
    EXPECT_EQ(table_record_name(*record), "Walls");
    // The fifth handle is the last thing read, or not read at all.
    if (c.extra) {
      EXPECT_LT(r.handle_bits_remaining(), 8u);
    } else {
      EXPECT_GT(r.handle_bits_remaining(), 8u);
      EXPECT_LT(r.handle_bits_remaining(), all_handle_bits);
    }
  }
}

// An APPID record keeps none of its entry flags; its flags byte and its first
// handle (the external reference's block) are kept beside the document's
// record, which holds only the name.
TEST(TableRecordReaders, ApplicationIdsKeepTheirFlagsByteAndFirstHandle) {
  const struct {
    DwgVersion version;
    std::uint8_t flags;
    std::uint64_t xref_block;
  } cases[] = {
      {DwgVersion::AC1014, 0x00, 0},
      {DwgVersion::AC1015, 0x2A, 0x4D},
      {DwgVersion::AC1018, 0xFF, 0x1F2},
      {DwgVersion::AC1021, 0x81, 0x4D},
      {DwgVersion::AC1032, 0x01, 0x7000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + " flags " + std::to_string(c.flags));
    RecordBuilder b(c.version);
    b.write_text("AcadAnnotative");
    if (b.version_class() >= 4) {
      b.main.write_bit_short(256);
    } else {
      write_prefix(b, true, 256, true);
    }
    b.main.write_raw_char(c.flags);
    b.write_handle(c.xref_block);
    MergedReader r = b.reader();
    const auto record = read_table_record(67, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const DwgAppIdRecord& app = std::get<DwgAppIdRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(app.record, (AppIdRecord{"AcadAnnotative", 0}));
    EXPECT_EQ(app.flags, c.flags);
    EXPECT_EQ(app.xref_block_handle, c.xref_block);
    EXPECT_EQ(table_record_name(*record), "AcadAnnotative");
    EXPECT_LT(r.main_bits_remaining(), 8u);
  }
}

// The entry flags of a UCS record (VIEW, VPORT and DIMSTYLE records share
// them): up to R2004 the 64 flag, the external-reference index (256 for a
// resolved reference) and the dependency bit each have a field; from R2007
// one word of 256 says the record depends on a resolved reference.
TEST(TableRecordReaders, UcsEntryFlagsGiveReferencedResolvedAndDependent) {
  const struct {
    DwgVersion version;
    bool flag64;
    std::int16_t xref_index;
    bool dependent_bit;
    bool referenced;
    bool resolved;
    bool dependent;
  } cases[] = {
      {DwgVersion::AC1014, true, 0, false, true, false, false},
      {DwgVersion::AC1015, false, 256, true, false, true, true},
      {DwgVersion::AC1015, false, 256, false, false, true, false},
      {DwgVersion::AC1018, false, 0, true, false, false, true},
      {DwgVersion::AC1018, true, 3, false, true, false, false},
      {DwgVersion::AC1021, false, 256, false, false, true, true},
      {DwgVersion::AC1024, false, 0, false, false, false, false},
      {DwgVersion::AC1032, false, 256, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + " index " + std::to_string(c.xref_index));
    RecordBuilder b(c.version);
    b.write_text("Plan");
    if (b.version_class() >= 4) {
      b.main.write_bit_short(c.xref_index);
    } else {
      write_prefix(b, c.flag64, c.xref_index, c.dependent_bit);
    }
    b.main.write_bd_point(1.0, 2.0, 0.0);
    b.main.write_bd_point(1.0, 0.0, 0.0);
    b.main.write_bd_point(0.0, 1.0, 0.0);
    if (b.version_class() >= 2) {
      b.main.write_bit_double(0.0);
      b.main.write_bit_short(0);
      b.main.write_bit_short(0);
    }
    b.write_handle(0);
    if (b.version_class() >= 2) {
      b.write_handle(0);
      b.write_handle(0);
    }
    MergedReader r = b.reader();
    const auto record = read_table_record(63, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const UcsRecord& ucs = std::get<UcsRecord>(*record);
    EXPECT_EQ(ucs.name, "Plan");
    EXPECT_EQ(ucs.referenced, c.referenced);
    EXPECT_EQ(ucs.xref_resolved, c.resolved);
    EXPECT_EQ(ucs.xref_dependent, c.dependent);
    EXPECT_EQ(ucs.origin, (Point3{1.0, 2.0, 0.0}));
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// The UCS values of R2000 and later: elevation and the two orthographic
// values, and the base and named UCS handles after the xref block handle;
// R14 reads none of them.
TEST(TableRecordReaders, UcsRecordsReadTheirR2000ValuesByRelease) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    b.write_text("Plan");
    write_prefix(b, false, 0, false);
    b.main.write_bd_point(1.0, 2.0, 0.0);
    b.main.write_bd_point(1.0, 0.0, 0.0);
    b.main.write_bd_point(0.0, 1.0, 0.0);
    const bool r2000 = b.version_class() >= 2;
    if (r2000) {
      b.main.write_bit_double(7.5);
      b.main.write_bit_short(3);
      b.main.write_bit_short(4);
    }
    b.write_handle(0x21);
    if (r2000) {
      b.write_handle(0x22);
      b.write_handle(0x23);
    }
    MergedReader r = b.reader();
    const auto record = read_table_record(63, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const UcsRecord& ucs = std::get<UcsRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(ucs.elevation, r2000 ? 7.5 : 0.0);
    EXPECT_EQ(ucs.value_79, r2000 ? 3 : 0);
    EXPECT_EQ(ucs.orthographic_type, r2000 ? 4 : 0);
    EXPECT_EQ(ucs.xref_block_handle, 0x21u);
    EXPECT_EQ(ucs.base_ucs_handle, r2000 ? 0x22u : 0u);
    EXPECT_EQ(ucs.named_ucs_handle, r2000 ? 0x23u : 0u);
  }
}

// A VIEW reads its associated UCS (values and handles) only when the R2000
// bit says so; the lighting values, camera bit and extra handles come from
// R2007 on (the live section handle last) and keep their defaults before it.
TEST(TableRecordReaders, ViewRecordsReadTheirUcsAndLightingByRelease) {
  struct Case {
    DwgVersion version;
    bool has_ucs;
    bool clip_at_eye;  // the fourth view-mode bit
  };
  for (const Case& c : {Case{DwgVersion::AC1014, false, true}, Case{DwgVersion::AC1015, false, false},
                        Case{DwgVersion::AC1015, true, true}, Case{DwgVersion::AC1018, true, false},
                        Case{DwgVersion::AC1021, true, false}, Case{DwgVersion::AC1021, false, true}}) {
    SCOPED_TRACE(testing::version_name(c.version) + (c.has_ucs ? " with UCS" : ""));
    RecordBuilder b(c.version);
    const DwgVersionClass vc = b.version_class();
    b.write_text("Front");
    // Up to R2004 three entry values; from R2007 one word.
    if (vc <= 3) {
      write_prefix(b, false, 0, false);
    } else {
      b.main.write_bit_short(0);
    }
    b.main.write_bit_double(10.0);  // height
    b.main.write_bit_double(20.0);  // width
    b.main.write_2rd(3.0, 4.0);     // center
    b.main.write_bd_point(0, 0, 0);
    b.main.write_bd_point(0, -1, 0);
    b.main.write_bit_double(0.5);   // twist
    b.main.write_bit_double(35.0);  // lens
    b.main.write_bit_double(1.0);
    b.main.write_bit_double(2.0);
    for (const bool bit : {true, false, true, c.clip_at_eye}) b.main.write_bit(bit);
    if (vc >= 2) b.main.write_raw_char(2);  // render mode
    if (vc >= 4) {
      b.main.write_bit(false);                      // no default lights
      b.main.write_raw_char(2);                     // lighting type
      b.main.write_bit_double(0.25);                // brightness
      b.main.write_bit_double(0.75);                // contrast
      b.main.write_cmc_color(CadColor::index(30));  // ambient colour
    }
    b.main.write_bit(true);  // paper space
    if (vc >= 2) b.main.write_bit(c.has_ucs);
    if (c.has_ucs) {
      b.main.write_bd_point(5, 6, 7);
      b.main.write_bd_point(0, 1, 0);
      b.main.write_bd_point(-1, 0, 0);
      b.main.write_bit_double(8.0);
      b.main.write_bit_short(2);
    }
    if (vc >= 4) b.main.write_bit(true);  // camera plottable
    b.write_handle(0x31);                 // xref block
    if (vc >= 4) {
      b.write_handle(0x34);  // background
      b.write_handle(0x35);  // visual style
      b.write_handle(0x36);  // sun
    }
    if (c.has_ucs) {
      b.write_handle(0x32);
      b.write_handle(0x33);
    }
    if (vc >= 4) b.write_handle(0x37);  // live section
    MergedReader r = b.reader();
    const auto record = read_table_record(61, r, vc, b.version());
    ASSERT_TRUE(record.has_value());
    const ViewRecord& view = std::get<ViewRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(view.name, "Front");
    EXPECT_EQ(view.center, (Point3{3.0, 4.0, 0.0}));
    EXPECT_EQ(view.view_direction, (Point3{0.0, -1.0, 0.0}));
    EXPECT_EQ(view.twist, 0.5);
    EXPECT_EQ(view.back_clip, 2.0);
    EXPECT_TRUE(view.perspective);
    EXPECT_FALSE(view.front_clip_on);
    EXPECT_TRUE(view.back_clip_on);
    // The file's bit is set when the front clip is at the eye; the field (DXF
    // 71 bit 16) says it is not.
    EXPECT_EQ(view.front_clip_not_at_eye, !c.clip_at_eye);
    EXPECT_EQ(view.render_mode, vc >= 2 ? 2 : 0);
    EXPECT_TRUE(view.paper_space);
    EXPECT_EQ(view.ucs_associated, c.has_ucs);
    EXPECT_EQ(view.ucs_origin, c.has_ucs ? (Point3{5, 6, 7}) : (Point3{0, 0, 0}));
    EXPECT_EQ(view.ucs_x_axis, c.has_ucs ? (Point3{0, 1, 0}) : (Point3{1, 0, 0}));
    EXPECT_EQ(view.ucs_y_axis, c.has_ucs ? (Point3{-1, 0, 0}) : (Point3{0, 1, 0}));
    EXPECT_EQ(view.ucs_elevation, c.has_ucs ? 8.0 : 0.0);
    EXPECT_EQ(view.orthographic_type, c.has_ucs ? 2 : 0);
    EXPECT_EQ(view.xref_block_handle, 0x31u);
    EXPECT_EQ(view.base_ucs_handle, c.has_ucs ? 0x32u : 0u);
    EXPECT_EQ(view.named_ucs_handle, c.has_ucs ? 0x33u : 0u);
    // Before R2007 the lighting values keep their defaults.
    EXPECT_EQ(view.default_lighting_on, vc < 4);
    EXPECT_EQ(view.default_lighting_type, vc >= 4 ? 2 : 1);
    EXPECT_EQ(view.brightness, vc >= 4 ? 0.25 : 0.0);
    EXPECT_EQ(view.contrast, vc >= 4 ? 0.75 : 0.0);
    EXPECT_EQ(view.ambient_color, CadColor::index(vc >= 4 ? 30 : 250));
    EXPECT_EQ(view.camera_plottable, vc >= 4);
    EXPECT_EQ(view.background_handle, vc >= 4 ? 0x34u : 0u);
    EXPECT_EQ(view.visual_style_handle, vc >= 4 ? 0x35u : 0u);
    EXPECT_EQ(view.sun_handle, vc >= 4 ? 0x36u : 0u);
    EXPECT_EQ(view.live_section_handle, vc >= 4 ? 0x37u : 0u);
  }
}

// The entry prefix of the release: three values up to R2004, one word after.
void write_entry_prefix(RecordBuilder& b) {
  if (b.version_class() <= 3) {
    write_prefix(b, false, 0, false);
  } else {
    b.main.write_bit_short(0);
  }
}

// Which entity handles a block header lists by release: first and last up to
// R2000, the owned list from R2004, neither for an external reference; the
// insert handles number the non-zero insert-count bytes.
TEST(TableRecordReaders, BlockHeadersListTheirEntitiesByRelease) {
  struct Case {
    DwgVersion version;
    bool xref;
    bool first_and_last;
    bool owned;
    bool loaded;  // the loaded bit written from R2000 on
  };
  const Case cases[] = {
      {DwgVersion::AC1014, false, true, false, true}, {DwgVersion::AC1015, false, true, false, false},
      {DwgVersion::AC1015, true, false, false, true},  {DwgVersion::AC1018, false, false, true, true},
      {DwgVersion::AC1018, true, false, false, false}, {DwgVersion::AC1021, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + (c.xref ? " xref" : ""));
    RecordBuilder b(c.version);
    const DwgVersionClass vc = b.version_class();
    b.write_text("PART");
    write_entry_prefix(b);
    b.main.write_bit(false);   // anonymous
    b.main.write_bit(false);   // attributes
    b.main.write_bit(c.xref);  // external reference
    b.main.write_bit(false);   // overlaid
    if (vc >= 2) b.main.write_bit(c.loaded);
    if (c.owned) b.main.write_bit_long(2);
    b.main.write_bd_point(1, 2, 3);
    b.write_text(c.xref ? "parts.dwg" : "");
    if (vc >= 2) {
      for (std::uint8_t byte : {3, 1, 0}) b.main.write_raw_char(byte);
      b.write_text("A part");
      b.main.write_bit_long(0);  // no preview
    }
    if (vc >= 4) {
      b.main.write_bit_short(4);
      b.main.write_bit(false);  // not explodable
      b.main.write_raw_char(1);
    }
    b.write_handle(0);
    b.write_handle(0x30);  // BLOCK entity
    if (c.first_and_last) {
      b.write_handle(0x31, 4);
      b.write_handle(0x32, 4);
    }
    if (c.owned) {
      b.write_handle(0x31, 3);
      b.write_handle(0x32, 3);
    }
    b.write_handle(0x33);  // ENDBLK entity
    if (vc >= 2) {
      b.write_handle(0x40, 4);
      b.write_handle(0x41, 4);
      b.write_handle(0x50);  // layout
    }
    MergedReader r = b.reader();
    const auto record = read_table_record(49, r, vc, b.version());
    ASSERT_TRUE(record.has_value());
    const BlockHeaderRecord& header = std::get<BlockHeaderRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(header.record.name, "PART");
    EXPECT_EQ(header.record.block_entity, 0x30u);
    EXPECT_EQ(header.first_entity_handle.has_value(), c.first_and_last);
    EXPECT_EQ(header.last_entity_handle, c.first_and_last ? std::optional<std::uint64_t>(0x32) : std::nullopt);
    EXPECT_EQ(header.has_owned_count, c.owned);
    using Handles = std::vector<std::uint64_t>;
    EXPECT_EQ(header.owned_handles, c.owned ? Handles({0x31, 0x32}) : Handles());
    EXPECT_EQ(header.record.end_block_entity, 0x33u);
    EXPECT_EQ(header.record.insert_handles, vc >= 2 ? Handles({0x40, 0x41}) : Handles());
    EXPECT_EQ(header.insert_count_bytes, vc >= 2 ? std::vector<std::uint8_t>({3, 1}) : std::vector<std::uint8_t>());
    EXPECT_EQ(header.has_r2000_data, vc >= 2);
    EXPECT_EQ(header.has_r2007_data, vc >= 4);
    EXPECT_EQ(header.record.scalable, vc >= 4);
    EXPECT_EQ(header.record.description, vc >= 2 ? "A part" : "");
    // Kept as read; a release without the bit leaves it false.
    EXPECT_EQ(header.record.dwg_flag, vc >= 2 && c.loaded);
    // Without R2007 data: explodable, no insert units; without R2000 data: no
    // preview and no layout.
    EXPECT_EQ(header.record.explodable, vc < 4);
    EXPECT_EQ(header.record.insert_units, vc >= 4 ? 4u : 0u);
    EXPECT_EQ(header.record.layout, vc >= 2 ? 0x50u : 0u);
    EXPECT_TRUE(header.record.preview.empty());
  }
}

// A block header's preview bytes follow its size from R2000 on; an owned
// count the record cannot hold records the count error and reads no handles.
TEST(TableRecordReaders, BlockHeaderPreviewAndImpossibleOwnedCount) {
  for (const bool impossible : {false, true}) {
    SCOPED_TRACE(impossible ? "impossible owned count" : "one owned entity");
    RecordBuilder b(DwgVersion::AC1018);
    b.write_text("LOGO");
    write_entry_prefix(b);
    for (int i = 0; i < 4; ++i) b.main.write_bit(false);  // anonymous, attributes, xref, overlaid
    b.main.write_bit(true);                               // loaded
    b.main.write_bit_long(impossible ? 1000000 : 1);
    b.main.write_bd_point(0, 0, 0);
    b.write_text("");
    b.main.write_raw_char(0);  // no insert-count bytes
    b.write_text("");
    b.main.write_bit_long(3);
    for (std::uint8_t byte : {0x11, 0x22, 0x33}) b.main.write_raw_char(byte);
    b.write_handle(0);
    b.write_handle(0x30);
    b.write_handle(0x31, 3);
    b.write_handle(0x33);
    b.write_handle(0x50);
    MergedReader r = b.reader();
    const auto record = read_table_record(49, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const BlockHeaderRecord& header = std::get<BlockHeaderRecord>(*record);
    EXPECT_TRUE(header.has_owned_count);
    if (impossible) {
      const std::string error = r.main().first_error_message();
      EXPECT_EQ(error.rfind("Invalid DWG array count 1000000: ", 0), 0u) << error;
      EXPECT_TRUE(header.owned_handles.empty());
      continue;
    }
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(header.preview_size, 3);
    EXPECT_EQ(header.record.preview, (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(header.owned_handles, std::vector<std::uint64_t>{0x31});
    EXPECT_EQ(header.record.end_block_entity, 0x33u);
    EXPECT_EQ(header.record.layout, 0x50u);
  }
}

// A line type dash is plain only when it names no style handle, no shape
// number and neither the text nor the shape bit; the absolute-rotation bit
// alone keeps it plain. A plain dash keeps only its length.
TEST(TableRecordReaders, LineTypeDashesArePlainOnlyWithoutStyleShapeOrFormBits) {
  struct Dash {
    std::int16_t number;
    std::uint16_t flags;
    std::uint64_t style;
  };
  const Dash dashes[] = {
      {0, 0, 0},      // plain
      {0, 1, 0},      // absolute rotation alone: plain
      {0, 0, 0x30},   // a style handle: shape 0
      {7, 0, 0},      // a shape number: shape 7
      {9, 1, 0x31},   // shape 9 with absolute rotation
      {0, 4, 0},      // the shape bit with nothing else: shape 0
      {10, 2, 0x32},  // text at offset 10 of the text area
  };
  constexpr std::size_t kPlainCount = 2;
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1024}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    b.write_text("DASHES");
    if (b.version_class() >= 4) {
      b.main.write_bit_short(0);
    } else {
      write_prefix(b, false, 0, false);
    }
    b.write_text("mixed");
    b.main.write_bit_double(4.0);
    b.main.write_raw_char('A');
    b.main.write_raw_char(static_cast<std::uint8_t>(std::size(dashes)));
    for (std::size_t i = 0; i < std::size(dashes); ++i) {
      b.main.write_bit_double(0.5 + static_cast<double>(i));
      b.main.write_bit_short(dashes[i].number);
      b.main.write_raw_double(0.25);
      b.main.write_raw_double(-0.75);
      b.main.write_bit_double(2.0);
      b.main.write_bit_double(0.5);
      b.main.write_bit_short(static_cast<std::int16_t>(dashes[i].flags));
    }
    // The text area: 256 single bytes up to R2004, 512 bytes of UTF-16 later.
    const std::size_t area_size = b.version_class() <= 3 ? 256 : 512;
    for (std::size_t at = 0; at < area_size; ++at) b.main.write_raw_char(at == 10 ? 'X' : 0);
    b.write_handle(0);
    for (const Dash& dash : dashes) b.write_handle(dash.style);
    MergedReader r = b.reader();
    const auto record = read_table_record(57, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const LineTypeRecord& type = std::get<LineTypeRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    ASSERT_EQ(type.elements.size(), std::size(dashes));
    for (std::size_t i = 0; i < std::size(dashes); ++i) {
      SCOPED_TRACE(i);
      LineTypeElement expected;
      expected.length = 0.5 + static_cast<double>(i);
      if (i >= kPlainCount) {
        expected.style_handle = dashes[i].style;
        expected.offset_x = 0.25;
        expected.offset_y = -0.75;
        expected.scale = 2.0;
        expected.rotation = 0.5;
        expected.absolute_rotation = (dashes[i].flags & 1) != 0;
        expected.raw_flags = static_cast<std::uint8_t>(dashes[i].flags);
        if (dashes[i].flags & 2) {
          expected.shape_or_text = std::string("X");
        } else {
          expected.shape_or_text = LineTypeElement::Shape{dashes[i].number};
        }
      }
      const LineTypeElement& read = type.elements[i];
      EXPECT_EQ(read, expected) << "form " << read.shape_or_text.index() << ", style " << read.style_handle
                                << ", flags " << int(read.raw_flags) << ", scale " << read.scale;
    }
  }
}

// Up to R2004 a dash's text is in the drawing's code page, escapes resolved,
// from its byte offset (at most 255) to the first 0 byte of the 256-byte area.
TEST(TableRecordReaders, LineTypeDashTextsUpToR2004AreCodePageText) {
  const DashText dashes[] = {
      {0, "Caf\xC3\xA9"},  // 0xE9 in the Windows-1252 page
      {10, "90\xC2\xB0"},  // a \U+ escape
      {300, "\xC3\xBF"},   // beyond the area: its last byte
  };
  std::array<std::uint8_t, 256> area{};
  const auto put = [&area](std::size_t at, std::string_view bytes) {
    for (const char c : bytes) area[at++] = static_cast<std::uint8_t>(c);
  };
  put(0, "Caf\xE9");
  put(10, "90\\U+00B0");
  area[255] = 0xFF;
  expect_dash_texts(DwgVersion::AC1018, dashes, area);
}

// From R2007 a dash's text is UTF-16 at its byte offset in the 512-byte area:
// a surrogate pair gives one character, an offset near the end gives at most
// the units left, an offset past 510 gives no text.
TEST(TableRecordReaders, LineTypeDashTextsAreUtf16FromTheirOffset) {
  const DashText dashes[] = {
      {0, "A\xF0\x9F\x98\x80" "B"},  // 'A', U+1F600 as a surrogate pair, 'B'
      {20, "\xEF\xBF\xBD"},        // an unpaired high surrogate
      {508, "yz"},                 // the last two units of the area
      {512, ""},                   // beyond the area
  };
  std::array<std::uint8_t, 512> area{};
  const auto put = [&area](std::size_t at, char16_t unit) {
    area[at] = static_cast<std::uint8_t>(unit & 0xFF);
    area[at + 1] = static_cast<std::uint8_t>(unit >> 8);
  };
  put(0, u'A');
  put(2, 0xD83D);
  put(4, 0xDE00);
  put(6, u'B');
  put(20, 0xD83D);
  put(22, u'\0');
  put(508, u'y');
  put(510, u'z');
  expect_dash_texts(DwgVersion::AC1021, dashes, area);
}

// A line type keeps its dependency bit (up to R2004 the last entry flag, from
// R2007 an entry word of 256 exactly) as bit 16 of its flags. Up to R2004 the
// 256-byte text area follows the dashes even when there are none; from R2007
// a record without a text dash has no area.
TEST(TableRecordReaders, LineTypesKeepTheirDependencyBitAndTheirTextArea) {
  const struct {
    DwgVersion version;
    std::int16_t xref_index;  // the R2007 entry word, or the R2004 index
    bool dependent_bit;       // up to R2004
    std::uint8_t flags;
  } cases[] = {
      {DwgVersion::AC1018, 0, true, 16},   {DwgVersion::AC1018, 256, false, 0}, {DwgVersion::AC1014, 0, true, 16},
      {DwgVersion::AC1021, 256, false, 16}, {DwgVersion::AC1021, 257, false, 0}, {DwgVersion::AC1024, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + " index " + std::to_string(c.xref_index));
    RecordBuilder b(c.version);
    b.write_text("XREF|DASHED");
    if (b.version_class() >= 4) {
      b.main.write_bit_short(c.xref_index);
    } else {
      write_prefix(b, false, c.xref_index, c.dependent_bit);
    }
    b.write_text("");
    b.main.write_bit_double(0.0);
    b.main.write_raw_char('A');
    b.main.write_raw_char(0);
    if (b.version_class() <= 3) {
      for (int i = 0; i < 256; ++i) b.main.write_raw_char(0);
    }
    b.write_handle(0x44);
    MergedReader r = b.reader();
    const auto record = read_table_record(57, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const LineTypeRecord& type = std::get<LineTypeRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(type.flags, c.flags);
    EXPECT_EQ(type.xref_block_handle, 0x44u);
    EXPECT_TRUE(type.elements.empty());
    EXPECT_LT(r.main_bits_remaining(), 8u);
  }
}

// The two control objects keep their entry count as read beside the list: a
// block control count the record cannot hold reads no handles, and a VX count
// with bit 15 set reads none either.
TEST(TableRecordReaders, ControlObjectsKeepTheirCountAsRead) {
  {
    RecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit_long(2);
    b.write_handle(0x50);
    b.write_handle(0x51);
    b.write_handle(0x1F);
    b.write_handle(0x20);
    MergedReader r = b.reader();
    const auto record = read_table_record(48, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const BlockControlRecord& control = std::get<BlockControlRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(control.count, 2);
    EXPECT_EQ(control.entry_handles, (std::vector<std::uint64_t>{0x50, 0x51}));
    EXPECT_EQ(control.model_space_handle, 0x1Fu);
    EXPECT_EQ(control.paper_space_handle, 0x20u);
  }
  {
    RecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit_long(1000000);
    b.write_handle(0x50);
    MergedReader r = b.reader();
    const auto record = read_table_record(48, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const BlockControlRecord& control = std::get<BlockControlRecord>(*record);
    EXPECT_EQ(control.count, 1000000);
    EXPECT_TRUE(control.entry_handles.empty());
    EXPECT_EQ(control.model_space_handle, 0x50u);
  }
  for (const auto& [count, entries] : {std::pair<std::uint16_t, std::size_t>{2, 2}, {0xFFFF, 0}, {0, 0}}) {
    SCOPED_TRACE(count);
    RecordBuilder b(DwgVersion::AC1015);
    b.main.write_bit_short(static_cast<std::int16_t>(count));
    b.write_handle(0x60);
    b.write_handle(0x61);
    MergedReader r = b.reader();
    const auto record = read_table_record(70, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const VxControlRecord& control = std::get<VxControlRecord>(*record);
    EXPECT_EQ(control.count, count);
    EXPECT_EQ(control.entry_handles.size(), entries);
  }
}

// A VPORT record reads one handle up to R14, three from R2000 and six from
// R2007; the grid flags and major lines are read from R2007 only.
TEST(TableRecordReaders, ViewportRecordsReadTheirHandlesByRelease) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    const DwgVersionClass vc = b.version_class();
    b.write_text("*ACTIVE");
    write_entry_prefix(b);
    b.main.write_bit_double(10.0);  // view height
    b.main.write_bit_double(15.0);  // aspect ratio times height
    b.main.write_2rd(1, 2);
    b.main.write_bd_point(0, 0, 0);
    b.main.write_bd_point(0, 0, 1);
    for (int i = 0; i < 4; ++i) b.main.write_bit_double(0.0);
    // Perspective, front clip, back clip, then the front clip at the eye.
    const bool clip_at_eye = version != DwgVersion::AC1015;
    for (const bool bit : {false, false, false, clip_at_eye}) b.main.write_bit(bit);
    if (vc >= 2) b.main.write_raw_char(0);
    if (vc >= 4) {
      b.main.write_bit(true);
      b.main.write_raw_char(1);
      b.main.write_bit_double(0.0);
      b.main.write_bit_double(0.0);
      b.main.write_cmc_color(CadColor::index(250));
    }
    b.main.write_2rd(0, 0);
    b.main.write_2rd(1, 1);
    b.main.write_bit(false);
    b.main.write_bit_short(100);
    b.main.write_bit(true);
    b.main.write_bit(true);
    b.main.write_bit(false);
    b.main.write_bit(true);  // grid on
    b.main.write_2rd(0.5, 0.5);
    b.main.write_bit(false);
    b.main.write_bit(false);
    b.main.write_bit_short(0);
    b.main.write_bit_double(0.0);
    b.main.write_2rd(0, 0);
    b.main.write_2rd(0.5, 0.5);
    if (vc >= 2) {
      b.main.write_bit(false);
      b.main.write_bit(true);
      b.main.write_bd_point(0, 0, 0);
      b.main.write_bd_point(1, 0, 0);
      b.main.write_bd_point(0, 1, 0);
      b.main.write_bit_double(0.0);
      b.main.write_bit_short(0);
    }
    if (vc >= 4) {
      b.main.write_bit_short(3);
      b.main.write_bit_short(7);
    }
    b.write_handle(0);
    if (vc >= 4) {
      b.write_handle(0x61);
      b.write_handle(0x62);
      b.write_handle(0x63);
    }
    if (vc >= 2) {
      b.write_handle(0x64);
      b.write_handle(0x65);
    }
    MergedReader r = b.reader();
    const auto record = read_table_record(65, r, vc, version);
    ASSERT_TRUE(record.has_value());
    const VPortRecord& vport = std::get<VPortRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(vport.name, "*ACTIVE");
    EXPECT_EQ(vport.aspect_ratio, 1.5);
    EXPECT_EQ(vport.front_clip_not_at_eye, !clip_at_eye);
    EXPECT_EQ(vport.named_ucs_handle, vc >= 2 ? 0x64u : 0u);
    EXPECT_EQ(vport.base_ucs_handle, vc >= 2 ? 0x65u : 0u);
    EXPECT_EQ(vport.sun_handle, vc >= 4 ? 0x63u : 0u);
    EXPECT_EQ(vport.major_grid_lines, vc >= 4 ? 7 : 5);
    EXPECT_EQ(vport.grid_beyond_limits, vc >= 4);
    EXPECT_TRUE(vport.adaptive_grid);
  }
}

// Every value of a viewport record distinct and away from its default, so
// that a value read into its neighbour's field, or not read, shows.
TEST(TableRecordReaders, ViewportRecordsReadEveryValueInItsPlace) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1021}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    const DwgVersionClass vc = b.version_class();
    b.write_text("*ACTIVE");
    write_entry_prefix(b);
    b.main.write_bit_double(12.5);
    b.main.write_bit_double(25.0);
    b.main.write_2rd(1, 2);
    b.main.write_bd_point(3, 4, 5);
    b.main.write_bd_point(0, 0.6, 0.8);
    for (const double v : {0.1, 35.0, 2.5, -3.5}) b.main.write_bit_double(v);
    for (const bool bit : {true, false, true, false}) b.main.write_bit(bit);
    if (vc >= 2) b.main.write_raw_char(3);
    if (vc >= 4) {
      b.main.write_bit(false);
      b.main.write_raw_char(2);
      b.main.write_bit_double(0.3);
      b.main.write_bit_double(0.4);
      b.main.write_cmc_color(CadColor::index(5));
    }
    b.main.write_2rd(0.1, 0.2);
    b.main.write_2rd(0.8, 0.9);
    b.main.write_bit(true);        // UCS follow
    b.main.write_bit_short(300);   // circle zoom
    b.main.write_bit(false);       // fast zoom
    b.main.write_bit(false);       // UCS icon on
    b.main.write_bit(true);        // UCS icon at origin
    b.main.write_bit(true);        // grid on
    b.main.write_2rd(2.5, 3.5);
    b.main.write_bit(true);        // snap on
    b.main.write_bit(false);       // snap style
    b.main.write_bit_short(2);
    b.main.write_bit_double(0.7);
    b.main.write_2rd(4.5, 5.5);
    b.main.write_2rd(0.25, 0.75);
    if (vc >= 2) {
      b.main.write_bit(true);      // auxiliary flag
      b.main.write_bit(false);     // UCS per viewport
      b.main.write_bd_point(6, 7, 8);
      b.main.write_bd_point(0.6, 0.8, 0);
      b.main.write_bd_point(-0.8, 0.6, 0);
      b.main.write_bit_double(1.25);
      b.main.write_bit_short(4);
    }
    if (vc >= 4) {
      b.main.write_bit_short(0xD);
      b.main.write_bit_short(9);
    }
    b.write_handle(0x60);
    if (vc >= 4) {
      for (const std::uint64_t h : {0x61, 0x62, 0x63}) b.write_handle(h);
    }
    if (vc >= 2) {
      b.write_handle(0x64);
      b.write_handle(0x65);
    }
    MergedReader r = b.reader();
    const auto record = read_table_record(65, r, vc, version);
    ASSERT_TRUE(record.has_value());
    const VPortRecord& v = std::get<VPortRecord>(*record);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(v.view_height, 12.5);
    EXPECT_EQ(v.aspect_ratio, 2.0);
    EXPECT_EQ(v.view_center, (Point2{1, 2}));
    EXPECT_EQ(v.view_target, (Point3{3, 4, 5}));
    EXPECT_EQ(v.view_direction, (Point3{0, 0.6, 0.8}));
    EXPECT_EQ(v.view_twist, 0.1);
    EXPECT_EQ(v.lens_length, 35.0);
    EXPECT_EQ(v.front_clip, 2.5);
    EXPECT_EQ(v.back_clip, -3.5);
    EXPECT_TRUE(v.perspective);
    EXPECT_FALSE(v.front_clip_on);
    EXPECT_TRUE(v.back_clip_on);
    EXPECT_TRUE(v.front_clip_not_at_eye);
    EXPECT_EQ(v.render_mode, vc >= 2 ? 3 : 0);
    EXPECT_EQ(v.default_lighting_on, vc < 4);
    EXPECT_EQ(v.default_lighting_type, vc >= 4 ? 2 : 1);
    EXPECT_EQ(v.brightness, vc >= 4 ? 0.3 : 0.0);
    EXPECT_EQ(v.contrast, vc >= 4 ? 0.4 : 0.0);
    EXPECT_EQ(v.ambient_color, CadColor::index(vc >= 4 ? 5 : 250));
    EXPECT_EQ(v.lower_left, (Point2{0.1, 0.2}));
    EXPECT_EQ(v.upper_right, (Point2{0.8, 0.9}));
    EXPECT_TRUE(v.ucs_follow);
    EXPECT_EQ(v.circle_zoom_percent, 300);
    EXPECT_FALSE(v.fast_zoom);
    EXPECT_FALSE(v.ucs_icon_on);
    EXPECT_TRUE(v.ucs_icon_at_origin);
    EXPECT_TRUE(v.grid_on);
    EXPECT_EQ(v.grid_spacing, (Point2{2.5, 3.5}));
    EXPECT_TRUE(v.snap_on);
    EXPECT_FALSE(v.snap_style);
    EXPECT_EQ(v.snap_isopair, 2);
    EXPECT_EQ(v.snap_rotation, 0.7);
    EXPECT_EQ(v.snap_base, (Point2{4.5, 5.5}));
    EXPECT_EQ(v.snap_spacing, (Point2{0.25, 0.75}));
    EXPECT_EQ(v.aux_flag, vc >= 2);
    EXPECT_EQ(v.ucs_per_viewport, vc < 2);
    EXPECT_EQ(v.ucs_origin, vc >= 2 ? Point3(6, 7, 8) : Point3());
    EXPECT_EQ(v.ucs_x_axis, vc >= 2 ? Point3(0.6, 0.8, 0) : Point3(1, 0, 0));
    EXPECT_EQ(v.ucs_y_axis, vc >= 2 ? Point3(-0.8, 0.6, 0) : Point3(0, 1, 0));
    EXPECT_EQ(v.elevation, vc >= 2 ? 1.25 : 0.0);
    EXPECT_EQ(v.orthographic_type, vc >= 2 ? 4 : 0);
    EXPECT_EQ(v.grid_beyond_limits, vc >= 4);
    EXPECT_EQ(v.adaptive_grid, vc < 4);
    EXPECT_EQ(v.grid_subdivision, vc >= 4);
    EXPECT_EQ(v.grid_follows_dynamic_ucs, vc >= 4);
    EXPECT_EQ(v.major_grid_lines, vc >= 4 ? 9 : 5);
    EXPECT_EQ(v.xref_block_handle, 0x60u);
    EXPECT_EQ(v.background_handle, vc >= 4 ? 0x61u : 0u);
    EXPECT_EQ(v.visual_style_handle, vc >= 4 ? 0x62u : 0u);
    EXPECT_EQ(v.sun_handle, vc >= 4 ? 0x63u : 0u);
    EXPECT_EQ(v.named_ucs_handle, vc >= 2 ? 0x64u : 0u);
    EXPECT_EQ(v.base_ucs_handle, vc >= 2 ? 0x65u : 0u);
  }
}

// A DIMSTYLE body for AC1018 or AC1021 with the given colours (DIMCLRD,
// DIMCLRE, DIMCLRT, then DIMTFILLCLR, which AC1021 adds) and text style
// handle 0x11; every other variable is zero.
void write_colored_dim_style(RecordBuilder& b, const std::array<CadColor, 4>& colors) {
  const DwgVersionClass vc = b.version_class();
  b.write_text("Notes");
  write_entry_prefix(b);
  b.write_text("");  // DIMPOST
  b.write_text("");  // DIMAPOST
  for (int i = 0; i < 9; ++i) b.main.write_bit_double(0.5);
  if (vc >= 4) {
    b.main.write_bit_double(1.0);  // DIMFXL
    b.main.write_bit_double(0.5);  // DIMJOGANG
    b.main.write_bit_short(1);     // DIMTFILL
    b.main.write_cmc_color(colors[3]);
  }
  for (int i = 0; i < 6; ++i) b.main.write_bit(false);
  for (int i = 0; i < (vc >= 4 ? 4 : 3); ++i) b.main.write_bit_short(0);
  for (int i = 0; i < 9; ++i) b.main.write_bit_double(0.25);
  b.main.write_bit(false);     // DIMALT
  b.main.write_bit_short(2);   // DIMALTD
  for (int i = 0; i < 4; ++i) b.main.write_bit(false);
  for (int i = 0; i < 3; ++i) b.main.write_cmc_color(colors[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 11; ++i) b.main.write_bit_short(0);
  b.main.write_bit(false);  // DIMSD1
  b.main.write_bit(false);  // DIMSD2
  for (int i = 0; i < 4; ++i) b.main.write_bit_short(0);
  b.main.write_bit(false);     // DIMUPT
  b.main.write_bit_short(3);   // DIMATFIT
  if (vc >= 4) b.main.write_bit(false);  // DIMFXLON
  b.main.write_bit_short(-2);  // DIMLWD
  b.main.write_bit_short(-2);  // DIMLWE
  b.main.write_bit(false);
  b.write_handle(0);
  b.write_handle(0x11);  // DIMTXSTY
  for (int i = 0; i < 4; ++i) b.write_handle(0);
  if (vc >= 4) {
    for (int i = 0; i < 3; ++i) b.write_handle(0);
  }
}

// Each colour variable of a dimension style becomes a colour number; a true
// colour gives the nearest colour index and keeps its RGB value beside it.
TEST(TableRecordReaders, DimStyleTrueColoursKeepTheirRgbBesideTheNumber) {
  using Rgb = std::optional<std::uint32_t>;
  const struct {
    DwgVersion version;
    std::array<CadColor, 4> colors;
    std::array<std::int16_t, 4> numbers;
    std::array<Rgb, 4> rgb;
  } cases[] = {
      {DwgVersion::AC1018,
       {CadColor::index(5), CadColor::by_layer(), CadColor::rgb(255, 0, 0), CadColor::rgb(1, 2, 3)},
       {5, 256, 1, 0},
       {std::nullopt, std::nullopt, 0xFF0000u, std::nullopt}},
      {DwgVersion::AC1021,
       {CadColor::rgb(0, 0, 255), CadColor::rgb(250, 2, 3), CadColor::by_block(), CadColor::rgb(0, 255, 0)},
       {5, 1, 0, 3},
       {0x0000FFu, 0xFA0203u, std::nullopt, 0x00FF00u}},
      {DwgVersion::AC1021,
       {CadColor::special(), CadColor::index(7), CadColor::index(1), CadColor::by_layer()},
       {257, 7, 1, 256},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + " DIMCLRD " + std::to_string(c.numbers[0]));
    RecordBuilder b(c.version);
    write_colored_dim_style(b, c.colors);
    MergedReader r = b.reader();
    const auto record = read_table_record(69, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const DimStyleRecord& style = std::get<DwgDimStyleRecord>(*record).record;
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(style.name, "Notes");
    EXPECT_EQ(style.dimtxsty, 0x11u);
    EXPECT_EQ((std::array<std::int16_t, 4>{style.dimclrd, style.dimclre, style.dimclrt, style.dimtfillclr}), c.numbers);
    EXPECT_EQ((std::array<Rgb, 4>{style.dimclrd_rgb, style.dimclre_rgb, style.dimclrt_rgb, style.dimtfillclr_rgb}),
              c.rgb);
  }
}

// What each release's DIMSTYLE layout reads. Every real is written as its
// place in the record (1, 2, ...), so a real read from the wrong place shows;
// the test then reads one marker real that must be the last value.
TEST(TableRecordReaders, DimStyleLayoutsByRelease) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    const DwgVersionClass vc = b.version_class();
    b.write_text("Plan");
    write_entry_prefix(b);
    double next = 1.0;
    const auto reals = [&](int count) {
      for (int i = 0; i < count; ++i) b.main.write_bit_double(next++);
    };
    if (vc <= 1) {
      for (int i = 0; i < 11; ++i) b.main.write_bit(i == 2);  // DIMTIH only
      b.main.write_raw_char(3);  // DIMALTD
      b.main.write_raw_char(8);  // DIMZIN
      b.main.write_bit(false);
      b.main.write_bit(false);
      b.main.write_raw_char(2);  // DIMTOLJ
      b.main.write_raw_char(1);  // DIMJUST
      b.main.write_raw_char(5);  // R14 fit
      b.main.write_bit(true);    // DIMUPT
      for (int i = 0; i < 4; ++i) b.main.write_raw_char(static_cast<std::uint8_t>(i));
      for (int i = 0; i < 6; ++i) b.main.write_bit_short(static_cast<std::int16_t>(10 + i));
      reals(17);
      b.write_text("<>mm");
      b.write_text("");
      b.write_text("ARROW0");
      b.write_text("ARROW1");
      b.write_text("ARROW2");
      for (int i = 0; i < 3; ++i) b.main.write_color_by_version(CadColor::index(static_cast<std::int16_t>(1 + i)));
    } else {
      b.write_text("<>mm");
      b.write_text("");
      reals(9);
      if (vc >= 4) {
        reals(2);  // DIMFXL, DIMJOGANG
        b.main.write_bit_short(1);
        b.main.write_color_by_version(CadColor::index(4));
      }
      for (int i = 0; i < 6; ++i) b.main.write_bit(i == 2);
      b.main.write_bit_short(1);  // DIMTAD
      b.main.write_bit_short(8);  // DIMZIN
      b.main.write_bit_short(0);
      if (vc >= 4) b.main.write_bit_short(2);  // DIMARCSYM
      reals(9);
      b.main.write_bit(false);
      b.main.write_bit_short(3);  // DIMALTD
      for (int i = 0; i < 4; ++i) b.main.write_bit(false);
      for (int i = 0; i < 3; ++i) b.main.write_color_by_version(CadColor::index(static_cast<std::int16_t>(1 + i)));
      for (int i = 0; i < 11; ++i) b.main.write_bit_short(static_cast<std::int16_t>(20 + i));
      b.main.write_bit(false);
      b.main.write_bit(false);
      for (int i = 0; i < 4; ++i) b.main.write_bit_short(0);
      b.main.write_bit(true);     // DIMUPT
      b.main.write_bit_short(1);  // DIMATFIT
      if (vc >= 4) b.main.write_bit(true);  // DIMFXLON
      if (vc >= 5) {
        b.main.write_bit(true);  // DIMTXTDIRECTION
        b.main.write_bit_double(100.0);
        b.write_text("cm");
        b.main.write_bit_double(10.0);
        b.write_text("mm");
      }
      b.main.write_bit_short(-2);
      b.main.write_bit_short(-1);
    }
    b.main.write_bit(false);
    b.main.write_bit_double(99.0);  // the marker, past the body
    b.write_handle(0x0A);
    b.write_handle(0x11);
    if (vc >= 2) {
      for (std::uint64_t h : {0x21u, 0x22u, 0x23u, 0x24u}) b.write_handle(h);
    }
    if (vc >= 4) {
      for (std::uint64_t h : {0x31u, 0x32u, 0x33u}) b.write_handle(h);
    }
    MergedReader r = b.reader();
    const auto record = read_table_record(69, r, vc, version);
    ASSERT_TRUE(record.has_value());
    const DwgDimStyleRecord& read = std::get<DwgDimStyleRecord>(*record);
    const DimStyleRecord& s = read.record;
    EXPECT_EQ(r.read_bit_double(), 99.0);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
    EXPECT_EQ(s.name, "Plan");
    EXPECT_EQ(s.dimpost, "<>mm");
    EXPECT_TRUE(s.dimtih);
    EXPECT_FALSE(s.dimtoh);
    EXPECT_EQ(s.dimaltd, 3);
    EXPECT_EQ(s.dimzin, 8);
    EXPECT_TRUE(s.dimupt);
    EXPECT_EQ((std::array<std::int16_t, 3>{s.dimclrd, s.dimclre, s.dimclrt}), (std::array<std::int16_t, 3>{1, 2, 3}));
    EXPECT_EQ(s.xref_block_handle, 0x0Au);
    EXPECT_EQ(s.dimtxsty, 0x11u);
    EXPECT_EQ(s.dimscale, 1.0);
    // R2000 and later hold the four arrow block handles; R13/R14 none.
    EXPECT_EQ((std::array<bool, 4>{read.dimldrblk_present, read.dimblk_present, read.dimblk1_present,
                                   read.dimblk2_present}),
              (std::array<bool, 4>{vc >= 2, vc >= 2, vc >= 2, vc >= 2}));
    EXPECT_EQ(s.dimtm, 9.0);
    if (vc <= 1) {
      // Seventeen reals in one run; the arrow blocks as texts.
      EXPECT_EQ(s.dimtxt, 10.0);
      EXPECT_EQ(s.dimgap, 17.0);
      EXPECT_EQ(s.dimaltrnd, 0.0);
      EXPECT_EQ(s.dimtolj, 2);
      EXPECT_EQ(s.dimfit, 5);
      EXPECT_EQ(s.dimunit, 10);
      EXPECT_EQ(s.dimalttd, 15);
      EXPECT_EQ(s.dimtad, 3);
      EXPECT_EQ(s.dimatfit, 3);
      EXPECT_EQ(s.dimlunit, 2);
      // No line weights in R13/R14: 0, not the record's ByBlock default.
      EXPECT_EQ(s.dimlwd, 0);
      EXPECT_EQ(s.dimlwe, 0);
      EXPECT_EQ(s.dimblk1_name, "ARROW1");
      EXPECT_EQ(s.dimblk, 0u);
    } else {
      const double second_run = vc >= 4 ? 12.0 : 10.0;
      EXPECT_EQ(s.dimtxt, second_run);
      EXPECT_EQ(s.dimaltrnd, second_run + 8.0);
      EXPECT_EQ(s.dimtad, 1);
      EXPECT_EQ(s.dimadec, 20);
      EXPECT_EQ(s.dimjust, 30);
      EXPECT_EQ(s.dimatfit, 1);
      EXPECT_EQ(s.dimlwe, -1);
      EXPECT_EQ(s.dimblk_name, "");
      EXPECT_EQ((std::array<std::uint64_t, 4>{s.dimldrblk, s.dimblk, s.dimblk1, s.dimblk2}),
                (std::array<std::uint64_t, 4>{0x21, 0x22, 0x23, 0x24}));
    }
    if (vc >= 4) {
      EXPECT_EQ(s.dimfxl, 10.0);
      EXPECT_EQ(s.dimjogang, 11.0);
      EXPECT_EQ(s.dimtfillclr, 4);
      EXPECT_EQ(s.dimarcsym, 2);
      EXPECT_TRUE(s.dimfxlon);
      EXPECT_EQ(s.dimltex2, 0x33u);
    } else {
      // Releases without these keep 0.0 and ByBlock, not the record's defaults.
      EXPECT_EQ(s.dimfxl, 0.0);
      EXPECT_EQ(s.dimjogang, 0.0);
      EXPECT_EQ(s.dimtfillclr, 0);
      EXPECT_FALSE(s.dimfxlon);
      EXPECT_EQ(s.dimltype, 0u);
    }
    EXPECT_EQ(s.dimtxtdirection, vc >= 5);
    // The R2010 sub-unit group, kept for writing back; earlier releases
    // keep 0.0 and empty suffixes.
    EXPECT_EQ(s.alt_subunit_factor, vc >= 5 ? 100.0 : 0.0);
    EXPECT_EQ(s.alt_subunit_suffix, vc >= 5 ? "cm" : "");
    EXPECT_EQ(s.subunit_factor, vc >= 5 ? 10.0 : 0.0);
    EXPECT_EQ(s.subunit_suffix, vc >= 5 ? "mm" : "");
  }
}

// Every DIMSTYLE variable from its own place in the record: each real, integer
// and handle a value of its own (integers past one byte, raw chars past 127),
// and one flag set at a time, so a variable read from a neighbour's place, at
// another width or outside its release shows.
TEST(TableRecordReaders, DimStyleEveryVariableFromItsOwnPlace) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024}) {
    const int flag_count = version == DwgVersion::AC1014 ? 14 : version == DwgVersion::AC1018 ? 14
                           : version == DwgVersion::AC1021                                     ? 15
                                                                                               : 16;
    for (int hot = -1; hot < flag_count; ++hot) {
      SCOPED_TRACE(testing::version_name(version) + " flag " + std::to_string(hot));
      RecordBuilder b(version);
      const DwgVersionClass vc = b.version_class();
      int flags = 0;
      int shorts = 0;
      int chars = 0;
      int reals = 0;
      const auto flag = [&](int n = 1) {
        for (int i = 0; i < n; ++i) b.main.write_bit(flags++ == hot);
      };
      const auto bit_shorts = [&](int n = 1) {
        for (int i = 0; i < n; ++i) b.main.write_bit_short(static_cast<std::int16_t>(300 + 7 * shorts++));
      };
      const auto raw_chars = [&](int n) {
        for (int i = 0; i < n; ++i) b.main.write_raw_char(static_cast<std::uint8_t>(200 + chars++));
      };
      const auto bit_doubles = [&](int n) {
        for (int i = 0; i < n; ++i) b.main.write_bit_double(2.5 + reals++);
      };
      const auto color = [&](std::int16_t index) { b.main.write_color_by_version(CadColor::index(index)); };
      b.write_text("Plan");
      write_entry_prefix(b);
      if (vc <= 1) {
        flag(11);
        raw_chars(2);
        flag(2);
        raw_chars(3);
        flag();
        raw_chars(4);
        bit_shorts(6);
        bit_doubles(17);
        for (const char* text : {"<>mm", "[]in", "ARROW0", "ARROW1", "ARROW2"}) b.write_text(text);
        for (std::int16_t index : {11, 12, 13}) color(index);
      } else {
        b.write_text("<>mm");
        b.write_text("[]in");
        bit_doubles(9);
        if (vc >= 4) {
          bit_doubles(2);
          bit_shorts();
          color(14);
        }
        flag(6);
        bit_shorts(3);
        if (vc >= 4) bit_shorts();
        bit_doubles(9);
        flag();
        bit_shorts();
        flag(4);
        for (std::int16_t index : {11, 12, 13}) color(index);
        bit_shorts(11);
        flag(2);
        bit_shorts(4);
        flag();
        bit_shorts();
        if (vc >= 4) flag();
        if (vc >= 5) {
          flag();
          bit_doubles(1);
          b.write_text("cm");
          bit_doubles(1);
          b.write_text("mm");
        }
        bit_shorts(2);
      }
      b.main.write_bit(false);
      b.main.write_bit_double(99.0);  // the marker, past the body
      for (std::uint64_t h : {0x101u, 0x102u}) b.write_handle(h);
      if (vc >= 2) {
        for (std::uint64_t h : {0x121u, 0x122u, 0x123u, 0x124u}) b.write_handle(h);
      }
      if (vc >= 4) {
        for (std::uint64_t h : {0x131u, 0x132u, 0x133u}) b.write_handle(h);
      }
      ASSERT_EQ(flags, flag_count);

      MergedReader r = b.reader();
      const auto record = read_table_record(69, r, vc, version);
      ASSERT_TRUE(record.has_value());
      const DimStyleRecord& s = std::get<DwgDimStyleRecord>(*record).record;
      EXPECT_EQ(r.read_bit_double(), 99.0);
      EXPECT_EQ(r.first_stream_error(), std::nullopt);

      // The variables in the order the record stores them.
      std::vector<bool> read_flags{s.dimtol, s.dimlim, s.dimtih, s.dimtoh, s.dimse1,  s.dimse2, s.dimalt,
                                   s.dimtofl, s.dimsah, s.dimtix, s.dimsoxd, s.dimsd1, s.dimsd2, s.dimupt};
      std::vector<int> read_shorts;
      std::vector<int> read_chars;
      std::vector<double> read_reals;
      if (vc <= 1) {
        read_chars = {s.dimaltd, s.dimzin, s.dimtolj, s.dimjust, s.dimfit, s.dimtzin, s.dimaltz, s.dimalttz, s.dimtad};
        read_shorts = {s.dimunit, s.dimaunit, s.dimdec, s.dimtdec, s.dimaltu, s.dimalttd};
        read_reals = {s.dimscale, s.dimasz, s.dimexo, s.dimdli, s.dimexe, s.dimrnd,  s.dimdle, s.dimtp, s.dimtm,
                      s.dimtxt,   s.dimcen, s.dimtsz, s.dimaltf, s.dimlfac, s.dimtvp, s.dimtfac, s.dimgap};
        EXPECT_EQ((std::array<std::string, 5>{s.dimpost, s.dimapost, s.dimblk_name, s.dimblk1_name, s.dimblk2_name}),
                  (std::array<std::string, 5>{"<>mm", "[]in", "ARROW0", "ARROW1", "ARROW2"}));
        // Not carried by R13/R14: the defaults stay.
        EXPECT_EQ(s.dimatfit, 3);
        EXPECT_EQ(s.dimlunit, 2);
        EXPECT_EQ(s.dimdsep, 46);
        EXPECT_EQ(s.dimaltrnd, 0.0);
      } else {
        if (vc >= 4) read_flags.push_back(s.dimfxlon);
        if (vc >= 5) read_flags.push_back(s.dimtxtdirection);
        if (vc >= 4) read_shorts.push_back(s.dimtfill);
        for (int v : {s.dimtad, s.dimzin, s.dimazin}) read_shorts.push_back(v);
        if (vc >= 4) read_shorts.push_back(s.dimarcsym);
        for (int v : {s.dimaltd, s.dimadec, s.dimdec, s.dimtdec, s.dimaltu, s.dimalttd, s.dimaunit, s.dimfrac,
                      s.dimlunit, s.dimdsep, s.dimtmove, s.dimjust, s.dimtolj, s.dimtzin, s.dimaltz, s.dimalttz,
                      s.dimatfit, s.dimlwd, s.dimlwe}) {
          read_shorts.push_back(v);
        }
        read_reals = {s.dimscale, s.dimasz, s.dimexo, s.dimdli, s.dimexe, s.dimrnd, s.dimdle, s.dimtp, s.dimtm};
        if (vc >= 4) {
          read_reals.push_back(s.dimfxl);
          read_reals.push_back(s.dimjogang);
        }
        for (double v : {s.dimtxt, s.dimcen, s.dimtsz, s.dimaltf, s.dimlfac, s.dimtvp, s.dimtfac, s.dimgap,
                         s.dimaltrnd}) {
          read_reals.push_back(v);
        }
        if (vc >= 5) {
          read_reals.push_back(s.alt_subunit_factor);
          read_reals.push_back(s.subunit_factor);
        }
        EXPECT_EQ((std::array<std::string, 2>{s.dimpost, s.dimapost}), (std::array<std::string, 2>{"<>mm", "[]in"}));
        EXPECT_EQ(s.dimtfillclr, vc >= 4 ? 14 : 0);
        EXPECT_EQ((std::array<std::uint64_t, 4>{s.dimldrblk, s.dimblk, s.dimblk1, s.dimblk2}),
                  (std::array<std::uint64_t, 4>{0x121, 0x122, 0x123, 0x124}));
        // R2000 and later carry no R13/R14 fit or unit format.
        EXPECT_EQ(s.dimfit, 0);
        EXPECT_EQ(s.dimunit, 2);
      }
      std::vector<bool> want_flags(static_cast<std::size_t>(flag_count), false);
      if (hot >= 0) want_flags[static_cast<std::size_t>(hot)] = true;
      EXPECT_EQ(read_flags, want_flags);
      std::vector<int> want_shorts;
      for (int i = 0; i < shorts; ++i) want_shorts.push_back(300 + 7 * i);
      EXPECT_EQ(read_shorts, want_shorts);
      std::vector<int> want_chars;
      for (int i = 0; i < chars; ++i) want_chars.push_back(200 + i);
      EXPECT_EQ(read_chars, want_chars);
      std::vector<double> want_reals;
      for (int i = 0; i < reals; ++i) want_reals.push_back(2.5 + i);
      EXPECT_EQ(read_reals, want_reals);
      EXPECT_EQ((std::array<std::int16_t, 3>{s.dimclrd, s.dimclre, s.dimclrt}),
                (std::array<std::int16_t, 3>{11, 12, 13}));
      EXPECT_EQ((std::array<std::uint64_t, 2>{s.xref_block_handle, s.dimtxsty}),
                (std::array<std::uint64_t, 2>{0x101, 0x102}));
      EXPECT_EQ((std::array<std::uint64_t, 3>{s.dimltype, s.dimltex1, s.dimltex2}),
                vc >= 4 ? (std::array<std::uint64_t, 3>{0x131, 0x132, 0x133}) : (std::array<std::uint64_t, 3>{}));
    }
  }
}

}  // namespace
}  // namespace kestrand
