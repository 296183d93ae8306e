// OLE2 compound files, VBA project streams and property sets: reading what the
// writer lays out, keeping the bytes around the file, and the decoders' limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "support/compound_file.h"
#include "support/ole2frame_payload.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

CompoundNode stream_node(std::string name, Bytes data) {
  CompoundStream stream;
  stream.name = std::move(name);
  stream.content = split_into_chunks(data);
  stream.state_bits = 7;
  stream.times[3] = 9;
  return CompoundNode{std::move(stream)};
}

const CompoundStream* find_stream(const CompoundStorage& storage, std::string_view name) {
  for (const CompoundNode& node : storage.children) {
    if (const auto* stream = std::get_if<CompoundStream>(&node.value); stream && stream->name == name)
      return stream;
  }
  return nullptr;
}

std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// The directory entry of that index in a file written by write_compound_file.
std::size_t directory_entry(const Bytes& file, std::size_t index) {
  return 512 * (1 + le32(file, 0x30)) + 128 * index;
}

// Sixteen distinct bytes from the first one on.
std::array<std::uint8_t, 16> sixteen_bytes(std::uint8_t first) {
  std::array<std::uint8_t, 16> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(first + i);
  return out;
}

TEST(CompoundFile, WrittenTreeReadsBack) {
  CompoundFile file;
  file.minor_version = 0x013E;
  file.transaction_signature = 0x0A0B0C0D;
  file.root.name = "Root Entry";
  file.root.clsid = sixteen_bytes(0x11);
  file.root.times = sixteen_bytes(0x21);
  file.root.state_bits = 0x31323334;
  CompoundStorage inner;
  inner.name = "Inner";
  inner.clsid = sixteen_bytes(0x41);
  inner.times = sixteen_bytes(0x51);
  inner.state_bits = 0x61626364;
  inner.children.push_back(stream_node("deep", text_bytes("in the storage")));
  // With these two the small streams take 191 mini sectors, whose chains
  // need a second mini FAT sector.
  inner.children.push_back(stream_node("deep2", Bytes(4000, 0x12)));
  inner.children.push_back(stream_node("deep3", Bytes(4000, 0x13)));
  CompoundNode small_node = stream_node("small", Bytes(4095, 0xAB));
  std::get<CompoundStream>(small_node.value).clsid = sixteen_bytes(0x71);
  std::get<CompoundStream>(small_node.value).times = sixteen_bytes(0x81);
  std::get<CompoundStream>(small_node.value).state_bits = 0x91929394;
  file.root.children.push_back(small_node);
  file.root.children.push_back(stream_node("large", Bytes(4096, 0xCD)));
  file.root.children.push_back(CompoundNode{inner});
  file.root.children.push_back(stream_node("empty", {}));
  const Bytes written = write_compound_file(file);
  EXPECT_EQ(written.size() % 512, 0u);

  const Bytes prefix = text_bytes("HEAD");
  const Bytes suffix = text_bytes("TAIL");
  Bytes input = prefix;
  input.insert(input.end(), written.begin(), written.end());
  input.insert(input.end(), suffix.begin(), suffix.end());
  const CompoundPayload payload = read_compound_file(input);
  ASSERT_TRUE(payload.compound.has_value());
  EXPECT_EQ(collect_entry_refs(payload.prefix), prefix);
  EXPECT_EQ(collect_entry_refs(payload.suffix), suffix);
  EXPECT_EQ(payload.compound->minor_version, 0x013E);
  EXPECT_EQ(payload.compound->major_version, 3);
  EXPECT_EQ(payload.compound->transaction_signature, 0x0A0B0C0Du);
  const CompoundStorage& root = payload.compound->root;
  EXPECT_EQ(root.clsid, file.root.clsid);
  EXPECT_EQ(root.times, file.root.times);
  EXPECT_EQ(root.state_bits, file.root.state_bits);
  // Children come back in sibling-tree order: shorter names first.
  ASSERT_EQ(root.children.size(), 4u);
  const CompoundStream* small = find_stream(root, "small");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(small->content)), Bytes(4095, 0xAB));
  EXPECT_EQ(small->state_bits, 0x91929394u);
  EXPECT_EQ(small->times, sixteen_bytes(0x81));
  EXPECT_EQ(small->clsid, sixteen_bytes(0x71));
  EXPECT_EQ(find_stream(root, "empty")->state_bits, 7u);
  EXPECT_EQ(find_stream(root, "empty")->times[3], 9);
  EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(find_stream(root, "large")->content)),
            Bytes(4096, 0xCD));
  EXPECT_TRUE(collect_entry_refs(std::get<ChunkedBytes>(find_stream(root, "empty")->content)).empty());
  bool found_inner = false;
  for (const CompoundNode& node : root.children) {
    if (const auto* storage = std::get_if<CompoundStorage>(&node.value)) {
      found_inner = true;
      EXPECT_EQ(storage->name, "Inner");
      EXPECT_EQ(storage->clsid, inner.clsid);
      EXPECT_EQ(storage->times, inner.times);
      EXPECT_EQ(storage->state_bits, inner.state_bits);
      EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(find_stream(*storage, "deep")->content)),
                text_bytes("in the storage"));
      for (const auto& [name, fill] : {std::pair<const char*, std::uint8_t>{"deep2", 0x12}, {"deep3", 0x13}}) {
        const CompoundStream* deep = find_stream(*storage, name);
        ASSERT_NE(deep, nullptr) << name;
        EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(deep->content)), Bytes(4000, fill)) << name;
      }
    }
  }
  EXPECT_TRUE(found_inner);
  // Writing the read payload and reading it again gives the same payload.
  EXPECT_EQ(read_compound_file(build_compound_file(payload)), payload);
}

// A stream's size field is 32 bits wide below major version 4, 64 bits from
// it on; the mini-stream cutoff is the header's.
TEST(CompoundFile, SizeFieldWidthAndCutoffComeFromTheHeader) {
  CompoundFile file;
  file.root.name = "R";
  // A large stream first, so that regular sector 0 is not the mini stream.
  file.root.children.push_back(stream_node("big", Bytes(4096, 0x11)));
  file.root.children.push_back(stream_node("s", Bytes(100, 0xAB)));
  const Bytes written = write_compound_file(file);
  const std::size_t entry = directory_entry(written, 2);
  ASSERT_EQ(written[entry], 's');
  struct Case {
    const char* what;
    std::uint8_t major;
    std::uint32_t cutoff;
    bool intact;
  };
  const Case cases[] = {
      {"major 3 reads the low 32 bits", 3, 4096, true},
      {"major 4 takes the high bits in", 4, 4096, false},
      {"a cutoff of 100 sends the stream to the regular sectors", 3, 100, false},
  };
  for (const Case& c : cases) {
    Bytes patched = written;
    patched[entry + 0x7C] = 0x01;  // garbage in the size's upper 32 bits
    patched[0x1A] = c.major;
    for (int i = 0; i < 4; ++i)
      patched[0x38 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.cutoff >> (8 * i));
    const CompoundPayload back = read_compound_file(patched);
    ASSERT_TRUE(back.compound.has_value()) << c.what;
    const CompoundStream* stream = find_stream(back.compound->root, "s");
    ASSERT_NE(stream, nullptr) << c.what;
    const auto* raw = std::get_if<ChunkedBytes>(&stream->content);
    EXPECT_EQ(raw != nullptr && collect_entry_refs(*raw) == Bytes(100, 0xAB), c.intact) << c.what;
  }
}

TEST(CompoundFile, EmptyRootLayout) {
  CompoundFile file;
  file.root.name = "Root Entry";
  const Bytes written = write_compound_file(file);
  const std::size_t root = directory_entry(written, 0);
  EXPECT_EQ(le32(written, root + 0x4C), 0xFFFFFFFFu);  // no child
  EXPECT_EQ(le32(written, root + 0x74), 0xFFFFFFFEu);  // no mini stream
  EXPECT_EQ(le32(written, 0x3C), 0xFFFFFFFEu);
  EXPECT_EQ(le32(written, 0x40), 0u);
  EXPECT_EQ(le32(written, 0x2C), 1u);
  EXPECT_EQ(le32(written, 0x44), 0xFFFFFFFEu);
  for (std::size_t i = 1; i < 4; ++i) {
    const std::size_t at = directory_entry(written, i);
    EXPECT_EQ(Bytes(written.begin() + at, written.begin() + at + 128), Bytes(128, 0));
  }
}

// Entry order places the data: a stream under 4096 bytes goes to the mini
// stream, one of 4096 to regular sectors; the mini stream, mini FAT, directory
// and FAT follow in that order.
TEST(CompoundFile, StreamPlacementAndSectorOrder) {
  CompoundFile file;
  file.root.name = "R";
  file.root.children.push_back(stream_node("m", Bytes(4095, 0x21)));
  file.root.children.push_back(stream_node("r", Bytes(4096, 0x22)));
  file.root.children.push_back(stream_node("e", {}));
  CompoundStorage storage;
  storage.name = "s";
  file.root.children.push_back(CompoundNode{storage});
  const Bytes written = write_compound_file(file);
  // Sectors 0-7: "r"; 8-15: the mini stream (64 mini sectors); 16: mini FAT;
  // 17-18: directory (five entries take two sectors); 19: FAT.
  ASSERT_EQ(written.size(), 512u * (1 + 20));
  EXPECT_EQ(le32(written, 0x30), 17u);
  EXPECT_EQ(le32(written, 0x3C), 16u);
  EXPECT_EQ(le32(written, 0x40), 1u);
  EXPECT_EQ(le32(written, 0x2C), 1u);
  EXPECT_EQ(le32(written, 0x4C), 19u);
  EXPECT_EQ(le32(written, 0x4C + 4), 0xFFFFFFFFu);
  const std::size_t root = directory_entry(written, 0);
  EXPECT_EQ(le32(written, root + 0x74), 8u);
  EXPECT_EQ(le32(written, root + 0x78), 4096u);
  struct Placed {
    std::size_t entry;
    char name;
    std::uint32_t start;
    std::uint32_t size;
  };
  for (const Placed p : {Placed{1, 'm', 0, 4095}, Placed{2, 'r', 0, 4096}, Placed{3, 'e', 0xFFFFFFFE, 0},
                         Placed{4, 's', 0xFFFFFFFE, 0}}) {
    SCOPED_TRACE(p.name);
    const std::size_t at = directory_entry(written, p.entry);
    ASSERT_EQ(written[at], p.name);
    EXPECT_EQ(le32(written, at + 0x74), p.start);
    EXPECT_EQ(le32(written, at + 0x78), p.size);
  }
  const std::size_t fat = 512 * (1 + 19);
  for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(le32(written, fat + 4 * i), i + 1);
  EXPECT_EQ(le32(written, fat + 4 * 7), 0xFFFFFFFEu);
  EXPECT_EQ(le32(written, fat + 4 * 15), 0xFFFFFFFEu);
  EXPECT_EQ(le32(written, fat + 4 * 16), 0xFFFFFFFEu);
  EXPECT_EQ(le32(written, fat + 4 * 17), 18u);
  EXPECT_EQ(le32(written, fat + 4 * 18), 0xFFFFFFFEu);
  EXPECT_EQ(le32(written, fat + 4 * 19), 0xFFFFFFFDu);
  EXPECT_EQ(le32(written, fat + 4 * 20), 0xFFFFFFFFu);
  // The directory's second sector holds entry 4 and three all-zero slots.
  EXPECT_EQ(
      Bytes(written.begin() + directory_entry(written, 5), written.begin() + directory_entry(written, 8)),
      Bytes(3 * 128, 0));
  // The mini FAT chains the 64 mini sectors of "m" and pads with free entries.
  const std::size_t mini_fat = 512 * (1 + 16);
  EXPECT_EQ(le32(written, mini_fat + 4 * 62), 63u);
  EXPECT_EQ(le32(written, mini_fat + 4 * 63), 0xFFFFFFFEu);
  EXPECT_EQ(le32(written, mini_fat + 4 * 64), 0xFFFFFFFFu);
}

