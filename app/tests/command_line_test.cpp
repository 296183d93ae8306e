/*
 * Checks the parser through its public functions, without starting the program or opening a file.
 * Two helpers unpack the outcome: one gives the finished record, the other the message line of an
 * error. Most tests are tables of argument lists with the expected result, so a new rule usually
 * means a new row. The last test feeds parsed records to needs_window, which ties the options to
 * the choice of window or headless run.
 */
#include "vorn/app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace vorn::app {
namespace {

using Args = std::vector<std::string>;

CommandLine parsed(const Args& args) {
  auto outcome = parse_command_line(args);
  auto* cl = std::get_if<CommandLine>(&outcome);
  // EXPECT is used because ASSERT macros return without a value and so cannot stand in a function
  // that returns a record.
  EXPECT_NE(cl, nullptr) << "expected a complete command line";
  // On any other outcome a default record is returned, so the caller's checks go on and report
  // failures instead of reading through a null pointer.
  return cl ? *cl : CommandLine{};
}

// The first line of an error text (the message).
std::string error_message(const Args& args) {
  auto outcome = parse_command_line(args);
  auto* err = std::get_if<CommandLineError>(&outcome);
  // The placeholder matches no expected message, so a command line that parses by mistake shows up
  // as a plain mismatch.
  if (!err) return "<no error>";
  return err->text.substr(0, err->text.find('\n'));
}

TEST(CommandLine, ErrorTextIsMessageBlankLineUsageAndOneMoreLineFeed) {
  auto outcome = parse_command_line({"--bogus"});
  // std::get throws if the outcome is not an error, which fails the test.
  auto& err = std::get<CommandLineError>(outcome);
  EXPECT_EQ(err.text, "unknown option `--bogus`\n\n" + std::string(usage_text()) + "\n");
}

TEST(CommandLine, UsageTextIsExact) {
  const std::string_view u = usage_text();
  EXPECT_TRUE(
      u.starts_with("usage: vorn-viewer [options] [files\xE2\x80\xA6]\n\nOpen DWG, DXF and DWT drawings"));
  EXPECT_NE(u.find("\n  --print OUT.pdf        plot the drawing to OUT.pdf and exit (no window)\n"),
            std::string_view::npos);
  EXPECT_NE(
      u.find("\n  --print-target WHICH   what --print plots: current (default), all (every layout sheet in\n"
             "                         tab order, one PDF) or model\n"),
      std::string_view::npos);
  // The dialog opens on the current drawing after start-up: the last one named that opened.
  EXPECT_NE(u.find("\n  --print-dialog         open the Print dialog on the last drawing at startup (acceptance)\n"),
            std::string_view::npos);
  // Together with the line count below, this catches a line added after the version option or a
  // lost final line feed.
  EXPECT_TRUE(u.ends_with("  -V, --version          print the version and exit\n"));
  // 19 lines, each ending with a line feed.
  EXPECT_EQ(std::count(u.begin(), u.end(), '\n'), 19);
}

TEST(CommandLine, Errors) {
  struct Case {
    Args args;
    std::string message;
  };
  // The rows fix several choices: an option is not split at "=", "--" does not end the options,
  // and "-x" before "--help" is an error because it is read first. "-3" is taken as the value of
  // --print-copies and then refused as a number, not reported as an unknown option. 4294967296 is
  // one more than 32 bits can hold.
  const Case cases[] = {
      {{"--print=out.pdf", "a.dxf"}, "unknown option `--print=out.pdf`"},
      {{"--"}, "unknown option `--`"},
      {{"-x", "--help"}, "unknown option `-x`"},
      {{"a.dxf", "--dwg-worker"}, "unknown option `--dwg-worker`"},
      {{"--find"}, "--find needs a text"},
      {{"--print"}, "--print needs an output file"},
      {{"--print-target"}, "--print-target needs current, all or model"},
      {{"--print-target", "Sheet"}, "--print-target: unknown target `sheet` (current, all, model)"},
      {{"--print-target", "cur"}, "--print-target: unknown target `cur` (current, all, model)"},
      {{"--print-printer"}, "--print-printer needs a printer name"},
      {{"--print-copies"}, "--print-copies needs a number"},
      {{"--print-copies", "-3"}, "--print-copies: `-3` is not a number"},
      {{"--print-copies", "7x"}, "--print-copies: `7x` is not a number"},
      {{"--print-copies", ""}, "--print-copies: `` is not a number"},
      {{"--print-copies", "+"}, "--print-copies: `+` is not a number"},
      {{"--print-copies", "4294967296"}, "--print-copies: `4294967296` is not a number"},
      {{"--plot-style"}, "--plot-style needs a file"},
      {{"--pc3"}, "--pc3 needs a file"},
      {{"--print", "o.pdf", "--print-printer", "P", "a.dxf"},
       "--print and --print-printer are different destinations; use one"},
      // The two destinations are checked before the missing drawing.
      {{"--print", "o.pdf", "--print-printer", "P"}, "--print and --print-printer are different destinations; use one"},
      {{"--print", "o.pdf"}, "plotting needs a drawing"},
      {{"--print-printer", "default"}, "plotting needs a drawing"},
      {{"--list-printers", "--print", "o.pdf"}, "plotting needs a drawing"},
  };
  for (const auto& c : cases) {
    // The label reads args[0], so each row needs at least one argument.
    EXPECT_EQ(error_message(c.args), c.message) << "args[0]=" << c.args[0];
  }
}

TEST(CommandLine, HelpAndVersionActWhenRead) {
  // "--bogus" would be an error, but the parser has already returned at "--help".
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse_command_line({"--help", "--bogus"})));
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse_command_line({"a.dxf", "-h"})));
  // "--print" has no value here, which goes unnoticed because the version option ends parsing
  // first.
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(parse_command_line({"-V", "--print"})));
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(parse_command_line({"--version"})));
}

