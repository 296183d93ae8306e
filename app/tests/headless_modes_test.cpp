// The modes without a window through stand-in CUPS tools: the printer listing,
// printing a drawing on a printer, and the status and error line of a failed
// plot.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "headless_print.h"
#include "vorn/app/entry.h"

namespace vorn::app {
namespace {

namespace fs = std::filesystem;

const char* const kModesDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n30\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n31\n0\n"
    "0\nENDSEC\n0\nEOF\n";

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so an lp
// that was never started shows up as a failed comparison and not as a crash.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A folder with the drawing and the stand-in lpstat and lp first on PATH. lp
// keeps its arguments (one a line) and its standard input, and answers as the
// spooler does, or refuses the job when lp.refuse exists.
class HeadlessModes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process share the name, which is why the folder is cleared before it is filled.
    dir_ = fs::temp_directory_path() / ("vorn_headless_modes_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    std::ofstream(dir_ / "drawing.dxf", std::ios::binary) << kModesDrawing;
    const std::string d = dir_.string();
    // Any argument text containing -e gets the bare names, and every other call gets the long
    // status text. Only Office has a description line, so Lab covers the queue without one.
    tool("lpstat",
         "case \"$*\" in\n"
         "  *-e*) printf 'Office\\nLab\\n' ;;\n"
         "  *) printf 'printer Office is idle.  enabled since now\\n\\tDescription: Second floor\\n"
         "printer Lab disabled since now -\\nsystem default destination: Office\\n' ;;\n"
         "esac\n");
    // The arguments and the whole standard input are stored before the refusal is decided. A
    // refused job has thus still been read to its end, and the sender does not meet a pipe closed
    // early.
    tool("lp",
         "printf '%s\\n' \"$@\" > '" + d + "/lp.args'\n"
         "cat > '" + d + "/lp.stdin'\n"
         "if [ -e '" + d + "/lp.refuse' ]; then echo 'lp: The printer or class does not exist.' >&2; exit 1; fi\n"
         "echo 'request id is Office-7 (1 file(s))'\n");
    const char* path = std::getenv("PATH");
    // The value is copied because setenv may invalidate the pointer from getenv. The optional
    // keeps an unset PATH distinct from an empty one, so TearDown can restore either state
    // exactly.
    saved_path_ = path ? std::optional<std::string>(path) : std::nullopt;
    ::setenv("PATH", ((dir_ / "bin").string() + ":" + saved_path_.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  void TearDown() override {
    if (saved_path_)
      ::setenv("PATH", saved_path_->c_str(), 1);
    else
      ::unsetenv("PATH");
    fs::remove_all(dir_);
  }
  // Writing a tool again under the same name replaces it, which lets a single test swap the lpstat
  // that SetUp installed. The temporary stream closes at the end of its statement, so the script
  // is complete before it is made executable.
  void tool(const std::string& name, const std::string& body) {
    const fs::path file = dir_ / "bin" / name;
    std::ofstream(file) << "#!/bin/sh\n" << body;
    ::chmod(file.c_str(), 0755);
  }
  // Copies, target and color stay at their defaults here; the cases change just the fields they
  // are about.
  CommandLine on_printer(std::string name) const {
    CommandLine cl;
    cl.files = {dir_ / "drawing.dxf"};
    cl.printer_name = std::move(name);
    return cl;
  }

  fs::path dir_;
  std::optional<std::string> saved_path_;
};

struct ModeRun {
  int status = -1;
  std::string out, err;
};

// gtest redirects the file descriptors themselves, so the captured text also holds what a child
// process writes to an inherited stream. Captures do not nest: a test that uses this helper must
// not have one open already.
ModeRun run_headless(const CommandLine& cl) {
  ModeRun run;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  run.status = run_headless_mode(cl);
  run.err = ::testing::internal::GetCapturedStderr();
  run.out = ::testing::internal::GetCapturedStdout();
  return run;
}

// No drawing is named: the listing works from the flag alone. Office is the default because of the
// last line of the long status text, and the disabled Lab is still listed.
TEST_F(HeadlessModes, ListsThePrintersTheSchedulerReports) {
  CommandLine cl;
  cl.printer_listing = true;
  const ModeRun run = run_headless(cl);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "backend: CUPS\n"
            "printer\tOffice\tdefault=true\tdescription=Second floor\n"
            "printer\tLab\tdefault=false\tdescription=\n");
  EXPECT_EQ(run.err, "");
}

// The backend line is out before lpstat runs: the stand-in keeps what its
// parent had written to standard output when it was first started.
TEST_F(HeadlessModes, BackendLineIsWrittenBeforeThePrintersAreAsked) {
  const std::string seen = (dir_ / "seen").string();
  // $PPID is the process that started the script, and its descriptor 1 is the capture file.
  // Opening it through /proc reads from the start, so text still held in a stdio buffer would be
  // missing. The test for an existing file keeps the first snapshot if lpstat runs again.
  tool("lpstat", "[ -e '" + seen + "' ] || cat /proc/$PPID/fd/1 > '" + seen + "'\n");
  CommandLine cl;
  cl.printer_listing = true;
  const ModeRun run = run_headless(cl);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "backend: CUPS\nprinters: none\n");
  EXPECT_EQ(file_text(dir_ / "seen"), "backend: CUPS\n");
}

TEST_F(HeadlessModes, PrintsOnThePrinterWithTheCommandLinesChoices) {
  const std::string drawing = (dir_ / "drawing.dxf").string();
  // These options close the argument list in every case; the grayscale option comes before them.
  const std::string tail = "-o\ncollate=true\n-o\nprint-scaling=none\n-o\ndocument-format=application/pdf\n";
  struct Case {
    const char* what;
    CommandLine cl;
    std::string line;     // standard output
    std::string lp_args;  // one a line
  };
  // The job title joins the drawing's file name without its extension and the sheet name, giving
  // drawing-Model.
  Case named{"named, copies above the limit, grayscale", on_printer("Office"),
             "printed " + drawing + " (current sheet) on Office: request id is Office-7 (1 file(s))\n",
             "-d\nOffice\n-t\ndrawing-Model\n-n\n999\n-o\nprint-color-mode=monochrome\n" + tail};
  // Copies are clamped at both ends: 5000 reaches lp as -n 999, and the 0 of the next case as -n
  // 1.
  named.cl.copies = 5000;
  named.cl.grayscale = true;
  // No -d pair is expected, which leaves the choice of destination to lp, while the success line
  // repeats the name as it was typed.
  Case fallback{"the default printer in any case, no copies, model", on_printer("DEFAULT"),
                "printed " + drawing + " (model) on DEFAULT: request id is Office-7 (1 file(s))\n",
                "-t\ndrawing-Model\n-n\n1\n" + tail};
  fallback.cl.copies = 0;
  fallback.cl.print_target = PrintTarget::Model;
  // With several sheets in one job no single sheet name fits, so the title ends in -sheets.
  Case all{"every sheet, copies as given", on_printer("default"),
           "printed " + drawing + " (all sheets) on default: request id is Office-7 (1 file(s))\n",
           "-t\ndrawing-sheets\n-n\n3\n" + tail};
  all.cl.copies = 3;
  all.cl.print_target = PrintTarget::All;
  // A name is passed as typed; only "default" in any letter case means the default printer.
  const Case spaced{"a name with a blank", on_printer("Office 2"),
                    "printed " + drawing + " (current sheet) on Office 2: request id is Office-7 (1 file(s))\n",
                    "-d\nOffice 2\n-t\ndrawing-Model\n-n\n1\n" + tail};
  const Case near{"a name that only starts like default", on_printer("defaults"),
                  "printed " + drawing + " (current sheet) on defaults: request id is Office-7 (1 file(s))\n",
                  "-d\ndefaults\n-t\ndrawing-Model\n-n\n1\n" + tail};
  for (const Case& c : {named, fallback, all, spaced, near}) {
    const ModeRun run = run_headless(c.cl);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, c.line) << c.what;
    EXPECT_EQ(file_text(dir_ / "lp.args"), c.lp_args) << c.what;
    // The first five bytes are the PDF signature, which has to agree with the document-format
    // option sent along.
    EXPECT_EQ(file_text(dir_ / "lp.stdin").substr(0, 5), "%PDF-") << c.what;
    // Without this, a later case in which lp never ran could be compared with the arguments of the
    // case before it.
    fs::remove(dir_ / "lp.args");
  }
}

TEST_F(HeadlessModes, AFailedPlotIsOneLineOnStandardErrorAndStatusOne) {
  std::ofstream(dir_ / "lp.refuse") << "";
  ModeRun run = run_headless(on_printer("Office"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // What lp wrote to its standard error is carried into the message, after the program's name and
  // a fixed text.
  EXPECT_EQ(run.err, "vorn-viewer: the print spooler refused the job: lp: The printer or class does not exist.\n");

  CommandLine missing;
  missing.files = {dir_ / "nope.dxf"};
  missing.print_output = dir_ / "out.pdf";
  run = run_headless(missing);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vorn-viewer: " + (dir_ / "nope.dxf").string() + ": No such file or directory (os error 2)\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));

  // A plot that succeeds says so on standard output alone.
  CommandLine saved = missing;
  saved.files = {dir_ / "drawing.dxf"};
  run = run_headless(saved);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "printed " + (dir_ / "drawing.dxf").string() + " (current sheet) to " +
                         (dir_ / "out.pdf").string() + "\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace vorn::app
