/*
 * Checks the exact text of the printer listing on queues built by hand, so the formatter is tested
 * without asking a print system, down to tabs, line ends and empty descriptions.
 */
#include "vorn/app/printer_listing.h"

#include <gtest/gtest.h>

namespace vorn::app {
namespace {

TEST(PrinterListing, EmptyListSaysNone) {
  EXPECT_EQ(kPrinterBackendLine, "backend: CUPS\n");
  EXPECT_EQ(printer_queue_lines({}), "printers: none\n");
}

TEST(PrinterListing, OneTabSeparatedLinePerQueueInOrder) {
  std::vector<print::PrinterQueue> queues{{"Office", "Second floor", true}, {"Lab", "", false}};
  EXPECT_EQ(printer_queue_lines(queues),
            "printer\tOffice\tdefault=true\tdescription=Second floor\n"
            "printer\tLab\tdefault=false\tdescription=\n");
}

}  // namespace
}  // namespace vorn::app
