// Print replacement: a document-start user script turns window.print() into
// a message to the "talvoraPrint" handler, and the handler runs the system
// print dialog for the web view that sent it. Requests are counted per view
// so that closing a window waits for its pending prints.
#include "print_bridge.hpp"

namespace talvora::shell {
namespace {

constexpr const char* kPrintScript = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.talvoraPrint;
  if (!handler) return;
  const print = function print() { handler.postMessage(null); };
  Object.defineProperty(window, "print", { value: print, writable: true, configurable: true });
})();)JS";

constexpr const char* kPendingKey = "talvora-prints-pending";
constexpr const char* kCloseKey = "talvora-close-after-print";

int pending(WebKitWebView* view) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kPendingKey));
}

void set_pending(WebKitWebView* view, int count) {
    g_object_set_data(G_OBJECT(view), kPendingKey, GINT_TO_POINTER(count));
}

void print_done(WebKitWebView* view) {
    set_pending(view, pending(view) - 1);
    if (pending(view) > 0) return;
    if (auto* window = static_cast<GtkWidget*>(g_object_steal_data(G_OBJECT(view), kCloseKey)))
        gtk_widget_destroy(window);
}

// Ends one print request exactly once, whether the dialog was cancelled or
// the job finished.
void finish_operation(WebKitPrintOperation* operation, gpointer view) {
    if (g_object_get_data(G_OBJECT(operation), "talvora-done") != nullptr) return;
    g_object_set_data(G_OBJECT(operation), "talvora-done", GINT_TO_POINTER(1));
    print_done(static_cast<WebKitWebView*>(view));
    g_object_unref(operation);
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer) {
    g_warning("printing failed: %s", error->message);
}

// Runs from an idle callback: the dialog is modal and must not start inside
// the web process's message dispatch.
gboolean run_print_dialog(gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    g_signal_connect_object(operation, "finished", G_CALLBACK(finish_operation), view, G_CONNECT_DEFAULT);
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), nullptr);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    if (webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
        finish_operation(operation, view);
    g_object_unref(view);
    return G_SOURCE_REMOVE;
}

void on_print_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    set_pending(view, pending(view) + 1);
    g_idle_add(run_print_dialog, g_object_ref(view));
}

}  // namespace

WebKitUserContentManager* new_print_content_manager() {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(kPrintScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    return manager;
}

void connect_print_bridge(WebKitWebView* view) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    g_signal_connect_object(manager, "script-message-received::talvoraPrint", G_CALLBACK(on_print_message), view,
                            G_CONNECT_DEFAULT);
    webkit_user_content_manager_register_script_message_handler(manager, kPrintHandler);
}

void destroy_after_printing(WebKitWebView* view, GtkWidget* window) {
    if (pending(view) == 0) {
        gtk_widget_destroy(window);
        return;
    }
    g_object_set_data(G_OBJECT(view), kCloseKey, window);
}

}  // namespace talvora::shell
