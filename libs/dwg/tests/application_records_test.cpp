// Application class records read again from their kept DWG bytes: objects
// repacked as proxy objects, the string stream of application entities, the
// SORTENTSTABLE groups and the round-trip restores after a read.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "document_steps_p.h"
#include "dwg_read_p.h"
#include "dwg_to_dxf_p.h"
#include "kept_record_p.h"
#include "kestrand/document/cad_document.h"
#include "kestrand/io/dwg/dwg_stream_writers/bit_writer.h"
#include "kestrand/io/dxf/dxf_pair.h"
#include "kestrand/io/dxf/pair_stream.h"
#include "kestrand/support/table_style_roundtrip.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::dwg {
namespace {

using kestrand::BitWriter;
using kestrand::CadDocument;
using kestrand::DwgVersion;
using Bytes = std::vector<std::uint8_t>;

// One handle reference written after the record's common handles. The code says how the target is
// held; the tests expect codes 2 to 5 to come back as proxy reference kinds 1 to 4, and a relative
// reference as kind 0.
struct Reference {
  std::uint8_t code = 4;
  std::uint64_t handle = 0;
  bool relative = false;  // written relative to the record's own handle
};

// One object or entity record as the failsafe reader keeps it: the bytes
// after the size prefix and the handle-stream size in bits.
struct RecordSpec {
  // The defaults make a record that can be repacked with a class numbered 500, so a test sets only
  // what it is about. The type must equal the number of the class the test registers.
  DwgVersion version = DwgVersion::AC1018;
  std::uint16_t type = 500;
  std::uint64_t handle = 0x2A0;
  std::uint64_t owner = 0x29F;
  std::vector<int> payload;         // main-stream bits after the common data
  std::optional<std::string> text;  // the string stream (AC1021 on)
  std::vector<Reference> references;
  std::size_t zero_references = 0;  // handle references written as 0.0.0
  bool entity = false;              // entity common data (AC1015 on) instead of an object's
  std::vector<std::uint64_t> reactors;        // an object's reactors
  std::optional<std::uint64_t> xdict;         // an object's extension dictionary
};

// The record and the measures the tests compare with. handle_bits runs to the end of the last
// byte, so it includes the padding bits after the last handle.
struct BuiltRecord {
  Bytes bytes;
  std::int64_t handle_bits = 0;
  std::uint64_t text_bits = 0;
  Bytes text_bytes;  // the string stream alone, from bit 0
};

// Writes the fields in the order the reader takes them: type, own handle, common data, payload,
// string stream, then the handles. A field that is left out or added for the wrong release shifts
// all bits after it, and the payload and references then no longer read back.
BuiltRecord build_record(const RecordSpec& spec) {
  const kestrand::DwgVersionClass family = kestrand::dwg_version_class(spec.version);
  BitWriter w(spec.version, kestrand::CodePage::windows_1252());
  w.write_object_type(spec.type);
  std::uint64_t boundary_at = 0;
  if (family >= 2 && family <= 4) {
    // The start of the handle stream is known only after the main stream is written, so its place
    // is remembered and 0 holds the 32 bits until then.
    boundary_at = w.bit_position();
    w.write_raw_long(0);  // the handle stream's start, patched below
  }
  w.write_handle_reference(0, spec.handle);
  w.write_bit_short(0);  // no extended data
  if (spec.entity) {
    w.write_bit(false);  // no proxy graphics
    w.write_2bits(2);    // entity mode 2: in model space, no owner handle
  }
  w.write_bit_long(static_cast<std::int32_t>(spec.reactors.size()));
  // The bit is the reverse of the option: it is set when there is no extension dictionary. Family
  // 2 has no such bit, so there a null handle is written among the handles instead.
  if (family >= 3) w.write_bit(!spec.xdict);  // whether the extension dictionary is missing
  // Releases from AC1027 carry one more bit in the common data. Without it the reader would take
  // the first payload bit for it.
  if (spec.version >= DwgVersion::AC1027) w.write_bit(false);
  if (spec.entity) {
    if (family <= 2) w.write_bit(true);  // no previous and next entity links
    w.write_bit_short(7);                // colour 7
    w.write_bit_double(1.0);             // linetype scale
    w.write_2bits(0);                    // linetype by layer
    if (family >= 4) {
      w.write_2bits(0);     // material by layer
      w.write_raw_char(0);  // shadow flags
    }
    w.write_2bits(0);  // plot style by layer
    if (family >= 5) {
      for (int i = 0; i < 3; ++i) w.write_bit(false);  // no visual styles
    }
    w.write_bit_short(0);    // visible
    w.write_raw_char(0x1D);  // line weight
  }
  // An int that isn't 0 counts as a set bit. The payload begins right after the common data, at
  // whatever bit that ends on, not at a byte boundary.
  for (int bit : spec.payload) w.write_bit(bit != 0);
  BuiltRecord built;
  if (family >= 4) {
    if (spec.text) {
      // The strings go to a writer of their own first, because their length in bits has to be
      // known for the count that follows them in the record.
      BitWriter strings(spec.version, kestrand::CodePage::windows_1252());
      strings.write_variable_text(*spec.text);
      built.text_bits = strings.bit_position();
      const Bytes string_bytes = std::move(strings).into_bytes();
      built.text_bytes = string_bytes;
      kestrand::BitReader copy = kestrand::BitReader::over_copy(string_bytes, spec.version);
      // The main stream rarely stands at a byte boundary here, so the string stream is copied bit
      // by bit. Only its own bits are taken, not the padding of its last byte.
      for (std::uint64_t i = 0; i < built.text_bits; ++i) w.write_bit(copy.read_bit());
      // The length and the presence bit come after the strings because a reader finds the string
      // stream backwards, from the end of the main stream.
      w.write_reversed_modular_short(built.text_bits);
      w.write_bit(true);
    } else {
      // With no text the presence bit alone is written, clear, and no length goes before it.
      w.write_bit(false);
    }
  }
  // Everything from here on is the handle stream. This position is both the value patched in below
  // and the base for handle_bits.
  const std::uint64_t handle_start = w.bit_position();
  if (spec.entity) {
    if (family <= 2) w.write_handle_reference(3, 0);  // no extension dictionary
    w.write_handle_reference(5, 0x10);                // the layer
  } else {
    // The order is owner, reactors, extension dictionary, and only then the references of the
    // record. The reader takes the common handles off the front, so what is left is what the proxy
    // should list.
    w.write_handle_reference(4, spec.owner);
    for (const std::uint64_t reactor : spec.reactors) w.write_handle_reference(4, reactor);
    // Family 2 always has this handle, 0 when there is no dictionary. Later families have it only
    // when the bit in the common data said so, so the two conditions must stay in step.
    if (family <= 2 || spec.xdict) w.write_handle_reference(3, spec.xdict.value_or(0));
  }
  for (const Reference& reference : spec.references) {
    if (reference.relative) {
      // The handle is stored as its distance from the record's own: 0x2A1 in the record 0x2A0 is
      // an offset of 1, and must read back as 0x2A1.
      w.write_relative_handle(spec.handle, reference.handle);
    } else {
      w.write_handle_reference(reference.code, reference.handle);
    }
  }
  for (std::size_t i = 0; i < spec.zero_references; ++i) w.write_handle_reference(0, 0);
  Bytes data = std::move(w).into_bytes();
  if (family >= 2 && family <= 4) {
    // A second writer takes all the bytes and overwrites only the 32 bits held back earlier, so
    // the fields around them keep their places.
    BitWriter patch(spec.version, kestrand::CodePage::windows_1252());
    patch.write_raw_bytes(data);
    patch.seek_bit(boundary_at);
    patch.write_raw_long(static_cast<std::int32_t>(handle_start));
    data = std::move(patch).into_bytes();
  }
  // With 30 bytes and a handle stream that starts at bit 200, this gives 240 - 200 = 40 bits.
  built.handle_bits = static_cast<std::int64_t>(data.size() * 8 - handle_start);
  built.bytes = std::move(data);
  return built;
}

// Both names matter to the tests: a class counts as the host program's own by the start of its DXF
// name or of its C++ name. Entity classes are not used for objects.
kestrand::DxfClass object_class(std::string dxf_name, std::string cpp_name, std::int16_t number,
                                bool entity = false) {
  kestrand::DxfClass c;
  c.dxf_name = std::move(dxf_name);
  c.cpp_class_name = std::move(cpp_name);
  c.class_number = number;
  c.is_an_entity = entity;
  return c;
}

// The document gets the release, one application class and its kept record.
void add_record(CadDocument& document, const RecordSpec& spec, std::optional<std::int64_t> handle_bits,
                const kestrand::DxfClass& dxf_class) {
  // The document and the record get the same release here; a test that needs them to differ
  // changes the document's version afterwards.
  document.version = spec.version;
  document.classes.push_class(dxf_class);
  const BuiltRecord built = build_record(spec);
  kestrand::PreservedRecord record;
  record.common.handle = spec.handle;
  record.common.owner = spec.owner;
  // The record is tied to its class by this name, while the class number comes from the type in
  // its bytes.
  record.record_name = dxf_class.dxf_name;
  record.dwg_data = built.bytes;
  record.dwg_version = static_cast<std::uint8_t>(spec.version);
  // A given size replaces the true one, which lets a test keep a record beside a size that doesn't
  // fit its bytes.
  record.handle_stream_bits = handle_bits.value_or(built.handle_bits);
  document.objects.insert(spec.handle, kestrand::CadObject(record));
}

CadDocument document_with_record(const RecordSpec& spec, std::optional<std::int64_t> handle_bits = std::nullopt,
                                 const kestrand::DxfClass& dxf_class = object_class("APP_THING", "AppThing", 500)) {
  CadDocument document;
  add_record(document, spec, handle_bits, dxf_class);
  return document;
}

// Runs the step and looks the object up again as a proxy. Null means that it was not repacked. The
// pointer refers into the document and is good only while that lives unchanged.
const kestrand::ProxyObject* repacked(CadDocument& document, std::uint64_t handle = 0x2A0) {
  repack_application_objects(document);
  return document.objects.find_as<kestrand::ProxyObject>(handle);
}

TEST(RepackApplicationObjects, RebuildsTheProxyFormOfEachRelease) {
  for (const DwgVersion version :
       {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032}) {
    RecordSpec spec;
    spec.version = version;
    // Ten bits, so the data ends inside its second byte: 10110010 is 0xB2, and the last two bits,
    // 11, padded with zeros on the right, are 0xC0.
    spec.payload = {1, 0, 1, 1, 0, 0, 1, 0, 1, 1};
    if (version >= DwgVersion::AC1021) spec.text = "Wall";
    // One reference for each of the codes 2 to 5, and a relative one. The handles differ, so a
    // lost or swapped reference shows in the comparison.
    spec.references = {{2, 0x51}, {3, 0x52}, {4, 0x53}, {5, 0x54}, {0, 0x2A1, true}};
    CadDocument document = document_with_record(spec);
    document.maintenance_version = 8;
    const kestrand::ProxyObject* proxy = repacked(document);
    ASSERT_NE(proxy, nullptr) << static_cast<int>(version);
    EXPECT_EQ(proxy->common.handle, 0x2A0u);
    EXPECT_EQ(proxy->common.owner, 0x29Fu);
    EXPECT_EQ(proxy->class_number, 500);
    EXPECT_EQ(proxy->class_name, "APP_THING");
    EXPECT_EQ(proxy->maintenance_version, 8);
    // The maintenance version fills the upper 16 bits and the version code the lower ones; for
    // AC1018, with code 25, that is 524288 + 25 = 524313.
    EXPECT_EQ(proxy->drawing_format, 8 * 65536 + proxy->version_code);
    EXPECT_EQ(proxy->data_format, 0);
    EXPECT_EQ(proxy->data_bits, 10u);
    EXPECT_EQ(proxy->data, (Bytes{0xB2, 0xC0}));
    EXPECT_EQ(proxy->object_references, (std::vector<std::uint64_t>{0x51, 0x52, 0x53, 0x54, 0x2A1}));
    // Codes 2, 3, 4 and 5 become kinds 1, 2, 3 and 4. The relative reference gets kind 0, although
    // its handle is resolved like the others.
    EXPECT_EQ(proxy->reference_kinds, (Bytes{1, 2, 3, 4, 0}));
    if (version >= DwgVersion::AC1021) {
      const BuiltRecord built = build_record(spec);
      EXPECT_EQ(proxy->string_data_bits, built.text_bits);
      ASSERT_GE(built.text_bytes.size(), (built.text_bits + 7) / 8);
      const auto text_bytes = static_cast<std::ptrdiff_t>((built.text_bits + 7) / 8);
      // The bit count is rounded up to whole bytes, so a stream of 50 bits compares 7 bytes.
      EXPECT_EQ(proxy->string_data, Bytes(built.text_bytes.begin(), built.text_bytes.begin() + text_bytes));
    } else {
      EXPECT_EQ(proxy->string_data_bits, 0u);
      EXPECT_TRUE(proxy->string_data.empty());
    }
  }
}

// A class of the record's name that belongs to the host program is passed
// over, and a later application class of that name still lets it through.
TEST(RepackApplicationObjects, PassesOverHostClassesOfTheSameName) {
  RecordSpec spec;
  // The host class has number 501 and the application class 500, the type in the record. The
  // number of the proxy therefore tells which of the two was taken, and the lower-case name shows
  // that letter case doesn't matter in the match.
  CadDocument document =
      document_with_record(spec, std::nullopt, object_class("APP_THING", "AcDbThing", 501));
  document.classes.push_class(object_class("app_thing", "AppThing", 500));
  const kestrand::ProxyObject* proxy = repacked(document);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->class_number, 500);
}

