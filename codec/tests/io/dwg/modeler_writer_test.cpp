// The DWG writer's 3DSOLID, REGION and BODY records: the ACIS payload in the
// form of each release (SAT text, SAB bytes, the data-storage queue), the
// wireframe and history handle, read back by the modeler reader; the ACIS
// header date; and the solids of a sample drawing written and read back.
#include "io/dwg/dwg_stream_writers/object_writer/modeler_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/embedded_entity.h"
#include "io/dwg/object_writer_readback.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dwg/sample_dwg.h"
#include "support/small_sat_model.h"

namespace kestrand {
namespace {

// The one ACIS model the writer tests share, as SAT text or turned into SAB with write_sab. Tests
// put it in a solid, region or body, write a document and compare what comes back, mostly by
// record count against a fresh parse. A replacement model must parse, carry header version 700,
// give a non-zero point and hold a header date, or the checks built on those properties fail or
// lose their meaning.
constexpr const char* kModelerSat = testing::kSmallSatModel;

// Only labels the failure traces. A release missing from the switch shows up as "other" and
// changes no result.
const char* release_name(DwgVersion version) {
  switch (version) {
    case DwgVersion::AC1015: return "AC1015";
    case DwgVersion::AC1018: return "AC1018";
    case DwgVersion::AC1021: return "AC1021";
    case DwgVersion::AC1024: return "AC1024";
    case DwgVersion::AC1027: return "AC1027";
    case DwgVersion::AC1032: return "AC1032";
    default: return "other";
  }
}

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. On text that
// does not parse, the caller goes on with an empty model, so a follow-up mismatch may be reported
// beside the real failure.
AcisModel parsed_sat(std::string_view text) {
  auto model = parse_sat(text);
  EXPECT_TRUE(model.ok());
  return model.ok() ? std::move(model).value() : AcisModel{};
}

// Puts one entity into a new document and returns the document with the handle the entity was
// given. That handle is the key for finding the entity again, both in the document read back and
// among the written handle offsets. A failed add is reported here and yields handle 0.
template <class T>
std::pair<CadDocument, std::uint64_t> modeler_document(T entity) {
  CadDocument document = new_document();
  auto added = document.add_entity(CadEntity(std::move(entity)));
  EXPECT_TRUE(added.ok());
  return {std::move(document), added.ok() ? added.value() : 0};
}

// Besides finding the entity, each call fails the test for a skipped record or for any issue the
// read-back reported. The returned pointer points into back.document, so the ReadBack must outlive
// it. A null result means that the handle is absent or belongs to another kind of entity.
const ModelerGeometry* read_geometry(const ReadBack& back, std::uint64_t handle) {
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  for (const ReaderDiagnostic& issue : back.outcome.issues.entries) ADD_FAILURE() << issue.code << ": " << issue.message;
  const CadEntity* entity = back.document.entity(handle);
  if (entity == nullptr) return nullptr;
  if (const Solid3D* solid = entity->get_if<Solid3D>()) return solid;
  if (const Region* region = entity->get_if<Region>()) return region;
  if (const kestrand::Body* body = entity->get_if<kestrand::Body>()) return body;
  return nullptr;
}

// Writes one SAT solid for each release in the table. For inline payloads the test goes on to
// compare the wires, the point and the history handle; a queued payload is checked in the
// data-store queue instead and the rest is passed over.
TEST(ModelerWriter, SatPayloadByRelease) {
  struct Case {
    DwgVersion version;
    bool binary_back;      // the inline payload reads back as SAB
    bool queued;           // the payload leaves the record for the data store
    std::uint32_t version_back;  // the ACIS version the record carries
  };
  // The source header says 700. AC1015 keeps the text form but lowers the version to 400, while
  // AC1018 to AC1024 turn the text into SAB and keep 700. In the AC1032 row only the queued flag
  // matters, since the loop goes on before it reads the other two columns.
  const Case cases[] = {
      {DwgVersion::AC1015, false, false, 400}, {DwgVersion::AC1018, true, false, 700},
      {DwgVersion::AC1021, true, false, 700},  {DwgVersion::AC1024, true, false, 700},
      {DwgVersion::AC1032, false, true, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(release_name(c.version));
    Solid3D solid;
    solid.acis.sat_text = sat_text_body(kModelerSat);
    solid.acis.is_binary = false;
    solid.history_handle = 0x77;
    ModelerWire wire;
    wire.color = CadColor::rgb(1, 2, 3);
    wire.points = {{0, 0, 0}, {1, 1, 1}};
    wire.selection_marker = 5;
    // Every field of this wire holds a value its own width tells apart from
    // its neighbours': a BL past 65,535, 256 points (a BS would take code 3),
    // five distinct transform vectors and flags that differ from each other.
    ModelerWire indexed = wire;
    indexed.wire_type = 3;
    indexed.selection_marker = 70000;
    indexed.acis_index = 0x12345;
    indexed.color = CadColor::index(6);
    indexed.points.clear();
    // Every coordinate is a multiple of 1/4, which a double holds exactly, so the points can be
    // compared with plain equality. The last one, i = 255, is (127.5, -318.75, 3).
    for (int i = 0; i < 256; ++i) indexed.points.push_back({0.5 * i, -1.25 * i, 3.0});
    indexed.has_transform = true;
    indexed.axis_x = {0.5, 0.25, 0.125};
    indexed.axis_y = {-0.25, 0.75, 0.0};
    indexed.axis_z = {0.0, -0.5, 2.5};
    indexed.translation = {4, 5, 6};
    indexed.scale = {2, 3, 4};
    indexed.has_rotation = true;
    indexed.has_reflection = false;
    indexed.has_shear = true;
    solid.wires = {wire, indexed};
    // 256 wires in all: their count is a BL.
    while (solid.wires.size() < 256) solid.wires.push_back(ModelerWire{});
    solid.point = {1, 2, 3};
    auto [document, handle] = modeler_document(solid);
    document.header.tdupdate = 0.0;
    const ReadBack back = write_and_read_back(document, c.version);
    const ModelerGeometry* read = read_geometry(back, handle);
    ASSERT_NE(read, nullptr);
    // The queue entry is tied to its solid by handle alone, so the handle is checked along with
    // the bytes. The history handle stays in the record even when the payload leaves it, and it
    // has to be checked here because the loop skips the later comparison.
    if (c.queued) {
      ASSERT_EQ(back.output.modeler_data.size(), 1u);
      EXPECT_EQ(back.output.modeler_data[0].handle, handle);
      auto model = parse_sab(back.output.modeler_data[0].bytes);
      ASSERT_TRUE(model.ok());
      EXPECT_EQ(model->model.records.size(), parsed_sat(kModelerSat).records.size());
      EXPECT_EQ(read->history_handle, std::optional<std::uint64_t>(0x77));
      continue;
    }
    EXPECT_TRUE(back.output.modeler_data.empty());
    EXPECT_EQ(read->acis.is_binary, c.binary_back);
    const AcisModel model = c.binary_back ? parse_sab(read->acis.sab_data).value().model : parsed_sat(read->acis.sat_text);
    EXPECT_EQ(model.header.version_number(), c.version_back);
    EXPECT_EQ(model.records.size(), parsed_sat(kModelerSat).records.size());
    if (!c.binary_back) {
      // The expected text is the parsed model printed again by write_sat with version 400 in place
      // of 700. The writer does not patch the source text, so a change in the layout write_sat
      // produces changes both sides together.
      AcisModel original = parsed_sat(kModelerSat);
      original.header.set_version_number(400);
      EXPECT_EQ(read->acis.sat_text, sat_text_body(write_sat(original)));
    }
    EXPECT_EQ(read->point, solid.point);
    // Fatal on a mismatch, because elements 0, 1 and 255 are indexed below.
    ASSERT_EQ(read->wires.size(), 256u);
    // A true colour has no place in a wire: it goes out as ByLayer (256).
    EXPECT_EQ(read->wires[0].color, CadColor::by_layer());
    EXPECT_EQ(read->wires[0].points, wire.points);
    EXPECT_EQ(read->wires[0].selection_marker, 5);
    const ModelerWire& wide = read->wires[1];
    EXPECT_EQ(wide.wire_type, 3);
    EXPECT_EQ(wide.selection_marker, 70000);
    EXPECT_EQ(wide.acis_index, 0x12345);
    EXPECT_EQ(wide.color, CadColor::index(6));
    EXPECT_EQ(wide.points, indexed.points);
    EXPECT_TRUE(wide.has_transform);
    EXPECT_EQ(wide.axis_x, indexed.axis_x);
    EXPECT_EQ(wide.axis_y, indexed.axis_y);
    EXPECT_EQ(wide.axis_z, indexed.axis_z);
    EXPECT_EQ(wide.translation, indexed.translation);
    EXPECT_EQ(wide.scale, indexed.scale);
    EXPECT_TRUE(wide.has_rotation);
    EXPECT_FALSE(wide.has_reflection);
    EXPECT_TRUE(wide.has_shear);
    // The last wire is one of the default ones added to reach 256. Finding it empty shows that the
    // reader was still aligned after the wide wire and all the filler.
    EXPECT_TRUE(read->wires[255].points.empty());
    // Class 4 starts at AC1021. For AC1015 and AC1018 the 0x77 set on the solid is not stored, so
    // it reads back as no value rather than as zero.
    const bool history = dwg_version_class(c.version) >= 4;
    EXPECT_EQ(read->history_handle, history ? std::optional<std::uint64_t>(0x77) : std::nullopt);
  }
}

// Runs each entity kind with and without SAB bytes through the releases up to AC1027, the first
// one that queues the payload. The numbers 0, 1 and 2 stand for solid, region and body here and in
// the tests below.
TEST(ModelerWriter, EmptyAndBinaryPayloadsOfEveryKind) {
  const std::vector<std::uint8_t> sab = write_sab(parsed_sat(kModelerSat));
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                             DwgVersion::AC1027}) {
    for (int kind = 0; kind < 3; ++kind) {
      for (bool empty : {true, false}) {
        SCOPED_TRACE(::testing::Message() << release_name(version) << " kind " << kind << (empty ? " empty" : " SAB"));
        ModelerGeometry geometry;
        if (!empty) {
          geometry.acis.is_binary = true;
          geometry.acis.version = 2;
          geometry.acis.sab_data = sab;
        }
        CadDocument document;
        std::uint64_t handle = 0;
        // The document and handle are declared first and assigned through std::tie because the
        // three kinds are different template arguments, while the code after them is shared.
        if (kind == 0) std::tie(document, handle) = modeler_document(Solid3D{geometry});
        if (kind == 1) std::tie(document, handle) = modeler_document(Region{geometry});
        if (kind == 2) std::tie(document, handle) = modeler_document(kestrand::Body{geometry});
        const ReadBack back = write_and_read_back(document, version);
        const ModelerGeometry* read = read_geometry(back, handle);
        ASSERT_NE(read, nullptr);
        // With SAB bytes, AC1027 gives one queue entry and a record without inline bytes, while
        // AC1024 gives no entry and the bytes inline. An empty geometry queues nothing in either
        // release.
        const bool queued = version_at_least(version, DwgVersion::AC1027);
        EXPECT_EQ(back.output.modeler_data.size(), queued && !empty ? 1u : 0u);
        if (queued || empty) {
          EXPECT_TRUE(read->acis.sab_data.empty());
          continue;
        }
        EXPECT_TRUE(read->acis.is_binary);
        // An empty result from normalize_own_sab is taken to mean that the bytes stand as they
        // were; otherwise the normalised bytes are what must come back.
        EXPECT_EQ(read->acis.sab_data, normalize_own_sab(geometry.acis).empty() ? sab : normalize_own_sab(geometry.acis));
      }
    }
  }
}

// The record's data-store bit (AC1027 and later, set only when the solid has
// ACIS data to store) and its history handle (a soft pointer: for 3DSOLID
// from AC1021, for REGION and BODY in AC1021 and AC1024 only), read from the
// written record itself.
TEST(ModelerWriter, DataStoreBitAndHistoryHandleByKindAndRelease) {
  const std::vector<std::uint8_t> sab = write_sab(parsed_sat(kModelerSat));
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                             DwgVersion::AC1027, DwgVersion::AC1032}) {
    for (int kind = 0; kind < 3; ++kind) {
      for (bool empty : {true, false}) {
        SCOPED_TRACE(::testing::Message() << release_name(version) << " kind " << kind << (empty ? " empty" : " SAB"));
        ModelerGeometry geometry;
        geometry.history_handle = 0x1234;
        if (!empty) {
          geometry.acis.is_binary = true;
          geometry.acis.version = 2;
          geometry.acis.sab_data = sab;
        }
        CadDocument document;
        std::uint64_t handle = 0;
        if (kind == 0) std::tie(document, handle) = modeler_document(Solid3D{geometry});
        if (kind == 1) std::tie(document, handle) = modeler_document(Region{geometry});
        if (kind == 2) std::tie(document, handle) = modeler_document(kestrand::Body{geometry});
        const ReadBack back = write_and_read_back(document, version);
        // Goes to the written bytes rather than the rebuilt document, since the data-store bit and
        // the handle's code have to be seen as stored. The class map can stay empty because these
        // kinds have fixed type codes, such as 37 for REGION.
        auto reader = DwgObjectReader::create(make_dwg_bytes(back.output.object_data), version, DwgClassMap{});
        ASSERT_TRUE(reader.ok());
        std::optional<std::uint32_t> offset;
        for (const auto& [written, at] : back.output.handle_offsets) {
          if (written == handle) offset = at;
        }
        ASSERT_TRUE(offset.has_value());
        auto framed = read_object_record_at(reader.value(), *offset);
        ASSERT_TRUE(framed.ok());
        MergedReader& record = framed.value().reader;
        // This read must come first: it takes the common handles off the handle stream, which
        // leaves the history handle as the next one. The modeler data itself can be left unread
        // because the handles are taken from their own source.
        const EntityCommonData common = read_entity_common_data(reader.value(), record, framed.value().type_code);
        const bool from_ac1027 = version_at_least(version, DwgVersion::AC1027);
        EXPECT_EQ(common.has_binary_data, from_ac1027 && !empty);
        // For AC1027 this is true for kind 0 and false for kinds 1 and 2; for AC1018 it is false
        // for all three. Where it is false no handle is read, so one written by mistake would
        // leave at least 24 bits (a lead byte and two bytes for 0x1234) and fail the padding check
        // below.
        const bool history = dwg_version_class(version) >= 4 && (kind == 0 || !from_ac1027);
        if (history) {
          std::uint8_t code = 0;
          EXPECT_EQ(MergedReader::read_handle_in(record.handle_source(), handle, code), 0x1234u);
          // The code is checked apart from the value because DWG also has codes that store a
          // handle relative to the record's own, and such a handle could resolve to the same
          // 0x1234.
          EXPECT_EQ(code, 4);
        }
        // Nothing but the padding of the last byte follows.
        EXPECT_LT(record.handle_bits_remaining(), 8u);
      }
    }
  }
}

