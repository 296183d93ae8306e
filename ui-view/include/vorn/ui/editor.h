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

// The first regular file (links followed) named `program` in: the directory
// of VORN_<NAME> (its value is the path itself), the viewer's own directory,
// /usr/bin, /usr/local/bin, /opt/vorn/bin, then each absolute PATH entry.
// Empty and relative PATH entries are skipped, so nothing is run from the
// current folder.
std::optional<std::filesystem::path> find_editor(std::string_view program);
// Starts the editor with the drawing's path as its one argument (no shell);
// the child is reaped by a background waiter when it ends.
Result<void> start_editor(const std::filesystem::path& editor, const std::filesystem::path& drawing);
// Finds and starts "vorn"; gives the editor's path.
Result<std::filesystem::path> open_in_editor(const std::filesystem::path& drawing);
// The toolbar button and Ctrl+E: starts the editor on the current drawing and
// reports the outcome in the status line.
void editor_menu_entry(ViewerApp& app);

}  // namespace vorn::ui
