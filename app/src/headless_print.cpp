#include "headless_print.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vorn/base/file.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/doc/dynblock_eval.h"
#include "vorn/io/open.h"
#include "vorn/plot/pc3.h"
#include "vorn/plot/plot_output.h"
#include "vorn/plot/plot_settings.h"
#include "vorn/plot/plot_style_file.h"
#include "vorn/print/printers.h"

namespace vorn::app {
namespace {

constexpr std::uint64_t kPlotStyleLimit = 4194304;
constexpr std::uint64_t kPc3Limit = 4194304;

void write(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

std::string shown(const std::filesystem::path& path) { return utf8_repair(path.string()); }

std::uint64_t drawing_size_limit(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  if (equals_ignoring_ascii_case(ext, ".dwg") || equals_ignoring_ascii_case(ext, ".dwt")) return 536870912ULL;
  return 1073741824ULL;
}

Result<doc::Drawing, std::string> load_drawing(const std::filesystem::path& path, std::vector<std::string>& warnings) {
  const std::uint64_t limit = drawing_size_limit(path);
  std::vector<std::uint8_t> data;
  if (const int err = read_at_most(path, limit, data)) return shown(path) + ": " + os_error_text(err);
  if (data.size() > limit) {
    char mb[32];
    std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(data.size()) / (1024.0 * 1024.0));
    return shown(path) + ": the file is " + mb +
           " MB; Vorn Viewer opens DWG files up to 512 MB and DXF files up to 1024 MB";
  }
  auto opened = io::open_drawing(data, path);
  if (!opened) return shown(path) + ": " + opened.error().display();
  doc::Drawing drawing = std::move(opened.value().drawing);
  if (auto notice = doc::dynamic_blocks_notice(doc::evaluate_dynamic_blocks(drawing))) warnings.push_back(*notice);
  return drawing;
}

Result<std::vector<std::uint8_t>, std::string> read_side_file(const std::filesystem::path& path,
                                                              std::uint64_t limit) {
  std::vector<std::uint8_t> data;
  if (const int err = read_at_most(path, limit, data))
    return "cannot read `" + shown(path) + "`: " + os_error_text(err);
  if (data.size() > limit)
    return "`" + shown(path) + "` is larger than the " + std::to_string(limit) + "-byte limit";
  return data;
}

std::string_view target_text(PrintTarget target) {
  switch (target) {
    case PrintTarget::All: return "all sheets";
    case PrintTarget::Model: return "model";
    case PrintTarget::Current: break;
  }
  return "current sheet";
}

// The sheets of the target: the current sheet is the first one a freshly
// opened drawing shows, model space.
std::vector<plot::Sheet> target_sheets(const doc::Drawing& drawing, PrintTarget target) {
  if (target == PrintTarget::All) return plot::layouts_in_tab_order(drawing, true);
  return {std::nullopt};
}

}  // namespace

Result<void, std::string> print_headless(const CommandLine& cl) {
  if (cl.files.empty()) return std::string("no drawing to print");
  const std::filesystem::path& path = cl.files.front();
  std::vector<std::string> warnings;
  auto loaded = load_drawing(path, warnings);
  if (!loaded) return loaded.error();
  const doc::Drawing& drawing = loaded.value();

  std::vector<plot::PlotSettings> sheets;
  for (const plot::Sheet& sheet : target_sheets(drawing, cl.print_target)) {
    auto settings = plot::plot_settings_for_layout(drawing, sheet);
    if (!settings) return settings.error().text;
    settings->format = plot::PlotFormat::Pdf;
    sheets.push_back(std::move(settings.value()));
  }

  if (cl.plot_style_file) {
    auto bytes = read_side_file(*cl.plot_style_file, kPlotStyleLimit);
    if (!bytes) return bytes.error();
    const std::string name = cl.plot_style_file->filename().string();
    auto table = plot::read_plot_style_table(bytes.value(), name);
    if (!table) return table.error().text;
    for (const std::string& w : table->warnings) warnings.push_back(w);
    auto shared = std::make_shared<const doc::PlotStyleTable>(std::move(table->table));
    for (plot::PlotSettings& s : sheets) {
      s.plot_style_table = shared;
      s.plot_style_name = name;
    }
  }

  if (cl.pc3_file) {
    auto bytes = read_side_file(*cl.pc3_file, kPc3Limit);
    if (!bytes) return bytes.error();
    auto list = plot::read_pc3_paper_sizes(bytes.value(), shown(cl.pc3_file->filename()));
    if (!list) return list.error().text;
    if (list->papers.empty()) {
      if (list->warnings.empty()) return std::string("the .pc3 file has no readable paper sizes");
      std::string joined;
      for (const std::string& w : list->warnings) joined += (joined.empty() ? "" : "; ") + w;
      return joined;
    }
    // A sheet whose paper the configuration names takes its size and margins.
    for (plot::PlotSettings& s : sheets) {
      for (const plot::Pc3Paper& paper : list->papers) {
        if (!equals_ignoring_ascii_case(paper.name, s.paper_name)) continue;
        s.paper_width_mm = paper.width_mm;
        s.paper_height_mm = paper.height_mm;
        s.margins_mm = paper.margins;
        break;
      }
    }
  }

  for (const std::string& w : warnings) write(stderr, "vorn-viewer: " + w + "\n");

  auto pdf = plot::plot_sheets_to_pdf(drawing, sheets);
  if (!pdf) return pdf.error().text;

  const std::string target = std::string(target_text(cl.print_target));
  if (cl.print_output) {
    std::error_code ec;
    if (std::filesystem::equivalent(*cl.print_output, path, ec) && !ec)
      return std::string("the print output would overwrite the drawing; choose another file");
    auto written = plot::write_plot_output(*cl.print_output, pdf.value());
    if (!written) return written.error().text;
    write(stdout, "printed " + shown(path) + " (" + target + ") to " + shown(*cl.print_output) + "\n");
    return {};
  }

  print::PrintOptions options;
  options.title = shown(path.filename());
  const std::string& name = cl.printer_name.value_or("default");
  if (!equals_ignoring_ascii_case(name, "default")) options.queue = name;
  options.copies = std::clamp<std::uint32_t>(cl.copies, 1, 999);
  options.monochrome = cl.grayscale;
  options.sides = 255;
  auto reply = print::submit_pdf_job(pdf.value(), options);
  if (!reply) return "the print spooler refused the job: " + reply.error().message;
  write(stdout, "printed " + shown(path) + " (" + target + ") on " + name + ": " + reply.value() + "\n");
  return {};
}

}  // namespace vorn::app
