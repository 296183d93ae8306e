// The Print dialog: what to print, the device and paper grids, the preview
// and the print itself.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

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

namespace vorn::ui {
namespace {

class ComboUi : public ChoiceUi {
 public:
  bool button(std::string_view caption) override { return ImGui::Selectable(std::string(caption).c_str()); }
  bool selectable(std::string_view caption, bool selected) override {
    return ImGui::Selectable(std::string(caption).c_str(), selected);
  }
  void separator() override { ImGui::Separator(); }
  void close_menu() override { ImGui::CloseCurrentPopup(); }
};

std::string one_decimal(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", std::isfinite(v) ? v : 0.0);
  return b;
}

// Reads a scale typed as a number or as "a:b".
std::optional<double> parse_scale(std::string_view text) {
  const std::string s(trim_unicode_space(text));
  const std::size_t colon = s.find(':');
  char* end = nullptr;
  if (colon == std::string::npos) {
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !(v > 0.0) || !std::isfinite(v)) return std::nullopt;
    return v;
  }
  const std::string a = s.substr(0, colon), b = s.substr(colon + 1);
  const double x = std::strtod(a.c_str(), &end);
  if (end == a.c_str() || *end != '\0') return std::nullopt;
  const double y = std::strtod(b.c_str(), &end);
  if (end == b.c_str() || *end != '\0') return std::nullopt;
  const double v = x / y;
  if (!(v > 0.0) || !std::isfinite(v)) return std::nullopt;
  return v;
}

void device_grid(PrintJob& job, Language lang) {
  ComboUi ui;
  const auto lang8 = static_cast<std::uint8_t>(lang);
  text(tr(lang, 71));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200.0f);
  const bool before = job.to_printer;
  if (ImGui::BeginCombo("##device", std::string(tr(lang, job.to_printer ? 108 : 72)).c_str())) {
    device_choices(ui, job.to_printer, lang8);
    ImGui::EndCombo();
  }
  if (job.to_printer != before) job.message.reset();
  if (!job.to_printer) return;
  text(tr(lang, 109));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200.0f);
  std::vector<PrinterEntry> printers;
  for (const print::PrinterQueue& q : job.printers) printers.push_back({q.name, q.description, q.is_default});
  if (ImGui::BeginCombo("##printer", job.printer ? job.printer->c_str() : std::string(tr(lang, 110)).c_str())) {
    printer_choices(ui, job.printer, printers, lang8);
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  if (ImGui::Button(label(lang, 122, "refresh").c_str())) refresh_printers(job);
  if (job.printers.empty() && job.printer_status != 255) colored_text(kOrange, tr(lang, job.printer_status));
  text(tr(lang, 111));
  ImGui::SameLine();
  int copies = static_cast<int>(job.copies);
  ImGui::SetNextItemWidth(100.0f);
  if (ImGui::InputInt("##copies", &copies)) job.copies = static_cast<std::uint32_t>(std::clamp(copies, 1, 999));
  text(tr(lang, 112));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200.0f);
  const std::uint8_t duplex_key = job.duplex == 0 ? 114 : job.duplex == 1 ? 115 : job.duplex == 2 ? 116 : 113;
  if (ImGui::BeginCombo("##duplex", std::string(tr(lang, duplex_key)).c_str())) {
    duplex_choices(ui, job.duplex, lang8);
    ImGui::EndCombo();
  }
  if (ImGui::Checkbox(label(lang, 117, "mono").c_str(), &job.monochrome)) job.message.reset();
}

