// Applying the command line to a fresh viewer state.
#include "vorn/ui/startup.h"

#include <cstdio>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/ui/cli_loaders.h"
#include "log_p.h"

namespace vorn::ui {
namespace {

void report(const std::string& message) {
  const std::string line = "vorn-viewer: " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void open_startup_files(ViewerApp& app, const std::vector<std::filesystem::path>& paths) {
  for (const std::filesystem::path& path : paths) {
    app.status_line = std::string(tr(app.language, 34)) + " " + utf8_repair(path.native());
    Result<ViewerDocument, std::string> loaded = load_drawing_for_cli(path);
    if (loaded) {
      add_document(app, std::move(loaded).value());
      continue;
    }
    viewer_log().warn("{}", loaded.error());
    app.status_line = std::string(tr(app.language, 30)) + ": " + loaded.error();
    return;
  }
}

void preselect_printer(ViewerApp& app, std::string_view name) {
  if (app.current() == nullptr) return;
  app.print_job.to_printer = true;
  app.print_job.message.reset();
  if (equals_ignoring_ascii_case(name, "default"))
    app.print_job.printer.reset();
  else
    app.print_job.printer = std::string(name);
}

ViewerApp create_viewer_app(const WindowRun& run) {
  ViewerApp app;  // reads the UI language once for the whole run
  if (run.find_text || run.open_print_dialog) {
    open_startup_files(app, run.files);
  } else {
    for (const std::filesystem::path& path : run.files) request_open(app, path);
  }
  if (run.find_text) {
    app.search_query = *run.find_text;
    app.show_search = true;
    run_search(app);
  }
  if (!run.open_print_dialog) return app;
  // The dialog opens on the current drawing: the last one that opened.
  if (const ViewerDocument* document = app.current()) {
    app.print_job.refresh_from_document(*document);
    if (run.print_target != PrintTarget::Current) app.print_job.set_target(*document, run.print_target);
  }
  if (run.printer_name) preselect_printer(app, *run.printer_name);
  // The same loaders as printing from the command line; a failure is told on
  // standard error and the dialog opens without the file.
  if (run.plot_style_file) {
    if (auto used = load_plot_style_at_start(app.print_job, *run.plot_style_file); !used) report(used.error());
  }
  if (run.pc3_file) {
    if (auto used = load_pc3_at_start(app.print_job, *run.pc3_file); !used) report(used.error());
  }
  return app;
}

}  // namespace vorn::ui
