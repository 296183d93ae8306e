// The data-storage container of AC1027 and later files: its layout for a
// worked example, the order of its search entries, what the reader finds in
// it, and when the container read from the source file is written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/dwg/acds_acis.h"
#include "io/dwg/dwg_writer/acds_prototype_section.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian read of `width` bytes, at most 8, taken from the highest down. The checked access
// throws when the container is too short, rather than reading past its end.
std::uint64_t le_at(const Bytes& b, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | b.at(at + static_cast<std::size_t>(i));
  return value;
}

// The counterpart of le_at: low byte first, with bits above `width` bytes dropped. A width over 8
// would shift by 64 or more, which is undefined.
Bytes acds_le(std::uint64_t value, int width) {
  Bytes out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

void append_bytes(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Builds the 48 bytes that open each segment: 2 + 6 + 3 * 8 + 2 * 4 + 8. The sum needs a
// six-character name. In the "_data_" segments `b` is where the record data starts, counted in
// units of 16 bytes from the segment's start.
Bytes segment_header(const std::string& name, std::uint64_t number, std::uint64_t size, std::uint32_t a,
                     std::uint32_t b) {
  Bytes out = {0xAC, 0xD5};
  out.insert(out.end(), name.begin(), name.end());
  for (const Bytes& part : {acds_le(number, 8), acds_le(size, 8), acds_le(1, 8), acds_le(a, 4), acds_le(b, 4), acds_le(0x5555555555555555ull, 8)}) {
    append_bytes(out, part);
  }
  return out;
}

// Gives an empty vector when the writer fails, after recording the failure. Callers check the size
// or use checked reads before they rely on offsets.
Bytes built_container(const CadDocument& document, DwgVersion version, const std::vector<ModelerDataEntry>& records) {
  auto result = write_acds_prototype_section(document, version, records);
  EXPECT_TRUE(result.ok());
  return result.ok() ? *result.value() : Bytes{};
}

// The segments other than T, N and S have fixed sizes, 128 + 64 + 448 + 448 = 1088 with the file
// header. The segment index therefore starts at 1088 + 96 + 128 + 192 = 1504 and ends the
// container at 1696.
TEST(AcdsContainer, OneFiveByteRecordLaysOutEverySegment) {
  const CadDocument document;
  const Bytes data = {0x11, 0x22, 0x33, 0x44, 0x55};
  const Bytes out = built_container(document, DwgVersion::AC1027, {{0x2A, data}});
  // T = 96, N = 128, S = 192.
  ASSERT_EQ(out.size(), 1696u);

  // Thirteen words after the four letters make 56 bytes, and zeros fill the rest. The sixth word,
  // 1504, is the segment index's offset and the last, 1696, the total length.
  Bytes header = {'j', 'a', 'r', 'd'};
  for (std::uint64_t v : {128u, 2u, 2u, 0u, 1u, 1504u, 0u, 8u, 6u, 4u, 7u, 0u, 1696u}) append_bytes(header, acds_le(v, 4));
  header.resize(128, 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 128), header);

  // The 20-byte entry is padded with 0x62 from 68 to 80, so the header's 5 is 80 / 16. The length
  // word and five data bytes then end at 89, and 0x70 pads the segment to 96. The two fill values
  // mark different areas and are not interchangeable.
  Bytes records = segment_header("_data_", 2, 96, 0, 5);
  for (const Bytes& part : {acds_le(20, 4), acds_le(1, 4), acds_le(0x2A, 8), acds_le(0, 4)}) append_bytes(records, part);
  records.resize(48 + 32, 0x62);
  append_bytes(records, acds_le(5, 4));
  append_bytes(records, data);
  records.resize(96, 0x70);
  EXPECT_EQ(Bytes(out.begin() + 128, out.begin() + 224), records);

  // The second "_data_" segment holds no records but still takes 64 bytes. Its data would start at
  // 64, hence 64 / 16 = 4 in the header.
  Bytes empty = segment_header("_data_", 3, 64, 0, 4);
  empty.resize(64, 0x62);
  EXPECT_EQ(Bytes(out.begin() + 224, out.begin() + 288), empty);

  Bytes data_index = segment_header("datidx", 4, 128, 0, 0);
  for (std::uint64_t v : {1u, 0u, 2u, 0u, 1u}) append_bytes(data_index, acds_le(v, 4));
  data_index.resize(128, 0x70);
  EXPECT_EQ(Bytes(out.begin() + 288, out.begin() + 416), data_index);

  // For the two schema segments only the header and one embedded name are compared here; their
  // sizes are confirmed by where the next segment begins.
  EXPECT_EQ(Bytes(out.begin() + 416, out.begin() + 464), segment_header("schdat", 5, 448, 20, 0));
  EXPECT_EQ(std::string(out.begin() + 416 + 0x144, out.begin() + 416 + 0x14E), "AcDbDs::ID");
  EXPECT_EQ(Bytes(out.begin() + 864, out.begin() + 912), segment_header("schidx", 6, 448, 15, 0));
  EXPECT_EQ(std::string(out.begin() + 864 + 0xF4, out.begin() + 864 + 0x109), "AcDb_Thumbnail_Schema");

  // The content is 48 + 36 + 24 + 24 = 132 bytes, padded to 192. The three 8-byte values are the
  // record's sorted entry: handle, 1, position.
  Bytes search = segment_header("search", 7, 192, 0, 0);
  for (std::uint64_t v : {2u, 1u, 1u, 0u, 0u, 0u, 1u, 0u, 1u}) append_bytes(search, acds_le(v, 4));
  for (std::uint64_t v : {0x2Au, 1u, 0u}) append_bytes(search, acds_le(v, 8));
  for (std::uint64_t v : {0u, 0u, 0u, 1u, 0u, 0u}) append_bytes(search, acds_le(v, 4));
  search.resize(192, 0x70);
  EXPECT_EQ(Bytes(out.begin() + 1312, out.begin() + 1504), search);

  // Entries stand in order of segment number, not of file offset. Number 0 is unused and stays
  // zero, and entry 1 describes this segment itself, which lies last in the file.
  Bytes segments = segment_header("segidx", 1, 192, 0, 0);
  const std::pair<std::uint64_t, std::uint64_t> entries[] = {{0, 0},     {1504, 192}, {128, 96},   {224, 64},
                                                              {288, 128}, {416, 448},  {864, 448}, {1312, 192}};
  for (const auto& [at, size] : entries) {
    append_bytes(segments, acds_le(at, 8));
    append_bytes(segments, acds_le(size, 4));
  }
  segments.resize(192, 0x70);
  EXPECT_EQ(Bytes(out.begin() + 1504, out.end()), segments);
}

// Bits 32 and 33 of the handles must count neither in the order nor in the stored key. Sorting by
// the whole handle would give positions 1, 2, 0, 3; the expected order is 1, 3, 0, 2, with equal
// keys left in input order.
TEST(AcdsContainer, SearchEntriesSortByLowHandleBitsKeepingInputOrder) {
  const CadDocument document;
  const std::vector<ModelerDataEntry> records = {
      {0x100000005ull, {1}}, {0x3, {2}}, {0x5, {3}}, {0x200000003ull, {4}}};
  const Bytes out = built_container(document, DwgVersion::AC1032, records);
  // n = 4: T = 160, N = 128; the sorted triples follow the search segment's
  // header, its three counts, the four position pairs and four more words.
  const std::size_t sorted = 128 + 160 + 64 + 128 + 448 + 448 + 48 + 12 + 32 + 16;
  const std::uint64_t expected[][2] = {{3, 1}, {3, 3}, {5, 0}, {5, 2}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(le_at(out, sorted + 24 * i, 8), expected[i][0]);
    EXPECT_EQ(le_at(out, sorted + 24 * i + 8, 8), 1u);
    EXPECT_EQ(le_at(out, sorted + 24 * i + 16, 8), expected[i][1]);
  }
}

// Nine records of 1 to 9 bytes: D = 81, I = 192, so T = 336; the data index
// outgrows its 128 bytes (56 + 108 rounds up to N = 176) and so does the
// search segment (L = 340, S = 400). Every per-record field of the data
// index and of the search segment counts its position.
TEST(AcdsContainer, NineRecordsGrowTheIndexSegments) {
  // Handles fall from 0x300 to 0x280, so sorting reverses the records and a position taken from
  // the wrong order shows up. Each record also has its own length and byte value.
  const CadDocument document;
  std::vector<ModelerDataEntry> records;
  for (std::uint64_t i = 0; i < 9; ++i) records.push_back({0x300 - 0x10 * i, Bytes(i + 1, static_cast<std::uint8_t>(0xA0 + i))});
  const Bytes out = built_container(document, DwgVersion::AC1032, records);
  ASSERT_EQ(out.size(), 2192u);
  // The file header: the segment index at 1088 + T + N + S, the total length.
  EXPECT_EQ(le_at(out, 4 + 5 * 4, 4), 2000u);
  EXPECT_EQ(le_at(out, 4 + 12 * 4, 4), 2192u);

  // The records segment: its size, B = (48 + I) / 16, each entry's offset,
  // then each record's length and bytes from 48 + I.
  EXPECT_EQ(Bytes(out.begin() + 128, out.begin() + 176), segment_header("_data_", 2, 336, 0, 15));
  // Record data is packed without alignment: each record takes a 4-byte length and its i + 1
  // bytes, so the offsets run 0, 5, 11, 18 and so on. They count from the start of the data area,
  // 240 bytes into the segment.
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const std::size_t entry = 176 + 20 * i;
    EXPECT_EQ(le_at(out, entry, 4), 20u);
    EXPECT_EQ(le_at(out, entry + 8, 8), records[i].handle);
    EXPECT_EQ(le_at(out, entry + 16, 4), offset);
    EXPECT_EQ(le_at(out, 128 + 240 + offset, 4), i + 1);
    // Checks the record's last byte, which fails if the data was cut short or shifted.
    EXPECT_EQ(out.at(128 + 240 + offset + 4 + i), 0xA0 + i);
    offset += 4 + i + 1;
  }
  EXPECT_EQ(Bytes(out.begin() + 464, out.begin() + 512), segment_header("_data_", 3, 64, 0, 4));

  // The data index: n, 0, then (2, 20 x position, 1) per record.
  EXPECT_EQ(Bytes(out.begin() + 528, out.begin() + 576), segment_header("datidx", 4, 176, 0, 0));
  EXPECT_EQ(le_at(out, 576, 4), 9u);
  EXPECT_EQ(le_at(out, 580, 4), 0u);
  // The middle word is the byte offset of the record's 20-byte entry in the records segment,
  // counted after that segment's header: position 3 gives 60, the entry at 176 + 60 = 236.
  for (std::size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(le_at(out, 584 + 12 * i, 4), 2u);
    EXPECT_EQ(le_at(out, 584 + 12 * i + 4, 4), 20 * i);
    EXPECT_EQ(le_at(out, 584 + 12 * i + 8, 4), 1u);
  }
  EXPECT_EQ(Bytes(out.begin() + 704, out.begin() + 752), segment_header("schdat", 5, 448, 20, 0));

  // The search segment: 2, 1, n, (0, position) per record in input order,
  // 0, 1, 0, n, then the records by handle (here the reverse order).
  EXPECT_EQ(Bytes(out.begin() + 1600, out.begin() + 1648), segment_header("search", 7, 400, 0, 0));
  EXPECT_EQ(le_at(out, 1648, 4), 2u);
  EXPECT_EQ(le_at(out, 1652, 4), 1u);
  EXPECT_EQ(le_at(out, 1656, 4), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(le_at(out, 1660 + 8 * i, 4), 0u);
    EXPECT_EQ(le_at(out, 1660 + 8 * i + 4, 4), i);
  }
  // These four words follow the nine pairs, at 1660 + 9 * 8 = 1732, and end at 1748, where the
  // sorted entries begin. The record count is repeated here.
  const std::uint64_t counts[] = {0, 1, 0, 9};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(le_at(out, 1732 + 4 * i, 4), counts[i]);
  for (std::size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    // The lowest handle, 0x280, belongs to the last record, so sorted entry 0 must carry position
    // 8.
    EXPECT_EQ(le_at(out, 1748 + 24 * i, 8), records[8 - i].handle);
    EXPECT_EQ(le_at(out, 1748 + 24 * i + 8, 8), 1u);
    EXPECT_EQ(le_at(out, 1748 + 24 * i + 16, 8), 8 - i);
  }

  // The segment index: every segment's offset and size.
  EXPECT_EQ(Bytes(out.begin() + 2000, out.begin() + 2048), segment_header("segidx", 1, 192, 0, 0));
  const std::pair<std::uint64_t, std::uint64_t> entries[] = {{0, 0},     {2000, 192}, {128, 336},  {464, 64},
                                                              {528, 176}, {704, 448},  {1152, 448}, {1600, 400}};
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(le_at(out, 2048 + 12 * i, 8), entries[i].first);
    EXPECT_EQ(le_at(out, 2048 + 12 * i + 8, 4), entries[i].second);
  }
}

