// The built-in file browser's listing of a folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "window/frame_p.h"

namespace vorn::ui {
namespace {

std::vector<std::string> shown(const std::vector<BrowserEntry>& entries) {
  std::vector<std::string> out;
  for (const BrowserEntry& e : entries) out.push_back(e.shown);
  return out;
}

TEST(FileBrowser, ListsFoldersFirstThenTheFilesItsFilterLetsThrough) {
  const std::filesystem::path root =
      std::filesystem::path(testing::TempDir()) / ("vorn-browser-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "zone");
  std::filesystem::create_directories(root / "Archive.dwg");  // a folder is listed whatever its name
  for (const char* name : {"plan.DXF", "b.dwg", "a.dwt", "notes.txt", "sheet.pdf", "pens.ctb", "dxf"})
    std::ofstream(root / name) << "x";

  EXPECT_EQ(shown(list_browser_folder(root, FilePurpose::OpenDrawings, false)),
            (std::vector<std::string>{"Archive.dwg/", "zone/", "a.dwt", "b.dwg", "plan.DXF"}));
  EXPECT_EQ(shown(list_browser_folder(root, FilePurpose::OpenPlotStyle, false)),
            (std::vector<std::string>{"Archive.dwg/", "zone/", "pens.ctb"}));
  EXPECT_EQ(shown(list_browser_folder(root, FilePurpose::SavePdf, true)),
            (std::vector<std::string>{"Archive.dwg/", "zone/", "a.dwt", "b.dwg", "dxf", "notes.txt", "pens.ctb",
                                      "plan.DXF", "sheet.pdf"}));
  const std::vector<BrowserEntry> entries = list_browser_folder(root, FilePurpose::SavePdf, false);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].name, "sheet.pdf");
  EXPECT_FALSE(entries[2].folder);
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(entries[0].name, "Archive.dwg");

  // A folder that cannot be read lists nothing.
  EXPECT_TRUE(list_browser_folder(root / "missing", FilePurpose::OpenDrawings, true).empty());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vorn::ui
