// The ACDSDATA section: ACIS bytes attached to the entities read before it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/dxf_document_reader.h"
#include "reader_frame_streams.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"
#include "support/small_sat_model.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::request_for;

using Bytes = std::vector<std::uint8_t>;

const std::string kSolids = dxf_text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "3DSOLID"}, {5, "2A"}, {8, "0"},
                                      {0, "3DSOLID"}, {5, "2C"}, {8, "0"}, {0, "REGION"}, {5, "2B"}, {8, "0"},
                                      {0, "LINE"}, {5, "2D"}, {8, "0"}, {0, "ENDSEC"}});

const std::string kRecords = dxf_text({
    {0, "SECTION"}, {2, "ACDSDATA"}, {70, "2"},
    // Data before the marker is not kept; a bad hexadecimal pair loses one byte.
    {0, "ACDSRECORD"}, {310, "FF"}, {2, "AcDbDs::ID"}, {320, "2A"}, {2, "ASM_Data"}, {310, "0G1F"},
    {310, " 0102 3"},
    // No handle: dropped.
    {0, "ACDSRECORD"}, {2, "ASM_Data"}, {310, "AA"},
    // Two records for one handle: the later bytes win.
    {0, "ACDSRECORD"}, {320, "2C"}, {2, "ASM_Data"}, {310, "11"},
    {0, "ACDSRECORD"}, {320, " +002C "}, {2, "ASM_Data"}, {310, "22"},
    // A later group 2 clears the marker; a bad handle text keeps the handle.
    {0, "ACDSRECORD"}, {320, "2B"}, {2, "ASM_Data"}, {2, "Other"}, {310, "33"},
    {0, "ACDSRECORD"}, {320, "2B"}, {320, "zz"}, {2, "ASM_Data"}, {310, "44"},
    // A line takes no ACIS data.
    {0, "ACDSRECORD"}, {320, "2D"}, {2, "ASM_Data"}, {310, "55"},
});

Bytes acis_bytes(const CadDocument& document, std::uint64_t handle) {
  const CadEntity* entity = document.entity(handle);
  if (entity == nullptr) return {0xEE};
  const ModelerGeometry* geometry = entity->get_if<Solid3D>();
  if (geometry == nullptr) geometry = entity->get_if<Region>();
  if (geometry == nullptr) return {};
  if (!geometry->acis.sab_data.empty()) {
    EXPECT_EQ(geometry->acis.version, 2);
    EXPECT_TRUE(geometry->acis.is_binary);
  }
  return geometry->acis.sab_data;
}

TEST(ReaderAcdsData, RecordsAttachToTheEntitiesReadBefore) {
  const std::string text = kSolids + kRecords + dxf_text({{0, "ENDSEC"}, {0, "EOF"}});
  CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(text, false));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  const CadDocument& document = outcome.value().document;
  EXPECT_EQ(acis_bytes(document, 0x2A), (Bytes{0x1F, 0x01, 0x02}));
  EXPECT_EQ(acis_bytes(document, 0x2C), (Bytes{0x22}));
  EXPECT_EQ(acis_bytes(document, 0x2B), (Bytes{0x44}));
  EXPECT_EQ(outcome.value().report.object_sections, 2u);
  EXPECT_TRUE(document.notifications.entries.empty());
}

TEST(ReaderAcdsData, SectionBeforeTheEntitiesOrCutShort) {
  // Read before the entities, the records find nobody.
  const std::string early = kRecords + dxf_text({{0, "ENDSEC"}}) + kSolids + dxf_text({{0, "EOF"}});
  CadResult<ReadOutcome> first = read_dxf_sections(request_for(early, false));
  ASSERT_TRUE(first.ok()) << first.error().message();
  EXPECT_EQ(acis_bytes(first.value().document, 0x2A), Bytes{});

  // The end of the stream inside the section still applies what was found.
  const std::string cut = kSolids + kRecords;
  CadResult<ReadOutcome> second = read_dxf_sections(request_for(cut, true));
  ASSERT_TRUE(second.ok()) << second.error().message();
  EXPECT_EQ(acis_bytes(second.value().document, 0x2A), (Bytes{0x1F, 0x01, 0x02}));
  EXPECT_EQ(acis_bytes(second.value().document, 0x2B), (Bytes{0x44}));
}

// SAB of a SAT model placed by the transform of identity rotation,
// translation (10, 0, 0) and scale 2.
Bytes placed_sab(const char* sat) {
  auto model = parse_sat(sat);
  EXPECT_TRUE(model.ok());
  if (!model.ok()) return {};
  add_acis_transform_record(model.value(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}, 2);
  return write_sab(model.value());
}

// The bytes as 310 groups of at most 254 hexadecimal digits.
std::vector<std::pair<int, std::string>> hex_groups(const Bytes& bytes) {
  std::vector<std::pair<int, std::string>> groups;
  std::string line;
  for (const std::uint8_t b : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", b);
    line += digits;
    if (line.size() == 254) groups.emplace_back(310, std::move(line)), line.clear();
  }
  if (!line.empty()) groups.emplace_back(310, line);
  return groups;
}

// A solid's reference point comes from its ACIS bytes: the centre of the
// model's points through the transform (the point (1, 2, 3) gives (12, 4, 6)),
// and only for a model without points the transform's translation (10, 0, 0).
TEST(ReaderAcdsData, ModelsGiveTheReferencePoints) {
  const char* kNoPoints =
      "700 0 1 0\n"
      "@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n"
      "1 9.9999999999999995e-007 1e-010\n"
      "body $-1 -1 $-1 $1 $-1 $-1 #\n"
      "lump $-1 -1 $-1 $-1 $-1 $0 #\n"
      "End-of-ACIS-data\n";
  std::vector<std::pair<int, std::string>> section = {
      {0, "SECTION"}, {2, "ACDSDATA"}, {70, "2"}, {0, "ACDSRECORD"}, {320, "2A"}, {2, "ASM_Data"}};
  for (const auto& group : hex_groups(placed_sab(testing::kSmallSatModel))) section.push_back(group);
  section.insert(section.end(), {{0, "ACDSRECORD"}, {320, "2B"}, {2, "ASM_Data"}});
  for (const auto& group : hex_groups(placed_sab(kNoPoints))) section.push_back(group);
  section.insert(section.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  std::string text = kSolids;
  for (const auto& [code, value] : section) text += std::to_string(code) + "\n" + value + "\n";
  CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(text, false));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  const CadDocument& document = outcome.value().document;
  const CadEntity* solid = document.entity(0x2A);
  const CadEntity* region = document.entity(0x2B);
  ASSERT_TRUE(solid && solid->get_if<Solid3D>());
  ASSERT_TRUE(region && region->get_if<Region>());
  EXPECT_EQ(solid->get_if<Solid3D>()->point, (Vector3{12, 4, 6}));
  EXPECT_EQ(region->get_if<Region>()->point, (Vector3{10, 0, 0}));
}

}  // namespace
}  // namespace kestrand
