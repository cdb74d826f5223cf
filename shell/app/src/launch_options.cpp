// Parses talvora-pos's command line; see launch_options.hpp.
#include "launch_options.hpp"

#include <algorithm>

namespace talvora::shell {
namespace {

// Accepts paths with one leading slash and no spaces, control characters or backslashes. The cast
// matters where char is signed: bytes from 0x80 up would be negative there and count as control
// characters, which would refuse UTF-8 paths.
bool valid_start_path(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.starts_with("//")) return false;
    return std::none_of(path.begin(), path.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f || c == '\\';
    });
}

}  // namespace

// Handles "--name value" and "--name=value" alike. A repeated option overwrites the earlier value,
// and since --url and --start-path both set start_path, the later of the two wins.
LaunchOptions parse_launch_options(std::span<const char* const> args) {
    LaunchOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> inline_value;
        // Splits at the first "=" only, so "--test-eval=return a=1" keeps "return a=1" as its
        // value. The value is taken before arg is cut down to the name.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inline_value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Prefers the inline value, even an empty one. Otherwise it takes the next argument and
        // advances i, so the loop does not read that argument as an option; call it once per
        // option.
        auto value = [&]() -> std::string {
            if (inline_value) return std::string(*inline_value);
            if (i + 1 >= args.size()) throw OptionsError("option " + std::string(arg) + " needs a value");
            return args[++i];
        };
        auto flag = [&] {
            if (inline_value) throw OptionsError("option " + std::string(arg) + " takes no value");
            return true;
        };

        if (arg == "--start-path") {
            options.start_path = value();
            if (!valid_start_path(options.start_path))
                throw OptionsError("--start-path must be an absolute path such as /login, not \"" +
                                   options.start_path + "\"");
        } else if (arg == "--url") {
            const std::string uri = value();
            const std::string prefix = std::string(kOrigin) + "/";
            if (!uri.starts_with(prefix) || !valid_start_path(uri.substr(kOrigin.size())))
                throw OptionsError("--url must be an address on " + prefix + ", not \"" + uri + "\"");
            options.start_path = uri.substr(kOrigin.size());
        } else if (arg == "--data-dir") {
            options.data_dir = value();
            if (options.data_dir.empty()) throw OptionsError("--data-dir needs a folder");
        } else if (arg == "--test-report") {
            options.test_report = value();
        } else if (arg == "--test-eval") {
            options.test_eval = value();
        } else if (arg == "--exit-after-report") {
            options.exit_after_report = flag();
        } else if (arg == "--help" || arg == "-h") {
            options.show_help = flag();
        } else if (arg == "--version") {
            options.show_version = flag();
        } else {
            throw OptionsError("unknown argument " + std::string(args[i]));
        }
    }
    // Checked after the loop so that the options may come in any order. An empty --test-report=
    // counts as not given.
    if ((!options.test_eval.empty() || options.exit_after_report) && options.test_report.empty())
        throw OptionsError("--test-eval and --exit-after-report need --test-report");
    return options;
}

std::string usage_text() {
    return "Usage: talvora-pos [--start-path /route] [--data-dir DIR]\n"
           "  --start-path PATH     open this path of the interface first (default /)\n"
           "  --url URI             the same as a full address, talvora://app/PATH\n"
           "  --data-dir DIR        keep the web view's data in DIR\n"
           "                        (default $XDG_DATA_HOME/talvora-pos)\n"
           "  --version             print the version and exit\n"
           "Test hook:\n"
           "  --test-report FILE    after the first page load and paint, append one JSON line\n"
           "                        (window size, URI, title, eval result) to FILE\n"
           "  --test-eval JS        body of an async function run in the page; its result\n"
           "                        goes into the report\n"
           "  --exit-after-report   quit once the report is written\n";
}

// Plain joining is enough because a parsed start_path begins with a slash, as does the default
// "/".
std::string start_uri(const LaunchOptions& options) {
    return std::string(kOrigin) + options.start_path;
}

// A given data_dir is used as it stands, without a talvora-pos subfolder. With no usable XDG
// folder and a null or empty home, the result is "./.local/share/talvora-pos", relative to the
// working directory.
std::string data_directory(const LaunchOptions& options, const char* xdg_data_home, const char* home) {
    if (!options.data_dir.empty()) return options.data_dir;
    if (xdg_data_home != nullptr && xdg_data_home[0] == '/') return std::string(xdg_data_home) + "/talvora-pos";
    std::string base = home != nullptr && home[0] != '\0' ? home : ".";
    return base + "/.local/share/talvora-pos";
}

}  // namespace talvora::shell
