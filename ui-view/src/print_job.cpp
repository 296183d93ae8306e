// The print job's operations and the print actions.
#include "vorn/ui/print_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>

#include "vorn/base/file.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/plot/plot_output.h"
#include "vorn/ui/viewer_state.h"
#include "log_p.h"

namespace vorn::ui {
namespace {

// Holds the state changes behind the Print dialog and turns the job into a PDF that is saved or
// sent to a printer. refresh_from_document fills the job from the drawing, and later changes of
// target, paper or style table mark the preview dirty so that preview_to_render can decide whether
// to draw again. Both outputs go through plot_to_pdf, which uses sheet_settings for the All target
// and settings for the others. Failures come back as Result errors, and the dialog is closed only
// after an output has succeeded.
constexpr std::uint64_t kPlotStyleLimit = 4194304;
// The .pc3 reader checks its own size; this only bounds the read.
constexpr std::uint64_t kPc3ReadLimit = 64ull * 1024 * 1024;

// An index past the end gives an empty sheet, which stands for model space, rather than an error.
plot::Sheet current_layout(const ViewerDocument& document) {
  if (document.current_sheet >= document.sheets.size()) return std::nullopt;
  return document.sheets[document.current_sheet].layout;
}

// Drops the error and returns an empty optional, so callers must test for settings before using
// them.
std::optional<plot::PlotSettings> settings_for(const doc::Drawing& drawing, const plot::Sheet& sheet) {
  auto settings = plot::plot_settings_for_layout(drawing, sheet);
  if (!settings) return std::nullopt;
  return std::move(settings.value());
}

// The text is a separate copy of the scale, so this must run after settings is replaced or the
// dialog would show the old scale.
void rebuild_scale_text(PrintJob& job) { job.scale_text = job.settings ? format_scale(job.settings->scale) : ""; }

Result<std::vector<std::uint8_t>> read_bounded(const std::filesystem::path& path, std::uint64_t limit,
                                               bool refuse_larger) {
  std::vector<std::uint8_t> data;
  if (const int err = read_at_most(path, limit, data))
    return make_error("cannot read `" + utf8_repair(path.native()) + "`: " + os_error_text(err));
  // Without refuse_larger, whatever was read is handed on and the parser decides about its size.
  if (refuse_larger && data.size() > limit)
    return make_error("`" + utf8_repair(path.native()) + "` is larger than the " + std::to_string(limit) +
                      "-byte limit");
  return data;
}

}  // namespace

std::string display_name(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  // Paths such as "/" or "plots/" have no usable last part, so the whole path is shown instead of
  // an empty name.
  if (name.empty() || name == "." || name == "..") return utf8_repair(path.native());
  return utf8_repair(name.native());
}

std::string format_scale(double scale) {
  // Zero, negative and non-finite scales also read "1:1", which keeps the division below away from
  // zero.
  if (!std::isfinite(scale) || !(scale > 0.0) || std::abs(scale - 1.0) < 1e-9) return "1:1";
  if (scale <= 100.0 && std::abs(scale - std::round(scale)) < 1e-6)
    return std::to_string(static_cast<long long>(std::round(scale))) + ":1";
  // Reductions are tested on the reciprocal: 0.02 gives r = 50 and "1:50". A scale of 0.3 gives
  // 3.33, which is not whole, and 0.0005 gives 2000, which is over the bound, so they print as
  // "0.300000" and "0.000500".
  const double r = 1.0 / scale;
  if (r <= 1000.0 && std::abs(r - std::round(r)) < 1e-6)
    return "1:" + std::to_string(static_cast<long long>(std::round(r)));
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, "%.6f", scale);
  return std::string(buffer, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1) : 0);
}

// Layouts whose settings cannot be read are skipped, so an index in the result need not match the
// index in names.
std::vector<plot::PlotSettings> sheet_plot_settings_list(const std::vector<plot::Sheet>& names,
                                                         const doc::Drawing& drawing) {
  std::vector<plot::PlotSettings> list;
  for (const plot::Sheet& name : names)
    if (auto settings = plot::plot_settings_for_layout(drawing, name)) list.push_back(std::move(settings.value()));
  return list;
}

