// The modes that need no window: the printer listing and printing a drawing
// to a plot file or a printer.
#include <cstdio>
#include <string>

#include "headless_print.h"
#include "vorn/app/entry.h"
#include "vorn/app/printer_listing.h"
#include "vorn/print/printers.h"

namespace vorn::app {

int run_headless_mode(const CommandLine& cl) {
  if (cl.printer_listing) {
    // The backend line shows before the listing tools run, which may take up to their deadlines.
    write_text(stdout, kPrinterBackendLine);
    std::fflush(stdout);
    write_text(stdout, printer_queue_lines(print::list_printers()));
    return 0;
  }
  Result<void, std::string> printed = print_headless(cl);
  if (printed) return 0;
  write_text(stderr, "vorn-viewer: " + printed.error() + "\n");
  return 1;
}

}  // namespace vorn::app
