/*
 * Checks the lpstat parsers and the lp argument builder on literal values, the process runner on
 * real shell commands, and the listing and submitting functions on scripts that play lpstat and
 * lp. The scripts work by replacing PATH, so each case chooses the tools' output, error text and
 * exit status. Environment variables, the SIGCHLD action, the descriptor limit and the logger's
 * sinks belong to the whole process. The tests that change them put them back or clear them, and
 * must not run in parallel threads.
 */
#include "vorn/print/printers.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "spawn_p.h"

namespace vorn::print {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope and restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer getenv returned. An empty optional
    // means the variable was not set, which differs from set to an empty string.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that did not exist before is removed again, not left behind empty.
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }
  // A copy would restore the old value a second time, perhaps over a newer one.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object. The tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// A directory of stand-in CUPS tools (shell scripts) that is the whole PATH
// while it lives, so the code under test runs them instead of the real ones.
class FakeTools {
 public:
  // The process id keeps test programs that run at the same time apart. Within one process the
  // path is the same each time, so only one FakeTools may live at once: a second would delete the
  // first one's scripts.
  FakeTools() : dir_(fs::temp_directory_path() / ("vorn-print-tools-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~FakeTools() {
    // The error code form is used because an exception must not leave a destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  FakeTools(const FakeTools&) = delete;
  FakeTools& operator=(const FakeTools&) = delete;

  void add(const std::string& name, const std::string& script) {
    const fs::path path = dir_ / name;
    // The temporary stream closes at the end of this statement. A script still open for writing
    // could be refused by the system when it is run.
    std::ofstream(path) << "#!/bin/sh\n" << script;
    // Without the execute bit the script could not be started by name.
    fs::permissions(path, fs::perms::owner_all);
  }
  std::string read(const std::string& name) const {
    // A file that does not exist reads as an empty string, so a script that never ran shows up as
    // a mismatch in the test.
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Shell words that print `text` exactly (the texts here hold no single quote).
std::string printed(const std::string& text, const char* redirect = "") {
  // With '%s' the text is an argument and not the format, so percent signs and backslashes in it
  // stay as they are. printf has to be built into the shell, since PATH holds only the fake tools.
  return "printf '%s' '" + text + "'" + redirect + "\n";
}

// The printing library's warnings, one per line, while it lives.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(text_)) {
    // An existing logger is reused, because registering a second one under the same name throws.
    logger_ = spdlog::get(kPrintLogTarget);
    if (!logger_) {
      logger_ = std::make_shared<spdlog::logger>(kPrintLogTarget);
      spdlog::register_logger(logger_);
    }
    // The bare message without time or level lets tests compare whole lines.
    sink_->set_pattern("%v");
    logger_->sinks().push_back(sink_);
  }
  // The sink writes into text_, so the logger must let go of it before this object ends. This
  // clears every sink of the logger, not just ours.
  ~LogCapture() { logger_->sinks().clear(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string text() const { return text_.str(); }

 private:
  // Declared before the sink that refers to it, so it is built first and destroyed last.
  std::ostringstream text_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
  std::shared_ptr<spdlog::logger> logger_;
};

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
  // The default is named on the last line, after its queue was read, so the mark is set
  // afterwards. The bare "Description:" gives an empty text, and the "Paused" line is not taken
  // for one.
  EXPECT_EQ(l.queues[1], (PrinterQueue{"VornPDF", "", true}));
  EXPECT_EQ(l.queues[2], (PrinterQueue{"Plotter", "", false}));
}

// The default destination is the queue of exactly that name, not one whose
// name merely starts with it.
TEST(LpstatParse, TheDefaultIsTheQueueOfExactlyThatName) {
  // Office-A3 begins with the default's name and Off is a beginning of it, so a prefix comparison
  // in either direction would mark a wrong queue.
  LpstatListing l = parse_lpstat_printers(
      "printer Office-A3 is idle.\n"
      "printer Office is idle.\n"
      "printer Off is idle.\n"
      "system default destination: Office\n");
  EXPECT_EQ(l.queues, (std::vector<PrinterQueue>{{"Office-A3", "", false}, {"Office", "", true}, {"Off", "", false}}));
}

// A description line may be indented with a tab or with blanks.
TEST(LpstatParse, DescriptionLinesIndentedEitherWay) {
  LpstatListing l = parse_lpstat_printers(
      "printer Office is idle.\n"
      "\tDescription: Laser\n"
      "printer Plotter is idle.\n"
      "    Description: Wide roll\n");
  EXPECT_EQ(l.queues, (std::vector<PrinterQueue>{{"Office", "Laser", false}, {"Plotter", "Wide roll", false}}));
}

TEST(LpstatParse, NoSchedulerListsNothing) {
  // The first line contains the words "system default destination" but names none, so it must not
  // count as an answer from the scheduler.
  LpstatListing l = parse_lpstat_printers("no system default destination\nscheduler is not running\n");
  EXPECT_FALSE(l.scheduler_answered);
  EXPECT_TRUE(l.queues.empty());
  // A blank line and a line with a blank inside it are not destination names and are dropped.
  EXPECT_EQ(parse_lpstat_destinations("Office\nVornPDF\n\nbad line\n"), (std::vector<std::string>{"Office", "VornPDF"}));
}

TEST(LpArguments, OptionsBecomeLpFlags) {
  PrintOptions o;
  // The title starts with a hyphen and holds shell characters. It must come out unchanged, as one
  // argument right after -t.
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
  // 9 is outside the known values: the sides option is then left out altogether, not replaced by a
  // default.
  o.sides = 9;
  o.monochrome = false;
  auto args = lp_arguments(o);
  EXPECT_EQ(std::find(args.begin(), args.end(), "-d"), args.end());
  EXPECT_EQ(std::count_if(args.begin(), args.end(), [](const std::string& a) { return a.starts_with("sides="); }), 0);
}

TEST(SubmitPdfJob, RefusesBytesThatAreNotAPdf) {
  // "%PDF" lacks only the hyphen of the full "%PDF-" mark, so it is the closest miss.
  const std::string cases[] = {"", "%PDF", "%PS-Adobe", "hello world"};
  for (const std::string& c : cases) {
    auto r = submit_pdf_job(std::span(reinterpret_cast<const std::uint8_t*>(c.data()), c.size()), {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "the print job is not a PDF; plot the sheet again");
  }
}

TEST(RunProgram, FeedsInputCollectsOutputAndUsesTheCLocale) {
  // More than a pipe holds by default on Linux (64 KiB), so the input has to go out over several
  // rounds of the poll loop.
  std::vector<std::uint8_t> input(300000, 'x');
  ProgramRun run = run_program({"wc", "-c"}, input, std::chrono::seconds(10));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_status, 0);
  // wc prints its count only at end of file, so this also shows that the input pipe was closed
  // after the last byte.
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
  // The limit is far above the 300 ms deadline, to allow for a busy machine, and far below the 30
  // s the child would sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Output closed early, process still running.
  ProgramRun quiet = run_program({"sh", "-c", "exec >&- 2>&-; sleep 30"}, {}, std::chrono::milliseconds(300));
  // Both outputs end at once here, so it is the wait loop, not the poll loop, that has to notice
  // the deadline.
  EXPECT_TRUE(quiet.timed_out);
}

TEST(RunProgram, AnUnknownEndIsNotSuccess) {
  // A parent that ignores SIGCHLD passes that on: the system then reaps our children itself, and
  // the exit status is lost. Not knowing how the program ended must not read as exit status 0.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &old), 0);
  // One run for each way of waiting: without a deadline waitpid blocks, with one it is polled.
  // Both end in an error because no child is left to report on.
  ProgramRun failed = run_program({"sh", "-c", "exit 3"}, {}, std::nullopt);
  ProgramRun timed = run_program({"sh", "-c", "exit 3"}, {}, std::chrono::seconds(10));
  ::sigaction(SIGCHLD, &old, nullptr);
  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.exit_status, -1);
  EXPECT_EQ(timed.exit_status, -1);
  // With the old signal action back, the same command gives its real status.
  EXPECT_EQ(run_program({"sh", "-c", "exit 3"}, {}, std::nullopt).exit_status, 3);
}

TEST(ListPrinters, NoSchedulerGivesAnEmptyListAndAWarning) {
  const char* old = std::getenv("CUPS_SERVER");
  // A copy, since the setenv below may invalidate the text that old points to.
  std::string saved = old ? old : "";
  ::setenv("CUPS_SERVER", "/nonexistent/vorn-cups.sock", 1);
  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  list_printers();  // creates the logger
  spdlog::get(kPrintLogTarget)->sinks().push_back(sink);
  auto queues = list_printers();
  // Done before log goes out of scope, because the sink writes into it.
  spdlog::get(kPrintLogTarget)->sinks().clear();
  if (old) ::setenv("CUPS_SERVER", saved.c_str(), 1); else ::unsetenv("CUPS_SERVER");
  EXPECT_TRUE(queues.empty());
  // The reason between the brackets depends on the installed tools, so only the fixed text on both
  // sides is compared.
  EXPECT_NE(log.str().find("no printers: the CUPS scheduler did not list its queues ("), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("); is cupsd running and answering?"), std::string::npos);
}


TEST(LpstatParse, LinesOfAPrinterWithoutANameAreDropped) {
  // An indented line before any named queue belongs to no queue.
  LpstatListing l = parse_lpstat_printers(
      "printer  is idle.\n"
      "\tDescription: orphan\n"
      "printer Office is idle.\n"
      "\tDescription:  Laser \r\n"
      "system default destination:  Office \r\n");
  EXPECT_TRUE(l.scheduler_answered);
  // The blanks and carriage returns around the description and the default's name are trimmed;
  // otherwise Office would not match as the default. The orphan description must not move on to
  // Office.
  EXPECT_EQ(l.queues, (std::vector<PrinterQueue>{{"Office", "Laser", true}}));
  // The last line counts even without a newline at its end.
  EXPECT_EQ(parse_lpstat_destinations(" Office \r\nVornPDF"), (std::vector<std::string>{"Office", "VornPDF"}));
}

TEST(LpArguments, DefaultOptionsAndEverySidesValue) {
  const std::vector<std::string> tail{"-o", "collate=true", "-o", "print-scaling=none", "-o", "document-format=application/pdf"};
  struct Case {
    std::uint32_t copies;
    std::uint8_t sides;
    std::vector<std::string> middle;  // between the title and the fixed options
  };
  // Copies of 0 are raised to 1. Sides 0, 1 and 2 each have an option, and 3, the first value
  // beyond them, has none.
  const Case cases[] = {
      {1, 0, {"-n", "1", "-o", "sides=one-sided"}},
      {0, 1, {"-n", "1", "-o", "sides=two-sided-long-edge"}},
      {7, 2, {"-n", "7", "-o", "sides=two-sided-short-edge"}},
      {2, 3, {"-n", "2"}},
  };
  for (const Case& c : cases) {
    PrintOptions o;
    o.copies = c.copies;
    o.sides = c.sides;
    // An empty title is still passed, as an empty argument after -t. There is no -d because no
    // queue is set.
    std::vector<std::string> want{"-t", ""};
    want.insert(want.end(), c.middle.begin(), c.middle.end());
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(lp_arguments(o), want) << "copies " << c.copies << ", sides " << int(c.sides);
  }
  // The defaults: one copy, one-sided, in colour, on the default printer.
  std::vector<std::string> defaults{"-t", "", "-n", "1", "-o", "sides=one-sided"};
  defaults.insert(defaults.end(), tail.begin(), tail.end());
  EXPECT_EQ(lp_arguments(PrintOptions{}), defaults);
}

TEST(RunProgram, ShortOutputSignalsAndOutputHeldByAGrandchild) {
  ProgramRun one = run_program({"sh", "-c", "printf x"}, {}, std::chrono::seconds(10));
  EXPECT_EQ(one.out, "x");
  EXPECT_EQ(one.exit_status, 0);
  EXPECT_FALSE(one.timed_out);

  // $$ is the shell's own process id, so it ends by a signal. WIFEXITED is then false and the
  // status stays -1, although the program started and was in time.
  ProgramRun killed = run_program({"sh", "-c", "kill -TERM $$"}, {}, std::chrono::seconds(10));
  EXPECT_TRUE(killed.started);
  EXPECT_FALSE(killed.timed_out);
  EXPECT_EQ(killed.exit_status, -1);

  // We ignore SIGPIPE; the child must not inherit that: yes dies of it (128 + 13).
  ProgramRun pipe = run_program({"sh", "-c", "(yes; echo $? >&2) | true"}, {}, std::chrono::seconds(10));
  // With SIGPIPE still ignored, yes would get a write error instead and end with an ordinary
  // failure status.
  EXPECT_EQ(pipe.err, "141\n");

  // The child ended but left a process holding its output open: still a timeout.
  ProgramRun held = run_program({"sh", "-c", "sleep 4 & echo started"}, {}, std::chrono::seconds(1));
  EXPECT_EQ(held.out, "started\n");
  EXPECT_TRUE(held.timed_out);
  // The shell had already ended with 0 when the deadline came. SIGKILL cannot change the status of
  // an ended process, so waitpid still reports the real one.
  EXPECT_EQ(held.exit_status, 0);

  // Without a deadline a child that closed its output is waited for to its end.
  ProgramRun late = run_program({"sh", "-c", "exec >&- 2>&-; sleep 0.3; exit 4"}, {}, std::nullopt);
  EXPECT_FALSE(late.timed_out);
  // The poll loop ends at once, so the 4 can come only from the blocking waitpid.
  EXPECT_EQ(late.exit_status, 4);

  ProgramRun none = run_program({}, {}, std::nullopt);
  EXPECT_FALSE(none.started);
  EXPECT_EQ(none.start_error, std::strerror(EINVAL));
}

// The lowest descriptor number that is not open.
int lowest_free_fd() {
  // F_GETFD changes nothing and fails on a number that is not open. New descriptors take the
  // lowest free number, so comparing this value before and after a call reveals one left open
  // below or at it.
  int fd = 0;
  while (::fcntl(fd, F_GETFD) != -1) ++fd;
  return fd;
}

TEST(RunProgram, TheChildSeesOnlyTheCLocale) {
  // Four of these must be dropped, LC_MESSAGES by its prefix alone. The fifth has nothing to do
  // with the locale and must reach the child.
  ScopedEnv lang("LANG", "de_DE.UTF-8"), language("LANGUAGE", "de:en"), messages("LC_MESSAGES", "de_DE.UTF-8"),
      all("LC_ALL", "de_DE.UTF-8"), other("VORN_PRINT_TEST", "kept");
  // Sorting makes the result independent of the order of the environment.
  ProgramRun run = run_program({"sh", "-c", "env | grep -E '^(LC_|LANG|VORN_PRINT_TEST)' | sort"}, {},
                               std::chrono::seconds(10));
  EXPECT_EQ(run.out, "LANG=C\nLC_ALL=C\nVORN_PRINT_TEST=kept\n");
}

TEST(RunProgram, StreamsEndEvenWithAStaleErrorNumber) {
  // A non-blocking write that found the pipe full leaves EAGAIN behind; the end
  // of the child's output must still end the run.
  errno = EAGAIN;
  // A read that returns 0 does not set errno, so the end of a stream has to be recognised by the 0
  // itself. Judged by errno, the stale EAGAIN would keep the stream open until the deadline.
  ProgramRun run = run_program({"/bin/sh", "-c", "printf x; printf y >&2"}, {}, std::chrono::seconds(5));
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.out, "x");
  EXPECT_EQ(run.err, "y");
}

TEST(RunProgram, WorksWithStandardInputClosedAndLeaksNoDescriptor) {
  // -1 records that standard input was closed from the start and needs no restoring.
  const int saved_stdin = ::fcntl(0, F_GETFD) != -1 ? ::dup(0) : -1;
  if (saved_stdin >= 0) ::close(0);  // the first pipe end made is now descriptor 0
  const std::string text = "abc";
  ProgramRun run = run_program({"cat"}, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                               std::chrono::seconds(10));
  // Taken before standard input is put back. The pipe end that had number 0 must be closed again,
  // so 0 has to be free.
  const int lowest = lowest_free_fd();
  if (saved_stdin >= 0) {
    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);
  }
  // The child's input pipe already had number 0, so cat sees the text only if that descriptor
  // stayed open when the program was started.
  EXPECT_EQ(run.out, "abc");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(lowest, 0);
}

