#include <gtest/gtest.h>

#include <fcntl.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "vorn/base/file.h"
#include "vorn/ui/opening_job.h"
#include "vorn/ui/viewer_state.h"

namespace vorn::ui {
namespace {

const char* kGoodDrawing = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";

std::filesystem::path folder(const std::string& name) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vorn-ui-open-" + std::to_string(getpid())) / name;
  std::filesystem::create_directories(dir);
  return dir;
}

struct StepRun {
  std::vector<int> stages;
  JobOutcome outcome;
  int checks = 0;
};

// The text a failed or cancelled job reports; empty for a document.
std::string error_text(const JobOutcome& outcome) {
  const JobError* error = std::get_if<JobError>(&outcome);
  return error != nullptr ? error->to_string() : "";
}

bool is_cancelled(const JobOutcome& outcome) {
  const JobError* error = std::get_if<JobError>(&outcome);
  return error != nullptr && error->kind == JobError::Kind::Cancelled;
}

// The job's steps with the cancel flag found set from the given checkpoint on
// (0: never).
StepRun run_steps(const std::filesystem::path& path, int cancel_from = 0) {
  StepRun run;
  run.outcome = open_drawing_steps(
      path, [&](OpeningStage s) { run.stages.push_back(static_cast<int>(s)); },
      [&] { return ++run.checks >= cancel_from && cancel_from > 0; });
  return run;
}

TEST(OpeningJob, SizeLimitFollowsTheName) {
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {
      {"a.dwg", 536870912}, {"B.DwT", 536870912}, {"dir/c.DWG", 536870912}, {"a.dwg.bak", 1073741824},
      {"a.", 1073741824},   {".dwg", 1073741824}, {"plain", 1073741824},    {"a.dxf", 1073741824},
      {"/", 1073741824},    {"x/..", 1073741824}, {"", 1073741824}};
  for (const auto& [path, limit] : cases) EXPECT_EQ(file_size_limit(path), limit) << path;
}

TEST(OpeningJob, StagesAndMessagesPerOutcome) {
  const std::filesystem::path dir = folder("stages");
  const std::filesystem::path good = dir / "good.dxf", notes = dir / "notes.txt", big = dir / "huge.DwG";
  std::ofstream(good, std::ios::binary) << kGoodDrawing;
  std::ofstream(notes, std::ios::binary) << "not a drawing\n";
  // A sparse file one byte over the DWG limit: refused before any read.
  { std::ofstream(big, std::ios::binary) << ""; }
  std::filesystem::resize_file(big, 536870913);

  struct Case {
    std::filesystem::path path;
    std::vector<int> stages;
    bool opened;
    std::string message;
  };
  const std::vector<Case> cases = {
      {dir / "missing.dxf", {}, false, (dir / "missing.dxf").string() + ": " + os_error_text(ENOENT)},
      {big,
       {},
       false,
       big.string() +
           ": the file is 512.0 MB; Vorn Viewer opens DWG files up to 512 MB and DXF files up to 1024 MB"},
      {dir, {0}, false, dir.string() + ": " + os_error_text(EISDIR)},
      {notes, {0, 1}, false, notes.string() + ": unsupported file type `txt`"},
      {good, {0, 1, 2}, true, ""},
  };
  for (const Case& c : cases) {
    const StepRun run = run_steps(c.path);
    EXPECT_EQ(run.stages, c.stages) << c.path;
    EXPECT_EQ(std::holds_alternative<OpenedSheets>(run.outcome), c.opened) << c.path;
    EXPECT_EQ(error_text(run.outcome), c.message) << c.path;
  }
  const StepRun opened = run_steps(good);
  ASSERT_TRUE(std::holds_alternative<OpenedSheets>(opened.outcome));
  EXPECT_EQ(std::get<OpenedSheets>(opened.outcome).path, good);
  // Messages show the path in display form: a byte that is not UTF-8 reads as U+FFFD.
  const StepRun latin = run_steps(dir / "caf\xE9.dxf");
  EXPECT_EQ(error_text(latin.outcome), (dir / "caf\xEF\xBF\xBD.dxf").string() + ": " + os_error_text(ENOENT));
  // A relative path stays relative: the document keeps the path exactly as requested.
  const std::filesystem::path relative = std::filesystem::relative(good);
  ASSERT_TRUE(relative.is_relative());
  const StepRun as_given = run_steps(relative);
  ASSERT_TRUE(std::holds_alternative<OpenedSheets>(as_given.outcome));
  EXPECT_EQ(std::get<OpenedSheets>(as_given.outcome).path.native(), relative.native());
  std::filesystem::remove_all(dir);
}

TEST(OpeningJob, CancelIsSeenAtTheThreeCheckpointsOnly) {
  const std::filesystem::path dir = folder("checkpoints");
  const std::filesystem::path good = dir / "good.dxf";
  std::ofstream(good, std::ios::binary) << kGoodDrawing;
  // Checkpoint 1 before the read, 2 after it, 3 after decoding; a cancel
  // while the sheets are prepared no longer stops the job.
  const std::vector<std::pair<int, std::vector<int>>> cases = {{1, {0}}, {2, {0}}, {3, {0, 1}}};
  for (const auto& [from, stages] : cases) {
    const StepRun run = run_steps(good, from);
    EXPECT_TRUE(is_cancelled(run.outcome)) << from;
    EXPECT_EQ(error_text(run.outcome), "opening was cancelled") << from;
    EXPECT_EQ(run.stages, stages) << from;
  }
  const StepRun late = run_steps(good, 4);
  EXPECT_EQ(late.checks, 3);
  EXPECT_TRUE(std::holds_alternative<OpenedSheets>(late.outcome));
  // Decoding is never interrupted: a decode that fails while the flag is set
  // reports its own failure, and the flag is not looked at after it.
  const std::filesystem::path notes = dir / "notes.txt";
  std::ofstream(notes, std::ios::binary) << "not a drawing\n";
  const StepRun refused = run_steps(notes, 3);
  EXPECT_FALSE(is_cancelled(refused.outcome));
  EXPECT_EQ(error_text(refused.outcome), notes.string() + ": unsupported file type `txt`");
  EXPECT_EQ(refused.stages, (std::vector<int>{0, 1}));
  EXPECT_EQ(refused.checks, 2);
  // Checkpoint 1 comes after the size check and before any read: a DWG of exactly its limit passes the check,
  // and a folder, which would fail to read, ends cancelled.
  const std::filesystem::path limit = dir / "limit.dwg";
  { std::ofstream(limit, std::ios::binary) << ""; }
  std::filesystem::resize_file(limit, 536870912);
  for (const std::filesystem::path& path : {limit, dir}) {
    const StepRun early = run_steps(path, 1);
    EXPECT_TRUE(is_cancelled(early.outcome)) << path << ": " << error_text(early.outcome);
    EXPECT_EQ(early.stages, (std::vector<int>{0})) << path;
    EXPECT_EQ(early.checks, 1) << path;
  }
  std::filesystem::remove_all(dir);
}

// DXF text from one "code value" pair per line.
std::string dxf_text(std::string_view pairs) {
  std::string out;
  while (!pairs.empty()) {
    const std::size_t end = std::min(pairs.find('\n'), pairs.size());
    const std::string_view line = pairs.substr(0, end);
    pairs.remove_prefix(std::min(end + 1, pairs.size()));
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    out.append(line.substr(0, space)).append("\n").append(line.substr(space + 1)).append("\n");
  }
  return out;
}

// Layouts with equal tab orders come in name order, whatever their order in the file; the model is first.
TEST(OpeningJob, SheetsFollowTabOrderThenName) {
  const std::filesystem::path dir = folder("sheets");
  const std::filesystem::path path = dir / "sheets.dxf";
  std::ofstream(path, std::ios::binary) << dxf_text(R"(0 SECTION
2 OBJECTS
0 LAYOUT
5 1A
100 AcDbPlotSettings
100 AcDbLayout
1 Z
71 1
0 LAYOUT
5 1B
100 AcDbPlotSettings
100 AcDbLayout
1 B
71 2
0 LAYOUT
5 1C
100 AcDbPlotSettings
100 AcDbLayout
1 A
71 1
0 LAYOUT
5 1D
100 AcDbPlotSettings
100 AcDbLayout
1 C
71 65537
0 ENDSEC
0 EOF
)");
  const StepRun run = run_steps(path);
  const OpenedSheets* opened = std::get_if<OpenedSheets>(&run.outcome);
  ASSERT_NE(opened, nullptr) << error_text(run.outcome);
  // Tab orders are compared as whole 32-bit numbers: 65537 comes after 2.
  EXPECT_EQ(opened->layouts, (std::vector<std::string>{"A", "Z", "B", "C"}));
  const ViewerDocument document = make_document(*std::get_if<OpenedSheets>(&run.outcome));
  ASSERT_EQ(document.sheets.size(), 5u);
  EXPECT_FALSE(document.sheets[0].layout);
  EXPECT_EQ(document.sheets[1].label, std::optional<std::string>("A"));
  EXPECT_EQ(document.sheets[3].layout, std::optional<std::string>("B"));
  std::filesystem::remove_all(dir);
}

// The dynamic block "DYN" (one linear parameter) and three references to it
// whose stored value stretches the parameter to 12 units; the evaluation
// brings each to its stored state.
const char* kDynamicBlockDrawing = R"(0 SECTION
2 HEADER
9 $ACADVER
1 AC1018
9 $HANDSEED
5 1000
0 ENDSEC
0 SECTION
2 TABLES
0 TABLE
2 BLOCK_RECORD
5 1
330 0
100 AcDbSymbolTable
70 1
0 BLOCK_RECORD
5 10
102 {ACAD_XDICTIONARY
360 11
102 }
330 1
100 AcDbSymbolTableRecord
100 AcDbBlockTableRecord
2 DYN
0 ENDTAB
0 ENDSEC
0 SECTION
2 BLOCKS
0 BLOCK
5 20
330 10
100 AcDbEntity
8 0
100 AcDbBlockBegin
2 DYN
70 0
10 0
20 0
30 0
3 DYN
0 LINE
5 100
330 10
100 AcDbEntity
8 0
100 AcDbLine
10 0
20 0
30 0
11 1
21 0
31 0
0 ENDBLK
5 21
330 10
100 AcDbEntity
8 0
100 AcDbBlockEnd
0 ENDSEC
0 SECTION
2 ENTITIES
0 INSERT
5 50
102 {ACAD_XDICTIONARY
360 60
102 }
100 AcDbEntity
8 0
100 AcDbBlockReference
2 DYN
10 0
20 0
30 0
0 INSERT
5 51
102 {ACAD_XDICTIONARY
360 60
102 }
100 AcDbEntity
8 0
100 AcDbBlockReference
2 DYN
10 5
20 0
30 0
0 INSERT
5 52
102 {ACAD_XDICTIONARY
360 60
102 }
100 AcDbEntity
8 0
100 AcDbBlockReference
2 DYN
10 9
20 0
30 0
0 ENDSEC
0 SECTION
2 OBJECTS
0 DICTIONARY
5 C
330 0
100 AcDbDictionary
281 1
0 DICTIONARY
5 11
330 10
100 AcDbDictionary
281 1
3 ACAD_ENHANCEDBLOCK
360 12
0 ACAD_EVALUATION_GRAPH
5 12
330 11
100 AcDbEvalGraph
360 30
0 BLOCKLINEARPARAMETER
5 30
330 12
100 AcDbEvalExpr
90 1
100 AcDbBlockElement
300 Distance1
100 AcDbBlockParameter
280 1
100 AcDbBlock2PtParameter
1010 0
1020 0
1030 0
1011 10
1021 0
1031 0
170 0
100 AcDbBlockLinearParameter
0 DICTIONARY
5 60
330 50
100 AcDbDictionary
281 1
3 AcDbBlockRepresentation
360 61
0 DICTIONARY
5 61
330 60
100 AcDbDictionary
281 1
3 AcDbRepData
360 62
3 AppDataCache
360 63
0 ACDB_BLOCKREPRESENTATION_DATA
5 62
330 61
100 AcDbBlockRepresentationData
70 1
340 10
0 DICTIONARY
5 63
330 61
100 AcDbDictionary
281 1
3 ACAD_ENHANCEDBLOCKDATA
360 64
0 DICTIONARY
5 64
330 63
100 AcDbDictionary
281 1
3 1
360 70
0 XRECORD
5 70
330 64
100 AcDbXrecord
10 0
20 0
30 0
10 12
20 0
30 0
0 ENDSEC
0 EOF
)";

