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
  // Limits past one read of the buffer: a longer file still shows the one byte
  // past the limit, a file of exactly the limit shows none.
  struct Case {
    std::size_t file_size;
    std::uint64_t limit;
    std::size_t read;
  };
  const Case cases[] = {{70000, 65536, 65537}, {65536, 65536, 65536}, {200000, 131072, 131073}, {131073, 131072, 131073}};
  for (const Case& c : cases) {
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(c.file_size, 'y'); }
    data.clear();
    EXPECT_EQ(read_at_most(path, c.limit, data), 0) << c.file_size;
    EXPECT_EQ(data.size(), c.read) << c.file_size << " bytes, limit " << c.limit;
  }
  std::filesystem::remove(path);

  data.clear();
  EXPECT_EQ(read_at_most(path, 10, data), ENOENT);
  EXPECT_TRUE(data.empty());
  EXPECT_NE(os_error_text(ENOENT).find("(os error 2)"), std::string::npos);
}

}  // namespace
}  // namespace vorn
