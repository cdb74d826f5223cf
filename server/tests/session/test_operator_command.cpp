// `talvora-server --create-operator`: refuses to run without its settings,
// creates the platform operator, and sets a new password when run again.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "session_fixture.hpp"

extern char** environ;

namespace talvora::test {
namespace {

struct CommandRun {
    int exit_code = -1;
    std::string output;  // standard output and error together
};

// Runs the server binary with --create-operator on the test's database; the
// environment is this process's without TALVORA_OPERATOR_*, plus `settings`.
CommandRun create_operator(const TestDatabase& database, const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TALVORA_OPERATOR_", 17) != 0) env.emplace_back(*e);
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<std::string> args = {TALVORA_SERVER_BIN, "--create-operator", "--data-dir", database.dir().string(),
                                     "--database", database.location(), "--log-level", "warn"};

    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    CommandRun run;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

using OperatorCommand = SessionApi;

TEST_F(OperatorCommand, MissingOrInvalidSettingsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"TALVORA_OPERATOR_EMAIL=ops@example.com"},
        {"TALVORA_OPERATOR_PASSWORD=Long-enough-1"},
        {"TALVORA_OPERATOR_EMAIL=ops@example.com", "TALVORA_OPERATOR_PASSWORD=short"},
        {"TALVORA_OPERATOR_EMAIL=not-an-address", "TALVORA_OPERATOR_PASSWORD=Long-enough-1"},
    };
    for (const auto& settings : cases) {
        const CommandRun run = create_operator(database(), settings);
        EXPECT_EQ(run.exit_code, 2) << run.output;
        EXPECT_NE(run.output.find("TALVORA_OPERATOR_"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(db().query("SELECT id FROM users").empty());
}

TEST_F(OperatorCommand, CreatesTheOperatorAndResetsItsPassword) {
    CommandRun run = create_operator(database(), {"TALVORA_OPERATOR_EMAIL=Ops@Example.com",
                                           "TALVORA_OPERATOR_PASSWORD=First-pass-1", "TALVORA_OPERATOR_NAME=Olga Ops"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("operator ops@example.com ready"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("First-pass-1"), std::string::npos);

    auto login = call("POST", "/user/login", {{"email", "ops@example.com"}, {"password", "First-pass-1"}});
    ASSERT_EQ(login.status, 200) << login.body;
    const Json user = login.json()["data"]["user"];
    EXPECT_EQ(user["role"], "super-admin");
    EXPECT_EQ(user["name"], "Olga Ops");
    EXPECT_TRUE(user["businessId"].is_null());
    const std::string old_token = login.json()["data"]["accessToken"];

    run = create_operator(database(), {"TALVORA_OPERATOR_EMAIL=ops@example.com", "TALVORA_OPERATOR_PASSWORD=Second-pass-2"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(db().query("SELECT id FROM users").size(), 1u);
    EXPECT_EQ(call("POST", "/user/login", {{"email", "ops@example.com"}, {"password", "First-pass-1"}}).status, 400);
    auto again = call("POST", "/user/login", {{"email", "ops@example.com"}, {"password", "Second-pass-2"}});
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json()["data"]["user"]["name"], "Olga Ops");
    EXPECT_EQ(call("GET", "/user/profile", nullptr, old_token).status, 401);

    // A business account's e-mail is not turned into an operator.
    sign_up("dana@example.com");
    run = create_operator(database(), {"TALVORA_OPERATOR_EMAIL=dana@example.com", "TALVORA_OPERATOR_PASSWORD=Takeover-1"});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(call("POST", "/user/login", {{"email", "dana@example.com"}, {"password", "Secret123"}}).status, 200);
}

}  // namespace
}  // namespace talvora::test
