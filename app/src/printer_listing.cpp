/*
 * Builds the queue lines in one string; an empty list gives just the "none" line, because the loop
 * then adds nothing.
 */
#include "vorn/app/printer_listing.h"

namespace vorn::app {

std::string printer_queue_lines(const std::vector<print::PrinterQueue>& queues) {
  std::string out;
  if (queues.empty()) out += "printers: none\n";
  for (const print::PrinterQueue& q : queues) {
    out += "printer\t";
    out += q.name;
    out += "\tdefault=";
    out += q.is_default ? "true" : "false";
    out += "\tdescription=";
    out += q.description;
    out += '\n';
  }
  return out;
}

}  // namespace vorn::app
