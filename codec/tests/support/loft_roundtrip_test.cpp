#include "support/loft_roundtrip.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "document/new_document.h"
#include "support/roundtrip_records.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// A codec that can neither encode nor decode any curve.
LoftCurveCodec undecodable_codec() {
  return {[](const CadEntity&) -> std::optional<EncodedLoftCurve> { return std::nullopt; },
          [](std::int32_t, std::uint64_t, const std::vector<std::uint8_t>&) -> std::optional<CadEntity> {
            return std::nullopt;
          }};
}


// A codec for the tests: a LINE travels as its six coordinates.
LoftCurveCodec line_codec() {
  LoftCurveCodec codec;
  codec.encode = [](const CadEntity& entity) -> std::optional<EncodedLoftCurve> {
    const Line* line = entity.get_if<Line>();
    if (line == nullptr) return std::nullopt;
    EncodedLoftCurve out;
    for (const double v : {line->start.x, line->start.y, line->start.z, line->end.x, line->end.y, line->end.z}) {
      auto bits = std::bit_cast<std::uint64_t>(v);
      for (int i = 0; i < 8; ++i, bits >>= 8) out.bytes.push_back(static_cast<std::uint8_t>(bits));
    }
    out.bit_length = out.bytes.size() * 8;
    out.type_code = 19;
    return out;
  };
  codec.decode = [](std::int32_t type, std::uint64_t, const std::vector<std::uint8_t>& bytes) -> std::optional<CadEntity> {
    if (type != 19 || bytes.size() != 48) return std::nullopt;
    double v[6];
    for (int k = 0; k < 6; ++k) {
      std::uint64_t bits = 0;
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[static_cast<std::size_t>(8 * k + i)];
      v[k] = std::bit_cast<double>(bits);
    }
    Line line;
    line.start = {v[0], v[1], v[2]};
    line.end = {v[3], v[4], v[5]};
    return CadEntity{line};
  };
  return codec;
}

struct Fixture {
  CadDocument document = new_document();
  std::uint64_t line = 0;
  std::uint64_t text = 0;
  std::uint64_t surface = 0;

  Fixture() {
    Line l;
    l.start = {1, 2, 3};
    l.end = {4, 5, 6};
    line = document.add_entity(CadEntity{l}).value();
    text = document.add_entity(CadEntity{Text{}}).value();
    Surface s = Surface::default_of_kind(3);
    auto& loft = std::get<LoftedSurfaceData>(s.data);
    loft.cross_section_handles = {line, line, line};
    loft.path_handle = line;
    surface = document.add_entity(CadEntity{std::move(s)}).value();
  }
  const LoftedSurfaceData& loft() const { return std::get<LoftedSurfaceData>(document.entity(surface)->get_if<Surface>()->data); }
  LoftedSurfaceData& loft_mut() { return std::get<LoftedSurfaceData>(document.entity_mut(surface)->get_if<Surface>()->data); }
};

TEST(LoftRoundTrip, ReferencesRecordAndCurveCopies) {
  Fixture f;
  EXPECT_TRUE(needs_loft_roundtrip_records(f.document));
  build_loft_roundtrip_records(f.document, line_codec());
  const XRecord* references = f.document.extension_record(f.surface, kLoftReferencesKey);
  ASSERT_TRUE(references);
  ASSERT_EQ(references->items.size(), 8u);
  EXPECT_EQ(references->items[1], (DataItem{91, std::int32_t{3}}));
  EXPECT_EQ(references->items[3], (DataItem{93, std::int32_t{1}}));
  EXPECT_EQ(f.loft().cross_sections.size(), 3u);
  const XRecord* curves = f.document.extension_record(f.surface, kLoftCurvesKey);
  ASSERT_TRUE(curves);
  // Version, then per curve role, type, bits and one 48-byte chunk.
  EXPECT_EQ(curves->items.size(), 1u + 4u * 4u);

  // After reading, the surface gets its handles and curves back.
  f.loft_mut() = LoftedSurfaceData{};
  restore_loft_roundtrip_records(f.document, line_codec());
  EXPECT_EQ(f.loft().cross_section_handles, (std::vector<std::uint64_t>{f.line, f.line, f.line}));
  EXPECT_EQ(f.loft().path_handle, f.line);
  ASSERT_EQ(f.loft().cross_sections.size(), 3u);
  EXPECT_EQ(f.loft().cross_sections[0]->get_if<Line>()->end, Vector3(4, 5, 6));
  ASSERT_TRUE(f.loft().path);
}

