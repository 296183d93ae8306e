// The walk over the three entity sections of AC1009 drawings: sections read
// between their sentinels, JUMP links, blocks and compound entities, and the
// refusal of every record that is not reached exactly once or not nested right.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "io/dwg/r12/header.h"
#include "io/dwg/r12/traversal.h"
#include "r12_fixture.h"

namespace kestrand {
namespace {

namespace fx = r12fixture;

// Builds small drawings' sections from fixture records in memory, walks them and compares the type
// names that come out, or the exact error text. Records are joined into bytes and read into slots
// against the one name table built here. The slots are then checked to tile their section, and
// only after that does the traversal sort them into an entity list and a block list. The last two
// tests go below that path: one edits slots and sizes to break the tiling, the other reads a
// section straight from file bytes, where the sentinels around it decide the outcome.
R12TableNames r12_walk_names() {
  R12TableNames names;
  names.layers = {"0"};
  names.linetypes = {"CONTINUOUS"};
  names.styles = {"STANDARD"};
  names.blocks = {"*MODEL_SPACE", "B"};
  names.dimstyles = {"STANDARD"};
  names.appids = {"ACAD"};
  return names;
}

// Three sections from their records, laid one after the other from 1000 on.
struct R12WalkInput {
  // The member order is relied on: the tests fill this struct by position as {entities, blocks,
  // extra}, and the same order indexes kR12WalkStart.
  std::vector<fx::Bytes> entities;
  std::vector<fx::Bytes> blocks;
  std::vector<fx::Bytes> extra;
};

// The starts lie far enough apart that an absolute address fits one section at most. They show up
// in the expected messages in hex: 1000 is 0x3e8, 20000 is 0x4e20 and 40000 is 0x9c40.
constexpr std::uint32_t kR12WalkStart[3] = {1000, 20000, 40000};

CadResult<R12Sections> r12_walk_sections(const R12WalkInput& input) {
  R12Sections sections;
  // Position s has to mean the same section here, in kR12WalkStart and in the R12Sections result,
  // or records would be read at another section's addresses.
  const std::vector<fx::Bytes>* lists[3] = {&input.entities, &input.blocks, &input.extra};
  for (std::size_t s = 0; s < 3; ++s) {
    fx::Bytes bytes;
    for (const fx::Bytes& record : *lists[s]) bytes.insert(bytes.end(), record.begin(), record.end());
    sections[s].start = kR12WalkStart[s];
    sections[s].size = static_cast<std::uint32_t>(bytes.size());
    sections[s].slots = KESTRAND_TRY(read_r12_entities(bytes, kR12WalkStart[s], r12_walk_names(), "ANSI_1252"));
  }
  // A failed check returns from here as the result, so the walk gets only slots that follow each
  // other without gaps.
  KESTRAND_TRY(check_r12_sections_contiguous(sections));
  return sections;
}

// An error from building the sections is returned as it is, so a refusal seen by a test may come
// from the reader, the contiguity check or the walk.
CadResult<R12RecordLists> r12_walk(const R12WalkInput& input) {
  return traverse_r12_sections(KESTRAND_TRY(r12_walk_sections(input)));
}

// Every name is followed by a space, the last one too, which is why the expected strings end in
// one.
std::string r12_names_of(const std::vector<R12EntityRecord>& records) {
  std::string out;
  for (const R12EntityRecord& record : records) out += record.type_name + " ";
  return out;
}

TEST(R12Traversal, JumpsCarryTheEntityWalkIntoTheExtraSection) {
  R12WalkInput input;
  // 0x80000000 marks the low bits as an offset in the extra section; here the offset is 0, its
  // first record.
  input.entities = {fx::line_record(), fx::jump_record(0x80000000u)};
  input.extra = {fx::polyline_record(), fx::vertex_record(1, 2), fx::seqend_record(kR12WalkStart[2]),
                 fx::jump_record(0x80000000u | 60)};  // to the end of the extra section
  input.blocks = {fx::block_record("B"), fx::line_record(), fx::endblk_record()};
  auto lists = r12_walk(input);
  ASSERT_TRUE(lists.ok()) << lists.error().message();
  EXPECT_EQ(r12_names_of(lists.value().entities), "LINE POLYLINE VERTEX SEQEND ");
  EXPECT_EQ(r12_names_of(lists.value().blocks), "BLOCK LINE ENDBLK ");
}

TEST(R12Traversal, AnAbsoluteJumpToTheEntitySectionEndEndsTheWalk) {
  // The end address itself lies within the section: the walk stops there
  // and the extra section is walked on its own.
  R12WalkInput input;
  // 1000 + 58 bytes of LINE + 10 bytes of JUMP = 1068, the first address after the last record.
  input.entities = {fx::line_record(), fx::jump_record(1000 + 58 + 10)};
  input.extra = {fx::line_record()};
  auto lists = r12_walk(input);
  ASSERT_TRUE(lists.ok()) << lists.error().message();
  EXPECT_EQ(r12_names_of(lists.value().entities), "LINE LINE ");
}

TEST(R12Traversal, JumpsBackIntoTheBlockSectionContinueTheBlockWalk) {
  // The block walk leaves for the extra section and a JUMP flagged as a block
  // section offset brings it back to the record after its own JUMP.
  const fx::Bytes block = fx::block_record("B");
  const fx::Bytes away = fx::jump_record(0x80000000u);
  // 26 bytes of BLOCK + 10 of JUMP = 36, the block section offset of the ENDBLK; with the block
  // flag the link becomes 0x40000024.
  const std::uint32_t back = static_cast<std::uint32_t>(block.size() + away.size());
  R12WalkInput input;
  input.entities = {fx::line_record()};
  input.blocks = {block, away, fx::endblk_record()};
  input.extra = {fx::line_record(), fx::jump_record(0x40000000u | back)};
  auto lists = r12_walk(input);
  ASSERT_TRUE(lists.ok()) << lists.error().message();
  // The extra LINE was claimed by the block walk, so it must not turn up here as well, unlike an
  // extra section that no JUMP reaches.
  EXPECT_EQ(r12_names_of(lists.value().entities), "LINE ");
  EXPECT_EQ(r12_names_of(lists.value().blocks), "BLOCK LINE ENDBLK ");
}

TEST(R12Traversal, SeqendOwnersMayBeSectionOffsets) {
  // The POLYLINE sits at block offset 26 (after the BLOCK record).
  const fx::Bytes block = fx::block_record("B");
  const std::uint32_t head = kR12WalkStart[1] + static_cast<std::uint32_t>(block.size());
  // Both values name the same POLYLINE: 20026 as an absolute address, and offset 26 with the block
  // flag 0x40000000.
  for (const std::uint32_t owner : {head, (head - kR12WalkStart[1]) | 0x40000000u}) {
    R12WalkInput input;
    input.entities = {fx::line_record()};
    input.blocks = {block, fx::polyline_record(), fx::vertex_record(0, 0), fx::seqend_record(owner),
                    fx::endblk_record()};
    auto lists = r12_walk(input);
    ASSERT_TRUE(lists.ok()) << owner << ": " << lists.error().message();
    EXPECT_EQ(r12_names_of(lists.value().blocks), "BLOCK POLYLINE VERTEX SEQEND ENDBLK ");
  }
}

TEST(R12Traversal, DeletedRecordsInsideACompoundAreSkipped) {
  R12WalkInput input;
  // The record of kind 0x81 is the deleted one. It stands between the two vertices without
  // interrupting the compound, and the SEQEND still has to name the POLYLINE at 1000.
  input.entities = {fx::polyline_record(), fx::vertex_record(0, 0), fx::entity(0x81, 0, 0, 0, {}),
                    fx::vertex_record(1, 1), fx::seqend_record(kR12WalkStart[0])};
  auto lists = r12_walk(input);
  ASSERT_TRUE(lists.ok()) << lists.error().message();
  EXPECT_EQ(r12_names_of(lists.value().entities), "POLYLINE VERTEX VERTEX SEQEND ");
}

TEST(R12Traversal, RefusesBadLinksAndNesting) {
  const fx::Bytes line = fx::line_record();  // 58 bytes
  const fx::Bytes block = fx::block_record("B");
  struct Case {
    const char* what;
    R12WalkInput input;
    std::string message;
  };
  // Addresses in the messages follow from the record sizes. A 10-byte POLYLINE at 1000 puts the
  // next record at 1010, or 0x3f2. A LINE and a JUMP end at 1068, so a target of 1200 (0x4b0) is
  // out of bounds, while 1004 (0x3ec) falls inside the LINE. Flag 32 is the top byte of
  // 0x20000000. In the last case the entity walk has already taken the extra LINE, so the block
  // walk fails on it before its missing ENDBLK matters.
  const std::vector<Case> cases = {
      {"orphan attrib", {{fx::insert_record(1, false), fx::attrib_record("T")}, {}, {}},
       "Orphan AC1009 ATTRIB at 0x404"},  // after the 28-byte INSERT
      {"polyline without seqend", {{line, fx::polyline_record(), fx::vertex_record(0, 0)}, {}, {}},
       "AC1009 compound entity has no SEQEND"},
      {"endblk in the entity walk", {{line, fx::endblk_record()}, {}, {}}, "Invalid AC1009 ENDBLK ownership"},
      {"block in the entity walk", {{block}, {}, {}}, "Invalid AC1009 BLOCK ownership"},
      {"block without endblk", {{}, {block, line}, {}}, "AC1009 BLOCK has no ENDBLK"},
      {"entity outside a block", {{}, {line}, {}}, "AC1009 block entity appears outside BLOCK/ENDBLK"},
      {"orphan seqend", {{fx::seqend_record(0)}, {}, {}}, "Orphan AC1009 SEQEND at 0x3e8"},
      {"seqend names another owner",
       {{fx::polyline_record(), fx::seqend_record(5)}, {}, {}},
       "AC1009 SEQEND at 0x3f2 names owner Some(5), expected 0x3e8"},
      {"interrupted compound", {{fx::polyline_record(), line}, {}, {}},
       "AC1009 compound entity interrupted by LINE at 0x3f2"},
      {"jump flag", {{fx::jump_record(0x20000000u)}, {}, {}}, "Invalid AC1009 JUMP section flag 32"},
      {"jump into the block section", {{fx::jump_record(0x40000000u)}, {block, fx::endblk_record()}, {}},
       "AC1009 JUMP crosses entity/block ownership"},
      {"jump past the section", {{line, fx::jump_record(1000 + 200)}, {}, {}},
       "AC1009 JUMP target 0x4b0 exceeds section bounds"},
      // With the block section empty, an address at its start is an offset
      // in the entity section, far past its end.
      {"jump to an empty block section", {{line, fx::jump_record(kR12WalkStart[1])}, {}, {}},
       "AC1009 JUMP target 0x4e20 exceeds section bounds"},
      {"jump between records", {{line, fx::jump_record(1000 + 4)}, {}, {}},
       "AC1009 JUMP target 0x3ec is not a record boundary"},
      {"jump back onto the walk", {{line, fx::jump_record(1000)}, {}, {}},
       "AC1009 JUMP cycle or duplicate record ownership at 0x3e8"},
      {"extra records owned twice",
       {{fx::jump_record(0x80000000u)}, {block, fx::jump_record(0x80000000u)}, {fx::line_record()}},
       "AC1009 JUMP duplicate entity/block ownership at 0x9c40"},
  };
  for (const Case& c : cases) {
    auto lists = r12_walk(c.input);
    ASSERT_FALSE(lists.ok()) << c.what;
    EXPECT_EQ(lists.error().kind(), CadErrorKind::InvalidFormat) << c.what;
    // The whole text is compared, so a case refused for some other reason does not pass.
    EXPECT_EQ(lists.error().text(), c.message) << c.what;
  }
}

TEST(R12Traversal, ContiguityOfSlots) {
  auto sections = r12_walk_sections({{fx::line_record(), fx::line_record()}, {}, {}});
  ASSERT_TRUE(sections.ok());
  R12Sections gap = sections.value();
  // The second LINE moves from offset 58 to 59, leaving one byte that no slot owns.
  gap[0].slots[1].section_offset += 1;
  EXPECT_EQ(check_r12_sections_contiguous(gap).error().text(), "AC1009 positioned records are not contiguous");
  R12Sections short_cover = sections.value();
  // The slots still end at 2 * 58 = 116 while the section now claims 118 bytes.
  short_cover[0].size += 2;
  EXPECT_EQ(check_r12_sections_contiguous(short_cover).error().text(),
            "AC1009 positioned records do not cover section");
  R12Sections empty;
  // A section with a size but no slots is refused too; the tiling may not be empty unless the size
  // is 0.
  empty[2].size = 4;
  EXPECT_EQ(check_r12_sections_contiguous(empty).error().text(), "AC1009 positioned records do not cover section");
}

TEST(R12Traversal, SectionsBetweenTheirSentinels) {
  fx::FileContents contents;
  contents.blocks = {fx::block_record("B"), fx::endblk_record()};
  const fx::File file = fx::build(contents);
  const R12TableNames names = r12_walk_names();
  // The bytes are a parameter so that a damaged copy can be read with the block size of the intact
  // file.
  const auto block_section = [&](const fx::Bytes& bytes, std::uint32_t start,
                                 const std::optional<R12TableDescriptor>& alternate) {
    return read_r12_section(bytes, start, file.block_size, 16, kR12BlockSentinel, r12_complement(kR12BlockSentinel),
                            names, "ANSI_1252", alternate);
  };
  auto read = block_section(file.bytes, file.block_start, std::nullopt);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read.value().slots.size(), 2u);
  // Size 0 reads nothing, whatever stands there.
  EXPECT_TRUE(read_r12_section(file.bytes, 7, 0, 16, kR12BlockSentinel, kR12BlockSentinel, names, "", std::nullopt)
                  .value()
                  .slots.empty());

