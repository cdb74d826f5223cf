// assetgen as the build runs it: deterministic output, the scripts' digests,
// and clear failures that leave no partial or replaced output behind.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs the built assetgen program as a child process and judges it by its exit status, its
// standard error and the files it leaves. Each test works in a fresh scratch folder that SetUp
// makes and TearDown removes. run starts the program and collects its error text, and leftovers
// then shows whether anything unexpected stayed behind. The program's path and the fixture folder
// are macros that the build has to define.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;  // exit status, or -1 when it did not exit normally
    std::string err;
};

// A file that cannot be opened reads as an empty string. A test that only checks that text has
// changed must therefore check the exit status too, as ReplacesAnEarlierOutput does.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so the text is on file before a
    // child process reads it.
    std::ofstream(p, std::ios::binary) << text;
}

class Assetgen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "assetgen-test-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, which is why dir_ is set
        // from tmpl only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs assetgen with `args`, standard error captured.
    Outcome run(const std::vector<std::string>& args) {
        const std::string err_file = (dir_ / "stderr").string();
        std::vector<char*> argv;
        std::string program = TALVORA_ASSETGEN;
        argv.push_back(program.data());
        // posix_spawn takes pointers to writable characters, so argv points into these copies.
        // They must neither grow nor go away before the call.
        std::vector<std::string> copies = args;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The file is opened as descriptor 2 in the child only; the test's own standard error
        // stays as it is.
        posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return {-1, "spawn failed"};
        int status = 0;
        ::waitpid(pid, &status, 0);
        // waitpid gives a packed status, so the exit code has to be taken out of it. A child ended
        // by a signal gives -1, which matches none of the statuses the tests expect.
        Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(err_file)};
        // Removed before returning, or leftovers would count it as a file that assetgen had left.
        fs::remove(err_file);
        return r;
    }

    // Files in the scratch folder, except the named ones.
    std::vector<std::string> leftovers(const std::vector<std::string>& expected) {
        std::vector<std::string> out;
        // Looks at the top level only: a folder counts by its own name, and what lies inside it is
        // not examined.
        for (const auto& f : fs::directory_iterator(dir_)) {
            const std::string name = f.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
        }
        return out;
    }

    fs::path dir_;
    const fs::path fixture_{TALVORA_FIXTURE_DIR};
};

TEST_F(Assetgen, SameInputGivesTheSameBytes) {
    const fs::path copy = dir_ / "elsewhere" / "ui";
    // fs::copy creates just the last folder of its target, so "elsewhere" has to be there first.
    fs::create_directories(copy);
    fs::copy(fixture_, copy, fs::copy_options::recursive);

    ASSERT_EQ(run({fixture_.string(), (dir_ / "a.cpp").string()}).status, 0);
    ASSERT_EQ(run({fixture_.string(), (dir_ / "b.cpp").string()}).status, 0);
    ASSERT_EQ(run({copy.string(), (dir_ / "c.cpp").string()}).status, 0);
    const std::string a = read(dir_ / "a.cpp");
    EXPECT_NE(a.find("embedded_table()"), std::string::npos);
    EXPECT_EQ(a, read(dir_ / "b.cpp"));
    EXPECT_EQ(a, read(dir_ / "c.cpp")) << "output depends on where the folder is";
    // Two runs over one folder would agree even if its path were written into the source, so the
    // path itself is searched for as well.
    EXPECT_EQ(a.find(fixture_.string()), std::string::npos);
}

