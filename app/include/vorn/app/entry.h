#pragma once

namespace vorn::app {

// Runs the program with its arguments and returns the process exit status.
int run_main(int argc, char** argv);

}  // namespace vorn::app
