#pragma once

#include "vorn/app/command_line.h"

namespace vorn::app {

// Runs the program with its arguments and returns the process exit status.
// Every mode runs in this process (the tests' way in).
int run_main(int argc, char** argv);

// The modes that need the window, the plotter or the printers: runs one and
// returns the exit status.
using ModeRunner = int (*)(const CommandLine& cl);

// The program up to those modes: the DWG worker, help, version and
// command-line errors answered here; the rest handed to `run_mode`.
int run_main_with(int argc, char** argv, ModeRunner run_mode);

// The modes in this process: the printer listing, headless printing, the window.
int run_mode(const CommandLine& cl);

// The modes without a window (needs_window false): the printer listing and
// headless printing.
int run_headless_mode(const CommandLine& cl);

// The modes from the program's modules next to the executable, loaded on first
// use: vorn-viewer-modes.so for the window, vorn-viewer-print.so (plotting and
// printing only) for the rest. The worker and --version map neither; headless
// printing maps none of the window's libraries.
int run_mode_from_module(const CommandLine& cl);

}  // namespace vorn::app
