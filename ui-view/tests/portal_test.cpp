// The desktop portal's file chooser against a stand-in portal on a private
// session bus: the request's options, the chosen files, a cancel, and a bus
// on which no portal answers.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "window/frame_p.h"
#include "window/portal_dialog_p.h"

namespace vorn::ui {
namespace {

// Runs the portal dialog code against a real dbus-daemon child process and a thread that owns the
// portal's bus name. PrivateBus starts the daemon and reads its address, BusEnv publishes that
// address in the environment, and FakePortal connects to it directly. For each call FakePortal
// records what was asked, returns a request handle and emits the Response signal, and the test
// then compares the record with the returned paths. The environment must be set before the first
// dialog call, and each FakePortal must be gone before the next claims the name. The argument
// types in this XML must agree with the format string that on_call unpacks.
const char* kChooserXml =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "<method name='SaveFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

// A private dbus-daemon for the test's session bus.
class PrivateBus {
 public:
  PrivateBus() {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's configuration.
    config_ = (std::filesystem::temp_directory_path() / ("vorn-portal-bus-" + std::to_string(::getpid()) + ".conf"))
                  .string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon is started to read it.
    std::ofstream(config_) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    int out[2];
    // An early return leaves address_ empty, which the test asserts on, and pid_ at -1, so the
    // destructor signals nothing.
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      // A bus of its own with no service directories: nothing is activated.
      ::execlp("dbus-daemon", "dbus-daemon", ("--config-file=" + config_).c_str(), "--nofork", "--print-address",
               nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    char buffer[512];
    std::string line;
    // Reads until the address line is complete. The parent has closed its write end, so a daemon
    // that exits without printing gives end of file here instead of blocking the test forever.
    ssize_t n = 0;
    while (line.find('\n') == std::string::npos && (n = ::read(out[0], buffer, sizeof buffer)) > 0) line.append(buffer, n);
    ::close(out[0]);
    // Without a newline the address stays empty, so a partial line is never taken for an address.
    if (const std::size_t nl = line.find('\n'); nl != std::string::npos) address_ = line.substr(0, nl);
  }
  ~PrivateBus() {
    // The guard matters beyond tidiness: kill() with -1 would signal every process the user may
    // signal. Waiting afterwards reaps the child and ensures it has ended before its configuration
    // is removed.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(config_);
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string config_;
  std::string address_;
};

// The stand-in portal: answers OpenFile and SaveFile on its own connection
// and thread with a Response signal carrying the configured answer.
class FakePortal {
 public:
  // Returns once the portal is ready or after about 5 s (500 waits of 10 ms); the caller tells the
  // two apart with ready().
  FakePortal(const std::string& address, guint32 code, std::vector<std::string> uris)
      : code_(code), uris_(std::move(uris)) {
    // Started in the body, not the initializer list, because run() uses members declared after
    // thread_. The address is captured by value, so the thread does not depend on the caller's
    // string.
    thread_ = std::thread([this, address] { run(address); });
    std::unique_lock lock(mutex_);
    for (int i = 0; i < 500 && !ready_; ++i) {
      // The lock is released while sleeping; otherwise run() could not set ready_.
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lock.lock();
    }
  }
  ~FakePortal() {
    // The loop has to be told to quit before the join, or the join would wait forever. A null
    // loop_ means that run() never got as far as creating one.
    if (loop_) g_main_loop_quit(loop_);
    if (thread_.joinable()) thread_.join();
  }
  bool ready() {
    std::lock_guard lock(mutex_);
    return ready_;
  }
  // Filled in on the portal's thread before the reply is sent, so read these after the dialog call
  // has returned.
  std::string method, title, first_filter;
  std::size_t first_filter_globs = 0, filter_count = 0;
  bool multiple = false;
  std::string current_name;

 private:
  static void on_call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* name,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakePortal*>(data);
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // The two strings are borrowed from the parameters, while options is a new reference that has
    // to be released below.
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    self->method = name;
    self->title = title;
    const gchar* token = "t";
    g_variant_lookup(options, "handle_token", "&s", &token);
    gboolean multiple = FALSE;
    // The field changes just when the option is present, so an absent option reads as the default,
    // false. The same holds for current_name, which stays empty.
    if (g_variant_lookup(options, "multiple", "b", &multiple)) self->multiple = multiple;
    const gchar* current = nullptr;
    if (g_variant_lookup(options, "current_name", "&s", &current)) self->current_name = current;
    // The lookup names the expected type: filters sent in another shape yield null, and
    // filter_count stays 0.
    if (GVariant* filters = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"))) {
      self->filter_count = g_variant_n_children(filters);
      if (self->filter_count > 0) {
        GVariant* first = g_variant_get_child_value(filters, 0);
        const gchar* filter_name = nullptr;
        GVariant* globs = nullptr;
        g_variant_get(first, "(&s@a(us))", &filter_name, &globs);
        self->first_filter = filter_name;
        // Counts the patterns under the first filter, such as 3 for "*.dxf", "*.dwg" and "*.dwt".
        self->first_filter_globs = g_variant_n_children(globs);
        g_variant_unref(globs);
        g_variant_unref(first);
      }
      g_variant_unref(filters);
    }
    g_variant_unref(options);
    // Builds the handle path by the portal convention, which lets a caller subscribe before it
    // calls: sender ":1.42" with token "t" gives ".../request/1_42/t".
    std::string unique = sender;
    if (!unique.empty() && unique.front() == ':') unique.erase(0, 1);
    for (char& c : unique)
      if (c == '.') c = '_';
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + unique + "/" + token;
    // This consumes the invocation, which keeps the parameters alive, so everything taken from
    // them has been copied by now.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    // With no URIs the "uris" key is left out altogether, which is how the cancelled answers are
    // sent.
    if (!self->uris_.empty()) {
      GVariantBuilder uris;
      g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
      for (const std::string& uri : self->uris_) g_variant_builder_add(&uris, "s", uri.c_str());
      g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&uris));
    }
    // Sent to everyone, as portals do: only a match rule brings it to the caller.
    g_dbus_connection_emit_signal(connection, nullptr, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", self->code_, g_variant_builder_end(&results)), nullptr);
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
  }

