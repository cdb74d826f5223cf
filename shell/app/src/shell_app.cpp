// The GTK application behind talvora-pos: one main window whose web view
// loads the interface from the asset scheme, with local storage kept in a
// fixed data folder, and new windows for the documents the page opens with
// window.open().
//
// Printing needs no page script here: window.print() makes the web view run
// the system print dialog for the view (and frame) that called it, parented
// to that view's window, and returns once the document is printed or the
// dialog cancelled, so a document may call print() and then close().
// A replacement posting to a script message handler would be worse: views
// opened by window.open() share their opener's content manager, so the
// handler could not tell which view asked to print.
//
// Receipt printers: see printer_bridge.hpp.
//
// Notifications: the app's own origin holds the permission from the start
// (and is granted it when it asks); any other origin is refused. Shown
// notifications go to the desktop's notification service through the web
// view's own handler.
#include "shell_app.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "asset_scheme.hpp"
#include "printer_bridge.hpp"
#include "test_report.hpp"

namespace talvora::shell {
namespace {

constexpr int kPopupWidth = 800;
constexpr int kPopupHeight = 900;

struct Shell {
    const AppContext& context;
    const LaunchOptions& options;
    GtkApplication* app = nullptr;
    WebKitWebContext* web_context = nullptr;
    WebKitSettings* settings = nullptr;
    WebKitUserContentManager* content = nullptr;
    GtkWindow* main_window = nullptr;
};

void sync_title(WebKitWebView* view, GParamSpec*, gpointer window) {
    const char* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(window), title != nullptr && title[0] != '\0' ? title : kIdentity.product_name.data());
}

// Whether `view` shows a page of the app's own origin.
bool on_app_origin(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    if (uri == nullptr) return false;
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
    char* text = webkit_security_origin_to_string(origin);
    const bool ours = text != nullptr && kOrigin == text;
    g_free(text);
    webkit_security_origin_unref(origin);
    return ours;
}

// Notification requests: allowed for the app's origin, refused for any
// other. Every other kind keeps the web view's default answer.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
    if (on_app_origin(view))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

void on_initialize_notification_permissions(WebKitWebContext* context, gpointer) {
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(std::string(kOrigin).append("/").c_str());
    GList* allowed = g_list_append(nullptr, origin);
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    g_list_free(allowed);
    webkit_security_origin_unref(origin);
}

void watch_permissions(WebKitWebView* view) {
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

void on_popup_close(WebKitWebView*, gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
}

GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction*, gpointer data);

void on_popup_ready(WebKitWebView* view, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    GdkRectangle geometry{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), geometry.width > 0 ? geometry.width : kPopupWidth,
                                geometry.height > 0 ? geometry.height : kPopupHeight);
    gtk_window_set_transient_for(GTK_WINDOW(window), shell->main_window);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    sync_title(view, nullptr, window);
    g_signal_connect_object(view, "notify::title", G_CALLBACK(sync_title), window, G_CONNECT_DEFAULT);
    g_signal_connect_object(view, "close", G_CALLBACK(on_popup_close), window, G_CONNECT_DEFAULT);
    gtk_application_add_window(shell->app, GTK_WINDOW(window));
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
}

GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    // Related: the new view shares the opener's web process, settings and
    // content, which a window the opener writes into needs.
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
    watch_permissions(view);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(on_popup_ready), shell);
    g_signal_connect(view, "create", G_CALLBACK(on_create), shell);
    return GTK_WIDGET(view);
}

void set_default_icon(const WindowIcon& icon) {
    GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
    g_bytes_unref(bytes);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
}

void create_web_context(Shell& shell) {
    const char* home = std::getenv("HOME");
    const std::string data = data_directory(shell.options, std::getenv("XDG_DATA_HOME"),
                                            home != nullptr && home[0] != '\0' ? home : g_get_home_dir());
    const std::string cache = data + "/cache";
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    shell.web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    register_asset_scheme(shell.web_context, shell.context.assets);
    g_signal_connect(shell.web_context, "initialize-notification-permissions",
                     G_CALLBACK(on_initialize_notification_permissions), nullptr);

    // Printed documents are opened by script, often after an awaited request.
    shell.settings = webkit_settings_new_with_settings("javascript-can-open-windows-automatically", TRUE, nullptr);
}

void on_main_window_destroyed(GtkWidget*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->main_window = nullptr;
    g_application_quit(G_APPLICATION(shell->app));
}

void on_activate(GtkApplication* app, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (shell->main_window != nullptr) {
        gtk_window_present(shell->main_window);
        return;
    }
    const WindowSettings& settings = shell->context.window;
    set_default_icon(shell->context.icon);
    create_web_context(*shell);

    GtkWidget* window = gtk_application_window_new(app);
    shell->main_window = GTK_WINDOW(window);
    gtk_widget_set_name(window, settings.label.data());
    gtk_window_set_role(GTK_WINDOW(window), settings.label.data());
    gtk_window_set_title(GTK_WINDOW(window), settings.title.data());
    gtk_window_set_default_size(GTK_WINDOW(window), settings.width, settings.height);
    gtk_window_set_resizable(GTK_WINDOW(window), settings.resizable);
    GdkGeometry limits{};
    limits.min_width = settings.min_width;
    limits.min_height = settings.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);

    // Receipts go to a receipt printer through the page's "talvoraPrinter" handler.
    shell->content = webkit_user_content_manager_new();
    register_printer_bridge(shell->content, app);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell->web_context, "settings",
                                              shell->settings, "user-content-manager", shell->content, nullptr));
    g_signal_connect(view, "create", G_CALLBACK(on_create), shell);
    watch_permissions(view);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    arm_test_report(G_APPLICATION(app), GTK_WINDOW(window), view, shell->options);
    // The process lives as long as its main window, whatever the page opened.
    g_signal_connect(window, "destroy", G_CALLBACK(on_main_window_destroyed), shell);

    webkit_web_view_load_uri(view, start_uri(shell->options).c_str());
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

void prepare_web_environment() {
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    if (geteuid() == 0) g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", FALSE);
}

int run_application(const AppContext& context, const LaunchOptions& options, const char* argv0) {
    g_set_prgname("talvora-pos");
    g_set_application_name(context.identity.product_name.data());
    if (!gtk_init_check(nullptr, nullptr)) throw RunError("cannot open the display");

    Shell shell{context, options};
    shell.app = gtk_application_new(context.identity.bundle_id.data(), G_APPLICATION_NON_UNIQUE);
    g_signal_connect(shell.app, "activate", G_CALLBACK(on_activate), &shell);
    char* args[] = {const_cast<char*>(argv0), nullptr};
    const int status = g_application_run(G_APPLICATION(shell.app), 1, args);

    if (shell.main_window != nullptr) gtk_widget_destroy(GTK_WIDGET(shell.main_window));
    g_object_unref(shell.app);
    if (shell.settings != nullptr) g_object_unref(shell.settings);
    if (shell.content != nullptr) g_object_unref(shell.content);
    if (shell.web_context != nullptr) g_object_unref(shell.web_context);
    return status;
}

}  // namespace talvora::shell
