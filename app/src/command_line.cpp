/*
 * Turns the argument list into one of four outcomes in a single pass, then checks combinations
 * once the loop is done. An option with a value also consumes the next argument, whatever it looks
 * like, and a repeated option overwrites the earlier value. Help, version and errors return at
 * once, so the first of them decides and later arguments are not read. Texts are repaired to
 * UTF-8, while paths keep the bytes given. The finished record is what needs_window reads to
 * choose between the window and a headless run.
 */
#include "vorn/app/command_line.h"

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace vorn::app {
namespace {

// A new option needs a line here as well as a branch in the parser; the tests pin the number of
// lines and some of the wording.
constexpr std::string_view kUsage =
    "usage: vorn-viewer [options] [files\u2026]\n"
    "\n"
    "Open DWG, DXF and DWT drawings read-only. The viewer never writes to a drawing.\n"
    "\n"
    "options:\n"
    "  --find TEXT            open the text search panel with TEXT already searched\n"
    "  --print OUT.pdf        plot the drawing to OUT.pdf and exit (no window)\n"
    "  --print-target WHICH   what --print plots: current (default), all (every layout sheet in\n"
    "                         tab order, one PDF) or model\n"
    "  --print-printer NAME   send the plot to the system printer NAME (NAME `default` = the\n"
    "                         system default printer) instead of saving a PDF\n"
    "  --print-copies N       copies for --print-printer (1..999; default 1)\n"
    "  --print-grayscale      print --print-printer in monochrome\n"
    "  --plot-style FILE      plot with the .ctb/.stb table FILE instead of the drawing's own\n"
    "  --pc3 FILE             offer the paper sizes of the .pc3 configuration FILE\n"
    "  --list-printers        list the system printers and exit (acceptance)\n"
    // The dialog opens on the current drawing after start-up, the last one named that opened.
    "  --print-dialog         open the Print dialog on the last drawing at startup (acceptance)\n"
    "  -h, --help             print this help and exit\n"
    "  -V, --version          print the version and exit\n";

CommandLineError error(std::string_view message) {
  std::string text;
  // The 3 covers the two line feeds after the message and the one at the end.
  text.reserve(message.size() + kUsage.size() + 3);
  text.append(message);
  text.append("\n\n");
  text.append(kUsage);
  text.push_back('\n');
  return CommandLineError{std::move(text)};
}

// Reads the --print-copies value: one optional leading "+", then at least one
// decimal digit, as an unsigned 32-bit number.
std::optional<std::uint32_t> parse_copies(std::string_view text) {
  const std::optional<std::uint64_t> value = parse_uint64(text);
  // The number is read as 64 bits so that 4294967296 is refused here; a plain narrowing cast would
  // turn it into 0.
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

}  // namespace

std::string_view usage_text() { return kUsage; }

ParseOutcome parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  const std::size_t n = args.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& raw = args[i];
    // The repaired copy is for comparing and for messages; a file name is stored from raw, since a
    // repaired name might not match the file on disk.
    const std::string text = utf8_repair(raw);
    // Options with a value take the next argument as it stands.
    auto next = [&]() -> const std::string* { return i + 1 < n ? &args[++i] : nullptr; };

    if (text == "-h" || text == "--help") return ShowHelp{};
    if (text == "-V" || text == "--version") return ShowVersion{};

    if (text == "--find") {
      auto v = next();
      if (!v) return error("--find needs a text");
      cl.find_text = utf8_repair(*v);
    } else if (text == "--print") {
      auto v = next();
      if (!v) return error("--print needs an output file");
      cl.print_output = std::filesystem::path(*v);
    } else if (text == "--print-target") {
      auto v = next();
      if (!v) return error("--print-target needs current, all or model");
      // Lowercasing accepts ALL or Model, and an unknown word is reported in lower case too: Sheet
      // becomes `sheet`.
      const std::string word = ascii_lowercase(utf8_repair(*v));
      if (word == "current") {
        cl.print_target = PrintTarget::Current;
      } else if (word == "all") {
        cl.print_target = PrintTarget::All;
      } else if (word == "model") {
        cl.print_target = PrintTarget::Model;
      } else {
        return error("--print-target: unknown target `" + word + "` (current, all, model)");
      }
    } else if (text == "--print-printer") {
      auto v = next();
      if (!v) return error("--print-printer needs a printer name");
      cl.printer_name = utf8_repair(*v);
    } else if (text == "--print-copies") {
      auto v = next();
      if (!v) return error("--print-copies needs a number");
      const std::string value = utf8_repair(*v);
      auto copies = parse_copies(value);
      if (!copies) return error("--print-copies: `" + value + "` is not a number");
      // Out-of-range counts are limited, not refused: 0 becomes 1 and 1000 becomes 999.
      cl.copies = *copies == 0 ? 1 : (*copies >= 999 ? 999 : *copies);
    } else if (text == "--print-grayscale") {
      cl.grayscale = true;
    } else if (text == "--plot-style") {
      auto v = next();
      if (!v) return error("--plot-style needs a file");
      cl.plot_style_file = std::filesystem::path(*v);
    } else if (text == "--pc3") {
      auto v = next();
      if (!v) return error("--pc3 needs a file");
      cl.pc3_file = std::filesystem::path(*v);
    } else if (text == "--list-printers") {
      cl.printer_listing = true;
    } else if (text == "--print-dialog") {
      cl.open_print_dialog = true;
    } else if (text.size() > 1 && text.front() == '-') {
      return error("unknown option `" + text + "`");
    } else {
      // A lone "-" and an empty argument also land here, because the option test needs more than
      // one character.
      cl.files.emplace_back(raw);
    }
  }

  if (cl.print_output && cl.printer_name) {
    return error("--print and --print-printer are different destinations; use one");
  }
  // The printer listing does not lift this rule: --list-printers with --print and no file is still
  // an error.
  if ((cl.print_output || cl.printer_name) && cl.files.empty()) {
    return error("plotting needs a drawing");
  }
  return cl;
}

bool needs_window(const CommandLine& cl) {
  if (cl.printer_listing) return false;
  // With --print-dialog the printer name goes to the window instead of starting a headless print.
  if (cl.printer_name && !cl.open_print_dialog) return false;
  // A plot file keeps the run headless even when --print-dialog is given too.
  return !cl.print_output;
}

}  // namespace vorn::app