// The proxy keeps the common data read from the record: reactors and the
// extension dictionary too, in every release.
TEST(RepackApplicationObjects, KeepsReactorsAndTheExtensionDictionary) {
  // These releases cover both ways of storing the dictionary: AC1015 always writes its handle,
  // while the later two have a bit that says whether it is missing.
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
    RecordSpec spec;
    spec.version = version;
    spec.reactors = {0x71, 0x72};
    spec.xdict = 0x73;
    spec.references = {{4, 0x51}};
    CadDocument document = document_with_record(spec);
    const kestrand::ProxyObject* proxy = repacked(document);
    ASSERT_NE(proxy, nullptr) << static_cast<int>(version);
    EXPECT_EQ(proxy->common.reactors, (std::vector<std::uint64_t>{0x71, 0x72})) << static_cast<int>(version);
    EXPECT_EQ(proxy->common.extension_dictionary, std::optional<std::uint64_t>(0x73)) << static_cast<int>(version);
    // Only 0x51 may be left here. A reader that miscounted the common handles would let a reactor
    // or the dictionary slip into the references, or lose this one.
    EXPECT_EQ(proxy->object_references, std::vector<std::uint64_t>{0x51}) << static_cast<int>(version);
  }
}

// The owner is the one the record's own bytes hold, not the owner the reader
// kept beside them.
TEST(RepackApplicationObjects, TakesTheOwnerFromTheRecordItself) {
  RecordSpec spec;
  spec.owner = 0x29F;
  CadDocument document = document_with_record(spec);
  auto* kept = document.objects.find_mut_as<kestrand::PreservedRecord>(0x2A0);
  ASSERT_NE(kept, nullptr);
  // Changes only the kept copy of the owner. The bytes were built before and still hold 0x29F, so
  // the two sources now disagree.
  kept->common.owner = 0x1C;
  const kestrand::ProxyObject* proxy = repacked(document);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->common.owner, 0x29Fu);
}

