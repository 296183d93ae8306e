// Printer queues and print jobs through lpstat and lp.
#include "vorn/print/printers.h"

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include "spawn_p.h"

namespace vorn::print {
namespace {

using namespace std::chrono_literals;

// Looks the logger up by name on each call, so one that the host program registered under
// kPrintLogTarget is used as it stands, sinks included.
std::shared_ptr<spdlog::logger> print_logger() {
  auto logger = spdlog::get(kPrintLogTarget);
  if (logger) return logger;
  // No sink of our own: whoever wants the lines attaches one.
  logger = std::make_shared<spdlog::logger>(kPrintLogTarget);
  // register_logger throws when the name is already taken, which happens if another thread
  // registers it between the lookup above and this call; the logger that got there first is then
  // returned so that both threads share it.
  try {
    spdlog::register_logger(logger);
  } catch (const spdlog::spdlog_ex&) {
    if (auto existing = spdlog::get(kPrintLogTarget)) return existing;
  }
  return logger;
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Passes each line to f as a view into text, without its newline. A closing newline adds no empty
// line: "a\nb\n" gives "a" and "b", while "a\n\nb" gives an empty line in between.
template <typename F>
void for_each_line(std::string_view text, F&& f) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    f(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

// The first non-empty line of a tool's messages, for a reason text.
std::string first_line(std::string_view text) {
  std::string line;
  for_each_line(text, [&](std::string_view l) {
    if (line.empty() && !trim_ascii(l).empty()) line = std::string(trim_ascii(l));
  });
  return line;
}

// Prefers the tool's own message; the exit status stands in when standard error holds only blank
// lines.
std::string run_failure_reason(const ProgramRun& run, std::chrono::seconds deadline) {
  if (run.timed_out) return fmt::format("lpstat did not finish within {} s", deadline.count());
  std::string reason = first_line(run.err);
  if (reason.empty()) reason = fmt::format("lpstat exited with status {}", run.exit_status);
  return reason;
}

}  // namespace

LpstatListing parse_lpstat_printers(std::string_view output) {
  LpstatListing listing;
  std::string default_name;
  for_each_line(output, [&](std::string_view line) {
    if (line.starts_with("printer ")) {
      std::string_view rest = line.substr(8);
      const std::size_t end = rest.find(' ');
      // A line with nothing after "printer ", or with a second space there, has no name and is
      // skipped. Without a later space, end is npos and the whole rest becomes the name.
      if (end == 0 || rest.empty()) return;
      listing.queues.push_back({std::string(rest.substr(0, end)), {}, false});
      listing.scheduler_answered = true;
      return;
    }
    if (line.starts_with("system default destination: ")) {
      // 28 is the length of the prefix tested above, as 8 is for "printer " and 12 for
      // "Description:".
      default_name = std::string(trim_ascii(line.substr(28)));
      listing.scheduler_answered = true;
      return;
    }
    // Indented lines describe the printer line last seen, so they go to the newest queue; those
    // before the first printer are dropped.
    if ((line.starts_with("\t") || line.starts_with(" ")) && !listing.queues.empty()) {
      std::string_view field = trim_ascii(line);
      if (field.starts_with("Description:")) listing.queues.back().description = std::string(trim_ascii(field.substr(12)));
    }
  });
  // Marked only after the whole output is read, so the default line may come before or after the
  // printer it names.
  for (PrinterQueue& q : listing.queues) q.is_default = !default_name.empty() && q.name == default_name;
  return listing;
}

std::vector<std::string> parse_lpstat_destinations(std::string_view output) {
  std::vector<std::string> names;
  for_each_line(output, [&](std::string_view line) {
    line = trim_ascii(line);
    // A destination name has no spaces, so a line with an inner space is taken for a message and
    // dropped.
    if (!line.empty() && line.find(' ') == std::string_view::npos) names.emplace_back(line);
  });
  return names;
}

std::vector<PrinterQueue> list_printers() {
  const auto first_deadline = 15s, second_deadline = 10s;
  ProgramRun run = run_program({"lpstat", "-l", "-p", "-d"}, {}, first_deadline);
  if (!run.started) {
    print_logger()->warn("no printers: lpstat could not run ({}); install the CUPS client tools", run.start_error);
    return {};
  }
  // Output cut off by the deadline is discarded whole, which leaves scheduler_answered false and
  // so sets a reason below.
  LpstatListing listing = run.timed_out ? LpstatListing{} : parse_lpstat_printers(run.out);
  std::string reason = listing.scheduler_answered ? std::string() : run_failure_reason(run, first_deadline);

  // The second listing adds destinations the first did not report. They carry a name only, with no
  // description or default mark.
  ProgramRun all = run_program({"lpstat", "-e"}, {}, second_deadline);
  if (all.started && !all.timed_out) {
    for (std::string& name : parse_lpstat_destinations(all.out)) {
      bool known = false;
      // The check runs against the growing list, so a name repeated in this output is also added
      // once.
      for (const PrinterQueue& q : listing.queues) known = known || q.name == name;
      if (!known) listing.queues.push_back({std::move(name), {}, false});
    }
  } else if (listing.queues.empty() && reason.empty()) {
    reason = all.started ? run_failure_reason(all, second_deadline) : all.start_error;
  }
  // A failed first run goes unlogged if the second one found queues, and an empty list without a
  // failure is not warned about either.
  if (listing.queues.empty() && !reason.empty()) {
    print_logger()->warn("no printers: the CUPS scheduler did not list its queues ({}); is cupsd running and answering?",
                         reason);
  }
  return listing.queues;
}

bool query_printers() { return run_program({"lpstat", "-l", "-p", "-d", "-r"}, {}, std::nullopt).started; }

std::vector<std::string> lp_arguments(const PrintOptions& options) {
  std::vector<std::string> args;
  if (options.queue) {
    args.push_back("-d");
    args.push_back(*options.queue);
  }
  args.push_back("-t");
  args.push_back(options.title);
  args.push_back("-n");
  // Zero copies are sent as 1.
  args.push_back(std::to_string(options.copies == 0 ? 1 : options.copies));
  switch (options.sides) {
    case 0: args.insert(args.end(), {"-o", "sides=one-sided"}); break;
    case 1: args.insert(args.end(), {"-o", "sides=two-sided-long-edge"}); break;
    case 2: args.insert(args.end(), {"-o", "sides=two-sided-short-edge"}); break;
    // Any value above 2 sends no sides option at all.
    default: break;
  }
  if (options.monochrome) args.insert(args.end(), {"-o", "print-color-mode=monochrome"});
  args.insert(args.end(), {"-o", "collate=true", "-o", "print-scaling=none", "-o", "document-format=application/pdf"});
  // No file operands: lp reads the document from its standard input.
  return args;
}

Result<std::string> submit_pdf_job(std::span<const std::uint8_t> pdf, const PrintOptions& options) {
  // The size test comes first because the view reads five bytes.
  if (pdf.size() < 5 || std::string_view(reinterpret_cast<const char*>(pdf.data()), 5) != "%PDF-") {
    return make_error("the print job is not a PDF; plot the sheet again");
  }
  std::vector<std::string> argv{"lp"};
  for (std::string& a : lp_arguments(options)) argv.push_back(std::move(a));
  ProgramRun run = run_program(argv, pdf, 120s);
  auto refused = [](std::string text) {
    return make_error(fmt::format("the print spooler refused the job: {}", text));
  };
  if (!run.started) return refused(fmt::format("lp could not run ({})", run.start_error));
  if (run.timed_out) return refused("lp did not finish within 120 s");
  const std::string reply = first_line(run.out);
  // lp prints "request id is QUEUE-N (1 file(s))" when the job was accepted.
  if (run.exit_status != 0 || reply.find("request id is ") == std::string::npos) {
    // The reason is taken from standard error, then standard output, then the exit status. A run
    // that exits with 0 but prints nothing still counts as refused, as "lp exited with status 0".
    std::string text = first_line(run.err);
    if (text.empty()) text = reply.empty() ? fmt::format("lp exited with status {}", run.exit_status) : reply;
    return refused(text);
  }
  return reply;
}

}  // namespace vorn::print
