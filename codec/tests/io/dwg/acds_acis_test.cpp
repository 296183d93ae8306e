// ACIS blobs in the AcDs data store: end markers, blob ranges, segments and
// their entry windows, pairing by handle or order, and storage in entities.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "document/cad_document.h"
#include "io/dwg/acds_acis.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void put32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes blob(std::string_view body, std::string_view end = "End-of-ACIS-data") {
  Bytes out;
  append(out, "ACIS BinaryFile");
  append(out, body);
  append(out, end);
  return out;
}

// A "_data_" segment with one entry per blob (handles given), data right after
// the entry table.
Bytes segment(const std::vector<std::pair<std::uint32_t, Bytes>>& entries) {
  Bytes out(48 + 20 * entries.size(), 0);
  const std::uint8_t start[8] = {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'};
  std::copy(std::begin(start), std::end(start), out.begin());
  std::uint32_t offset = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const std::size_t at = 48 + 20 * k;
    put32(out, at, 20);
    put32(out, at + 8, entries[k].first);
    put32(out, at + 16, offset);
    offset += static_cast<std::uint32_t>(entries[k].second.size());
  }
  for (const auto& entry : entries) out.insert(out.end(), entry.second.begin(), entry.second.end());
  put32(out, 16, static_cast<std::uint32_t>(out.size()));
  return out;
}

TEST(AcdsAcis, EndMarkersAndBlobRanges) {
  Bytes data = blob("abc");
  const std::uint8_t asm_end[] = {0x0E, 0x03, 'E', 'n', 'd', 0x0E, 0x02, 'o', 'f', 0x0E,
                                  0x03, 'A',  'S', 'M', 0x0D, 0x04, 'd', 'a', 't', 'a'};
  data.insert(data.end(), std::begin(asm_end), std::end(asm_end));
  const auto marker = find_acis_end_marker(data, 0, data.size());
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(marker->position, 18u) << "the text marker comes first";
  EXPECT_EQ(marker->length, 16u);
  EXPECT_FALSE(find_acis_end_marker(data, 0, 20).has_value()) << "a marker must lie wholly inside the limit";

  Bytes two = blob("one");
  append(two, "junk");
  const Bytes second = blob("two");
  two.insert(two.end(), second.begin(), second.end());
  append(two, "ACIS BinaryFile without an end");
  const auto blobs = split_sab_blobs(two);
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_EQ(blobs[1], second);
}

TEST(AcdsAcis, SegmentsPairBlobsWithHandles) {
  Bytes section(5, 0);
  const Bytes seg = segment({{0x40, blob("first")}, {0x41, blob("second")}});
  section.insert(section.end(), seg.begin(), seg.end());
  const AcisBlobPairs pairs = read_acds_acis_blobs(section, {});
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first, 0x40u);
  EXPECT_EQ(pairs[1].second, blob("second"));

  // Entries without data pair with leftover blobs in order when the counts agree.
  Bytes unresolved = segment({{0x50, {}}, {0x51, {}}});
  const Bytes a = blob("A");
  const Bytes b = blob("B");
  unresolved.insert(unresolved.end(), a.begin(), a.end());
  unresolved.insert(unresolved.end(), b.begin(), b.end());
  // The segment's size covers only its table, so both blobs lie outside it.
  const AcisBlobPairs paired = read_acds_acis_blobs(unresolved, {0x50, 0x51});
  ASSERT_EQ(paired.size(), 2u);
  EXPECT_EQ(paired[0].first, 0x50u);
  EXPECT_EQ(paired[0].second, a);
  const Bytes c = blob("C");
  unresolved.insert(unresolved.end(), c.begin(), c.end());
  EXPECT_TRUE(read_acds_acis_blobs(unresolved, {0x50, 0x51}).empty());

  EXPECT_TRUE(read_acds_acis_blobs(blob("plain"), {}).empty());
  // A segment of one entry is passed over.
  EXPECT_TRUE(read_acds_acis_blobs(segment({{0x45, blob("alone")}}), {}).empty());

  // The first entry's window ends 5 bytes short of its end marker: the marker
  // search reaches 21 bytes into the next entry's data.
  Bytes overlapping = segment({{0x60, blob("first")}, {0x61, blob("second")}});
  put32(overlapping, 48 + 20 + 16, static_cast<std::uint32_t>(blob("first").size() - 5));
  const AcisBlobPairs reached = read_acds_acis_blobs(overlapping, {});
  ASSERT_EQ(reached.size(), 2u);
  EXPECT_EQ(reached[0], (std::pair<std::uint64_t, Bytes>{0x60, blob("first")}));
}

