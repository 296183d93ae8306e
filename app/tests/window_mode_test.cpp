// The window mode hands the window every choice of the command line.
#include "window_mode.h"

#include <gtest/gtest.h>

namespace vorn::app {
namespace {

// Three command lines are converted: one with its choices filled in, an empty one, and one for all
// sheets. Only the returned WindowRun is inspected; the test itself runs no window.
TEST(WindowMode, TheWindowGetsTheCommandLinesChoices) {
  CommandLine cl;
  cl.files = {"a.dxf", "b.dwg"};
  cl.find_text = "VALVE";
  cl.open_print_dialog = true;
  cl.print_target = PrintTarget::Model;
  cl.printer_name = "Office";
  cl.plot_style_file = "mono.ctb";
  cl.pc3_file = "papers.pc3";
  const ui::WindowRun run = window_run_for(cl);
  EXPECT_EQ(run.files, cl.files);
  EXPECT_EQ(run.find_text, "VALVE");
  EXPECT_TRUE(run.open_print_dialog);
  // The target crosses from one enum type to another, so every value used is checked by name:
  // Model here, Current from the empty command line and All at the end.
  EXPECT_EQ(run.print_target, ui::PrintTarget::Model);
  EXPECT_EQ(run.printer_name, "Office");
  EXPECT_EQ(run.plot_style_file, std::filesystem::path("mono.ctb"));
  EXPECT_EQ(run.pc3_file, std::filesystem::path("papers.pc3"));
  // The program's window runs until it is closed, with the desktop's dialogs.
  EXPECT_EQ(run.frame_limit, 0u);
  EXPECT_FALSE(run.builtin_file_dialog);
  EXPECT_FALSE(run.script);
  EXPECT_FALSE(run.probe);

  // Choices that were not made must arrive as unset optionals and not as empty strings or paths,
  // which would look like a choice.
  const ui::WindowRun plain = window_run_for(CommandLine{});
  EXPECT_TRUE(plain.files.empty());
  EXPECT_FALSE(plain.find_text.has_value());
  EXPECT_FALSE(plain.open_print_dialog);
  EXPECT_EQ(plain.print_target, ui::PrintTarget::Current);
  EXPECT_FALSE(plain.printer_name.has_value());
  EXPECT_FALSE(plain.plot_style_file.has_value());
  EXPECT_FALSE(plain.pc3_file.has_value());

  CommandLine all;
  all.print_target = PrintTarget::All;
  EXPECT_EQ(window_run_for(all).print_target, ui::PrintTarget::All);
}

}  // namespace
}  // namespace vorn::app