// A solid, region or body stored with a zero reference point reads back with
// the point its ACIS model gives; a set point is kept as stored.
TEST(ModelerWriter, ZeroPointIsDerivedFromTheModel) {
  AcisData acis;
  acis.sat_text = sat_text_body(kModelerSat);
  acis.is_binary = false;
  // The expected point comes from the checked loader, with the plain loader as the fallback when
  // the checked one gives no point. The test therefore pins which point is used, not the geometry
  // behind it.
  std::optional<Vector3> derived = load_acis_model_checked(acis);
  if (!derived) derived = load_acis_model(acis);
  ASSERT_TRUE(derived.has_value());
  // Were the derived point zero as well, the zero case could not tell a derived point from one
  // left untouched.
  ASSERT_NE(*derived, Vector3(0, 0, 0));
  for (int kind = 0; kind < 3; ++kind) {
    // A negative coordinate is non-zero as well: the point is stored.
    for (const Vector3& stored : {Vector3(0, 0, 0), Vector3(7, 8, 9), Vector3(-7, -8, -9)}) {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " stored x " << stored.x);
      ModelerGeometry geometry;
      geometry.acis = acis;
      geometry.point = stored;
      CadDocument document;
      std::uint64_t handle = 0;
      if (kind == 0) std::tie(document, handle) = modeler_document(Solid3D{geometry});
      if (kind == 1) std::tie(document, handle) = modeler_document(Region{geometry});
      if (kind == 2) std::tie(document, handle) = modeler_document(kestrand::Body{geometry});
      const ReadBack back = write_and_read_back(document, DwgVersion::AC1018);
      const ModelerGeometry* read = read_geometry(back, handle);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->point, stored == Vector3(0, 0, 0) ? *derived : stored);
    }
  }
}

