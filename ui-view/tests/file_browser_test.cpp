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

// Confirming the browser: several files chosen for opening open together, in
// the browser's folder; otherwise the typed name opens, relative to the folder
// unless absolute, and a name that is a folder is entered instead.
TEST(FileBrowser, ConfirmedChoiceOpensTheChosenFilesOrEntersAFolder) {
  const std::filesystem::path root =
      std::filesystem::path(testing::TempDir()) / ("vorn-choice-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "sub");
  using Paths = std::vector<std::filesystem::path>;

  BrowserChoice many = confirmed_browser_choice(FilePurpose::OpenDrawings, root, {"b.dwg", "a.dxf"}, "");
  EXPECT_EQ(many.files, (Paths{root / "a.dxf", root / "b.dwg"}));
  EXPECT_FALSE(many.folder);

  // Several chosen files count only for opening drawings: saving takes the name.
  BrowserChoice save = confirmed_browser_choice(FilePurpose::SavePdf, root, {"b.pdf", "a.pdf"}, "out.pdf");
  EXPECT_EQ(save.files, (Paths{root / "out.pdf"}));

  BrowserChoice one = confirmed_browser_choice(FilePurpose::OpenDrawings, root, {"a.dxf"}, "a.dxf");
  EXPECT_EQ(one.files, (Paths{root / "a.dxf"}));
  BrowserChoice absolute = confirmed_browser_choice(FilePurpose::OpenDrawings, root, {}, "/elsewhere/c.dwg");
  EXPECT_EQ(absolute.files, (Paths{"/elsewhere/c.dwg"}));

  BrowserChoice folder = confirmed_browser_choice(FilePurpose::OpenDrawings, root, {}, "sub/../sub");
  EXPECT_TRUE(folder.files.empty());
  EXPECT_EQ(folder.folder, std::optional<std::filesystem::path>((root / "sub").lexically_normal()));

  BrowserChoice nothing = confirmed_browser_choice(FilePurpose::OpenDrawings, root, {}, "");
  EXPECT_TRUE(nothing.files.empty());
  EXPECT_FALSE(nothing.folder);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vorn::ui
