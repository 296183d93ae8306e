// The program's command line: every option vorn-viewer accepts, parsed into one
// record. Parsing does no input or output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vorn/base/version.h"

namespace vorn::app {

inline constexpr std::string_view kProgramName = "Vorn Viewer";
inline constexpr std::string_view kVersion = kProgramVersion;

// What --print plots.
enum class PrintTarget : std::uint8_t { Current = 0, All = 1, Model = 2 };

struct CommandLine {
  std::vector<std::filesystem::path> files;
  std::optional<std::string> find_text;
  std::optional<std::filesystem::path> print_output;
  PrintTarget print_target = PrintTarget::Current;
  std::optional<std::string> printer_name;
  std::uint32_t copies = 1;
  bool grayscale = false;
  std::optional<std::filesystem::path> plot_style_file;
  std::optional<std::filesystem::path> pc3_file;
  bool printer_listing = false;
  bool open_print_dialog = false;
};

struct ShowHelp {};
struct ShowVersion {};
// A command-line error: the whole text to write to standard error (the message,
// a blank line, the usage text and one more line feed).
struct CommandLineError {
  std::string text;
};

using ParseOutcome = std::variant<CommandLine, ShowHelp, ShowVersion, CommandLineError>;

// The usage text printed by --help and after every command-line error.
std::string_view usage_text();

// Parses the arguments after the program name, left to right.
ParseOutcome parse_command_line(const std::vector<std::string>& args);

// Whether the command line's mode opens the window: every mode but the printer
// listing and printing without the Print dialog.
bool needs_window(const CommandLine& cl);

}  // namespace vorn::app