// The drawing-format version code of each release that has one.
TEST(RepackApplicationObjects, VersionCodesOfTheReleases) {
  const std::pair<DwgVersion, std::int32_t> codes[] = {
      {DwgVersion::AC1012, 19}, {DwgVersion::AC1014, 21}, {DwgVersion::AC1015, 23}, {DwgVersion::AC1018, 25},
      {DwgVersion::AC1021, 27}, {DwgVersion::AC1024, 29}, {DwgVersion::AC1027, 31}, {DwgVersion::AC1032, 33}};
  // The codes rise by two from one release to the next. A release without a code gives no value at
  // all, so a caller can't take it for code 0.
  for (const auto& [version, code] : codes) EXPECT_EQ(proxy_version_code(version), code) << static_cast<int>(version);
  EXPECT_EQ(proxy_version_code(DwgVersion::AC1009), std::nullopt);
  EXPECT_EQ(proxy_version_code(DwgVersion::Unknown), std::nullopt);
}

// Before AC1024 the handle-stream size is not part of the frame; a size of
// exactly the record's bits is still within the record.
TEST(RepackApplicationObjects, AHandleStreamOfTheWholeRecordIsWithinIt) {
  RecordSpec spec;
  spec.references = {{4, 0x51}};
  const BuiltRecord built = build_record(spec);
  // The size claims all bits for the handle stream, which would put its start at bit 0. The AC1018
  // record holds the true start itself, so 0x51 is still found.
  CadDocument document = document_with_record(spec, static_cast<std::int64_t>(built.bytes.size() * 8));
  const kestrand::ProxyObject* proxy = repacked(document);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->object_references, std::vector<std::uint64_t>{0x51});
}