void refresh_printers(PrintJob& job) {
  job.printers = job.services->list_printers();
  if (!job.printers.empty()) {
    job.printer_status = 255;
    bool listed = false;
    if (job.printer)
      for (const print::PrinterQueue& queue : job.printers) listed = listed || equals_ignoring_ascii_case(queue.name, *job.printer);
    // A chosen printer survives a refresh only while a queue of that name is still listed;
    // otherwise the job falls back to no explicit choice.
    if (!listed) job.printer.reset();
    return;
  }
  // The service is queried only when the list is empty, to tell two reasons for that apart.
  job.printer_status = job.services->query_printers() ? 119 : 121;
  job.printer.reset();
}

void PrintJob::refresh_from_document(const ViewerDocument& document) {
  open = true;
  message.reset();
  plot::Sheet space;
  if (document.current_sheet < document.sheets.size()) {
    const SheetEntry& sheet = document.sheets[document.current_sheet];
    // A sheet without a label counts as the model, so the target follows the label and not the
    // sheet's index.
    target = sheet.label ? PrintTarget::Current : PrintTarget::Model;
    space = sheet.layout;
  } else {
    target = PrintTarget::Model;
  }
  settings = settings_for(*document.drawing, space);
  sheet_settings = sheet_plot_settings_list(plot::layouts_in_tab_order(*document.drawing, false), *document.drawing);
  // Raster images are looked up beside the drawing.
  image_folder = document.path.parent_path().string();
  // The single settings and the per-sheet list are separate copies, so both need the folder.
  if (settings) settings->image_folder = image_folder;
  for (plot::PlotSettings& s : sheet_settings) s.image_folder = image_folder;
  rebuild_scale_text(*this);
  style_file_name.reset();
  style_warnings.clear();
  preview.reset();
  preview_dirty = true;
  // Must run before the device search below: that search reads the new printer list, and the
  // refresh may clear the chosen printer.
  refresh_printers(*this);
  if (settings) {
    const std::string_view device = trim_unicode_space(settings->device_name);
    if (!device.empty() && !equals_ignoring_ascii_case(device, "none")) {
      for (const print::PrinterQueue& queue : printers) {
        if (!equals_ignoring_ascii_case(queue.name, device)) continue;
        // Stores the queue's own spelling, since the match ignores case and printer_choices
        // compares names exactly.
        printer = queue.name;
        to_printer = true;
        break;
      }
    }
  }
}

void PrintJob::set_target(const ViewerDocument& document, PrintTarget new_target) {
  // Choosing the same target again returns early, so edits made to settings are not thrown away.
  if (new_target == target) return;
  target = new_target;
  message.reset();
  preview.reset();
  preview_dirty = true;
  // Model starts again from default settings, Current from the layout's own. All leaves settings
  // as they are, because plotting and preview then read sheet_settings.
  if (new_target == PrintTarget::Model)
    settings = plot::default_plot_settings(*document.drawing);
  else if (new_target == PrintTarget::Current)
    settings = settings_for(*document.drawing, current_layout(document));
  // The settings may have just been replaced, and new ones lack the drawing's folder.
  if (settings) settings->image_folder = image_folder;
  rebuild_scale_text(*this);
}

// Needs pc3_papers, a default name and settings, and does nothing if one is missing. The first
// paper matching the name, ignoring case and outer blanks, is applied; without a match the current
// paper stays.
void PrintJob::apply_pc3_default_paper() {
  if (!pc3_papers || !pc3_papers->default_paper || !settings) return;
  const std::string_view wanted = trim_unicode_space(*pc3_papers->default_paper);
  for (const plot::Pc3Paper& paper : pc3_papers->papers) {
    if (!equals_ignoring_ascii_case(paper.name, wanted)) continue;
    settings->paper_name = paper.name;
    settings->paper_width_mm = paper.width_mm;
    settings->paper_height_mm = paper.height_mm;
    settings->margins_mm = paper.margins;
    preview_dirty = true;
    return;
  }
}

Result<void> PrintJob::use_plot_style_table(const std::filesystem::path& path,
                                            std::shared_ptr<const doc::PlotStyleTable> table,
                                            std::vector<std::string> warnings) {
  if (!settings) return make_error("nothing to plot");
  // Counted before the move below, which leaves table empty. A null table counts as 0 styles.
  const std::size_t styles = table ? table->styles.size() : 0;
  settings->plot_style_table = std::move(table);
  // A table loaded from a file replaces one chosen by name, so the name is cleared and
  // style_file_name is set instead.
  settings->plot_style_name.clear();
  style_file_name = display_name(path);
  style_warnings = std::move(warnings);
  preview_dirty = true;
  print_log().info("plot style table loaded from {} ({} styles)", utf8_repair(path.native()), styles);
  return {};
}

