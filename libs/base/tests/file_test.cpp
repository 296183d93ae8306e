#include "vorn/base/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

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

// A mapped file reads as the file, refuses what read_file_bounded refuses with
// the same sentence, and reads the same bytes after giving pages back.
TEST(MappedFile, ReadsTheFileAndRereadsGivenBackPages) {
  const auto path = std::filesystem::temp_directory_path() / ("vorn_mapped_file_" + std::to_string(::getpid()) + ".bin");
  std::string content;
  for (int i = 0; i < 100000; ++i) content += std::to_string(i) + '\n';
  { std::ofstream(path, std::ios::binary) << content; }
  auto file = MappedFile::open(path, 1u << 20);
  ASSERT_TRUE(file.ok()) << file.error().message;
  EXPECT_EQ(file->bytes(), content);
  file->release_before(content.size() / 2, 4096);
  EXPECT_GT(file->released_before(), 0u);
  EXPECT_LE(file->released_before(), content.size() / 2);
  EXPECT_EQ(file->bytes(), content);
  // Moving the mapping keeps the bytes where they are.
  const char* at = file->bytes().data();
  MappedFile moved = std::move(file).value();
  EXPECT_EQ(moved.bytes().data(), at);
  EXPECT_EQ(moved.bytes(), content);

  auto small = MappedFile::open(path, 10);
  auto small_read = read_file_bounded(path, 10);
  ASSERT_FALSE(small.ok());
  ASSERT_FALSE(small_read.ok());
  EXPECT_EQ(small.error().message, small_read.error().message);
  std::filesystem::remove(path);
  auto missing = MappedFile::open(path, 10);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, read_file_bounded(path, 10).error().message);
  auto directory = MappedFile::open(std::filesystem::temp_directory_path(), 10);
  ASSERT_FALSE(directory.ok());
  EXPECT_NE(directory.error().message.find("is not a regular file"), std::string::npos);

  { std::ofstream(path, std::ios::binary); }
  auto empty = MappedFile::open(path, 10);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->bytes().empty());
  empty->release_before(100, 1);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vorn
