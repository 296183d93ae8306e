// Runs a program with an explicit argument vector (never a shell), in the C
// locale, feeding its standard input and collecting its output, with an
// optional deadline after which it is killed.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn::print {

struct ProgramRun {
  bool started = false;
  std::string start_error;  // why it could not start
  bool timed_out = false;
  int exit_status = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

ProgramRun run_program(const std::vector<std::string>& argv, std::span<const std::uint8_t> input,
                       std::optional<std::chrono::milliseconds> deadline);

}  // namespace vorn::print