// The readers' one restoring step over a whole document brings the loft's
// references and curves back too, not only the surfaces' solid histories.
TEST(LoftRoundTrip, DocumentRestoreBringsLoftDataBack) {
  Fixture f;
  build_loft_roundtrip_records(f.document, line_codec());
  f.loft_mut() = LoftedSurfaceData{};
  restore_loft_roundtrip_data(f.document, line_codec());
  EXPECT_EQ(f.loft().cross_section_handles, (std::vector<std::uint64_t>{f.line, f.line, f.line}));
  EXPECT_EQ(f.loft().path_handle, f.line);
  ASSERT_EQ(f.loft().cross_sections.size(), 3u);
  EXPECT_EQ(f.loft().cross_sections[2]->get_if<Line>()->start, Vector3(1, 2, 3));
  EXPECT_TRUE(f.loft().path);
}

TEST(LoftRoundTrip, TextReferenceFillsNoCurvesButIsListed) {
  Fixture f;
  f.loft_mut().cross_section_handles = {f.line, f.text};
  f.loft_mut().path_handle.reset();
  build_loft_roundtrip_records(f.document, line_codec());
  EXPECT_TRUE(f.loft().cross_sections.empty());
  EXPECT_EQ(f.document.extension_record(f.surface, kLoftReferencesKey)->items.size(), 6u);
}

// The ten curve kinds a loft can name give a copy of themselves; any other
// kind and a handle that names nothing give none.
TEST(LoftRoundTrip, CurveCopiesByKind) {
  CadDocument document = new_document();
  Region region;
  region.acis.sat_text = "400 0 1 0\n";
  Circle circle;
  circle.radius = 3;
  const CadEntity curves[] = {CadEntity(Point{}),   CadEntity(Line{}),       CadEntity(Arc{}),
                              CadEntity(circle),    CadEntity(Ellipse{}),    CadEntity(Spline{}),
                              CadEntity(LwPolyline{}), CadEntity(region),    CadEntity(Ray{}),
                              CadEntity(XLine{})};
  for (const CadEntity& curve : curves) {
    const std::uint64_t handle = document.add_entity(curve).value();
    const std::optional<LoftCurve> copy = clone_entity_by_handle(document, handle);
    ASSERT_TRUE(copy.has_value()) << static_cast<int>(curve.kind());
    ASSERT_TRUE(*copy);
    EXPECT_EQ((*copy)->kind(), curve.kind());
    if (const Circle* c = (*copy)->get_if<Circle>()) {
      EXPECT_EQ(c->radius, 3.0);
    }
    EXPECT_NE(copy->get(), document.entity(handle)) << "a copy, not the stored entity";
  }
  for (const CadEntity& other : {CadEntity(Text{}), CadEntity(Solid3D{}), CadEntity(Polyline2D{})}) {
    const std::uint64_t handle = document.add_entity(other).value();
    EXPECT_EQ(clone_entity_by_handle(document, handle), std::nullopt) << static_cast<int>(other.kind());
  }
  EXPECT_EQ(clone_entity_by_handle(document, 0xFFFFF), std::nullopt);
}

// Guide curves come from their handles all or nothing, like the cross sections.
TEST(LoftRoundTrip, GuideCopiesAreAllOrNothing) {
  Fixture all;
  all.loft_mut().guide_handles = {all.line, all.line};
  build_loft_roundtrip_records(all.document, line_codec());
  ASSERT_EQ(all.loft().guides.size(), 2u);
  EXPECT_EQ(all.loft().guides[1]->get_if<Line>()->end, Vector3(4, 5, 6));

  Fixture partial;
  partial.loft_mut().guide_handles = {partial.line, partial.text};
  build_loft_roundtrip_records(partial.document, line_codec());
  EXPECT_TRUE(partial.loft().guides.empty());
  EXPECT_EQ(partial.loft().cross_sections.size(), 3u);
}