// The count of evaluated references is noted last, in the drawing's warnings
// and in the document's notes alike; a drawing without dynamic blocks gets no
// such note.
TEST(OpeningJob, DynamicBlockNoticeEndsTheWarningsAndTheNotes) {
  const std::filesystem::path dir = folder("dynamic");
  const std::filesystem::path dynamic = dir / "dynamic.dxf", plain = dir / "plain.dxf";
  std::ofstream(dynamic, std::ios::binary) << dxf_text(kDynamicBlockDrawing);
  std::ofstream(plain, std::ios::binary) << kGoodDrawing;
  const std::string notice = "3 dynamic block reference(s) evaluated to their current state";

  const StepRun run = run_steps(dynamic);
  const OpenedSheets* opened = std::get_if<OpenedSheets>(&run.outcome);
  ASSERT_NE(opened, nullptr) << error_text(run.outcome);
  ASSERT_FALSE(opened->notes.empty());
  EXPECT_EQ(opened->notes.back(), notice);
  EXPECT_EQ(opened->notes, opened->drawing->notices);
  // Each reference now shows an anonymous block of its own.
  std::size_t evaluated = 0;
  for (const doc::SharedEntity& record : opened->drawing->model)
    if (const auto* insert = record->get_if<doc::Insert>(); insert && insert->block_name.starts_with("*U")) ++evaluated;
  EXPECT_EQ(evaluated, 3u);

  const StepRun without = run_steps(plain);
  const OpenedSheets* ordinary = std::get_if<OpenedSheets>(&without.outcome);
  ASSERT_NE(ordinary, nullptr) << error_text(without.outcome);
  for (const std::string& note : ordinary->notes) EXPECT_EQ(note.find("dynamic block"), std::string::npos) << note;
  std::filesystem::remove_all(dir);
}