Result<void> PrintJob::use_pc3_papers(const std::filesystem::path& path, plot::Pc3PaperList papers) {
  // An empty list fails before anything is stored, so the job keeps its earlier papers. The
  // reader's warnings, joined by "; ", become the error text if there are any.
  if (papers.papers.empty()) {
    if (papers.warnings.empty()) return make_error("the .pc3 file has no readable paper sizes");
    std::string joined;
    for (const std::string& w : papers.warnings) joined += (joined.empty() ? "" : "; ") + w;
    return make_error(joined);
  }
  // Copied before papers is moved away below; apply_pc3_default_paper then reads the stored list.
  pc3_warnings = papers.warnings;
  pc3_file_name = display_name(path);
  pc3_papers = std::move(papers);
  apply_pc3_default_paper();
  return {};
}

// Accepts a ratio with ":" or "/" or a plain factor with an optional x: "1:50" and "1/50" give
// 0.02, "2x" gives 2. Anything that is not a finite number above zero gives no value.
std::optional<double> parse_scale(std::string_view text) {
  const auto number = [](std::string_view t) { return parse_real(trim_unicode_space(t), RealSyntax{true, false}); };
  const std::string_view s = trim_unicode_space(text);
  std::optional<double> value;
  if (const std::size_t split = s.find_first_of(":/"); split != std::string_view::npos) {
    const auto a = number(s.substr(0, split)), b = number(s.substr(split + 1));
    if (a && b) value = *a / *b;
  } else {
    std::string_view rest = s;
    while (!rest.empty() && (rest.back() == 'x' || rest.back() == 'X')) rest.remove_suffix(1);
    // Only the x's go: a blank left before them makes the rest no number.
    value = parse_real(rest, RealSyntax{true, false});
  }
  // Also catches ratios with a zero divisor: "1:0" divides to infinity and "0:0" to a NaN.
  if (!value || !std::isfinite(*value) || !(*value > 0.0)) return std::nullopt;
  return value;
}

bool same_plot_settings(const plot::PlotSettings& a, const plot::PlotSettings& b) {
  // Two tables match if they are the same object, both absent, or equal in content, so reloading
  // an unchanged file does not count as a change.
  const bool same_table = a.plot_style_table == b.plot_style_table ||
                          (a.plot_style_table && b.plot_style_table && *a.plot_style_table == *b.plot_style_table);
  // preview_to_render relies on this list: a setting left out of it could change while the old
  // preview stays on screen. A paper size that is not a number never equals itself, so such
  // settings always count as changed.
  return same_table && a.window == b.window && a.device_name == b.device_name && a.paper_name == b.paper_name &&
         a.plot_style_name == b.plot_style_name && a.sheet == b.sheet && a.paper_width_mm == b.paper_width_mm &&
         a.paper_height_mm == b.paper_height_mm && a.margins_mm == b.margins_mm && a.scale == b.scale &&
         a.offset_mm == b.offset_mm && a.image_folder == b.image_folder && a.raster_dpi == b.raster_dpi &&
         a.curve_accuracy_mm == b.curve_accuracy_mm && a.landscape == b.landscape &&
         a.fit_to_paper == b.fit_to_paper && a.center == b.center && a.plot_lineweights == b.plot_lineweights &&
         a.plot_transparency == b.plot_transparency && a.format == b.format && a.area == b.area;
}

// Returns a pointer into the job, valid only until settings or sheet_settings is replaced. For
// All, the first sheet stands in for the whole set.
const plot::PlotSettings* preview_source(const PrintJob& job) {
  if (job.target == PrintTarget::All) return job.sheet_settings.empty() ? nullptr : &job.sheet_settings.front();
  return job.settings ? &*job.settings : nullptr;
}