// Makes a 42-byte body with a readable start and a closing run of length-prefixed words. The tag
// alone tells two blobs apart, so a mix-up between records cannot hide behind a differing size.
Bytes sab_blob(char tag) {
  const std::string text = std::string("ASM BinaryFile4 body ") + tag;
  Bytes blob(text.begin(), text.end());
  append_bytes(blob, {0x0E, 0x03, 'E', 'n', 'd', 0x0E, 0x02, 'o', 'f', 0x0E, 0x03, 'A', 'S', 'M', 0x0D, 0x04, 'd', 'a', 't',
             'a'});
  return blob;
}

// The handles are neither ascending nor descending. Results in the order of the search segment
// (0x2F, 0x51, 0x77) would fail the pairwise comparison.
TEST(AcdsContainer, ReaderFindsEveryRecordUnderItsHandle) {
  const CadDocument document;
  const std::vector<ModelerDataEntry> records = {{0x51, sab_blob('a')}, {0x2F, sab_blob('b')}, {0x77, sab_blob('c')}};
  const Bytes out = built_container(document, DwgVersion::AC1027, records);
  const AcisBlobPairs found = read_acds_acis_blobs(out, {0x51, 0x2F, 0x77});
  ASSERT_EQ(found.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(found[i].first, records[i].handle);
    EXPECT_EQ(found[i].second, records[i].bytes);
  }
}