TEST(RepackApplicationObjects, DrawingFormatOfAnAc1027Document) {
  RecordSpec spec;
  spec.version = DwgVersion::AC1027;
  CadDocument document = document_with_record(spec);
  document.maintenance_version = 8;
  const kestrand::ProxyObject* proxy = repacked(document);
  ASSERT_NE(proxy, nullptr);
  // 8 * 65536 + 31 = 524319; written out here, so the test doesn't repeat the calculation it
  // checks.
  EXPECT_EQ(proxy->drawing_format, 524'319);
  EXPECT_EQ(proxy->version_code, 31);
}

// Each case takes a record that could be repacked and changes one condition or two that belong
// together. The object must then stay as it was in full, not merely stay unconverted.
TEST(RepackApplicationObjects, LeavesRecordsItCannotRebuildAsTheyWere) {
  struct Case {
    const char* what;
    kestrand::DxfClass dxf_class;
    std::uint16_t type = 500;
    std::uint64_t record_handle = 0x2A0;
    DwgVersion version = DwgVersion::AC1018;
    std::optional<std::int64_t> handle_bits;
  };
  const kestrand::DxfClass app = object_class("APP_THING", "AppThing", 500);
  // No value means that the size measured by build_record is used, so a case with it is refused
  // for some other reason than its size.
  const std::nullopt_t recorded = std::nullopt;
  const Case cases[] = {
      {"host class by DXF name", object_class("AcDbThing", "AppThing", 500), 500, 0x2A0, DwgVersion::AC1018,
       recorded},
      {"host class by DXF name, upper case", object_class("ACAD_THING", "AppThing", 500), 500, 0x2A0,
       DwgVersion::AC1018, recorded},
      {"host class by C++ name", object_class("APP_THING", "AcDbThing", 500), 500, 0x2A0, DwgVersion::AC1018,
       recorded},
      {"entity class only", object_class("APP_THING", "AppThing", 500, true), 500, 0x2A0, DwgVersion::AC1018,
       recorded},
      {"record type below 500", object_class("APP_THING", "AppThing", 499), 499, 0x2A0, DwgVersion::AC1018,
       recorded},
      {"handle differs", app, 500, 0x2A1, DwgVersion::AC1018, recorded},
      {"negative handle-stream size", app, 500, 0x2A0, DwgVersion::AC1018, -2},
      {"size not recorded, AC1024", app, 500, 0x2A0, DwgVersion::AC1024, -1},
      {"size not recorded, AC1018", app, 500, 0x2A0, DwgVersion::AC1018, -1},
      {"handle stream beyond the record", app, 500, 0x2A0, DwgVersion::AC1024, 100'000},
  };
  for (const Case& c : cases) {
    RecordSpec spec;
    spec.version = c.version;
    spec.type = c.type;
    spec.handle = c.record_handle;
    spec.references = {{4, 0x51}};
    CadDocument document = document_with_record(spec, c.handle_bits, c.dxf_class);
    // Moves the object from 0x2A1 to 0x2A0, in its own handle as well as in the map's key. The
    // only place that still says 0x2A1 is the record's bytes.
    if (c.record_handle != 0x2A0) {
      // The kept object has another handle than its record names.
      kestrand::CadObject object = *document.objects.find(c.record_handle);
      document.objects.remove(c.record_handle);
      object.set_handle(0x2A0);
      document.objects.insert(0x2A0, object);
    }
    // The copy is taken after the move above, so the comparison covers only what the repacking
    // itself does.
    const CadDocument before = document;
    repack_application_objects(document);
    EXPECT_EQ(document.objects, before.objects) << c.what;
  }

  // A drawing read from an AC1009 file: nothing changes.
  RecordSpec spec;
  CadDocument r12 = document_with_record(spec);
  // Only the document's release changes; the record still says AC1018 and would be repacked in a
  // document of that release.
  r12.version = DwgVersion::AC1009;
  const CadDocument before = r12;
  repack_application_objects(r12);
  EXPECT_EQ(r12.objects, before.objects);
}

// Many classes and many kept records of unlisted classes: the class list is
// looked up once per document, so the step stays linear (a search of the
// whole list per record took seconds here), and the one listed record among
// them is still repacked with its own class.
TEST(RepackApplicationObjects, ManyClassesAndRecordsAreLookedUpOnce) {
  RecordSpec spec;
  CadDocument document = document_with_record(spec);
  // The class numbers run from 501 to 30500, which still fits the signed 16 bits of class_number,
  // and none of them is the 500 of the record under test.
  constexpr int kCount = 30'000;
  for (int i = 0; i < kCount; ++i) {
    document.classes.push_class(
        object_class(fmt::format("APPCLASS{:05}", i), "AppClass", static_cast<std::int16_t>(501 + i)));
    kestrand::PreservedRecord record;
    record.common.handle = 0x10000 + static_cast<std::uint64_t>(i);
    // None of these names is in the class list, which is the worst case for a search per record:
    // 30,000 records against 30,001 classes would be some 900 million comparisons.
    record.record_name = fmt::format("APPOTHER{:05}", i);
    // One byte is no readable record. It is enough, as the name already rules the record out.
    record.dwg_data = {0};
    record.dwg_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
    document.objects.insert(record.common.handle, kestrand::CadObject(record));
  }
  // The clock starts after the document is filled, so the time covers the repacking and one lookup
  // of its result.
  const auto start = std::chrono::steady_clock::now();
  const kestrand::ProxyObject* proxy = repacked(document);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->class_number, 500);
  EXPECT_EQ(proxy->class_name, "APP_THING");
  // A record without a class stays a kept record and doesn't vanish.
  EXPECT_NE(document.objects.find_as<kestrand::PreservedRecord>(0x10000), nullptr);
  EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
}

// Random class lists with repeated names and numbers in mixed letter case,
// entity classes, host classes and non-ASCII names, against an ordered search
// of the whole list per record: a record is repacked exactly when some object
// class of its name (ASCII case ignored) is an application class and some
// object class has its type number, and then takes the first such class of
// that number.
TEST(RepackApplicationObjects, FindsTheClassesAnOrderedSearchOfTheListFinds) {
  // The last two names differ in one byte only, 0x84 against 0xA4. That is the same distance as
  // between the two cases of an ASCII letter, so a comparison that folds more than a to z would
  // wrongly join them.
  const std::vector<std::string> names = {"APP_A",  "App_B",  "APP_C",        "ACAD_D",
                                          "AcDbE", "acdb_f", "\xC3\x84PP_G", "\xC3\xA4PP_G"};
  // Only the first spelling of the prefix marks a host class. The C++ name is compared with its
  // letter case, so acdbThing and ACDBThing are still application classes.
  const std::vector<std::string> cpp_names = {"AppThing", "AcDbThing", "acdbThing", "ACDBThing"};
  const auto upper_ascii = [](std::string text) {
    for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return text;
  };
  const auto same_ignoring_case = [&](const std::string& a, const std::string& b) {
    return upper_ascii(a) == upper_ascii(b);
  };
  // The DXF name is tested without regard to case and the C++ name with it, so acdb_f is a host
  // class by name while a class with the C++ name ACDBThing is not one by that.
  const auto application = [&](const kestrand::DxfClass& c) {
    const std::string upper = upper_ascii(c.dxf_name);
    return !c.cpp_class_name.starts_with("AcDb") && !upper.starts_with("ACDB") && !upper.starts_with("ACAD");
  };
  // The seed is fixed, so a trial that fails in one build fails again in the next run of it, and
  // the message names the trial.
  std::mt19937 random(20'261'230);
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  const auto mixed_case = [&](std::string text) {
    for (char& c : text) {
      // About half of the characters are left alone, and the rest switch case if they are ASCII
      // letters. Digits, underscores and bytes above ASCII stay as they are.
      if (pick(2) == 0) continue;
      if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
      } else if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return text;
  };
  int repacked_count = 0;
  int kept_count = 0;
  for (int trial = 0; trial < 400; ++trial) {
    CadDocument document;
    document.version = DwgVersion::AC1018;
    const std::size_t class_count = 1 + pick(8);
    for (std::size_t i = 0; i < class_count; ++i) {
      // With eight names, three numbers and up to eight classes, repeated names and numbers are
      // common, and about one class in four is an entity class.
      document.classes.push_class(object_class(mixed_case(names[pick(names.size())]),
                                               cpp_names[pick(cpp_names.size())],
                                               static_cast<std::int16_t>(500 + pick(3)), pick(4) == 0));
    }
    struct Kept {
      std::uint64_t handle;
      std::uint16_t type;
      std::string name;
    };
    // The name and type are noted apart from the document, because the kept record is gone from it
    // once the object has become a proxy.
    std::vector<Kept> records;
    const std::size_t record_count = 1 + pick(5);
    for (std::size_t i = 0; i < record_count; ++i) {
      RecordSpec spec;
      spec.handle = 0x2A0 + i;
      // The types go up to 503 but the class numbers only to 502, so records of type 503 have no
      // class of their number and must be kept.
      spec.type = static_cast<std::uint16_t>(500 + pick(4));
      spec.references = {{4, 0x51}};
      const BuiltRecord built = build_record(spec);
      kestrand::PreservedRecord record;
      record.common.handle = spec.handle;
      record.common.owner = spec.owner;
      record.record_name = mixed_case(names[pick(names.size())]);
      record.dwg_data = built.bytes;
      record.dwg_version = static_cast<std::uint8_t>(spec.version);
      record.handle_stream_bits = built.handle_bits;
      document.objects.insert(spec.handle, kestrand::CadObject(record));
      records.push_back({spec.handle, spec.type, record.record_name});
    }
    // The list is copied before the step runs, so the expectation rests on the classes as they
    // were given to it.
    const std::vector<kestrand::DxfClass> classes = document.classes.classes;
    repack_application_objects(document);
    for (const Kept& kept : records) {
      // The name and the number are looked up apart, and different classes may answer. With APP_A
      // as 501 and ACAD_D as 500, a record APP_A of type 500 is let through by the first class,
      // but its proxy takes number and name from the second.
      const bool named = std::any_of(classes.begin(), classes.end(), [&](const kestrand::DxfClass& c) {
        return !c.is_an_entity && same_ignoring_case(c.dxf_name, kept.name) && application(c);
      });
      // find_if stops at the first object class with the number, whatever its name and whether or
      // not it is a host class.
      const auto numbered = std::find_if(classes.begin(), classes.end(), [&](const kestrand::DxfClass& c) {
        return !c.is_an_entity && c.class_number == kept.type;
      });
      const kestrand::ProxyObject* proxy = document.objects.find_as<kestrand::ProxyObject>(kept.handle);
      const std::string where =
          fmt::format("trial {} record {:X} {} type {}", trial, kept.handle, kept.name, kept.type);
      if (named && numbered != classes.end()) {
        ++repacked_count;
        ASSERT_NE(proxy, nullptr) << where;
        EXPECT_EQ(proxy->class_number, kept.type) << where;
        // The name is compared in the letter case of the class list, not in that of the record,
        // which was mixed separately.
        EXPECT_EQ(proxy->class_name, numbered->dxf_name) << where;
      } else {
        ++kept_count;
        EXPECT_EQ(proxy, nullptr) << where;
        EXPECT_NE(document.objects.find_as<kestrand::PreservedRecord>(kept.handle), nullptr) << where;
      }
    }
  }
  // Both outcomes are met often enough for the comparison to mean something.
  EXPECT_GT(repacked_count, 100);
  // Without these two counts, a step that repacked nothing or a poor mix of names could leave one
  // of the branches above untested.
  EXPECT_GT(kept_count, 100);
}

TEST(RepackApplicationObjects, ReadsAtMostOneHundredThousandReferences) {
  // The owner belongs to the common data; the references follow it.
  RecordSpec spec;
  // These come after the owner in the handle stream. If the owner counted towards the limit, this
  // record would already be one over it.
  spec.zero_references = 100'000;
  CadDocument at_limit = document_with_record(spec);
  const kestrand::ProxyObject* proxy = repacked(at_limit);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->object_references.size(), 100'000u);
  // A null reference is kept as an entry of its own, with kind 0, so the positions of the
  // references after it don't move.
  EXPECT_EQ(proxy->reference_kinds[0], 0);

  spec.zero_references = 100'001;
  CadDocument over = document_with_record(spec);
  // One reference too many refuses the whole record; the list isn't cut to the limit, which would
  // give a proxy that had lost a reference.
  EXPECT_EQ(repacked(over), nullptr);
  EXPECT_NE(over.objects.find_as<kestrand::PreservedRecord>(0x2A0), nullptr);
}

// An application entity kept as its raw record.
kestrand::UnknownEntity kept_entity(RecordSpec spec) {
  // The spec is taken by value, so the entity flag set here doesn't reach the caller. A test that
  // calls build_record with its own spec afterwards gets the object form, with the same text
  // stream.
  spec.entity = true;
  const BuiltRecord built = build_record(spec);
  kestrand::UnknownEntity entity;
  entity.common.handle = spec.handle;
  entity.dxf_name = "APP_SHAPE";
  entity.dwg_object_type = static_cast<std::int16_t>(spec.type);
  entity.raw_dwg_record = built.bytes;
  // Only from AC1024 on does the entity get its handle-stream size; for older releases it stays 0
  // and the record's own start position has to serve.
  entity.handle_stream_bits =
      spec.version >= DwgVersion::AC1024 ? static_cast<std::uint64_t>(built.handle_bits) : 0;
  entity.source_version = static_cast<std::uint8_t>(spec.version);
  return entity;
}

TEST(RebuildProxyStringData, CopiesTheStringStreamFromAc1021On) {
  for (const DwgVersion version : {DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032}) {
    // Type 498 is below the numbers of application classes and has no class here, 501 is above
    // 500; the strings must be copied for both.
    for (const std::uint16_t type : {std::uint16_t{498}, std::uint16_t{501}}) {
      RecordSpec spec;
      spec.version = version;
      spec.type = type;
      spec.text = "APP_SHAPE and its strings";
      const ProxyStringData rebuilt = rebuild_proxy_string_data(kept_entity(spec));
      ASSERT_TRUE(std::holds_alternative<kestrand::BinaryChunks>(rebuilt))
          << static_cast<int>(version) << " " << std::get<std::string>(rebuilt);
      const auto& chunks = std::get<kestrand::BinaryChunks>(rebuilt);
      const BuiltRecord built = build_record(spec);
      // The bit count is checked apart from the bytes, since a wrong count within the last byte
      // would leave the bytes equal.
      EXPECT_EQ(chunks.total_bits, built.text_bits);
      // The whole stream, the class name the proxy's record reads first included.
      EXPECT_EQ(kestrand::join_binary_chunks(chunks), built.text_bytes);
    }
  }
  // No string stream: no bits.
  RecordSpec plain;
  // This record has its presence bit clear. The answer is an empty stream and not a refusal, so a
  // caller must not treat 0 bits as a failure.
  plain.version = DwgVersion::AC1024;
  const ProxyStringData empty = rebuild_proxy_string_data(kept_entity(plain));
  ASSERT_TRUE(std::holds_alternative<kestrand::BinaryChunks>(empty));
  EXPECT_EQ(std::get<kestrand::BinaryChunks>(empty).total_bits, 0u);
}

TEST(RebuildProxyStringData, NothingBeforeAc1021OrWithoutARecord) {
  RecordSpec spec;
  spec.version = DwgVersion::AC1018;
  spec.type = 498;
  kestrand::UnknownEntity old = kept_entity(spec);
  // One byte that could not be read as a record: if the release were not tested first, the result
  // would be a message and not empty chunks.
  old.raw_dwg_record = Bytes{0xFF};  // not read at all
  ASSERT_TRUE(std::holds_alternative<kestrand::BinaryChunks>(rebuild_proxy_string_data(old)));
  EXPECT_TRUE(std::get<kestrand::BinaryChunks>(rebuild_proxy_string_data(old)).chunks.empty());
  // The release is new enough here, but the entity holds no raw record, which also gives empty
  // chunks.
  kestrand::UnknownEntity none;
  none.source_version = static_cast<std::uint8_t>(DwgVersion::AC1032);
  EXPECT_TRUE(std::get<kestrand::BinaryChunks>(rebuild_proxy_string_data(none)).chunks.empty());
}

// A refusal comes back as text in the other alternative of the result. Each case starts from the
// same good entity and spoils it in one way, so the message belongs to that one change.
TEST(RebuildProxyStringData, Refusals) {
  RecordSpec spec;
  spec.version = DwgVersion::AC1024;
  spec.type = 498;
  spec.text = "X";
  struct Case {
    const char* message;
    std::function<void(kestrand::UnknownEntity&)> change;
  };
  const Case cases[] = {
      {"DWG proxy text: negative handle stream size",
       [](kestrand::UnknownEntity& e) { e.handle_stream_bits = std::uint64_t{1} << 63; }},
      {"DWG proxy text: handle stream exceeds record",
       [](kestrand::UnknownEntity& e) { e.handle_stream_bits = e.raw_dwg_record->size() * 8 + 1; }},
      {"DWG proxy text: registered entity has no application class",
       [](kestrand::UnknownEntity& e) {
         // The type stands in the bytes as well as in the entity's field, so a new record is built
         // for it. 300 is below 500 and, unlike 498, is not accepted.
         RecordSpec low;
         low.version = DwgVersion::AC1024;
         low.type = 300;
         e = kept_entity(low);
       }},
  };
  for (const Case& c : cases) {
    kestrand::UnknownEntity entity = kept_entity(spec);
    c.change(entity);
    const ProxyStringData rebuilt = rebuild_proxy_string_data(entity);
    ASSERT_TRUE(std::holds_alternative<std::string>(rebuilt)) << c.message;
    EXPECT_EQ(std::get<std::string>(rebuilt), c.message);
  }
  // A record the reader cannot frame: the codec's text after the prefix.
  kestrand::UnknownEntity broken = kept_entity(spec);
  // The size of 0 passes both checks of the handle stream, so the failure comes from reading the
  // single byte.
  broken.raw_dwg_record = Bytes{0x00};
  broken.handle_stream_bits = 0;
  const ProxyStringData rebuilt = rebuild_proxy_string_data(broken);
  ASSERT_TRUE(std::holds_alternative<std::string>(rebuilt));
  // Only the prefix is compared; the words after it come from the codec.
  EXPECT_TRUE(std::get<std::string>(rebuilt).starts_with("DWG proxy text: ")) << std::get<std::string>(rebuilt);
}

TEST(ConvertProxyRecords, LeavesOutApplicationEntitiesWhoseStringsDoNotRead) {
  CadDocument document;
  document.version = DwgVersion::AC1024;
  // The class has number 501 but is the first in the list, and the converted entity names it by
  // that position: 500 + 0 = 500.
  document.classes.push_class(object_class("APP_SHAPE", "AppShape", 501, true));
  RecordSpec spec;
  spec.version = DwgVersion::AC1024;
  spec.type = 501;
  // The handles 753 and 754 are 0x2F1 and 0x2F2; the second appears in that form in the notice
  // below.
  spec.handle = 753;
  spec.text = "S";
  document.push_entity(kept_entity(spec));
  spec.handle = 754;
  kestrand::UnknownEntity bad = kept_entity(spec);
  // The size is one byte larger than the record holds. Only this entity may be lost; the good one
  // before it is still converted.
  bad.handle_stream_bits = bad.raw_dwg_record->size() * 8 + 8;
  document.push_entity(bad);
  const std::vector<std::string> notices = convert_proxy_records(document);
  ASSERT_NE(document.entity(753), nullptr);
  // Now a proxy entity that names its class by its position.
  const auto* converted = document.entity(753)->get_if<kestrand::ExtendedEntity>();
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(std::get<kestrand::ExtendedProxyEntity>(converted->payload).application_class_id, 500);
  EXPECT_EQ(document.entity(754), nullptr);
  // One summary with the counts comes first, then one notice for each record left out, with its
  // handle and the reason.
  const std::vector<std::string> expected = {
      "DWG: partial read; application proxy records left out (entities: 1, objects: 0)",
      "DWG: proxy entity 0x2F2 left out: DWG proxy text: handle stream exceeds record"};
  EXPECT_EQ(notices, expected);
}

// The proxy entity made of a kept application entity carries the bits after
// the entity's common data and the references after its common handles (the
// layer here), not the whole record.
TEST(ConvertProxyRecords, ApplicationEntitiesKeepTheirOwnDataBitsAndReferences) {
  for (const DwgVersion version :
       {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032}) {
    CadDocument document;
    document.version = version;
    document.classes.push_class(object_class("APP_SHAPE", "AppShape", 501, true));
    RecordSpec spec;
    spec.version = version;
    spec.type = 501;
    // The same bits as in the object test, so the same bytes are expected: 0xB2, 0xC0 with a count
    // of 10. If common data leaked into them, both the count and the bytes would change.
    spec.payload = {1, 0, 1, 1, 0, 0, 1, 0, 1, 1};
    if (version >= DwgVersion::AC1021) spec.text = "Shape";
    spec.references = {{2, 0x51}, {3, 0x52}, {4, 0x53}, {5, 0x54}, {0, 0x2A1, true}};
    document.push_entity(kept_entity(spec));
    const std::vector<std::string> notices = convert_proxy_records(document);
    EXPECT_TRUE(notices.empty()) << static_cast<int>(version) << " " << (notices.empty() ? "" : notices.back());
    ASSERT_NE(document.entity(0x2A0), nullptr) << static_cast<int>(version);
    const auto* converted = document.entity(0x2A0)->get_if<kestrand::ExtendedEntity>();
    ASSERT_NE(converted, nullptr) << static_cast<int>(version);
    const auto& proxy = std::get<kestrand::ExtendedProxyEntity>(converted->payload);
    EXPECT_EQ(proxy.application_class_id, 500);
    EXPECT_EQ(proxy.entity_data.total_bits, 10u) << static_cast<int>(version);
    EXPECT_EQ(kestrand::join_binary_chunks(proxy.entity_data), (Bytes{0xB2, 0xC0})) << static_cast<int>(version);
    std::vector<std::uint64_t> handles;
    Bytes kinds;
    // The handles and kinds are split into two lists, so a failure shows whether the target or the
    // way it is held went wrong.
    for (const kestrand::ProxyObjectReference& reference : proxy.references) {
      handles.push_back(reference.handle);
      kinds.push_back(reference.kind);
    }
    // The layer 0x10 is the first handle of an entity here, and from AC1018 on the only common
    // one. It belongs to the entity and must not appear in this list.
    EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x51, 0x52, 0x53, 0x54, 0x2A1})) << static_cast<int>(version);
    EXPECT_EQ(kinds, (Bytes{1, 2, 3, 4, 0})) << static_cast<int>(version);
    if (version >= DwgVersion::AC1021) {
      EXPECT_EQ(proxy.string_data.total_bits, build_record(spec).text_bits);
    }
  }
}