TEST(RunProgram, KeepsAboutOneMebibyteOfOutputAndClosesUnreadInput) {
  ProgramRun big = run_program({"head", "-c", "3000000", "/dev/zero"}, {}, std::chrono::seconds(20));
  EXPECT_FALSE(big.timed_out);
  // head can finish its 3000000 bytes only if the surplus is read and dropped.
  EXPECT_EQ(big.exit_status, 0);
  EXPECT_GE(big.out.size(), 1u << 20);
  // The size is checked before a block of up to 8192 bytes is added. From 1048575 stored bytes it
  // can grow to 1056767, one less than this bound.
  EXPECT_LT(big.out.size(), (1u << 20) + 8192);
  // The child closes its output before reading its input: it still gets the end of it.
  std::vector<std::uint8_t> input(1 << 20, 'x');
  // The poll loop ends with the outputs while much of the 1 MiB input is still unsent. cat ends
  // only because our end of the pipe is closed before the wait.
  ProgramRun reader = run_program({"sh", "-c", "exec >&- 2>&-; cat >/dev/null; exit 5"}, input, std::chrono::seconds(10));
  EXPECT_FALSE(reader.timed_out);
  EXPECT_EQ(reader.exit_status, 5);
}

TEST(RunProgram, PipesThatCannotBeMadeAreReported) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int free_before = lowest_free_fd();
  // With room for 0, 2 and 4 more descriptors the first, second and third pipe fail.
  for (int room : {0, 2, 4}) {
    int limit = 0;
    // Finds the limit that leaves exactly room free numbers below it. With 0 to 4 open and room 2,
    // the free numbers 5 and 6 are counted and the search stops at 7.
    for (int free_seen = 0;; ++limit) {
      if (::fcntl(limit, F_GETFD) != -1) continue;
      if (free_seen++ == room) break;
    }
    rlimit low = saved;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    low.rlim_cur = static_cast<rlim_t>(limit);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    ProgramRun run = run_program({"true"}, {}, std::chrono::seconds(10));
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(run.started) << room;
    EXPECT_EQ(run.start_error, std::strerror(EMFILE)) << room;
    // Pipes made before the failing one must be closed on the early return. With room for 4, two
    // whole pipes were open by then.
    EXPECT_EQ(lowest_free_fd(), free_before) << room;
  }
}

