// The page's way to a receipt printer in the desktop window: the script
// message handler "talvoraPrinter" (with a reply). The page posts
// {target: {kind, host, port, path, queue}, data: <base64 ESC/POS bytes>}
// and is answered {ok: true} or {ok: false, error: "..."}. Messages are
// served only while every window of the app shows the app's own origin (or
// a document it wrote itself); the bytes go out on a worker thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace talvora::shell {

void register_printer_bridge(WebKitUserContentManager* manager, GtkApplication* app);

}  // namespace talvora::shell