// Where two classes carry one type number, the entity's class is the first
// of them in the list: its C++ name picks the class the proxy names.
TEST(ConvertProxyRecords, ApplicationEntityTakesTheFirstClassOfItsNumber) {
  CadDocument document;
  document.version = DwgVersion::AC1018;
  document.classes.push_class(object_class("APP_SHAPE", "AppShape", 501, true));
  // Same DXF name and same number, so only the C++ name and the place tell the two apart. The
  // second would give 501 as class id, the first gives 500.
  document.classes.push_class(object_class("APP_SHAPE", "OtherShape", 501, true));
  RecordSpec spec;
  spec.version = DwgVersion::AC1018;
  spec.type = 501;
  document.push_entity(kept_entity(spec));
  const std::vector<std::string> notices = convert_proxy_records(document);
  EXPECT_TRUE(notices.empty()) << (notices.empty() ? "" : notices.back());
  ASSERT_NE(document.entity(0x2A0), nullptr);
  const auto* converted = document.entity(0x2A0)->get_if<kestrand::ExtendedEntity>();
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(std::get<kestrand::ExtendedProxyEntity>(converted->payload).application_class_id, 500);
}

// A kept record whose common data no longer reads is left out with the
// codec's reason; one without own data or references gives empty ones.
TEST(ConvertProxyRecords, ApplicationEntitiesWhoseRecordDoesNotReadAgain) {
  CadDocument document;
  document.version = DwgVersion::AC1018;
  document.classes.push_class(object_class("APP_SHAPE", "AppShape", 501, true));
  RecordSpec spec;
  // No payload, text or references: the record is complete but has nothing of its own after the
  // common data.
  spec.type = 501;
  kestrand::UnknownEntity bare = kept_entity(spec);
  document.push_entity(bare);
  spec.handle = 0x2B0;
  spec.payload = {1, 1, 1};
  kestrand::UnknownEntity cut = kept_entity(spec);
  // Six bytes are 48 bits, and the 32 bits of the handle-stream start lie among them, so the
  // record breaks off before its common data ends.
  cut.raw_dwg_record->resize(6);
  document.push_entity(cut);
  const std::vector<std::string> notices = convert_proxy_records(document);
  ASSERT_NE(document.entity(0x2A0), nullptr);
  const auto* converted = document.entity(0x2A0)->get_if<kestrand::ExtendedEntity>();
  ASSERT_NE(converted, nullptr);
  const auto& proxy = std::get<kestrand::ExtendedProxyEntity>(converted->payload);
  // An entity without data is still converted; empty data is no reason to leave it out.
  EXPECT_EQ(proxy.entity_data.total_bits, 0u);
  EXPECT_TRUE(proxy.references.empty());
  EXPECT_EQ(document.entity(0x2B0), nullptr);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], "DWG: partial read; application proxy records left out (entities: 1, objects: 0)");
  EXPECT_TRUE(notices[1].starts_with("DWG: proxy entity 0x2B0 left out: DWG proxy text: ")) << notices[1];
}

