// Finding and starting the editor program.
#include "vorn/ui/editor.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "vorn/base/file.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/ui/viewer_state.h"

extern char** environ;

namespace vorn::ui {
namespace {

// The error_code overload does not throw: a missing or unreachable path simply counts as no match.
// Symbolic links are followed.
bool is_program_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Gathers candidates in order of preference and returns the first that is a regular file: the
// environment variable, the folder of the running executable, three fixed folders, then PATH. A
// variable that names no file does not end the search.
std::optional<std::filesystem::path> find_editor(std::string_view program) {
  std::string variable = "VORN_";
  // A shell variable name cannot hold a hyphen, so it becomes an underscore: "vorn" reads
  // VORN_VORN, "a-b" reads VORN_A_B.
  for (char c : program) variable += c == '-' ? '_' : ascii_upper(c);
  std::vector<std::filesystem::path> candidates;
  if (const char* value = std::getenv(variable.c_str())) candidates.emplace_back(value);
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && self.has_parent_path()) candidates.push_back(self.parent_path() / program);
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/opt/vorn/bin"})
    candidates.push_back(std::filesystem::path(dir) / program);
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (true) {
      const std::size_t colon = rest.find(':');
      // Without a further colon the position is npos and substr takes the whole rest, so the last
      // entry is handled before the loop ends: "/a:/b" gives "/a", then "/b".
      const std::string_view entry = rest.substr(0, colon);
      // Only absolute entries: an empty or relative one would start whatever
      // program named "vorn" lies in the current folder.
      if (!entry.empty() && entry.front() == '/') candidates.push_back(std::filesystem::path(entry) / program);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const std::filesystem::path& candidate : candidates)
    if (is_program_file(candidate)) return candidate;
  return std::nullopt;
}

Result<void> start_editor(const std::filesystem::path& editor, const std::filesystem::path& drawing) {
  // argv needs writable characters, hence the local copies. No shell takes part, so a drawing path
  // with spaces stays one argument.
  std::string program = editor.native();
  std::string argument = drawing.native();
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself; errno is not the place to look.
  const int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) return make_error(utf8_repair(program) + ": " + os_error_text(err));
  // The editor runs on its own; a detached waiter reaps it so that no defunct process stays.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait with EINTR; without the retry the child would stay unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

// Success means that the process was started, not that the editor could read the drawing. The
// editor's path is returned for the status line.
Result<std::filesystem::path> open_in_editor(const std::filesystem::path& drawing) {
  const std::optional<std::filesystem::path> editor = find_editor("vorn");
  if (!editor) return make_error("Vorn Editor was not found (install it or set VORN_VORN)");
  Result<void> started = start_editor(*editor, drawing);
  if (!started) return started.error();
  return *editor;
}

void editor_menu_entry(ViewerApp& app) {
  const ViewerDocument* document = app.current();
  if (document == nullptr) return;
  Result<std::filesystem::path> outcome = open_in_editor(document->path);
  if (outcome)
    app.status_line = std::string(tr(app.language, 40)) + " " + utf8_repair(outcome->native());
  else
    app.status_line = std::string(tr(app.language, 61)) + ": " + outcome.error().message;
}

}  // namespace vorn::ui