double preview_dpi(const plot::PlotSettings& source) {
  // std::max returns its first argument when that is a NaN, so a NaN width is tested here; a NaN
  // height loses to the width by itself.
  const double longest = std::isnan(source.paper_width_mm) ? source.paper_height_mm
                                                           : std::max(source.paper_width_mm, source.paper_height_mm);
  // fmax: a paper whose sides are both not numbers counts as 1 mm, never as a NaN resolution.
  const double inches = std::fmax(longest, 1.0) / 25.4;
  // Aims at 700 pixels along the longest side: 297 mm is 11.69 inches, so about 60 dpi. A 1000 mm
  // sheet would get 17.8 and is raised to 50, while a 50 mm one would get 356 and is cut to 300.
  return std::clamp(700.0 / std::max(inches, 0.1), 50.0, 300.0);
}

const plot::PlotSettings* preview_to_render(PrintJob& job, double& dpi) {
  if (!job.preview_dirty) return nullptr;
  // Cleared on the first call, so a returned source must be rendered now: the next call returns
  // null until something marks the preview dirty again.
  job.preview_dirty = false;
  const plot::PlotSettings* source = preview_source(job);
  if (source == nullptr) {
    job.preview.reset();
    return nullptr;
  }
  dpi = preview_dpi(*source);
  // A change that was undone leaves equal settings, and the preview already at hand is kept.
  if (job.preview && job.preview->dpi == dpi && same_plot_settings(job.preview->settings, *source)) return nullptr;
  return source;
}

Result<LoadedStyleTable> load_plot_style_file(const std::filesystem::path& path) {
  auto bytes = read_bounded(path, kPlotStyleLimit, true);
  if (!bytes) return bytes.error();
  auto table = plot::read_plot_style_table(bytes.value(), display_name(path));
  if (!table) return make_error(table.error().display());
  // The table is shared and const, so copies of the settings can point to the same one without
  // copying its styles.
  return LoadedStyleTable{std::make_shared<const doc::PlotStyleTable>(std::move(table->table)),
                          std::move(table->warnings)};
}

Result<plot::Pc3PaperList> load_pc3_file(const std::filesystem::path& path) {
  auto bytes = read_bounded(path, kPc3ReadLimit, false);
  if (!bytes) return bytes.error();
  auto list = plot::read_pc3_paper_sizes(bytes.value(), display_name(path));
  if (!list) return make_error(list.error().display());
  return std::move(list.value());
}

Result<std::vector<std::uint8_t>> plot_to_pdf(const PrintJob& job, const ViewerDocument& document) {
  const doc::Drawing& drawing = *document.drawing;
  if (job.target == PrintTarget::All) {
    if (job.sheet_settings.empty()) return make_error("this drawing has no layout sheets");
    auto pdf = plot::plot_sheets_to_pdf(drawing, job.sheet_settings);
    if (!pdf) return make_error(pdf.error().display());
    return std::move(pdf.value());
  }
  if (!job.settings) return make_error("nothing to plot");
  // Works on a copy so that forcing PDF does not change the format stored in the job.
  plot::PlotSettings copy = *job.settings;
  copy.format = plot::PlotFormat::Pdf;
  auto pdf = plot::plot_sheet_to_file(copy, drawing);
  if (!pdf) return make_error(pdf.error().display());
  return std::move(pdf.value());
}

std::string sanitize_file_name(std::string_view text) {
  std::u32string chars = utf8_to_u32(text);
  // Cuts by code points, not bytes, so no UTF-8 sequence is split. Each forbidden character then
  // becomes one underscore: "A/B:1" gives "A_B_1".
  if (chars.size() > 80) chars.resize(80);
  for (char32_t& c : chars) {
    const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    if (control || std::u32string_view(U"<>:\"/\\|?*").find(c) != std::u32string_view::npos) c = U'_';
  }
  return u32_to_utf8(chars);
}

std::string default_output_name(const PrintJob& job, const std::filesystem::path& drawing_path) {
  std::string stem;
  const std::filesystem::path name = drawing_path.filename();
  if (!name.empty() && name != "." && name != "..") {
    std::string n = name.native();
    const std::size_t dot = n.rfind('.');
    // Only the last extension goes: "plan.v2.dwg" gives "plan.v2". A name whose only dot comes
    // first, such as ".dwg", is kept whole.
    if (dot != std::string::npos && dot != 0) n.resize(dot);
    stem = sanitize_file_name(trim_unicode_space(utf8_repair(n)));
  }
  if (stem.empty()) stem = "Drawing";
  std::string suffix;
  switch (job.target) {
    case PrintTarget::All: suffix = "sheets"; break;
    case PrintTarget::Model: suffix = "Model"; break;
    case PrintTarget::Current:
      if (!job.settings) {
        suffix = "Layout";
      } else {
        // Settings without a sheet name are model space. A layout name that is blank after
        // trimming falls back to "Layout".
        suffix = sanitize_file_name(trim_unicode_space(job.settings->sheet.value_or("Model")));
        if (suffix.empty()) suffix = "Layout";
      }
      break;
  }
  return stem + "-" + suffix + ".pdf";
}