TEST(CompoundFile, SiblingTreeOrderAndColours) {
  EXPECT_TRUE(compare_entry_names("a", "B"));
  EXPECT_TRUE(compare_entry_names("B", "AA"));
  EXPECT_FALSE(compare_entry_names("b", "B"));
  CompoundFile file;
  file.root.name = "R";
  for (const char* name : {"B", "AA", "a"}) file.root.children.push_back(stream_node(name, {1}));
  const Bytes written = write_compound_file(file);
  // Entries 1-3 are B, AA, a in stored order; B is the middle of a, B, AA.
  EXPECT_EQ(le32(written, directory_entry(written, 0) + 0x4C), 1u);
  EXPECT_EQ(le32(written, directory_entry(written, 1) + 0x44), 3u);  // left: a
  EXPECT_EQ(le32(written, directory_entry(written, 1) + 0x48), 2u);  // right: AA
  EXPECT_EQ(written[directory_entry(written, 1) + 0x43], 1);         // black root
  EXPECT_EQ(written[directory_entry(written, 2) + 0x43], 0);         // red leaves
  EXPECT_EQ(written[directory_entry(written, 3) + 0x43], 0);

  // Names are cut to 31 units in the file but ordered on their full length:
  // 32 B's order before 40 A's, so the A's are the root of two siblings.
  CompoundFile long_names;
  long_names.root.name = "R";
  long_names.root.children.push_back(stream_node(std::string(40, 'A'), {1}));
  long_names.root.children.push_back(stream_node(std::string(32, 'B'), {1}));
  const Bytes cut = write_compound_file(long_names);
  EXPECT_EQ(le32(cut, directory_entry(cut, 0) + 0x4C), 1u);
  EXPECT_EQ(le32(cut, directory_entry(cut, 1) + 0x44), 2u);
  for (std::size_t i = 1; i <= 2; ++i) {
    const std::size_t at = directory_entry(cut, i);
    EXPECT_EQ(cut[at + 0x40] | (cut[at + 0x41] << 8), 64);  // 31 units and the NUL
    EXPECT_EQ(cut[at + 62] | (cut[at + 63] << 8), 0);
  }

  // A lone child is the black root of its tree; seven make a full tree of
  // depth 2 whose four leaves are red.
  const std::pair<std::vector<const char*>, std::vector<int>> trees[] = {
      {{"A"}, {1}},
      {{"A", "B", "C", "D", "E", "F", "G"}, {0, 1, 0, 1, 0, 1, 0}},
  };
  for (const auto& [names, colours] : trees) {
    CompoundFile tree;
    tree.root.name = "R";
    for (const char* name : names) tree.root.children.push_back(stream_node(name, {1}));
    const Bytes bytes = write_compound_file(tree);
    std::vector<int> got;
    for (std::size_t i = 1; i <= names.size(); ++i) got.push_back(bytes[directory_entry(bytes, i) + 0x43]);
    EXPECT_EQ(got, colours) << names.size() << " siblings";
  }
}

TEST(CompoundFile, ManyFatSectorsUseDifatSectors) {
  CompoundFile file;
  file.root.name = "R";
  // 110 FAT sectors need more than 14,000 sectors of data.
  file.root.children.push_back(stream_node("big", Bytes(512 * 14200, 3)));
  const Bytes written = write_compound_file(file);
  const std::uint32_t difat_count = le32(written, 0x48);
  const std::uint32_t fat_count = le32(written, 0x2C);
  ASSERT_GE(difat_count, 1u);
  ASSERT_GT(fat_count, 109u);
  // Every FAT sector is named exactly once, the first 109 in the header and
  // the rest in the DIFAT chain, whose last link ends the chain.
  std::vector<std::uint32_t> named;
  for (std::size_t i = 0; i < 109; ++i) named.push_back(le32(written, 0x4C + 4 * i));
  std::uint32_t difat = le32(written, 0x44);
  for (std::uint32_t k = 0; k < difat_count; ++k) {
    const std::size_t at = 512 * (1 + std::size_t{difat});
    for (std::size_t slot = 0; slot < 127; ++slot) {
      const std::uint32_t sector = le32(written, at + 4 * slot);
      if (sector != 0xFFFFFFFFu) named.push_back(sector);
    }
    difat = le32(written, at + 0x1FC);
  }
  EXPECT_EQ(difat, 0xFFFFFFFEu);
  ASSERT_EQ(named.size(), fat_count);
  std::sort(named.begin(), named.end());
  EXPECT_EQ(std::adjacent_find(named.begin(), named.end()), named.end());
  // The FAT sectors are the last sectors of the file and marked as such.
  const auto total = static_cast<std::uint32_t>(written.size() / 512 - 1);
  EXPECT_EQ(named.front(), total - fat_count);
  EXPECT_EQ(named.back(), total - 1);
  const CompoundPayload back = read_compound_file(written);
  ASSERT_TRUE(back.compound.has_value());
  EXPECT_EQ(
      collect_entry_refs(std::get<ChunkedBytes>(find_stream(back.compound->root, "big")->content)).size(),
      512u * 14200);
}

TEST(CompoundFile, UnusableInputIsKeptWholeAsPrefix) {
  Bytes input(9000, 0x41);
  const CompoundPayload none = read_compound_file(input);
  EXPECT_FALSE(none.compound.has_value());
  ASSERT_EQ(none.prefix.size(), 3u);
  EXPECT_EQ(none.prefix[2].index, 2u);
  EXPECT_EQ(build_compound_file(none), input);

  // A signature followed by garbage: no compound file, nothing lost.
  Bytes bad = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  bad.resize(700, 0x5A);
  EXPECT_FALSE(read_compound_file(bad).compound.has_value());
  EXPECT_EQ(build_compound_file(read_compound_file(bad)), bad);
}

TEST(CompoundFile, LoopingChainsAndBadDirectoryEntriesAreAbsorbed) {
  CompoundFile file;
  file.root.name = "R";
  file.root.children.push_back(stream_node("big", Bytes(8192, 1)));
  Bytes written = write_compound_file(file);
  // Point the stream's second sector back at its first.
  const std::uint32_t fat_sector = le32(written, 0x4C);
  const std::size_t fat = 512 * (1 + fat_sector);
  const std::uint32_t start = le32(written, directory_entry(written, 1) + 0x74);
  const std::size_t link = fat + 4 * (start + 1);
  written[link] = static_cast<std::uint8_t>(start);
  written[link + 1] = written[link + 2] = written[link + 3] = 0;
  // And give the root a name length of 0.
  written[directory_entry(written, 0) + 0x40] = 0;
  const CompoundPayload back = read_compound_file(written);
  ASSERT_TRUE(back.compound.has_value());
  EXPECT_EQ(back.compound->root.name, "Root Entry");
  EXPECT_EQ(
      collect_entry_refs(std::get<ChunkedBytes>(find_stream(back.compound->root, "big")->content)).size(),
      1024u);
}

