// System printing through the CUPS command-line tools: the printer queues,
// whether the scheduler's status tool runs, and handing a PDF to the spooler.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/base/result.h"

namespace vorn::print {

// The log target of the printing library.
inline constexpr const char* kPrintLogTarget = "vorn_print";

struct PrinterQueue {
  std::string name;
  std::string description;
  bool is_default = false;

  friend bool operator==(const PrinterQueue&, const PrinterQueue&) = default;
};

// The CUPS queues in the order lpstat reports them; empty (with a warning
// logged) when lpstat cannot run or the scheduler does not list its queues.
// Blocks while the tools run (15 s and 10 s deadlines).
std::vector<PrinterQueue> list_printers();

// Runs lpstat -l -p -d -r to its end; true when it could be started.
bool query_printers();

struct PrintOptions {
  std::string title;
  std::optional<std::string> queue;  // absent: the system's default printer
  std::uint32_t copies = 1;
  bool monochrome = false;
  std::uint8_t sides = 0;  // 0 one-sided, 1 two-sided long edge, 2 short edge, else not given
};

// Hands the PDF bytes to the spooler (through lp's standard input, no
// temporary file); gives the spooler's answer line, such as the request id.
Result<std::string> submit_pdf_job(std::span<const std::uint8_t> pdf, const PrintOptions& options);

// Parsers of the tools' C-locale output, public for their tests.
struct LpstatListing {
  std::vector<PrinterQueue> queues;
  bool scheduler_answered = false;  // a printer line or a default destination was reported
};
LpstatListing parse_lpstat_printers(std::string_view output);
// Destination names of `lpstat -e`, one per line.
std::vector<std::string> parse_lpstat_destinations(std::string_view output);
// The lp argument list for the options (after the program name).
std::vector<std::string> lp_arguments(const PrintOptions& options);

}  // namespace vorn::print
