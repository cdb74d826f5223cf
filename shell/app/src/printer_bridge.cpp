/*
 * Checks a page's print message and sends its bytes away from the main thread, so a slow printer
 * does not freeze the windows. on_message validates the origin, the target and the data, then
 * hands a Job to a GTask. run_job sends it on a worker thread and leaves the outcome in the Job,
 * which job_done turns into the page's reply back on the main loop. The worker touches only the
 * Job's target, bytes and error; the reply and the script context stay with the main thread.
 */
#include "printer_bridge.hpp"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "launch_options.hpp"
#include "raw_printer.hpp"

namespace talvora::shell {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxBytes = 1 << 20;

// Whether `uri` is the app's own origin, or a document one of its pages wrote.
bool ours(const char* uri) {
    // A window that its opener writes into has no address of its own, so a null, empty or
    // about:blank URI counts as ours.
    if (uri == nullptr || uri[0] == '\0' || std::string(uri) == "about:blank") return true;
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
    char* text = webkit_security_origin_to_string(origin);
    // Only the origin is compared, so path and query make no difference.
    const bool same = text != nullptr && kOrigin == text;
    g_free(text);
    webkit_security_origin_unref(origin);
    return same;
}

// The handler is shared by the main view and the windows it opened: it is
// served only when none of them shows another origin.
bool all_views_ours(GtkApplication* app) {
    for (GList* w = gtk_application_get_windows(app); w != nullptr; w = w->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
        if (child != nullptr && WEBKIT_IS_WEB_VIEW(child) && !ours(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(child))))
            return false;
    }
    return true;
}

// Belongs to the task as its data and is deleted with it. The two references keep the reply and
// the context alive after on_message has returned.
struct Job {
    PrintTarget target;
    std::string bytes;
    WebKitScriptMessageReply* reply = nullptr;
    JSCContext* context = nullptr;
    std::optional<std::string> error;
    ~Job() {
        if (reply != nullptr) webkit_script_message_reply_unref(reply);
        if (context != nullptr) g_object_unref(context);
    }
};

void answer(WebKitScriptMessageReply* reply, JSCContext* context, const std::optional<std::string>& error) {
    const Json body = error ? Json{{"ok", false}, {"error", *error}} : Json{{"ok", true}};
    const std::string text = body.dump();
    JSCValue* value = jsc_value_new_from_json(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

void run_job(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<Job*>(data);
    job->error = send_raw(job->target, job->bytes);
    g_task_return_boolean(task, TRUE);
}

void job_done(GObject*, GAsyncResult* result, gpointer) {
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    answer(job->reply, job->context, job->error);
}

std::string text_of(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* app = static_cast<GtkApplication*>(data);
    JSCContext* context = jsc_value_get_context(value);
    if (!all_views_ours(app)) {
        // This rejects the page's promise, while answer() resolves it with ok set to false.
        webkit_script_message_reply_return_error_message(reply, "Printing is only available to the app's own pages");
        return TRUE;
    }
    char* json = jsc_value_to_json(value, 0);
    // With exceptions off, unparsable text gives a discarded value, which is not an object and so
    // gets the same answer as a missing target.
    const Json message = Json::parse(json != nullptr ? json : "null", nullptr, false);
    g_free(json);
    if (!message.is_object() || !message.contains("target") || !message["target"].is_object()) {
        answer(reply, context, std::string("Choose a receipt printer in the settings"));
        return TRUE;
    }
    const Json& t = message["target"];
    // A missing or non-integer port, even the string "9101", becomes 9100; an integer such as 0
    // goes on to parse_target, which refuses it.
    const long port = t.contains("port") && t["port"].is_number_integer() ? t["port"].get<long>() : 9100;
    auto parsed = parse_target(text_of(t, "kind"), text_of(t, "host"), port, text_of(t, "path"), text_of(t, "queue"));
    if (!parsed.target) {
        answer(reply, context, parsed.error);
        return TRUE;
    }
    gsize size = 0;
    const std::string encoded = text_of(message, "data");
    guchar* decoded = encoded.empty() ? nullptr : g_base64_decode(encoded.c_str(), &size);
    // The limit applies to the decoded bytes: exactly 1048576 pass, one more is refused.
    if (decoded == nullptr || size == 0 || size > kMaxBytes) {
        g_free(decoded);
        answer(reply, context, std::string("Nothing to print"));
        return TRUE;
    }
    auto* job = new Job;
    job->target = *parsed.target;
    job->bytes.assign(reinterpret_cast<const char*>(decoded), size);
    g_free(decoded);
    job->reply = webkit_script_message_reply_ref(reply);
    job->context = JSC_CONTEXT(g_object_ref(context));
    GTask* task = g_task_new(nullptr, nullptr, job_done, nullptr);
    g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<Job*>(p); });
    g_task_run_in_thread(task, run_job);
    // The running task holds its own reference until job_done has been called.
    g_object_unref(task);
    return TRUE;
}

}  // namespace

void register_printer_bridge(WebKitUserContentManager* manager, GtkApplication* app) {
    // Connected before the name is registered, so no message can arrive unheard; the signal detail
    // must match that name. The app is passed without a reference and must outlive message
    // delivery.
    g_signal_connect(manager, "script-message-with-reply-received::talvoraPrinter", G_CALLBACK(on_message), app);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "talvoraPrinter", nullptr);
}

}  // namespace talvora::shell
