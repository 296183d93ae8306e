/*
 * Plots the first named drawing: load it, set up the job, then save a PDF or send it to a printer.
 * Each step that can fail returns its error text at once, so later steps do not run and no success
 * line is written. The plot file is tested first; without one the plot goes to a printer, the
 * default one if no name was given.
 */
#include "headless_print.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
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

}  // namespace

Result<void, std::string> print_headless(const CommandLine& cl) {
  if (cl.files.empty()) return std::string("no drawing to print");
  const std::filesystem::path& path = cl.files.front();
  Result<ui::ViewerDocument, std::string> loaded = ui::load_drawing_for_cli(path);
  if (!loaded) return std::move(loaded).error();
  const ui::ViewerDocument document = std::move(loaded).value();

  ui::PrintJob job;
  job.refresh_from_document(document);
  // The cast relies on both enumerations using the same numbers: Current 0, All 1, Model 2.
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
    // The output is a PDF under the name as given, whatever its extension.
    if (auto saved = ui::save_plot_to_path(job, document, *cl.print_output); !saved) return saved.error().message;
    write_text(stdout, "printed " + shown(path) + " (" + target + ") to " + shown(*cl.print_output) + "\n");
    return {};
  }
  // value_or returns a new string, which the const reference keeps alive until the function ends.
  const std::string& name = cl.printer_name.value_or("default");
  job.to_printer = true;
  job.message.reset();
  // "Default" in any letter case leaves the printer unset, yet the success line shows the name as
  // typed.
  if (equals_ignoring_ascii_case(name, "default"))
    job.printer.reset();
  else
    job.printer = name;
  // The parser already keeps this range; the clamp covers a record filled in another way.
  job.copies = std::clamp<std::uint32_t>(cl.copies, 1, 999);
  job.monochrome = cl.grayscale;
  auto reply = ui::send_to_printer(job, document);
  if (!reply) return reply.error().message;
  write_text(stdout, "printed " + shown(path) + " (" + target + ") on " + name + ": " + reply.value() + "\n");
  return {};
}

}  // namespace vorn::app
