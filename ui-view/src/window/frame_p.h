// The pieces of one frame of the viewer window, shared by the window's files.
#pragma once

#include <imgui.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/ui/shortcuts.h"
#include "vorn/ui/viewer_state.h"

namespace vorn::ui {

inline constexpr ImU32 kAmber = IM_COL32(224, 176, 96, 255);
inline constexpr ImU32 kOrange = IM_COL32(224, 128, 96, 255);
inline constexpr ImU32 kGrey = IM_COL32(154, 154, 154, 255);
// Strong labels (the toolbar's name, headings inside dialogs): brighter than the body text.
inline constexpr ImU32 kStrong = IM_COL32(255, 255, 255, 255);

inline ImVec4 to_vec4(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }
inline ImU32 to_u32(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// A UI text as a label of the toolkit, with an id suffix when one is given.
std::string label(Language language, std::uint8_t key, std::string_view id = {});
void text(std::string_view s);
void colored_text(ImU32 color, std::string_view s);
void tooltip(std::string_view s);
// A button that is greyed out and never clicked when disabled.
bool button(std::string_view caption, bool enabled = true);

// The fonts the window uses: the proportional UI font (Cyrillic, "—", "×",
// "…", "■"), a 22-point bold one and a 12-point monospace one.
struct ViewerFonts {
  ImFont* ui = nullptr;
  ImFont* title = nullptr;
  ImFont* mono = nullptr;
};
ViewerFonts load_viewer_fonts();
const ViewerFonts& viewer_fonts();

void apply_viewer_visuals(const ViewerColors& colors);

// What a keyboard shortcut of the frame does to the viewer state.
void apply_shortcut(ViewerApp& app, Shortcut shortcut, bool builtin_dialogs);
// The window's title: the current document's file name, " — " and the
// program's name; the program's name alone without a document.
std::string window_title(const ViewerApp& app);

void toolbar(ViewerApp& app, bool builtin_dialogs);
void document_tabs(ViewerApp& app);
void sheet_tabs(ViewerApp& app, ViewerDocument& document);
// The tab panel "viewer-tabs" at `pos`, `width` wide: the document row with two
// or more documents, then the sheet row. Gives the panel's height.
float tab_panel(ViewerApp& app, ImVec2 pos, float width, ImGuiWindowFlags flags);
void status_bar(ViewerApp& app);

// The canvas rectangle and, for the GPU pass, the scene to draw there.
struct CanvasFrame {
  ImVec2 min, max;
  bool shown = false;
};
CanvasFrame draw_canvas(ViewerApp& app, ImVec2 min, ImVec2 max);
// Drops the frame's GPU passes once its draw data has been rendered.
void end_canvas_frame();

// Draws into the current toolkit window, the side panel.
void layers_panel(ViewerApp& app, Language lang);
void search_panel(ViewerApp& app, Language lang);
void about_window(ViewerApp& app);
void attribution_window(ViewerApp& app);
// The asset notice the components window shows, as UTF-8 text.
std::string_view attribution_notice();
// The program icon in the 72 x 72 point square whose top-left corner is `at`.
void draw_viewer_icon(ImDrawList* list, ImVec2 at, const ViewerColors& colors);
void notes_window(ViewerApp& app);
// The Print dialog for the current document; a message for the viewer's status line.
// The toolkit's context is the current one; `builtin_dialogs` forces the built-in file browser.
std::optional<std::string> print_dialog(PrintJob& job, const ViewerDocument& document, Language language,
                                        bool builtin_dialogs);
void release_preview(PrintJob& job);
// Saves the job's PDF to the chosen path; the text for the status line on success.
std::optional<std::string> save_pdf_to(PrintJob& job, const ViewerDocument& document, Language language,
                                       const std::filesystem::path& path);

// File dialogs: the desktop's (zenity or kdialog) unless the built-in browser
// is forced or none is installed; the built-in one shows over the window.
enum class FilePurpose : std::uint8_t { OpenDrawings, SavePdf, OpenPlotStyle, OpenPc3 };
void open_file_dialog(ViewerApp& app, bool builtin_dialogs);
// Asks for a file; a desktop dialog answers at once, the built-in one later
// through take_file_choice.
std::optional<std::vector<std::filesystem::path>> ask_for_files(FilePurpose purpose, bool builtin_dialogs,
                                                                const std::string& suggested_name = {});
// Draws the built-in browser while it is open; gives the purpose and the chosen paths once confirmed.
std::optional<std::pair<FilePurpose, std::vector<std::filesystem::path>>> file_browser_frame(Language language);
bool file_browser_open();
// One line of the built-in browser: `name` as the file system has it, `shown`
// valid UTF-8 with a trailing "/" for a folder.
struct BrowserEntry {
  std::string name;
  std::string shown;
  bool folder = false;
};
// What the built-in browser lists of a folder: its folders, and the files the
// purpose's filter lets through (every file with `all_files`); folders first,
// each group by name. An unreadable folder lists nothing.
std::vector<BrowserEntry> list_browser_folder(const std::filesystem::path& folder, FilePurpose purpose,
                                              bool all_files);
// What confirming the built-in browser gives: the files to open or save, or
// the folder to go into.
struct BrowserChoice {
  std::vector<std::filesystem::path> files;
  std::optional<std::filesystem::path> folder;
};
// Several files chosen for opening give every one of them (in `folder`);
// otherwise the typed or chosen `name` (relative to `folder` unless absolute)
// gives that file, or the folder to enter when it names one; nothing when
// empty.
BrowserChoice confirmed_browser_choice(FilePurpose purpose, const std::filesystem::path& folder,
                                       const std::set<std::string>& chosen, const std::string& name);
// What typing a name into the open built-in browser and pressing its Open or
// OK button does; the browser takes it in its next frame.
void choose_in_file_browser(const std::filesystem::path& path);

// The Print dialog of the frame: drawn for the current document while it is
// open, its message put in the status line; closed when no document is left.
void print_dialog_frame(ViewerApp& app, bool builtin_dialogs);
// The files the built-in browser answered with, for what they were asked:
// drawings to open, the PDF to save, or the plot-style or .pc3 file for the
// Print dialog to load (the first file). No files: nothing.
void take_file_choice(ViewerApp& app, FilePurpose purpose, std::vector<std::filesystem::path> paths);

}  // namespace vorn::ui
