// The side panel's layers and search sections, the About and components
// windows and the drawing notes window.

#include <algorithm>
#include <climits>
#include <cmath>

#include "frame_p.h"
#include <imgui_stdlib.h>
#include "vorn/base/text.h"
#include "vorn/base/version.h"
#include "vorn/ui/layers.h"

namespace vorn::ui {
namespace {

constexpr std::string_view kVersion = kProgramVersion;

// The asset notice shown by the components window.
constexpr std::string_view kAttribution = R"(# Third-party assets in Vorn Viewer

This notice lists the assets that Vorn Viewer ships or uses and that were not
made by its developers: fonts, shape data and symbols. Program code libraries
are listed by the packages they come from.

## Fonts

- DejaVu Sans, DejaVu Sans Mono (interface text). Author: the DejaVu fonts
  project (Štěpán Roh and contributors). Source: the system's font
  directory (fonts-dejavu-core). Licence: the Bitstream Vera and DejaVu
  font licence (free redistribution and modification under the font's own
  name).

## Drawing data

- Sample drawing `samples/vorn-sample.dxf`. Author: the Vorn Viewer
  developers. Source: written by the viewer's own test tool. Licence: the
  same as the program.

## Icons

- The program icon is drawn by the program itself from lines and arcs.
  Author: the Vorn Viewer developers. Licence: the same as the program.

Policy: every asset added to the program is listed here with its author,
its source and its licence before it is shipped.
)";

// Centres one line by halving the room left over: a right edge at 400 and a text 100 wide give x =
// 150. A text wider than the window starts at the current cursor instead of left of it. The width
// is measured in the current font, so push the font first.
void centered(const std::string& s) {
  const float w = ImGui::CalcTextSize(s.c_str()).x;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), (ImGui::GetWindowContentRegionMax().x - w) / 2));
  text(s);
}

// The filter line of the layers panel: the filter field and "Show all".
void layers_panel_body(ViewerApp& app, Language lang) {
  text(tr(lang, 42));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(160.0f);
  // Typing goes straight into app.layer_filter. layers_panel gathers its rows after this line has
  // run, so they are built from the state as edited in this frame.
  ImGui::InputTextWithHint("##layer-filter", std::string(tr(lang, 42)).c_str(), &app.layer_filter);
  ImGui::SameLine();
  if (ImGui::Button(label(lang, 43, "show-all").c_str()))
    if (ViewerDocument* document = app.current()) show_all_layers(*document);
}

// One row of the layers panel; its two toggles act on the current document.
void layer_row(ViewerApp& app, Language lang, const LayerRow& row) {
  // The checkbox flips a local copy; the change reaches the document by layer name, and the rows
  // gathered in the next frame bring the new state back.
  bool visible = row.visible;
  if (ImGui::Checkbox("##on", &visible))
    if (ViewerDocument* document = app.current()) set_layer_visible(*document, row.name, visible);
  tooltip(tr(lang, 44));
  ImGui::SameLine();
  bool frozen = row.frozen;
  if (ImGui::Checkbox("##frozen", &frozen))
    if (ViewerDocument* document = app.current()) set_layer_frozen(*document, row.name, frozen);
  tooltip(tr(lang, 45));
  ImGui::SameLine();
  ImGui::PushFont(viewer_fonts().mono);
  colored_text(IM_COL32(176, 176, 176, 255), "■");
  ImGui::PopFont();
  tooltip(color_description(row.color));
  ImGui::SameLine();
  text(row.name);
  const std::string count = std::to_string(row.object_count);
  // SameLine takes an x from the window's left edge, so the count ends at the right edge of the
  // content: an edge at 300 and a count 24 wide start it at 276.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(),
                           ImGui::GetWindowContentRegionMax().x - ImGui::CalcTextSize(count.c_str()).x));
  ImGui::TextDisabled("%s", count.c_str());
}

// The search options line: "Match case", "Whole word" and "Find text"; true
// when a change or the button asks for a run.
bool search_panel_body(ViewerApp& app, Language lang) {
  bool run = ImGui::Checkbox(label(lang, 49, "case").c_str(), &app.match_case);
  ImGui::SameLine();
  // The widget stands left of || so that it is submitted in every frame; with run first, a change
  // of the checkbox before it would skip this one for a frame. The button below and the call in
  // search_panel keep the same order.
  run = ImGui::Checkbox(label(lang, 50, "word").c_str(), &app.whole_word) || run;
  ImGui::SameLine();
  run = ImGui::Button(label(lang, 47, "find-button").c_str()) || run;
  return run;
}

