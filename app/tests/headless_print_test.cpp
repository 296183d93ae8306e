// Printing a drawing to a plot file from the command line.
#include "headless_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "vorn/app/entry.h"
#include "vorn/base/utf8.h"
#include "vorn/io/open.h"

namespace vorn::app {
namespace {

namespace fs = std::filesystem;

// One line and one text of height 8. The page test searches the PDF for the word VORN-PLOT, so the
// two must be changed together.
const char* const kDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n30\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n31\n0\n"
    "0\nTEXT\n5\n31\n8\n0\n10\n10\n20\n20\n30\n0\n40\n8\n1\nVORN-PLOT\n"
    "0\nENDSEC\n0\nEOF\n";

// A fresh folder with the drawing in it, removed at the end of the test.
class HeadlessPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vorn_headless_print_" + std::to_string(::getpid()));
    // A run that was killed may have left a folder behind under a process id that is now in use
    // again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "drawing.dxf", std::ios::binary) << kDrawing;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Runs a shell command and returns its standard output. A tool that is not installed makes the
// shell exit with 127, so it ends in nullopt just like a tool that fails; callers use the first
// call to pdfinfo to decide whether to skip.
std::optional<std::string> tool_output(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return text;
}

// This test enters through run_main and so covers the parsing of the arguments too, while the
// other tests in the fixture call print_headless with a CommandLine built by hand.
TEST_F(HeadlessPrint, WritesThePdfAndTheSuccessLine) {
  const std::string drawing = (dir_ / "drawing.dxf").string();
  const std::string out = (dir_ / "out.pdf").string();
  // Only the first drawing named is printed; a second one, missing here, is not looked at.
  std::vector<std::string> args = {"vorn-viewer", "--print", out, drawing, (dir_ / "missing.dxf").string()};
  std::vector<char*> argv;
  // The pointers refer to the strings' own buffers, so args must not change or go away before
  // run_main returns.
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  const int status = run_main(static_cast<int>(argv.size()), argv.data());
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(printed, "printed " + drawing + " (current sheet) to " + out + "\n");
  ASSERT_TRUE(fs::exists(out));

  const auto info = tool_output("pdfinfo '" + out + "'");
  // The status, the success line and the existence of the file have been checked by now; only the
  // look inside the PDF is skipped.
  if (!info) GTEST_SKIP() << "pdfinfo is not installed";
  // The newline is part of the search text so that a count such as 1 cannot match the start of 10.
  EXPECT_NE(info->find("Pages:           1\n"), std::string::npos) << *info;
  const auto text = tool_output("pdftotext '" + out + "' -");
  ASSERT_TRUE(text.has_value());
  if (text->find("VORN-PLOT") == std::string::npos) {
    // Text drawn as strokes: the page still has to show ink.
    const auto image = tool_output("pdftoppm -gray -r 30 '" + out + "'");
    ASSERT_TRUE(image.has_value());
    std::size_t dark = 0;
    // The header of the gray image is ASCII text whose bytes are all below 128 and would count as
    // ink, so counting starts at byte 64, past that header.
    for (std::size_t i = 64; i < image->size(); ++i) dark += static_cast<unsigned char>((*image)[i]) < 128;
    EXPECT_GT(dark, 10u);
  }
}

// File names are bytes: one that is not UTF-8 is shown with U+FFFD in its
// place, so the success line stays readable text.
TEST_F(HeadlessPrint, SuccessLineShowsNonUtf8NamesRepaired) {
  CommandLine cl;
  // In UTF-8 the byte E9 must be followed by continuation bytes and here a dot follows; FF, used
  // in the output name, is never valid. Each becomes one U+FFFD in the printed line.
  cl.files = {dir_ / "caf\xE9.dxf"};
  fs::copy_file(dir_ / "drawing.dxf", cl.files[0]);
  cl.print_output = dir_ / "out\xFF.pdf";
  ::testing::internal::CaptureStdout();
  auto result = print_headless(cl);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(utf8_is_valid(printed)) << printed;
  const std::string folder = dir_.string();
  EXPECT_EQ(printed, "printed " + folder + "/caf\uFFFD.dxf (current sheet) to " + folder + "/out\uFFFD.pdf\n");
  // Only the printed line is repaired: the file on disk carries the original bytes in its name.
  EXPECT_TRUE(fs::exists(*cl.print_output));
}

// All cases share one output path. That works because none of them may create it, and the check
// after each case would show the one that did.
TEST_F(HeadlessPrint, FailuresLeaveNoOutput) {
  const fs::path drawing = dir_ / "drawing.dxf";
  const fs::path out = dir_ / "out.pdf";
  std::ofstream(dir_ / "empty.pc3") << "";
  struct Case {
    const char* what;
    CommandLine cl;
    std::string message;
  };
  // Builds a command line that would print normally, so each case below differs from a working one
  // only in the fields it sets itself.
  auto line = [&](fs::path file) {
    CommandLine cl;
    cl.files = {std::move(file)};
    cl.print_output = out;
    return cl;
  };
  Case overwrite{"overwrite", line(drawing), "the print output would overwrite the drawing; choose another file"};
  overwrite.cl.print_output = drawing;
  Case style{"style", line(drawing), "cannot read `" + (dir_ / "none.ctb").string() + "`: "};
  style.cl.plot_style_file = dir_ / "none.ctb";
  Case pc3{"pc3", line(drawing), "not a CTB, STB or PC3 file"};
  pc3.cl.pc3_file = dir_ / "empty.pc3";
  // A sound container whose text names no paper, with no warning on the way.
  {
    std::string blank = "PIAFILEVERSION_";
    // Padding brings the header to 48 bytes, so the 12 bytes of numbers start at offset 48 and the
    // body at offset 60.
    blank.resize(48, ' ');
    const unsigned char numbers[] = {0x7A, 0x02, 0x3C, 0x10, 0, 0, 0, 0, 11, 0, 0, 0};  // Adler-32, text, body
    const unsigned char body[] = {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01};
    blank.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    blank.append(reinterpret_cast<const char*>(body), sizeof body);
    std::ofstream(dir_ / "blank.pc3", std::ios::binary) << blank;
  }
  Case papers{"pc3 without papers", line(drawing), "the .pc3 file has no readable paper sizes"};
  papers.cl.pc3_file = dir_ / "blank.pc3";
  // The plot-style table is loaded before the .pc3 file: with both unreadable, its failure is the one told.
  Case both{"style and pc3", line(drawing), "cannot read `" + (dir_ / "none.ctb").string() + "`: "};
  both.cl.plot_style_file = dir_ / "none.ctb";
  both.cl.pc3_file = dir_ / "empty.pc3";
  const Case cases[] = {
      {"missing drawing", line(dir_ / "nope.dxf"), (dir_ / "nope.dxf").string() + ": No such file or directory"},
      overwrite, style, pc3, papers, both};
  for (const Case& c : cases) {
    auto result = print_headless(c.cl);
    ASSERT_FALSE(result.ok()) << c.what;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It leaves the end of the message open, such as the system's reason after "cannot
    // read".
    EXPECT_EQ(result.error().rfind(c.message, 0), 0u) << c.what << ": " << result.error();
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

TEST_F(HeadlessPrint, LoadingFailuresComeBeforeTheOverwriteGuard) {
  // The drawing, then the plot-style file, then the plot with its guard: an
  // output onto the drawing is refused only once the files before it loaded.
  const fs::path drawing = dir_ / "drawing.dxf";
  const fs::path missing = dir_ / "nope.dxf";
  // A hard link is a second name for the same data: writing to drawing.png would destroy
  // drawing.dxf although the two paths differ.
  fs::create_hard_link(drawing, dir_ / "drawing.png");
  struct Case {
    const char* what;
    fs::path file, output;
    std::optional<fs::path> style;
    std::string message;
  };
  const Case cases[] = {
      {"missing drawing onto itself", missing, missing, std::nullopt, missing.string() + ": No such file"},
      {"missing plot style", drawing, drawing, dir_ / "none.ctb", "cannot read `" + (dir_ / "none.ctb").string()},
      {"missing plot style, PNG", drawing, dir_ / "drawing.png", dir_ / "none.ctb",
       "cannot read `" + (dir_ / "none.ctb").string()},
      {"onto itself", drawing, drawing, std::nullopt, "the print output would overwrite the drawing"},
  };
  for (const Case& c : cases) {
    CommandLine cl;
    cl.files = {c.file};
    cl.print_output = c.output;
    // For the cases without a style this assigns nullopt, which leaves the option as if it had not
    // been given.
    cl.plot_style_file = c.style;
    auto result = print_headless(cl);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error().rfind(c.message, 0), 0u) << c.what << ": " << result.error();
  }
  // After all the refused plots the drawing must still hold exactly the bytes SetUp wrote, since
  // several cases aimed their output at it.
  std::ifstream in(drawing, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), kDrawing);
}

// The expected page count is not written down as a number. The test imports the same bytes itself
// and asks for one page per layout, so it stays right if the importer adds layouts of its own.
TEST_F(HeadlessPrint, AllSheetsGiveEveryLayout) {
  CommandLine cl;
  cl.files = {dir_ / "drawing.dxf"};
  cl.print_output = dir_ / "all.pdf";
  cl.print_target = PrintTarget::All;
  ::testing::internal::CaptureStdout();
  auto result = print_headless(cl);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_NE(printed.find("(all sheets)"), std::string::npos);
  ASSERT_TRUE(fs::exists(dir_ / "all.pdf"));
  std::ifstream in(dir_ / "drawing.dxf", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The span only points into bytes, which therefore has to stay alive during the import.
  auto drawing = io::import_dxf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(drawing.ok());
  const auto info = tool_output("pdfinfo '" + (dir_ / "all.pdf").string() + "'");
  if (!info) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_NE(info->find("Pages:           " + std::to_string(drawing->layouts.size()) + "\n"), std::string::npos)
      << *info;
}

std::string file_head(const fs::path& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string head(n, '\0');
  in.read(head.data(), static_cast<std::streamsize>(n));
  // Cuts the result to what was really read: a file of 3 bytes gives 3 characters and a missing
  // one gives an empty string, so no padding zeros reach the comparison.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

// The extension does not select a format. Names in upper case, with an image ending or with none
// at all must each yield a PDF under exactly the name given.
TEST_F(HeadlessPrint, EveryOutputNameGetsAPdfUnderThatName) {
  struct Case {
    const char* name;
    PrintTarget target;
  };
  const Case cases[] = {{"out.png", PrintTarget::Current}, {"OUT.SVG", PrintTarget::Current},
                        {"out.eps", PrintTarget::Model},   {"out", PrintTarget::Model},
                        {"out.txt", PrintTarget::Current}, {"sheets.svg", PrintTarget::All}};
  for (const Case& c : cases) {
    CommandLine cl;
    cl.files = {dir_ / "drawing.dxf"};
    cl.print_output = dir_ / c.name;
    cl.print_target = c.target;
    ::testing::internal::CaptureStdout();
    auto result = print_headless(cl);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
    // The comparison stops at the opening bracket because the sheet label after it depends on the
    // target of the case.
    EXPECT_EQ(printed.rfind("printed " + cl.files[0].string() + " (", 0), 0u) << printed;
    EXPECT_EQ(file_head(*cl.print_output, 5), "%PDF-") << c.name;
  }
  // The overwrite guard holds whatever the output's extension.
  CommandLine over;
  over.files = {dir_ / "drawing.dxf"};
  over.print_output = dir_ / "drawing.dxf.png";
  // The output has another name and another extension but is the same file as the drawing, so
  // comparing paths would not be enough to refuse it.
  fs::create_hard_link(dir_ / "drawing.dxf", *over.print_output);
  auto result = print_headless(over);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "the print output would overwrite the drawing; choose another file");
}

}  // namespace
}  // namespace vorn::app
