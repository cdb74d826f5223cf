// The toolkit's floor for the start-up benchmark: a GtkWindow holding a
// WebKitWebView that loads about:blank, set up as talvora-pos sets up its
// web view's environment. With --test-report FILE it appends the same
// {"painted_us": ...} line as talvora-pos once the second animation frame
// after load-finished has run (CLOCK_MONOTONIC microseconds), then stays open.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

// Null means no report was asked for, and then no paint is timed. Otherwise it points into argv,
// which lives as long as the process.
const char* report_path = nullptr;
gint64 navigation_us = 0, committed_us = 0, finished_us = 0;

// Takes the time first, so that fetching the script's result and writing the file are not counted.
// A null result is tolerated and the line is still written.
void on_painted(GObject* source, GAsyncResult* result, gpointer) {
    const gint64 painted = g_get_monotonic_time();
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
        g_object_unref(value);
    if (FILE* out = std::fopen(report_path, "a")) {
        std::fprintf(out,
                     "{\"navigation_us\":%" G_GINT64_FORMAT ",\"committed_us\":%" G_GINT64_FORMAT
                     ",\"finished_us\":%" G_GINT64_FORMAT ",\"painted_us\":%" G_GINT64_FORMAT "}\n",
                     navigation_us, committed_us, finished_us, painted);
        std::fclose(out);
    }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // Only the first commit is kept; zero marks it as not seen yet.
    if (event == WEBKIT_LOAD_COMMITTED && committed_us == 0) committed_us = g_get_monotonic_time();
    if (event != WEBKIT_LOAD_FINISHED || report_path == nullptr) return;
    finished_us = g_get_monotonic_time();
    // A frame callback runs before its frame is drawn, so the second, nested one shows that the
    // first frame has been through. Resolving the promise then leads to on_painted.
    webkit_web_view_call_async_javascript_function(
        view, "await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));", -1, nullptr,
        nullptr, nullptr, nullptr, on_painted, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Stopping one short of argc guarantees that the option has a value after it.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--test-report") == 0) report_path = argv[i + 1];
    // The environment must be set before GTK and WebKit start. FALSE keeps a value the caller has
    // already set.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    if (geteuid() == 0) g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "bench_startup_bare: cannot open the display\n");
        return 1;
    }

    // An ephemeral context stores nothing on disk, so no run profits from an earlier one's website
    // data.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare WebKitGTK");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    // Taken after the widgets are built, so the span from here to painted_us leaves out their
    // creation.
    navigation_us = g_get_monotonic_time();
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    g_object_unref(context);
    return 0;
}