// The About window's contents; true when its Close button was clicked.
bool about_content(ViewerApp& app, Language lang) {
  // The window sizes itself to its contents, so its content can be narrow at first; the floor of
  // 300 keeps the centring and the wrapping usable. At 300 the icon starts at (300 - 72) / 2 =
  // 114.
  const float width = std::max(ImGui::GetWindowContentRegionMax().x, 300.0f);
  ImGui::SetCursorPosX((width - 72.0f) / 2);
  draw_viewer_icon(ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos(), app.colors);
  // Drawing through the draw list takes no room in the layout, so this reserves the icon's square;
  // without it the title would be drawn over the icon.
  ImGui::Dummy(ImVec2(72, 72));
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::PushFont(viewer_fonts().title);
  centered(std::string(tr(lang, 0)));
  ImGui::PopFont();
  ImGui::PushStyleColor(ImGuiCol_Text, to_u32(app.colors.weak_text));
  centered(std::string(tr(lang, 29)));
  ImGui::PopStyleColor();
  ImGui::Dummy(ImVec2(0, 8));
  text(std::string(tr(lang, 28)) + " " + std::string(kVersion));
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::PushTextWrapPos(width);
  text(tr(lang, 25));
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 8));
  // Only the flag is set here; attribution_window acts on it, and this window stays open beside
  // it.
  if (ImGui::Button(label(lang, 7, "about-components").c_str())) app.show_attribution = true;
  ImGui::SameLine();
  const bool close = ImGui::Button(label(lang, 8, "about-close").c_str());
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::Separator();
  text(tr(lang, 27));
  text(tr(lang, 26));
  return close;
}

}  // namespace

// The view points at a constant of this file, so it stays valid as long as the program runs.
std::string_view attribution_notice() { return kAttribution; }

void draw_viewer_icon(ImDrawList* list, ImVec2 at, const ViewerColors& colors) {
  const float W = 72.0f, H = 72.0f;
  list->AddRectFilled(at, ImVec2(at.x + W, at.y + H), IM_COL32(31, 157, 196, 255), 12.0f);
  const ImU32 white = IM_COL32(244, 251, 255, 255);
  // Corners are fractions of the 72-point side: 0.25 puts the left edge of the triangle 18 points
  // in.
  const ImVec2 tri[3] = {ImVec2(at.x + 0.25f * W, at.y + 0.28f * H), ImVec2(at.x + 0.25f * W, at.y + 0.74f * H),
                         ImVec2(at.x + 0.78f * W, at.y + 0.74f * H)};
  list->AddPolyline(tri, 3, white, ImDrawFlags_Closed, 2.5f);
  list->AddCircleFilled(ImVec2(at.x + 0.36f * W, at.y + 0.45f * H), 2.0f, white);
  // An accent whose four channels are all zero leaves the arc out.
  if (colors.accent.r || colors.accent.g || colors.accent.b || colors.accent.a) {
    ImVec2 arc[17];
    const float cx = at.x + W / 2, cy = at.y + H / 2;
    for (int i = 0; i < 17; ++i) {
      // With i from 0 to 16, t runs from 0.15 pi to 0.65 pi, that is from 27 to 117 degrees.
      // Screen y grows downwards, so the sine is subtracted to put the arc above the centre.
      const float t = 3.14159265f * (0.15f + static_cast<float>(i) / 32.0f);
      arc[i] = ImVec2(cx + 0.3f * W * std::cos(t), cy - 0.3f * H * std::sin(t));
    }
    list->AddPolyline(arc, 17, to_u32(colors.accent), 0, 1.5f);
  }
}

void layers_panel(ViewerApp& app, Language lang) {
  colored_text(kStrong, tr(lang, 41));  // the panel's heading
  layers_panel_body(app, lang);
  const std::vector<LayerRow> rows = filtered_layer_rows(app);
  // The total covers only the rows the filter let through, not the whole drawing.
  std::uint64_t total = 0;
  for (const LayerRow& row : rows) total += row.object_count;
  text(std::string(tr(lang, 46)) + ": " + std::to_string(total));
  // The list grows with its rows up to 260 points and then scrolls: at 23 points a row, 10 rows
  // take 234, while 12 would need 280 and are capped. The extra 4 points also keep the height
  // above 0 without rows, since the toolkit reads 0 as all the remaining room.
  ImGui::BeginChild("viewer-layers", ImVec2(0, std::min(260.0f, 4.0f + ImGui::GetFrameHeightWithSpacing() * rows.size())),
                    false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Every row uses the ids "##on" and "##frozen", so the index is pushed to tell the rows'
    // checkboxes apart.
    ImGui::PushID(static_cast<int>(i));
    layer_row(app, lang, rows[i]);
    ImGui::PopID();
  }
  ImGui::EndChild();
}

