// File dialogs: zenity or kdialog when installed (run without a shell and
// waited for), else a small built-in browser drawn over the window.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <utility>

#include "frame_p.h"
#include "portal_dialog_p.h"
#include <imgui_stdlib.h>
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

// Handed to posix_spawn so that the dialog program inherits this process's environment.
extern char** environ;

namespace vorn::ui {
namespace {

// Tested before a chunk is appended, so the kept output can pass it by less than one read buffer.
constexpr std::size_t kAnswerLimit = 1 << 20;

using Entry = BrowserEntry;

// The built-in browser's state between frames: ask_for_files resets and opens it, and
// file_browser_frame draws it, changes it and closes it.
struct Browser {
  bool open = false;
  FilePurpose purpose = FilePurpose::OpenDrawings;
  std::filesystem::path folder;
  std::string name;
  // Bare names within the current folder, not paths, so they lose their meaning when the folder
  // changes and enter_folder clears them.
  std::set<std::string> chosen;
  bool all_files = false;  // the "All files" filter
  // A request from choose_in_file_browser to confirm, taken and cleared by the next frame that
  // draws the browser's contents.
  bool confirm = false;
  // The folder's entries, read when the folder or the filter changes.
  std::vector<Entry> entries;
  // The folder and filter the entries were read for. The separate flag marks that nothing has been
  // read yet, which an empty path alone could not tell from a listed empty path.
  std::filesystem::path listed_folder;
  bool listed_all = false;
  bool listed = false;
};
Browser g_browser;

bool saving(FilePurpose p) { return p == FilePurpose::SavePdf; }

// Lower case and without the dot: the dialogs put "*." before each, and matches_filter puts "."
// and ignores case.
std::vector<std::string> extensions(FilePurpose p) {
  switch (p) {
    case FilePurpose::OpenDrawings: return {"dxf", "dwg", "dwt"};
    case FilePurpose::SavePdf: return {"pdf"};
    case FilePurpose::OpenPlotStyle: return {"ctb", "stb"};
    case FilePurpose::OpenPc3: return {"pc3"};
  }
  return {};
}

std::string filter_name(FilePurpose p) {
  switch (p) {
    case FilePurpose::OpenDrawings: return "Vorn drawings";
    case FilePurpose::SavePdf: return "PDF";
    case FilePurpose::OpenPlotStyle: return "Plot style tables";
    case FilePurpose::OpenPc3: return "Plotter configurations";
  }
  return {};
}

// An installed program found in the absolute PATH entries only.
std::optional<std::string> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest = path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    // An empty or relative entry would be looked up from the working folder, so it is skipped:
    // "/usr/bin::bin:/opt/x" tries only /usr/bin and /opt/x.
    if (!entry.empty() && entry.front() == '/') {
      const std::string candidate = std::string(entry) + "/" + std::string(name);
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// Runs the program with the arguments, its standard output captured (bounded),
// and waits for it. Gives the output when it exits with status 0.
std::optional<std::string> run_capture(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the started program; the copy that
  // adddup2 makes as its standard output does not carry the flag and stays open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  // Owns the strings that argv points into. It must be complete before the pointers are taken,
  // since growing the vector would move the strings, and must outlive the spawn call.
  std::vector<std::string> storage{program};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The parent's write end is closed by now on either outcome; while it stayed open, the read loop
  // would never see the end of the output.
  if (err != 0) {
    ::close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output past the limit is read and dropped rather than left in the pipe, where a full pipe
    // would block the program and waitpid would never return.
    if (out.size() < kAnswerLimit) out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program that ran but failed, as zenity does on cancel, gives an empty string and so an empty
  // list of paths. No value is kept for a program that could not be started, which makes
  // ask_for_files open the built-in browser.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::optional<std::string>(std::string());
  return out;
}

// Blank parts are dropped, so a final separator adds no empty path: "/a.dxf\n\n/b.dxf\n" gives two
// paths.
std::vector<std::filesystem::path> split_lines(std::string_view text, char separator) {
  std::vector<std::filesystem::path> paths;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    const std::string_view part = trim_ascii_space_end(text.substr(0, end));
    if (!part.empty()) paths.emplace_back(std::string(part));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return paths;
}

// The desktop's dialog: an empty list when cancelled, none when no desktop
// dialog program is installed.
std::optional<std::vector<std::filesystem::path>> desktop_dialog(FilePurpose purpose, const std::string& suggested) {
  std::string patterns;
  for (const std::string& e : extensions(purpose)) patterns += (patterns.empty() ? "*." : " *.") + e;
  // The portal is reached over the session bus, so it is tried only when the bus address is set.
  // An answer from it, even an empty list, ends the search; no answer goes on to the installed
  // programs.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
    PortalRequest request;
    request.title = saving(purpose) ? "Save" : "Open";
    request.save = saving(purpose);
    request.multiple = purpose == FilePurpose::OpenDrawings;
    request.suggested_name = suggested;
    std::vector<std::string> globs;
    for (const std::string& e : extensions(purpose)) globs.push_back("*." + e);
    request.filters.emplace_back(filter_name(purpose), globs);
    if (purpose == FilePurpose::OpenDrawings) request.filters.push_back({"All files", {"*"}});
    if (auto chosen = portal_file_dialog(request)) return chosen;
  }
  if (const auto zenity = find_program("zenity")) {
    std::vector<std::string> args{"--file-selection", "--file-filter=" + filter_name(purpose) + " | " + patterns};
    if (purpose == FilePurpose::OpenDrawings) {
      args.push_back("--multiple");
      // zenity joins several names with | by default; a line break matches what split_lines is
      // given below.
      args.push_back("--separator=\n");
      args.push_back("--file-filter=All files | *");
    }
    if (saving(purpose)) {
      args.push_back("--save");
      args.push_back("--filename=" + suggested);
    }
    const auto out = run_capture(*zenity, args);
    if (!out) return std::nullopt;
    return split_lines(*out, '\n');
  }
  if (const auto kdialog = find_program("kdialog")) {
    std::vector<std::string> args;
    if (saving(purpose)) {
      args = {"--getsavefilename", suggested, filter_name(purpose) + " (" + patterns + ")"};
    } else {
      args = {"--getopenfilename", ".", filter_name(purpose) + " (" + patterns + ")"};
      if (purpose == FilePurpose::OpenDrawings) {
        // The two options go between the command and the start folder, giving --getopenfilename
        // --multiple --separate-output . and then the filter. The second makes kdialog write one
        // path per line, as split_lines expects.
        args.insert(args.begin() + 1, "--multiple");
        args.insert(args.begin() + 2, "--separate-output");
        // kdialog takes further filters after a line break.
        args.back() += "\nAll files (*)";
      }
    }
    const auto out = run_capture(*kdialog, args);
    if (!out) return std::nullopt;
    return split_lines(*out, '\n');
  }
  return std::nullopt;
}

bool matches_filter(const std::filesystem::path& p, FilePurpose purpose) {
  const std::string ext = p.extension().string();
  // The extension of a path includes its dot, hence the "." added here. A name without an
  // extension matches nothing.
  for (const std::string& e : extensions(purpose))
    if (equals_ignoring_ascii_case(ext, "." + e)) return true;
  return false;
}

}  // namespace

std::vector<BrowserEntry> list_browser_folder(const std::filesystem::path& folder, FilePurpose purpose,
                                              bool all_files) {
  std::vector<BrowserEntry> entries;
  std::error_code ec;
  // An error from opening or advancing ends the loop, so an unreadable folder gives an empty list
  // and a failure midway keeps what was read so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Separate from the loop's error code, so that an entry whose type cannot be read does not end
    // the listing; it counts as a file.
    std::error_code e2;
    const bool is_folder = it->is_directory(e2);
    if (!is_folder && !all_files && !matches_filter(it->path(), purpose)) continue;
    std::string name = it->path().filename().native();
    // Only the shown text is repaired and given a slash. The native name stays as it is, because
    // paths are built from it, and it is moved away only after this line has used it.
    std::string shown = utf8_repair(name) + (is_folder ? "/" : "");
    entries.push_back(BrowserEntry{std::move(name), std::move(shown), is_folder});
  }
  std::sort(entries.begin(), entries.end(), [](const BrowserEntry& x, const BrowserEntry& y) {
    // Folders come before files, and within each group names compare by bytes, so "Z.dxf" stands
    // before "a.dxf".
    if (x.folder != y.folder) return x.folder;
    return x.name < y.name;
  });
  return entries;
}

BrowserChoice confirmed_browser_choice(FilePurpose purpose, const std::filesystem::path& folder,
                                       const std::set<std::string>& chosen, const std::string& name) {
  BrowserChoice choice;
  // Only two or more chosen files are taken from the set. A single one goes through the name
  // field, so that text typed after the click counts.
  if (purpose == FilePurpose::OpenDrawings && chosen.size() > 1) {
    for (const std::string& n : chosen) choice.files.push_back(folder / n);
  } else if (!name.empty()) {
    const std::filesystem::path typed =
        std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : folder / name;
    std::error_code ec;
    // A name that does not exist is not a folder and so passes as a file, which saving under a new
    // name needs.
    if (std::filesystem::is_directory(typed, ec))
      choice.folder = typed.lexically_normal();  // a folder typed or chosen: go into it
    else
      choice.files.push_back(typed);
  }
  return choice;
}

bool file_browser_open() { return g_browser.open; }

void choose_in_file_browser(const std::filesystem::path& path) {
  if (!g_browser.open) return;
  g_browser.name = path.native();
  // Emptied so that an earlier choice of several files cannot take precedence over the given path
  // in confirmed_browser_choice.
  g_browser.chosen.clear();
  g_browser.confirm = true;
}

// Waits for the desktop's dialog and gives its answer at once. No value means that the built-in
// browser has been opened instead and the answer will come from file_browser_frame in a later
// frame.
std::optional<std::vector<std::filesystem::path>> ask_for_files(FilePurpose purpose, bool builtin_dialogs,
                                                                const std::string& suggested_name) {
  if (!builtin_dialogs)
    if (auto chosen = desktop_dialog(purpose, suggested_name)) return chosen;
  std::error_code ec;
  g_browser = Browser{};
  g_browser.open = true;
  g_browser.purpose = purpose;
  g_browser.folder = std::filesystem::current_path(ec);
  g_browser.name = suggested_name;
  return std::nullopt;
}

void open_file_dialog(ViewerApp& app, bool builtin_dialogs) {
  if (auto chosen = ask_for_files(FilePurpose::OpenDrawings, builtin_dialogs))
    for (std::filesystem::path& path : *chosen) request_open(app, std::move(path));
}

namespace {

void list_folder(Browser& b) {
  // The frame function calls this each time it draws the contents; without the test the folder
  // would be read from disk in each of those frames.
  if (b.listed && b.listed_folder == b.folder && b.listed_all == b.all_files) return;
  b.entries = list_browser_folder(b.folder, b.purpose, b.all_files);
  b.listed_folder = b.folder;
  b.listed_all = b.all_files;
  b.listed = true;
}

void enter_folder(Browser& b, std::filesystem::path folder) {
  b.folder = std::move(folder);
  b.chosen.clear();
  b.name.clear();
}

}  // namespace

// Draws one frame of the browser. A result comes only in the frame that confirms files, which also
// closes it; no value can mean closed, cancelled or still choosing, and file_browser_open tells an
// open browser from the others.
std::optional<std::pair<FilePurpose, std::vector<std::filesystem::path>>> file_browser_frame(Language language) {
  if (!g_browser.open) return std::nullopt;
  Browser& b = g_browser;
  std::optional<std::pair<FilePurpose, std::vector<std::filesystem::path>>> result;
  ImGui::SetNextWindowSize(ImVec2(640, 460), ImGuiCond_Appearing);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
                          ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  bool open = true;
  const std::string title = std::string(saving(b.purpose) ? "PDF" : tr(language, 1)) + "##viewer-file-browser";
  if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse)) {
    if (ImGui::Button("..##up") && b.folder.has_parent_path()) enter_folder(b, b.folder.parent_path());
    ImGui::SameLine();
    text(utf8_repair(b.folder.native()));
    // The filters: the purpose's own, then every file.
    ImGui::SetNextItemWidth(220.0f);
    const std::string own = filter_name(b.purpose);
    if (ImGui::BeginCombo("##viewer-browser-filter", b.all_files ? "All files" : own.c_str())) {
      if (ImGui::Selectable(own.c_str(), !b.all_files)) b.all_files = false;
      if (ImGui::Selectable("All files", b.all_files)) b.all_files = true;
      ImGui::EndCombo();
    }
    // Follows the up button and the filter, so that a change made there shows in the same frame's
    // list.
    list_folder(b);
    bool confirmed = std::exchange(b.confirm, false);
    ImGui::BeginChild("viewer-file-list", ImVec2(0, -ImGui::GetFrameHeightWithSpacing() * 1.5f), true);
    // Entering waits until the loop is over, so the remaining rows are still drawn with the choice
    // that belongs to the listed folder.
    std::optional<std::filesystem::path> into;
    for (const Entry& entry : b.entries) {
      // The native name in the ID part keeps rows apart when two names look alike after repair.
      if (!ImGui::Selectable((entry.shown + "##" + entry.name).c_str(), b.chosen.contains(entry.name),
                             ImGuiSelectableFlags_AllowDoubleClick))
        continue;
      const bool twice = ImGui::IsMouseDoubleClicked(0);
      if (entry.folder) {
        if (twice) into = b.folder / entry.name;
      } else if (b.purpose == FilePurpose::OpenDrawings && ImGui::GetIO().KeyCtrl) {
        // Ctrl toggles a file: erase gives 0 when it was not chosen, and then it is added. The
        // name field is filled only while exactly one is left.
        if (!b.chosen.erase(entry.name)) b.chosen.insert(entry.name);
        b.name = b.chosen.size() == 1 ? *b.chosen.begin() : std::string();
      } else {
        b.chosen = {entry.name};
        b.name = entry.name;
        confirmed = confirmed || twice;
      }
    }
    ImGui::EndChild();
    if (into) enter_folder(b, std::move(*into));
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 160.0f);
    if (ImGui::InputText("##file-name", &b.name, ImGuiInputTextFlags_EnterReturnsTrue)) confirmed = true;
    ImGui::SameLine();
    // The button stands before the || because a confirmation already given would otherwise skip
    // the call, and the button would not be drawn in that frame.
    confirmed = ImGui::Button(saving(b.purpose) ? "OK##browser-ok" : (std::string(tr(language, 1)) + "##browser-ok").c_str()) ||
                confirmed;
    ImGui::SameLine();
    if (ImGui::Button(label(language, 38, "browser-cancel").c_str())) open = false;
    if (confirmed) {
      BrowserChoice choice = confirmed_browser_choice(b.purpose, b.folder, b.chosen, b.name);
      // A folder keeps the browser open and moves into it, files end it, and an empty name does
      // neither.
      if (choice.folder) enter_folder(b, std::move(*choice.folder));
      if (!choice.files.empty()) {
        result.emplace(b.purpose, std::move(choice.files));
        open = false;
      }
    }
  }
  // End is due for each Begin, also when Begin gave false, so it stands outside the block.
  ImGui::End();
  b.open = open;
  return result;
}

}  // namespace vorn::ui