// The stored bytes are four arbitrary ones, not a real container, so they cannot be mistaken for a
// rebuilt one. Reuse needs the source release to match and the layout taken from the records read
// to fit those now being written.
TEST(AcdsContainer, StoredContainerIsReusedOnlyForTheRecordsItHolds) {
  const std::vector<ModelerDataEntry> read = {{0x40, sab_blob('x')}, {0x41, sab_blob('y')}};
  CadDocument document;
  document.source_version = static_cast<std::uint8_t>(DwgVersion::AC1027);
  auto stored = std::make_shared<PreservedFileData>();
  stored->bytes = {0xDE, 0xAD, 0xBE, 0xEF};
  document.preserved_file_data = stored;
  document.preserved_handle_layout = data_storage_layout(read);

  std::vector<ModelerDataEntry> changed = read;
  // Flips one bit and keeps handle and length, so the comparison must take in the content of the
  // records.
  changed[1].bytes[3] ^= 1;
  std::vector<ModelerDataEntry> other_handle = read;
  other_handle[0].handle = 0x42;
  struct Case {
    const char* what;
    DwgVersion version;
    std::vector<ModelerDataEntry> records;
    bool reused;
  };
  const Case cases[] = {
      {"same records, same release", DwgVersion::AC1027, read, true},
      {"one byte changed", DwgVersion::AC1027, changed, false},
      {"other handle", DwgVersion::AC1027, other_handle, false},
      {"one record dropped", DwgVersion::AC1027, {read[0]}, false},
      {"other release", DwgVersion::AC1032, read, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Holds in every case, since each has records: the section is present whether its bytes are
    // reused or rebuilt.
    EXPECT_TRUE(carries_data_storage_section(document, c.version, c.records));
    auto result = write_acds_prototype_section(document, c.version, c.records);
    ASSERT_TRUE(result.ok());
    // Compares addresses: a reused container is the stored buffer itself, shared and not copied.
    EXPECT_EQ(result.value().get() == &stored->bytes, c.reused);
    if (!c.reused) {
      // A rebuilt container must equal the one made from a blank document, so nothing of the
      // stored data may show in it.
      const Bytes again = built_container(CadDocument(), c.version, c.records);
      EXPECT_EQ(*result.value(), again);
    }
  }
  // Another release and no records: no container and no section.
  EXPECT_FALSE(carries_data_storage_section(document, DwgVersion::AC1032, {}));
  auto none = write_acds_prototype_section(document, DwgVersion::AC1032, {});
  ASSERT_TRUE(none.ok());
  // With nothing to write, the result is still a valid pointer, to an empty vector, so it can be
  // dereferenced without a null check.
  EXPECT_TRUE(none.value()->empty());
}

}  // namespace
}  // namespace kestrand
