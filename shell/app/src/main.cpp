// Entry point of talvora-pos: builds the application context on a start-up
// thread with an 8 MiB stack, then runs the desktop application on the main
// thread.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>

#include "app_context.hpp"
#include "launch_options.hpp"
#include "shell_app.hpp"

namespace {

using talvora::shell::AppContext;

constexpr std::size_t kStartupStack = 8u << 20;
constexpr int kContextFailureStatus = 101;

[[noreturn]] void stop(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(EXIT_FAILURE);
}

// Shared between the main thread and the start-up thread without a lock: the new thread writes it,
// and the main thread reads it only after the join. An empty context marks failure, with the
// reason in error.
struct Startup {
    std::optional<AppContext> context;
    std::string error;
};

// Thread entry point. An exception leaving it would terminate the process, so the message is
// stored for the main thread to report.
void* build_context(void* data) {
    auto* startup = static_cast<Startup*>(data);
    try {
        startup->context.emplace(talvora::shell::build_app_context(talvora::assets::embedded_table()));
    } catch (const std::exception& e) {
        startup->error = e.what();
    }
    return nullptr;
}

// The context, built on its own thread and joined before anything else is
// created. Exits with status 101 when the context cannot be built.
AppContext build_context_on_startup_thread() {
    Startup startup;
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kStartupStack) != 0 ||
        pthread_create(&thread, &attr, build_context, &startup) != 0)
        stop("unable to create thread with 8MiB stack");
    pthread_attr_destroy(&attr);
    // The thread writes to startup on this function's stack, so the join must come before startup
    // is read or goes out of scope.
    pthread_join(thread, nullptr);
    if (!startup.context) {
        std::fprintf(stderr, "talvora-pos: the generated application context failed during creation: %s\n",
                     startup.error.c_str());
        std::exit(kContextFailureStatus);
    }
    return *startup.context;
}

}  // namespace

// Exit statuses: 0 for a normal end, help or version, 2 for a bad command line, 101 when the
// context cannot be built, and 1 for other failures.
int main(int argc, char** argv) {
    talvora::shell::LaunchOptions options;
    try {
        options = talvora::shell::parse_launch_options(std::span<const char* const>(argv, argc));
    } catch (const talvora::shell::OptionsError& e) {
        std::fprintf(stderr, "talvora-pos: %s\n%s", e.what(), talvora::shell::usage_text().c_str());
        return 2;
    }
    // Help and version are answered before the context is built, so they work even when the asset
    // table would be rejected. Help wins when both are given.
    if (options.show_help) {
        std::fputs(talvora::shell::usage_text().c_str(), stdout);
        return 0;
    }
    if (options.show_version) {
        // Passing data() to %s relies on both views covering whole string literals, which end in a
        // null character.
        std::printf("%s %s\n", talvora::shell::kIdentity.product_name.data(), talvora::shell::kIdentity.version.data());
        return 0;
    }

    const AppContext context = build_context_on_startup_thread();
    talvora::shell::prepare_web_environment();
    try {
        const int status = talvora::shell::run_application(context, options, argv[0]);
        // stop exits the process rather than throwing, so the handler below does not report the
        // same failure again.
        if (status != 0) stop("error while running Talvora POS desktop app: exit status " + std::to_string(status));
        return 0;
    } catch (const std::exception& e) {
        stop(std::string("error while running Talvora POS desktop app: ") + e.what());
    }
}