TEST(LoftRoundTrip, UndecodableCurvesAreKeptAndStaleReferencesRemoved) {
  Fixture f;
  build_loft_roundtrip_records(f.document, line_codec());
  const std::vector<DataItem> stored = f.document.extension_record(f.surface, kLoftCurvesKey)->items;
  // Read back by a codec that cannot decode the curves: the surface stays
  // without curves, and the next export keeps the record as it was.
  f.loft_mut() = LoftedSurfaceData{};
  restore_loft_roundtrip_records(f.document, undecodable_codec());
  EXPECT_TRUE(f.loft().cross_sections.empty());
  f.loft_mut().cross_section_handles.clear();
  f.loft_mut().path_handle.reset();
  build_loft_roundtrip_records(f.document, undecodable_codec());
  const XRecord* kept = f.document.extension_record(f.surface, kLoftCurvesKey);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->items, stored);
  EXPECT_FALSE(f.document.extension_record(f.surface, kLoftReferencesKey));
}

// An export whose codec cannot encode the surface's curve copies leaves the
// curves record of an earlier export as it was instead of removing it.
TEST(LoftRoundTrip, CurvesTheCodecCannotEncodeKeepTheStoredRecord) {
  Fixture f;
  build_loft_roundtrip_records(f.document, line_codec());
  const XRecord* first = f.document.extension_record(f.surface, kLoftCurvesKey);
  ASSERT_TRUE(first);
  const std::vector<DataItem> stored = first->items;
  ASSERT_EQ(f.loft().cross_sections.size(), 3u);
  build_loft_roundtrip_records(f.document, undecodable_codec());
  const XRecord* kept = f.document.extension_record(f.surface, kLoftCurvesKey);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->items, stored);
}

// A surface with nothing to keep gets no records and no dictionary; one whose
// curves were taken away loses a curves record that still reads.
TEST(LoftRoundTrip, NothingToKeepWritesNothingAndStaleCurvesGo) {
  Fixture f;
  f.loft_mut().cross_section_handles.clear();
  f.loft_mut().path_handle.reset();
  const std::uint64_t seed = f.document.next_handle;
  EXPECT_FALSE(needs_loft_roundtrip_records(f.document));
  build_loft_roundtrip_records(f.document, line_codec());
  EXPECT_FALSE(f.document.extension_dictionary_handle(f.surface));
  EXPECT_EQ(f.document.next_handle, seed);

  Fixture g;
  build_loft_roundtrip_records(g.document, line_codec());
  ASSERT_TRUE(g.document.extension_record(g.surface, kLoftCurvesKey));
  g.loft_mut() = LoftedSurfaceData{};
  EXPECT_TRUE(needs_loft_roundtrip_records(g.document));
  build_loft_roundtrip_records(g.document, line_codec());
  EXPECT_FALSE(g.document.extension_record(g.surface, kLoftCurvesKey));
  EXPECT_FALSE(g.document.extension_record(g.surface, kLoftReferencesKey));

  // A dictionary that still lists only the references record needs the pass too.
  Fixture h;
  build_loft_roundtrip_records(h.document, line_codec());
  h.loft_mut() = LoftedSurfaceData{};
  Dictionary* dictionary =
      h.document.objects.find_mut_as<Dictionary>(*h.document.extension_dictionary_handle(h.surface));
  ASSERT_NE(dictionary, nullptr);
  std::erase_if(dictionary->entries, [](const DictionaryEntry& e) { return e.name == kLoftCurvesKey; });
  ASSERT_TRUE(h.document.extension_record(h.surface, kLoftReferencesKey));
  EXPECT_TRUE(needs_loft_roundtrip_records(h.document));
}

