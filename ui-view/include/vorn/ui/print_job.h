// One print's state: what is printed, the plot settings of the sheet being
// edited and of every layout sheet, device and printer choices, files loaded
// for the plot (plot-style table, .pc3 papers), the cached preview and the
// Print dialog's own status line; and the actions that print it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/plot/pc3.h"
#include "vorn/plot/plot_error.h"
#include "vorn/plot/plot_settings.h"
#include "vorn/plot/plot_style_file.h"
#include "vorn/print/printers.h"

namespace vorn::ui {

struct ViewerDocument;

enum class PrintTarget : std::uint8_t { Current = 0, All = 1, Model = 2 };

// The preview image: a toolkit texture (released with the preview), the
// settings it was made from and its resolution.
struct PrintPreview {
  std::shared_ptr<void> texture;
  unsigned texture_id = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  plot::PlotSettings settings;
  double dpi = 0.0;
};

struct PendingFile {
  std::uint8_t kind = 0;  // 0 plot-style table, 1 .pc3 file
  std::filesystem::path path;
};

// The printing services the job uses; tests replace them.
struct PrintServices {
  std::function<std::vector<print::PrinterQueue>()> list_printers = print::list_printers;
  std::function<bool()> query_printers = print::query_printers;
  std::function<Result<std::string>(std::span<const std::uint8_t>, const print::PrintOptions&)> submit =
      print::submit_pdf_job;
};

struct PrintJob {
  std::optional<plot::PlotSettings> settings;
  std::optional<PrintPreview> preview;
  std::optional<PendingFile> pending_file;
  std::vector<plot::PlotSettings> sheet_settings;
  std::string image_folder;  // the drawing's folder, where the plots look up raster image files
  std::string scale_text;
  std::vector<print::PrinterQueue> printers;
  std::vector<std::string> style_warnings;
  std::vector<std::string> pc3_warnings;
  std::optional<std::string> message;
  std::optional<std::string> printer;
  std::optional<std::string> style_file_name;
  std::optional<plot::Pc3PaperList> pc3_papers;
  std::optional<std::string> pc3_file_name;
  std::uint32_t copies = 1;
  bool open = false;
  bool preview_dirty = true;
  bool to_printer = false;
  bool monochrome = false;
  PrintTarget target = PrintTarget::Current;
  std::uint8_t duplex = 255;
  std::uint8_t printer_status = 255;
  std::shared_ptr<PrintServices> services = std::make_shared<PrintServices>();

  void refresh_from_document(const ViewerDocument& document);
  void set_target(const ViewerDocument& document, PrintTarget target);
  void apply_pc3_default_paper();
  Result<void> use_plot_style_table(const std::filesystem::path& path,
                                                 std::shared_ptr<const doc::PlotStyleTable> table,
                                                 std::vector<std::string> warnings);
  Result<void> use_pc3_papers(const std::filesystem::path& path, plot::Pc3PaperList papers);
};

void refresh_printers(PrintJob& job);
// "1:1", "2:1", "1:50", or six decimals.
std::string format_scale(double scale);
std::vector<plot::PlotSettings> sheet_plot_settings_list(const std::vector<plot::Sheet>& names,
                                                         const doc::Drawing& drawing);
// The last path component as text, or the whole path when it ends in no name.
std::string display_name(const std::filesystem::path& path);

struct LoadedStyleTable {
  std::shared_ptr<const doc::PlotStyleTable> table;
  std::vector<std::string> warnings;
};
// A scale typed by the user: "1:50" or "1/4" (a ratio), "2" or "2x"; only a
// finite number above zero counts.
std::optional<double> parse_scale(std::string_view text);

// Field-by-field equality of plot settings, the plot-style table by content.
bool same_plot_settings(const plot::PlotSettings& a, const plot::PlotSettings& b);
// The settings the preview shows: the first sheet's for all sheets, else the job's.
const plot::PlotSettings* preview_source(const PrintJob& job);
// The preview's resolution: about 700 pixels along the paper's longer side, 50 to 300 dpi.
double preview_dpi(const plot::PlotSettings& source);
// Consumes the dirty flag. Gives the settings to render, with their dpi, when
// they differ from the cached preview's; none when the cached preview still
// serves or there is nothing to show (the cached preview is dropped then).
const plot::PlotSettings* preview_to_render(PrintJob& job, double& dpi);

// Bounded reads (limit + 1 bytes) of the two side files, then their parsers.
Result<LoadedStyleTable> load_plot_style_file(const std::filesystem::path& path);
Result<plot::Pc3PaperList> load_pc3_file(const std::filesystem::path& path);

// The print actions.
Result<std::vector<std::uint8_t>> plot_to_pdf(const PrintJob& job, const ViewerDocument& document);
std::string default_output_name(const PrintJob& job, const std::filesystem::path& drawing_path);
std::string sanitize_file_name(std::string_view text);
Result<std::string> send_to_printer(PrintJob& job, const ViewerDocument& document);
Result<void> save_plot_to_path(PrintJob& job, const ViewerDocument& document,
                                            const std::filesystem::path& output);
// Creates the file, or truncates it in place, with mode 0666 before the
// file-creation mask and writes the bytes whole; "cannot write `{}`: {}".
Result<void, plot::PlotError> write_output_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// True when writing the output would replace the drawing: same path bytes,
// same components, same canonical path, or the same file (device and inode,
// so hard links count).
bool output_overwrites_drawing(const std::filesystem::path& output, const std::filesystem::path& drawing);

}  // namespace vorn::ui
