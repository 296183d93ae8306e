#include "vorn/dwg/worker.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "kestrand/io/dwg/dwg_reader.h"
#include "vorn/base/file.h"

namespace vorn::dwg {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes request(std::uint8_t kind, std::string_view label, std::string_view rest = {}) {
  Bytes out = build_request_header(static_cast<RequestKind>(kind), 1 << 20, 1 << 20, label);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

std::string message_of(const ConversionResult& result) { return result.ok() ? "<converted>" : result.error().message; }

TEST(AnswerRequest, RefusesWhatItCannotRead) {
  const std::string cant_read(kUnreadableRequest);
  Bytes short_header = request(1, "");
  short_header.resize(12);
  EXPECT_EQ(message_of(answer_request({})), cant_read);
  EXPECT_EQ(message_of(answer_request(short_header)), cant_read);
  EXPECT_EQ(message_of(answer_request(request(9, ""))), cant_read);
  EXPECT_EQ(message_of(answer_request(request(1, "\xc3"))), cant_read);
}

// A kind-1 request takes its input limit and its output limit each from its own field.
TEST(AnswerRequest, KindOneAppliesEachLimitInItsPlace) {
  Bytes refused = build_request_header(RequestKind::DwgToDxf, 10, 1 << 20, "");
  refused.insert(refused.end(), 11, 'A');
  EXPECT_EQ(message_of(answer_request(refused)),
            "DWG: the file is 0.0 MB, larger than the 0.0 MB accepted by this bridge");
  Bytes read = build_request_header(RequestKind::DwgToDxf, 1 << 20, 10, "");
  read.insert(read.end(), 11, 'A');
  const std::string message = message_of(answer_request(read));
  EXPECT_TRUE(message.starts_with("DWG: ")) << message;
  EXPECT_EQ(message.find("larger than"), std::string::npos) << message;
}

TEST(AnswerRequest, KindTwoConvertsOrRefusesItsTarget) {
  const std::string payload = std::string("\0", 1) + "  0\r\nEOF\r\n";
  // The request reaches the conversion: its failures are the reader's or the writer's.
  const std::string converted = message_of(answer_request(request(2, "AC1032", payload)));
  EXPECT_TRUE(converted == "<converted>" || converted.starts_with("DXF: ") || converted.starts_with("DWG write: "))
      << converted;
  // A target that can't be named is refused by its own sentence first.
  EXPECT_EQ(message_of(answer_request(request(2, "AC1009", payload))),
            "DWG version `AC1009` can't be written (this bridge writes 2000, 2004, 2007, 2010, 2013, 2018)");
}

// An entity of a kind the codec does not know, with no DWG body, cannot be
// written: the file leaves it out and the reply's notices count it under its
// type name, beside the line and the FIELD object that are written.
TEST(AnswerRequest, KindTwoCountsRecordsWithoutAWriterInItsNotices) {
  const std::string dxf =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1018\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nFIELD\n  2\nAcDbField\n  3\nObjectDBX Classes\n"
      " 90\n1152\n 91\n1\n280\n0\n281\n0\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n40\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
      " 11\n1.0\n 21\n1.0\n 31\n0.0\n  0\nACME_WIDGET\n  5\n41\n  8\n0\n 10\n2.0\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n"
      "  0\nFIELD\n  5\n50\n330\nC\n100\nAcDbField\n  1\n_text\n  2\n%<\\_FldIdx 0>%\n 90\n0\n 97\n0\n"
      " 91\n63\n 92\n0\n 94\n2\n 95\n2\n 96\n0\n300\n\n 93\n1\n  6\nACFD_FIELD_VALUE\n 90\n1\n 91\n0\n"
      "304\nACVALUE_END\n301\nx\n 98\n1\n  0\nENDSEC\n  0\nEOF\n";
  for (const std::string_view target : {"AC1015", "AC1018", "AC1032"}) {
    SCOPED_TRACE(target);
    const ConversionResult converted = answer_request(request(2, target, std::string("\0", 1) + dxf));
    ASSERT_TRUE(converted.ok()) << converted.error().message;
    EXPECT_EQ(converted.value().notices, std::vector<std::string>{"ACME_WIDGET\t1"});
  }
}

// The request's version floor, trimmed and in any letter case, raises the
// text before it is read: a FIELD's group-4 format that only the raised
// text's scan finds (it comes before the field's evaluator group) reaches the
// file, stored there as the value's format.
TEST(AnswerRequest, KindTwoRaisesTheTextToItsVersionFloor) {
  const std::string dxf =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nFIELD\n  2\nAcDbField\n  3\nObjectDBX Classes\n"
      " 90\n1152\n 91\n1\n280\n0\n281\n0\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n40\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
      " 11\n1.0\n 21\n1.0\n 31\n0.0\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n"
      "  0\nFIELD\n  5\n50\n330\nC\n100\nAcDbField\n  4\n%tc1\n  1\n_text\n  2\n%<\\_FldIdx 0>%\n 90\n0\n"
      " 97\n0\n 91\n63\n 92\n0\n 94\n2\n 95\n2\n 96\n0\n  0\nENDSEC\n  0\nEOF\n";
  const std::string floor = " ac1021 ";
  const ConversionResult converted =
      answer_request(request(2, "AC1032", std::string(1, static_cast<char>(floor.size())) + floor + dxf));
  ASSERT_TRUE(converted.ok()) << converted.error().message;
  kestrand::DwgReadOptions options;
  options.input = converted.value().payload;
  auto read = kestrand::read_dwg_file_entry(options);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const auto* field = read.value().document.objects.find_as<kestrand::Field>(0x50);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->value_format, "%tc1");
}

TEST(ParseDwgTargetVersion, AcceptsTheSixWritableReleases) {
  auto accepted = parse_dwg_target_version(" ac1032 ");
  ASSERT_TRUE(accepted.ok());
  EXPECT_EQ(*accepted, 9);
  EXPECT_EQ(*parse_dwg_target_version("AC1015"), 4);
  for (const char* refused : {"AC1009", "AC1014", "2018", "", " ac1012"}) {
    auto result = parse_dwg_target_version(refused);
    ASSERT_FALSE(result.ok()) << refused;
    EXPECT_EQ(result.error().message, "DWG version `" + std::string(refused) +
                                          "` can't be written (this bridge writes 2000, 2004, 2007, 2010, 2013, 2018)");
  }
}

TEST(AnswerRequest, KindTwoFiftyFiveAbortsWithoutAReply) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT((void)answer_request(request(255, "")), testing::KilledBySignal(SIGABRT), "");
}

