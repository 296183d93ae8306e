/*
 * Checks that VORN_TRY passes a failed Result up to the caller, and that read_file_bounded gives
 * either the file's bytes or an error naming the path. The file cases build their own directory
 * under the system's temporary one and remove it at the end.
 */
#include "vorn/base/result.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vorn/base/file.h"

namespace vorn {
namespace {

Result<int> half(int v) {
  if (v % 2 != 0) return make_error("Odd.");
  return v / 2;
}

Result<int> quarter(int v) {
  int h = VORN_TRY(half(v));
  return VORN_TRY(half(h));
}

TEST(Result, TryPropagatesTheFirstError) {
  EXPECT_EQ(quarter(8).value(), 2);
  // 6 halves to 3, which the second call refuses, so the error leaves through the VORN_TRY inside
  // the return expression.
  auto r = quarter(6);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "Odd.");
}

TEST(ReadFileBounded, ReadsSmallFilesAndRefusesLargeOrMissingOnes) {
  auto dir = std::filesystem::temp_directory_path() / "vorn_base_file_test";
  std::filesystem::create_directories(dir);
  auto path = dir / "five.txt";
  { std::ofstream(path) << "12345"; }

  // The limit is inclusive: five bytes pass with a limit of 5 and fail with 4.
  EXPECT_EQ(read_file_bounded(path, 5).value(), "12345");
  const auto large = read_file_bounded(path, 4);
  ASSERT_FALSE(large.ok());
  EXPECT_EQ(large.error().message, path.string() + " is too large (5 bytes; the limit is 4 bytes).");
  const auto missing = read_file_bounded(dir / "missing.txt", 100);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "Cannot open " + (dir / "missing.txt").string() + ": No such file or directory.");
  const auto directory = read_file_bounded(dir, 100);  // a directory is not a regular file
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().message, dir.string() + " is not a regular file.");
  auto empty = dir / "empty.txt";
  { std::ofstream(empty) << ""; }
  EXPECT_EQ(read_file_bounded(empty, 0).value(), "");
  std::filesystem::remove_all(dir);
}

// A file that holds fewer bytes than its size says (one that shrank while being
// read, or a kernel attribute file) reads as the bytes it has.
TEST(ReadFileBounded, AFileShorterThanItsSizeReadsAsItsBytes) {
  const std::filesystem::path path = "/sys/devices/system/cpu/online";
  std::error_code error;
  // The error_code overloads do not throw, so a system without this path skips the test.
  if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) <= 64)
    GTEST_SKIP() << "no kernel attribute file at " << path;
  std::string expected;
  { std::ifstream(path) >> expected; }
  const auto got = read_file_bounded(path, 1 << 20);
  ASSERT_TRUE(got.ok()) << got.error().message;
  // Extraction with >> stops at whitespace and drops the final newline, which the bounded read
  // keeps.
  EXPECT_EQ(got.value(), expected + "\n");
}

}  // namespace
}  // namespace vorn