// What a proxy entity of a DXF file carries: its data bits and bytes (group
// 161 and the 310 groups after it) and its references with their kinds.
struct TwinProxy {
  std::uint64_t data_bits = 0;
  std::string data_hex;
  std::uint64_t string_bits = 0;  // group 162 and the 311 groups after it
  std::string string_hex;
  std::vector<std::pair<std::uint64_t, std::uint8_t>> references;
};

// DXF text is a row of line pairs, a group code and then its value. The text is first split into
// lines, then walked two at a time, and the pairs of each proxy entity are gathered under its
// handle.
std::map<std::uint64_t, TwinProxy> twin_proxy_entities(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // The last line may have no line break after it; it then runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  std::map<std::uint64_t, TwinProxy> found;
  bool in_proxy = false;
  bool in_data = false;
  std::uint64_t handle = 0;
  TwinProxy current;
  // The step of two keeps codes and values apart, and a code at the very end without a value is
  // ignored.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::stoi(lines[i]);
    std::string value = lines[i + 1];
    value.erase(0, value.find_first_not_of(' '));
    if (code == 0) {
      // A proxy is stored only when the next group 0 arrives. The last one relies on the pair that
      // closes the file, 0 and EOF, to be stored.
      if (in_proxy) found[handle] = current;
      in_proxy = value == "ACAD_PROXY_ENTITY";
      in_data = false;
      // Starting afresh matters: data_bits must be 0 again, or the references test below would
      // count groups of the next entity's common part.
      current = TwinProxy{};
      continue;
    }
    if (!in_proxy) continue;
    if (code == 5) handle = std::stoull(value, nullptr, 16);
    // A group of another code ends the run, so only the 310 groups that directly follow 161 are
    // added to the data; those elsewhere in the entity are passed over.
    if (code != 310) in_data = false;
    if (code == 161) {
      current.data_bits = std::stoull(value);
      in_data = true;
    } else if (code == 310 && in_data) {
      current.data_hex += value;
    } else if (code == 162) {
      current.string_bits = std::stoull(value);
    } else if (code == 311) {
      current.string_hex += value;
    } else if (current.data_bits != 0 && code >= 330 && code <= 360 && code % 10 == 0) {
      // 350 soft owner, 360 hard owner, 330 soft pointer, 340 hard pointer.
      const std::uint8_t kind = code == 350 ? 1 : code == 360 ? 2 : code == 330 ? 3 : 4;
      // While data_bits is 0 these codes are not taken for references, which keeps out the 330
      // group of the owner, as it comes before group 161. After it, a group 360 with 51 gives
      // handle 0x51 and kind 2.
      current.references.emplace_back(std::stoull(value, nullptr, 16), kind);
    }
  }
  return found;
}

