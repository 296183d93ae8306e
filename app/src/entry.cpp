#include "vorn/app/entry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "headless_print.h"
#include "vorn/app/command_line.h"
#include "vorn/app/printer_listing.h"
#include "vorn/dwg/bridge.h"
#include "vorn/dwg/worker.h"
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

int dispatch(const CommandLine& cl) {
  if (cl.printer_listing) {
    write_text(stdout, printer_listing_text(print::list_printers()));
    return 0;
  }
  if (cl.printer_name && !cl.open_print_dialog) return print_without_window(cl);
  if (cl.print_output) return print_without_window(cl);
  return run_window(cl);
}

}  // namespace

int run_main(int argc, char** argv) {
  // A worker copy of this program is recognised before anything else; it
  // answers one request and ends without touching the window system.
  const dwg::WorkerRun worker = dwg::run_worker_if_requested(argc, argv);
  if (worker.is_worker) return worker.write_failed ? 1 : 0;
  dwg::use_own_worker();

  std::vector<std::string> args;
  args.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  ParseOutcome outcome = parse_command_line(args);
  if (std::holds_alternative<ShowHelp>(outcome)) {
    write_text(stdout, usage_text());
    return 0;
  }
  if (std::holds_alternative<ShowVersion>(outcome)) {
    write_text(stdout, std::string(kProgramName) + " " + std::string(kVersion) + "\n");
    return 0;
  }
  if (auto* err = std::get_if<CommandLineError>(&outcome)) {
    write_text(stderr, err->text);
    return 2;
  }
  return dispatch(std::get<CommandLine>(outcome));
}

}  // namespace vorn::app