// The records sit in the surface's own extension dictionary as hard-owned
// entries, listed once; writing them again reuses their handles. Taking the
// references away removes the entry, but the record stays while another
// dictionary still lists it.
TEST(LoftRoundTrip, RecordsAreHardOwnedAndKeptWhileListedElsewhere) {
  Fixture f;
  build_loft_roundtrip_records(f.document, line_codec());
  const std::uint64_t dictionary_handle = f.document.extension_dictionary_handle(f.surface).value();
  const auto listing = [&](const char* key) {
    const Dictionary& d = *f.document.objects.find_as<Dictionary>(dictionary_handle);
    std::size_t entries = 0;
    for (const DictionaryEntry& e : d.entries) entries += e.name == key ? 1 : 0;
    std::size_t hard = 0;
    for (const std::string& name : d.hard_owned_names) hard += name == key ? 1 : 0;
    return std::make_pair(entries, hard);
  };
  EXPECT_EQ(f.document.objects.find_as<Dictionary>(dictionary_handle)->common.owner, f.surface);
  const XRecord* first = f.document.extension_record(f.surface, kLoftReferencesKey);
  ASSERT_TRUE(first);
  const std::uint64_t record_handle = first->common.handle;
  EXPECT_EQ(first->common.owner, dictionary_handle);
  // The three cross-section handles and the path handle, each a soft pointer (330).
  EXPECT_EQ(first->references, (std::vector<std::uint64_t>{f.line, f.line, f.line, f.line}));
  EXPECT_EQ(first->reference_kinds, std::vector<std::uint8_t>(first->references.size(), 3));
  build_loft_roundtrip_records(f.document, line_codec());
  EXPECT_EQ(f.document.extension_record(f.surface, kLoftReferencesKey)->common.handle, record_handle);
  for (const char* key : {kLoftReferencesKey, kLoftCurvesKey}) {
    EXPECT_EQ(listing(key), std::make_pair(std::size_t{1}, std::size_t{1})) << key;
  }

  Dictionary other;
  other.common.handle = 0x7000;
  other.entries.push_back({"SHARED", record_handle});
  f.document.objects.insert(0x7000, other);
  f.loft_mut().cross_section_handles.clear();
  f.loft_mut().path_handle.reset();
  build_loft_roundtrip_records(f.document, line_codec());
  EXPECT_EQ(listing(kLoftReferencesKey), std::make_pair(std::size_t{0}, std::size_t{0}));
  EXPECT_NE(f.document.objects.find_as<XRecord>(record_handle), nullptr);
}

// A curve's encoding is stored in 310 chunks of at most 127 bytes, after its
// role, type code and bit length.
TEST(LoftRoundTrip, CurveBytesAreSplitIntoChunksOf127) {
  LoftCurveCodec codec = line_codec();
  codec.encode = [](const CadEntity&) -> std::optional<EncodedLoftCurve> {
    return EncodedLoftCurve{std::vector<std::uint8_t>(300, 0x5A), 2395, 19};
  };
  LoftCurves curves;
  curves.guides.push_back(std::make_shared<const CadEntity>(CadEntity{Line{}}));
  const auto items = loft_curves_items(curves, codec);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 7u);
  EXPECT_EQ((*items)[1], (DataItem{70, std::int16_t{1}}));
  EXPECT_EQ((*items)[2], (DataItem{91, std::int32_t{19}}));
  EXPECT_EQ((*items)[3], (DataItem{92, std::int32_t{2395}}));
  for (const auto& [at, size] : {std::pair<std::size_t, std::size_t>{4, 127}, {5, 127}, {6, 46}}) {
    EXPECT_EQ((*items)[at], (DataItem{310, std::vector<std::uint8_t>(size, 0x5A)})) << at;
  }
}

TEST(LoftRoundTrip, DecodeRejectsMalformedRecords) {
  const LoftCurveCodec codec = line_codec();
  const std::vector<std::uint8_t> bytes(48, 0);
  const auto record = [&](std::int32_t bits, std::size_t chunk, std::int16_t role) {
    return std::vector<DataItem>{{90, std::int32_t{1}}, {70, role}, {91, std::int32_t{19}}, {92, bits},
                                 {310, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(chunk))}};
  };
  EXPECT_TRUE(decode_loft_embedded_entities(record(384, 48, 0), codec));
  EXPECT_FALSE(decode_loft_embedded_entities(record(0, 0, 0), codec));
  EXPECT_FALSE(decode_loft_embedded_entities(record(384, 47, 0), codec));
  EXPECT_FALSE(decode_loft_embedded_entities(record(384, 48, 3), codec));
  auto two_paths = record(384, 48, 2);
  const auto again = record(384, 48, 2);
  two_paths.insert(two_paths.end(), again.begin() + 1, again.end());
  EXPECT_FALSE(decode_loft_embedded_entities(two_paths, codec));
  const auto empty = decode_loft_embedded_entities({{90, std::int16_t{1}}}, codec);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->cross_sections.empty());
  EXPECT_FALSE(loft_references_from_items({{93, std::int32_t{2}}, {92, std::int32_t{0}}, {91, std::int32_t{0}}, {90, std::int32_t{1}}}));
  EXPECT_TRUE(loft_references_from_items({{93, std::int32_t{0}}, {92, std::int32_t{0}}, {91, std::int32_t{1}}, {90, std::int32_t{1}}, {330, HandleValue{5}}}));
  // A path count of 2 is refused even when two handles follow.
  EXPECT_FALSE(loft_references_from_items({{90, std::int32_t{1}}, {91, std::int32_t{0}}, {92, std::int32_t{0}}, {93, std::int32_t{2}},
                                           {330, HandleValue{5}}, {330, HandleValue{6}}}));
  // The handle count must equal 91 + 92 + 93: one short and one over are both refused.
  EXPECT_FALSE(loft_references_from_items({{90, std::int32_t{1}}, {91, std::int32_t{1}}, {92, std::int32_t{0}}, {93, std::int32_t{1}}, {330, HandleValue{5}}}));
  EXPECT_FALSE(loft_references_from_items({{90, std::int32_t{1}}, {91, std::int32_t{1}}, {92, std::int32_t{0}}, {93, std::int32_t{0}},
                                           {330, HandleValue{5}}, {330, HandleValue{6}}}));
}

