// The associative records of a sample drawing's DXF and DWG twins: read from
// either file, each record the DWG reader decodes is the same record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "io/dwg/dwg_reader.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "object_round_trip_support.h"
#include "objects/assoc_records.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Checks that associative records survive a change of file format, once by comparing a DXF and a
// DWG reading of one drawing and once by writing the DWG reading as DXF and reading it back. Both
// tests pair objects by handle and pass each pair to same_assoc_record, which is exact except for
// the reals and points of constraint group nodes. Those go through near_real, whose tolerance is
// 1e-12 up to magnitude 1 and grows with the larger value beyond it: at 1000 it is 1e-9, so a
// difference of 5e-10 passes. A NaN on either side never matches.
bool near_real(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// The node geometry of a constraint group as the DXF text holds it (16
// significant digits) matches the DWG's binary reals to rounding; the reals
// are compared near and then left out of the exact comparison.
bool near_node_reals(ConstraintGroup& a, ConstraintGroup& b) {
  // Both arguments are modified, and a false return can leave earlier nodes already emptied, so
  // callers pass copies they can discard. Equal node counts are needed before b is indexed by a's
  // positions.
  if (a.nodes.size() != b.nodes.size()) return false;
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    ConstraintNodeBody& x = a.nodes[i].body;
    ConstraintNodeBody& y = b.nodes[i].body;
    // The counts have to be compared here: the loops index y by x's size, and once both sides are
    // cleared a differing count would no longer show.
    if (x.reals.size() != y.reals.size() || x.points.size() != y.points.size()) return false;
    for (std::size_t k = 0; k < x.reals.size(); ++k) {
      if (!near_real(x.reals[k], y.reals[k])) return false;
    }
    for (std::size_t k = 0; k < x.points.size(); ++k) {
      if (!near_real(x.points[k].x, y.points[k].x) || !near_real(x.points[k].y, y.points[k].y) ||
          !near_real(x.points[k].z, y.points[k].z)) {
        return false;
      }
    }
    // With these lists empty on both sides, a later operator== on the groups decides on the
    // remaining fields alone.
    x.reals.clear();
    y.reals.clear();
    x.points.clear();
    y.points.clear();
  }
  return true;
}

bool same_assoc_record(const AssocRecord& a, const AssocRecord& b) {
  // Equal indexes mean both variants hold the same alternative, which the std::get calls on b
  // below rely on; on a mismatch they would throw.
  if (a.value.index() != b.value.index()) return false;
  if (const auto* group = std::get_if<ConstraintGroup>(&a.value)) {
    ConstraintGroup x = *group;
    ConstraintGroup y = std::get<ConstraintGroup>(b.value);
    // The order matters: near_node_reals empties the reals and points of x and y first, and only
    // then can the exact comparison succeed for values that differ by rounding.
    return near_node_reals(x, y) && x == y;
  }
  return std::visit(
      [&b](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        // An alternative without operator== still compiles but counts as different, so a record of
        // such a type fails the tests instead of passing uncompared.
        if constexpr (std::equality_comparable<T>) {
          return left == std::get<T>(b.value);
        } else {
          return false;
        }
      },
      a.value);
}