// The name is the first (length / 2 - 1) units of the name field when the
// length field lies in 2..64; any other length gives an empty name, and an
// empty root name reads as "Root Entry".
TEST(CompoundFile, NameLengthFieldOutsideItsRangeGivesAnEmptyName) {
  CompoundFile file;
  file.root.name = "Top";
  file.root.children.push_back(stream_node("abc", text_bytes("data")));
  const Bytes written = write_compound_file(file);
  struct Case {
    std::uint16_t length;
    const char* root;
    const char* stream;
  };
  const Case cases[] = {
      {0, "Root Entry", ""}, {1, "Root Entry", ""},  {2, "Root Entry", ""},  {4, "T", "a"},
      {8, "Top", "abc"},     {65, "Root Entry", ""}, {66, "Root Entry", ""}, {0xFFFF, "Root Entry", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes patched = written;
    for (const std::size_t entry : {directory_entry(written, 0), directory_entry(written, 1)}) {
      patched[entry + 0x40] = static_cast<std::uint8_t>(c.length);
      patched[entry + 0x41] = static_cast<std::uint8_t>(c.length >> 8);
    }
    const CompoundPayload back = read_compound_file(patched);
    ASSERT_TRUE(back.compound.has_value());
    EXPECT_EQ(back.compound->root.name, c.root);
    ASSERT_EQ(back.compound->root.children.size(), 1u);
    EXPECT_EQ(std::get<CompoundStream>(back.compound->root.children[0].value).name, c.stream);
  }
}

TEST(CompoundFile, OleFramePayloadKeepsItsCompoundFile) {
  CompoundFile file;
  file.root.name = "Root Entry";
  file.root.children.push_back(stream_node("Contents", text_bytes("ole data")));
  const Bytes written = write_compound_file(file);
  Bytes data(2, 0x12);
  for (const double v : {0.0, 10.0, 0.0, 20.0, 10.0, 0.0, 20.0, 0.0, 0.0, 0.0, 0.0, 0.0}) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  data.insert(data.end(), written.begin(), written.end());
  const Ole2FramePayload payload = parse_ole2frame_payload(data);
  EXPECT_EQ(payload.prefix.kind, OleFramePrefix::Kind::Parsed);
  ASSERT_TRUE(payload.compound.compound.has_value());
  EXPECT_NE(find_stream(payload.compound.compound->root, "Contents"), nullptr);
  EXPECT_EQ(build_ole2frame_payload(payload), data);
}

// --- VBA ----------------------------------------------------------------------

TEST(VbaStreams, Decompression) {
  EXPECT_EQ(decompress_vba(Bytes{}), std::nullopt);
  EXPECT_EQ(decompress_vba(Bytes{0x02}), std::nullopt);
  EXPECT_EQ(decompress_vba(Bytes{0x01}), std::optional<Bytes>(Bytes{}));
  EXPECT_EQ(decompress_vba(Bytes{0x01, 0x00}), std::nullopt);  // a single trailing byte
  // A compressed chunk: literals "abc", then a copy token of offset 3, length 6.
  // With 3 bytes decoded the offset has 4 bits: token = (2 << 12) | 3.
  Bytes chunk{0b00001000, 'a', 'b', 'c', 0x03, 0x20};
  Bytes stream{0x01};
  const std::uint16_t header = static_cast<std::uint16_t>(0xB000 | (chunk.size() + 2 - 3));
  stream.push_back(static_cast<std::uint8_t>(header));
  stream.push_back(static_cast<std::uint8_t>(header >> 8));
  stream.insert(stream.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(decompress_vba(stream), std::optional<Bytes>(text_bytes("abcabcabc")));
  // A copy token first (nothing decoded yet) fails.
  Bytes first{0x01, 0x02, 0xB0, 0x01, 0x00, 0x00};
  EXPECT_EQ(decompress_vba(first), std::nullopt);
  // A chunk header without the 0b011 signature fails.
  EXPECT_EQ(decompress_vba(Bytes{0x01, 0x00, 0x00, 0x61}), std::nullopt);
  // The offset of a copy token takes max(4, ceil(log2(n))) bits, n being the
  // bytes decoded so far in the chunk, and the length the rest: after 17 bytes
  // the token (16 << 11) | 0 copies 3 bytes from 17 back, after 32 bytes
  // (31 << 11) | 1 copies 4 bytes from 32 back.
  struct Copy {
    std::size_t literals;
    std::uint16_t token;
    std::size_t from;
    std::size_t length;
  };
  for (const Copy& c : {Copy{17, 16 << 11, 0, 3}, Copy{32, (31 << 11) | 1, 0, 4}, Copy{16, (15 << 12) | 2, 0, 5}}) {
    Bytes literals;
    for (std::size_t i = 0; i < c.literals; ++i) literals.push_back(static_cast<std::uint8_t>('A' + i));
    Bytes body;
    for (std::size_t i = 0; i < literals.size(); ++i) {
      if (i % 8 == 0) body.push_back(i + 8 <= literals.size() ? 0 : static_cast<std::uint8_t>(1u << (literals.size() - i)));
      body.push_back(literals[i]);
    }
    if (literals.size() % 8 == 0) body.push_back(0x01);
    body.push_back(static_cast<std::uint8_t>(c.token));
    body.push_back(static_cast<std::uint8_t>(c.token >> 8));
    const auto head = static_cast<std::uint16_t>(0xB000 | (body.size() + 2 - 3));
    Bytes compressed{0x01, static_cast<std::uint8_t>(head), static_cast<std::uint8_t>(head >> 8)};
    compressed.insert(compressed.end(), body.begin(), body.end());
    Bytes expected = literals;
    expected.insert(expected.end(), literals.begin() + static_cast<std::ptrdiff_t>(c.from),
                    literals.begin() + static_cast<std::ptrdiff_t>(c.from + c.length));
    EXPECT_EQ(decompress_vba(compressed), std::optional<Bytes>(expected)) << c.literals << " literals";
  }
  // Raw chunks round-trip.
  const Bytes data(5000, 0x42);
  EXPECT_EQ(decompress_vba(compress_vba_raw(data)), std::optional<Bytes>(data));
  EXPECT_EQ(compress_vba_raw(Bytes{}), Bytes{0x01});
}

// Code page 1200 is UTF-16LE in property sets only; VBA text falls back to
// windows-1252 for it, as for any number outside its table.
TEST(VbaStreams, CodePageTablesOfVbaTextAndPropertyStrings) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint16_t code_page;
    std::string vba;
    std::string property;
  };
  const Case cases[] = {
      {"code page 1200", {0x41, 0x00, 0xE9, 0x00}, 1200, std::string("A\0\xC3\xA9\0", 5), "A\xC3\xA9"},
      {"windows-1251", {0xC0}, 1251, "\xD0\x90", "\xD0\x90"},
      {"a UTF-8 mark wins", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, 1200, "\xC3\xA9", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_vba_text(c.bytes, c.code_page), c.vba) << c.what;
    PropertyValue value;
    value.kind = PropertyValue::Kind::CodePageString;
    Bytes stored = c.bytes;
    stored.push_back(0);  // the string's final 0 byte
    value.code_page_string.bytes_as_read = split_into_chunks(stored);
    decode_property_strings(value, c.code_page);
    EXPECT_EQ(value.code_page_string.text, c.property) << c.what;
  }
}

// Each code page of the VBA table decodes its own characters; a byte order mark
// at the start overrides the code page, and a lone FF is no mark.
TEST(VbaStreams, CodePageTableAndByteOrderMarks) {
  struct Case {
    std::uint16_t code_page;
    Bytes bytes;
    std::string text;
  };
  const Case cases[] = {
      {866, {0x80}, "\xD0\x90"},                                            // CYRILLIC CAPITAL A
      {874, {0xA1}, "\xE0\xB8\x81"},                                        // THAI KO KAI
      {932, {0x82, 0xA0}, "\xE3\x81\x82"},                                  // HIRAGANA A
      {936, {0xC4, 0xE3}, "\xE4\xBD\xA0"},                                  // CJK U+4F60
      {949, {0xB0, 0xA1}, "\xEA\xB0\x80"},                                  // HANGUL GA
      {950, {0xA4, 0x40}, "\xE4\xB8\x80"},                                  // CJK U+4E00
      {1250, {0x8A}, "\xC5\xA0"},                                           // S WITH CARON
      {1251, {0xC0}, "\xD0\x90"},          {1253, {0xC1}, "\xCE\x91"},      // GREEK ALPHA
      {1254, {0xD0}, "\xC4\x9E"},                                           // G WITH BREVE
      {1255, {0xE0}, "\xD7\x90"},                                           // HEBREW ALEF
      {1256, {0xC7}, "\xD8\xA7"},                                           // ARABIC ALEF
      {1257, {0xC0}, "\xC4\x84"},                                           // A WITH OGONEK
      {1258, {0xC3}, "\xC4\x82"},                                           // A WITH BREVE
      {65001, {0xC3, 0xA9}, "\xC3\xA9"},   {1252, {0x80}, "\xE2\x82\xAC"},  // EURO SIGN
      {437, {0x80}, "\xE2\x82\xAC"},                                        // outside the table: windows-1252
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_vba_text(c.bytes, c.code_page), c.text) << c.code_page;
    EXPECT_EQ(encode_vba_text(c.text, c.code_page), c.bytes) << c.code_page;
  }
  EXPECT_EQ(decode_vba_text(Bytes{0xFF, 0xFE, 0x41, 0x00, 0xE9, 0x00}, 932), "A\xC3\xA9");
  EXPECT_EQ(decode_vba_text(Bytes{0xFE, 0xFF, 0x00, 0x41, 0x00, 0xE9}, 932), "A\xC3\xA9");
  EXPECT_EQ(decode_vba_text(Bytes{0xFF}, 1252), "\xC3\xBF");
}

void put_record(Bytes& out, std::uint16_t id, const Bytes& payload, std::uint32_t size_field) {
  out.push_back(static_cast<std::uint8_t>(id));
  out.push_back(static_cast<std::uint8_t>(id >> 8));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size_field >> (8 * i)));
  out.insert(out.end(), payload.begin(), payload.end());
}

void put_record(Bytes& out, std::uint16_t id, const Bytes& payload) {
  put_record(out, id, payload, static_cast<std::uint32_t>(payload.size()));
}

Bytes vba_dir_bytes() {
  Bytes dir;
  put_record(dir, 0x03, {0xE4, 0x04});                      // code page 1252
  put_record(dir, 0x09, {1, 0, 0, 0, 2, 0}, 4);             // version, size field 4
  put_record(dir, 0x19, text_bytes("First"));               // module name
  put_record(dir, 0x47, {'M', 0, 'o', 0, 'd', 0, '1', 0});  // later name wins
  put_record(dir, 0x1A, text_bytes("Mod1"));                // stream name
  put_record(dir, 0x31, {4, 0, 0, 0});                      // text offset
  put_record(dir, 0x2B, {});
  put_record(dir, 0x19, text_bytes("NoStream"));
  put_record(dir, 0x2B, {});
  dir.insert(dir.end(), 5, 0);
  return compress_vba_raw(dir);
}

TEST(VbaStreams, DirRecordsModulesAndRoundTrip) {
  const Bytes stream = vba_dir_bytes();
  const std::optional<VbaDirStream> dir = parse_vba_dir_stream(stream);
  ASSERT_TRUE(dir.has_value());
  EXPECT_EQ(dir->code_page, 1252);
  ASSERT_EQ(dir->records.size(), 9u);
  EXPECT_EQ(std::get<VbaVersion>(dir->records[1].value), (VbaVersion{1, 2}));
  const std::vector<VbaModuleEntry> modules = parse_vba_dir_records(*dir);
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].name, "Mod1");
  EXPECT_EQ(modules[0].stream_name, "Mod1");
  EXPECT_EQ(modules[0].text_offset, 4u);
  EXPECT_EQ(write_vba_dir_stream(*dir), stream);

  VbaDirStream changed = *dir;
  std::get<VbaText>(changed.records[2].value).text = "Renamed";
  const std::optional<VbaDirStream> reread = parse_vba_dir_stream(write_vba_dir_stream(changed));
  ASSERT_TRUE(reread.has_value());
  EXPECT_EQ(std::get<VbaText>(reread->records[2].value).text, "Renamed");
  Bytes renamed = text_bytes("Renamed");
  renamed.push_back(0);  // a changed text is written with one 0 byte after it
  EXPECT_EQ(collect_entry_refs(std::get<VbaText>(reread->records[2].value).bytes_as_read), renamed);
  EXPECT_EQ(std::get<VbaVersion>(reread->records[1].value), (VbaVersion{1, 2}));

  // A changed UTF-16 record is written as its code units, without a byte-order
  // mark or a terminating unit.
  VbaDirStream wide = *dir;
  std::get<VbaUnicodeText>(wide.records[3].value).text = "N\xC3\xA9";
  const std::optional<VbaDirStream> wide_reread = parse_vba_dir_stream(write_vba_dir_stream(wide));
  ASSERT_TRUE(wide_reread.has_value());
  const auto& unicode = std::get<VbaUnicodeText>(wide_reread->records[3].value);
  EXPECT_EQ(unicode.text, "N\xC3\xA9");
  EXPECT_EQ(collect_entry_refs(unicode.bytes_as_read), (Bytes{'N', 0, 0xE9, 0}));

  EXPECT_EQ(parse_vba_dir_stream(Bytes{0x01})->records.size(), 0u);

  // When another record changes, an unchanged UTF-16 record keeps the bytes
  // it was read with, even where its decoded text would not give them back
  // (a 0 unit, an odd last byte).
  Bytes odd;
  put_record(odd, 0x03, {0xE4, 0x04});
  put_record(odd, 0x48, {'A', 0, 0, 0, 'B'});
  put_record(odd, 0x19, text_bytes("M"));
  const std::optional<VbaDirStream> odd_dir = parse_vba_dir_stream(compress_vba_raw(odd));
  ASSERT_TRUE(odd_dir.has_value());
  ASSERT_EQ(odd_dir->records.size(), 3u);
  VbaDirStream odd_changed = *odd_dir;
  std::get<VbaText>(odd_changed.records[2].value).text = "N";
  Bytes odd_expected;
  put_record(odd_expected, 0x03, {0xE4, 0x04});
  put_record(odd_expected, 0x48, {'A', 0, 0, 0, 'B'});
  put_record(odd_expected, 0x19, {'N', 0});
  EXPECT_EQ(decompress_vba(write_vba_dir_stream(odd_changed)), std::optional<Bytes>(odd_expected));
}

