#include "vorn/base/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace vorn {
namespace {

TEST(ReadAtMost, StopsOneBytePastTheLimitAndGivesTheOpenError) {
  const auto path = std::filesystem::temp_directory_path() / "vorn_read_at_most_test.bin";
  { std::ofstream(path, std::ios::binary) << std::string(100, 'x'); }
  std::vector<std::uint8_t> data;
  EXPECT_EQ(read_at_most(path, 10, data), 0);
  EXPECT_EQ(data.size(), 11u);
  data.clear();
  EXPECT_EQ(read_at_most(path, 1000, data), 0);
  EXPECT_EQ(data.size(), 100u);
  std::filesystem::remove(path);

  data.clear();
  EXPECT_EQ(read_at_most(path, 10, data), ENOENT);
  EXPECT_TRUE(data.empty());
  EXPECT_NE(os_error_text(ENOENT).find("(os error 2)"), std::string::npos);
}

}  // namespace
}  // namespace vorn