// Each entry of a curve must hold the kind its group asks for, and the
// chunks must add up to the bit length's bytes exactly.
TEST(LoftRoundTrip, DecodeChecksEntryKindsAndLengths) {
  const LoftCurveCodec codec = line_codec();
  const auto curve = [](DataItem::Value version, DataItem::Value role, DataItem::Value bits,
                        std::vector<DataItem::Value> chunks) {
    std::vector<DataItem> items = {{90, std::move(version)}, {70, std::move(role)}, {91, std::int32_t{19}},
                                   {92, std::move(bits)}};
    for (auto& chunk : chunks) items.push_back({310, std::move(chunk)});
    return items;
  };
  const std::vector<std::uint8_t> whole(48, 0);
  const std::vector<std::uint8_t> half(24, 0);
  struct Case {
    const char* what;
    std::vector<DataItem> items;
    bool accepted;
  };
  const Case cases[] = {
      {"8-bit integers are read", curve(std::uint8_t{1}, std::uint8_t{0}, std::int32_t{384}, {whole}), true},
      {"chunks are joined", curve(std::int16_t{1}, std::int16_t{1}, std::int32_t{384}, {half, half}), true},
      {"version 2", curve(std::int32_t{2}, std::int16_t{0}, std::int32_t{384}, {whole}), false},
      {"a real role", curve(std::int32_t{1}, 0.0, std::int32_t{384}, {whole}), false},
      {"a 64-bit bit length", curve(std::int32_t{1}, std::int16_t{0}, std::int64_t{384}, {whole}), false},
      {"a negative bit length", curve(std::int32_t{1}, std::int16_t{0}, std::int32_t{-384}, {whole}), false},
      {"1000 bits in 126 bytes", curve(std::int32_t{1}, std::int16_t{0}, std::int32_t{1000},
                                       {std::vector<std::uint8_t>(126, 0)}), false},
      {"a text chunk", curve(std::int32_t{1}, std::int16_t{0}, std::int32_t{384}, {half, std::string(24, 'a')}),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_loft_embedded_entities(c.items, codec).has_value(), c.accepted) << c.what;
  }

  LoftCurveCodec any_codec = codec;
  any_codec.decode = [](std::int32_t, std::uint64_t, const std::vector<std::uint8_t>&) -> std::optional<CadEntity> {
    return CadEntity{Line{}};
  };
  // A bit length that is not a whole number of bytes is rounded up: 9 bits
  // take 2 bytes, and 1 byte is too short.
  EXPECT_TRUE(decode_loft_embedded_entities(
      curve(std::int32_t{1}, std::int16_t{0}, std::int32_t{9}, {std::vector<std::uint8_t>(2, 0)}), any_codec));
  EXPECT_FALSE(decode_loft_embedded_entities(
      curve(std::int32_t{1}, std::int16_t{0}, std::int32_t{9}, {std::vector<std::uint8_t>(1, 0)}), any_codec));
  // The bit length lies from 1 to 2^26, whatever the chunks hold.
  EXPECT_FALSE(decode_loft_embedded_entities(curve(std::int32_t{1}, std::int16_t{0}, std::int32_t{0}, {}), any_codec));
  EXPECT_TRUE(decode_loft_embedded_entities(
      curve(std::int32_t{1}, std::int16_t{0}, std::int32_t{1 << 26}, {std::vector<std::uint8_t>(std::size_t{1} << 23, 0)}),
      any_codec));
  EXPECT_FALSE(decode_loft_embedded_entities(curve(std::int32_t{1}, std::int16_t{0}, std::int32_t{(1 << 26) + 8},
                                                   {std::vector<std::uint8_t>((std::size_t{1} << 23) + 1, 0)}),
                                             any_codec));
}

