// The toolbar, the document and sheet tab rows and the status bar.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "frame_p.h"
#include "vorn/base/utf8.h"
#include "vorn/ui/editor.h"
#include "vorn/ui/measure_menu.h"

namespace vorn::ui {
namespace {

// The measuring menu's entries as toolkit buttons.
class MenuUi : public ChoiceUi {
 public:
  // A button in a popup menu takes the toolkit's menu-item look, with no selected state.
  bool button(std::string_view caption) override { return ImGui::Selectable(std::string(caption).c_str()); }
  // The captions arrive as views, which need not end in a null byte, so each is copied into a
  // string before the toolkit reads it as a C string.
  bool selectable(std::string_view caption, bool selected) override {
    return ImGui::Selectable(std::string(caption).c_str(), selected);
  }
  void separator() override { ImGui::Separator(); }
  void close_menu() override { ImGui::CloseCurrentPopup(); }
};

// Lays the next item on the same line when it still fits, else on a new one.
void wrap_before(float width) {
  // SameLine comes first because it puts the cursor just after the previous item, the place to be
  // tested; NewLine then leaves that row. With the edge at 800 and the cursor at 760, a width of
  // 30 stays and one of 50 wraps. An item must precede the call, so the tab loops skip it for
  // index 0.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine();
  if (ImGui::GetCursorScreenPos().x + width > right) ImGui::NewLine();
}

// The group at the right end of the toolbar: About rightmost, the editor
// button left of it.
void toolbar_end_buttons(ViewerApp& app, Language lang, bool has_document) {
  const std::string about = label(lang, 6, "about");
  const std::string editor = label(lang, 40, "editor");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float about_w = ImGui::CalcTextSize(about.c_str(), nullptr, true).x + style.FramePadding.x * 2;
  const float editor_w = ImGui::CalcTextSize(editor.c_str(), nullptr, true).x + style.FramePadding.x * 2;
  const float right = ImGui::GetWindowContentRegionMax().x;
  // The pair is placed from the right edge: with the edge at 1000, widths of 50 and 60 and a
  // spacing of 8, the editor button starts at 882 and About ends at 1000.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - about_w - editor_w - style.ItemSpacing.x));
  if (button(editor, has_document)) editor_menu_entry(app);
  ImGui::SameLine();
  if (button(about)) app.show_about = true;
}

}  // namespace

void toolbar(ViewerApp& app, bool builtin_dialogs) {
  const Language lang = app.language;
  colored_text(kStrong, tr(lang, 0));  // the program's name as a strong label
  ImGui::SameLine();
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  if (button(label(lang, 1, "open"))) open_file_dialog(app, builtin_dialogs);
  tooltip("Ctrl+O");
  const bool has_document = !app.documents.empty();
  ViewerDocument* document = app.current();
  ImGui::SameLine();
  if (button(label(lang, 2, "fit"), has_document)) app.fit_requested = true;
  tooltip("Home");
  ImGui::SameLine();
  if (button(label(lang, 3, "zoomin"), has_document) && document) {
    // A smaller view height enlarges the drawing. Dividing by 0.8 in the zoom-out button is the
    // inverse of this step, so 100 goes to 80 and back to 100.
    document->view_height = clamp_view_height(document->view_height / 1.25);
    // Drops a fit that is still pending, which draw_canvas would otherwise carry out at its next
    // call and so undo this zoom.
    app.fit_requested = false;
  }
  ImGui::SameLine();
  if (button(label(lang, 4, "zoomout"), has_document) && document) {
    document->view_height = clamp_view_height(document->view_height / 0.8);
    app.fit_requested = false;
  }
  ImGui::SameLine();
  ImGui::Checkbox(label(lang, 5, "lw").c_str(), &app.show_lineweights);
  ImGui::SameLine();
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  if (button(label(lang, 41, "layers"), has_document)) app.show_layers = !app.show_layers;
  ImGui::SameLine();
  if (button(label(lang, 47, "find"), has_document)) app.show_search = !app.show_search;
  tooltip("Ctrl+F");
  ImGui::SameLine();
  if (button(label(lang, 65, "print"), has_document) && document) app.print_job.refresh_from_document(*document);
  tooltip("Ctrl+P");
  if (has_document) {
    ImGui::SameLine();
    if (ImGui::Button(label(lang, 54, "measure").c_str())) ImGui::OpenPopup("viewer-measure-menu");
    // OpenPopup only marks the popup as open, so this runs in each frame with a document, not just
    // in the one with the click. Both calls need the same name at the same ID level, and EndPopup
    // belongs only to a BeginPopup that gave true.
    if (ImGui::BeginPopup("viewer-measure-menu")) {
      MenuUi menu;
      measure_menu(menu, static_cast<std::uint8_t>(lang), app.measuring, app.status_line);
      ImGui::EndPopup();
    }
  }
  toolbar_end_buttons(app, lang, has_document);
}

void document_tabs(ViewerApp& app) {
  // The index is kept until the loop is over, since closing a tab inside it could change the list
  // being walked.
  std::optional<std::size_t> to_close;
  for (std::size_t i = 0; i < app.documents.size(); ++i) {
    // The part from ## on is not drawn; the index in it keeps the IDs of two documents with the
    // same title apart.
    const std::string title = document_title(*app.documents[i]) + "##doc" + std::to_string(i);
    // The 40 extra points leave room for the close button, so that a title and its button wrap
    // together.
    const float width = ImGui::CalcTextSize(title.c_str(), nullptr, true).x + 40.0f;
    if (i > 0) wrap_before(width);
    if (ImGui::Selectable(title.c_str(), i == app.current_document, 0,
                          ImVec2(ImGui::CalcTextSize(title.c_str(), nullptr, true).x, 0))) {
      // Another document needs a fresh fit, and the highlight must go too: draw_canvas looks it up
      // in the current document's store, where it would belong to another drawing.
      app.current_document = i;
      app.fit_requested = true;
      app.highlight.reset();
    }
    ImGui::SameLine();
    if (ImGui::SmallButton(("×##close" + std::to_string(i)).c_str())) to_close = i;
    tooltip(tr(app.language, 8));
  }
  if (to_close) close_document_tab(app, *to_close);
}

// A click is noted in the loop and applied after it, so the tabs of one frame are all drawn
// against the same current sheet. Clicking the current sheet's tab changes no sheet but still asks
// for a fit.
void sheet_tabs(ViewerApp& app, ViewerDocument& document) {
  std::optional<std::size_t> clicked;
  for (std::size_t j = 0; j < document.sheets.size(); ++j) {
    const SheetEntry& sheet = document.sheets[j];
    const std::string caption = (sheet.label ? *sheet.label : std::string(tr(app.language, 13))) + "##sheet" +
                                std::to_string(j);
    const float width = ImGui::CalcTextSize(caption.c_str(), nullptr, true).x;
    if (j > 0) wrap_before(width + 8.0f);
    if (ImGui::Selectable(caption.c_str(), j == document.current_sheet, 0, ImVec2(width, 0))) clicked = j;
  }
  if (!clicked) return;
  if (*clicked < document.sheets.size() && *clicked != document.current_sheet) document.current_sheet = *clicked;
  app.fit_requested = true;
}

float tab_panel(ViewerApp& app, ImVec2 pos, float width, ImGuiWindowFlags flags) {
  // One row of tabs fits the panel's 28 points. The document row above the
  // sheet row, and rows that wrap, would hide the sheet tabs below the panel's
  // edge, so the panel takes the height its rows needed in the last frame.
  constexpr float kOneRow = 28.0f;
  // The ID and the storage belong to the window that is current outside the panel, here and again
  // after End. Between Begin and End they would be the panel's own, and the stored height would
  // not be found.
  const ImGuiID rows_id = ImGui::GetID("viewer-tabs-rows-height");
  const float height = std::max(kOneRow, ImGui::GetStateStorage()->GetFloat(rows_id, kOneRow));
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::Begin("viewer-tabs", nullptr, flags);
  // Runs before current() is asked, since a click in this row can switch or close a document.
  if (app.documents.size() >= 2) document_tabs(app);
  if (ViewerDocument* document = app.current()) sheet_tabs(app, *document);
  const ImGuiStyle& style = ImGui::GetStyle();
  // The cursor stands one item spacing below the last row, so that is taken off and the bottom
  // padding added: a cursor at 60 with spacing 4 and padding 8 gives 64.
  const float rows = ImGui::GetCursorPosY() - style.ItemSpacing.y + style.WindowPadding.y;
  ImGui::End();
  ImGui::GetStateStorage()->SetFloat(rows_id, rows);
  return height;
}

void status_bar(ViewerApp& app) {
  const Language lang = app.language;
  const auto separator = [] {
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
  };
  if (app.cursor_position) {
    text(std::string(tr(lang, 17)) + ": " + format_measure_number(app.cursor_position->x, 4, lang) + ", " +
         format_measure_number(app.cursor_position->y, 4, lang));
  } else {
    text(std::string(tr(lang, 17)) + ": —");
  }
  separator();
  char zoom[64];
  std::snprintf(zoom, sizeof zoom, "%.0f%%", std::isfinite(app.zoom_percent) ? app.zoom_percent : 0.0);
  text(std::string(tr(lang, 18)) + ": " + zoom);
  if (const ViewerDocument* document = app.current()) {
    separator();
    const std::size_t j = document->current_sheet;
    // The range test comes first so that an index past the sheets never reaches the array; such an
    // index shows text 13, as a sheet without a label does.
    const bool layout = j < document->sheets.size() && document->sheets[j].label;
    text(std::string(tr(lang, 19)) + ": " + (layout ? *document->sheets[j].label : std::string(tr(lang, 13))));
    if (!document->notes.empty()) {
      separator();
      if (ImGui::SmallButton((std::string(tr(lang, 22)) + ": " + std::to_string(document->notes.size()) + "##notes")
                                 .c_str()))
        app.show_notes = true;
    }
  }
  if (app.measuring.measure_mode != kMeasureNone) {
    separator();
    colored_text(to_u32(app.colors.accent), tr(lang, 59));
  }
  if (app.measuring.measurement) {
    separator();
    const Measurement& m = *app.measuring.measurement;
    colored_text(kAmber, std::string(tr(lang, 60)) + ": " + std::string(tr(lang, static_cast<std::uint8_t>(55 + m.kind))) +
                             " = " + measurement_text(m, lang));
  }
  if (app.opening_job) {
    separator();
    const auto elapsed = std::chrono::steady_clock::now() - app.opening_job->started();
    const double seconds = std::max(0.0, std::chrono::duration<double>(elapsed).count());
    // Clamped so that the sum below stays within texts 35 to 37: a stage of 5 counts as 2 and
    // takes text 37.
    const int stage = std::clamp(app.opening_job->stage(), 0, 2);
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", seconds);
    colored_text(to_u32(app.colors.accent), std::string(tr(lang, 34)) + " " + utf8_repair(app.opening_job->path().native()) +
                                                " — " + std::string(tr(lang, static_cast<std::uint8_t>(35 + stage))) +
                                                " (" + secs + " s)");
    ImGui::SameLine();
    if (ImGui::SmallButton(label(lang, 38, "cancel-open").c_str())) cancel_opening(app);
  }
  // draw_canvas writes its notices about images and incomplete scenes into this same line,
  // replacing what another action left there.
  if (!app.status_line.empty()) {
    separator();
    colored_text(kAmber, app.status_line);
  }
  const std::string read_only(tr(lang, 14));
  const float w = ImGui::CalcTextSize(read_only.c_str()).x;
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - w));
  colored_text(to_u32(app.colors.weak_text), read_only);
}

}  // namespace vorn::ui
