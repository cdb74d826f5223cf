// `talvora-server --create-operator`: refuses to run without its settings,
// creates the platform operator, and sets a new password when run again.

#include "session_fixture.hpp"

namespace talvora::test {
namespace {

// Runs the server binary with --create-operator on the test's database; the
// environment is this process's without TALVORA_OPERATOR_*, plus `settings`.
CommandRun create_operator(const TestDatabase& database, const std::vector<std::string>& settings) {
    // Variables with the given prefix are removed first because a TALVORA_OPERATOR_* value in the
    // developer's own shell would otherwise fill in a setting that a test leaves out on purpose.
    return run_command({TALVORA_SERVER_BIN, "--create-operator", "--data-dir", database.dir().string(), "--database",
                        database.location(), "--log-level", "warn"},
                       "TALVORA_OPERATOR_", settings);
}

using OperatorCommand = SessionApi;

// Exit code 2 stands for bad settings. Valid settings that cannot be applied end with 1, as the
// last part of the next test shows.
TEST_F(OperatorCommand, MissingOrInvalidSettingsExitWithTwo) {
    // The rows are no settings, each of the two required ones alone, a password that is too short,
    // and an address that is not an e-mail.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"TALVORA_OPERATOR_EMAIL=ops@example.com"},
        {"TALVORA_OPERATOR_PASSWORD=Long-enough-1"},
        {"TALVORA_OPERATOR_EMAIL=ops@example.com", "TALVORA_OPERATOR_PASSWORD=short"},
        {"TALVORA_OPERATOR_EMAIL=not-an-address", "TALVORA_OPERATOR_PASSWORD=Long-enough-1"},
    };
    for (const auto& settings : cases) {
        const CommandRun run = create_operator(database(), settings);
        EXPECT_EQ(run.exit_code, 2) << run.out;
        // The output has to mention the variables, so that whoever runs the command can see what
        // to set.
        EXPECT_NE(run.out.find("TALVORA_OPERATOR_"), std::string::npos) << run.out;
    }
    // One look after all the runs is enough: a user created by any of them would still be in the
    // table.
    EXPECT_TRUE(db().query("SELECT id FROM users").empty());
}

// The command runs twice for one address and then for an address that belongs to a business. The
// first run must create the account, the second must update it, and the third must leave it alone.
TEST_F(OperatorCommand, CreatesTheOperatorAndResetsItsPassword) {
    // The address is given in mixed case, but the output and the login below use lower case, so it
    // must be normalized before it is stored.
    CommandRun run = create_operator(database(), {"TALVORA_OPERATOR_EMAIL=Ops@Example.com",
                                           "TALVORA_OPERATOR_PASSWORD=First-pass-1", "TALVORA_OPERATOR_NAME=Olga Ops"});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(run.out.find("operator ops@example.com ready"), std::string::npos) << run.out;
    // Command output often ends up in logs, so the password must not appear in it.
    EXPECT_EQ(run.out.find("First-pass-1"), std::string::npos);

    auto login = call("POST", "/user/login", {{"email", "ops@example.com"}, {"password", "First-pass-1"}});
    ASSERT_EQ(login.status, 200) << login.body;
    const Json user = login.json()["data"]["user"];
    EXPECT_EQ(user["role"], "super-admin");
    EXPECT_EQ(user["name"], "Olga Ops");
    // An operator belongs to no business, and the answer says so with null.
    EXPECT_TRUE(user["businessId"].is_null());
    // Kept until after the second run, to show that a new password also ends sessions opened with
    // the old one.
    const std::string old_token = login.json()["data"]["accessToken"];

    // No name is given this time, and the login below expects the earlier one to be kept.
    run = create_operator(database(), {"TALVORA_OPERATOR_EMAIL=ops@example.com", "TALVORA_OPERATOR_PASSWORD=Second-pass-2"});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // Still a single row, so the second run changed the existing account instead of adding
    // another.
    EXPECT_EQ(db().query("SELECT id FROM users").size(), 1u);
    EXPECT_EQ(call("POST", "/user/login", {{"email", "ops@example.com"}, {"password", "First-pass-1"}}).status, 400);
    auto again = call("POST", "/user/login", {{"email", "ops@example.com"}, {"password", "Second-pass-2"}});
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json()["data"]["user"]["name"], "Olga Ops");
    EXPECT_EQ(call("GET", "/user/profile", nullptr, old_token).status, 401);

    // A business account's e-mail is not turned into an operator.
    sign_up("dana@example.com");
    run = create_operator(database(), {"TALVORA_OPERATOR_EMAIL=dana@example.com", "TALVORA_OPERATOR_PASSWORD=Takeover-1"});
    EXPECT_EQ(run.exit_code, 1) << run.out;
    // The owner's password from sign-up still works, so the refused run did not replace it with
    // the one from its settings.
    EXPECT_EQ(call("POST", "/user/login", {{"email", "dana@example.com"}, {"password", "Secret123"}}).status, 200);
}

}  // namespace
}  // namespace talvora::test
