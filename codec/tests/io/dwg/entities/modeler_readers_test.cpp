// ACIS data blocks and the modeler data of REGION, 3DSOLID and BODY, with the
// bounded form of embedded modeler entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// SAT text as stored: characters above the space mirrored around 159/2.
std::vector<std::uint8_t> stored_sat(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    out.push_back(byte > 32 ? static_cast<std::uint8_t>(159 - byte) : byte);
  }
  return out;
}

void write_sat_blocks(BitWriter& w, const std::vector<std::string_view>& blocks) {
  for (const std::string_view block : blocks) {
    const auto bytes = stored_sat(block);
    w.write_bit_long(static_cast<std::int32_t>(bytes.size()));
    w.write_raw_bytes(bytes);
  }
  w.write_bit_long(0);
}

std::vector<std::uint8_t> sab_bytes() {
  auto model = parse_sat(
      "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n1 1e-06 1e-10\n"
      "body $-1 -1 $-1 $-1 $-1 $-1 #\nEnd-of-ACIS-data\n");
  EXPECT_TRUE(model.ok());
  return write_sab(*model);
}

TEST(AcisDataReader, SatBlocksAreJoinedAndSubstituted) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit(false);
  b.main.write_bit_short(1);
  write_sat_blocks(b.main, {"700 0 1 0\nbody ", "$-1 #\nEnd-of-ACIS-data\nrest"});
  b.main.write_bit(true);  // a following field
  MergedReader r = b.reader();
  const auto data = DwgObjectReader::read_acis_data(r, 0, 0);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->sat_text, "700 0 1 0\nbody $-1 #\n");
  EXPECT_EQ(data->version, 1);
  EXPECT_FALSE(data->is_binary);
  EXPECT_EQ(r.main_bits_remaining(), 1u);
}

// Stored bytes written out by hand, not through stored_sat: 0x20, 0x3C and 0x31
// are a space, 'c' and 'n'; 94 and 'A' swap; bytes up to 32 stay; 200 becomes
// 215, which alone is no UTF-8 and turns into U+FFFD.
TEST(AcisDataReader, SubstitutionOfTheStoredBytes) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit(false);
  b.main.write_bit_short(1);
  const std::vector<std::uint8_t> stored = {0x3C, 0x31, 0x20, 94, 'A', '\t', 200, '\r', '\n'};
  b.main.write_bit_long(static_cast<std::int32_t>(stored.size()));
  b.main.write_raw_bytes(stored);
  b.main.write_bit_long(0);
  MergedReader r = b.reader();
  const auto data = DwgObjectReader::read_acis_data(r, 0, 0);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->sat_text, "cn A^\t\xEF\xBF\xBD\n");
  EXPECT_EQ(r.main_bits_remaining(), 0u);
}

