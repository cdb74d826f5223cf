// The page's print function, replaced before any page script runs by one that
// asks the native side to print the web view through the system print dialog.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace talvora::shell {

// Name of the script message handler the replacement posts to.
inline constexpr const char* kPrintHandler = "talvoraPrint";

// A user content manager carrying the print replacement for all frames.
// Returns a new reference; pass it to exactly one web view.
WebKitUserContentManager* new_print_content_manager();

// Routes the print requests of `view`'s content manager (made by
// new_print_content_manager) to the print dialog for `view`.
void connect_print_bridge(WebKitWebView* view);

// Destroys `window` (the toplevel holding `view`) now, or once the prints
// `view` has asked for are done: a page that calls print() and then close()
// must still get its dialog.
void destroy_after_printing(WebKitWebView* view, GtkWidget* window);

}  // namespace talvora::shell