void search_panel(ViewerApp& app, Language lang) {
  colored_text(kStrong, tr(lang, 47));  // the panel's heading
  text(tr(lang, 48));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(220.0f);
  // Typing changes the query but starts no search; Enter, a changed option or the button does.
  bool run = ImGui::InputTextWithHint("##search-query", std::string(tr(lang, 48)).c_str(), &app.search_query,
                                      ImGuiInputTextFlags_EnterReturnsTrue);
  run = search_panel_body(app, lang) || run;
  // The search runs before the results are read below, so new hits show in this same frame.
  if (run) app.status_line = std::string(tr(lang, 52)) + ": " + std::to_string(run_search(app));
  // A query of nothing but white space shows neither hits nor the text for no hits.
  if (trim_unicode_space(app.search_query).empty()) return;
  if (app.search_results.empty()) {
    text(tr(lang, 51));
    return;
  }
  text(std::string(tr(lang, 52)) + ": " + std::to_string(app.search_results.size()));
  // A click is only remembered in the loop and acted on after the list is closed, so whatever
  // go_to_hit changes in app cannot disturb the rows being drawn.
  std::optional<std::size_t> picked;
  ImGui::BeginChild("viewer-search", ImVec2(0, std::min(300.0f, 4.0f + ImGui::GetTextLineHeightWithSpacing() *
                                                                          app.search_results.size())));
  // Only the lines in view are laid out: the hit list has no limit, and a
  // frame that builds every line would slow down with it.
  ImGuiListClipper clipper;
  // The clipper counts rows in int; the cap keeps a huge size from turning into a wrong count.
  clipper.Begin(static_cast<int>(std::min<std::size_t>(app.search_results.size(), INT_MAX)));
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      const std::size_t i = static_cast<std::size_t>(row);
      const SearchHit& hit = app.search_results[i];
      const std::string line = (hit.space ? *hit.space : std::string(tr(lang, 13))) + " · " +
                               (hit.detail ? *hit.detail : std::string(hit.kind)) + ": " + hit.excerpt;
      // The line is plain text over an unlabelled selectable: as a label, a "##"
      // in the drawing's text would cut the line short.
      ImGui::PushID(row);
      // Remembers where the row starts, so that SameLine below can go back and put the text on top
      // of the selectable.
      const float x = ImGui::GetCursorPosX();
      if (ImGui::Selectable("##hit", app.selected_hit == i)) picked = i;
      tooltip(hit.text);
      ImGui::SameLine(x);
      text(line);
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  if (picked) go_to_hit(app, *picked);
}

void about_window(ViewerApp& app) {
  if (!app.show_about) return;
  const Language lang = app.language;
  bool open = true;
  bool close = false;
  ImGui::SetNextWindowSize(ImVec2(460, 0), ImGuiCond_Appearing);
  if (ImGui::Begin(label(lang, 6, "about-window").c_str(), &open,
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
    close = about_content(app, lang);
  }
  // The toolkit needs an End for every Begin, even when Begin gives false for a collapsed window
  // and the contents are skipped.
  ImGui::End();
  // The cross in the title bar clears open and the Close button sets close; either one hides the
  // window from the next frame on.
  app.show_about = open && !close;
}

void attribution_window(ViewerApp& app) {
  if (!app.show_attribution) return;
  const Language lang = app.language;
  bool open = true;
  bool close = false;
  ImGui::SetNextWindowSize(ImVec2(760, 560), ImGuiCond_FirstUseEver);
  if (ImGui::Begin(label(lang, 7, "components-window").c_str(), &open)) {
    close = ImGui::Button(label(lang, 8, "components-close").c_str());
    ImGui::SameLine();
    // The size counts UTF-8 bytes, so it is higher than the number of characters.
    colored_text(IM_COL32(150, 150, 150, 255),
                 "ATTRIBUTION.md · " + std::to_string(kAttribution.size()) + " bytes");
    ImGui::Separator();
    // Without a size the child takes the room left and scrolls by itself, so the Close button
    // stays in view.
    ImGui::BeginChild("viewer-attribution");
    ImGui::PushFont(viewer_fonts().mono);
    const std::string notice(kAttribution);
    text(notice);
    ImGui::PopFont();
    ImGui::EndChild();
  }
  ImGui::End();
  app.show_attribution = open && !close;
}

void notes_window(ViewerApp& app) {
  if (!app.show_notes) return;
  bool open = true;
  ImGui::SetNextWindowSize(ImVec2(520, 0), ImGuiCond_FirstUseEver);
  if (ImGui::Begin(label(app.language, 21, "notes-window").c_str(), &open)) {
    const ViewerDocument* document = app.current();
    // The list is as high as its lines, at most 420 points; longer lists scroll.
    const float lines = document ? static_cast<float>(document->notes.size()) : 0.0f;
    // The floor of 1 matters without notes or without a document, as a height of 0 would fill the
    // window. At 17 points a line, 10 notes take 170 points and 30 stop at 420.
    const float height = std::min(420.0f, std::max(lines * ImGui::GetTextLineHeightWithSpacing(), 1.0f));
    ImGui::BeginChild("viewer-notes", ImVec2(0, height), false);
    if (document)
      for (const std::string& note : document->notes) text("• " + note);
    ImGui::EndChild();
  }
  ImGui::End();
  app.show_notes = open;
}

}  // namespace vorn::ui
