// Starts vorn-viewer under a virtual X server, asks it to quit in each of the
// ways a user or the system does (SIGTERM, SIGINT, the window manager's close
// request), idle and while an opening job is stuck reading a FIFO, and checks
// that the process ends by itself with status 0 within 1 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int failures = 0;

void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

std::optional<long> window_pid(Display* display, Window window) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && count == 1 && format == 32)
    pid = *reinterpret_cast<long*>(data);
  if (data != nullptr) XFree(data);
  return pid;
}

// The window of a viewer that is ending can be destroyed while the search
// reads its properties; the default handler would end the check on that
// BadWindow, so errors are ignored and the search just finds nothing there.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The top-level window of the process, once it is mapped.
std::optional<Window> find_window(Display* display, pid_t pid) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (window_pid(display, children[i]) == pid && XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable)
      found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

// utime + stime of the process, in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// Start-up is over once the process uses less than half a core over half a
// second (a busy machine makes it slow); at most 15 s.
void wait_until_settled(pid_t pid) {
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  for (const Clock::time_point until = Clock::now() + 15s; Clock::now() < until;) {
    const long before = cpu_ticks(pid);
    std::this_thread::sleep_for(500ms);
    if ((cpu_ticks(pid) - before) * 2 < ticks_per_second) return;
  }
}

void send_close_request(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

enum class Quit { Term, Interrupt, Close };

struct QuitCase {
  const char* what;
  Quit how;
  bool stuck_job;
  bool at_once = false;  // the signal as soon as the window shows, while the viewer still starts up
};

void run_case(Display* display, const std::string& viewer, const std::filesystem::path& dir,
              const QuitCase& c) {
  std::filesystem::path drawing = dir / "square.dxf";
  if (c.stuck_job) {
    drawing = dir / "stuck.dxf";
    std::filesystem::remove(drawing);
    ::mkfifo(drawing.c_str(), 0600);
  }
  std::vector<std::string> args = {viewer, drawing.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, viewer.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    check(false, std::string(c.what) + ": the viewer starts");
    return;
  }
  std::optional<Window> window;
  for (const Clock::time_point until = Clock::now() + 60s; !window && Clock::now() < until;) {
    std::this_thread::sleep_for(50ms);
    window = find_window(display, pid);
  }
  check(window.has_value(), std::string(c.what) + ": the window appears");
  if (!c.at_once) {
    // The first frames are drawn and the drawing is opened (or stuck).
    std::this_thread::sleep_for(500ms);
    wait_until_settled(pid);
  }
  const Clock::time_point asked = Clock::now();
  if (c.how == Quit::Term) ::kill(pid, SIGTERM);
  if (c.how == Quit::Interrupt) ::kill(pid, SIGINT);
  if (c.how == Quit::Close && window) send_close_request(display, *window);
  int status = 0;
  bool ended = false;
  while (Clock::now() - asked < 1s) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
  check(ended, std::string(c.what) + ": the process ends within 1 s (" + std::to_string(took) + " ms)");
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else {
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0, std::string(c.what) + ": it exits with status 0");
  }
  if (c.stuck_job) {
    // Nothing reads the FIFO any more; opening it for writing must not block.
    const int fd = ::open(drawing.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quit_check VIEWER DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[2];
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "square.dxf", std::ios::binary)
      << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n";
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  XSetErrorHandler(ignore_x_error);
  const QuitCase cases[] = {
      {"SIGTERM, idle", Quit::Term, false},
      {"SIGTERM as the window shows", Quit::Term, false, true},
      {"SIGINT, idle", Quit::Interrupt, false},
      {"window close, idle", Quit::Close, false},
      {"SIGTERM while a job reads", Quit::Term, true},
      {"SIGINT while a job reads", Quit::Interrupt, true},
      {"window close while a job reads", Quit::Close, true},
  };
  for (const QuitCase& c : cases) run_case(display, argv[1], dir, c);
  XCloseDisplay(display);
  return failures == 0 ? 0 : 1;
}
