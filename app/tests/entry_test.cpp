// The program before its modes: help, version and command-line errors are
// answered with their texts and exit statuses; every other command line goes
// to the mode runner as parsed. And a module's entry, which refuses a command
// line from another build of the program.
#include "vorn/app/entry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "modes_module_abi.h"
#include "module_entry.h"

namespace vorn::app {
namespace {

// The command line the runner was handed, if it ran.
std::optional<CommandLine> g_ran;

int record_mode(const CommandLine& cl) {
  g_ran = cl;
  return 7;
}

struct ViewerRun {
  int status = -1;
  std::string out, err;
};

// Runs the program with the arguments after its name.
ViewerRun run_viewer(std::vector<std::string> args) {
  args.insert(args.begin(), "vorn-viewer");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  g_ran.reset();
  ViewerRun run;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  run.status = run_main_with(static_cast<int>(args.size()), argv.data(), &record_mode);
  run.err = ::testing::internal::GetCapturedStderr();
  run.out = ::testing::internal::GetCapturedStdout();
  return run;
}

// The disposition of SIGCHLD when the mode ran.
void (*g_child_handler)(int) = nullptr;

int record_child_handler(const CommandLine&) {
  struct sigaction now {};
  ::sigaction(SIGCHLD, nullptr, &now);
  g_child_handler = now.sa_handler;
  return 0;
}

TEST(Entry, AnInheritedIgnoredChildSignalIsRestoredBeforeTheMode) {
  // Ignoring SIGCHLD would make the exit statuses of the worker and the spooler's tools unknowable.
  std::signal(SIGCHLD, SIG_IGN);
  std::string name = "vorn-viewer";
  char* argv[] = {name.data(), nullptr};
  EXPECT_EQ(run_main_with(1, argv, &record_child_handler), 0);
  EXPECT_EQ(g_child_handler, SIG_DFL);
  std::signal(SIGCHLD, SIG_DFL);
}

TEST(Entry, HelpVersionAndErrorsAreAnsweredWithoutAMode) {
  const std::string usage(usage_text());
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"a.dxf", "-h"}, 0, usage, ""},
      {{"-V"}, 0, "Vorn Viewer 0.21.0\n", ""},
      {{"--version", "--bogus"}, 0, "Vorn Viewer 0.21.0\n", ""},
      {{"--bogus"}, 2, "", "unknown option `--bogus`\n\n" + usage + "\n"},
      {{"--print", "out.pdf"}, 2, "", "plotting needs a drawing\n\n" + usage + "\n"},
  };
  for (const auto& c : cases) {
    const ViewerRun run = run_viewer(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, c.err) << c.args[0];
    EXPECT_FALSE(g_ran.has_value()) << c.args[0];
  }
}

TEST(Entry, EveryOtherCommandLineRunsItsModeWithTheModesStatus) {
  ViewerRun run = run_viewer({});
  EXPECT_EQ(run.status, 7);
  ASSERT_TRUE(g_ran.has_value());
  EXPECT_TRUE(g_ran->files.empty());

  // Every argument after the program's name is read, the first and the last.
  run = run_viewer({"a.dxf", "--find", "x", "b.dxf"});
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(g_ran.has_value());
  EXPECT_EQ(g_ran->files, (std::vector<std::filesystem::path>{"a.dxf", "b.dxf"}));
  EXPECT_EQ(g_ran->find_text, "x");
}

TEST(ModuleEntry, RefusesACommandLineFromAnotherBuild) {
  CommandLine cl;
  cl.files = {"a.dxf"};
  const std::string refusal =
      "vorn-viewer: vorn-viewer-print.so belongs to another build of the program; build or install the two together\n";
  const std::string version(kVersion);
  const struct {
    const char* what;
    std::size_t size;
    const char* version;
  } refused[] = {
      {"smaller record", sizeof(CommandLine) - 1, version.c_str()},
      {"larger record", sizeof(CommandLine) + 1, version.c_str()},
      {"no version", sizeof(CommandLine), nullptr},
      {"other version", sizeof(CommandLine), "0.20.0"},
      {"longer version", sizeof(CommandLine), "0.21.0.1"},
  };
  for (const auto& c : refused) {
    g_ran.reset();
    ::testing::internal::CaptureStderr();
    const int status = run_module_entry(&cl, c.size, c.version, kPrintModuleFile, &record_mode);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), refusal) << c.what;
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_FALSE(g_ran.has_value()) << c.what;
  }

  g_ran.reset();
  ::testing::internal::CaptureStderr();
  const int status = run_module_entry(&cl, sizeof(CommandLine), version.c_str(), kPrintModuleFile, &record_mode);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(status, 7);
  ASSERT_TRUE(g_ran.has_value());
  EXPECT_EQ(g_ran->files, cl.files);
}

}  // namespace
}  // namespace vorn::app