// The title is the default file name without its ending, for example "plan-Model". If plotting or
// submitting fails, the function returns before touching message or open, so the dialog stays up
// with its state.
Result<std::string> send_to_printer(PrintJob& job, const ViewerDocument& document) {
  std::string title = default_output_name(job, document.path);
  while (title.size() >= 4 && title.compare(title.size() - 4, 4, ".pdf") == 0) title.resize(title.size() - 4);
  print::PrintOptions options;
  options.title = title;
  options.queue = job.printer;
  options.copies = job.copies;
  options.monochrome = job.monochrome;
  options.sides = job.duplex;
  auto pdf = plot_to_pdf(job, document);
  if (!pdf) return pdf.error();
  auto reply = job.services->submit(pdf.value(), options);
  if (!reply) return reply.error();
  job.message.reset();
  job.open = false;
  return std::move(reply.value());
}

namespace {

// The parts of a path as a component comparison sees them: a doubled or a
// trailing "/" and a "." part after the first add nothing, while ".." stays
// (resolving it needs the file system: a symbolic link may stand before it).
std::vector<std::string> path_components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const std::filesystem::path& part : path) {
    const std::string& text = part.native();
    // A trailing "/" shows up as an empty part. "plans//./a.dwg" and "plans/a.dwg" both give
    // "plans" and "a.dwg".
    if (text.empty() || (text == "." && !parts.empty())) continue;
    parts.push_back(text);
  }
  return parts;
}

}  // namespace

bool output_overwrites_drawing(const std::filesystem::path& output, const std::filesystem::path& drawing) {
  // The comparisons by text come first because they work even when a file does not exist, while
  // canonical and stat need both files to be there.
  if (output.native() == drawing.native()) return true;
  if (path_components(output) == path_components(drawing)) return true;
  std::error_code ec_a, ec_b;
  const std::filesystem::path a = std::filesystem::canonical(output, ec_a);
  const std::filesystem::path b = std::filesystem::canonical(drawing, ec_b);
  if (!ec_a && !ec_b && a == b) return true;
  // The same file under another name (a hard link): writing to it would
  // truncate the drawing, so same device and inode count as the drawing too.
  struct stat sa {}, sb {};
  if (::stat(output.c_str(), &sa) == 0 && ::stat(drawing.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return false;
}

Result<void, plot::PlotError> write_output_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const auto fail = [&](const std::string& why) {
    return plot::PlotError::message("cannot write `" + utf8_repair(path.native()) + "`: " + why);
  };
  // Created or truncated in place: an existing file keeps its permissions
  // and links, and a symbolic link is written through.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // O_TRUNC has already emptied an existing file once open succeeds, so callers must rule out the
  // drawing beforehand, as save_plot_to_path does.
  if (fd < 0) return fail(os_error_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the data: after 4096 of 10000 bytes the next call starts at
    // offset 4096. An interrupted call is repeated from the same offset.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is taken before close, which may overwrite errno.
      const std::string why = n < 0 ? os_error_text(errno) : std::string("failed to write whole buffer");
      ::close(fd);
      return fail(why);
    }
    done += static_cast<std::size_t>(n);
  }
  // A failed close can mean the data never reached the file: not a success.
  if (::close(fd) != 0 && errno != EINTR) return fail(os_error_text(errno));
  return {};
}

Result<void> save_plot_to_path(PrintJob& job, const ViewerDocument& document, const std::filesystem::path& output) {
  if (output_overwrites_drawing(output, document.path))
    return make_error("the print output would overwrite the drawing; choose another file");
  // The PDF is built completely before the output is opened, so a plotting failure leaves an
  // existing file untouched.
  auto pdf = plot_to_pdf(job, document);
  if (!pdf) return pdf.error();
  auto written = write_output_file(output, pdf.value());
  if (!written) return make_error(written.error().display());
  job.message.reset();
  job.open = false;
  return {};
}

}  // namespace vorn::ui
