// Test hook of talvora-pos, active only with --test-report: once the first
// page load has finished and a frame has been painted, one JSON line with the
// window size, URI, title, paint time stamp and an optional script result is
// appended to the report file.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "launch_options.hpp"

namespace talvora::shell {

// Watches `view` (inside `window`) and writes the report described above;
// with options.exit_after_report it then quits `app`. Does nothing when
// options.test_report is empty.
void arm_test_report(GApplication* app, GtkWindow* window, WebKitWebView* view, const LaunchOptions& options);

}  // namespace talvora::shell