// The value at offset 36 (in 16-byte units) moves the data base when it lies
// between the end of the entry table and the end of the segment; a value
// pointing before the table's end is ignored.
TEST(AcdsAcis, DeclaredDataStartMovesTheEntryWindows) {
  const Bytes padding_blob = blob("p");  // 32 bytes, then 8 zeros: 40 bytes of padding
  const Bytes first = blob("one");
  const Bytes second = blob("two");
  for (const bool valid : {true, false}) {
    Bytes seg(48 + 40, 0);
    const std::uint8_t start[8] = {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'};
    std::copy(std::begin(start), std::end(start), seg.begin());
    put32(seg, 48, 20);
    put32(seg, 48 + 8, 0x70);
    put32(seg, 48 + 16, 0);
    put32(seg, 68, 20);
    put32(seg, 68 + 8, 0x71);
    put32(seg, 68 + 16, static_cast<std::uint32_t>(first.size()));
    seg.insert(seg.end(), padding_blob.begin(), padding_blob.end());
    seg.resize(128, 0);
    seg.insert(seg.end(), first.begin(), first.end());
    seg.insert(seg.end(), second.begin(), second.end());
    put32(seg, 16, static_cast<std::uint32_t>(seg.size()));
    put32(seg, 36, valid ? 128 / 16 : 1);
    const AcisBlobPairs pairs = read_acds_acis_blobs(seg, {});
    ASSERT_EQ(pairs.size(), 2u) << valid;
    // Base 128: the windows hold "one" and "two". Base 88 (the table's end):
    // the first window begins with the padding's blob.
    EXPECT_EQ(pairs[0], (std::pair<std::uint64_t, Bytes>{0x70, valid ? first : padding_blob})) << valid;
    if (valid) {
      EXPECT_EQ(pairs[1], (std::pair<std::uint64_t, Bytes>{0x71, second}));
    }
  }
}

// Segments whose sizes all run to one blob past them: each ends where the
// next begins, so the blob is taken once, by the last segment's entry whose
// window holds it, instead of once per segment.
TEST(AcdsAcis, OverlappingSegmentsTakeABlobOnce) {
  constexpr std::size_t kSegments = 1000;
  constexpr std::size_t kSegmentBytes = 48 + 40;
  Bytes big = blob(std::string(10000, 'z'));
  const std::size_t blob_at = kSegments * kSegmentBytes;
  Bytes section(blob_at, 0);
  const std::uint8_t start[8] = {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'};
  for (std::size_t i = 0; i < kSegments; ++i) {
    const std::size_t at = i * kSegmentBytes;
    std::copy(std::begin(start), std::end(start), section.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t b = 16; b < 24; ++b) section[at + b] = 0xFF;  // a size past the section: its end
    const std::size_t base = at + kSegmentBytes;
    put32(section, at + 48, 20);
    put32(section, at + 48 + 8, static_cast<std::uint32_t>(0x1000 + 2 * i));
    put32(section, at + 48 + 16, static_cast<std::uint32_t>(blob_at - base));
    put32(section, at + 68, 20);
    put32(section, at + 68 + 8, static_cast<std::uint32_t>(0x1001 + 2 * i));
    put32(section, at + 68 + 16, static_cast<std::uint32_t>(blob_at - base + big.size()));
  }
  section.insert(section.end(), big.begin(), big.end());
  const AcisBlobPairs pairs = read_acds_acis_blobs(section, {});
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, 0x1000u + 2 * (kSegments - 1));
  EXPECT_EQ(pairs[0].second, big);
}

// A first segment whose size runs past the second one ends where the second
// begins: the second segment's entries still reach their blobs by handle,
// and the first segment's last entry keeps its own blob.
TEST(AcdsAcis, ASizePastTheNextSegmentEndsWhereItBegins) {
  Bytes first = segment({{0x30, blob("a1")}, {0x31, blob("a2")}});
  const Bytes second = segment({{0x40, blob("b1")}, {0x41, blob("b2")}});
  const Bytes tail = blob("loose");
  put32(first, 16, static_cast<std::uint32_t>(first.size() + second.size() + tail.size()));
  Bytes section = first;
  section.insert(section.end(), second.begin(), second.end());
  section.insert(section.end(), tail.begin(), tail.end());
  // Both awaiting, with one loose blob more: order pairing cannot stand in.
  const AcisBlobPairs pairs = read_acds_acis_blobs(section, {0x40, 0x41});
  const AcisBlobPairs expected = {
      {0x30, blob("a1")}, {0x31, blob("a2")}, {0x40, blob("b1")}, {0x41, blob("b2")}};
  EXPECT_EQ(pairs, expected);
}

// A segment signature planted in every entry of one long entry table makes
// each entry start a segment that reads the rest of the table: those starts
// are passed over, and the scan stays linear.
TEST(AcdsAcis, SegmentsInsideAnEntryTableArePassedOver) {
  constexpr std::size_t kEntries = 40000;
  Bytes section(48 + 20 * kEntries + 64, 0);
  const std::uint8_t start[8] = {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'};
  std::copy(std::begin(start), std::end(start), section.begin());
  for (std::size_t k = 0; k < kEntries; ++k) {
    const std::size_t at = 48 + 20 * k;
    put32(section, at, 20);
    put32(section, at + 8, static_cast<std::uint32_t>(0x100 + k));
    // Bytes 12-19 of the entry: a segment start whose own table begins
    // three entries further on.
    std::copy(std::begin(start), std::end(start), section.begin() + static_cast<std::ptrdiff_t>(at + 12));
  }
  const auto started = std::chrono::steady_clock::now();
  const AcisBlobPairs pairs = read_acds_acis_blobs(section, {});
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(pairs.empty());
  // Linear: a few milliseconds; reading the table again from every entry
  // takes many seconds.
  EXPECT_LT(elapsed, std::chrono::seconds(2));
}

// Entry offsets that go back to a window already searched (0, L, 0, L, ...)
// would make every second entry search and copy the same blob again: a window
// that begins before the end of the last one searched takes nothing, so the
// blob goes once, to the first entry.
TEST(AcdsAcis, WindowsGoingBackOverSearchedDataTakeNothing) {
  constexpr std::size_t kEntries = 1000;
  const Bytes data = blob(std::string(5000, 'q'));
  const std::size_t base = 48 + 20 * kEntries;
  Bytes seg(base, 0);
  const std::uint8_t start[8] = {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'};
  std::copy(std::begin(start), std::end(start), seg.begin());
  for (std::size_t k = 0; k < kEntries; ++k) {
    const std::size_t at = 48 + 20 * k;
    put32(seg, at, 20);
    put32(seg, at + 8, static_cast<std::uint32_t>(0x100 + k));
    put32(seg, at + 16, k % 2 == 0 ? 0 : static_cast<std::uint32_t>(data.size()));
  }
  seg.insert(seg.end(), data.begin(), data.end());
  put32(seg, 16, static_cast<std::uint32_t>(seg.size()));
  const AcisBlobPairs pairs = read_acds_acis_blobs(seg, {});
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0], (std::pair<std::uint64_t, Bytes>{0x100, data}));
}

TEST(AcdsAcis, ContinuationHeadersAreRemoved) {
  Bytes data;
  append(data, "before");
  Bytes header(80, 0);
  const std::uint8_t start[8] = {0xAC, 0xD5, 'b', 'l', 'o', 'b', '0', '1'};
  std::copy(std::begin(start), std::end(start), header.begin());
  put32(header, 12, 1);
  put32(header, 16, 48);
  for (std::size_t i = 40; i < 48; ++i) header[i] = 0x55;
  data.insert(data.end(), header.begin(), header.end());
  append(data, "after");
  AcisData holder;
  holder.sat_text = "old";
  store_sab_blob(holder, data);
  EXPECT_TRUE(holder.is_binary);
  EXPECT_TRUE(holder.sat_text.empty());
  EXPECT_EQ(std::string(holder.sab_data.begin(), holder.sab_data.end()), "beforeafter");
  // A header that ends the blob, its 80 bytes the last ones, goes too.
  Bytes ending;
  append(ending, "before");
  ending.insert(ending.end(), header.begin(), header.end());
  AcisData ended;
  store_sab_blob(ended, ending);
  EXPECT_EQ(std::string(ended.sab_data.begin(), ended.sab_data.end()), "before");
  // A header that fails one of its checks (1 at offset 12, 48 at 16, the
  // filler at 40) is data and stays.
  for (const std::size_t field : {std::size_t{12}, std::size_t{16}, std::size_t{20}, std::size_t{40}}) {
    SCOPED_TRACE(field);
    Bytes wrong = data;
    wrong[6 + field] ^= 0x01;
    AcisData kept;
    store_sab_blob(kept, wrong);
    EXPECT_EQ(kept.sab_data, wrong);
  }
}

TEST(AcdsAcis, BlobsReachTheirEntities) {
  CadDocument document;
  Solid3D solid;
  solid.common.handle = 0x10;
  document.push_entity(solid);
  Region region;
  region.common.handle = 0x11;
  region.point = Vector3{1, 0, 0};
  document.push_entity(region);
  Line line;
  line.common.handle = 0x12;
  document.push_entity(line);

  std::vector<std::uint64_t> awaiting{0x10, 0x11};
  const AcisBlobPairs pairs = {{0x10, blob("s")}, {0x11, blob("r")}, {0x12, blob("l")}, {0x99, blob("x")}};
  EXPECT_EQ(apply_acis_blobs_by_handle(document, awaiting, pairs), 2u);
  EXPECT_TRUE(awaiting.empty());
  EXPECT_TRUE(document.entity(0x10)->get_if<Solid3D>()->acis.is_binary);
  EXPECT_EQ(document.entity(0x11)->get_if<Region>()->point, Vector3(1, 0, 0));
  EXPECT_EQ(document.entity(0x10)->get_if<Solid3D>()->point, Vector3(0, 0, 0));

  CadDocument ordered;
  ordered.push_entity(line);
  ordered.push_entity(solid);
  Body body;
  body.common.handle = 0x20;
  ordered.push_entity(body);
  std::vector<std::uint64_t> none;
  EXPECT_EQ(apply_acis_blobs_in_order(ordered, none, {blob("1"), blob("2"), blob("3")}), 2u);
  EXPECT_EQ(ordered.entity(0x20)->get_if<Body>()->acis.sab_data, blob("2"));

  // Awaiting handles take the blobs in their order, however the entities lie.
  std::vector<std::uint64_t> waiting{0x10, 0x20};
  EXPECT_EQ(apply_acis_blobs_in_order(ordered, waiting, {blob("a")}), 1u);
  EXPECT_TRUE(waiting.empty());
  EXPECT_EQ(ordered.entity(0x10)->get_if<Solid3D>()->acis.sab_data, blob("a"));
  EXPECT_EQ(ordered.entity(0x20)->get_if<Body>()->acis.sab_data, blob("2"));
}

// A modeler entity whose three reals are all zero takes them from the blob's
// placement transform (the model has no vertex points, so the plain loader
// answers); one whose reals are already set keeps them.
TEST(AcdsAcis, ZeroRealsAreFilledFromTheTransform) {
  auto model = parse_sat(
      "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n1 9.9999999999999995e-007 1e-010\n"
      "body $-1 -1 $-1 $-1 $-1 $1 #\n"
      "transform $-1 -1 1 0 0 0 1 0 0 0 1 5 6 7 1 no_rotate no_reflect no_shear #\n"
      "End-of-ACIS-data\n");
  ASSERT_TRUE(model.ok());
  const Bytes sab = write_sab(model.value());

  Solid3D solid;
  CadEntity solid_entity(solid);
  ASSERT_TRUE(set_entity_acis_data(solid_entity, sab));
  EXPECT_EQ(solid_entity.get_if<Solid3D>()->point, Vector3(5, 6, 7));
  EXPECT_EQ(solid_entity.get_if<Solid3D>()->acis.sab_data, sab);

  for (const Vector3& stored : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)}) {
    SCOPED_TRACE(::testing::Message() << stored.x << "," << stored.y << "," << stored.z);
    Region region;
    region.point = stored;
    CadEntity region_entity(region);
    ASSERT_TRUE(set_entity_acis_data(region_entity, sab));
    EXPECT_EQ(region_entity.get_if<Region>()->point, stored);
  }

  Surface surface;
  CadEntity surface_entity(surface);
  ASSERT_TRUE(set_entity_acis_data(surface_entity, sab));
  EXPECT_TRUE(surface_entity.get_if<Surface>()->acis.is_binary);
}

