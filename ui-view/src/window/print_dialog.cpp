// The Print dialog: what to print, the device and paper grids, the preview
// and the print itself.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "frame_p.h"
#include <imgui_stdlib.h>
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/doc/drawing_styles.h"
#include "vorn/plot/paper_sizes.h"
#include "vorn/plot/plot_output.h"
#include "vorn/ui/print_choices.h"
#include "vorn/ui/print_columns.h"

namespace vorn::ui {
namespace {

// Adapter that lets the shared choice functions (device_choices, printer_choices, paper_choices
// and the like) draw their entries as Dear ImGui items. It keeps no state of its own, so a section
// uses one instance for all its combos. Its calls belong between BeginCombo and EndCombo, where
// the open popup is the current window.
class ComboUi : public ChoiceUi {
 public:
  // The caption is copied into a std::string because ImGui reads up to a terminating null, which a
  // string_view does not promise.
  bool button(std::string_view caption) override { return ImGui::Selectable(std::string(caption).c_str()); }
  bool selectable(std::string_view caption, bool selected) override {
    return ImGui::Selectable(std::string(caption).c_str(), selected);
  }
  void separator() override { ImGui::Separator(); }
  // Closes the popup being drawn at this moment, so it works only while the combo's list is open.
  void close_menu() override { ImGui::CloseCurrentPopup(); }
};

// 297 becomes "297.0"; NaN and the infinities become "0.0". A number too long for the buffer is
// cut off by snprintf, not written past its end.
std::string one_decimal(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", std::isfinite(v) ? v : 0.0);
  return b;
}

// The settings grids: two columns, 10 points apart, rows 6 points apart, the
// columns as wide as their longest label and control.
bool begin_grid(const char* id, const PrintColumns& columns) {
  // Cell padding counts on both sides of a cell, so 5 and 3 give the gaps of 10 and 6. The pushed
  // value stays in force for the whole grid and is popped by end_grid.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5.0f, 3.0f));
  if (ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, columns.label);
    ImGui::TableSetupColumn("control", ImGuiTableColumnFlags_WidthFixed, columns.control);
    return true;
  }
  // Without a table the callers return at once and do not reach end_grid, so the style has to be
  // popped here to keep the style stack balanced.
  ImGui::PopStyleVar();
  return false;
}

// Call this only after begin_grid returned true: EndTable needs an open table, and the pop matches
// the push made there.
void end_grid() {
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

// A new row whose first cell holds the label; the cursor is left in the second cell.
void row(std::string_view caption) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  // Lowers the label to the text line of the framed control in the second cell. An empty caption
  // leaves the first cell blank, as the rows with only a button or a status text need.
  ImGui::AlignTextToFramePadding();
  if (!caption.empty()) text(caption);
  ImGui::TableNextColumn();
}

// A new row with the cursor in its first cell.
void first_cell_row() {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
}

// Draws the device grid and writes the choices straight into the job. The rows for printer,
// copies, duplex and monochrome appear only while the job goes to a printer.
void print_device_section(PrintJob& job, Language lang, const PrintColumns& columns) {
  ComboUi ui;
  const auto lang8 = static_cast<std::uint8_t>(lang);
  if (!begin_grid("viewer-print-device-grid", columns)) return;
  row(tr(lang, 71));
  ImGui::SetNextItemWidth(columns.combo);
  // The list edits a copy, so the comparison below can tell a real change from picking the same
  // device again; only a change drops the message.
  bool to_printer = job.to_printer;
  if (ImGui::BeginCombo("##viewer-print-device", std::string(tr(lang, job.to_printer ? 108 : 72)).c_str())) {
    device_choices(ui, to_printer, lang8);
    ImGui::EndCombo();
  }
  if (to_printer != job.to_printer) {
    job.to_printer = to_printer;
    job.message.reset();
  }
  if (job.to_printer) {
    // 255 stands for no status to show. Any other value is used as a text key for tr, and the
    // refresh button comes with it.
    if (job.printer_status != 255) {
      row({});
      colored_text(kOrange, tr(lang, job.printer_status));
      first_cell_row();
      if (ImGui::Button(label(lang, 122, "refresh").c_str())) refresh_printers(job);
    }
    row(tr(lang, 109));
    std::vector<PrinterEntry> printers;
    printers.reserve(job.printers.size());
    for (const print::PrinterQueue& q : job.printers) printers.push_back({q.name, q.description, q.is_default});
    const std::string shown = printer_shown_text(job.printer, printers, lang8);
    std::optional<std::string> chosen = job.printer;
    ImGui::SetNextItemWidth(columns.combo);
    if (ImGui::BeginCombo("##viewer-print-printer", shown.c_str())) {
      printer_choices(ui, chosen, printers, lang8);
      ImGui::EndCombo();
    }
    // Runs on every frame, open list or not. While the list is closed, chosen still holds the copy
    // taken above, so the printer stays as it was.
    job.printer = std::move(chosen);
    row(tr(lang, 111));
    // The clamp comes before the change to int, so a huge unsigned count cannot turn negative. A
    // stored 0 is shown as 1 and a stored 5000 as 999, but job.copies itself changes only when the
    // control is edited.
    int copies = static_cast<int>(std::clamp<std::uint32_t>(job.copies, 1, 999));
    ImGui::SetNextItemWidth(90.0f);
    if (ImGui::DragInt("##viewer-print-copies", &copies, 1.0f, 1, 999, "%d", ImGuiSliderFlags_AlwaysClamp))
      job.copies = static_cast<std::uint32_t>(std::clamp(copies, 1, 999));
    row(tr(lang, 112));
    // 0, 1 and 2 have their own texts; every other value falls to 113.
    const std::uint8_t duplex_key = job.duplex == 0 ? 114 : job.duplex == 1 ? 115 : job.duplex == 2 ? 116 : 113;
    std::uint8_t duplex = job.duplex;
    ImGui::SetNextItemWidth(columns.combo);
    if (ImGui::BeginCombo("##viewer-print-duplex", std::string(tr(lang, duplex_key)).c_str())) {
      duplex_choices(ui, duplex, lang8);
      ImGui::EndCombo();
    }
    job.duplex = duplex;
    first_cell_row();
    if (ImGui::Checkbox(label(lang, 117, "mono").c_str(), &job.monochrome)) job.message.reset();
  }
  end_grid();
}

// The plot-style table the box shows: the loaded file, else the table name
// unless it is blank or "none"; empty when no table is set.
std::string shown_style_table(const PrintJob& job, const plot::PlotSettings& s) {
  if (job.style_file_name) return *job.style_file_name;
  // Trimming serves only the test: " None " counts as no table, while a real name is returned
  // exactly as it is stored.
  const std::string_view name = trim_unicode_space(s.plot_style_name);
  if (name.empty() || equals_ignoring_ascii_case(name, "none")) return {};
  return s.plot_style_name;
}

// The text of the plot-style box: the shown table, else "None".
std::string shown_style_name(const PrintJob& job, const plot::PlotSettings& s, Language lang) {
  std::string shown = shown_style_table(job, s);
  return shown.empty() ? std::string(tr(lang, 103)) : shown;
}

// "Sheet: 297.0 × 210.0 mm": the preview's paper, as it lies.
std::string sheet_size_line(const plot::PlotSettings& source, Language lang) {
  // The stored width and height are those of the upright sheet, and landscape swaps them for
  // display only. A 210 by 297 paper with landscape set reads "297.0 × 210.0 mm".
  const double a = source.landscape ? source.paper_height_mm : source.paper_width_mm;
  const double b = source.landscape ? source.paper_width_mm : source.paper_height_mm;
  return std::string(tr(lang, 100)) + ": " + one_decimal(a) + " × " + one_decimal(b) + " mm";
}

// Settings without a sheet name belong to model space and are listed as "Model".
std::string sheet_list_line(const plot::PlotSettings& s) { return "• " + s.sheet.value_or("Model") + " — " + s.paper_name; }

std::string page_count_line(std::size_t n, Language lang) {
  return std::string(tr(lang, 93)) + ": " + std::to_string(n) + " " + std::string(tr(lang, 94));
}

// The column widths for what the dialog shows in this frame, measured in the
// toolkit's current font.
PrintColumns dialog_columns(const PrintJob& job, const ViewerDocument& document, Language lang) {
  // Collects the texts of varying length that the dialog is about to draw and lets print_columns
  // turn them into widths. The branches have to mirror those of the sections: the table columns
  // are fixed at these widths, so a text drawn there but not added here cannot widen its column.
  PrintColumnTexts texts;
  const auto lang8 = static_cast<std::uint8_t>(lang);
  if (job.to_printer) {
    if (job.printer_status != 255) texts.control_lines.emplace_back(tr(lang, job.printer_status));
    for (const print::PrinterQueue& q : job.printers)
      texts.choices.push_back(printer_choice_label({q.name, q.description, q.is_default}, lang8));
  }
  if (job.target == PrintTarget::All) {
    texts.settings_lines.push_back(std::string(tr(lang, 94)) + ": " + std::to_string(job.sheet_settings.size()));
    for (const plot::PlotSettings& s : job.sheet_settings) texts.settings_lines.push_back(sheet_list_line(s));
    texts.settings_lines.emplace_back(tr(lang, 92));
    if (job.sheet_settings.size() > 1) texts.preview_lines.push_back(page_count_line(job.sheet_settings.size(), lang));
  } else if (job.settings) {
    const plot::PlotSettings& s = *job.settings;
    texts.choices.push_back(s.paper_name);
    // The paper names are measured on every frame, not just while the list is open, so opening it
    // does not change the dialog's width.
    for (const plot::PaperSize& p : plot::paper_sizes()) texts.choices.emplace_back(p.name);
    if (job.pc3_papers)
      for (const plot::Pc3Paper& p : job.pc3_papers->papers)
        texts.choices.push_back(pc3_paper_label(p));
    texts.choices.push_back(shown_style_name(job, s, lang));
    for (std::string& name : document.drawing->plot_style_table_names()) texts.choices.push_back(std::move(name));
    if (job.style_file_name) texts.control_lines.push_back(*job.style_file_name);
    if (job.pc3_file_name) texts.pc3_file = *job.pc3_file_name;
    // The same condition as for the X1 to Y2 row in print_paper_section; the two must change
    // together.
    texts.plot_window_row = !s.sheet.has_value() && s.area == plot::PlotArea::Window;
    for (const std::string& w : job.style_warnings) texts.settings_lines.push_back("• " + w);
    if (!job.style_warnings.empty()) texts.settings_lines.emplace_back(tr(lang, 127));
  }
  if (const plot::PlotSettings* source = preview_source(job)) texts.preview_lines.push_back(sheet_size_line(*source, lang));

  const ImGuiStyle& style = ImGui::GetStyle();
  WidgetMetrics metrics;
  metrics.frame_padding_x = style.FramePadding.x;
  metrics.frame_height = ImGui::GetFrameHeight();
  metrics.inner_spacing_x = style.ItemInnerSpacing.x;
  metrics.item_spacing_x = style.ItemSpacing.x;
  // Read before begin_grid pushes its own padding, so this is the gap of the outer table that
  // holds settings and preview.
  metrics.column_gap = 2.0f * style.CellPadding.x;
  // Both ends of the text are passed because a string_view need not end in a null.
  const TextWidth width = [](std::string_view t) { return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x; };
  return print_columns(lang, texts, width, metrics);
}

// Draws one millimetre field and tells whether the user changed it. The widget gets no limits, so
// the range is enforced afterwards, which covers typed numbers too: 250000 becomes 100000, and a
// value that is not finite becomes 0.
bool drag_mm(const char* id, double& value, bool enabled) {
  if (!enabled) ImGui::BeginDisabled();
  ImGui::SetNextItemWidth(120.0f);
  const bool changed = ImGui::DragScalar(id, ImGuiDataType_Double, &value, 1.0f, nullptr, nullptr, "%.3f mm");
  if (!enabled) ImGui::EndDisabled();
  if (changed) value = std::clamp(std::isfinite(value) ? value : 0.0, -100000.0, 100000.0);
  return changed && enabled;
}

// Returns the file chosen in one of the section's two file pickers in this frame.
std::optional<PendingFile> print_paper_section(PrintJob& job, const ViewerDocument& document, Language lang,
                                               bool builtin_dialogs, const PrintColumns& columns) {
  // job.settings must hold a value; print_dialog checks that before the call. The reference is
  // used through the whole section, so nothing in here may replace job.settings. Edits go directly
  // into it and are noted in stale, while a chosen file is only returned, to be loaded after the
  // window has ended.
  plot::PlotSettings& s = *job.settings;
  ComboUi ui;
  const auto lang8 = static_cast<std::uint8_t>(lang);
  bool stale = false;
  std::optional<PendingFile> chosen_file;
  if (!begin_grid("viewer-print-paper-grid", columns)) return std::nullopt;
  row(tr(lang, 73));
  // At least 240 points wide, wider when a paper name would be cut off (print_columns).
  ImGui::SetNextItemWidth(columns.combo);
  if (ImGui::BeginCombo("##viewer-print-paper", s.paper_name.c_str())) {
    const std::span<const plot::Pc3Paper> pc3 =
        job.pc3_papers ? std::span<const plot::Pc3Paper>(job.pc3_papers->papers) : std::span<const plot::Pc3Paper>();
    // The list works on a copy of the paper's fields, and name, size and margins are written back
    // together so that they keep describing the same paper.
    PaperFields paper{s.paper_name, s.paper_width_mm, s.paper_height_mm, s.margins_mm};
    paper_choices(ui, pc3, paper, stale);
    s.paper_name = paper.name;
    s.paper_width_mm = paper.width_mm;
    s.paper_height_mm = paper.height_mm;
    s.margins_mm = paper.margins;
    ImGui::EndCombo();
  }
  row({});
  // No answer and an empty list both mean that nothing was picked. Kind 1 tells print_dialog to
  // read the file as a PC3 file.
  if (ImGui::Button(label(lang, 124, "pc3").c_str()))
    if (auto chosen = ask_for_files(FilePurpose::OpenPc3, builtin_dialogs); chosen && !chosen->empty())
      chosen_file = PendingFile{1, chosen->front()};
  if (job.pc3_file_name) {
    ImGui::SameLine();
    text(*job.pc3_file_name);
  }
  row(tr(lang, 74));
  // A radio button also reports a click when it is already on; the second test keeps such a click
  // from making the preview stale. Only the flag changes, the paper's width and height stay as
  // stored.
  if (ImGui::RadioButton(label(lang, 75, "portrait").c_str(), !s.landscape) && s.landscape) {
    s.landscape = false;
    stale = true;
  }
  ImGui::SameLine();
  if (ImGui::RadioButton(label(lang, 76, "landscape").c_str(), s.landscape) && !s.landscape) {
    s.landscape = true;
    stale = true;
  }
  row(tr(lang, 77));
  // Settings without a sheet are those of model space. The window corners, centring and offsets
  // are offered for them alone.
  const bool model = !s.sheet.has_value();
  const std::uint8_t area_key = s.area == plot::PlotArea::Layout    ? 78
                                : s.area == plot::PlotArea::Extents ? 79
                                : s.area == plot::PlotArea::Limits  ? 80
                                : s.area == plot::PlotArea::Window  ? 81
                                                                    : 82;
  ImGui::SetNextItemWidth(columns.combo);
  if (ImGui::BeginCombo("##viewer-print-area", std::string(tr(lang, area_key)).c_str())) {
    // The two area enums are converted by their numbers, here and on the way back, so their
    // enumerators must keep the same values in the same order.
    auto area = static_cast<PlotArea>(s.area);
    std::optional<PlotRect> window;
    // The corners pass through the list's own rectangle type, in the order x min, y min, x max, y
    // max. Afterwards the window is copied back, or reset when the list left none.
    if (s.window) window = PlotRect{s.window->min_x, s.window->min_y, s.window->max_x, s.window->max_y};
    std::optional<PlotRect> view;
    if (document.display_window) {
      const auto& w = *document.display_window;
      view = PlotRect{w[0], w[1], w[2], w[3]};
    }
    plot_area_choices(ui, model, area, window, s.fit_to_paper, view, *document.drawing, lang8, stale);
    s.area = static_cast<plot::PlotArea>(area);
    if (window)
      s.window = plot::PlotRect{window->x_min, window->y_min, window->x_max, window->y_max};
    else
      s.window.reset();
    ImGui::EndCombo();
  }
  // Tested after the list above, so choosing Window shows this row in the same frame. The columns
  // were measured earlier and take the row into account from the next frame on.
  if (model && s.area == plot::PlotArea::Window) {
    row(tr(lang, 101));
    const char* names[4] = {"X1", "Y1", "X2", "Y2"};
    for (int k = 0; k < 4; ++k) {
      if (k > 0) ImGui::SameLine();
      text(names[k]);
      // Without a window only the four names are drawn; the pointers below go into s.window and
      // may be formed only when it holds a value.
      if (!s.window) continue;
      ImGui::SameLine();
      double* fields[4] = {&s.window->min_x, &s.window->min_y, &s.window->max_x, &s.window->max_y};
      ImGui::SetNextItemWidth(70.0f);
      // The part after "##" is not displayed but makes the id, so the corner's name keeps the four
      // fields apart.
      const std::string id = std::string("##viewer-print-window-") + names[k];
      if (ImGui::DragScalar(id.c_str(), ImGuiDataType_Double, fields[k], 1.0f, nullptr, nullptr, "%.3f")) stale = true;
    }
  }
  first_cell_row();
  if (ImGui::Checkbox(label(lang, 83, "fit").c_str(), &s.fit_to_paper)) stale = true;
  row(tr(lang, 84));
  // The checkbox that changes this flag is drawn before, so the flag is the same here and at the
  // matching EndDisabled.
  if (s.fit_to_paper) ImGui::BeginDisabled();
  ImGui::SetNextItemWidth(90.0f);
  const bool typed = ImGui::InputTextWithHint("##viewer-print-scale", "1:1", &job.scale_text);
  if (s.fit_to_paper) ImGui::EndDisabled();
  tooltip(tr(lang, 85));
  // The box keeps what was typed, even when parse_scale gives no value; the scale then stays as it
  // was. Another spelling of the current scale changes nothing either, because the numbers have to
  // differ by more than about 2.2e-16.
  if (typed)
    if (const auto v = parse_scale(job.scale_text); v && std::abs(*v - s.scale) > 2.220446049250313e-16) {
      s.scale = *v;
      stale = true;
    }
  if (model) {
    first_cell_row();
    if (ImGui::Checkbox(label(lang, 86, "center").c_str(), &s.center)) stale = true;
    row(tr(lang, 87));
    // drag_mm has to stand before the "||": with stale first, a change made earlier in the frame
    // would skip the call, and the field would vanish for that frame.
    stale = drag_mm("##viewer-print-offset-x", s.offset_mm[0], !s.center) || stale;
    row(tr(lang, 88));
    stale = drag_mm("##viewer-print-offset-y", s.offset_mm[1], !s.center) || stale;
  }
  first_cell_row();
  if (ImGui::Checkbox(label(lang, 5, "plot-lw").c_str(), &s.plot_lineweights)) stale = true;
  first_cell_row();
  if (ImGui::Checkbox(label(lang, 89, "transparency").c_str(), &s.plot_transparency)) stale = true;
  row(tr(lang, 106));
  ImGui::SetNextItemWidth(120.0f);
  const double lowest = 0.01, highest = 1.0;
  if (ImGui::DragScalar("##viewer-print-accuracy", ImGuiDataType_Double, &s.curve_accuracy_mm, 0.005f, &lowest,
                        &highest, "%.3f", ImGuiSliderFlags_AlwaysClamp)) {
    // std::clamp passes NaN through unchanged, so values that are not finite are replaced by 0.05
    // first. An infinite input therefore ends at 0.05, not at the upper limit of 1.0.
    s.curve_accuracy_mm = std::clamp(std::isfinite(s.curve_accuracy_mm) ? s.curve_accuracy_mm : 0.05, lowest, highest);
    stale = true;
  }
  tooltip(tr(lang, 107));
  row(tr(lang, 90));
  const std::string shown = shown_style_name(job, s, lang);
  ImGui::SetNextItemWidth(columns.combo);
  if (ImGui::BeginCombo("##viewer-print-style", shown.c_str())) {
    const std::vector<std::string> names = document.drawing->plot_style_table_names();
    // Entries match the shown table, so "None" also drops a table loaded from a file.
    plot_style_choices(ui, shown_style_table(job, s), s.plot_style_name, s.plot_style_table, names, lang8, stale);
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  // Kind 0 sends the file to load_plot_style_file in print_dialog.
  if (ImGui::SmallButton(label(lang, 123, "style-file").c_str()))
    if (auto chosen = ask_for_files(FilePurpose::OpenPlotStyle, builtin_dialogs); chosen && !chosen->empty())
      chosen_file = PendingFile{0, chosen->front()};
  tooltip(tr(lang, 90));
  if (job.style_file_name) {
    ImGui::SameLine();
    if (ImGui::SmallButton("×##style-none")) {
      // Table and name are cleared together, since a name left behind would still select a table
      // by name.
      s.plot_style_table.reset();
      s.plot_style_name.clear();
      stale = true;
    }
    tooltip(tr(lang, 103));
    row({});
    text(*job.style_file_name);
  }
  end_grid();
  // Drawn below the grid, across the whole settings column; dialog_columns measures the same lines
  // with their bullets.
  if (!job.style_warnings.empty()) {
    colored_text(kOrange, tr(lang, 127));
    for (const std::string& w : job.style_warnings) colored_text(kOrange, "• " + w);
  }
  // The flag is only ever set here, never cleared, so a request for a new preview from elsewhere
  // survives a frame without edits.
  if (stale) job.preview_dirty = true;
  return chosen_file;
}

// Turns the rendered pixels into a GL texture and makes it the job's preview. The GL context must
// be current, both here and wherever the last owner lets go, because the deleter calls
// glDeleteTextures. A name still 0 means that no texture was made, and the deleter then frees just
// the number.
void upload_preview(PrintJob& job, const plot::RasterPixels& image, const plot::PlotSettings& source, double dpi) {
  auto texture = std::shared_ptr<unsigned>(new unsigned(0), [](unsigned* t) {
    if (*t) glDeleteTextures(1, t);
    delete t;
  });
  glGenTextures(1, texture.get());
  glBindTexture(GL_TEXTURE_2D, *texture);
  // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so without this line
  // the texture would be incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Reads width × height × 4 bytes with no padding between rows: 600 by 400 pixels take 960000
  // bytes.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  PrintPreview preview;
  preview.texture_id = *texture;
  // Shares ownership with the typed pointer, so the deleter above still runs although the field is
  // a pointer to void. Copies of the preview keep the texture alive.
  preview.texture = std::shared_ptr<void>(texture, texture.get());
  preview.width = image.width;
  preview.height = image.height;
  preview.settings = source;
  preview.dpi = dpi;
  // Replaces the former preview, whose texture goes as well unless another copy still holds it.
  job.preview = std::move(preview);
}

// Called on every open frame, but renders only when preview_to_render returns settings; it also
// fills in the resolution. A null result leaves the present preview alone.
void refresh_preview(PrintJob& job, const ViewerDocument& document, Language lang) {
  double dpi = 0.0;
  const plot::PlotSettings* source = preview_to_render(job, dpi);
  if (source == nullptr) return;
  auto image = plot::plot_sheet_raster(*source, *document.drawing, dpi);
  if (!image) {
    // The old picture is dropped along with reporting the error, so it is not left standing next
    // to settings it does not show.
    job.message = std::string(tr(lang, 98)) + ": " + image.error().display();
    job.preview.reset();
    return;
  }
  upload_preview(job, image.value(), *source, dpi);
}

// Returns a line to report when the plot was sent or saved. Failures return nothing and leave
// their text in job.message; a cancelled file dialog also returns nothing but leaves the message
// untouched.
std::optional<std::string> print_now(PrintJob& job, const ViewerDocument& document, Language lang,
                                     bool builtin_dialogs) {
  // The plot is made once first so that a plot that cannot be made stops
  // before any dialog opens or any job is sent.
  if (auto pdf = plot_to_pdf(job, document); !pdf) {
    job.message = std::string(tr(lang, 98)) + ": " + pdf.error().message;
    return std::nullopt;
  }
  if (job.to_printer) {
    auto reply = send_to_printer(job, document);
    if (!reply) {
      job.message = std::string(tr(lang, 98)) + ": " + reply.error().message;
      return std::nullopt;
    }
    return std::string(tr(lang, 118)) + ": " + reply.value();
  }
  auto chosen = ask_for_files(FilePurpose::SavePdf, builtin_dialogs, default_output_name(job, document.path));
  if (!chosen || chosen->empty()) return std::nullopt;
  return save_pdf_to(job, document, lang, chosen->front());
}

}  // namespace

// The last step of saving, kept apart from asking for the name so that a caller which already has
// a path can use it. Success returns the line to show, failure goes to job.message.
std::optional<std::string> save_pdf_to(PrintJob& job, const ViewerDocument& document, Language lang,
                                       const std::filesystem::path& path) {
  if (auto saved = save_plot_to_path(job, document, path); !saved) {
    job.message = std::string(tr(lang, 98)) + ": " + saved.error().message;
    return std::nullopt;
  }
  // A path on Linux is a string of bytes that need not be valid UTF-8, so it is repaired before
  // being shown.
  return std::string(tr(lang, 97)) + " " + utf8_repair(path.native());
}

// Lets go of the job's texture. Call it while the GL context is still current, since the texture's
// deleter calls into GL.
void release_preview(PrintJob& job) { job.preview.reset(); }

// Draws one frame of the dialog and then does the slower work in a fixed order: load a picked
// file, refresh the preview, print. The result holds a text only in a frame in which a print or
// save succeeded.
std::optional<std::string> print_dialog(PrintJob& job, const ViewerDocument& document, Language lang,
                                        bool builtin_dialogs) {
  if (!job.open) return std::nullopt;
  bool open = true;
  bool print_requested = false;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // Set on every frame with the pivot in the middle, so the dialog stays centred while its
  // automatic size changes.
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  if (ImGui::Begin(label(lang, 102, "print-dialog").c_str(), &open,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    const std::size_t j = document.current_sheet;
    // current_sheet may lie past the end of the list, so the index is checked before the label is
    // read.
    const bool on_layout = j < document.sheets.size() && document.sheets[j].label;
    // Clicks are gathered here and applied by set_target after the row, so all the buttons of one
    // frame compare against the same target.
    PrintTarget chosen = job.target;
    text(tr(lang, 67));
    ImGui::SameLine();
    // On a layout the first button means the current sheet and a separate Model button follows;
    // otherwise the first button is Model itself.
    const PrintTarget first = on_layout ? PrintTarget::Current : PrintTarget::Model;
    if (ImGui::RadioButton(label(lang, on_layout ? 68 : 70, "t-first").c_str(), job.target == first)) chosen = first;
    ImGui::SameLine();
    const std::size_t n = job.sheet_settings.size();
    if (n == 0) ImGui::BeginDisabled();
    if (ImGui::RadioButton((std::string(tr(lang, 69)) + " (" + std::to_string(n) + ")##t-all").c_str(),
                           job.target == PrintTarget::All))
      chosen = PrintTarget::All;
    if (n == 0) ImGui::EndDisabled();
    if (on_layout) {
      ImGui::SameLine();
      if (ImGui::RadioButton(label(lang, 70, "t-model").c_str(), job.target == PrintTarget::Model))
        chosen = PrintTarget::Model;
    }
    if (n == 0) {
      ImGui::SameLine();
      text(tr(lang, 99));
    }
    // Must come before the columns are measured and the sections drawn, because both read the
    // target and the settings that belong to it.
    job.set_target(document, chosen);
    ImGui::Separator();
    const PrintColumns columns = dialog_columns(job, document, lang);
    if (ImGui::BeginTable("print-columns", 2, ImGuiTableFlags_SizingFixedFit)) {
      ImGui::TableSetupColumn("settings", ImGuiTableColumnFlags_WidthFixed, columns.settings);
      ImGui::TableSetupColumn("preview", ImGuiTableColumnFlags_WidthFixed, columns.preview);
      ImGui::TableNextColumn();
      print_device_section(job, lang, columns);
      ImGui::Separator();
      if (job.target == PrintTarget::All) {
        colored_text(kStrong, std::string(tr(lang, 94)) + ": " + std::to_string(n));
        for (const plot::PlotSettings& s : job.sheet_settings) text(sheet_list_line(s));
        text(tr(lang, 92));
      } else if (job.settings) {
        // The pending file is assigned only when one was picked, so a frame without a pick does
        // not erase one that is already waiting.
        if (std::optional<PendingFile> chosen_file = print_paper_section(job, document, lang, builtin_dialogs, columns))
          job.pending_file = std::move(chosen_file);
      }
      ImGui::TableNextColumn();
      // The preview column's contents are centred in it.
      const float column_x = ImGui::GetCursorPosX();
      // With a column of 300 and contents of 240 the cursor moves 30 to the right. Contents wider
      // than the column start at its left edge.
      const auto centre = [&](float width) {
        ImGui::SetCursorPosX(column_x + std::max(0.0f, (columns.preview - width) / 2.0f));
      };
      const auto centred_text = [&](const std::string& line) {
        centre(ImGui::CalcTextSize(line.data(), line.data() + line.size()).x);
        text(line);
      };
      const std::string heading(tr(lang, 92));
      centre(ImGui::CalcTextSize(heading.data(), heading.data() + heading.size()).x);
      colored_text(kStrong, heading);
      if (job.preview && job.preview->texture_id) {
        // At least 1, so that the divisions below cannot divide by zero.
        const float w = static_cast<float>(std::max<std::uint32_t>(job.preview->width, 1));
        const float h = static_cast<float>(std::max<std::uint32_t>(job.preview->height, 1));
        // Fits the picture into 260 by 360 without enlarging it. For 1040 by 720 the factors are
        // 0.25, 0.5 and 1, so it is drawn at 260 by 180; a picture of 200 by 100 keeps its size.
        const float s = std::min({260.0f / w, 360.0f / h, 1.0f});
        centre(w * s);
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(job.preview->texture_id)),
                     ImVec2(w * s, h * s));
      } else {
        centre(240.0f);
        // The draw list works in screen coordinates, so the position is taken in those, after
        // centring.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRect(at, ImVec2(at.x + 240, at.y + 160), IM_COL32(128, 128, 128, 255));
        // "Preview" at 13 points in the proportional font, centred in the empty area.
        const std::string caption(tr(lang, 91));
        ImFont* font = ImGui::GetFont();
        const ImVec2 size = font->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, caption.c_str());
        list->AddText(font, 13.0f, ImVec2(at.x + (240 - size.x) / 2, at.y + (160 - size.y) / 2), kGrey,
                      caption.c_str());
        // Shapes from the draw list take up no room in the layout; this reserves the area so that
        // the lines below do not run into the frame.
        ImGui::Dummy(ImVec2(240, 160));
      }
      if (const plot::PlotSettings* source = preview_source(job)) centred_text(sheet_size_line(*source, lang));
      if (job.target == PrintTarget::All && n > 1) centred_text(page_count_line(n, lang));
      ImGui::EndTable();
    }
    ImGui::Separator();
    colored_text(kGrey, tr(lang, job.to_printer ? 105 : 104));
    if (job.message) colored_text(kOrange, *job.message);
    if (ImGui::Button(label(lang, 96, "print-cancel").c_str())) {
      job.open = false;
      job.message.reset();
    }
    const bool plottable = job.target == PrintTarget::All ? !job.sheet_settings.empty() : job.settings.has_value();
    // A printer job also needs at least one known printer queue; saving to a file does not.
    const bool can_print = plottable && (!job.to_printer || !job.printers.empty());
    const std::string print_caption = label(lang, 95, "print-go");
    // Pushes the button to the right edge: with the edge at 600, a caption 40 wide and a padding
    // of 8 it starts at 544. The flag true leaves the hidden id after "##" out of the width, and
    // the maximum keeps a narrow window from moving the button past the left edge.
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x -
                                                         ImGui::CalcTextSize(print_caption.c_str(), nullptr, true).x -
                                                         ImGui::GetStyle().FramePadding.x * 2));
    // The click is only noted; printing waits until the window has ended and a pending file has
    // been taken over.
    print_requested = button(print_caption, can_print);
  }
  // End is required even when Begin returned false, so it stands outside the block.
  ImGui::End();
  // Only a close clears the flag: copying the window's open state back would undo Cancel.
  if (!open) job.open = false;

  // The exchange empties the field before loading, so a file that fails is reported once and not
  // tried again on the next frame. Loading comes before the preview and the print so that both can
  // use the new papers or styles.
  if (std::optional<PendingFile> pending = std::exchange(job.pending_file, std::nullopt)) {
    if (pending->kind == 1) {
      auto papers = load_pc3_file(pending->path);
      // A failure to read the file and a failure to apply it end up in the same Result, so one
      // test below reports either.
      Result<void> used = papers ? job.use_pc3_papers(pending->path, std::move(papers.value())) : Result<void>(papers.error());
      if (!used) job.message = used.error().message;
    } else {
      auto table = load_plot_style_file(pending->path);
      // The warnings go along with the table and appear under the settings grid through
      // job.style_warnings.
      Result<void> used = table ? job.use_plot_style_table(pending->path, table->table, table->warnings)
                                : Result<void>(table.error());
      if (!used) job.message = used.error().message;
    }
  }
  // Runs after the edits and the file load, so it sees this frame's settings. The dialog is
  // already laid out by now, and a new picture takes its place in the next frame.
  refresh_preview(job, document, lang);
  if (!print_requested) return std::nullopt;
  return print_now(job, document, lang, builtin_dialogs);
}

}  // namespace vorn::ui