// A changed dir stream is serialised record by record: an unknown id keeps its
// bytes, and only text-valued name records name a module.
TEST(VbaStreams, ChangedDirKeepsUnknownRecordsAndNeedsTextNames) {
  EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(type_vba_record(0x4A, Bytes{7, 8, 9}, 1252))),
            (Bytes{7, 8, 9}));

  Bytes raw;
  put_record(raw, 0x03, {0xE4, 0x04});
  put_record(raw, 0x4A, {7, 8, 9});
  put_record(raw, 0x1A, text_bytes("Mod1"));
  put_record(raw, 0x2B, {});
  const std::optional<VbaDirStream> dir = parse_vba_dir_stream(compress_vba_raw(raw));
  ASSERT_TRUE(dir.has_value());
  ASSERT_EQ(parse_vba_dir_records(*dir).size(), 1u);

  VbaDirStream changed = *dir;
  changed.records[0].value = std::uint16_t{1251};
  changed.code_page = 1251;
  Bytes expected;
  put_record(expected, 0x03, {0xE3, 0x04});
  put_record(expected, 0x4A, {7, 8, 9});
  put_record(expected, 0x1A, {'M', 'o', 'd', '1', 0});  // re-encoded for the new code page
  put_record(expected, 0x2B, {});
  EXPECT_EQ(decompress_vba(write_vba_dir_stream(changed)), std::optional<Bytes>(expected));

  // A stream-name record holding a number names no stream, so no module is listed.
  changed.records[2].value = std::uint16_t{5};
  EXPECT_TRUE(parse_vba_dir_records(changed).empty());
}

// A module takes the later of its two name records and of its two stream-name
// records, in either form, its text offset and the project's code page.
TEST(VbaStreams, ModuleEntriesFromTheirRecords) {
  const Bytes wide_stream{'S', 0, 't', 0, 'r', 0};
  Bytes raw;
  put_record(raw, 0x03, {0xE3, 0x04});  // code page 1251
  put_record(raw, 0x19, text_bytes("First"));
  put_record(raw, 0x1A, text_bytes("Narrow"));
  put_record(raw, 0x32, wide_stream);
  put_record(raw, 0x31, {4, 3, 2, 1});
  put_record(raw, 0x2B, {});
  put_record(raw, 0x47, {'W', 0});
  put_record(raw, 0x19, text_bytes("Second"));
  put_record(raw, 0x32, wide_stream);
  put_record(raw, 0x1A, text_bytes("Narrow"));
  put_record(raw, 0x2B, {});
  const std::optional<VbaDirStream> dir = parse_vba_dir_stream(compress_vba_raw(raw));
  ASSERT_TRUE(dir.has_value());
  EXPECT_EQ(dir->code_page, 1251);
  EXPECT_EQ(parse_vba_dir_records(*dir),
            (std::vector<VbaModuleEntry>{{"First", "Str", 0x01020304, 1251}, {"Second", "Narrow", 0, 1251}}));
}

// Records of id 0 and size 0 are six zero bytes each: a long run of them before
// one last record is read record by record, and the check for an all-zero rest
// must not scan the rest again at every record.
TEST(VbaStreams, ZeroRecordsBeforeTheLastRecordReadInLinearTime) {
  constexpr std::size_t kZeroRecords = 40000;
  Bytes raw(6 * kZeroRecords, 0);
  put_record(raw, 0x10, {});
  raw.insert(raw.end(), 3, 0);  // the zero tail after it ends the list
  const Bytes stream = compress_vba_raw(raw);
  const auto started = std::chrono::steady_clock::now();
  const std::optional<VbaDirStream> dir = parse_vba_dir_stream(stream);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(dir.has_value());
  ASSERT_EQ(dir->records.size(), kZeroRecords + 1);
  EXPECT_EQ(dir->records.front().id, 0u);
  EXPECT_EQ(dir->records.back().id, 0x10u);
  EXPECT_TRUE(std::holds_alternative<VbaEmpty>(dir->records.back().value));
  // Linear: well under a tenth of a second; scanning the rest at every record
  // takes seconds.
  EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
}

// The record list ends where only zero bytes remain; a zero run with data after
// it is read as records of id 0, and a record cut short fails the whole parse.
TEST(VbaStreams, RecordListEndsWhereOnlyZerosRemain) {
  auto raw_of = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  auto record = [](std::uint16_t id, const Bytes& payload, std::uint32_t size) {
    Bytes out;
    put_record(out, id, payload, size);
    return out;
  };
  const Bytes mark = record(0x4A, {7}, 1);
  struct Case {
    const char* what;
    Bytes raw;
    std::optional<std::vector<std::uint16_t>> ids;  // none: the parse fails
  };
  const Case cases[] = {
      {"zeros only", Bytes(13, 0), std::vector<std::uint16_t>{}},
      {"a zero run in the middle, then data", raw_of({mark, Bytes(6, 0), mark, Bytes(2, 0)}),
       std::vector<std::uint16_t>{0x4A, 0, 0x4A}},
      {"a zero run in the middle, then one last byte", raw_of({mark, Bytes(6, 0), Bytes{1}}), std::nullopt},
      {"a zero run shorter than a record header, then data", raw_of({mark, Bytes(3, 0), Bytes{1}}),
       std::nullopt},
      {"the stream ends inside a payload", record(0x4A, {1, 2}, 5), std::nullopt},
      {"the stream ends inside a header", raw_of({mark, Bytes{0x4A, 0, 9}}), std::nullopt},
      {"a payload that reaches into the trailing zeros", raw_of({record(0x4A, {5, 0, 0}, 3), Bytes(7, 0)}),
       std::vector<std::uint16_t>{0x4A}},
      {"a payload that ends with the data", raw_of({mark, record(0x4A, {5, 0, 0}, 3)}),
       std::vector<std::uint16_t>{0x4A, 0x4A}},
  };
  for (const Case& c : cases) {
    const std::optional<VbaDirStream> dir = parse_vba_dir_stream(compress_vba_raw(c.raw));
    ASSERT_EQ(dir.has_value(), c.ids.has_value()) << c.what;
    if (!dir) continue;
    std::vector<std::uint16_t> ids;
    for (const VbaDirRecord& r : dir->records) ids.push_back(r.id);
    EXPECT_EQ(ids, *c.ids) << c.what;
  }
  // The payload keeps the zero bytes its size takes from the trailing run.
  const std::optional<VbaDirStream> into_zeros =
      parse_vba_dir_stream(compress_vba_raw(raw_of({record(0x4A, {5, 0, 0}, 3), Bytes(7, 0)})));
  ASSERT_TRUE(into_zeros && into_zeros->records.size() == 1);
  EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(into_zeros->records[0].value)), (Bytes{5, 0, 0}));
}

// Numbered records are typed only at their exact payload length; at any other
// length they are kept as plain bytes.
TEST(VbaStreams, RecordKindsNeedTheirExactPayloadLength) {
  for (const std::uint16_t id : {0x03, 0x0F, 0x13, 0x2C}) {
    const VbaRecordValue two = type_vba_record(id, Bytes{0xE4, 0x04}, 1252);
    ASSERT_TRUE(std::holds_alternative<std::uint16_t>(two)) << id;
    EXPECT_EQ(std::get<std::uint16_t>(two), 1252) << id;
    for (const Bytes& other : {Bytes{}, Bytes{0xE4}, Bytes{0xE4, 0x04, 0x00}}) {
      const VbaRecordValue kept = type_vba_record(id, other, 1252);
      ASSERT_TRUE(std::holds_alternative<ChunkedBytes>(kept)) << id << " " << other.size();
      EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(kept)), other) << id;
    }
  }
  EXPECT_EQ(std::get<std::uint32_t>(type_vba_record(0x31, Bytes{4, 3, 2, 1}, 1252)), 0x01020304u);
  EXPECT_TRUE(std::holds_alternative<ChunkedBytes>(type_vba_record(0x31, Bytes{4, 3, 2}, 1252)));
  EXPECT_EQ(std::get<VbaVersion>(type_vba_record(0x09, Bytes{4, 3, 2, 1, 6, 5, 9}, 1252)),
            (VbaVersion{0x01020304, 0x0506}));
  EXPECT_TRUE(std::holds_alternative<VbaEmpty>(type_vba_record(0x2B, Bytes{}, 1252)));
  EXPECT_TRUE(std::holds_alternative<ChunkedBytes>(type_vba_record(0x2B, Bytes{0}, 1252)));
}