void paper_grid(PrintJob& job, const ViewerDocument& document, Language lang, bool builtin_dialogs) {
  plot::PlotSettings& s = *job.settings;
  ComboUi ui;
  const auto lang8 = static_cast<std::uint8_t>(lang);
  bool stale = false;
  text(tr(lang, 73));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(260.0f);
  if (ImGui::BeginCombo("##paper", s.paper_name.c_str())) {
    std::vector<Pc3Paper> pc3;
    if (job.pc3_papers)
      for (const plot::Pc3Paper& p : job.pc3_papers->papers) pc3.push_back({p.name, p.width_mm, p.height_mm, p.margins});
    std::vector<BuiltinPaper> builtin;
    for (const plot::PaperSize& p : plot::paper_sizes()) builtin.push_back({p.name, p.width_mm, p.height_mm, p.inches});
    PaperFields paper{s.paper_name, s.paper_width_mm, s.paper_height_mm, s.margins_mm};
    paper_choices(ui, pc3, builtin, paper, stale);
    s.paper_name = paper.name;
    s.paper_width_mm = paper.width_mm;
    s.paper_height_mm = paper.height_mm;
    s.margins_mm = paper.margins;
    ImGui::EndCombo();
  }
  if (ImGui::Button(label(lang, 124, "pc3").c_str()))
    if (auto chosen = ask_for_files(FilePurpose::OpenPc3, builtin_dialogs); chosen && !chosen->empty())
      job.pending_file = PendingFile{1, chosen->front()};
  if (job.pc3_file_name) {
    ImGui::SameLine();
    colored_text(kGrey, *job.pc3_file_name);
  }
  text(tr(lang, 74));
  ImGui::SameLine();
  if (ImGui::RadioButton(label(lang, 75, "portrait").c_str(), !s.landscape)) stale = stale || s.landscape, s.landscape = false;
  ImGui::SameLine();
  if (ImGui::RadioButton(label(lang, 76, "landscape").c_str(), s.landscape)) stale = stale || !s.landscape, s.landscape = true;
  text(tr(lang, 77));
  ImGui::SameLine();
  const bool model = !s.sheet.has_value();
  const std::uint8_t area_key = s.area == plot::PlotArea::Layout    ? 78
                                : s.area == plot::PlotArea::Extents ? 79
                                : s.area == plot::PlotArea::Limits  ? 80
                                : s.area == plot::PlotArea::Window  ? 81
                                                                    : 82;
  ImGui::SetNextItemWidth(160.0f);
  if (ImGui::BeginCombo("##area", std::string(tr(lang, area_key)).c_str())) {
    auto area = static_cast<PlotArea>(s.area);
    std::optional<PlotRect> window;
    if (s.window) window = PlotRect{s.window->min_x, s.window->min_y, s.window->max_x, s.window->max_y};
    std::optional<PlotRect> view;
    if (document.display_window) {
      const auto& w = *document.display_window;
      view = PlotRect{w[0], w[1], w[2], w[3]};
    }
    plot_area_choices(ui, model, area, window, s.fit_to_paper, view, *document.drawing, lang8, stale);
    s.area = static_cast<plot::PlotArea>(area);
    if (window) s.window = plot::PlotRect{window->x_min, window->y_min, window->x_max, window->y_max};
    ImGui::EndCombo();
  }
  if (ImGui::Checkbox(label(lang, 83, "fit").c_str(), &s.fit_to_paper)) stale = true;
  if (!s.fit_to_paper) {
    text(tr(lang, 84));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::InputText("##scale", &job.scale_text))
      if (const auto v = parse_scale(job.scale_text)) s.scale = *v, stale = true;
    tooltip(tr(lang, 85));
  }
  if (ImGui::Checkbox(label(lang, 86, "center").c_str(), &s.center)) stale = true;
  if (!s.center) {
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::InputDouble(label(lang, 87, "ox").c_str(), &s.offset_mm[0], 0, 0, "%.2f")) stale = true;
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::InputDouble(label(lang, 88, "oy").c_str(), &s.offset_mm[1], 0, 0, "%.2f")) stale = true;
  }
  if (ImGui::Checkbox(label(lang, 5, "plot-lw").c_str(), &s.plot_lineweights)) stale = true;
  if (ImGui::Checkbox(label(lang, 89, "transparency").c_str(), &s.plot_transparency)) stale = true;
  ImGui::SetNextItemWidth(120.0f);
  if (ImGui::InputDouble(label(lang, 106, "accuracy").c_str(), &s.curve_accuracy_mm, 0, 0, "%.3f")) {
    s.curve_accuracy_mm = std::clamp(std::isfinite(s.curve_accuracy_mm) ? s.curve_accuracy_mm : 0.05, 0.001, 0.1);
    stale = true;
  }
  tooltip(tr(lang, 107));
  text(tr(lang, 90));
  ImGui::SameLine();
  const std::string shown = job.style_file_name ? *job.style_file_name : s.plot_style_name;
  ImGui::SetNextItemWidth(200.0f);
  if (ImGui::BeginCombo("##style", shown.empty() ? std::string(tr(lang, 103)).c_str() : shown.c_str())) {
    const std::vector<std::string> names = doc::plot_style_table_names(*document.drawing);
    plot_style_choices(ui, shown, s.plot_style_name, s.plot_style_table, names, lang8, stale);
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  if (ImGui::Button(label(lang, 123, "style-file").c_str()))
    if (auto chosen = ask_for_files(FilePurpose::OpenPlotStyle, builtin_dialogs); chosen && !chosen->empty())
      job.pending_file = PendingFile{0, chosen->front()};
  if (!job.style_warnings.empty()) {
    colored_text(kOrange, tr(lang, 127));
    for (const std::string& w : job.style_warnings) colored_text(kOrange, "• " + w);
  }
  if (stale) job.preview_dirty = true;
}