TEST(AcisDataReader, RejectedBlocksLeaveTheStreamAtTheirStart) {
  struct Case {
    const char* name;
    std::function<void(BitWriter&)> write;
    int mode;
    std::int64_t end_bit;
  };
  const std::vector<Case> cases = {
      {"version 0", [](BitWriter& w) { w.write_bit(false); w.write_bit_short(0); w.write_raw_long(0); }, 0, 0},
      {"version 256", [](BitWriter& w) { w.write_bit(false); w.write_bit_short(256); w.write_raw_long(0); }, 0, 0},
      {"empty SAT run", [](BitWriter& w) { w.write_bit(false); w.write_bit_short(1); w.write_bit_long(0); w.write_raw_long(0); }, 0, 0},
      {"SAT block crossing the bound",
       [](BitWriter& w) {
         w.write_bit(false);
         w.write_bit_short(1);
         write_sat_blocks(w, {"abcd"});
       },
       1, 1 + 10 + 10 + 24},
      {"SAB without header",
       [](BitWriter& w) {
         w.write_bit(false);
         w.write_bit_short(2);
         w.write_raw_bytes(std::vector<std::uint8_t>(20, 'x'));
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1018);
    c.write(b.main);
    MergedReader r = b.reader();
    const std::uint64_t before = r.main_bits_remaining();
    EXPECT_FALSE(DwgObjectReader::read_acis_data(r, c.mode, c.end_bit).has_value());
    EXPECT_EQ(r.main_bits_remaining(), before);
  }
}

TEST(AcisDataReader, ElevenBitsAreNeededToStart) {
  // A spare bit and the BS code 1 of version 1, cut after 10 or 11 bits.
  for (const int bits : {10, 11}) {
    EntityRecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit(false);
    b.main.write_2bits(1);
    for (int i = 3; i < bits - 1; ++i) b.main.write_bit(false);
    b.main.write_bit(bits == 11);
    MergedReader r = b.reader();
    EXPECT_FALSE(DwgObjectReader::read_acis_data(r, 0, 0).has_value());
    // With 11 bits the block is read as far as the data goes (its first size
    // runs past the end); with 10 nothing is read.
    EXPECT_EQ(r.any_failed(), bits == 11);
    EXPECT_EQ(r.main().bit_position(), 0);
  }
}

TEST(AcisDataReader, SabKeepsOnlyTheBytesThroughTheEndMarker) {
  const std::vector<std::uint8_t> sab = sab_bytes();
  EntityRecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit(false);
  b.main.write_bit_short(2);
  b.main.write_raw_bytes(sab);
  b.main.write_raw_char(0x5A);  // a following field
  MergedReader r = b.reader();
  const auto data = DwgObjectReader::read_acis_data(r, 0, 0);
  ASSERT_TRUE(data.has_value());
  EXPECT_TRUE(data->is_binary);
  EXPECT_EQ(data->sab_data, sab);
  EXPECT_EQ(r.read_raw_char(), 0x5A);
}

// The shorter header of the newer kernel ("ASM BinaryFile", 14 characters and
// its header byte) starts an SAB run as well as the older one does.
TEST(AcisDataReader, SabUnderTheAsmHeaderIsRead) {
  std::vector<std::uint8_t> sab = sab_bytes();
  constexpr std::string_view kAsm = "ASM BinaryFile4";
  ASSERT_GE(sab.size(), kAsm.size());
  std::copy(kAsm.begin(), kAsm.end(), sab.begin());
  ASSERT_TRUE(parse_sab(sab).ok());
  EntityRecordBuilder b(DwgVersion::AC1027);
  b.main.write_bit(false);
  b.main.write_bit_short(2);
  b.main.write_raw_bytes(sab);
  b.main.write_raw_char(0x5A);  // a following field
  MergedReader r = b.reader();
  const auto data = DwgObjectReader::read_acis_data(r, 0, 0);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->version, 2);
  EXPECT_EQ(data->sab_data, sab);
  EXPECT_EQ(r.read_raw_char(), 0x5A);
}

// Without its end-marker record the SAB run is parsed as a whole: every byte
// of the budget is kept and the stream stands at the end of the data.
TEST(AcisDataReader, SabWithoutEndMarkerKeepsTheWholeBudget) {
  const std::vector<std::uint8_t> full = sab_bytes();
  const std::string_view text(reinterpret_cast<const char*>(full.data()), full.size());
  const std::size_t marker = text.rfind("End");
  ASSERT_NE(marker, std::string_view::npos);
  ASSERT_GE(marker, 2u);
  // The marker's first part begins with a type byte and a length byte.
  const std::vector<std::uint8_t> sab(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(marker - 2));
  const auto parsed = parse_sab(sab);
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed->end_position, sab.size());

  EntityRecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit(false);
  b.main.write_bit_short(2);
  b.main.write_raw_bytes(sab);
  MergedReader r = b.reader();
  const auto data = DwgObjectReader::read_acis_data(r, 0, 0);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->version, 2);
  EXPECT_EQ(data->sab_data, sab);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
}