  void run(const std::string& address) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers method calls to the context that is thread-default at registration, so this
    // must come first for on_call to run in this thread's loop.
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    // A connection of its own, separate from the process's shared session connection that the
    // dialog code under test would use.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kChooserXml, nullptr);
    if (connection != nullptr && info != nullptr) {
      static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
      // Registered before the name is requested, so whoever finds the name owned also finds the
      // object behind it.
      g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable,
                                        this, nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
          5000, nullptr, nullptr);
      if (reply != nullptr) g_variant_unref(reply);
      // Created before ready_ is set, so a portal reported as ready has a loop for the destructor
      // to quit.
      loop_ = g_main_loop_new(context, FALSE);
      {
        std::lock_guard lock(mutex_);
        ready_ = reply != nullptr;
      }
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
    }
    g_clear_error(&error);
    if (info) g_dbus_node_info_unref(info);
    if (connection) {
      // Closing the connection makes the bus release the portal's name, which the next FakePortal
      // needs to claim.
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  guint32 code_;
  std::vector<std::string> uris_;
  std::thread thread_;
  std::mutex mutex_;
  bool ready_ = false;
  // Atomic because the portal's thread sets it and the destructor reads it from the test's thread
  // without the mutex.
  std::atomic<GMainLoop*> loop_{nullptr};
};

// Points the session bus variable at the given address for its lifetime. An empty old means that
// the variable was unset, which the destructor restores as unset rather than as an empty string.
struct BusEnv {
  std::optional<std::string> old;
  explicit BusEnv(const std::string& address) {
    // Copied into a string at once, since the setenv() that follows may invalidate the pointer
    // from getenv().
    if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old = v;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~BusEnv() {
    if (old)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", old->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
};

// The request for several drawings, used both with no portal on the bus and with one answering;
// the filter order and the three patterns are what the test expects back.
PortalRequest open_drawings() {
  PortalRequest request;
  request.title = "Open";
  request.multiple = true;
  request.filters.push_back({"Vorn drawings", {"*.dxf", "*.dwg", "*.dwt"}});
  request.filters.push_back({"All files", {"*"}});
  return request;
}

// One test, one bus: the session bus connection of a process is made once.
TEST(PortalDialog, ChosenFilesCancelAndAMissingPortal) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) {
    // A missing daemon fails the test where CI is "true", so it cannot go unnoticed there;
    // elsewhere the test is skipped.
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << "dbus-daemon is missing";
    GTEST_SKIP() << "dbus-daemon is not installed";
  }
  // Declared before env and the portals, so it is destroyed last: the portals disconnect and the
  // variable is restored while the daemon still runs.
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  BusEnv env(bus.address());
  // No portal owns its name yet: the call fails and the next dialog is tried.
  EXPECT_FALSE(portal_file_dialog(open_drawings()));
  {
    // The %20 checks that URIs are decoded into paths: the first has to come back as "/tmp/a
    // plan.dxf".
    FakePortal portal(bus.address(), 0, {"file:///tmp/a%20plan.dxf", "file:///tmp/b.dwg"});
    ASSERT_TRUE(portal.ready());
    const auto chosen = portal_file_dialog(open_drawings());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (std::vector<std::filesystem::path>{"/tmp/a plan.dxf", "/tmp/b.dwg"}));
    EXPECT_EQ(portal.method, "OpenFile");
    EXPECT_EQ(portal.title, "Open");
    EXPECT_TRUE(portal.multiple);
    EXPECT_EQ(portal.filter_count, 2u);
    EXPECT_EQ(portal.first_filter, "Vorn drawings");
    EXPECT_EQ(portal.first_filter_globs, 3u);
  }
  {
    // The result distinguishes two cases: no value when no portal answers, as above, and an empty
    // list when one answers with a cancel.
    FakePortal portal(bus.address(), 1, {});
    ASSERT_TRUE(portal.ready());
    PortalRequest save;
    save.title = "Save";
    save.save = true;
    save.suggested_name = "plan-Model.pdf";
    save.filters.push_back({"PDF", {"*.pdf"}});
    const auto chosen = portal_file_dialog(save);
    ASSERT_TRUE(chosen);  // answered: cancelled, nothing chosen
    EXPECT_TRUE(chosen->empty());
    EXPECT_EQ(portal.method, "SaveFile");
    EXPECT_EQ(portal.current_name, "plan-Model.pdf");
  }
  {
    // The viewer's own save dialog: the output name it suggests is preset in
    // the portal's chooser, under the one "PDF" filter.
    FakePortal portal(bus.address(), 1, {});
    ASSERT_TRUE(portal.ready());
    const auto chosen = ask_for_files(FilePurpose::SavePdf, false, "site plan-Layout1.pdf");
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->empty());
    EXPECT_EQ(portal.method, "SaveFile");
    EXPECT_EQ(portal.title, "Save");
    EXPECT_EQ(portal.current_name, "site plan-Layout1.pdf");
    // Holds both when the option is sent as false and when it is not sent at all.
    EXPECT_FALSE(portal.multiple);
    EXPECT_EQ(portal.filter_count, 1u);
    EXPECT_EQ(portal.first_filter, "PDF");
    EXPECT_EQ(portal.first_filter_globs, 1u);
  }
  {
    // The viewer's own open dialog: several drawings, under the drawing
    // filter first and "All files" second.
    FakePortal portal(bus.address(), 0, {"file:///tmp/c.dxf"});
    ASSERT_TRUE(portal.ready());
    // Here the viewer builds the request itself, so these checks tie its own filters to the same
    // names and counts as the handwritten request above.
    const auto chosen = ask_for_files(FilePurpose::OpenDrawings, false);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (std::vector<std::filesystem::path>{"/tmp/c.dxf"}));
    EXPECT_EQ(portal.method, "OpenFile");
    EXPECT_TRUE(portal.multiple);
    EXPECT_EQ(portal.filter_count, 2u);
    EXPECT_EQ(portal.first_filter, "Vorn drawings");
    EXPECT_EQ(portal.first_filter_globs, 3u);
  }
}

}  // namespace
}  // namespace vorn::ui
