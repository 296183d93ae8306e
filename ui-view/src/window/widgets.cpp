// Small toolkit helpers, the window's fonts and its style.
#include <algorithm>
#include <memory>

#include "frame_p.h"
#include "vorn/fonts/catalogue.h"
#include "vorn/ui/widget_spacing.h"

namespace vorn::ui {
namespace {

ViewerFonts g_fonts;
std::vector<fonts::FontData> g_font_bytes;  // the atlas reads these; kept for the run

// Returns null when the face is missing or has no bytes, and the caller then picks a substitute.
// Otherwise the bytes are stored in g_font_bytes before the atlas gets a pointer to them.
ImFont* add_font(const std::optional<fonts::FontFace>& face, float size, const ImWchar* ranges) {
  if (!face || !face->data || face->data->empty()) return nullptr;
  g_font_bytes.push_back(face->data);
  ImFontConfig config;
  // Left true, the atlas would free this memory itself, although g_font_bytes still holds it.
  config.FontDataOwnedByAtlas = false;
  // A font file can be a collection of several faces; this selects the one that was found.
  config.FontNo = static_cast<int>(face->index);
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(face->data->data()),
                                                   static_cast<int>(face->data->size()), size, &config, ranges);
}

}  // namespace

// ImGui hides what follows "##" but hashes the whole string, so "Open" with id "a" shows "Open"
// and stays distinct from another "Open". The caption is hashed too, so a change of language
// changes the widget's ID.
std::string label(Language language, std::uint8_t key, std::string_view id) {
  std::string s(tr(language, key));
  if (!id.empty()) {
    s += "##";
    s += id;
  }
  return s;
}

// Passing the end pointer means the view needs no terminating zero, and a percent sign is printed
// as it is.
void text(std::string_view s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

void colored_text(ImU32 color, std::string_view s) {
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  text(s);
  ImGui::PopStyleColor();
}

// Refers to the last item submitted, so call it directly after that widget. Text wraps at 30 font
// sizes, 450 pixels for a 15 pixel font.
void tooltip(std::string_view s) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
  text(s);
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

bool button(std::string_view caption, bool enabled) {
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = ImGui::Button(std::string(caption).c_str());
  if (!enabled) ImGui::EndDisabled();
  return clicked && enabled;
}

ViewerFonts load_viewer_fonts() {
  // Latin with Latin-1, Cyrillic, general punctuation (— … •), arrows and
  // geometric shapes (▸ ■), and the superscript two of the Spanish unit.
  static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2000, 0x206F, 0x2190, 0x21FF,
                                    0x25A0, 0x25FF, 0};
  ImGuiIO& io = ImGui::GetIO();
  // Invalidates every ImFont pointer handed out earlier, so all three fonts are set again below,
  // `ui` first because the other two fall back to it.
  io.Fonts->Clear();
  g_fonts.ui = add_font(fonts::find_outline_face("DejaVu Sans"), 15.0f, kRanges);
  if (g_fonts.ui == nullptr) g_fonts.ui = io.Fonts->AddFontDefault();
  g_fonts.title = add_font(fonts::match_bold_italic_face("DejaVu Sans", true, false), 22.0f, kRanges);
  if (g_fonts.title == nullptr) g_fonts.title = g_fonts.ui;
  g_fonts.mono = add_font(fonts::find_outline_face("DejaVu Sans Mono"), 12.0f, kRanges);
  if (g_fonts.mono == nullptr) g_fonts.mono = g_fonts.ui;
  io.FontDefault = g_fonts.ui;
  return g_fonts;
}

const ViewerFonts& viewer_fonts() { return g_fonts; }

void apply_viewer_visuals(const ViewerColors& colors) {
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  // Alpha is scaled along with the colour, so the tints are also more transparent: 255 at 0.45
  // gives 115.25, cut to 115.
  const auto scaled = [](Rgba c, float f) {
    const auto s = [f](std::uint8_t v) {
      return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * f + 0.5f, 0.0f, 255.0f));
    };
    return Rgba{s(c.r), s(c.g), s(c.b), s(c.a)};
  };
  style.Colors[ImGuiCol_Text] = to_vec4(colors.text);
  style.Colors[ImGuiCol_WindowBg] = to_vec4(colors.panel_fill);
  style.Colors[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_PopupBg] = to_vec4(colors.panel_fill);
  style.Colors[ImGuiCol_FrameBg] = to_vec4(colors.canvas_background);
  style.Colors[ImGuiCol_FrameBgHovered] = to_vec4(colors.canvas_border);
  style.Colors[ImGuiCol_FrameBgActive] = to_vec4(scaled(colors.accent, 0.35f));
  style.Colors[ImGuiCol_HeaderHovered] = to_vec4(colors.canvas_border);
  style.Colors[ImGuiCol_Header] = to_vec4(scaled(colors.accent, 0.45f));
  style.Colors[ImGuiCol_HeaderActive] = to_vec4(scaled(colors.accent, 0.35f));
  style.Colors[ImGuiCol_TextSelectedBg] = to_vec4(scaled(colors.accent, 0.45f));
  style.Colors[ImGuiCol_CheckMark] = to_vec4(colors.accent);
  set_viewer_spacing(style);
}

}  // namespace vorn::ui
