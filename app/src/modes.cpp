#include <cstdio>
#include <cstdlib>

#include "vorn/app/entry.h"
#include "vorn/ui/window.h"
#include "window_mode.h"

namespace vorn::app {

ui::WindowRun window_run_for(const CommandLine& cl) {
  ui::WindowRun run;
  run.files = cl.files;
  run.find_text = cl.find_text;
  run.open_print_dialog = cl.open_print_dialog;
  run.print_target = static_cast<ui::PrintTarget>(cl.print_target);
  run.printer_name = cl.printer_name;
  run.plot_style_file = cl.plot_style_file;
  run.pc3_file = cl.pc3_file;
  return run;
}

namespace {

int run_window(const CommandLine& cl) {
  const ui::WindowOutcome outcome = ui::run_viewer_window(window_run_for(cl));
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
  if (!needs_window(cl)) return run_headless_mode(cl);
  return run_window(cl);
}

int run_main(int argc, char** argv) { return run_main_with(argc, argv, &run_mode); }

}  // namespace vorn::app