TEST(VbaStreams, ProjectInsideACompoundFile) {
  Bytes module{0xCA, 0xFE, 0xBA, 0xBE};
  const Bytes source = compress_vba_raw(text_bytes("Sub Main()\r\nEnd Sub\r\n"));
  module.insert(module.end(), source.begin(), source.end());
  CompoundStorage vba;
  vba.name = "vba";
  vba.children.push_back(stream_node("DIR", vba_dir_bytes()));
  vba.children.push_back(stream_node("mod1", module));
  CompoundFile file;
  file.root.name = "Root Entry";
  file.root.children.push_back(CompoundNode{vba});
  const Bytes written = write_compound_file(file);
  const CompoundPayload payload = read_compound_file(written);
  ASSERT_TRUE(payload.compound.has_value());
  const auto& storage = std::get<CompoundStorage>(payload.compound->root.children.at(0).value);
  const CompoundStream* dir = find_stream(storage, "DIR");
  const CompoundStream* mod = find_stream(storage, "mod1");
  ASSERT_TRUE(dir && mod);
  EXPECT_TRUE(std::holds_alternative<VbaDirStream>(dir->content));
  ASSERT_TRUE(std::holds_alternative<VbaModuleStream>(mod->content));
  EXPECT_EQ(std::get<VbaModuleStream>(mod->content).source, "Sub Main()\r\nEnd Sub\r\n");
  EXPECT_EQ(write_compound_file(*payload.compound), written);

  // Changing the source rewrites the module stream after its kept prefix.
  VbaModuleStream edited = std::get<VbaModuleStream>(mod->content);
  edited.source = "Sub Other()\r\nEnd Sub\r\n";
  const Bytes rewritten = write_vba_module_stream(edited);
  EXPECT_EQ(Bytes(rewritten.begin(), rewritten.begin() + 4), (Bytes{0xCA, 0xFE, 0xBA, 0xBE}));
  EXPECT_EQ(read_vba_module_source(rewritten, 4, 1252)->source, "Sub Other()\r\nEnd Sub\r\n");
  EXPECT_EQ(read_vba_module_source(module, static_cast<std::uint32_t>(module.size()), 1252), std::nullopt);
  EXPECT_EQ(decode_vba_text(Bytes{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, 932), "\xC3\xA9");
}

// --- Property sets ------------------------------------------------------------

PropertySetStream sample_property_set() {
  PropertySetStream stream;
  stream.version = 1;
  stream.system_identifier = 0x00020006;
  PropertySection section;
  stream.clsid = sixteen_bytes(0xC0);
  section.fmtid = sixteen_bytes(0xE0);
  PropertyValue code_page;
  code_page.kind = PropertyValue::Kind::I2;
  code_page.integer = 1252;
  PropertyValue title;
  title.kind = PropertyValue::Kind::CodePageString;
  title.code_page_string.text = "Caf\xC3\xA9";
  title.code_page_string.code_page = 1252;
  title.code_page_string.code_page_as_read = 0;  // changed: encoded on writing
  PropertyValue count;
  count.kind = PropertyValue::Kind::I4;
  count.integer = -5;
  PropertyValue names;
  names.kind = PropertyValue::Kind::Vector;
  names.vector.element_type = 31;
  PropertyValue a;
  a.kind = PropertyValue::Kind::UnicodeString;
  a.text = "one";
  names.vector.elements = {a, a};
  PropertyValue dictionary;
  dictionary.kind = PropertyValue::Kind::Dictionary;
  dictionary.dictionary.entries = {{2, "Title"}, {5, "Count"}};
  section.properties = {{0, dictionary}, {1, code_page}, {2, title}, {5, count}, {7, names}};
  stream.sections.push_back(section);
  return stream;
}

TEST(PropertySets, WriteAndParseAgain) {
  const Bytes written = write_property_set(sample_property_set());
  const std::optional<PropertySetStream> parsed = parse_property_set(written);
  ASSERT_TRUE(parsed.has_value());
  ASSERT_EQ(parsed->sections.size(), 1u);
  EXPECT_EQ(parsed->clsid, sixteen_bytes(0xC0));
  EXPECT_EQ(parsed->sections[0].fmtid, sixteen_bytes(0xE0));
  const auto& properties = parsed->sections[0].properties;
  ASSERT_EQ(properties.size(), 5u);
  ASSERT_EQ(properties[0].second.dictionary.entries.size(), 2u);
  EXPECT_EQ(properties[0].second.dictionary.entries[1].second, "Count");
  EXPECT_EQ(properties[2].second.code_page_string.text, "Caf\xC3\xA9");
  EXPECT_EQ(properties[3].second.integer, -5);
  ASSERT_EQ(properties[4].second.vector.elements.size(), 2u);
  EXPECT_EQ(properties[4].second.vector.elements[1].text, "one");
  // A parsed stream writes back to bytes that parse the same.
  EXPECT_EQ(parse_property_set(write_property_set(*parsed)), parsed);
  // Inside a compound file, a stream named with 0x05 is read as a property set.
  CompoundFile file;
  file.root.name = "Root Entry";
  file.root.children.push_back(stream_node("\x05SummaryInformation", written));
  const CompoundPayload payload = read_compound_file(write_compound_file(file));
  ASSERT_TRUE(payload.compound.has_value());
  EXPECT_TRUE(std::holds_alternative<PropertySetStream>(
      std::get<CompoundStream>(payload.compound->root.children.at(0).value).content));
}

// The fixed-size kinds, read from their type and bytes and written back:
// VT_ERROR reads as I4 and VT_DATE as R8 (written as VT_I4 and VT_R8), a
// true flag writes 0xFFFF, a value too short for its type and an unknown
// type are kept raw with every byte.
TEST(PropertySets, FixedSizeKindsReadAndWriteBack) {
  using Kind = PropertyValue::Kind;
  struct Case {
    const char* name;
    Bytes read;  // type and bytes
    Kind kind;
    Bytes written;  // type and bytes
  };
  const Bytes clsid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Bytes clsid_value = {72, 0, 0, 0};
  clsid_value.insert(clsid_value.end(), clsid.begin(), clsid.end());
  const Case cases[] = {
      {"empty", {0, 0, 0, 0}, Kind::Empty, {0, 0, 0, 0}},
      {"null", {1, 0, 0, 0}, Kind::Null, {1, 0, 0, 0}},
      {"I2", {2, 0, 0, 0, 0xFE, 0xFF}, Kind::I2, {2, 0, 0, 0, 0xFE, 0xFF}},
      {"error as I4", {10, 0, 0, 0, 5, 0, 0, 0x80}, Kind::I4, {3, 0, 0, 0, 5, 0, 0, 0x80}},
      {"R4", {4, 0, 0, 0, 0, 0, 0xC0, 0x3F}, Kind::R4, {4, 0, 0, 0, 0, 0, 0xC0, 0x3F}},
      {"date as R8",
       {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
       Kind::R8,
       {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {"true flag", {11, 0, 0, 0, 2, 0}, Kind::Bool, {11, 0, 0, 0, 0xFF, 0xFF}},
      {"false flag", {11, 0, 0, 0, 0, 0}, Kind::Bool, {11, 0, 0, 0, 0, 0}},
      {"UI2", {18, 0, 0, 0, 0xE9, 0xFD}, Kind::UI2, {18, 0, 0, 0, 0xE9, 0xFD}},
      {"UI4", {19, 0, 0, 0, 1, 2, 3, 4}, Kind::UI4, {19, 0, 0, 0, 1, 2, 3, 4}},
      {"I8",
       {20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       Kind::I8,
       {20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"UI8", {21, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x80}, Kind::UI8, {21, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x80}},
      {"file time",
       {64, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8},
       Kind::FileTime,
       {64, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"class id", clsid_value, Kind::Clsid, clsid_value},
      {"I4 of three bytes", {3, 0, 0, 0, 1, 2, 3}, Kind::Raw, {3, 0, 0, 0, 1, 2, 3}},
      {"class id of eight bytes",
       {72, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8},
       Kind::Raw,
       {72, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"an unknown type", {0x49, 0, 0, 0, 9, 8}, Kind::Raw, {0x49, 0, 0, 0, 9, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PropertyValue value = parse_property_value(c.read);
    EXPECT_EQ(value.kind, c.kind);
    const auto [type, bytes] = write_property_value(value);
    Bytes written = {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8),
                     static_cast<std::uint8_t>(type >> 16), static_cast<std::uint8_t>(type >> 24)};
    written.insert(written.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(written, c.written);
  }
  EXPECT_EQ(parse_property_value(Bytes{2, 0, 0, 0, 0xFE, 0xFF}).integer, -2);
  EXPECT_EQ(parse_property_value(Bytes{4, 0, 0, 0, 0, 0, 0xC0, 0x3F}).real, 1.5);
  EXPECT_EQ(parse_property_value(Bytes{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}).real, 1.5);
  EXPECT_EQ(parse_property_value(Bytes{11, 0, 0, 0, 2, 0}).integer, 1);
  EXPECT_EQ(parse_property_value(Bytes{20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).integer,
            -1);
  EXPECT_EQ(parse_property_value(clsid_value).clsid,
            (std::array<std::uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

// String lengths are 32-bit counts: a text of 65,537 characters (bytes for a
// code-page string, UTF-16 units for a Unicode one) is read whole.
TEST(PropertySets, StringLengthsAreThirtyTwoBitCounts) {
  constexpr std::uint32_t kLength = 65537;
  for (const std::uint8_t type : {std::uint8_t{30}, std::uint8_t{31}}) {
    SCOPED_TRACE(int{type});
    const std::size_t unit = type == 31 ? 2 : 1;
    Bytes bytes = {type, 0, 0, 0, 1, 0, 1, 0};  // the count 0x00010001
    for (std::uint32_t i = 0; i < kLength; ++i) {
      bytes.push_back('a');
      if (unit == 2) bytes.push_back(0);
    }
    const PropertyValue value = parse_property_value(bytes);
    const std::string& text = type == 31 ? value.text : value.code_page_string.text;
    EXPECT_EQ(text.size(), kLength);
    EXPECT_EQ(text.find_first_not_of('a'), std::string::npos);
  }
}

// The code page property: an I2 from 0 to 32767, any UI2, and an I4 or UI4
// below 65536 give their number; other values and kinds give none.
TEST(PropertySets, CodePageFromItsProperty) {
  using Kind = PropertyValue::Kind;
  struct Case {
    Kind kind;
    std::int64_t integer;
    std::uint64_t unsigned_value;
    std::optional<std::uint16_t> code_page;
  };
  const Case cases[] = {
      {Kind::I2, 1252, 0, 1252},   {Kind::I2, -535, 0, std::nullopt},   {Kind::UI2, 0, 65001, 65001},
      {Kind::I4, 65535, 0, 65535}, {Kind::I4, 65536, 0, std::nullopt},  {Kind::I4, -1, 0, std::nullopt},
      {Kind::UI4, 0, 1200, 1200},  {Kind::UI4, 0, 65536, std::nullopt}, {Kind::R8, 1252, 1252, std::nullopt},
  };
  for (const Case& c : cases) {
    PropertyValue value;
    value.kind = c.kind;
    value.integer = c.integer;
    value.unsigned_value = c.unsigned_value;
    EXPECT_EQ(property_code_page(value), c.code_page)
        << static_cast<int>(c.kind) << " " << c.integer << " " << c.unsigned_value;
  }
}

// The written section, byte by byte: size, count, one (id, offset) pair per
// property, then each value as type and bytes. The id is a whole 32-bit
// number (PID_LOCALE, 0x80000000, has its top bit set).
TEST(PropertySets, WrittenSectionLaysOutSizeCountPairsAndValues) {
  PropertySetStream stream;
  stream.version = 0;
  PropertySection section;
  PropertyValue locale;
  locale.kind = PropertyValue::Kind::I4;
  locale.integer = 0x0409;
  PropertyValue count;
  count.kind = PropertyValue::Kind::I4;
  count.integer = 7;
  section.properties = {{0x80000000u, locale}, {0x00010203u, count}};
  stream.sections.push_back(section);
  const Bytes written = write_property_set(stream);
  ASSERT_EQ(written.size(), 48u + 40u);
  const Bytes body(written.begin() + 48, written.end());
  const Bytes expected{40, 0, 0, 0,    2,    0,    0, 0,   // size, count
                       0,  0, 0, 0x80, 24,   0,    0, 0,   // id, offset
                       3,  2, 1, 0,    32,   0,    0, 0,   // id, offset
                       3,  0, 0, 0,    0x09, 0x04, 0, 0,   // VT_I4 0x409
                       3,  0, 0, 0,    7,    0,    0, 0};  // VT_I4 7
  EXPECT_EQ(body, expected);
}

// A summary stream as other writers lay it out: no dictionary, so the first
// id/offset pair is the code page (id 1), stored straight after the count.
TEST(PropertySets, SectionWithoutDictionaryReadsFromHandWrittenBytes) {
  Bytes stream{0xFE, 0xFF, 0x00, 0x00, 0x05, 0x01, 0x02, 0x00};
  stream.resize(24, 0);                       // class id
  stream.insert(stream.end(), {1, 0, 0, 0});  // one section
  stream.push_back(0xE0);                     // its format id
  stream.resize(44, 0);
  stream.insert(stream.end(), {48, 0, 0, 0});                              // section offset
  stream.insert(stream.end(), {44, 0, 0, 0, 2, 0, 0, 0});                  // size, two properties
  stream.insert(stream.end(), {1, 0, 0, 0, 24, 0, 0, 0});                  // id 1 at 24
  stream.insert(stream.end(), {2, 0, 0, 0, 32, 0, 0, 0});                  // id 2 at 32
  stream.insert(stream.end(), {2, 0, 0, 0, 0xE4, 0x04, 0, 0});             // VT_I2 1252
  stream.insert(stream.end(), {30, 0, 0, 0, 3, 0, 0, 0, 'H', 'i', 0, 0});  // VT_LPSTR "Hi"
  ASSERT_EQ(stream.size(), 92u);
  const std::optional<PropertySetStream> parsed = parse_property_set(stream);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->system_identifier, 0x00020105u);
  ASSERT_EQ(parsed->sections.size(), 1u);
  EXPECT_EQ(parsed->sections[0].fmtid[0], 0xE0);
  const auto& properties = parsed->sections[0].properties;
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[0].first, 1u);
  EXPECT_EQ(property_code_page(properties[0].second), std::optional<std::uint16_t>(1252));
  EXPECT_EQ(properties[1].first, 2u);
  EXPECT_EQ(properties[1].second.code_page_string.text, "Hi");
  // The version is a 16-bit field.
  Bytes wide_version = stream;
  wide_version[2] = 0x34;
  wide_version[3] = 0x12;
  EXPECT_EQ(parse_property_set(wide_version)->version, 0x1234);
}

// 8-bit strings are read in the section's code page (id 1), and in
// Windows-1252 when the section has none.
TEST(PropertySets, EightBitStringsFollowTheSectionCodePage) {
  const auto section_stream = [](std::optional<std::uint16_t> code_page) {
    Bytes stream{0xFE, 0xFF, 0x00, 0x00, 0x05, 0x01, 0x02, 0x00};
    stream.resize(24, 0);                       // class id
    stream.insert(stream.end(), {1, 0, 0, 0});  // one section
    stream.push_back(0xE0);                     // its format id
    stream.resize(44, 0);
    stream.insert(stream.end(), {48, 0, 0, 0});  // section offset
    const std::uint8_t count = code_page ? 2 : 1;
    const std::uint8_t text_at = 8 + 8 * count + (code_page ? 8 : 0);
    stream.insert(stream.end(), {static_cast<std::uint8_t>(text_at + 12), 0, 0, 0, count, 0, 0, 0});
    if (code_page) stream.insert(stream.end(), {1, 0, 0, 0, 24, 0, 0, 0});  // id 1 at 24
    stream.insert(stream.end(), {2, 0, 0, 0, text_at, 0, 0, 0});            // id 2
    if (code_page) {
      stream.insert(stream.end(), {2, 0, 0, 0, static_cast<std::uint8_t>(*code_page & 0xFF),
                                   static_cast<std::uint8_t>(*code_page >> 8), 0, 0});  // VT_I2
    }
    stream.insert(stream.end(), {30, 0, 0, 0, 4, 0, 0, 0, 0xE3, 0xE9, 0x80, 0});  // VT_LPSTR
    return stream;
  };
  struct Case {
    std::optional<std::uint16_t> code_page;
    std::string text;
  };
  const Case cases[] = {
      // a-tilde, e-acute, euro sign (0xE3 reads otherwise in the Central
      // European, Cyrillic and Greek pages, so a wrong default shows)
      {std::nullopt, "\xC3\xA3\xC3\xA9\xE2\x82\xAC"},
      {1252, "\xC3\xA3\xC3\xA9\xE2\x82\xAC"},
      {1250, "\xC4\x83\xC3\xA9\xE2\x82\xAC"},  // a-breve, e-acute, euro sign
      {1253, "\xCE\xB3\xCE\xB9\xE2\x82\xAC"},  // Greek gamma, Greek iota, euro sign
  };
  for (const Case& c : cases) {
    const std::optional<PropertySetStream> parsed = parse_property_set(section_stream(c.code_page));
    ASSERT_TRUE(parsed.has_value()) << c.code_page.value_or(0);
    ASSERT_EQ(parsed->sections.size(), 1u);
    const auto& properties = parsed->sections[0].properties;
    ASSERT_EQ(properties.size(), c.code_page ? 2u : 1u);
    EXPECT_EQ(properties.back().first, 2u);
    EXPECT_EQ(properties.back().second.code_page_string.text, c.text) << c.code_page.value_or(0);
  }
}

// A stream whose section table holds `sections` pairs, all naming one empty
// section at the end: only the count decides whether it is a property set.
Bytes stream_with_sections(std::uint32_t sections) {
  Bytes stream{0xFE, 0xFF};
  stream.resize(24, 0);
  for (int i = 0; i < 4; ++i) stream.push_back(static_cast<std::uint8_t>(sections >> (8 * i)));
  const std::uint32_t offset = 28 + 20 * sections;
  for (std::uint32_t s = 0; s < sections; ++s) {
    stream.resize(stream.size() + 16, 0);
    for (int i = 0; i < 4; ++i) stream.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
  }
  stream.insert(stream.end(), {8, 0, 0, 0, 0, 0, 0, 0});  // size 8, no properties
  return stream;
}

TEST(PropertySets, AtMostSixtyFourSections) {
  const std::optional<PropertySetStream> most = parse_property_set(stream_with_sections(64));
  ASSERT_TRUE(most.has_value());
  EXPECT_EQ(most->sections.size(), 64u);
  EXPECT_EQ(parse_property_set(stream_with_sections(65)), std::nullopt);
}

// Two properties at one offset: the first in offset order has an empty span
// and is Raw with type 0. A dictionary name's trailing NULs are dropped on
// reading, and writing gives it exactly one.
TEST(PropertySets, SharedOffsetsAndDictionaryNames) {
  Bytes stream{0xFE, 0xFF, 0x00, 0x00, 0x05, 0x01, 0x02, 0x00};
  stream.resize(24, 0);
  stream.insert(stream.end(), {1, 0, 0, 0});  // one section
  stream.resize(44, 0);
  stream.insert(stream.end(), {48, 0, 0, 0});              // section offset
  stream.insert(stream.end(), {56, 0, 0, 0, 3, 0, 0, 0});  // size, three properties
  stream.insert(stream.end(), {7, 0, 0, 0, 32, 0, 0, 0});  // id 7 at 32
  stream.insert(stream.end(), {3, 0, 0, 0, 32, 0, 0, 0});  // id 3 at 32 too
  stream.insert(stream.end(), {0, 0, 0, 0, 40, 0, 0, 0});  // dictionary at 40
  stream.insert(stream.end(), {3, 0, 0, 0, 9, 0, 0, 0});   // VT_I4 9
  stream.insert(stream.end(), {1, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 'N', 'o', 0, 0});  // {5: "No\0\0"}
  ASSERT_EQ(stream.size(), 104u);
  const std::optional<PropertySetStream> parsed = parse_property_set(stream);
  ASSERT_TRUE(parsed.has_value());
  const auto& properties = parsed->sections.at(0).properties;
  ASSERT_EQ(properties.size(), 3u);
  EXPECT_EQ(properties[0].first, 0u);
  ASSERT_EQ(properties[0].second.dictionary.entries.size(), 1u);
  EXPECT_EQ(properties[0].second.dictionary.entries[0], (std::pair<std::uint32_t, std::string>{5, "No"}));
  EXPECT_EQ(properties[1].first, 3u);
  EXPECT_EQ(properties[1].second.kind, PropertyValue::Kind::I4);
  EXPECT_EQ(properties[1].second.integer, 9);
  EXPECT_EQ(properties[2].first, 7u);
  EXPECT_EQ(properties[2].second.kind, PropertyValue::Kind::Raw);
  EXPECT_EQ(properties[2].second.raw.type, 0u);
  EXPECT_TRUE(collect_entry_refs(properties[2].second.raw.bytes).empty());
  EXPECT_EQ(write_property_dictionary(properties[0].second.dictionary),
            (Bytes{1, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 'N', 'o', 0, 0}));
}

TEST(PropertySets, FixedSizeValuesReadLittleEndianFromTheFirstByte) {
  // Bytes 01 02 ... 10: each fixed kind reads its width from the start.
  Bytes data;
  for (std::uint8_t b = 1; b <= 16; ++b) data.push_back(b);
  struct Case {
    std::uint32_t type;
    std::uint64_t width;
    std::uint64_t expected;
  };
  const Case unsigned_cases[] = {
      {18, 2, 0x0201}, {19, 4, 0x04030201}, {21, 8, 0x0807060504030201}, {64, 8, 0x0807060504030201}};
  for (const Case& c : unsigned_cases) {
    const auto [value, consumed] = parse_typed_value(c.type, data);
    EXPECT_EQ(consumed, c.width) << c.type;
    EXPECT_EQ(value.unsigned_value, c.expected) << c.type;
    // Exactly the width is enough: no byte past it is read.
    const auto [exact, exact_consumed] = parse_typed_value(c.type, std::span(data).first(c.width));
    EXPECT_EQ(exact.unsigned_value, c.expected) << c.type;
    EXPECT_EQ(exact_consumed, c.width) << c.type;
  }
  const Case signed_cases[] = {
      {2, 2, 0x0201}, {3, 4, 0x04030201}, {10, 4, 0x04030201}, {20, 8, 0x0807060504030201}};
  for (const Case& c : signed_cases) {
    const auto [value, consumed] = parse_typed_value(c.type, std::span(data).first(c.width));
    EXPECT_EQ(consumed, c.width) << c.type;
    EXPECT_EQ(static_cast<std::uint64_t>(value.integer), c.expected) << c.type;
  }
}

// Counted values: the consumed size follows the declared count, the data are
// limited to the bytes present, and the written form is the Data model's.
TEST(PropertySets, CountedValuesReadWithinTheirBytesAndWriteBack) {
  struct Case {
    const char* what;
    std::uint32_t type;
    Bytes bytes;
    PropertyValue::Kind kind;
    std::uint64_t consumed;
    Bytes written;
  };
  const Case cases[] = {
      {"blob", 65, {3, 0, 0, 0, 7, 8, 9}, PropertyValue::Kind::Blob, 7, {3, 0, 0, 0, 7, 8, 9}},
      {"blob longer than its bytes", 65, {9, 0, 0, 0, 7}, PropertyValue::Kind::Blob, 13, {1, 0, 0, 0, 7}},
      {"blob without a count", 65, {1}, PropertyValue::Kind::Blob, 4, {0, 0, 0, 0}},
      {"clipboard data",
       71,
       {6, 0, 0, 0, 3, 0, 0, 0, 0xAA, 0xBB},
       PropertyValue::Kind::ClipboardData,
       10,
       {6, 0, 0, 0, 3, 0, 0, 0, 0xAA, 0xBB}},
      {"clipboard size below 4",
       71,
       {2, 0, 0, 0, 3, 0, 0, 0},
       PropertyValue::Kind::ClipboardData,
       6,
       {4, 0, 0, 0, 3, 0, 0, 0}},
      {"unicode string to its first 0 unit",
       31,
       {3, 0, 0, 0, 'a', 0, 0, 0, 'b', 0},
       PropertyValue::Kind::UnicodeString,
       10,
       {2, 0, 0, 0, 'a', 0, 0, 0}},
      {"unicode string without a count", 31, {3, 0}, PropertyValue::Kind::Raw, 2, {3, 0}},
      {"code-page string without a count", 30, {1, 2, 3}, PropertyValue::Kind::Raw, 3, {1, 2, 3}},
      // Four bytes are a count: the string is read (empty, the count above its
      // bytes) and written back with its final 0 byte.
      {"code-page string of only its count", 30, {2, 0, 0, 0}, PropertyValue::Kind::CodePageString, 6,
       {1, 0, 0, 0, 0}},
      {"a short real", 5, {1, 2, 3}, PropertyValue::Kind::Raw, 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const auto [value, consumed] = parse_typed_value(c.type, c.bytes);
    EXPECT_EQ(value.kind, c.kind) << c.what;
    EXPECT_EQ(consumed, c.consumed) << c.what;
    const auto [type, written] = write_property_value(value);
    EXPECT_EQ(type, c.type) << c.what;
    EXPECT_EQ(written, c.written) << c.what;
  }
}

TEST(PropertySets, RejectedStreamsAndCaps) {
  EXPECT_EQ(parse_property_set(Bytes(27, 0)), std::nullopt);
  Bytes other(48, 0);
  EXPECT_EQ(parse_property_set(other), std::nullopt);
  Bytes many(28, 0);
  many[0] = 0xFE;
  many[1] = 0xFF;
  many[24] = 65;
  EXPECT_EQ(parse_property_set(many), std::nullopt);
  // A section may declare at most 1,000,000 properties, even when its bytes
  // hold every pair: 1,000,001 make the stream no property set.
  const auto section_of = [](std::uint32_t count) {
    Bytes stream(48, 0);
    stream[0] = 0xFE;
    stream[1] = 0xFF;
    stream[24] = 1;   // one section
    stream[44] = 48;  // at offset 48
    const std::uint32_t size = 8 + 8 * count + 4;
    for (std::uint32_t v : {size, count}) {
      for (int i = 0; i < 4; ++i) stream.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    const std::uint32_t value_at = 8 + 8 * count;
    for (std::uint32_t j = 0; j < count; ++j) {
      for (std::uint32_t v : {j + 2, value_at}) {
        for (int i = 0; i < 4; ++i) stream.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
      }
    }
    stream.insert(stream.end(), {0, 0, 0, 0});  // VT_EMPTY
    return stream;
  };
  EXPECT_EQ(parse_property_set(section_of(1000001)), std::nullopt);
  const std::optional<PropertySetStream> few = parse_property_set(section_of(3));
  ASSERT_TRUE(few.has_value());
  EXPECT_EQ(few->sections.at(0).properties.size(), 3u);
  // A vector declaring 1,000,001 elements reads only the elements its bytes hold.
  Bytes vector{0x02, 0x10, 0, 0, 0x41, 0x42, 0x0F, 0x00, 1, 0, 0, 0, 2, 0, 0, 0};
  const PropertyValue capped = parse_property_value(vector);
  ASSERT_EQ(capped.vector.elements.size(), 2u);
  EXPECT_EQ(capped.vector.elements[1].integer, 2);
  // Written back, a vector's type is its element type with bit 0x1000 added.
  EXPECT_EQ(write_property_value(capped).first, 0x1002u);
  // Each element is padded to a multiple of 4 bytes.
  EXPECT_EQ(write_property_value(capped).second, (Bytes{2, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0}));
  // VT_DATE becomes R8, VT_ERROR becomes I4.
  EXPECT_EQ(write_property_value(parse_property_value(Bytes{7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})).first, 5u);
  EXPECT_EQ(write_property_value(parse_property_value(Bytes{10, 0, 0, 0, 1, 2, 3, 4})).first, 3u);
  // A code-page string without its final 0 byte gains one.
  PropertyValue s = parse_property_value(Bytes{30, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'});
  decode_property_strings(s, 1252);
  EXPECT_EQ(s.code_page_string.text, "hi");
  EXPECT_EQ(write_property_value(s).second, (Bytes{3, 0, 0, 0, 'h', 'i', 0}));
  // A negative VT_I2 code page is ignored; VT_UI2 selects it.
  PropertyValue i2;
  i2.kind = PropertyValue::Kind::I2;
  i2.integer = static_cast<std::int16_t>(0xFDE9);
  EXPECT_EQ(property_code_page(i2), std::nullopt);
  PropertyValue ui2;
  ui2.kind = PropertyValue::Kind::UI2;
  ui2.unsigned_value = 65001;
  EXPECT_EQ(property_code_page(ui2), std::optional<std::uint16_t>(65001));
}

}  // namespace
}  // namespace kestrand

// Damaged files whose tables name the same sectors or entries many times: the
// result stays in proportion to the input.
namespace kestrand {
namespace {

void put_le32(Bytes& b, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Index of the directory entry whose name begins with that ASCII text, in a
// file written by write_compound_file.
std::size_t entry_named(const Bytes& file, std::string_view name) {
  for (std::size_t index = 0;; ++index) {
    const std::size_t at = directory_entry(file, index);
    if (at + 128 > file.size()) return SIZE_MAX;
    bool same = file[at + 0x40] == 2 * (name.size() + 1);
    for (std::size_t i = 0; same && i < name.size(); ++i) same = file[at + 2 * i] == name[i];
    if (same) return index;
  }
}

// Peak resident memory in kB since the reset of the peak (when the system
// allows one), or none where the system does not report it.
std::optional<long> peak_resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::size_t stream_bytes(const CompoundStorage& storage, std::size_t& streams) {
  std::size_t total = 0;
  for (const CompoundNode& node : storage.children) {
    if (const auto* inner = std::get_if<CompoundStorage>(&node.value)) {
      total += stream_bytes(*inner, streams);
    } else {
      ++streams;
      if (const auto* raw = std::get_if<ChunkedBytes>(&std::get<CompoundStream>(node.value).content)) {
        total += collect_entry_refs(*raw).size();
      }
    }
  }
  return total;
}

// A DIFAT that names the one FAT sector thousands of times: the FAT kept is
// no larger than the sectors of the data, and the file reads as before.
TEST(CompoundFile, RepeatedFatSectorsDoNotGrowTheFat) {
  CompoundFile file;
  file.root.name = "R";
  file.root.children.push_back(stream_node("s", Bytes(8192, 0x5C)));
  Bytes input = write_compound_file(file);
  const std::uint32_t fat = le32(input, 0x4C);
  for (std::size_t i = 1; i < 109; ++i) put_le32(input, 0x4C + 4 * i, fat);
  put_le32(input, 0x2C, 0xFFFFFFFF);
  // 2000 DIFAT sectors behind the file, each naming the FAT sector 127 times.
  constexpr std::uint32_t kDifatSectors = 2000;
  const auto first = static_cast<std::uint32_t>(input.size() / 512 - 1);
  put_le32(input, 0x44, first);
  put_le32(input, 0x48, kDifatSectors);
  for (std::uint32_t k = 0; k < kDifatSectors; ++k) {
    const std::size_t at = input.size();
    input.resize(at + 512);
    for (std::size_t slot = 0; slot < 127; ++slot) put_le32(input, at + 4 * slot, fat);
    put_le32(input, at + 508, k + 1 < kDifatSectors ? first + k + 1 : 0xFFFFFFFE);
  }
  reset_peak_resident();
  const std::optional<long> before = peak_resident_kb();
  const CompoundPayload back = read_compound_file(input);
  const std::optional<long> after = peak_resident_kb();
  ASSERT_TRUE(back.compound.has_value());
  EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(find_stream(back.compound->root, "s")->content)),
            Bytes(8192, 0x5C));
  // The copies of the FAT mark sectors far past the data as used.
  EXPECT_TRUE(back.suffix.empty());
  // A FAT of every listed sector would take 130 MB for this 1 MB input.
  if (before && after) {
    EXPECT_LT(*after - *before, 64 * 1024);
  }
}

// Hundreds of streams pointing at the sectors of one large stream: the first
// keeps all its bytes, the rest come back shorter, and all together hold no
// more than a few times the input.
TEST(CompoundFile, StreamsSharingSectorsAreBoundedByTheInput) {
  CompoundFile file;
  file.root.name = "R";
  file.root.children.push_back(stream_node("big", Bytes(65536, 0x42)));
  for (int i = 0; i < 500; ++i)
    file.root.children.push_back(stream_node("t" + std::to_string(1000 + i), Bytes(1, 1)));
  Bytes input = write_compound_file(file);
  const std::size_t big = directory_entry(input, entry_named(input, "big"));
  for (int i = 0; i < 500; ++i) {
    const std::size_t entry = directory_entry(input, entry_named(input, "t" + std::to_string(1000 + i)));
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(big + 0x74), 8,
                input.begin() + static_cast<std::ptrdiff_t>(entry + 0x74));
  }
  const CompoundPayload back = read_compound_file(input);
  ASSERT_TRUE(back.compound.has_value());
  std::size_t streams = 0;
  const std::size_t total = stream_bytes(back.compound->root, streams);
  EXPECT_EQ(streams, 501u);
  EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(find_stream(back.compound->root, "big")->content)),
            Bytes(65536, 0x42));
  EXPECT_GT(total, 2 * input.size());  // several streams still read the shared sectors
  EXPECT_LE(total, 4 * input.size());  // not 501 times 64 kB
}

// Storages whose child links all lead into the root's sibling tree: every
// storage would list every stream again; the walks stop after visiting twice
// as many entries as the directory holds.
TEST(CompoundFile, SiblingTreesSharedByManyStoragesAreBounded) {
  CompoundFile file;
  file.root.name = "R";
  for (int i = 0; i < 300; ++i) {
    CompoundStorage storage;
    storage.name = "d" + std::to_string(1000 + i);
    file.root.children.push_back(CompoundNode{storage});
    file.root.children.push_back(stream_node("t" + std::to_string(1000 + i), Bytes(1, 7)));
  }
  Bytes input = write_compound_file(file);
  const std::uint32_t root_child = le32(input, directory_entry(input, 0) + 0x4C);
  for (int i = 0; i < 300; ++i) {
    put_le32(input, directory_entry(input, entry_named(input, "d" + std::to_string(1000 + i))) + 0x4C,
             root_child);
  }
  const CompoundPayload back = read_compound_file(input);
  ASSERT_TRUE(back.compound.has_value());
  const CompoundStorage& root = back.compound->root;
  std::size_t streams = 0;
  stream_bytes(root, streams);
  // The root keeps its own 300 streams; the storage built first lists them
  // again, and soon after the budget of 2 x 601 visits is spent (without it,
  // each of the 300 storages would list all 300 streams).
  std::size_t root_streams = 0;
  for (const CompoundNode& node : root.children)
    root_streams += std::holds_alternative<CompoundStream>(node.value);
  EXPECT_EQ(root_streams, 300u);
  EXPECT_GE(streams, 600u);
  EXPECT_LE(streams, 2u * 601);
}

// A directory chaining 5000 storages one into the next: the tree keeps 64
// levels below the root (deeper ones are left out) instead of overflowing the
// stack, and it writes back.
TEST(CompoundFile, DeeplyNestedStoragesAreCut) {
  CompoundFile file;
  file.root.name = "R";
  constexpr std::uint32_t kStorages = 5000;
  for (std::uint32_t i = 0; i < kStorages; ++i) {
    CompoundStorage storage;
    storage.name = "d" + std::to_string(100000 + i);
    file.root.children.push_back(CompoundNode{storage});
  }
  Bytes input = write_compound_file(file);
  put_le32(input, directory_entry(input, 0) + 0x4C, 1);
  for (std::uint32_t i = 1; i <= kStorages; ++i) {
    const std::size_t at = directory_entry(input, i);
    put_le32(input, at + 0x44, 0xFFFFFFFF);
    put_le32(input, at + 0x48, 0xFFFFFFFF);
    put_le32(input, at + 0x4C, i < kStorages ? i + 1 : 0xFFFFFFFF);
  }
  const CompoundPayload back = read_compound_file(input);
  ASSERT_TRUE(back.compound.has_value());
  std::size_t depth = 0;
  for (const CompoundStorage* s = &back.compound->root; !s->children.empty(); ++depth) {
    ASSERT_EQ(s->children.size(), 1u);
    s = &std::get<CompoundStorage>(s->children[0].value);
  }
  EXPECT_EQ(depth, 64u);
  EXPECT_TRUE(read_compound_file(build_compound_file(back)).compound.has_value());
}

// Only the first signature is tried: when the bytes after it are no compound
// file, a sound one further on is not looked for, and the whole input is the
// prefix in pieces of 4096 bytes numbered from 0.
TEST(CompoundFile, OnlyTheFirstSignatureIsTried) {
  CompoundFile file;
  file.root.name = "R";
  file.root.children.push_back(stream_node("s", text_bytes("data")));
  const Bytes sound = write_compound_file(file);
  ASSERT_TRUE(read_compound_file(sound).compound.has_value());
  Bytes input(sound.begin(), sound.begin() + 8);  // a signature followed by zeros: sector shift 0
  input.resize(5000, 0);
  input.insert(input.end(), sound.begin(), sound.end());
  const CompoundPayload payload = read_compound_file(input);
  EXPECT_FALSE(payload.compound.has_value());
  EXPECT_TRUE(payload.suffix.empty());
  ASSERT_EQ(payload.prefix.size(), (input.size() + 4095) / 4096);
  for (std::size_t i = 0; i < payload.prefix.size(); ++i) EXPECT_EQ(payload.prefix[i].index, i);
  EXPECT_EQ(collect_entry_refs(payload.prefix), input);
}

// Streams that look like property sets (a name starting with 0x05, or bytes
// starting FE FF) but do not parse as one stay raw, their bytes unchanged.
TEST(CompoundFile, StreamsThatAreNoPropertySetStayRaw) {
  CompoundFile file;
  file.root.name = "R";
  file.root.children.push_back(stream_node("\x05Junk", Bytes{1, 2, 3, 4}));
  file.root.children.push_back(stream_node("marked", Bytes{0xFE, 0xFF, 0, 0}));
  const CompoundPayload payload = read_compound_file(write_compound_file(file));
  ASSERT_TRUE(payload.compound.has_value());
  const CompoundStream* junk = find_stream(payload.compound->root, "\x05Junk");
  const CompoundStream* marked = find_stream(payload.compound->root, "marked");
  ASSERT_TRUE(junk && marked);
  ASSERT_TRUE(std::holds_alternative<ChunkedBytes>(junk->content));
  EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(junk->content)), (Bytes{1, 2, 3, 4}));
  ASSERT_TRUE(std::holds_alternative<ChunkedBytes>(marked->content));
  EXPECT_EQ(collect_entry_refs(std::get<ChunkedBytes>(marked->content)), (Bytes{0xFE, 0xFF, 0, 0}));
}

// Whole sectors behind the last sector the FAT marks as used are no part of
// the compound file: they go to the suffix, padding or not.
TEST(CompoundFile, SectorsBehindTheLastUsedOneBelongToTheSuffix) {
  CompoundFile file;
  file.root.name = "R";
  file.root.children.push_back(stream_node("big", Bytes(5000, 7)));
  const Bytes written = write_compound_file(file);
  Bytes tail(1024, 0);
  tail.push_back('E');
  Bytes input = written;
  input.insert(input.end(), tail.begin(), tail.end());
  const CompoundPayload payload = read_compound_file(input);
  ASSERT_TRUE(payload.compound.has_value());
  EXPECT_TRUE(payload.prefix.empty());
  EXPECT_EQ(collect_entry_refs(payload.suffix), tail);
  EXPECT_EQ(build_compound_file(payload), input);

  // A FAT whose every entry is free: only the header counts as used, and the
  // sectors behind it (the FAT and the directory here) go to the suffix.
  CompoundFile empty;
  empty.root.name = "R";
  Bytes freed = write_compound_file(empty);
  const std::size_t fat = 512 * (1 + le32(freed, 0x4C));
  std::fill(freed.begin() + static_cast<std::ptrdiff_t>(fat),
            freed.begin() + static_cast<std::ptrdiff_t>(fat + 512), 0xFF);
  const CompoundPayload header_only = read_compound_file(freed);
  ASSERT_TRUE(header_only.compound.has_value());
  EXPECT_EQ(header_only.compound->root.name, "R");
  EXPECT_EQ(collect_entry_refs(header_only.suffix), Bytes(freed.begin() + 512, freed.end()));
}

// One visited set serves the whole tree: a storage reached from two sibling
// trees appears only under the first storage built, and a storage whose own
// tree leads back to itself is left out at that point.
TEST(CompoundFile, StoragesReachedTwiceAppearOnce) {
  CompoundStorage shared;
  shared.name = "C";
  shared.children.push_back(stream_node("s", text_bytes("kept")));
  CompoundStorage first;
  first.name = "A";
  first.children.push_back(CompoundNode{shared});
  CompoundStorage second;
  second.name = "B";
  second.children.push_back(stream_node("t", text_bytes("lost")));
  CompoundFile file;
  file.root.name = "R";
  file.root.children.push_back(CompoundNode{first});
  file.root.children.push_back(CompoundNode{second});
  const Bytes written = write_compound_file(file);
  const std::size_t c = entry_named(written, "C");
  ASSERT_NE(c, SIZE_MAX);
  const auto storage_named = [](const CompoundStorage& parent,
                                std::string_view name) -> const CompoundStorage* {
    for (const CompoundNode& node : parent.children) {
      if (const auto* s = std::get_if<CompoundStorage>(&node.value); s && s->name == name) return s;
    }
    return nullptr;
  };

  // B's child link leads to C, which A already holds.
  Bytes twice = written;
  put_le32(twice, directory_entry(twice, entry_named(twice, "B")) + 0x4C, static_cast<std::uint32_t>(c));
  const CompoundPayload read_twice = read_compound_file(twice);
  ASSERT_TRUE(read_twice.compound.has_value());
  const CompoundStorage* a = storage_named(read_twice.compound->root, "A");
  const CompoundStorage* b = storage_named(read_twice.compound->root, "B");
  ASSERT_TRUE(a && b);
  const CompoundStorage* under_a = storage_named(*a, "C");
  ASSERT_NE(under_a, nullptr);
  EXPECT_NE(find_stream(*under_a, "s"), nullptr);
  EXPECT_TRUE(b->children.empty());

  // C's child link leads to C itself: C is kept, without itself inside.
  Bytes self = written;
  put_le32(self, directory_entry(self, c) + 0x4C, static_cast<std::uint32_t>(c));
  const CompoundPayload read_self = read_compound_file(self);
  ASSERT_TRUE(read_self.compound.has_value());
  const CompoundStorage* looped = storage_named(*storage_named(read_self.compound->root, "A"), "C");
  ASSERT_NE(looped, nullptr);
  EXPECT_TRUE(looped->children.empty());
}

}  // namespace
}  // namespace kestrand