// Polls the viewer like the frame does until the condition holds (at most 10 s).
template <typename Done>
bool poll_until(ViewerApp& app, Done done) {
  for (int i = 0; i < 1000; ++i) {
    // The poll tells whether a job exists after it (the frame then asks for a repaint).
    const bool running = poll_opening_job(app);
    EXPECT_EQ(running, app.opening_job.has_value());
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(OpeningJob, CancelEmptiesTheQueueAndAPathDroppedAfterwardsOpensNext) {
  const std::filesystem::path dir = folder("queue");
  const std::filesystem::path good = dir / "good.dxf", slow = dir / "slow.dxf";
  std::ofstream(good, std::ios::binary) << kGoodDrawing;
  // Reading a FIFO waits for a writer: the job stays in its first stage.
  ASSERT_EQ(::mkfifo(slow.c_str(), 0600), 0);
  ViewerApp app;
  const std::filesystem::path second = dir / "second.dxf";
  for (const auto& path : {slow, good, second}) request_open(app, path);
  ASSERT_TRUE(app.opening_job);
  EXPECT_EQ(app.opening_job->stage(), 0);
  // The waiting paths keep the order they came in.
  ASSERT_EQ(app.pending_paths.size(), 2u);
  EXPECT_EQ(app.pending_paths.front(), good);
  EXPECT_EQ(app.pending_paths.back(), second);
  cancel_opening(app);
  EXPECT_TRUE(app.pending_paths.empty());
  request_open(app, good);  // dropped on the window after the cancel
  EXPECT_EQ(app.pending_paths.size(), 1u);
  // Let the read end: a writer opens the FIFO and closes it again.
  const std::string cancelled = std::string(tr(app.language, 39)) + ": " + slow.string();
  EXPECT_TRUE(poll_until(app, [&] {
    if (const int fd = ::open(slow.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    return !app.status_line.empty();
  }));
  EXPECT_EQ(app.status_line, cancelled);
  EXPECT_TRUE(poll_until(app, [&] { return !app.opening_job; }));
  EXPECT_EQ(app.documents.size(), 1u);
  EXPECT_TRUE(app.status_line.empty());
  std::filesystem::remove_all(dir);
}

// Queued paths open one after another in the order they came; the last one ends as the current tab.
TEST(OpeningJob, QueuedPathsOpenInOrder) {
  const std::filesystem::path dir = folder("order");
  std::vector<std::filesystem::path> paths;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) {
    paths.push_back(dir / name);
    std::ofstream(paths.back(), std::ios::binary) << kGoodDrawing;
  }
  ViewerApp app;
  for (const auto& path : paths) request_open(app, path);
  ASSERT_TRUE(poll_until(app, [&] { return app.documents.size() == 3 && !app.opening_job; }));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(app.documents[i]->path, paths[i]);
  EXPECT_EQ(app.current_document, 2u);
  std::filesystem::remove_all(dir);
}

// Escape cancels the running job and empties the queue, closes the Print
// dialog and the windows, and stops measuring; with nothing open it only
// resets the window flags.
TEST(OpeningJob, EscapeCancelsTheJobAndClosesTheDialogs) {
  const std::filesystem::path dir = folder("escape");
  const std::filesystem::path good = dir / "good.dxf", slow = dir / "slow.dxf";
  std::ofstream(good, std::ios::binary) << kGoodDrawing;
  ASSERT_EQ(::mkfifo(slow.c_str(), 0600), 0);
  ViewerApp app;
  for (const auto& path : {slow, good}) request_open(app, path);
  ASSERT_TRUE(app.opening_job);
  app.print_job.open = true;
  app.print_job.message = "Saved";
  app.show_about = app.show_attribution = app.show_notes = true;
  app.measuring.measure_mode = kMeasureDistance;
  app.measuring.measure_points = {{1, 2}};
  app.measuring.measurement = Measurement{3.0, kMeasureDistance};
  press_escape(app);
  EXPECT_TRUE(app.pending_paths.empty());
  EXPECT_FALSE(app.print_job.open);
  EXPECT_FALSE(app.print_job.message);
  EXPECT_FALSE(app.show_about || app.show_attribution || app.show_notes);
  EXPECT_EQ(app.measuring.measure_mode, kMeasureNone);
  EXPECT_TRUE(app.measuring.measure_points.empty());
  EXPECT_FALSE(app.measuring.measurement);
  const std::string cancelled = std::string(tr(app.language, 39)) + ": " + slow.string();
  EXPECT_TRUE(poll_until(app, [&] {
    if (const int fd = ::open(slow.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    return !app.opening_job;
  }));
  EXPECT_EQ(app.status_line, cancelled);
  EXPECT_TRUE(app.documents.empty());

  ViewerApp idle;
  idle.show_lineweights = true;
  idle.show_search = true;
  press_escape(idle);
  EXPECT_FALSE(idle.opening_job);
  EXPECT_TRUE(idle.show_lineweights && idle.show_search);
  EXPECT_EQ(idle.measuring.measure_mode, kMeasureNone);
  std::filesystem::remove_all(dir);
}

TEST(OpeningJob, OutcomesAreLoggedUnderTheViewerTarget) {
  const std::filesystem::path dir = folder("log");
  const std::filesystem::path good = dir / "good.dxf";
  std::ofstream(good, std::ios::binary) << kGoodDrawing;
  ViewerApp app;
  request_open(app, dir / "missing.dxf");
  ASSERT_TRUE(poll_until(app, [&] { return !app.opening_job; }));
  EXPECT_EQ(app.status_line, std::string(tr(app.language, 30)) + ": " + (dir / "missing.dxf").string() + ": " +
                                 os_error_text(ENOENT));
  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  auto logger = spdlog::get("vorn_ui_view");
  ASSERT_TRUE(logger);
  logger->sinks().push_back(sink);
  request_open(app, dir / "missing.dxf");
  ASSERT_TRUE(poll_until(app, [&] { return !app.opening_job; }));
  request_open(app, good);
  ASSERT_TRUE(poll_until(app, [&] { return !app.opening_job; }));
  logger->sinks().clear();
  ASSERT_EQ(app.documents.size(), 1u) << app.status_line;
  const ViewerDocument& opened = *app.documents[0];
  EXPECT_NE(log.str().find("[warning] " + (dir / "missing.dxf").string() + ": "), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("[info] opened " + good.string() + " read-only (" + std::to_string(opened.sheets.size()) +
                           " spaces, " + std::to_string(opened.notes.size()) + " notes)"),
            std::string::npos)
      << log.str();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorn::ui