TEST_F(Assetgen, WritesTheScriptDigests) {
    // Four files, of which two are scripts. The digests file must hold exactly two lines, with
    // /assets/app-abc123.js before /sw.mjs, and nothing for the page or the style sheet.
    write(dir_ / "ui" / "index.html", "<!DOCTYPE html>");
    write(dir_ / "ui" / "assets" / "app-abc123.js", read(fixture_ / "assets" / "app-abc123.js"));
    write(dir_ / "ui" / "sw.mjs", "self.addEventListener('push', () => {});\n");
    write(dir_ / "ui" / "style.css", "body{}");
    const Outcome r = run({(dir_ / "ui").string(), (dir_ / "t.cpp").string(), "--digests", (dir_ / "d.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each value is `openssl dgst -sha256 -binary <file> | base64`, in key order.
    EXPECT_EQ(read(dir_ / "d.txt"),
              "'sha256-4wOZqrG2SRmD1hGQXbAJ8IBdjxFZgyIB/CYtdKtLbiA='\n"
              "'sha256-6LPWWXEsxIJrBg8OCzuMePrAn+KuDJYmtEusU8ngNO0='\n");
    EXPECT_NE(read(dir_ / "t.cpp").find("'sha256-4wOZqrG2SRmD1hGQXbAJ8IBdjxFZgyIB/CYtdKtLbiA='"), std::string::npos);
}

TEST_F(Assetgen, ReplacesAnEarlierOutput) {
    write(dir_ / "t.cpp", "old");
    ASSERT_EQ(run({fixture_.string(), (dir_ / "t.cpp").string()}).status, 0);
    EXPECT_NE(read(dir_ / "t.cpp"), "old");
    // The output is written through a temporary file and a rename, so this also shows that no
    // temporary file is left.
    EXPECT_EQ(leftovers({"t.cpp"}), std::vector<std::string>{});
}

struct Failure {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the scratch folder
    int status;
    std::string message;  // expected in standard error, "@" as above
};

std::string expand(std::string s, const fs::path& dir) {
    // Replaces one "@" in each pass until none is left: with the scratch folder /tmp/x, "@/a-file"
    // becomes "/tmp/x/a-file". The search starts from the front again each time, so dir must not
    // contain "@" itself.
    for (std::size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, dir.string());
    return s;
}

TEST_F(Assetgen, FailsClearlyAndLeavesOutputsAlone) {
    write(dir_ / "no-start-page" / "assets" / "app.js", "x");
    // An index.html one level down must not count, since only the top of the folder is checked.
    write(dir_ / "no-start-page" / "sub" / "index.html", "<html>");
    write(dir_ / "a-file", "x");
    write(dir_ / "out.cpp", "previous");

    // Status 2 means a wrong command line and status 1 a failure during the work. In the digests
    // case main writes the digests before the table, so the failure must stop it before other.cpp
    // appears, and leftovers would list that file.
    const Failure cases[] = {
        {"missing folder", {"@/missing", "@/out.cpp"}, 1, "assetgen: input folder \"@/missing\" does not exist"},
        {"input is a file", {"@/a-file", "@/out.cpp"}, 1, "assetgen: input \"@/a-file\" is not a folder"},
        {"no index.html at the top", {"@/no-start-page", "@/out.cpp"}, 1,
         "assetgen: input folder \"@/no-start-page\" has no index.html at its top"},
        {"output folder missing", {TALVORA_FIXTURE_DIR, "@/nowhere/out.cpp"}, 1,
         "assetgen: cannot write \"@/nowhere/out.cpp\": No such file or directory"},
        {"digests folder missing", {TALVORA_FIXTURE_DIR, "@/other.cpp", "--digests", "@/nowhere/d.txt"}, 1,
         "assetgen: cannot write \"@/nowhere/d.txt\""},
        {"no arguments", {}, 2, "usage: assetgen <input-dir> <output.cpp> [--digests <file>]"},
        {"one argument", {TALVORA_FIXTURE_DIR}, 2, "usage: assetgen"},
        {"unknown option", {TALVORA_FIXTURE_DIR, "@/out.cpp", "--fast"}, 2, "usage: assetgen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(expand(a, dir_));
        const Outcome r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(expand(c.message, dir_)), std::string::npos) << r.err;
        // Checked after every case, because the cases share one scratch folder: the trace then
        // names the first case that changed something.
        EXPECT_EQ(read(dir_ / "out.cpp"), "previous");
        EXPECT_EQ(leftovers({"out.cpp", "no-start-page", "a-file"}), std::vector<std::string>{});
    }
}

}  // namespace
