// The running desktop application: the GTK application, the web context
// serving the embedded interface, the main window and the windows the page
// opens for printed documents.
#pragma once

#include <stdexcept>

#include "app_context.hpp"
#include "launch_options.hpp"

namespace talvora::shell {

class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sets the web view's process environment: the DMA-BUF renderer off (it draws
// a blank window on some drivers and virtual displays) unless the user chose,
// and the web process sandbox off only when running as root, where it cannot
// start. Call before any other thread runs.
void prepare_web_environment();

// Opens the main window and runs the event loop until it is closed. Returns
// the application's exit status; throws RunError when the display cannot be
// opened or the application does not run.
int run_application(const AppContext& context, const LaunchOptions& options, const char* argv0);

}  // namespace talvora::shell
