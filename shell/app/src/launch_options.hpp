// Command-line options of talvora-pos, the start address they give and the
// folder that keeps the web view's data (local storage) between runs.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace talvora::shell {

// The custom scheme serving the embedded interface, and its fixed origin.
inline constexpr std::string_view kScheme = "talvora";
inline constexpr std::string_view kOrigin = "talvora://app";

struct LaunchOptions {
    std::string start_path = "/";  // path on kOrigin loaded first, e.g. "/login"
    std::string data_dir;          // empty: the user's data folder
    // Test hook: after the first page load, one JSON line goes to test_report.
    std::string test_report;
    std::string test_eval;         // body of an async JS function whose result is reported
    bool exit_after_report = false;
    bool show_help = false;
    bool show_version = false;
};

class OptionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses argv (argv[0] included). Throws OptionsError naming the offending
// argument for unknown options, missing values, and start paths that are not
// an absolute path on the origin.
LaunchOptions parse_launch_options(std::span<const char* const> args);

// The usage text printed by --help.
std::string usage_text();

// kOrigin followed by the start path, e.g. "talvora://app/admin/settings".
std::string start_uri(const LaunchOptions& options);

// The folder for the web view's data: `data_dir` when given, otherwise
// "talvora-pos" under $XDG_DATA_HOME when it is an absolute path, otherwise
// under <home>/.local/share. Arguments are the raw environment values (may be null).
std::string data_directory(const LaunchOptions& options, const char* xdg_data_home, const char* home);

}  // namespace talvora::shell