TEST(ObjectAssocTwins, DxfAndDwgGiveTheSameRecords) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path folder = root / "libredwg" / "test" / "test-data" / "2010";
  // The size limit is 64 * 2^20 = 67108864 bytes.
  auto dxf_bytes = vorn::read_file_bounded(folder / "Constraints.dxf", 64u << 20);
  auto dwg_bytes = vorn::read_file_bounded(folder / "Constraints.dwg", 64u << 20);
  ASSERT_TRUE(dxf_bytes.ok() && dwg_bytes.ok()) << "the 2010 Constraints twins are missing";
  const std::string dxf_text = std::move(dxf_bytes).value();
  const std::string dwg_data = std::move(dwg_bytes).value();

  auto stream = open_dxf_pair_stream(dxf_text);
  ASSERT_TRUE(stream.ok());
  DxfReadRequest request;
  request.stream = std::move(stream).value();
  CadResult<CadDocument> from_dxf = read_dxf_document(std::move(request));
  ASSERT_TRUE(from_dxf.ok()) << from_dxf.error().message();

  DwgReadOptions options;
  options.failsafe = true;
  // The span only views dwg_data, so that string has to stay alive and unchanged while the reader
  // uses it.
  options.input = std::span(reinterpret_cast<const std::uint8_t*>(dwg_data.data()), dwg_data.size());
  CadResult<DwgReadResult> from_dwg = read_dwg_file_entry(options);
  ASSERT_TRUE(from_dwg.ok()) << from_dwg.error().message();

  bool group_seen = false;
  for (const auto& [handle, object] : from_dwg.value().document.objects) {
    const auto* dwg = object.as<AssociativeObject>();
    // The DWG side drives the loop: objects of other types or without a decoded record are passed
    // over, while each one that has a record must have a DXF counterpart.
    if (dwg == nullptr || dwg->record == nullptr) continue;
    const CadObject* other = from_dxf.value().objects.find(handle);
    const auto* dxf = other != nullptr ? other->as<AssociativeObject>() : nullptr;
    ASSERT_NE(dxf, nullptr) << std::hex << handle;
    ASSERT_NE(dxf->record, nullptr) << dxf->name << " " << std::hex << handle;
    EXPECT_TRUE(same_assoc_record(*dwg->record, *dxf->record)) << dxf->name << " " << std::hex << handle;
    EXPECT_EQ(dxf->sub_kind, dwg->sub_kind) << std::hex << handle;
    EXPECT_EQ(dxf->common.owner, dwg->common.owner) << std::hex << handle;
    EXPECT_EQ(dxf->common.reactors, dwg->common.reactors) << std::hex << handle;
    // same_assoc_record answers only yes or no, so a constraint group is compared again field by
    // field to show in the test output which field and node differ.
    if (std::holds_alternative<ConstraintGroup>(dwg->record->value)) {
      group_seen = true;
      const auto& a = std::get<ConstraintGroup>(dwg->record->value);
      const auto& b = std::get<ConstraintGroup>(dxf->record->value);
      EXPECT_EQ(a.action, b.action);
      EXPECT_EQ(a.version, b.version);
      EXPECT_EQ(a.flag, b.flag);
      EXPECT_EQ(a.plane_x_axis, b.plane_x_axis);
      EXPECT_EQ(a.dependencies, b.dependencies);
      EXPECT_EQ(a.next_node_id, b.next_node_id);
      // This one is an ASSERT because the loop indexes both node lists with the same i.
      ASSERT_EQ(a.nodes.size(), b.nodes.size());
      for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        const ConstraintNode& x = a.nodes[i];
        const ConstraintNode& y = b.nodes[i];
        EXPECT_EQ(x.class_name, y.class_name) << i;
        EXPECT_EQ(x.id, y.id) << i;
        EXPECT_EQ(x.flag_byte, y.flag_byte) << i;
        EXPECT_EQ(x.connections, y.connections) << i;
        EXPECT_EQ(x.entry_flag, y.entry_flag) << i;
        EXPECT_EQ(x.body.tag, y.body.tag) << i;
        EXPECT_EQ(x.body.constraint_id, y.body.constraint_id) << i;
        EXPECT_EQ(x.body.first_flag, y.body.first_flag) << i;
        EXPECT_EQ(x.body.second_flag, y.body.second_flag) << i;
        EXPECT_EQ(x.body.geometry_handle, y.body.geometry_handle) << i;
        EXPECT_EQ(x.body.integers, y.body.integers) << i;
        // Only the counts are compared exactly here, since the values may differ by rounding and
        // were already held to the tolerance in same_assoc_record.
        EXPECT_EQ(x.body.reals.size(), y.body.reals.size()) << i;
        EXPECT_EQ(x.body.points.size(), y.body.points.size()) << i;
        EXPECT_EQ(x.body.flags, y.body.flags) << i;
        EXPECT_EQ(x.body.byte, y.body.byte) << i;
        EXPECT_EQ(x.body.point_present, y.body.point_present) << i;
      }
    }
  }
  // Without this check the test would pass with no constraint group compared at all.
  EXPECT_TRUE(group_seen) << "the DWG read gave no constraint group to compare";
}

// The records the DWG reader decodes, written by the codec's DXF writer and
// read back: the same records.
TEST(ObjectAssocTwins, DwgRecordsWrittenAsDxfReadBackTheSame) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path data = root / "libredwg" / "test" / "test-data";
  for (const char* name : {"2010/Constraints.dwg"}) {
    auto bytes = vorn::read_file_bounded(data / name, 64u << 20);
    ASSERT_TRUE(bytes.ok()) << name << " is missing";
    const std::string dwg_data = std::move(bytes).value();
    DwgReadOptions options;
    options.failsafe = true;
    options.input = std::span(reinterpret_cast<const std::uint8_t*>(dwg_data.data()), dwg_data.size());
    CadResult<DwgReadResult> from_dwg = read_dwg_file_entry(options);
    ASSERT_TRUE(from_dwg.ok()) << name << ": " << from_dwg.error().message();
    const CadDocument& document = from_dwg.value().document;
    // The fixture and the read back below take the same document version, so the text is read as
    // the version it was written for.
    writer_test::Fixture fixture(document.version);
    ASSERT_TRUE(write_objects_section(fixture.context, document).ok()) << name;
    const testing::ObjectReadRun back = testing::read_objects(fixture.writer.output(), document.version);
    EXPECT_EQ(back.error, "") << name;
    bool compared = false;
    for (const auto& [handle, object] : document.objects) {
      const auto* dwg = object.as<AssociativeObject>();
      if (dwg == nullptr || dwg->record == nullptr) continue;
      const auto* dxf = testing::object_at<AssociativeObject>(back, handle);
      ASSERT_NE(dxf, nullptr) << name << " " << std::hex << handle;
      ASSERT_NE(dxf->record, nullptr) << name << " " << std::hex << handle;
      // The writer raises a constraint group's next node id to the largest
      // node id; the rest reads back as the DWG gave it.
      AssocRecord expected = *dwg->record;
      if (auto* group = std::get_if<ConstraintGroup>(&expected.value)) {
        // With a next node id of 3 and nodes 2 and 5, the expected id becomes 5; with 9 it stays
        // 9. Only the copy changes, not the document being walked.
        for (const ConstraintNode& node : group->nodes) group->next_node_id = std::max(group->next_node_id, node.id);
      }
      EXPECT_TRUE(same_assoc_record(expected, *dxf->record)) << name << " " << dxf->name << " " << std::hex << handle;
      compared = true;
    }
    // Fails when no object carried a record, as the loop would then have checked nothing.
    EXPECT_TRUE(compared) << name << ": no associative record to compare";
  }
}

}  // namespace
}  // namespace kestrand