// A record of another group between two curves rejects the whole record.
TEST(LoftRoundTrip, DecodeRejectsAForeignEntryBetweenCurves) {
  const LoftCurveCodec codec = line_codec();
  const std::vector<DataItem> curve = {{70, std::int16_t{0}}, {91, std::int32_t{19}}, {92, std::int32_t{384}},
                                       {310, std::vector<std::uint8_t>(48, 0)}};
  std::vector<DataItem> items = {{90, std::int32_t{1}}};
  items.insert(items.end(), curve.begin(), curve.end());
  items.insert(items.end(), curve.begin(), curve.end());
  const auto two = decode_loft_embedded_entities(items, codec);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->cross_sections.size(), 2u);
  items.insert(items.begin() + 5, DataItem{71, std::int16_t{0}});
  EXPECT_FALSE(decode_loft_embedded_entities(items, codec));
}

// Records under lower-case keys are found; a surface that already holds
// handles or curves keeps them.
TEST(LoftRoundTrip, RestoreFindsLowerCaseKeysAndLeavesFilledSurfaces) {
  Fixture f;
  build_loft_roundtrip_records(f.document, line_codec());
  const std::uint64_t dictionary_handle = f.document.extension_dictionary_handle(f.surface).value();
  Dictionary& dictionary = *f.document.objects.find_mut_as<Dictionary>(dictionary_handle);
  for (DictionaryEntry& entry : dictionary.entries) entry.name = vorn::ascii_lowercase(entry.name);

  f.loft_mut() = LoftedSurfaceData{};
  restore_loft_roundtrip_records(f.document, line_codec());
  EXPECT_EQ(f.loft().cross_section_handles.size(), 3u);
  EXPECT_EQ(f.loft().cross_sections.size(), 3u);

  f.loft_mut().cross_section_handles = {f.text};
  f.loft_mut().path_handle.reset();
  f.loft_mut().cross_sections.clear();
  f.loft_mut().path.reset();
  f.loft_mut().guides = {std::make_shared<const CadEntity>(CadEntity{Line{}})};
  restore_loft_roundtrip_records(f.document, line_codec());
  EXPECT_EQ(f.loft().cross_section_handles, std::vector<std::uint64_t>{f.text});
  EXPECT_FALSE(f.loft().path_handle);
  EXPECT_TRUE(f.loft().cross_sections.empty());
  EXPECT_EQ(f.loft().guides.size(), 1u);
}

// The references record: version, the three counts, then every handle under
// group 330, cross sections first, then guides, then the path.
TEST(LoftRoundTrip, ReferencesRecordListsEveryHandleUnder330) {
  LoftReferences references;
  references.cross_sections = {0x21, 0x22};
  references.guides = {0x23, 0x24};
  references.path = 0x25;
  const std::vector<DataItem> items = loft_references_items(references);
  const std::vector<DataItem> expected = {
      {90, std::int32_t{1}},      {91, std::int32_t{2}},      {92, std::int32_t{2}},      {93, std::int32_t{1}},
      {330, HandleValue{0x21}},   {330, HandleValue{0x22}},   {330, HandleValue{0x23}},   {330, HandleValue{0x24}},
      {330, HandleValue{0x25}}};
  EXPECT_EQ(items, expected);
  const std::optional<LoftReferences> back = loft_references_from_items(items);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->cross_sections, references.cross_sections);
  EXPECT_EQ(back->guides, references.guides);
  EXPECT_EQ(back->path, references.path);

  // Without a path, 93 holds 0 and no handle follows the guides.
  references.path.reset();
  const std::vector<DataItem> no_path = {{90, std::int32_t{1}},    {91, std::int32_t{2}},    {92, std::int32_t{2}},
                                         {93, std::int32_t{0}},    {330, HandleValue{0x21}}, {330, HandleValue{0x22}},
                                         {330, HandleValue{0x23}}, {330, HandleValue{0x24}}};
  EXPECT_EQ(loft_references_items(references), no_path);
}

