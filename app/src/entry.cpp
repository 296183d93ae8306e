#include "vorn/app/entry.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "headless_print.h"
#include "vorn/app/command_line.h"
#include "vorn/dwg/bridge.h"
#include "vorn/dwg/worker.h"

namespace vorn::app {

int run_main_with(int argc, char** argv, ModeRunner run_mode) {
  // A worker copy of this program is recognised before anything else; it
  // answers one request and ends without touching the window system.
  const dwg::WorkerRun worker = dwg::run_worker_if_requested(argc, argv);
  if (worker.is_worker) return worker.write_failed ? 1 : 0;
  dwg::use_own_worker();
  // The viewer waits for the programs it starts (the DWG worker, the print spooler's tools). An
  // ignored SIGCHLD handed down by whoever started us would let the system reap them and lose how
  // they ended, so the default disposition is restored.
  std::signal(SIGCHLD, SIG_DFL);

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
  return run_mode(std::get<CommandLine>(outcome));
}

}  // namespace vorn::app
