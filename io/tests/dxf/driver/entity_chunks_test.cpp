// The sums of ENTITIES bodies that the workers of a large text make part by
// part (chunks, record counts, first handles, seed facts) are those of the
// serial read, wherever the parts end and however small the chunks.
#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dxf/driver/entity_chunks_p.h"

namespace vorn::io {
namespace {

// What one read leaves behind, in a form two reads can be compared by. The handle set is reduced
// to its size and its answers to the probes.
struct EntitySumsOfRead {
  bool ok = false;
  std::string error;
  std::vector<ChunkedEntities> bodies;
  std::vector<bool> handles_present;  // for each probed handle
  std::size_t handle_count = 0;
};

// Serial and parted reads take the same path and differ only in parted_from_bytes: SIZE_MAX keeps
// the text whole, 0 splits even the smallest one. The arena gives the read up to four threads, so
// parts may finish in any order.
EntitySumsOfRead read_entity_sums(const std::string& text, std::size_t chunk_records,
                                  std::size_t parted_from_bytes, std::size_t part_bytes,
                                  const std::vector<std::uint64_t>& probes) {
  SortedHandleSet handles;
  EntitiesBodySink sink(chunk_records, handles);
  tbb::task_arena arena(4);
  auto read = arena.execute([&] {
    return dxf::read_dxf_tags_deferring(text, 1'000'000, "ENTITIES", sink, parted_from_bytes, part_bytes);
  });
  EntitySumsOfRead out;
  out.ok = read.ok();
  if (!read.ok()) out.error = read.error().fmt();
  // The sink fills the handle set by reference, so the set is sealed only once the read is over,
  // and its size and contents are asked after that.
  out.bodies = std::move(sink.bodies);
  handles.seal();
  out.handle_count = handles.size();
  for (const std::uint64_t h : probes) out.handles_present.push_back(handles.contains(h));
  return out;
}

// A failing ASSERT leaves only this function, so the caller goes on with its next combination. The
// size checks are ASSERTs because the loops below index both sides with one counter.
void expect_same_sums(const EntitySumsOfRead& serial, const EntitySumsOfRead& parted,
                      const std::string& label) {
  ASSERT_EQ(serial.ok, parted.ok) << label;
  EXPECT_EQ(serial.error, parted.error) << label;
  if (!serial.ok) return;  // what a failed read left in the sink is not used
  EXPECT_EQ(serial.handle_count, parted.handle_count) << label;
  EXPECT_EQ(serial.handles_present, parted.handles_present) << label;
  ASSERT_EQ(serial.bodies.size(), parted.bodies.size()) << label;
  for (std::size_t b = 0; b < serial.bodies.size(); ++b) {
    const ChunkedEntities& one = serial.bodies[b];
    const ChunkedEntities& other = parted.bodies[b];
    const std::string where = label + " body " + std::to_string(b);
    EXPECT_EQ(one.records, other.records) << where;
    EXPECT_EQ(one.lead_tags, other.lead_tags) << where;
    ASSERT_EQ(one.chunks.size(), other.chunks.size()) << where;
    for (std::size_t c = 0; c < one.chunks.size(); ++c) {
      EXPECT_EQ(one.chunks[c].begin, other.chunks[c].begin) << where << " chunk " << c;
      EXPECT_EQ(one.chunks[c].end, other.chunks[c].end) << where << " chunk " << c;
      EXPECT_EQ(one.chunks[c].records, other.chunks[c].records) << where << " chunk " << c;
      EXPECT_EQ(one.chunks[c].tags, other.chunks[c].tags) << where << " chunk " << c;
    }
    // The seed keeps two pairs: one over the handles of every group 5 and 105, one over the first
    // handle of each record. Low values need only their maximum, high ones are listed.
    EXPECT_EQ(one.seed.largest_low, other.seed.largest_low) << where;
    EXPECT_EQ(one.seed.high, other.seed.high) << where;
    EXPECT_EQ(one.seed.largest_first_low, other.seed.largest_first_low) << where;
    EXPECT_EQ(one.seed.first_high, other.seed.first_high) << where;
  }
}

// Records of every kind the sums tell apart: sequences (one with an escaped
// type), BLOCK markers, records without a handle, a group 105 before the
// group 5, a second group 5, handles in the high range, a handle that does not
// parse. `probes` gets every handle written.
std::string entity_sum_records(int count, int seed, std::vector<std::uint64_t>& probes) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    // Steps of 4 leave h + 1 and h + 2 free for the further handles of a record, and the seed
    // moves a whole body by 0x10000. With seed 1 and i = 2, h is 0x10108; 400 records stay below
    // 0x20000, so two bodies do not share these handles.
    const std::uint64_t h =
        0x100 + static_cast<std::uint64_t>(seed) * 0x10000 + static_cast<std::uint64_t>(i) * 4;
    const auto hex = [](std::uint64_t v) {
      static const char* digits = "0123456789ABCDEF";
      std::string s;
      // The loop runs at least once, so zero would give "0" and not an empty text.
      do {
        s.insert(s.begin(), digits[v % 16]);
        v /= 16;
      } while (v != 0);
      return s;
    };
    probes.push_back(h);
    // h + 1 is probed for every record, also where it is not written or is no first handle, so the
    // two reads must agree on absent handles too.
    probes.push_back(h + 1);
    switch (i % 7) {
      case 0:
        out += "  0\nLINE\n  5\n" + hex(h) + "\n  8\n0\n 10\n1.5\n 20\n2.5\n";
        break;
      case 1:
        out += "0\nPOLYLINE\n5\n" + hex(h) + "\n66\n1\n";
        // One to four vertices, all with the same handle h + 1, so a sequence varies in length and
        // the set meets duplicates.
        for (int k = 0; k < 1 + i % 4; ++k) out += "0\nVERTEX\n5\n" + hex(h + 1) + "\n10\n0\n";
        // The escape stands for the letter S. A reader that compared the raw text would not see
        // the SEQEND that closes the sequence.
        out += "0\n\\U+0053EQEND\n5\n" + hex(h + 2) + "\n";
        probes.push_back(h + 2);
        break;
      case 2:
        out += "0\nBLOCK\n5\n" + hex(h) + "\n2\nB\n0\nENDBLK\n5\n" + hex(h + 1) + "\n";
        break;
      case 3:
        out += "0\nCIRCLE\n8\n0\n40\n1\n";
        break;
      case 4:
        // The record's handle is h, the first group 5. The 105 before it and the second group 5
        // count only for the seed.
        out += "0\nTEXT\n105\n" + hex(h + 1) + "\n5\n" + hex(h) + "\n5\n" + hex(h + 2) + "\n1\nx\n";
        break;
      case 5:
        // The sum lies between 0x1000 and 0x1FFF and so has four digits. With the twelve in front
        // this makes sixteen, the same value as the probe pushed below.
        out += "0\nINSERT\n5\nFFFFFFFF0000" + hex(0x1000 + h % 0x1000) +
               "\n66\n1\n0\nATTRIB\n5\nZZ\n1\nv\n"
               "0\nSEQEND\n";
        probes.push_back(0xFFFFFFFF00000000ull + 0x1000 + h % 0x1000);
        break;
      default:
        out += "0\nPOINT\n5\n" + hex(h) + "\n10\n0\n20\n0\n";
        break;
    }
  }
  return out;
}

