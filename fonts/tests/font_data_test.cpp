// Loading font files into the catalogue's byte cache, within its size limits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "catalogue_p.h"

namespace vorn::fonts::detail {
namespace {

TEST(FontData, LoadsKnownFilesWithinTheSizeLimits) {
  const auto dir = std::filesystem::temp_directory_path() / ("vorn_font_data_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "small.ttf") << "0123456789";
  std::filesystem::create_symlink(dir / "small.ttf", dir / "link.ttf");
  // Sparse files: only the size matters.
  std::ofstream(dir / "limit.ttf").close();
  std::filesystem::resize_file(dir / "limit.ttf", 100663296);
  std::ofstream(dir / "over.ttf").close();
  std::filesystem::resize_file(dir / "over.ttf", 100663297);

  FontCatalogue catalogue;
  catalogue.sources = {{"small", dir / "small.ttf"},
                       {"link", dir / "link.ttf"},
                       {"limit", dir / "limit.ttf"},
                       {"over", dir / "over.ttf"},
                       {"gone", dir / "gone.ttf"}};
  struct Case {
    const char* name;
    std::optional<std::size_t> size;
  };
  const Case cases[] = {{"small", 10},         {"link", 10},           {"limit", 100663296},
                        {"over", std::nullopt}, {"gone", std::nullopt}, {"unknown", std::nullopt}};
  for (const Case& c : cases) {
    const auto data = load_font_data(catalogue, c.name);
    EXPECT_EQ(data ? std::optional<std::size_t>((*data)->size()) : std::nullopt, c.size) << c.name;
    EXPECT_EQ(catalogue.font_data.contains(c.name), c.size.has_value()) << c.name;
  }
  EXPECT_EQ(catalogue.font_data_bytes, 10u + 10u + 100663296u);
  // The same name gives the same bytes; nothing failed was remembered.
  EXPECT_EQ(*load_font_data(catalogue, "small"), catalogue.font_data.at("small"));

  // Past 268,435,455 cached bytes only files already loaded are returned.
  FontCatalogue full;
  full.sources = catalogue.sources;
  full.font_data_bytes = 268435455;
  EXPECT_TRUE(load_font_data(full, "small").has_value());  // at the limit a file is still taken
  EXPECT_EQ(full.font_data_bytes, 268435465u);
  EXPECT_TRUE(load_font_data(full, "small").has_value());
  EXPECT_FALSE(load_font_data(full, "link").has_value());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorn::fonts::detail