// Silhouettes alone make the wireframe block; each one's viewport id is a BL
// before AC1024 and a 64-bit value from AC1024, and its wires-present bit is set
// by the flag or by wires.
TEST(ModelerWriter, SilhouettesByRelease) {
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1021, DwgVersion::AC1024}) {
    SCOPED_TRACE(release_name(version));
    const bool wide_id = dwg_version_class(version) >= 5;
    Solid3D solid;
    ModelerSilhouette flagged;
    // 0x123456789A needs 37 bits, so it would not survive a 32-bit field. The earlier releases get
    // -3 instead, which shows that the sign of the BL is kept.
    flagged.viewport_id = wide_id ? std::int64_t{0x123456789A} : -3;
    flagged.target = {1, 2, 3};
    flagged.view_direction = {0, 0, 1};
    flagged.up_direction = {0, 1, 0};
    flagged.perspective = true;
    flagged.has_wires = true;  // present, with no wire
    ModelerSilhouette wired;
    // has_wires is left false on purpose. The reader must still report it as true for this
    // silhouette, because the written bit also follows from the wires being there.
    wired.viewport_id = 2;
    ModelerWire wire;
    wire.color = CadColor::by_block();
    wire.points = {{4, 5, 6}};
    wired.wires = {wire};
    // 256 wires in one silhouette and 256 silhouettes: both counts are BLs.
    while (wired.wires.size() < 256) wired.wires.push_back(ModelerWire{});
    ModelerSilhouette bare;
    bare.viewport_id = 7;
    solid.silhouettes = {flagged, wired, bare};
    while (solid.silhouettes.size() < 256) solid.silhouettes.push_back(bare);
    auto [document, handle] = modeler_document(solid);
    const ReadBack back = write_and_read_back(document, version);
    const ModelerGeometry* read = read_geometry(back, handle);
    ASSERT_NE(read, nullptr);
    // The solid has no wires of its own, so the silhouettes read back below can only come from a
    // block that was written for their sake.
    EXPECT_TRUE(read->wires.empty());
    ASSERT_EQ(read->silhouettes.size(), 256u);
    const ModelerSilhouette& first = read->silhouettes[0];
    EXPECT_EQ(first.viewport_id, flagged.viewport_id);
    EXPECT_EQ(first.target, flagged.target);
    EXPECT_EQ(first.view_direction, flagged.view_direction);
    EXPECT_EQ(first.up_direction, flagged.up_direction);
    EXPECT_TRUE(first.perspective);
    EXPECT_TRUE(first.has_wires);
    EXPECT_TRUE(first.wires.empty());
    EXPECT_TRUE(read->silhouettes[1].has_wires);
    ASSERT_EQ(read->silhouettes[1].wires.size(), 256u);
    EXPECT_EQ(read->silhouettes[1].wires[0].points, wire.points);
    EXPECT_EQ(read->silhouettes[1].wires[0].color, CadColor::by_block());
    EXPECT_FALSE(read->silhouettes[2].has_wires);
    EXPECT_FALSE(read->silhouettes[2].perspective);
    EXPECT_EQ(read->silhouettes[2].viewport_id, 7);
    EXPECT_EQ(read->silhouettes[255].viewport_id, 7);
  }
}