TEST(ListPrinters, CombinesTheLongListingWithTheDestinations) {
  struct Case {
    const char* what;
    std::string listing, listing_err;
    int listing_status;
    std::string destinations;
    int destinations_status;
    std::vector<PrinterQueue> queues;
    std::string log;
  };
  const std::string warning = "no printers: the CUPS scheduler did not list its queues (";
  const std::string hint = "); is cupsd running and answering?\n";
  // The warning is expected only when neither call yields a queue or a default. A failed listing
  // stays silent if the destinations answer. The reason is the first non-empty line of the error
  // text, or else the exit status.
  const Case cases[] = {
      {"destinations the listing lacks are added after it",
       "printer Office is idle.\n\tDescription: Laser\nsystem default destination: Office\n", "", 0,
       "Office\nVornPDF\nClass1\n", 0,
       {{"Office", "Laser", true}, {"VornPDF", "", false}, {"Class1", "", false}}, ""},
      {"the destinations alone when the listing fails", "", "lpstat: busy\n", 1, "VornPDF\n", 0,
       {{"VornPDF", "", false}}, ""},
      {"the first line of the scheduler's message is the reason", "", "\nlpstat: Bad file descriptor\nsecond\n", 1,
       "", 1, {}, warning + "lpstat: Bad file descriptor" + hint},
      {"a silent failure gives the exit status", "", "", 4, "", 4, {}, warning + "lpstat exited with status 4" + hint},
      {"a default destination alone is an answer", "system default destination: Office\n", "", 0, "", 0, {}, ""},
  };
  for (const Case& c : cases) {
    FakeTools tools;
    // Plays both calls: -e prints the destinations and "-l -p -d" the long listing. Other
    // arguments end with 99 and no output, so a changed command line makes the cases with queues
    // fail.
    tools.add("lpstat", "if [ \"$*\" = -e ]; then\n" + printed(c.destinations) + "exit " +
                            std::to_string(c.destinations_status) + "\nfi\n[ \"$*\" = '-l -p -d' ] || exit 99\n" +
                            printed(c.listing) + printed(c.listing_err, " >&2") + "exit " +
                            std::to_string(c.listing_status) + "\n");
    // Declared after tools, so PATH is restored before the directory is deleted.
    ScopedEnv path("PATH", tools.dir().string());
    LogCapture log;
    EXPECT_EQ(list_printers(), c.queues) << c.what;
    // The whole log is compared, so an empty expectation means that nothing may be logged.
    EXPECT_EQ(log.text(), c.log) << c.what;
  }
}

