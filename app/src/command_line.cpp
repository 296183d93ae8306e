#include "vorn/app/command_line.h"

#include <charconv>

namespace vorn::app {
namespace {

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
    "  --print-dialog         open the Print dialog on the first drawing at startup (acceptance)\n"
    "  -h, --help             print this help and exit\n"
    "  -V, --version          print the version and exit\n";

CommandLineError error(std::string_view message) {
  std::string text;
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
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string_view usage_text() { return kUsage; }

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // Length and the allowed range of the second byte (rejects overlongs,
    // surrogates and values above U+10FFFF).
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    if (len == 0) {
      append_utf8(out, 0xFFFD);
      ++i;
      continue;
    }
    // Consume the longest valid prefix; a broken sequence becomes one U+FFFD.
    std::size_t k = 1;
    for (; k < len && i + k < n; ++k) {
      const unsigned char c = p[i + k];
      const unsigned char min = (k == 1) ? lo : 0x80;
      const unsigned char max = (k == 1) ? hi : 0xBF;
      if (c < min || c > max) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (k == len) {
      append_utf8(out, cp);
    } else {
      append_utf8(out, 0xFFFD);
    }
    i += k;
  }
  return out;
}

ParseOutcome parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  const std::size_t n = args.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& raw = args[i];
    const std::string text = decode_utf8_lossy(raw);
    // Options with a value take the next argument as it stands.
    auto next = [&]() -> const std::string* { return i + 1 < n ? &args[++i] : nullptr; };

    if (text == "-h" || text == "--help") return ShowHelp{};
    if (text == "-V" || text == "--version") return ShowVersion{};

    if (text == "--find") {
      auto v = next();
      if (!v) return error("--find needs a text");
      cl.find_text = decode_utf8_lossy(*v);
    } else if (text == "--print") {
      auto v = next();
      if (!v) return error("--print needs an output file");
      cl.print_output = std::filesystem::path(*v);
    } else if (text == "--print-target") {
      auto v = next();
      if (!v) return error("--print-target needs current, all or model");
      const std::string word = ascii_lower(decode_utf8_lossy(*v));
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
      cl.printer_name = decode_utf8_lossy(*v);
    } else if (text == "--print-copies") {
      auto v = next();
      if (!v) return error("--print-copies needs a number");
      const std::string value = decode_utf8_lossy(*v);
      auto copies = parse_copies(value);
      if (!copies) return error("--print-copies: `" + value + "` is not a number");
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
      cl.files.emplace_back(raw);
    }
  }

  if (cl.print_output && cl.printer_name) {
    return error("--print and --print-printer are different destinations; use one");
  }
  if ((cl.print_output || cl.printer_name) && cl.files.empty()) {
    return error("plotting needs a drawing");
  }
  return cl;
}

}  // namespace vorn::app