// A record whose SAB bytes are not marked current is written as SAT text made
// from those bytes; for AC1015 the 7.0 header becomes 4.0.
TEST(ModelerWriter, SabBytesNotMarkedBinaryGoOutAsSat) {
  const AcisModel source = parsed_sat(kModelerSat);
  // Guards the premise: unless the source starts at 700, the 400 expected for AC1015 would not
  // prove a conversion.
  ASSERT_EQ(source.header.version_number(), 700u);
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(release_name(version));
    Solid3D solid;
    // The flag decides the form, not the presence of bytes. Here AC1018 stores text, whereas a
    // solid that starts out with SAT text that parses is stored as SAB in the same release.
    solid.acis.is_binary = false;
    solid.acis.sab_data = write_sab(source);
    auto [document, handle] = modeler_document(solid);
    const ReadBack back = write_and_read_back(document, version);
    const ModelerGeometry* read = read_geometry(back, handle);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->acis.is_binary);
    const AcisModel model = parsed_sat(read->acis.sat_text);
    EXPECT_EQ(model.records.size(), source.records.size());
    EXPECT_EQ(model.header.version_number(), version == DwgVersion::AC1015 ? 400u : 700u);
  }
}

// SAT text that does not parse goes out as it is: every printable byte from
// '!' to '~' mirrored around 159/2, and it reads back unchanged.
TEST(ModelerWriter, UnparsedSatTextIsStoredMirrored) {
  // Holds both ends of the mirrored range, '!' (33) and '~' (126), which swap with each other
  // since 159 - 33 = 126. It also holds spaces and newlines, which lie outside the range and must
  // pass through unmirrored.
  const std::string text = "vorn ~text! {not} a model\nsecond ~ line!\n";
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(release_name(version));
    ASSERT_FALSE(parse_sat(text).ok());
    Solid3D solid;
    solid.acis.sat_text = text;
    solid.acis.is_binary = false;
    // A zero point would call for one derived from the model, and this text has no model to give
    // it.
    solid.point = {1, 2, 3};
    auto [document, handle] = modeler_document(solid);
    const ReadBack back = write_and_read_back(document, version);
    const ModelerGeometry* read = read_geometry(back, handle);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->acis.is_binary);
    EXPECT_EQ(read->acis.sat_text, sat_text_body(text));
  }
}