void upload_preview(PrintJob& job, const plot::RasterPixels& image, const plot::PlotSettings& source, double dpi) {
  auto texture = std::shared_ptr<unsigned>(new unsigned(0), [](unsigned* t) {
    if (*t) glDeleteTextures(1, t);
    delete t;
  });
  glGenTextures(1, texture.get());
  glBindTexture(GL_TEXTURE_2D, *texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  PrintPreview preview;
  preview.texture_id = *texture;
  preview.texture = std::shared_ptr<void>(texture, texture.get());
  preview.width = image.width;
  preview.height = image.height;
  preview.settings = source;
  preview.dpi = dpi;
  job.preview = std::move(preview);
}

void refresh_preview(PrintJob& job, const ViewerDocument& document, Language lang) {
  if (!job.preview_dirty) return;
  job.preview_dirty = false;
  const plot::PlotSettings* source = nullptr;
  if (job.target == PrintTarget::All)
    source = job.sheet_settings.empty() ? nullptr : &job.sheet_settings.front();
  else if (job.settings)
    source = &*job.settings;
  if (source == nullptr) {
    job.preview.reset();
    return;
  }
  double longest = std::isnan(source->paper_width_mm) ? source->paper_height_mm
                                                      : std::max(source->paper_width_mm, source->paper_height_mm);
  const double inches = std::max(longest, 1.0) / 25.4;
  const double dpi = std::clamp(700.0 / std::max(inches, 0.1), 50.0, 300.0);
  auto image = plot::plot_sheet_raster(*source, *document.drawing, dpi);
  if (!image) {
    job.message = std::string(tr(lang, 98)) + ": " + image.error().display();
    job.preview.reset();
    return;
  }
  upload_preview(job, image.value(), *source, dpi);
}

std::optional<std::string> print_now(ViewerApp& app, ViewerDocument& document, bool builtin_dialogs) {
  PrintJob& job = app.print_job;
  const Language lang = app.language;
  // The plot is made once first so that a plot that cannot be made stops
  // before any dialog opens or any job is sent.
  if (auto pdf = plot_to_pdf(job, *document.drawing); !pdf) {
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
  return save_pdf_to(app, document, chosen->front());
}

}  // namespace

std::optional<std::string> save_pdf_to(ViewerApp& app, ViewerDocument& document, const std::filesystem::path& path) {
  PrintJob& job = app.print_job;
  if (auto saved = save_plot_to_path(job, document, path); !saved) {
    job.message = std::string(tr(app.language, 98)) + ": " + saved.error().message;
    return std::nullopt;
  }
  return std::string(tr(app.language, 97)) + " " + utf8_repair(path.native());
}

void release_preview(PrintJob& job) { job.preview.reset(); }

std::optional<std::string> print_dialog(ViewerApp& app, ViewerDocument& document, bool builtin_dialogs) {
  PrintJob& job = app.print_job;
  if (!job.open) return std::nullopt;
  const Language lang = app.language;
  bool open = true;
  bool print_requested = false;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  if (ImGui::Begin(label(lang, 102, "print-dialog").c_str(), &open,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    const std::size_t j = document.current_sheet;
    const bool on_layout = j < document.sheets.size() && document.sheets[j].label;
    PrintTarget chosen = job.target;
    text(tr(lang, 67));
    ImGui::SameLine();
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
    job.set_target(document, chosen);
    ImGui::Separator();
    if (ImGui::BeginTable("print-columns", 2, ImGuiTableFlags_SizingStretchSame, ImVec2(620, 0))) {
      ImGui::TableNextColumn();
      device_grid(job, lang);
      ImGui::Separator();
      if (job.target == PrintTarget::All) {
        text(std::string(tr(lang, 94)) + ": " + std::to_string(n));
        for (const plot::PlotSettings& s : job.sheet_settings)
          text("• " + s.sheet.value_or("Model") + " — " + s.paper_name);
        text(tr(lang, 92));
      } else if (job.settings) {
        paper_grid(job, document, lang, builtin_dialogs);
      }
      ImGui::TableNextColumn();
      text(tr(lang, 92));
      if (job.preview && job.preview->texture_id) {
        const float w = static_cast<float>(std::max<std::uint32_t>(job.preview->width, 1));
        const float h = static_cast<float>(std::max<std::uint32_t>(job.preview->height, 1));
        const float s = std::min({260.0f / w, 360.0f / h, 1.0f});
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(job.preview->texture_id)),
                     ImVec2(w * s, h * s));
      } else {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRect(at, ImVec2(at.x + 240, at.y + 160), IM_COL32(128, 128, 128, 255));
        const std::string caption(tr(lang, 91));
        const ImVec2 size = ImGui::CalcTextSize(caption.c_str());
        list->AddText(ImVec2(at.x + (240 - size.x) / 2, at.y + (160 - size.y) / 2), kGrey, caption.c_str());
        ImGui::Dummy(ImVec2(240, 160));
      }
      const plot::PlotSettings* source = job.target == PrintTarget::All
                                             ? (job.sheet_settings.empty() ? nullptr : &job.sheet_settings.front())
                                             : (job.settings ? &*job.settings : nullptr);
      if (source) {
        const double a = source->landscape ? source->paper_height_mm : source->paper_width_mm;
        const double b = source->landscape ? source->paper_width_mm : source->paper_height_mm;
        text(std::string(tr(lang, 100)) + ": " + one_decimal(a) + " × " + one_decimal(b) + " mm");
      }
      if (job.target == PrintTarget::All && n > 1)
        text(std::string(tr(lang, 93)) + ": " + std::to_string(n) + " " + std::string(tr(lang, 94)));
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
    const bool can_print = plottable && (!job.to_printer || !job.printers.empty());
    const std::string print_caption = label(lang, 95, "print-go");
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x -
                                                         ImGui::CalcTextSize(print_caption.c_str(), nullptr, true).x -
                                                         ImGui::GetStyle().FramePadding.x * 2));
    print_requested = button(print_caption, can_print);
  }
  ImGui::End();
  if (!open) job.open = false;

  if (std::optional<PendingFile> pending = std::exchange(job.pending_file, std::nullopt)) {
    if (pending->kind == 1) {
      auto papers = load_pc3_file(pending->path);
      Result<void> used = papers ? job.use_pc3_papers(pending->path, std::move(papers.value())) : Result<void>(papers.error());
      if (!used) job.message = used.error().message;
    } else {
      auto table = load_plot_style_file(pending->path);
      Result<void> used = table ? job.use_plot_style_table(pending->path, table->table, table->warnings)
                                : Result<void>(table.error());
      if (!used) job.message = used.error().message;
    }
  }
  refresh_preview(job, document, lang);
  if (!print_requested) return std::nullopt;
  return print_now(app, document, builtin_dialogs);
}

}  // namespace vorn::ui