TEST(RunWorkerIfRequested, OnlyTheExactFirstArgumentSelectsWorkerMode) {
  const char* second[] = {"vorn-viewer", "a.dwg", "--dwg-worker"};
  const char* longer[] = {"vorn-viewer", "--dwg-workers"};
  const char* none[] = {"vorn-viewer"};
  EXPECT_FALSE(run_worker_if_requested(3, second).is_worker);
  EXPECT_FALSE(run_worker_if_requested(2, longer).is_worker);
  EXPECT_FALSE(run_worker_if_requested(1, none).is_worker);
}

// Runs the stand-in as a real worker with these stdin bytes; returns its exit
// status (or -signal) and what it wrote. With `unreadable_input` its standard
// input is a directory, which can be opened but not read.
struct WorkerProcess {
  int status = 0;
  Bytes out;
};

WorkerProcess run_worker_process(const Bytes& input, bool close_output_first, bool unreadable_input = false) {
  int in[2];
  int out[2];
  EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int directory = unreadable_input ? ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (unreadable_input) {
    EXPECT_GE(directory, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, unreadable_input ? directory : in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const char* argv[] = {VORN_STAND_IN_WORKER, "--dwg-worker", nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), nullptr), 0);
  posix_spawn_file_actions_destroy(&actions);
  if (directory >= 0) ::close(directory);
  ::close(in[0]);
  ::close(out[1]);
  if (close_output_first) ::close(out[0]);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  for (std::size_t at = 0; at < input.size();) {
    const ssize_t n = ::write(in[1], input.data() + at, input.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  std::signal(SIGPIPE, previous);
  ::close(in[1]);
  WorkerProcess result;
  if (!close_output_first) {
    std::uint8_t buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.out.insert(result.out.end(), buffer, buffer + n);
    ::close(out[0]);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return result;
}

TEST(WorkerProcess, AnswersOnStandardOutputAndExits) {
  const WorkerProcess empty = run_worker_process({}, false);
  EXPECT_EQ(empty.status, 0);
  Bytes expected = {1};
  expected.insert(expected.end(), kUnreadableRequest.begin(), kUnreadableRequest.end());
  EXPECT_EQ(empty.out, expected);

  const WorkerProcess abort = run_worker_process(request(255, ""), false);
  EXPECT_EQ(abort.status, -SIGABRT);
  EXPECT_TRUE(abort.out.empty());

  // The reply can't be written: the worker exits with status 1.
  EXPECT_EQ(run_worker_process(request(1, ""), true).status, 1);
}

// A standard input that can't be read is not taken for an empty request: the
// reply names the system's error, and the worker still exits with status 0.
TEST(WorkerProcess, UnreadableInputGetsTheReadFailureReply) {
  const WorkerProcess unreadable = run_worker_process({}, false, true);
  EXPECT_EQ(unreadable.status, 0);
  const std::string message = "the DWG worker could not read its request: " + os_error_text(EISDIR);
  Bytes expected = {1};
  expected.insert(expected.end(), message.begin(), message.end());
  EXPECT_EQ(unreadable.out, expected);
}

}  // namespace
}  // namespace vorn::dwg