// In bounded mode the SAB budget ends at the bound: a bound one byte short of
// the end marker cuts the run, which no longer parses; a bound right after it
// keeps the run and leaves the following byte to the caller.
TEST(AcisDataReader, BoundedSabStopsAtTheBound) {
  const std::vector<std::uint8_t> sab = sab_bytes();
  const std::int64_t data_start = 1 + 2 + 8;  // spare bit, BS code 1 and its byte
  for (const bool short_bound : {true, false}) {
    SCOPED_TRACE(short_bound ? "bound inside the end marker" : "bound after the end marker");
    EntityRecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit(false);
    b.main.write_bit_short(2);
    b.main.write_raw_bytes(sab);
    b.main.write_raw_char(0x5A);
    MergedReader r = b.reader();
    const std::int64_t end_bit = data_start + 8 * static_cast<std::int64_t>(sab.size()) - (short_bound ? 8 : 0);
    const auto data = DwgObjectReader::read_acis_data(r, 1, end_bit);
    EXPECT_EQ(data.has_value(), !short_bound);
    if (short_bound) {
      EXPECT_EQ(r.main().bit_position(), 0);
    } else {
      EXPECT_EQ(data->sab_data, sab);
      EXPECT_EQ(r.read_raw_char(), 0x5A);
    }
  }
}

void write_wire(BitWriter& w, std::uint8_t type, std::int16_t color, bool transform) {
  w.write_raw_char(type);
  w.write_bit_long(9);
  w.write_bit_short(color);
  w.write_bit_long(3);
  w.write_bit_long(2);
  w.write_bd_point(0.0, 0.0, 0.0);
  w.write_bd_point(1.0, 0.0, 0.0);
  w.write_bit(transform);
  if (!transform) return;
  for (int i = 0; i < 5; ++i) w.write_bd_point(2.0, 2.0, 2.0);
  w.write_bit(true);
  w.write_bit(false);
  w.write_bit(true);
}

