// The associative records of a sample drawing's DXF and DWG twins: read from
// either file, each record the DWG reader decodes is the same record.
#include <gtest/gtest.h>

#include <concepts>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "io/dwg/dwg_reader.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "objects/assoc_records.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

bool same_assoc_record(const AssocRecord& a, const AssocRecord& b) {
  if (a.value.index() != b.value.index()) return false;
  return std::visit(
      [&b](const auto& left) {
        using T = std::decay_t<decltype(left)>;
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
  options.input = std::span(reinterpret_cast<const std::uint8_t*>(dwg_data.data()), dwg_data.size());
  CadResult<DwgReadResult> from_dwg = read_dwg_file_entry(options);
  ASSERT_TRUE(from_dwg.ok()) << from_dwg.error().message();

  bool group_seen = false;
  for (const auto& [handle, object] : from_dwg.value().document.objects) {
    const auto* dwg = object.as<AssociativeObject>();
    if (dwg == nullptr || dwg->record == nullptr) continue;
    const CadObject* other = from_dxf.value().objects.find(handle);
    const auto* dxf = other != nullptr ? other->as<AssociativeObject>() : nullptr;
    ASSERT_NE(dxf, nullptr) << std::hex << handle;
    ASSERT_NE(dxf->record, nullptr) << dxf->name << " " << std::hex << handle;
    EXPECT_TRUE(same_assoc_record(*dwg->record, *dxf->record)) << dxf->name << " " << std::hex << handle;
    EXPECT_EQ(dxf->sub_kind, dwg->sub_kind) << std::hex << handle;
    EXPECT_EQ(dxf->common.owner, dwg->common.owner) << std::hex << handle;
    EXPECT_EQ(dxf->common.reactors, dwg->common.reactors) << std::hex << handle;
    if (std::holds_alternative<ConstraintGroup>(dwg->record->value)) {
      group_seen = true;
      EXPECT_FALSE(std::get<ConstraintGroup>(dxf->record->value).nodes.empty());
    }
  }
  EXPECT_TRUE(group_seen) << "the DWG read gave no constraint group to compare";
}

}  // namespace
}  // namespace kestrand