  fx::Bytes damaged = file.bytes;
  // The start sentinel fills the 16 bytes before block_start, so this flips one bit inside it and
  // leaves the records alone.
  damaged[file.block_start - 3] ^= 1;
  EXPECT_EQ(block_section(damaged, file.block_start, std::nullopt).error().text(),
            fmt::format("Invalid AC1009 section sentinels at field_start=0x{:x}, content_size=0x{:x}, prelude=16, "
                        "section_len={}",
                        file.block_start, file.block_size, 16 + file.block_size + 16));
  // A start of 10 leaves no room for the 16 bytes of prelude.
  EXPECT_EQ(read_r12_section(file.bytes, 10, 4, 16, kR12BlockSentinel, kR12BlockSentinel, names, "", std::nullopt)
                .error()
                .text(),
            "AC1009 section starts before file");
  // Content as long as the whole file cannot fit after address 1000. The bounds error is expected
  // although no sentinel stands there either.
  EXPECT_EQ(read_r12_section(file.bytes, 1000, static_cast<std::uint32_t>(file.bytes.size()), 16, kR12BlockSentinel,
                             kR12BlockSentinel, names, "", std::nullopt)
                .error()
                .text(),
            "AC1009 section exceeds file bounds");

  // A block section whose start sentinel stands before the VX table that ends
  // where it begins.
  fx::Bytes moved;
  const fx::Bytes vx_record(43, 0);
  const std::uint32_t vx_start = 16;
  fx::sentinel(moved, fx::kBlockSentinel, false);
  moved.insert(moved.end(), vx_record.begin(), vx_record.end());
  // 16 bytes of sentinel + 43 of VX record = 59, the address of the BLOCK record.
  const auto start = static_cast<std::uint32_t>(moved.size());
  const fx::Bytes records = [&] {
    fx::Bytes b = fx::block_record("B");
    const fx::Bytes end = fx::endblk_record();
    b.insert(b.end(), end.begin(), end.end());
    return b;
  }();
  moved.insert(moved.end(), records.begin(), records.end());
  fx::sentinel(moved, fx::kBlockSentinel, true);
  // The table runs from 16 to 16 + 43 = 59, exactly where the block content begins, so the start
  // sentinel is accepted in the 16 bytes before the table.
  const R12TableDescriptor vx{vx_start, 43, 1, 0};
  EXPECT_TRUE(read_r12_section(moved, start, static_cast<std::uint32_t>(records.size()), 16, kR12BlockSentinel,
                               r12_complement(kR12BlockSentinel), names, "", vx)
                  .ok());
  // Without the descriptor the start sentinel is expected at 59 - 16 = 43, which lies among the
  // zero bytes of the VX record, and the same bytes are refused.
  EXPECT_FALSE(read_r12_section(moved, start, static_cast<std::uint32_t>(records.size()), 16, kR12BlockSentinel,
                                r12_complement(kR12BlockSentinel), names, "", std::nullopt)
                   .ok());
}

}  // namespace
}  // namespace kestrand
