#include <cstdio>
#include <cstdlib>
#include <string>

#include "headless_print.h"
#include "vorn/app/entry.h"
#include "vorn/app/printer_listing.h"
#include "vorn/print/printers.h"
#include "vorn/ui/window.h"

namespace vorn::app {
namespace {

int print_without_window(const CommandLine& cl) {
  Result<void, std::string> printed = print_headless(cl);
  if (printed) return 0;
  write_text(stderr, "vorn-viewer: " + printed.error() + "\n");
  return 1;
}

int run_window(const CommandLine& cl) {
  ui::WindowRun run;
  run.files = cl.files;
  run.find_text = cl.find_text;
  run.open_print_dialog = cl.open_print_dialog;
  run.print_target = static_cast<ui::PrintTarget>(cl.print_target);
  run.printer_name = cl.printer_name;
  run.plot_style_file = cl.plot_style_file;
  run.pc3_file = cl.pc3_file;
  const ui::WindowOutcome outcome = ui::run_viewer_window(run);
  if (outcome.job_running) {
    // The opening thread may be anywhere in its work (a read that never
    // returns, a long decode); the process ends without waiting for it or
    // tearing down what it may still use.
    std::fflush(nullptr);
    std::_Exit(outcome.status);
  }
  return outcome.status;
}

}  // namespace

int run_mode(const CommandLine& cl) {
  if (cl.printer_listing) {
    write_text(stdout, printer_listing_text(print::list_printers()));
    return 0;
  }
  if (cl.printer_name && !cl.open_print_dialog) return print_without_window(cl);
  if (cl.print_output) return print_without_window(cl);
  return run_window(cl);
}

int run_main(int argc, char** argv) { return run_main_with(argc, argv, &run_mode); }

}  // namespace vorn::app
