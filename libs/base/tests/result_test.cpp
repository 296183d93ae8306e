#include "vorn/base/result.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  auto r = quarter(6);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "Odd.");
}

TEST(ReadFileBounded, ReadsSmallFilesAndRefusesLargeOrMissingOnes) {
  auto dir = std::filesystem::temp_directory_path() / "vorn_base_file_test";
  std::filesystem::create_directories(dir);
  auto path = dir / "five.txt";
  { std::ofstream(path) << "12345"; }

  EXPECT_EQ(read_file_bounded(path, 5).value(), "12345");
  EXPECT_FALSE(read_file_bounded(path, 4).ok());
  EXPECT_FALSE(read_file_bounded(dir / "missing.txt", 100).ok());
  EXPECT_FALSE(read_file_bounded(dir, 100).ok());  // a directory is not a regular file
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorn
