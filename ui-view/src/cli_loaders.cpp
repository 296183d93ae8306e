/*
 * Loads a drawing, a plot style table or a PC3 paper list on the calling thread and hands back a
 * failure as a plain message string. The two print loaders read their file first and pass the
 * result to the PrintJob only if that worked, so an unreadable file never reaches the job. The
 * start-up variants forward to them.
 */
#include "vorn/ui/cli_loaders.h"

#include <utility>

#include "vorn/ui/opening_job.h"

namespace vorn::ui {

Result<ViewerDocument, std::string> load_drawing_for_cli(const std::filesystem::path& path) {
  // The inline run's cancel check always answers false, so the JobError taken below is a real
  // failure, not a cancellation.
  JobOutcome opened = open_job_inline(path);
  if (auto* sheets = std::get_if<OpenedSheets>(&opened)) return make_document(std::move(*sheets));
  return std::get<JobError>(opened).to_string();
}

Result<void, std::string> load_plot_style_for_cli(PrintJob& job, const std::filesystem::path& path) {
  auto table = load_plot_style_file(path);
  if (!table) return table.error().message;
  if (auto used = job.use_plot_style_table(path, table->table, table->warnings); !used) return used.error().message;
  return {};
}

Result<void, std::string> load_pc3_for_cli(PrintJob& job, const std::filesystem::path& path) {
  auto papers = load_pc3_file(path);
  if (!papers) return papers.error().message;
  if (auto used = job.use_pc3_papers(path, std::move(papers.value())); !used) return used.error().message;
  return {};
}

Result<void, std::string> load_plot_style_at_start(PrintJob& job, std::filesystem::path path) {
  return load_plot_style_for_cli(job, path);
}

Result<void, std::string> load_pc3_at_start(PrintJob& job, std::filesystem::path path) {
  return load_pc3_for_cli(job, path);
}

}  // namespace vorn::ui
