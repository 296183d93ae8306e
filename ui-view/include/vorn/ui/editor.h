// Starting the separate editing program, Vorn Editor ("vorn"), with the
// current drawing: the viewer never edits a drawing itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vorn/base/result.h"

namespace vorn::ui {

struct ViewerApp;

// The first regular file (links followed) among: the value of VORN_<NAME>
// (the file's path itself), then `program` in the viewer's own directory,
// /usr/bin, /usr/local/bin, /opt/vorn/bin and each absolute PATH entry.
// Empty and relative PATH entries are skipped, so nothing is run from the
// current folder.
std::optional<std::filesystem::path> find_editor(std::string_view program);
// Starts the editor with the drawing's path as its one argument (no shell).
// Nothing watches it; a detached waiter only reaps it when it ends, so that
// no defunct process is left behind while the viewer runs.
Result<void> start_editor(const std::filesystem::path& editor, const std::filesystem::path& drawing);
// Finds and starts "vorn"; gives the editor's path.
Result<std::filesystem::path> open_in_editor(const std::filesystem::path& drawing);
// The toolbar button and Ctrl+E: starts the editor on the current drawing and
// reports the outcome in the status line.
void editor_menu_entry(ViewerApp& app);

}  // namespace vorn::ui
