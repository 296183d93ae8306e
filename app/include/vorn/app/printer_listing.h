// The text of --list-printers: the backend line, then one line per queue.
#pragma once

#include <string>
#include <vector>

#include "vorn/print/printers.h"

namespace vorn::app {

std::string printer_listing_text(const std::vector<print::PrinterQueue>& queues);

}  // namespace vorn::app
