// The preview image of a DWG file's preview section and the merging of read
// notices.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "io/dwg/preview.h"

namespace kestrand {
namespace {

constexpr std::uint8_t kPreviewTestSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                   0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

struct PreviewEntry {
  std::uint8_t code;
  std::uint32_t start;
  std::uint32_t size;
};

// A preview section at file offset `base`: sentinel, size word, the entries,
// then the bytes 0, 1, 2, ... up to `payload` bytes.
std::vector<std::uint8_t> preview_section(const std::vector<PreviewEntry>& entries, std::uint8_t count,
                                          std::size_t payload) {
  std::vector<std::uint8_t> out(kPreviewTestSentinel, kPreviewTestSentinel + 16);
  out.resize(20, 0);
  out.push_back(count);
  for (const PreviewEntry& entry : entries) {
    out.push_back(entry.code);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(entry.start >> (8 * i)));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(entry.size >> (8 * i)));
  }
  for (std::size_t i = 0; i < payload; ++i) out.push_back(static_cast<std::uint8_t>(i));
  return out;
}

TEST(PreviewImage, TheFirstImageEntryWins) {
  const std::uint64_t base = 1000;
  // Header entry, WMF at section offset 60 (4 bytes), PNG at 70.
  const auto data = preview_section({{1, 1000, 5}, {3, 1060, 4}, {6, 1070, 2}}, 3, 80);
  const auto image = read_preview_image(data, base);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->kind, 1);
  EXPECT_EQ(image->bytes, (std::vector<std::uint8_t>{12, 13, 14, 15}));  // section offset 60 is payload byte 12
}

TEST(PreviewImage, EntriesThatDoNotQualify) {
  // An empty or oversized entry is passed over.
  const auto skipped = read_preview_image(preview_section({{2, 1000, 0}, {2, 1000, 999}, {6, 1050, 1}}, 3, 40), 1000);
  ASSERT_TRUE(skipped.has_value());
  EXPECT_EQ(skipped->kind, 2);
  EXPECT_EQ(skipped->bytes, (std::vector<std::uint8_t>{2}));
  // A start before the section ends the search, even with a good entry after it.
  EXPECT_FALSE(read_preview_image(preview_section({{2, 10, 4}, {6, 1050, 1}}, 2, 40), 1000).has_value());
  // A count larger than the entries that fit reads only those.
  EXPECT_FALSE(read_preview_image(preview_section({{3, 1030, 4}}, 200, 0), 1000).has_value());
  EXPECT_FALSE(read_preview_image(preview_section({}, 0, 40), 1000).has_value());
  auto broken = preview_section({{3, 1030, 4}}, 1, 40);
  broken[3] ^= 1;
  EXPECT_FALSE(read_preview_image(broken, 1000).has_value());
}

TEST(PreviewImage, NoticesMergeWithSaturatedCounts) {
  NotificationList target;
  target.dropped_notifications = 5;
  NotificationList source;
  push_notification(source, 2, "first");
  source.dropped_notifications = UINT64_MAX;
  source.dropped_errors = 3;
  push_diagnostics(target, source);
  ASSERT_EQ(target.entries.size(), 1u);
  EXPECT_EQ(target.entries[0].message, "first");
  EXPECT_EQ(target.dropped_notifications, UINT64_MAX);
  EXPECT_EQ(target.dropped_errors, 3u);
  EXPECT_TRUE(source.entries.empty());
  EXPECT_EQ(source.dropped_notifications, 0u);
}

}  // namespace
}  // namespace kestrand