TEST(ListPrinters, WithoutLpstatTheWarningSaysToInstallTheTools) {
  FakeTools empty;
  // The directory exists but holds no lpstat, so the search through PATH ends in ENOENT and the
  // program never starts.
  ScopedEnv path("PATH", empty.dir().string());
  LogCapture log;
  EXPECT_TRUE(list_printers().empty());
  EXPECT_EQ(log.text(), "no printers: lpstat could not run (" + std::string(std::strerror(ENOENT)) +
                            "); install the CUPS client tools\n");
  EXPECT_FALSE(query_printers());
}

TEST(SubmitPdfJob, GivesTheSpoolersAnswerOrItsReasonForRefusing) {
  struct Case {
    const char* what;
    std::string out, err;
    int status;
    std::string reply;  // empty: refused
    std::string message;
  };
  const std::string refused = "the print spooler refused the job: ";
  // A job counts as accepted only with both a request id and exit status 0. The reason for a
  // refusal is taken from the error text, then from the output, then from the exit status.
  const Case cases[] = {
      {"accepted", "request id is Office-7 (0 file(s))\nmore\n", "", 0, "request id is Office-7 (0 file(s))", ""},
      {"the first line of the error text", "", "\nlp: Error - no default destination available.\nsecond\n", 1, "",
       refused + "lp: Error - no default destination available."},
      {"success without a request id", "lp: odd answer\n", "", 0, "", refused + "lp: odd answer"},
      {"a request id with a failure status", "request id is Office-8 (0 file(s))\n", "", 1, "",
       refused + "request id is Office-8 (0 file(s))"},
      {"a silent failure gives the exit status", "", "", 2, "", refused + "lp exited with status 2"},
  };
  const std::string pdf = "%PDF-";  // the shortest input that passes the check
  PrintOptions options;
  options.title = "sheet 1";
  options.queue = "Office";
  options.copies = 2;
  std::string args;
  // The expected arguments come from lp_arguments itself, so this test covers only their unchanged
  // arrival at lp. What they should be is checked in the LpArguments tests.
  for (const std::string& a : lp_arguments(options)) args += a + "\n";
  for (const Case& c : cases) {
    FakeTools tools;
    tools.add("lp", "d=\"${0%/*}\"\n/bin/cat > \"$d/stdin\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/args\"\n" +
                        printed(c.out) + printed(c.err, " >&2") + "exit " + std::to_string(c.status) + "\n");
    ScopedEnv path("PATH", tools.dir().string());
    auto r = submit_pdf_job(std::span(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()), options);
    if (c.reply.empty()) {
      ASSERT_FALSE(r.ok()) << c.what;
      EXPECT_EQ(r.error().message, c.message) << c.what;
    } else {
      ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().message;
      EXPECT_EQ(*r, c.reply) << c.what;
    }
    // Checked for refused jobs too: lp got the whole document in every case.
    EXPECT_EQ(tools.read("stdin"), pdf) << c.what;
    EXPECT_EQ(tools.read("args"), args) << c.what;
  }
  // The last FakeTools of the loop is gone by now, so this one can take over the same directory.
  FakeTools empty;
  ScopedEnv path("PATH", empty.dir().string());
  auto r = submit_pdf_job(std::span(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()), options);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, refused + "lp could not run (" + std::strerror(ENOENT) + ")");
}

}  // namespace
}  // namespace vorn::print