// The ten curve kinds a loft keeps copies of, with the object type code each
// is encoded under; any other kind has none.
TEST(LoftRoundTrip, CurveKindsAndTheirTypeCodes) {
  const std::pair<CadEntity, std::optional<std::int32_t>> cases[] = {
      {CadEntity{Point{}}, 27},      {CadEntity{Line{}}, 19},   {CadEntity{Arc{}}, 17},
      {CadEntity{Circle{}}, 18},     {CadEntity{Ellipse{}}, 35}, {CadEntity{Spline{}}, 36},
      {CadEntity{LwPolyline{}}, 77}, {CadEntity{Region{}}, 37}, {CadEntity{Ray{}}, 40},
      {CadEntity{XLine{}}, 41},      {CadEntity{Text{}}, std::nullopt}};
  for (const auto& [entity, code] : cases) {
    EXPECT_EQ(loft_curve_type_code(entity), code) << static_cast<int>(entity.kind());
  }
}

TEST(LoftRoundTrip, ReferenceListFollowsHandleEntries) {
  XRecord record;
  record.items = {{330, HandleValue{0x10}}, {340, HandleValue{0x11}}, {1, std::string("x")},
                  {350, HandleValue{0x12}}, {360, HandleValue{0x13}}, {1005, HandleValue{0x14}}};
  rebuild_xrecord_references(record);
  EXPECT_EQ(record.references, (std::vector<std::uint64_t>{0x10, 0x11, 0x12, 0x13}));
  EXPECT_EQ(record.reference_kinds, (std::vector<std::uint8_t>{3, 4, 1, 2}));
  // Kinds already known for a position are kept.
  record.reference_kinds = {2};
  rebuild_xrecord_references(record);
  EXPECT_EQ(record.reference_kinds, (std::vector<std::uint8_t>{2, 4, 1, 2}));
  EXPECT_EQ(xrecord_referenced_handles(record), (std::vector<std::uint64_t>{0x10, 0x11, 0x12, 0x13, 0x14}));
}

// A surface that holds its own path curve keeps it; only the missing cross
// sections are filled from the references.
TEST(LoftRoundTrip, AnOwnPathCurveIsKept) {
  Fixture f;
  Line own;
  own.start = {9, 9, 9};
  own.end = {8, 8, 8};
  f.loft_mut().path = std::make_shared<const CadEntity>(CadEntity{own});
  build_loft_roundtrip_records(f.document, line_codec());
  ASSERT_TRUE(f.loft().path);
  EXPECT_EQ((*f.loft().path)->get_if<Line>()->start, Vector3(9, 9, 9));
  EXPECT_EQ(f.loft().cross_sections.size(), 3u);
}

// A record that the dictionary lists but does not own is not written over:
// the new record takes a new handle and the other owner's record stays.
TEST(LoftRoundTrip, ARecordOwnedElsewhereIsNotWrittenOver) {
  Fixture f;
  build_loft_roundtrip_records(f.document, line_codec());
  const std::uint64_t old = f.document.extension_record(f.surface, kLoftReferencesKey)->common.handle;
  f.document.objects.find_mut_as<XRecord>(old)->common.owner = 0x7000;
  build_loft_roundtrip_records(f.document, line_codec());
  const XRecord* now = f.document.extension_record(f.surface, kLoftReferencesKey);
  ASSERT_TRUE(now);
  EXPECT_NE(now->common.handle, old);
  const XRecord* kept = f.document.objects.find_as<XRecord>(old);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->common.owner, 0x7000u);
}

// Each range of groups runs through its tenth code: 339, 349, 359 and 369
// still give their kinds, while 329 and 370 give no reference.
TEST(LoftRoundTrip, ReferenceKindRangesRunThroughTheirLastCode) {
  XRecord record;
  record.items = {{329, HandleValue{0x20}}, {339, HandleValue{0x21}}, {349, HandleValue{0x22}},
                  {359, HandleValue{0x23}}, {369, HandleValue{0x24}}, {370, HandleValue{0x25}}};
  rebuild_xrecord_references(record);
  EXPECT_EQ(record.references, (std::vector<std::uint64_t>{0x21, 0x22, 0x23, 0x24}));
  EXPECT_EQ(record.reference_kinds, (std::vector<std::uint8_t>{3, 4, 1, 2}));
}

}  // namespace
}  // namespace kestrand
