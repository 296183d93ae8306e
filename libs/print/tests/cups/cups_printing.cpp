// Printing through a private CUPS scheduler with a cups-pdf queue, started by
// the CTest fixture (tests/cupsd.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "vorn/pdf/content.h"
#include "vorn/pdf/document.h"
#include "vorn/print/printers.h"

namespace vorn::print {
namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path state;
  std::string queue;
  std::string skip_reason;
};

// Skipping has two sources: environment variables that are not set, or a file named skip in the
// state directory, whose first line is the reason. An empty skip_reason means the test should run.
Fixture fixture() {
  Fixture f;
  const char* state = std::getenv("VORN_CUPS_STATE");
  const char* queue = std::getenv("VORN_CUPS_QUEUE");
  if (!state || !queue) {
    f.skip_reason = "run through ctest, which starts the private CUPS scheduler";
    return f;
  }
  f.state = state;
  f.queue = queue;
  std::ifstream skip(f.state / "skip");
  if (skip) std::getline(skip, f.skip_reason);
  return f;
}

// This has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, which must
// be the test itself. With CI set to "true" a skip becomes a failure, so a scheduler that did not
// start cannot go unnoticed there.
#define SKIP_WITHOUT_CUPSD(f)                                                                  \
  if (!(f).skip_reason.empty()) {                                                              \
    std::printf("skipped: %s\n", (f).skip_reason.c_str());                                     \
    if (std::getenv("CI") && std::string(std::getenv("CI")) == "true") FAIL() << (f).skip_reason; \
    GTEST_SKIP() << (f).skip_reason;                                                           \
  }

std::vector<std::uint8_t> one_page_pdf() {
  pdf::DocumentInfo info;
  info.creator = info.producer = "Vorn";
  auto doc = pdf::create_pdf_document({}, info);
  pdf::ContentStream c;
  c.move_to(72, 72);
  c.line_to(500, 700);
  c.stroke();
  // The page is A4 in points: 210 mm / 25.4 * 72 = 595.276. EXPECT is used because ASSERT cannot
  // return from a function with a result.
  EXPECT_TRUE(doc.add_page(595.276, 841.89, c, {}).ok());
  return pdf::finish_pdf_document(std::move(doc)).value();
}

TEST(CupsPrinting, ListsTheQueueAsTheDefault) {
  Fixture f = fixture();
  SKIP_WITHOUT_CUPSD(f);
  auto queues = list_printers();
  // The scheduler is private to the tests, so a second queue would mean another scheduler
  // answered.
  ASSERT_EQ(queues.size(), 1u);
  EXPECT_EQ(queues[0].name, f.queue);
  EXPECT_TRUE(queues[0].is_default);
  EXPECT_TRUE(query_printers());
}

TEST(CupsPrinting, SubmitsAPdfThatTheQueueWritesOut) {
  Fixture f = fixture();
  SKIP_WITHOUT_CUPSD(f);
  PrintOptions options;
  options.title = "vorn sheet";
  options.queue = f.queue;
  options.copies = 1;
  options.sides = 1;
  auto reply = submit_pdf_job(one_page_pdf(), options);
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  // rfind from position 0 can match only at the start, which makes this a prefix test. The job
  // number after the hyphen is left open.
  EXPECT_EQ(reply->rfind("request id is " + f.queue + "-", 0), 0u) << *reply;

  // cups-pdf writes the job into the queue's output directory.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  fs::path written;
  while (written.empty() && std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    // With an error code, a directory that does not exist yet gives an empty range instead of an
    // exception, and the loop tries again.
    for (const auto& e : fs::directory_iterator(f.state / "out", ec)) {
      if (e.path().extension() == ".pdf" && e.file_size(ec) > 0) written = e.path();
    }
    if (written.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(written.empty()) << "cups-pdf wrote no file";
  // A size above zero shows only that writing has begun.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::ifstream in(written, std::ios::binary);
  // Sized in advance so that read() has room. A shorter file leaves zero bytes in it and fails the
  // comparison.
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

TEST(CupsPrinting, AMissingQueueIsRefusedWithTheSpoolersText) {
  Fixture f = fixture();
  SKIP_WITHOUT_CUPSD(f);
  PrintOptions options;
  options.title = "x";
  options.queue = "NoSuchQueue";
  auto reply = submit_pdf_job(one_page_pdf(), options);
  ASSERT_FALSE(reply.ok());
  // The part after our prefix is lp's own wording, so this line depends on the text CUPS prints.
  EXPECT_EQ(reply.error().message, "the print spooler refused the job: lp: Error - The printer or class does not exist.");
}

}  // namespace
}  // namespace vorn::print
