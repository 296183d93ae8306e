// Printing from the command line without a window: one drawing plotted to a
// PDF file or sent to a system printer.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "vorn/app/command_line.h"
#include "vorn/base/result.h"

namespace vorn::app {

// Writes the text as it is (no formatting) to a standard stream.
inline void write_text(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// Plots the first drawing of the command line. On success the success line has
// been written to standard output. The error is the text that follows
// "vorn-viewer: ".
Result<void, std::string> print_headless(const CommandLine& cl);

}  // namespace vorn::app