// The walls of an AC1027 sample are application entities the codec keeps as
// their records; converted, each carries the data bits and references that the
// drawing's own DXF twin gives its ACAD_PROXY_ENTITY.
TEST(ConvertProxyRecordsSample, ApplicationEntitiesMatchTheProxiesOfTheDxfTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::vector<std::uint8_t> input;
  // At most 64 MiB is read: 64 << 20 bytes.
  ASSERT_EQ(vorn::read_at_most(vorn::testdata::find_sample(root, "gh109_1.dwg"), std::uint64_t{64} << 20, input), 0);
  std::vector<std::uint8_t> twin_bytes;
  ASSERT_EQ(vorn::read_at_most(vorn::testdata::find_sample(root, "gh109_1.dxf"), std::uint64_t{64} << 20, twin_bytes),
            0);
  const std::map<std::uint64_t, TwinProxy> twin =
      twin_proxy_entities(std::string(twin_bytes.begin(), twin_bytes.end()));
  // The loops below run over this map, so with an empty one they would pass without having
  // compared anything.
  ASSERT_EQ(twin.size(), 25u);
  auto read = read_dwg_failsafe(input);
  ASSERT_TRUE(read.ok()) << read.error().message();
  CadDocument& document = read->document;
  for (const auto& [handle, expected] : twin) {
    const kestrand::CadEntity* kept = document.entity(handle);
    ASSERT_NE(kept, nullptr) << std::hex << handle;
    // Shows that the entities really start as kept records, so that the proxies found afterwards
    // come from the conversion and not from the reader.
    ASSERT_NE(kept->get_if<kestrand::UnknownEntity>(), nullptr) << std::hex << handle;
  }
  const std::vector<std::string> notices = convert_proxy_records(document);
  // The message is built only if the expectation fails, that is, when there is a notice to show;
  // front() isn't called on an empty list.
  EXPECT_TRUE(notices.empty()) << notices.front();
  for (const auto& [handle, expected] : twin) {
    const auto* converted = document.entity(handle)->get_if<kestrand::ExtendedEntity>();
    ASSERT_NE(converted, nullptr) << std::hex << handle;
    const auto& proxy = std::get<kestrand::ExtendedProxyEntity>(converted->payload);
    EXPECT_EQ(proxy.entity_data.total_bits, expected.data_bits) << std::hex << handle;
    // The twin's data may run on past its bit count (whatever bits followed
    // the data, a whole byte of them at times); only the data's own bits are
    // compared.
    Bytes twin_data;
    // Two hex digits make one byte, so B2C0 gives 0xB2 and 0xC0; a digit left over at the end is
    // ignored.
    for (std::size_t i = 0; i + 1 < expected.data_hex.size(); i += 2) {
      twin_data.push_back(static_cast<std::uint8_t>(std::stoul(expected.data_hex.substr(i, 2), nullptr, 16)));
    }
    // Checked before the resize, which may then only shorten the data. Otherwise it would fill up
    // with zeros and hide that the twin has too few bytes.
    ASSERT_GE(twin_data.size(), (expected.data_bits + 7) / 8) << std::hex << handle;
    twin_data.resize(static_cast<std::size_t>((expected.data_bits + 7) / 8));
    // For 10 bits the remainder is 2: 0xFF00 >> 2 is 0x3FC0, whose low byte 0xC0 keeps the first
    // two bits of the last byte. A remainder of 0 must be left out, as the mask would then clear a
    // byte that counts in full.
    if (expected.data_bits % 8 != 0) twin_data.back() &= static_cast<std::uint8_t>(0xFF00u >> (expected.data_bits % 8));
    EXPECT_EQ(kestrand::join_binary_chunks(proxy.entity_data), twin_data) << std::hex << handle;
    // The string stream, rebuilt apart from the data, against the twin's too.
    EXPECT_EQ(proxy.string_data_bits, expected.string_bits) << std::hex << handle;
    Bytes twin_strings;
    for (std::size_t i = 0; i + 1 < expected.string_hex.size(); i += 2) {
      twin_strings.push_back(static_cast<std::uint8_t>(std::stoul(expected.string_hex.substr(i, 2), nullptr, 16)));
    }
    ASSERT_GE(twin_strings.size(), (expected.string_bits + 7) / 8) << std::hex << handle;
    // Cut and masked in the same way as the data, so bits that follow the strings in their last
    // byte don't count.
    twin_strings.resize(static_cast<std::size_t>((expected.string_bits + 7) / 8));
    if (expected.string_bits % 8 != 0) {
      twin_strings.back() &= static_cast<std::uint8_t>(0xFF00u >> (expected.string_bits % 8));
    }
    EXPECT_EQ(kestrand::join_binary_chunks(proxy.string_data), twin_strings) << std::hex << handle;
    std::vector<std::pair<std::uint64_t, std::uint8_t>> references;
    for (const kestrand::ProxyObjectReference& reference : proxy.references) {
      references.emplace_back(reference.handle, reference.kind);
    }
    // The order is compared too, not only which handles occur.
    EXPECT_EQ(references, expected.references) << std::hex << handle;
  }
}

TEST(BuildSortentsGroups, WritesEveryPairAsItStands) {
  CadDocument document;
  document.version = DwgVersion::AC1018;
  kestrand::SortEntsTable table;
  table.common.handle = 0x2A0;
  table.common.owner = 0x29F;
  table.block_record = 0x1F;
  table.entries = {{0x30, 0x31}, {0x40, 0x41}};
  // Groups left from before: they must be replaced by the new ones, not kept or added to.
  table.dxf_pairs = std::vector<std::pair<std::int32_t, std::string>>{{1, "stale"}};
  document.objects.insert(0x2A0, kestrand::CadObject(table));
  build_sortents_groups(document);
  const auto* built = document.objects.find_as<kestrand::SortEntsTable>(0x2A0);
  ASSERT_TRUE(built->dxf_pairs.has_value());
  // Handles are written as upper-case hex without leading zeros or a prefix. The four pairs of the
  // table itself come first, then for each entry the entity under 331 and its sort handle under 5.
  const std::vector<std::pair<std::int32_t, std::string>> expected = {
      {5, "2A0"}, {330, "29F"}, {100, "AcDbSortentsTable"}, {330, "1F"},
      {331, "30"}, {5, "31"},   {331, "40"},                {5, "41"}};
  EXPECT_EQ(*built->dxf_pairs, expected);
  EXPECT_EQ(built->dxf_pairs_version, static_cast<std::uint8_t>(DwgVersion::AC1018));
}

TEST(DxfFromRead, RepackedApplicationObjectsAreWrittenAsProxies) {
  // A class number none of the new document's own classes has.
  RecordSpec spec;
  // The same number is given to the class below; the record finds its class by it.
  spec.type = 990;
  spec.owner = 0xC;
  spec.references = {{4, 0x51}};
  DwgRead read{kestrand::new_document(), {}};
  add_record(read.document, spec, std::nullopt, object_class("APP_THING", "AppThing", 990));
  auto converted = dxf_from_read(std::move(read), 1000, 1 << 30);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  const std::string text(converted->payload.begin(), converted->payload.end());
  // The handle follows directly on the type, so the text can match only at this one object. The
  // group code is padded to three places, and lines end with a carriage return and a line feed.
  EXPECT_NE(text.find("ACAD_PROXY_OBJECT\r\n  5\r\n2A0\r\n"), std::string::npos);
  // Repacked, the object is no longer counted among those left out.
  EXPECT_TRUE(converted->notices.empty()) << converted->notices.front();
}

// The pairs of the first record of that type in DXF text, after its 0 pair.
std::vector<std::pair<std::int32_t, std::string>> record_pairs(const std::string& text, std::string_view type) {
  // Reads the text back through the codec's own pair reader, so the tests compare groups and not
  // the layout of lines. A type that doesn't occur gives an empty list.
  auto stream = kestrand::open_dxf_pair_stream(text);
  EXPECT_TRUE(stream.ok());
  std::vector<std::pair<std::int32_t, std::string>> pairs;
  // EXPECT_TRUE lets the function go on after a failure, so it has to leave here before the stream
  // is used.
  if (!stream.ok()) return pairs;
  bool inside = false;
  while (true) {
    kestrand::PairResult pair = stream.value()->next_group_pair();
    // Both a pair that can't be read and the end of the text stop the walk, with the pairs found
    // so far.
    if (!pair.ok() || !pair.value()) break;
    if (pair.value()->code == 0) {
      // The next group 0 closes the record, so a second record of the same type is not added to
      // the first.
      if (inside) break;
      inside = pair.value()->text == type;
      continue;
    }
    if (inside) pairs.emplace_back(pair.value()->code, std::string(kestrand::trim_white_space(pair.value()->text)));
  }
  return pairs;
}

std::string hex_of(const Bytes& bytes) {
  std::string out;
  // Always two digits, so 0x0B gives 0B and the bytes after it keep their places in the text.
  for (const std::uint8_t b : bytes) out += fmt::format("{:02X}", b);
  return out;
}