TEST(ModelerReader, WiresAndSilhouettesByRelease) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    BitWriter& w = b.main;
    w.write_bit(false);
    w.write_bit(false);
    w.write_bit_short(1);
    write_sat_blocks(w, {"700 0 1 0\n"});
    w.write_bit(true);  // wireframe
    w.write_bit(true);
    w.write_bd_point(1.0, 2.0, 3.0);
    w.write_bit_long(4);
    w.write_bit(true);
    w.write_bit_long(3);
    write_wire(w, 7, 0, false);
    write_wire(w, 2, 256, true);
    write_wire(w, 3, 300, false);
    w.write_bit_long(1);
    if (b.version_class() >= 5) {
      w.write_bit_long_long(0x1122334455ull);
    } else {
      w.write_bit_long(0x11223344);
    }
    for (int i = 0; i < 3; ++i) w.write_bd_point(0.0, 0.0, 1.0);
    w.write_bit(false);
    w.write_bit(false);
    w.write_bit(true);  // no trailing ACIS data
    if (b.version_class() >= 4) w.write_bit_long(0);  // SAT: a spare BL
    MergedReader r = b.reader();
    const ModelerData m = DwgObjectReader::read_modeler_geometry(r, b.version_class(), version, false);
    EXPECT_FALSE(m.acis_empty);
    EXPECT_EQ(m.version, 1);
    EXPECT_EQ(m.sat_text, "700 0 1 0\n");
    EXPECT_EQ(m.point, (Vector3{1.0, 2.0, 3.0}));
    EXPECT_EQ(m.isoline_count, 4u);
    ASSERT_EQ(m.wires.size(), 3u);
    EXPECT_EQ(m.wires[0].wire_type, 0);
    EXPECT_EQ(m.wires[0].color, CadColor::by_block());
    EXPECT_EQ(m.wires[1].color, CadColor::by_layer());
    EXPECT_TRUE(m.wires[1].has_rotation);
    EXPECT_TRUE(m.wires[1].has_shear);
    EXPECT_EQ(m.wires[1].scale, (Vector3{2.0, 2.0, 2.0}));
    EXPECT_EQ(m.wires[2].color, CadColor::index(44));
    EXPECT_EQ(m.wires[2].points.size(), 2u);
    ASSERT_EQ(m.silhouettes.size(), 1u);
    EXPECT_EQ(m.silhouettes[0].viewport_id, b.version_class() >= 5 ? 0x1122334455 : 0x11223344);
    EXPECT_TRUE(m.trailing_acis_empty);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(ModelerReader, DataStoreAndEmptyRecords) {
  struct Case {
    const char* name;
    DwgVersion version;
    bool data_store;
    bool first_bit;  // written only before AC1027
    std::uint16_t expected_version;
    bool expected_binary;
    bool expected_empty;
  };
  const Case cases[] = {
      {"AC1027 in the data store", DwgVersion::AC1027, true, false, 2, true, false},
      {"AC1027 without data", DwgVersion::AC1027, false, false, 0, false, true},
      {"AC1018 empty region", DwgVersion::AC1018, false, true, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(c.version);
    BitWriter& w = b.main;
    if (c.version < DwgVersion::AC1027) w.write_bit(c.first_bit);
    w.write_bit(false);  // no wireframe
    if (c.version < DwgVersion::AC1027) w.write_bit(true);  // trailing bit: only with bits left
    if (c.version >= DwgVersion::AC1027) {
      if (c.expected_version >= 2) {
        w.write_bit_long(0);  // no materials
      } else {
        w.write_bit_long(0);  // spare BL
      }
      w.write_bit(true);
      w.write_bit_long(0x12345678);
      w.write_bit_short(0x1234);
      w.write_bit_short(0x5678);
      w.write_raw_bytes(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
      w.write_bit_long(9);
    }
    MergedReader r = b.reader();
    const ModelerData m = DwgObjectReader::read_modeler_geometry(r, b.version_class(), c.version, c.data_store);
    EXPECT_EQ(m.version, c.expected_version);
    EXPECT_EQ(m.binary, c.expected_binary);
    EXPECT_EQ(m.acis_empty, c.expected_empty);
    EXPECT_TRUE(m.sab_bytes.empty());
    EXPECT_FALSE(m.wireframe_present);
    if (c.version >= DwgVersion::AC1027) {
      EXPECT_TRUE(m.guid_flag);
      EXPECT_EQ(m.guid_data1, 0x12345678u);
      EXPECT_EQ(m.guid_data4[7], 8);
      EXPECT_EQ(m.guid_trailer, 9u);
    }
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(ModelerReader, OversizedSatBlockEndsTheRun) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  BitWriter& w = b.main;
  w.write_bit(false);
  w.write_bit(false);
  w.write_bit_short(1);
  const auto first = stored_sat("700 0 1 0\n");
  w.write_bit_long(static_cast<std::int32_t>(first.size()));
  w.write_raw_bytes(first);
  w.write_bit_long(100000);
  MergedReader r = b.reader();
  const ModelerData m = DwgObjectReader::read_modeler_geometry(r, b.version_class(), b.version, false);
  EXPECT_EQ(m.sat_text, "700 0 1 0\n");
  EXPECT_EQ(error_of(r).rfind("Invalid DWG count 100000: needs 8 main bits per item", 0), 0u) << error_of(r);
}

TEST(ModelerReader, Ac1021SabFillingTheRecordHoldsNothingElse) {
  const std::vector<std::uint8_t> sab = sab_bytes();
  EntityRecordBuilder b(DwgVersion::AC1021);
  b.main.write_bit(false);
  b.main.write_bit(false);
  b.main.write_bit_short(2);
  b.main.write_raw_bytes(sab);
  MergedReader r = b.reader();
  const ModelerData m = DwgObjectReader::read_modeler_geometry(r, b.version_class(), b.version, false);
  EXPECT_TRUE(m.binary);
  EXPECT_EQ(m.version, 2);
  EXPECT_EQ(m.sab_bytes, sab);
  EXPECT_FALSE(m.wireframe_present);
  EXPECT_EQ(error_of(r), "");
}

// Without wireframe data an AC1015 record has its trailing ACIS-empty bit only
// while main bits are left; from AC1021 the bit is always read.
TEST(ModelerReader, TrailingBitWithoutWireframe) {
  struct Case {
    const char* name;
    DwgVersion version;
    bool bit_left;
    bool trailing_empty;
    bool overrun;
  };
  const Case cases[] = {
      {"AC1015, no bits left", DwgVersion::AC1015, false, false, false},
      {"AC1015, one bit left", DwgVersion::AC1015, true, true, false},
      {"AC1021, no bits left", DwgVersion::AC1021, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(c.version);
    b.main.write_bit(true);   // no ACIS data
    b.main.write_bit(false);  // no wireframe
    if (c.bit_left) b.main.write_bit(true);
    MergedReader r = b.reader();
    const ModelerData m = DwgObjectReader::read_modeler_geometry(r, b.version_class(), c.version, false);
    EXPECT_TRUE(m.acis_empty);
    EXPECT_EQ(m.trailing_acis_empty, c.trailing_empty);
    EXPECT_EQ(error_of(r).empty(), !c.overrun) << error_of(r);
  }
}

// A cleared trailing ACIS-empty bit is followed by a second ACIS block, which
// a REGION, 3DSOLID or BODY record reads and keeps; a set bit has no block
// after it. A solid history's modeler payload does not read the block.
TEST(ModelerReader, TrailingBlockAfterAClearedBit) {
  struct Case {
    const char* name;
    bool history;
    bool trailing_empty;
    bool block_kept;
  };
  const Case cases[] = {
      {"cleared bit, block read", false, false, true},
      {"set bit, no block", false, true, false},
      {"history payload leaves the block", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit(true);   // no first ACIS data
    b.main.write_bit(false);  // no wireframe
    b.main.write_bit(c.trailing_empty);
    if (!c.trailing_empty) {
      b.main.write_bit(false);  // the block's spare bit
      b.main.write_bit_short(1);
      write_sat_blocks(b.main, {"700 0 1 0\n"});
    }
    MergedReader r = b.reader();
    const ModelerData m = c.history ? DwgObjectReader::read_history_modeler_payload(r, b.version_class(), b.version)
                                    : DwgObjectReader::read_modeler_geometry(r, b.version_class(), b.version, false);
    EXPECT_TRUE(m.acis_empty);
    EXPECT_EQ(m.trailing_acis_empty, c.trailing_empty);
    ASSERT_EQ(m.trailing_acis.has_value(), c.block_kept);
    if (c.block_kept) {
      EXPECT_EQ(m.trailing_acis->sat_text, "700 0 1 0\n");
      EXPECT_EQ(m.trailing_acis->version, 1);
      EXPECT_FALSE(m.trailing_acis->is_binary);
      EXPECT_EQ(r.main_bits_remaining(), 0u);
    }
    EXPECT_EQ(error_of(r), "");
  }
}

// An AC1015 SAB run that does not parse keeps every whole byte left, and the
// wireframe bit is read right after them.
TEST(ModelerReader, UnparsableSabBeforeAc1021KeepsEverything) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  b.main.write_bit(false);
  b.main.write_bit(false);
  b.main.write_bit_short(2);
  const std::vector<std::uint8_t> garbage(10, 0x55);
  b.main.write_raw_bytes(garbage);
  b.main.write_bit(false);  // no wireframe
  b.main.write_bit(true);   // trailing ACIS-empty bit
  MergedReader r = b.reader();
  const ModelerData m = DwgObjectReader::read_modeler_geometry(r, b.version_class(), b.version, false);
  EXPECT_TRUE(m.binary);
  EXPECT_EQ(m.version, 2);
  EXPECT_EQ(m.sab_bytes, garbage);
  EXPECT_FALSE(m.wireframe_present);
  EXPECT_TRUE(m.trailing_acis_empty);
  EXPECT_EQ(error_of(r), "");
}

void write_guid_block(BitWriter& w) {
  w.write_bit(true);
  w.write_bit_long(0x12345678);
  w.write_bit_short(0x1234);
  w.write_bit_short(0x5678);
  w.write_raw_bytes(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
  w.write_bit_long(9);
}

// From AC1021 a modeler record of version 2 or more lists its material
// entries (two indices and a handle, from the handle stream, or from the main
// stream in the bounded form); a version below 2 has a spare BL instead. The
// solid-history form reads its first bit in every release.
TEST(ModelerReader, MaterialEntriesAndTheFirstBitByForm) {
  enum class Form { Geometry, Embedded, History };
  struct Case {
    const char* name;
    Form form;
    std::vector<ModelerMaterialEntry> materials;
    std::uint16_t version;
    bool acis_empty;
  };
  const std::vector<Case> cases = {
      {"data-store solid: materials through the handle stream", Form::Geometry,
       {{300, 70000, 0x61, true}, {3, 4, 0, false}}, 2, false},  // indices past a byte: full 32-bit longs
      {"embedded SAB solid: the material handle from the main stream", Form::Embedded, {{5, 6, 0x62, true}}, 2,
       false},
      {"history shape without ACIS data: a spare BL, no materials", Form::History, {}, 0, true},
  };
  const std::vector<std::uint8_t> sab = sab_bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1027);
    BitWriter& w = b.main;
    if (c.form == Form::Embedded) {
      w.write_bit(false);
      w.write_bit(false);
      w.write_bit_short(2);
      w.write_raw_bytes(sab);
    } else if (c.form == Form::History) {
      w.write_bit(true);  // read although the release is AC1027
    }
    w.write_bit(false);                                  // no wireframe
    if (c.form == Form::Embedded) w.write_bit(true);     // trailing bit, always read when bounded
    if (c.version >= 2) {
      w.write_bit_long(static_cast<std::int32_t>(c.materials.size()));
      for (const ModelerMaterialEntry& entry : c.materials) {
        w.write_bit_long(static_cast<std::int32_t>(entry.first_index));
        w.write_bit_long(static_cast<std::int32_t>(entry.second_index));
        if (c.form == Form::Embedded) {
          w.write_handle_reference(4, entry.material);
        } else {
          b.write_handle(entry.material);
        }
      }
    } else {
      w.write_bit_long(77);  // the spare BL
    }
    write_guid_block(w);
    const auto length = static_cast<std::int64_t>(w.bit_position());
    MergedReader r = b.reader();
    std::optional<ModelerData> m;
    switch (c.form) {
      case Form::Geometry: m = DwgObjectReader::read_modeler_geometry(r, b.version_class(), b.version, true); break;
      case Form::Embedded:
        m = DwgObjectReader::read_embedded_modeler_payload(r, b.version_class(), b.version, length);
        break;
      case Form::History: m = DwgObjectReader::read_history_modeler_payload(r, b.version_class(), b.version); break;
    }
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->version, c.version);
    EXPECT_EQ(m->acis_empty, c.acis_empty);
    ASSERT_EQ(m->materials.size(), c.materials.size());
    for (std::size_t i = 0; i < c.materials.size(); ++i) {
      EXPECT_EQ(m->materials[i].first_index, c.materials[i].first_index) << i;
      EXPECT_EQ(m->materials[i].second_index, c.materials[i].second_index) << i;
      EXPECT_EQ(m->materials[i].material, c.materials[i].material) << i;
      EXPECT_EQ(m->materials[i].has_material, c.materials[i].has_material) << i;
    }
    EXPECT_TRUE(m->guid_flag);
    EXPECT_EQ(m->guid_data3, 0x5678u);
    EXPECT_EQ(m->guid_trailer, 9u);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(EmbeddedModelerReader, PaddingMustBeAFewZeroBits) {
  struct Case {
    const char* name;
    std::vector<bool> padding;
    std::int64_t extra_length;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"exact", {}, 0, true},
      {"three zero bits", {false, false, false}, 0, true},
      {"a set padding bit", {false, true, false}, 0, false},
      {"eight bits short", {}, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1018);
    BitWriter& w = b.main;
    w.write_bit(true);   // no ACIS data
    w.write_bit(false);  // no wireframe
    w.write_bit(true);   // trailing bit, always read when bounded
    for (const bool bit : c.padding) w.write_bit(bit);
    const auto length = static_cast<std::int64_t>(w.bit_position()) + c.extra_length;
    for (int i = 0; i < 16; ++i) w.write_bit(false);
    MergedReader r = b.reader();
    const auto m = DwgObjectReader::read_embedded_modeler_payload(r, b.version_class(), b.version, length);
    EXPECT_EQ(m.has_value(), c.accepted);
    if (m) {
      EXPECT_TRUE(m->acis_empty);
    }
  }
}

}  // namespace
}  // namespace kestrand
