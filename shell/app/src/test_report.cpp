// The --test-report hook; see test_report.hpp. Report fields:
//   width, height  the window's inner size
//   uri, title     of the web view once painted
//   painted_us     CLOCK_MONOTONIC microseconds when the second animation
//                  frame after load-finished ran
//   navigation_us, committed_us, finished_us
//                  the same clock when the start page was asked for, when
//                  its first bytes arrived and when it finished loading
//   load_error     the load failure message, or null
//   eval           the --test-eval result as JSON (null without it),
//   eval_error     or the script's exception message
#include "test_report.hpp"

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace talvora::shell {
namespace {

// Records one page load as a JSON line appended to a file. Arming ties a heap-allocated state
// object to the web view and connects two load signals. The finished load starts a script that
// waits for painting; its callback stamps the time and may start a second script, and whichever
// callback comes last writes the line. These stages run one after another and hand the same state
// pointer on. A failed load takes the same path once its error page has loaded.
constexpr const char* kPaintedScript =
    "await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));";

// The web view owns this object through its object data. app, window and view are borrowed
// pointers on which no reference is taken, while options is a copy, so it does not depend on the
// caller's object.
struct ReportState {
    GApplication* app;
    GtkWindow* window;
    WebKitWebView* view;
    LaunchOptions options;
    nlohmann::json report = nlohmann::json::object();
    // Set by the load that gets reported and never cleared, so later navigations in the same view
    // start no second report.
    bool started = false;
    bool error_page_follows = false;  // a failed load is followed by the error page's own load
};

void write_report(ReportState* state) {
    int width = 0, height = 0;
    gtk_window_get_size(state->window, &width, &height);
    const char* uri = webkit_web_view_get_uri(state->view);
    const char* title = webkit_web_view_get_title(state->view);
    state->report["width"] = width;
    state->report["height"] = height;
    state->report["uri"] = uri != nullptr ? uri : "";
    state->report["title"] = title != nullptr ? title : "";
    // Filling in null here puts both keys in every line. eval_error differs: it is present only
    // after the script has failed.
    if (!state->report.contains("load_error")) state->report["load_error"] = nullptr;
    if (!state->report.contains("eval")) state->report["eval"] = nullptr;

    // dump() without an indent escapes line breaks inside strings, so a title or message with
    // several lines still takes one line of the file.
    const std::string line = state->report.dump() + "\n";
    if (FILE* out = std::fopen(state->options.test_report.c_str(), "a")) {
        std::fputs(line.c_str(), out);
        std::fclose(out);
    } else {
        g_warning("cannot write test report %s", state->options.test_report.c_str());
    }
    if (state->options.exit_after_report) g_application_quit(state->app);
}

void on_eval_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<ReportState*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value == nullptr) {
        state->report["eval_error"] = error->message;
        g_error_free(error);
    } else {
        // JSON has no undefined, so a script that returns nothing is reported as null, while
        // "return 1" gives 1.
        char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        // The false turns parse exceptions off, because one thrown here would have to unwind
        // through GLib's C frames.
        state->report["eval"] = json != nullptr ? nlohmann::json::parse(json, nullptr, false) : nlohmann::json();
        g_free(json);
        g_object_unref(value);
    }
    write_report(state);
}

void on_painted(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<ReportState*>(data);
    state->report["painted_us"] = g_get_monotonic_time();
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error))
        g_object_unref(value);
    else
        g_clear_error(&error);  // an error page may refuse scripts; the stamp still stands
    if (state->options.test_eval.empty()) {
        write_report(state);
        return;
    }
    // WebKit runs the text as the body of an async function, so it may use await and needs its own
    // return to give a value.
    webkit_web_view_call_async_javascript_function(state->view, state->options.test_eval.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_eval_done, state);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* state = static_cast<ReportState*>(data);
    if (!state->report.contains("load_error"))
        state->report["load_error"] = error->message;
    // WebKit shows no error page for a cancelled load. Setting the flag then would make
    // on_load_changed swallow the next real finish.
    state->error_page_follows = !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    // FALSE lets WebKit's default handler run, and that loads the error page the flag waits for.
    return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<ReportState*>(data);
    if (event == WEBKIT_LOAD_COMMITTED && !state->report.contains("committed_us"))
        state->report["committed_us"] = g_get_monotonic_time();
    if (event != WEBKIT_LOAD_FINISHED || state->started) return;
    state->report["finished_us"] = g_get_monotonic_time();
    if (state->error_page_follows) {
        state->error_page_follows = false;
        return;
    }
    state->started = true;
    webkit_web_view_call_async_javascript_function(view, kPaintedScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_painted, state);
}

}  // namespace

void arm_test_report(GApplication* app, GtkWindow* window, WebKitWebView* view, const LaunchOptions& options) {
    if (options.test_report.empty()) return;
    auto* state = new ReportState{app, window, view, options};
    // Armed just before the start page is asked for.
    state->report["navigation_us"] = g_get_monotonic_time();
    g_object_set_data_full(G_OBJECT(view), "talvora-test-report", state,
                           [](gpointer p) { delete static_cast<ReportState*>(p); });
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), state);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), state);
}

}  // namespace talvora::shell