// Takes one object, one entity and one sort table through the whole DXF write and compares the
// groups that come out. Their handles, types and payloads differ, so groups of one can't pass for
// those of another.
TEST(DxfFromRead, ProxyRecordsAndSortentsTablesReadBackGroupForGroup) {
  RecordSpec spec;
  spec.version = DwgVersion::AC1024;
  spec.type = 990;
  spec.owner = 0xC;
  // Nine bits, one more than a byte, so the padding between the data and the strings is put to the
  // test.
  spec.payload = {1, 0, 1, 1, 0, 0, 1, 0, 1};
  spec.text = "APP strings";
  spec.references = {{3, 0x51}, {5, 0x52}};
  DwgRead read{kestrand::new_document(), {}};
  read.document.maintenance_version = 4;
  add_record(read.document, spec, std::nullopt, object_class("APP_THING", "AppThing", 990));
  // Building the same spec again gives the same record, which supplies the string bytes and bit
  // counts for the expected groups.
  const BuiltRecord object_record = build_record(spec);

  // An application entity of AC1024 kept as its raw record, with its strings.
  RecordSpec shape;
  shape.version = DwgVersion::AC1024;
  shape.type = 991;
  shape.handle = 0x2B0;
  shape.text = "shape text";
  shape.payload = {1, 1, 0, 1, 0, 0, 0, 1, 1};
  shape.references = {{4, 0x53}};
  // An entity needs a class marked as an entity class; its number must be the type 991 of the
  // record.
  read.document.classes.push_class(object_class("APP_SHAPE", "AppShape", 991, true));
  kestrand::UnknownEntity entity = kept_entity(shape);
  ASSERT_TRUE(read.document.add_entity(kestrand::CadEntity(entity)).ok());
  const BuiltRecord entity_record = build_record(shape);

  kestrand::SortEntsTable table;
  table.common.handle = 0x2C0;
  table.common.owner = 0xC;
  table.block_record = read.document.header.model_space_block_handle;
  // The entity sorts under 0x90, which is not its own handle, so the output shows which of the two
  // was written.
  table.entries = {{0x2B0, 0x90}};
  read.document.objects.insert(0x2C0, kestrand::CadObject(table));

  // A proxy names its class by 500 plus its place in the list, not by its number. The new document
  // may have classes of its own, so the places are looked up, and before the document is moved
  // away below.
  std::int32_t object_class_code = 0;
  std::int32_t entity_class_code = 0;
  for (std::size_t i = 0; i < read.document.classes.classes.size(); ++i) {
    const std::int32_t number = read.document.classes.classes[i].class_number;
    if (number == 990) object_class_code = static_cast<std::int32_t>(500 + i);
    if (number == 991) entity_class_code = static_cast<std::int32_t>(500 + i);
  }

  auto converted = dxf_from_read(std::move(read), 1000, 1 << 30);
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  EXPECT_TRUE(converted->notices.empty()) << converted->notices.front();
  const std::string text(converted->payload.begin(), converted->payload.end());

  using Pairs = std::vector<std::pair<std::int32_t, std::string>>;
  // Data bits 101100101 then the string stream, as one run of bytes.
  Bytes object_bytes = {0xB2, 0x80};
  // The data fills whole bytes first, 101100101 as 0xB2 0x80, and the strings start at the next
  // byte; they don't follow on at the tenth bit.
  object_bytes.insert(object_bytes.end(), object_record.text_bytes.begin(), object_record.text_bytes.end());
  const Pairs proxy = record_pairs(text, "ACAD_PROXY_OBJECT");
  // Group 95 is 4 * 65536 + 29 = 262173, from maintenance version 4 and the code of AC1024. The
  // references of code 3 and 5 come out as groups 360 and 340, and group 94 with 0 ends them.
  const Pairs expected_proxy = {{5, "2A0"},
                                {330, "C"},
                                {100, "AcDbProxyObject"},
                                {90, "499"},
                                {91, std::to_string(object_class_code)},
                                {95, std::to_string(4 * 65536 + 29)},
                                {70, "0"},
                                {162, std::to_string(object_record.text_bits)},
                                {161, "9"},
                                {310, hex_of(object_bytes)},
                                {360, "51"},
                                {340, "52"},
                                {94, "0"}};
  EXPECT_EQ(proxy, expected_proxy);

  const Pairs shape_pairs = record_pairs(text, "ACAD_PROXY_ENTITY");
  const auto group = [&shape_pairs](std::int32_t code) {
    // The first pair with the code answers. A code that doesn't occur gives a text that no group
    // holds, so the comparison fails with a readable message.
    for (const auto& [c, value] : shape_pairs) {
      if (c == code) return value;
    }
    return std::string("(none)");
  };
  EXPECT_EQ(group(91), std::to_string(entity_class_code));
  EXPECT_EQ(group(162), std::to_string(entity_record.text_bits));
  // The entity's own bits 110100011 (after its common data), then the string
  // stream; its own reference closes the data.
  EXPECT_EQ(group(161), "9");
  std::string entity_hex;
  for (const auto& [c, value] : shape_pairs) {
    // The groups are joined before the comparison, so this check would also hold if the bytes were
    // spread over several groups.
    if (c == 310) entity_hex += value;
  }
  // 110100011 is 0xD1 and then a single set bit, padded to 0x80.
  Bytes entity_bytes = {0xD1, 0x80};
  entity_bytes.insert(entity_bytes.end(), entity_record.text_bytes.begin(), entity_record.text_bytes.end());
  EXPECT_EQ(entity_hex, hex_of(entity_bytes));
  // The end mark gives a fixed point to count back from: the reference stands just before it and
  // the data before that.
  const auto end_of_references =
      std::find(shape_pairs.begin(), shape_pairs.end(), std::pair<std::int32_t, std::string>{94, "0"});
  // Both ends are ruled out before the pair in front of the mark is read, as there is none before
  // the beginning.
  ASSERT_NE(end_of_references, shape_pairs.begin());
  ASSERT_NE(end_of_references, shape_pairs.end());
  // Code 4 comes out as group 330. The owner uses that code too, so the place next to the end mark
  // is what shows this to be the reference.
  EXPECT_EQ(*(end_of_references - 1), (std::pair<std::int32_t, std::string>{330, "53"}));
  EXPECT_EQ(*(end_of_references - 2), (std::pair<std::int32_t, std::string>{310, hex_of(entity_bytes)}));

  // The sort handle the DWG file gave, not one the writer numbered.
  const Pairs sortents = record_pairs(text, "SORTENTSTABLE");
  // The table is still at hand here because the document was given a copy of it.
  const Pairs expected_sortents = {{5, "2C0"}, {330, "C"}, {100, "AcDbSortentsTable"},
                                   {330, fmt::format("{:X}", table.block_record)}, {331, "2B0"}, {5, "90"}};
  EXPECT_EQ(sortents, expected_sortents);
}

TEST(RestoreRoundtripRecords, GivesTableStylesTheirCellStylesBack) {
  CadDocument written;
  // Above the style's 0x40, so a handle given out from here can't meet the one already in use.
  written.next_handle = 0x100;
  written.version = DwgVersion::AC1018;
  kestrand::CadTableStyle style = kestrand::CadTableStyle::make("Standard");
  style.common.handle = 0x40;
  // Changes one of the style's fixed rows and, below, adds a named cell style: the two kinds of
  // cell style that have to come back.
  style.cell_styles[0].format = "%lu2";
  kestrand::CellStyle named = kestrand::CellStyle::make_default();
  named.text_height = 0.5;
  style.named_cell_styles = {named};
  written.objects.insert(0x40, kestrand::CadObject(style));
  // Must run before the copy is made, since the records it builds are what the restore works from.
  kestrand::build_table_style_roundtrip_records(written);

  // As read back from an AC1018 file: the style lacks what the records hold.
  CadDocument read = written;
  kestrand::CadTableStyle* bare = read.objects.find_mut_as<kestrand::CadTableStyle>(0x40);
  // Empties both places in the copy. What the style holds after the restore can then only come
  // from the records, not from values left in it.
  bare->named_cell_styles.clear();
  for (kestrand::CellStyle& row : bare->cell_styles) row = kestrand::CellStyle::make_default();
  kestrand::restore_table_style_roundtrip(read);
  const kestrand::CadTableStyle* restored = read.objects.find_as<kestrand::CadTableStyle>(0x40);
  // An assertion and not an expectation, as the next check reads the first element.
  ASSERT_EQ(restored->named_cell_styles.size(), 1u);
  EXPECT_EQ(restored->named_cell_styles[0].text_height, 0.5);
  EXPECT_EQ(restored->cell_styles[0].format, "%lu2");
}

}  // namespace
}  // namespace vorn::dwg