// Day 2440588 is 1 January 1970 and the fraction counts from midnight, not from noon as in the
// astronomical Julian date. So 2460372.25 is 19784 days and 6 hours later, which is 2 March 2024
// at 06:00.
TEST(ModelerWriter, AcisHeaderDate) {
  EXPECT_EQ(acis_date_text(2460372.25), "Sat Mar  2 06:00:00 2024");
  EXPECT_EQ(acis_date_text(2440588.0), "Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(acis_date_text(2451911.5), "Mon Jan  1 12:00:00 2001");
  EXPECT_EQ(acis_date_text(std::nan("")), "Thu Jan  1 00:00:00 1970");
  // Dates before year 0 print as its first midnight, so the quarter day is lost. The weekday still
  // follows the real day count, which is why this line says Mon and the negative extreme says Sun
  // for the same printed date.
  EXPECT_EQ(acis_date_text(0.25), "Mon Jan  1 00:00:00 0");
  // Beyond the 64-bit range of seconds the count saturates at either end.
  EXPECT_EQ(acis_date_text(1e300), "Sun Dec  4 15:30:07 292277026596");
  EXPECT_EQ(acis_date_text(-1e300), "Sun Jan  1 00:00:00 0");
  AcisModel undated = parsed_sat(kModelerSat);
  undated.header.date.clear();
  AcisModel dated = undated;
  dated.header.date = "Sat Mar  2 06:00:00 2024";
  // The second argument only fills in an empty header date. Zero leaves the header undated, NaN is
  // not treated as zero and gives the 1970 date, and a date already present is kept whatever the
  // argument is.
  EXPECT_EQ(encode_acis_data(undated, 2460372.25), write_sab(dated));
  EXPECT_EQ(encode_acis_data(undated, 0.0), write_sab(undated));
  AcisModel dated_1970 = undated;
  dated_1970.header.date = "Thu Jan  1 00:00:00 1970";
  EXPECT_EQ(encode_acis_data(undated, std::nan("")), write_sab(dated_1970));
  const AcisModel kept = parsed_sat(kModelerSat);
  EXPECT_EQ(encode_acis_data(kept, 2460372.25), write_sab(kept));
}

// -- Sample drawings -----------------------------------------------------------------

bool is_modeler_kind(EntityKind kind) {
  return kind == EntityKind::Solid3D || kind == EntityKind::Region || kind == EntityKind::Body;
}

TEST(ModelerWriter, SampleSolidsComeBack) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path path = root / "libredwg" / "test" / "test-data" / "example_2018.dwg";
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::optional<CadDocument> source = read_sample_document(path);
  ASSERT_TRUE(source);
  // Keeps pointers into the entities of source, which must stay alive and unchanged while the
  // releases are tried.
  std::map<std::uint64_t, const ModelerGeometry*> solids;
  for (const SharedEntity& shared : source->entities) {
    if (!is_modeler_kind(shared->kind())) continue;
    if (const Solid3D* solid = shared->get_if<Solid3D>()) solids[shared->common().handle] = solid;
    if (const Region* region = shared->get_if<Region>()) solids[shared->common().handle] = region;
    if (const kestrand::Body* body = shared->get_if<kestrand::Body>()) solids[shared->common().handle] = body;
  }
  // Without a solid in the sample the loops below would pass without checking anything.
  ASSERT_FALSE(solids.empty());
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(release_name(version));
    const ReadBack back = write_and_read_back(*source, version);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    std::size_t queued = 0;
    for (const auto& [handle, original] : solids) {
      // Looked up by the source handle, so the writer has to keep handles unchanged. The kind
      // check that follows accepts any of the three modeler kinds, not just the original one.
      const CadEntity* written = back.document.entity(handle);
      ASSERT_NE(written, nullptr) << std::hex << handle;
      EXPECT_TRUE(is_modeler_kind(written->kind()));
      for (const ModelerDataEntry& entry : back.output.modeler_data) queued += entry.handle == handle ? 1 : 0;
      // AC1032 payloads are in the queue rather than the record, and an empty original has no
      // model to compare. For AC1032 the check is the count after this loop, which asks for at
      // least one queued entry belonging to these solids.
      if (version == DwgVersion::AC1032 || original->acis.is_empty()) continue;
      const ModelerGeometry* read = read_geometry(back, handle);
      ASSERT_NE(read, nullptr);
      const AcisData& acis = read->acis;
      const std::optional<AcisModel> model = parse_acis_data_for_transform(acis);
      ASSERT_TRUE(model.has_value()) << std::hex << handle;
      const std::optional<AcisModel> source_model = parse_acis_data_for_transform(original->acis);
      ASSERT_TRUE(source_model.has_value());
      // Record counts are compared instead of bytes, because the form and the header version can
      // change with the release.
      EXPECT_EQ(model.value().records.size(), source_model.value().records.size());
    }
    if (version == DwgVersion::AC1032) {
      EXPECT_GT(queued, 0u);
    }
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// The wireframe block is full when the ACIS data is set and the release is
// before AC1027 or point.x is non-zero, when the data is empty and point.x is
// non-zero, or when point.y or point.z is non-zero (a NaN or a negative
// coordinate is non-zero); the point is stored when any coordinate is.
TEST(ModelerWriter, WireframeBlockFollowsItsRule) {
  const std::vector<std::uint8_t> sab = write_sab(parsed_sat(kModelerSat));
  const double nan = std::nan("");
  struct Case {
    DwgVersion version;
    bool with_data;
    Vector3 point;
    bool full;
  };
  // The first row gives a full block with no stored point, since the data alone is enough before
  // AC1027. The same input for AC1032 gives no full block until x is non-zero. The rows without
  // data reach a full block through x, y or z alone, with both signs.
  const Case cases[] = {
      {DwgVersion::AC1018, true, {0, 0, 0}, true},    {DwgVersion::AC1024, true, {0, 0, 0}, true},
      {DwgVersion::AC1032, true, {0, 0, 0}, false},   {DwgVersion::AC1032, true, {2, 0, 0}, true},
      {DwgVersion::AC1032, true, {-2, 0, 0}, true},   {DwgVersion::AC1032, true, {nan, 0, 0}, true},
      {DwgVersion::AC1018, false, {0, 0, 0}, false},  {DwgVersion::AC1018, false, {0, 0, -5}, true},
      {DwgVersion::AC1032, false, {0, 0, 5}, true},   {DwgVersion::AC1032, false, {0, -3, 0}, true},
      {DwgVersion::AC1027, false, {-1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << release_name(c.version) << (c.with_data ? " SAB" : " empty") << " point "
                                      << c.point.x << "," << c.point.y << "," << c.point.z);
    Region region;
    if (c.with_data) {
      region.acis.is_binary = true;
      region.acis.version = 2;
      region.acis.sab_data = sab;
    }
    region.point = c.point;
    const std::optional<EmbeddedBits> bits = encode_embedded_entity(EmbeddedEntity(CadEntity(region)), c.version);
    ASSERT_TRUE(bits.has_value());
    // An embedded entity is a bare run of bits, so the two optional arguments stay empty. The
    // limit is set to the exact bit count because the byte buffer is padded to a whole byte, and
    // the padding must not be read as data.
    MergedReader reader(BitReader(make_dwg_bytes(bits->bytes), c.version), std::nullopt, std::nullopt);
    reader.main_data_end = static_cast<std::int64_t>(bits->bit_count);
    reader.main().set_end_limit(static_cast<std::int64_t>(bits->bit_count));
    const std::optional<ModelerData> data = DwgObjectReader::read_embedded_modeler_payload(
        reader, dwg_version_class(c.version), c.version, static_cast<std::int64_t>(bits->bit_count));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->wireframe_present, c.full);
    if (!c.full) continue;
    // Written as a negated comparison with zero so that NaN counts as non-zero: NaN == 0.0 is
    // false, so has_point becomes true.
    const bool has_point = !(c.point.x == 0.0 && c.point.y == 0.0 && c.point.z == 0.0);
    EXPECT_EQ(data->point_present, has_point);
    if (!has_point) continue;
    // NaN never equals itself, so the two sides are compared by whether they are NaN, and by value
    // only when the expected x is a number.
    EXPECT_EQ(std::isnan(data->point.x), std::isnan(c.point.x));
    if (!std::isnan(c.point.x)) {
      EXPECT_EQ(data->point.x, c.point.x);
    }
    EXPECT_EQ(data->point.y, c.point.y);
    EXPECT_EQ(data->point.z, c.point.z);
  }
}

TEST(ModelerWriter, EmbeddedRegionIsItsModelerDataAlone) {
  const AcisModel model = parsed_sat(kModelerSat);
  const std::vector<std::uint8_t> sab = write_sab(model);
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                             DwgVersion::AC1032}) {
    for (bool binary : {true, false}) {
      SCOPED_TRACE(::testing::Message() << release_name(version) << (binary ? " SAB" : " SAT"));
      Region region;
      if (binary) {
        region.acis.is_binary = true;
        region.acis.version = 2;
        region.acis.sab_data = sab;
      } else {
        region.acis.sat_text = sat_text_body(kModelerSat);
      }
      const std::optional<EmbeddedBits> bits = encode_embedded_entity(EmbeddedEntity(CadEntity(region)), version);
      ASSERT_TRUE(bits.has_value());
      EXPECT_EQ(bits->type_code, 37);
      // The bit count is rounded up to whole bytes: 13 bits take 2 bytes and 16 bits also take 2.
      ASSERT_EQ(bits->bytes.size(), (bits->bit_count + 7) / 8);
      MergedReader reader(BitReader(make_dwg_bytes(bits->bytes), version), std::nullopt, std::nullopt);
      reader.main_data_end = static_cast<std::int64_t>(bits->bit_count);
      reader.main().set_end_limit(static_cast<std::int64_t>(bits->bit_count));
      const std::optional<ModelerData> data = DwgObjectReader::read_embedded_modeler_payload(
          reader, dwg_version_class(version), version, static_cast<std::int64_t>(bits->bit_count));
      ASSERT_TRUE(data.has_value());
      // SAT becomes SAB from AC1018; before, it stays SAT text.
      const bool sab_back = binary || version != DwgVersion::AC1015;
      EXPECT_EQ(data->binary, sab_back);
      std::optional<AcisModel> read;
      if (sab_back) {
        if (auto parsed = parse_sab(data->sab_bytes); parsed.ok()) read = std::move(parsed).value().model;
      } else if (auto parsed = parse_sat(data->sat_text); parsed.ok()) {
        read = std::move(parsed).value();
      }
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(read.value().records.size(), model.records.size());
      // The decoding checks below run once for each release, on the SAB form.
      if (!binary) continue;
      // Read back, the modeler data is a REGION when the stored count is its
      // own or its whole bytes with clear padding, and stays raw bits
      // otherwise: a padding bit set, or a count that is neither.
      const auto kind_read = [&](std::uint64_t count, const std::vector<std::uint8_t>& bytes) {
        const auto decoded = decode_embedded_entity(37, count, bytes, version);
        if (!decoded) return std::string("absent");
        return std::string(std::holds_alternative<EmbeddedRawBits>(*decoded) ? "raw" : "region");
      };
      const std::uint64_t c = bits->bit_count;
      EXPECT_EQ(kind_read(c, bits->bytes), "region");
      // The same bits under a version class that is not the release's, or
      // under no known release, stay raw.
      const DwgVersionClass other_class = dwg_version_class(version) == 5 ? 3 : 5;
      const auto mismatched = decode_embedded_entity(37, c, bits->bytes, other_class, version);
      ASSERT_TRUE(mismatched.has_value());
      EXPECT_TRUE(std::holds_alternative<EmbeddedRawBits>(*mismatched));
      const auto unknown = decode_embedded_entity(37, c, bits->bytes, DwgVersion::Unknown);
      ASSERT_TRUE(unknown.has_value());
      EXPECT_TRUE(std::holds_alternative<EmbeddedRawBits>(*unknown));
      const std::uint64_t stored = bits->bytes.size() * 8;
      EXPECT_EQ(kind_read(stored, bits->bytes), "region");
      // The count tried below may run into one byte more than the region needs, so the buffer is
      // extended by a zero byte.
      std::vector<std::uint8_t> longer = bits->bytes;
      longer.push_back(0);
      // Picks a count that is neither the region's own nor a multiple of 8. With c = 13 it is 14;
      // with c = 15 the next count, 16, would be the whole-byte one, so 17 is used.
      const std::uint64_t odd = (c + 1) % 8 != 0 ? c + 1 : c + 2;
      EXPECT_EQ(kind_read(odd, longer), "raw");
      // When the region ends exactly on a byte boundary there is no padding, and setting the
      // lowest bit would alter its data instead. DWG fills each byte from its highest bit, so with
      // padding present the lowest bit of the last byte belongs to it.
      if (stored != c) {
        std::vector<std::uint8_t> stray = bits->bytes;
        stray.back() |= 1;
        EXPECT_EQ(kind_read(stored, stray), "raw");
      }
    }
  }
  // A release the writer does not serve embeds nothing.
  EXPECT_FALSE(encode_embedded_entity(EmbeddedEntity(CadEntity(Region{})), DwgVersion::Unknown).has_value());
}

}  // namespace
}  // namespace kestrand
