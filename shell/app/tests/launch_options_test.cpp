// Command-line parsing, start address and data folder of talvora-pos.
#include "launch_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvora::shell {
namespace {

// Tests how command-line arguments become options and a start address, and how the data folder is
// chosen. parse puts a program name in front of the given arguments and calls the real parser; the
// tests then compare the resulting options, or the text of the error when the arguments must be
// refused. The last test fills the options by hand and passes the environment's values in as plain
// arguments.
LaunchOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "talvora-pos");
    return parse_launch_options(args);
}

TEST(LaunchOptions, DefaultsOpenTheStartPageOnTheFixedOrigin) {
    const LaunchOptions options = parse({});
    EXPECT_EQ(start_uri(options), "talvora://app/");
    EXPECT_TRUE(options.test_report.empty());
    EXPECT_FALSE(options.exit_after_report);
}

TEST(LaunchOptions, AcceptsEachOptionSpelledEitherWay) {
    struct Case {
        std::vector<const char*> args;
        std::string uri, data_dir, report, eval;
        bool exit_after;
    };
    // A value may be the next argument or follow an equals sign. Only the first equals sign
    // splits, so --test-eval=a=b gives the script a=b, and the %2F in a start path reaches the
    // address still encoded.
    const Case cases[] = {
        {{"--start-path", "/admin/settings"}, "talvora://app/admin/settings", "", "", "", false},
        {{"--start-path=/login?next=%2Fpos"}, "talvora://app/login?next=%2Fpos", "", "", "", false},
        {{"--url", "talvora://app/admin/pos"}, "talvora://app/admin/pos", "", "", "", false},
        {{"--data-dir", "/tmp/d"}, "talvora://app/", "/tmp/d", "", "", false},
        {{"--test-report", "r.json", "--test-eval", "return 1", "--exit-after-report"},
         "talvora://app/", "", "r.json", "return 1", true},
        {{"--test-report=r.json", "--test-eval=a=b"}, "talvora://app/", "", "r.json", "a=b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const LaunchOptions options = parse(c.args);
        EXPECT_EQ(start_uri(options), c.uri);
        EXPECT_EQ(options.data_dir, c.data_dir);
        EXPECT_EQ(options.test_report, c.report);
        EXPECT_EQ(options.test_eval, c.eval);
        EXPECT_EQ(options.exit_after_report, c.exit_after);
    }
}

TEST(LaunchOptions, RejectsBadArgumentsNamingThem) {
    struct Case {
        std::vector<const char*> args;
        // Text the error must contain. This is not always the argument as given:
        // --exit-after-report=yes is named without its value, and --test-eval on its own must name
        // the --test-report it needs.
        std::string named;
    };
    // For --url, another scheme, a host that merely begins with "app" and the origin without its
    // final slash are all refused. For --start-path a leading slash is not enough: a second slash,
    // a space or a backslash is refused too.
    const Case cases[] = {
        {{"--url"}, "--url"},
        {{"--url", "https://evil.example/"}, "https://evil.example/"},
        {{"--url", "talvora://app.evil/"}, "talvora://app.evil/"},
        {{"--url", "talvora://app"}, "talvora://app"},
        {{"--start-path"}, "--start-path"},
        {{"--start-path", "login"}, "login"},
        {{"--start-path", "//evil.example/x"}, "//evil.example/x"},
        {{"--start-path", "/a b"}, "/a b"},
        {{"--start-path", "/a\\b"}, "/a\\b"},
        {{"--data-dir="}, "--data-dir"},
        {{"--exit-after-report=yes", "--test-report", "r"}, "--exit-after-report"},
        {{"--test-eval", "1"}, "--test-report"},
        {{"stray"}, "stray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        try {
            parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const OptionsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

TEST(LaunchOptions, DataDirectoryFollowsTheUsersDataFolder) {
    struct Case {
        const char* flag;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // The XDG value counts only as an absolute path; unset, empty or relative, it gives way to
    // .local/share under the home folder. The flag wins over both and is used as it is, with no
    // talvora-pos folder added.
    const Case cases[] = {
        {nullptr, "/x/data", "/home/u", "/x/data/talvora-pos"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/talvora-pos"},
        {nullptr, "", "/home/u", "/home/u/.local/share/talvora-pos"},
        {nullptr, "relative/data", "/home/u", "/home/u/.local/share/talvora-pos"},
        {"/tmp/run", "/x/data", "/home/u", "/tmp/run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        LaunchOptions options;
        if (c.flag != nullptr) options.data_dir = c.flag;
        EXPECT_EQ(data_directory(options, c.xdg, c.home), c.expected);
    }
}

}  // namespace
}  // namespace talvora::shell