TEST(AcdsAcis, FingerprintsOfBinaryAcisDataByHandle) {
  CadDocument document;
  Solid3D later;
  later.common.handle = 0x2F;
  later.acis.sab_data = {1, 2};
  later.acis.is_binary = true;
  document.push_entity(later);
  Region earlier;
  earlier.common.handle = 0x1A;
  earlier.acis.sab_data = {1, 2, 3};
  earlier.acis.is_binary = true;
  document.push_entity(earlier);
  Solid3D text_only;
  text_only.common.handle = 0x05;
  text_only.acis.sat_text = "400 0 1 0\n";
  document.push_entity(text_only);
  Line line;
  line.common.handle = 0x06;
  document.push_entity(line);
  Body body;
  body.common.handle = 0x40;
  body.acis.sab_data = {9};
  document.push_entity(body);
  Surface surface;
  surface.common.handle = 0x30;
  surface.acis.sab_data = {1, 2};
  document.push_entity(surface);

  const std::vector<AcisFingerprint> prints = collect_acis_fingerprints(document.entities);
  std::vector<std::uint64_t> handles;
  for (const AcisFingerprint& print : prints) handles.push_back(print.handle);
  ASSERT_EQ(handles, (std::vector<std::uint64_t>{0x1A, 0x2F, 0x30, 0x40}));
  EXPECT_EQ(prints[0].length, 3u);
  // SipHash-1-3 with a zero key over the 8-byte length and the bytes 01 02,
  // worked out apart from this code.
  EXPECT_EQ(prints[1].digest, 0xAAEB81F2DE0F7963u);
  EXPECT_EQ(prints[2].digest, prints[1].digest);
  EXPECT_NE(prints[0].digest, prints[1].digest);

  EXPECT_TRUE(collect_acis_fingerprints({}).empty());
}

}  // namespace
}  // namespace kestrand