// The sums of a small body, checked against their values: the first group 5
// of each record is its handle; every group 5 and 105 counts for the seed.
TEST(EntitiesBodySink, SumsOfASmallBody) {
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n1A\n8\n0\n"
      "0\nTEXT\n105\n90\n5\n2B\n5\n40\n1\nx\n"
      "0\nCIRCLE\n8\n0\n40\n1\n"
      "0\nPOINT\n5\nFFFFFFFF00000010\n"
      "0\nENDSEC\n0\nEOF\n";
  const std::vector<std::uint64_t> probes = {0x1A, 0x2B, 0x40, 0x90, 0xFFFFFFFF00000010ull};
  const EntitySumsOfRead read = read_entity_sums(text, 512, SIZE_MAX, 64, probes);
  ASSERT_TRUE(read.ok) << read.error;
  // The three are 1A, 2B and the high one. 90 stands in a group 105, 40 in a second group 5, and
  // the CIRCLE has no handle.
  EXPECT_EQ(read.handle_count, 3u);
  EXPECT_EQ(read.handles_present, (std::vector<bool>{true, true, false, false, true}));
  ASSERT_EQ(read.bodies.size(), 1u);
  const ChunkedEntities& body = read.bodies[0];
  EXPECT_EQ(body.records, 4u);
  EXPECT_FALSE(body.lead_tags);
  // 0x90 is the largest low value of any group 5 or 105, while among the first handles it is 0x2B.
  // The high handle enters neither maximum and is listed on its own.
  EXPECT_EQ(body.seed.largest_low, std::optional<std::uint64_t>(0x90));
  EXPECT_EQ(body.seed.high, (std::vector<std::uint64_t>{0xFFFFFFFF00000010ull}));
  EXPECT_EQ(body.seed.largest_first_low, std::optional<std::uint64_t>(0x2B));
  EXPECT_EQ(body.seed.first_high, (std::vector<std::uint64_t>{0xFFFFFFFF00000010ull}));
}

// Each text is read serially once per chunk size and then in parts of four sizes, 60 comparisons
// in all. A text the serial read rejects is compared by its error alone.
TEST(EntitiesBodySink, SumsInPartsAreTheSerialOnes) {
  std::vector<std::uint64_t> probes;
  const std::string first = entity_sum_records(400, 1, probes);
  const std::string second = entity_sum_records(150, 2, probes);
  const std::string head = "0\nSECTION\n2\nHEADER\n9\n$X\n1\nv\n0\nENDSEC\n";
  // The second ENTITIES body opens with two tags ahead of its first record, the case that
  // lead_tags reports. The OBJECTS section between the bodies must not leak into either.
  const std::string two_bodies = head + "0\nSECTION\n2\nENTITIES\n" + first +
                                 "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\n"
                                 "DICTIONARY\n5\nC\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n8\nlead\n5\n77\n" +
                                 second + "0\nENDSEC\n0\nEOF\n";
  std::string crlf;
  // Every line end becomes two bytes, so a part of a few bytes can also end between CR and LF.
  for (const char c : two_bodies) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"two bodies", two_bodies},
      {"CR LF", crlf},
      {"cut off in the body", head + "0\nSECTION\n2\nENTITIES\n" + first + second},
      {"closed by EOF", "0\nSECTION\n2\nENTITIES\n" + first + "0\nEOF\n"},
      {"a bad code in the body", "0\nSECTION\n2\nENTITIES\n" + first + "x1\nA\n" + second},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk_records : {1, 3, 512}) {
      // The chunk size shapes the expected chunks, so the serial read is repeated for each; the
      // part size must not matter, so one serial result serves all four.
      const EntitySumsOfRead serial = read_entity_sums(c.text, chunk_records, SIZE_MAX, 64, probes);
      for (const std::size_t part_bytes : {1, 13, 64, 1000}) {
        const EntitySumsOfRead parted = read_entity_sums(c.text, chunk_records, 0, part_bytes, probes);
        expect_same_sums(serial, parted,
                         std::string(c.label) + ", chunks of " + std::to_string(chunk_records) +
                             ", parts of " + std::to_string(part_bytes));
      }
    }
  }
}

}  // namespace
}  // namespace vorn::io