TEST(CommandLine, CopiesAreLimitedToOneTo999) {
  struct Case {
    std::string value;
    std::uint32_t copies;
  };
  // 4294967295 is the largest value the parser accepts, and it is then limited to 999. "007" shows
  // that leading zeros are read as decimal.
  const Case cases[] = {{"+7", 7},           {"0", 1},  {"1", 1}, {"998", 998}, {"999", 999}, {"1000", 999},
                        {"4294967295", 999}, {"007", 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(parsed({"--print-copies", c.value}).copies, c.copies) << c.value;
  }
}

TEST(CommandLine, ValuesFilesAndRepeats) {
  // "--find" takes "--print" as its text, so the later "--print 1.pdf" is the first real one, and
  // "2.pdf" then replaces it. "-mono.ctb" is likewise a value despite its dash.
  auto cl = parsed({"-", "", "--find", "--print", "--print-target", "ALL", "a.dxf", "--print", "1.pdf",
                    "--print", "2.pdf", "b.dxf", "--print-grayscale", "--print-grayscale", "--plot-style",
                    "-mono.ctb", "--pc3", "x.pc3", "--print-dialog"});
  // The four files are "-", the empty argument and the two drawings; ASSERT stops the test here,
  // before the indexing below could run past the end.
  ASSERT_EQ(cl.files.size(), 4u);
  EXPECT_EQ(cl.files[0], "-");
  EXPECT_EQ(cl.files[1], "");
  EXPECT_EQ(cl.files[2], "a.dxf");
  EXPECT_EQ(cl.files[3], "b.dxf");
  EXPECT_EQ(cl.find_text, "--print");
  EXPECT_EQ(cl.print_output, std::filesystem::path("2.pdf"));
  EXPECT_EQ(cl.print_target, PrintTarget::All);
  EXPECT_TRUE(cl.grayscale);
  EXPECT_EQ(cl.plot_style_file, std::filesystem::path("-mono.ctb"));
  EXPECT_EQ(cl.pc3_file, std::filesystem::path("x.pc3"));
  EXPECT_TRUE(cl.open_print_dialog);
  EXPECT_FALSE(cl.printer_listing);
  EXPECT_FALSE(cl.printer_name.has_value());
}

// An empty list is valid and leaves every field at its default; the check for a missing drawing
// applies just when a plot destination is set.
TEST(CommandLine, NoArgumentsGiveAnEmptyCommandLine) {
  auto cl = parsed({});
  EXPECT_TRUE(cl.files.empty());
  EXPECT_FALSE(cl.find_text.has_value());
  EXPECT_FALSE(cl.print_output.has_value());
  EXPECT_EQ(cl.print_target, PrintTarget::Current);
  EXPECT_FALSE(cl.printer_name.has_value());
  EXPECT_EQ(cl.copies, 1u);
  EXPECT_FALSE(cl.grayscale);
  EXPECT_FALSE(cl.plot_style_file.has_value());
  EXPECT_FALSE(cl.pc3_file.has_value());
  EXPECT_FALSE(cl.printer_listing);
  EXPECT_FALSE(cl.open_print_dialog);
}

TEST(CommandLine, PrintTargetWordsInAnyCase) {
  const struct {
    const char* word;
    PrintTarget target;
  } cases[] = {{"model", PrintTarget::Model}, {"Model", PrintTarget::Model}, {"all", PrintTarget::All},
               {"current", PrintTarget::Current}, {"CURRENT", PrintTarget::Current}};
  for (const auto& c : cases) {
    // The word replaces an earlier one.
    EXPECT_EQ(parsed({"--print-target", "all", "--print-target", c.word}).print_target, c.target) << c.word;
    // Starting from two different targets proves that the word is stored: "all" after "all" would
    // pass even if it were ignored, but "all" after "model" would not.
    EXPECT_EQ(parsed({"--print-target", "model", "--print-target", c.word}).print_target, c.target) << c.word;
  }
  // The values the window and the print job read.
  EXPECT_EQ(static_cast<int>(PrintTarget::Current), 0);
  // headless_print.cpp and modes.cpp cast this enumeration straight to the one in ui, so
  // renumbering it would plot the wrong target without a compile error.
  EXPECT_EQ(static_cast<int>(PrintTarget::All), 1);
  EXPECT_EQ(static_cast<int>(PrintTarget::Model), 2);
}

TEST(CommandLine, PathsKeepRawBytesWhileTextsAreDecoded) {
  // The byte E9 followed by "." is not valid UTF-8, so repairing the name would change it.
  const std::string bad = "caf\xE9.dxf";  // Latin-1, not UTF-8
  auto cl = parsed({bad, "--find", "x\xFFy"});
  ASSERT_EQ(cl.files.size(), 1u);
  EXPECT_EQ(cl.files[0].native(), bad);
  // The bad byte FF becomes U+FFFD, the bytes EF BF BD, and the letters around it stay.
  EXPECT_EQ(cl.find_text, "x\xEF\xBF\xBDy");
  // An unknown option is repaired before it is quoted in the message.
  EXPECT_EQ(error_message({"-\xFF"}), "unknown option `-\xEF\xBF\xBD`");

  // The output, the plot-style table and the .pc3 file are paths too; the
  // printer name is a text.
  auto printing = parsed({bad, "--print", "\xE9.pdf", "--plot-style", "\xE9.ctb", "--pc3", "\xE9.pc3"});
  // native() is compared because it returns the stored bytes without conversion.
  EXPECT_EQ(printing.print_output->native(), "\xE9.pdf");
  EXPECT_EQ(printing.plot_style_file->native(), "\xE9.ctb");
  EXPECT_EQ(printing.pc3_file->native(), "\xE9.pc3");
  EXPECT_EQ(parsed({bad, "--print-printer", "P\xFF"}).printer_name, "P\xEF\xBF\xBD");
}

// Only the window needs the window's module; every other mode runs from the
// print module.
TEST(CommandLine, OnlyTheWindowModesNeedTheWindow) {
  // The rows with two options show the order of the tests in needs_window: the listing wins over
  // the dialog, the dialog wins over a printer name, and a plot file wins over the dialog.
  const struct {
    Args args;
    bool window;
  } cases[] = {
      {{}, true},
      {{"a.dxf"}, true},
      {{"a.dxf", "--find", "x"}, true},
      {{"a.dxf", "--print-dialog"}, true},
      {{"a.dxf", "--print-dialog", "--print-printer", "p"}, true},
      {{"a.dxf", "--print", "out.pdf"}, false},
      {{"a.dxf", "--print", "out.pdf", "--print-dialog"}, false},
      {{"a.dxf", "--print-printer", "default"}, false},
      {{"--list-printers"}, false},
      {{"--list-printers", "--print-dialog"}, false},
  };
  for (const auto& c : cases) {
    // The arguments are joined for the failure label, since the first row has none and args[0]
    // could not be read.
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(needs_window(parsed(c.args)), c.window) << shown;
  }
}

}  // namespace
}  // namespace vorn::app
