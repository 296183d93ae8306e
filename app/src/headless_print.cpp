#include "headless_print.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/plot/plot_output.h"
#include "vorn/ui/cli_loaders.h"
#include "vorn/ui/print_job.h"
#include "vorn/ui/viewer_state.h"

namespace vorn::app {
namespace {

std::string shown(const std::filesystem::path& path) { return utf8_repair(path.native()); }

std::string_view target_text(PrintTarget target) {
  switch (target) {
    case PrintTarget::All: return "all sheets";
    case PrintTarget::Model: return "model";
    case PrintTarget::Current: break;
  }
  return "current sheet";
}

// The format of a plot file, named by its extension (letter case aside).
std::optional<plot::PlotFormat> output_format(const std::filesystem::path& output) {
  static constexpr std::pair<std::string_view, plot::PlotFormat> kFormats[] = {
      {".pdf", plot::PlotFormat::Pdf}, {".png", plot::PlotFormat::Png}, {".svg", plot::PlotFormat::Svg},
      {".eps", plot::PlotFormat::Eps}, {".wmf", plot::PlotFormat::Wmf}};
  const std::string extension = output.filename().extension().string();
  for (const auto& [name, format] : kFormats)
    if (equals_ignoring_ascii_case(extension, name)) return format;
  return std::nullopt;
}

// One sheet in a format other than PDF, through the same settings as the PDF
// plot, written so that a failed plot leaves nothing; like the PDF save it
// first refuses to overwrite the drawing.
Result<void, std::string> save_sheet_as(ui::PrintJob& job, const ui::ViewerDocument& document,
                                        const std::filesystem::path& output, plot::PlotFormat format) {
  if (ui::output_overwrites_drawing(output, document.path))
    return std::string("the print output would overwrite the drawing; choose another file");
  if (!job.settings) return std::string("nothing to plot");
  plot::PlotSettings copy = *job.settings;
  copy.format = format;
  auto bytes = plot::plot_sheet_to_file(copy, *document.drawing);
  if (!bytes) return bytes.error().display();
  if (auto written = plot::write_plot_output(output, bytes.value()); !written) return written.error().display();
  return {};
}

}  // namespace

Result<void, std::string> print_headless(const CommandLine& cl) {
  if (cl.files.empty()) return std::string("no drawing to print");
  const std::filesystem::path& path = cl.files.front();
  std::optional<plot::PlotFormat> format;
  if (cl.print_output) {
    // A name that names no other plot format gets a PDF under that exact
    // name. The overwrite guard runs in the save itself, after the drawing and
    // the plot-style and .pc3 files, so their failures are told first.
    format = output_format(*cl.print_output).value_or(plot::PlotFormat::Pdf);
    if (*format != plot::PlotFormat::Pdf && cl.print_target == PrintTarget::All)
      return std::string("--print-target all plots every sheet into one PDF; name the output file .pdf");
  }
  Result<ui::ViewerDocument, std::string> loaded = ui::load_drawing_for_cli(path);
  if (!loaded) return std::move(loaded).error();
  const ui::ViewerDocument document = std::move(loaded).value();

  ui::PrintJob job;
  job.refresh_from_document(document);
  job.set_target(document, static_cast<ui::PrintTarget>(cl.print_target));
  // The plot-style table is loaded before the .pc3 paper list.
  if (cl.plot_style_file) {
    if (auto used = ui::load_plot_style_for_cli(job, *cl.plot_style_file); !used) return used.error();
  }
  if (cl.pc3_file) {
    if (auto used = ui::load_pc3_for_cli(job, *cl.pc3_file); !used) return used.error();
  }

  const std::string target(target_text(cl.print_target));
  if (cl.print_output) {
    if (*format == plot::PlotFormat::Pdf) {
      if (auto saved = ui::save_plot_to_path(job, document, *cl.print_output); !saved) return saved.error().message;
    } else if (auto saved = save_sheet_as(job, document, *cl.print_output, *format); !saved) {
      return saved.error();
    }
    write_text(stdout, "printed " + shown(path) + " (" + target + ") to " + shown(*cl.print_output) + "\n");
    return {};
  }
  const std::string& name = cl.printer_name.value_or("default");
  job.to_printer = true;
  job.message.reset();
  if (equals_ignoring_ascii_case(name, "default"))
    job.printer.reset();
  else
    job.printer = name;
  job.copies = std::clamp<std::uint32_t>(cl.copies, 1, 999);
  job.monochrome = cl.grayscale;
  auto reply = ui::send_to_printer(job, document);
  if (!reply) return reply.error().message;
  write_text(stdout, "printed " + shown(path) + " (" + target + ") on " + name + ": " + reply.value() + "\n");
  return {};
}

}  // namespace vorn::app
