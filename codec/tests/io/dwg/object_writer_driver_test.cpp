// The write driver of the DWG object writer: what the object data begins
// with, which dictionary is taken as the root, the model-space extents.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {
namespace {

// Every test builds a fresh document, sends it through drive and looks only at the returned
// output: the object bytes, the list of handle and offset pairs, and the model-space extents. The
// writer is moved into the write call, so one writer serves one run and a second look needs a
// second drive. Because records lie one after another in the data, comparing offsets from
// driven_offset tells which record was written first.
ObjectWriterOutput drive(const CadDocument& document) {
  auto writer = new_object_writer(document);
  EXPECT_TRUE(writer.ok());
  return write_dwg_objects(std::move(writer).value());
}

// Gives nullopt for a handle with no record. A plain 0 could not say that, since 0 is a real
// offset in AC1015.
std::optional<std::uint32_t> driven_offset(const ObjectWriterOutput& output, std::uint64_t handle) {
  for (const auto& [h, offset] : output.handle_offsets) {
    if (h == handle) return offset;
  }
  return std::nullopt;
}

TEST(ObjectWriterDriver, ObjectDataStartsWithThePrefixThenTheBlockControl) {
  struct Case {
    DwgVersion version;
    std::uint32_t first_offset;
  };
  for (const Case c : {Case{DwgVersion::AC1015, 0}, Case{DwgVersion::AC1018, 4}, Case{DwgVersion::AC1032, 4}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    CadDocument document = new_document();
    document.version = c.version;
    const ObjectWriterOutput output = drive(document);
    ASSERT_FALSE(output.handle_offsets.empty());
    // Compares the pair, so both the first handle written and where its record starts are fixed.
    EXPECT_EQ(output.handle_offsets.front(),
              (std::pair<std::uint64_t, std::uint32_t>{document.block_records.handle, c.first_offset}));
    if (c.first_offset == 4) {
      EXPECT_EQ(std::vector<std::uint8_t>(output.object_data.begin(), output.object_data.begin() + 4),
                (std::vector<std::uint8_t>{0xCA, 0x0D, 0x00, 0x00}));
    }
  }
}

// Without a root dictionary handle, the ownerless dictionary with the most
// entries is written first among the objects; of two equal ones the larger
// handle.
TEST(ObjectWriterDriver, RootDictionaryIsChosenByEntriesThenHandle) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  document.header.named_objects_dictionary_handle = 0;
  for (std::uint64_t handle : {std::uint64_t{0xC00}, std::uint64_t{0xC01}}) {
    Dictionary dictionary;
    dictionary.common.handle = handle;
    // Both dictionaries get 60 entries, so the count ties and only the handle can decide.
    for (int i = 0; i < 60; ++i) dictionary.entries.push_back({"E" + std::to_string(i), 0xD00 + static_cast<std::uint64_t>(i)});
    document.objects.insert(handle, CadObject(dictionary));
  }
  const ObjectWriterOutput output = drive(document);
  const auto smaller = driven_offset(output, 0xC00);
  const auto larger = driven_offset(output, 0xC01);
  ASSERT_TRUE(smaller && larger);
  // 0xC01 was inserted second, so insertion order would fail here.
  EXPECT_LT(*larger, *smaller);
}

TEST(ObjectWriterDriver, ModelSpaceExtents) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1015;
  EXPECT_FALSE(drive(document).model_space_extents.has_value());
  // Each checked bound has one source: minimum y 2 is the first line's start, while minimum x -1,
  // maximum y 5 and maximum z 2 come from the second line.
  for (const auto& [start, end] : {std::pair<Vector3, Vector3>{{1.0, 2.0, 0.0}, {3.0, 4.0, 0.0}},
                                   std::pair<Vector3, Vector3>{{-1.0, 3.0, 0.0}, {0.0, 5.0, 2.0}}}) {
    Line line;
    line.start = start;
    line.end = end;
    ASSERT_TRUE(document.add_entity(CadEntity(line)).ok());
  }
  const auto extents = drive(document).model_space_extents;
  ASSERT_TRUE(extents.has_value());
  EXPECT_EQ(extents->min.x, -1.0);
  EXPECT_EQ(extents->min.y, 2.0);
  EXPECT_EQ(extents->max.y, 5.0);
  EXPECT_EQ(extents->max.z, 2.0);
}

}  // namespace
}  // namespace kestrand
