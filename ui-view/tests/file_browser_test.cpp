// The built-in file browser: its listing of a folder, what confirming it
// gives, and its window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/frame_p.h"
#include "headless_imgui.h"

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
  // One chosen file is no choice of several: the name typed over it counts.
  BrowserChoice typed = confirmed_browser_choice(FilePurpose::OpenDrawings, root, {"a.dxf"}, "b.dxf");
  EXPECT_EQ(typed.files, (Paths{root / "b.dxf"}));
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

// One frame of the built-in browser in a toolkit context of its own; gives
// what it answered.
std::optional<std::pair<FilePurpose, std::vector<std::filesystem::path>>> browser_frame() {
  ImGui::NewFrame();
  auto answer = file_browser_frame(Language::English);
  ImGui::Render();
  return answer;
}

// The browser for saving is titled "PDF" and starts with the suggested name,
// in the working folder; ".." goes up one folder; confirming answers and closes
// it.
TEST(FileBrowser, SaveStartsWithTheSuggestedNameAndGoesUp) {
  test_support::create_headless_imgui_context(1280, 800);
  const std::filesystem::path here = std::filesystem::current_path();
  const std::string title = "PDF##viewer-file-browser";
  const auto press = [&](const char* id) {
    ImGuiWindow* browser = ImGui::FindWindowByName(title.c_str());
    ASSERT_NE(browser, nullptr);
    ImGui::ActivateItem(browser->GetID(id));
  };

  EXPECT_EQ(ask_for_files(FilePurpose::SavePdf, true, "plan-Model.pdf"), std::nullopt);
  ASSERT_TRUE(file_browser_open());
  EXPECT_FALSE(browser_frame());
  press("OK##browser-ok");
  auto answer = browser_frame();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->first, FilePurpose::SavePdf);
  EXPECT_EQ(answer->second, (std::vector<std::filesystem::path>{here / "plan-Model.pdf"}));
  EXPECT_FALSE(file_browser_open());

  ask_for_files(FilePurpose::SavePdf, true, "out.pdf");
  browser_frame();
  press("..##up");
  browser_frame();
  choose_in_file_browser("out.pdf");
  answer = browser_frame();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->second, (std::vector<std::filesystem::path>{here.parent_path() / "out.pdf"}));
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace vorn::ui
