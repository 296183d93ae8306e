// The text of --list-printers: the backend line, then one line per queue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vorn/print/printers.h"

namespace vorn::app {

// The first line, written before the printers are asked for.
inline constexpr std::string_view kPrinterBackendLine = "backend: CUPS\n";

// The lines after the backend line: "printers: none" for an empty list, else
// one tab-separated line per queue in the list's order.
std::string printer_queue_lines(const std::vector<print::PrinterQueue>& queues);

}  // namespace vorn::app
