// The desktop portal's file chooser (org.freedesktop.portal.FileChooser) over
// the session bus: the request's answer arrives as a Response signal on a
// request object whose path follows from our bus name and a token.
#include <gio/gio.h>

#include <string>

#include "portal_dialog_p.h"

namespace vorn::ui {
namespace {

struct Answer {
  GMainLoop* loop = nullptr;
  bool answered = false;
  std::vector<std::filesystem::path> paths;
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  guint32 code = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  if (code == 0 && results != nullptr) {
    const gchar** uris = nullptr;
    if (g_variant_lookup(results, "uris", "^a&s", &uris)) {
      for (const gchar** uri = uris; uri && *uri; ++uri) {
        gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
        if (path) answer->paths.emplace_back(path);
        g_free(path);
      }
      g_free(uris);
    }
  }
  if (results) g_variant_unref(results);
  answer->answered = true;
  g_main_loop_quit(answer->loop);
}

}  // namespace

std::optional<std::vector<std::filesystem::path>> portal_file_dialog(const PortalRequest& request) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return std::nullopt;
  }
  // The request path: our unique name without ':' and with '.' as '_', then the token.
  std::string sender = g_dbus_connection_get_unique_name(bus) ? g_dbus_connection_get_unique_name(bus) : "";
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  const std::string token = "vorn" + std::to_string(g_random_int());
  const std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;

  Answer answer;
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  answer.loop = g_main_loop_new(context, FALSE);
  // The portal sends its answer to everyone; the bus passes it on to us only
  // through a match rule, so the subscription adds one.
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response", handle.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_response, &answer, nullptr);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  if (request.multiple) g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
  if (!request.suggested_name.empty())
    g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(request.suggested_name.c_str()));
  GVariantBuilder filters;
  g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
  for (const auto& [name, patterns] : request.filters) {
    GVariantBuilder globs;
    g_variant_builder_init(&globs, G_VARIANT_TYPE("a(us)"));
    for (const std::string& pattern : patterns) g_variant_builder_add(&globs, "(us)", 0u, pattern.c_str());
    g_variant_builder_add(&filters, "(s@a(us))", name.c_str(), g_variant_builder_end(&globs));
  }
  g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));

  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.FileChooser",
      request.save ? "SaveFile" : "OpenFile", g_variant_new("(ssa{sv})", "", request.title.c_str(), &options),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  std::optional<std::vector<std::filesystem::path>> result;
  if (reply != nullptr) {
    g_variant_unref(reply);
    // The dialog is modal for the viewer: wait here until the user answers.
    g_main_loop_run(answer.loop);
    if (answer.answered) result = std::move(answer.paths);
  } else {
    g_clear_error(&error);
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_main_loop_unref(answer.loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_object_unref(bus);
  return result;
}

}  // namespace vorn::ui
