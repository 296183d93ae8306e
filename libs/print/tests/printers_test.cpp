#include "vorn/print/printers.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "spawn_p.h"

namespace vorn::print {
namespace {

TEST(LpstatParse, QueuesDescriptionsAndTheDefault) {
  const char* output =
      "printer Office is idle.  enabled since Mon 01 Jan 2024 10:00:00 AM UTC\n"
      "\tForm mounted:\n"
      "\tDescription: Second floor laser\n"
      "\tLocation: \n"
      "printer VornPDF disabled since Mon 01 Jan 2024 10:00:00 AM UTC -\n"
      "\tPaused\n"
      "\tDescription:\n"
      "printer Plotter now printing Plotter-3.  enabled since Mon 01 Jan 2024\n"
      "system default destination: VornPDF\n";
  LpstatListing l = parse_lpstat_printers(output);
  EXPECT_TRUE(l.scheduler_answered);
  ASSERT_EQ(l.queues.size(), 3u);
  EXPECT_EQ(l.queues[0], (PrinterQueue{"Office", "Second floor laser", false}));
  EXPECT_EQ(l.queues[1], (PrinterQueue{"VornPDF", "", true}));
  EXPECT_EQ(l.queues[2], (PrinterQueue{"Plotter", "", false}));
}

TEST(LpstatParse, NoSchedulerListsNothing) {
  LpstatListing l = parse_lpstat_printers("no system default destination\nscheduler is not running\n");
  EXPECT_FALSE(l.scheduler_answered);
  EXPECT_TRUE(l.queues.empty());
  EXPECT_EQ(parse_lpstat_destinations("Office\nVornPDF\n\nbad line\n"), (std::vector<std::string>{"Office", "VornPDF"}));
}

TEST(LpArguments, OptionsBecomeLpFlags) {
  PrintOptions o;
  o.title = "-sheet; rm -rf /";
  o.queue = "Office";
  o.copies = 3;
  o.monochrome = true;
  o.sides = 2;
  EXPECT_EQ(lp_arguments(o), (std::vector<std::string>{"-d", "Office", "-t", "-sheet; rm -rf /", "-n", "3", "-o",
                                                       "sides=two-sided-short-edge", "-o", "print-color-mode=monochrome",
                                                       "-o", "collate=true", "-o", "print-scaling=none", "-o",
                                                       "document-format=application/pdf"}));
  o.queue.reset();
  o.sides = 9;
  o.monochrome = false;
  auto args = lp_arguments(o);
  EXPECT_EQ(std::find(args.begin(), args.end(), "-d"), args.end());
  EXPECT_EQ(std::count_if(args.begin(), args.end(), [](const std::string& a) { return a.starts_with("sides="); }), 0);
}

TEST(SubmitPdfJob, RefusesBytesThatAreNotAPdf) {
  const std::string cases[] = {"", "%PDF", "%PS-Adobe", "hello world"};
  for (const std::string& c : cases) {
    auto r = submit_pdf_job(std::span(reinterpret_cast<const std::uint8_t*>(c.data()), c.size()), {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "the print job is not a PDF; plot the sheet again");
  }
}

TEST(RunProgram, FeedsInputCollectsOutputAndUsesTheCLocale) {
  std::vector<std::uint8_t> input(300000, 'x');
  ProgramRun run = run_program({"wc", "-c"}, input, std::chrono::seconds(10));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "300000\n");
  ProgramRun env = run_program({"sh", "-c", "echo $LC_ALL $LANG; echo oops >&2; exit 3"}, {}, std::nullopt);
  EXPECT_EQ(env.out, "C C\n");
  EXPECT_EQ(env.err, "oops\n");
  EXPECT_EQ(env.exit_status, 3);
}

TEST(RunProgram, ReportsProgramsThatCannotStartAndKillsAtTheDeadline) {
  ProgramRun missing = run_program({"vorn-no-such-program"}, {}, std::nullopt);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.start_error.empty());
  const auto start = std::chrono::steady_clock::now();
  ProgramRun slow = run_program({"sleep", "30"}, {}, std::chrono::milliseconds(300));
  EXPECT_TRUE(slow.timed_out);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Output closed early, process still running.
  ProgramRun quiet = run_program({"sh", "-c", "exec >&- 2>&-; sleep 30"}, {}, std::chrono::milliseconds(300));
  EXPECT_TRUE(quiet.timed_out);
}

TEST(ListPrinters, NoSchedulerGivesAnEmptyListAndAWarning) {
  const char* old = std::getenv("CUPS_SERVER");
  std::string saved = old ? old : "";
  ::setenv("CUPS_SERVER", "/nonexistent/vorn-cups.sock", 1);
  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  list_printers();  // creates the logger
  spdlog::get(kPrintLogTarget)->sinks().push_back(sink);
  auto queues = list_printers();
  spdlog::get(kPrintLogTarget)->sinks().clear();
  if (old) ::setenv("CUPS_SERVER", saved.c_str(), 1); else ::unsetenv("CUPS_SERVER");
  EXPECT_TRUE(queues.empty());
  EXPECT_NE(log.str().find("no printers: the CUPS scheduler did not list its queues ("), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("); is cupsd running and answering?"), std::string::npos);
}

}  // namespace
}  // namespace vorn::print
