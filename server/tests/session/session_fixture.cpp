// The session API test fixture (see session_fixture.hpp).
#include "session_fixture.hpp"

#include <algorithm>
#include <fstream>
#include <regex>
#include <vector>

namespace talvora::test {

namespace {

std::string read_all(const std::filesystem::path& path) {
    // Binary mode keeps CR LF pairs as they are on every platform; the header and soft break
    // matching in mails depends on them. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The outbox messages to `email`, oldest first, with soft line breaks undone.
std::vector<std::string> mails(const std::filesystem::path& outbox, const std::string& email) {
    std::vector<std::filesystem::path> files;
    // Before the first mail the folder may not exist, and directory_iterator would throw on it;
    // the result is then an empty list.
    if (std::filesystem::exists(outbox))
        for (const auto& entry : std::filesystem::directory_iterator(outbox))
            if (entry.path().extension() == ".eml") files.push_back(entry.path());
    // Directory order is unspecified. Sorting by path gives oldest first only as long as file
    // names sort by age.
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& f : files) {
        std::string text = read_all(f);
        // The To header must match as a whole line, either after a line break or at the very start
        // of the file, so an address that merely ends in this one is not taken for it.
        if (text.find("\r\nTo: " + email + "\r\n") == std::string::npos && text.rfind("To: " + email + "\r\n", 0) != 0)
            continue;
        std::string joined;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Skips all three characters, two here and one by the loop, so "12=\r\n34" becomes
            // "1234" and a code split across lines can still be found.
            if (text.compare(i, 3, "=\r\n") == 0) {
                i += 2;
                continue;
            }
            joined += text[i];
        }
        out.push_back(std::move(joined));
    }
    return out;
}

}  // namespace

void SessionApi::SetUp() {
    database_ = std::make_unique<TestDatabase>();
    // GTEST_SKIP returns from SetUp, so server_ stays null in a skipped test.
    if (database_->skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
    server_ = std::make_unique<ServerProcess>(*database_);
}

void SessionApi::TearDown() {
    // The server runs on the database, so it has to go first.
    server_.reset();
    database_.reset();
}

void SessionApi::restart_server(std::vector<std::string> args) {
    // Stops the old process before the new one starts; the assignment alone would start the new
    // one while the old still ran.
    server_.reset();
    server_ = std::make_unique<ServerProcess>(*database_, std::move(args));
}

HttpResponse SessionApi::call(const std::string& method, const std::string& path, const Json& body,
                              const std::string& token) {
    Headers headers = {"Content-Type: application/json"};
    if (!token.empty()) headers.push_back(bearer(token));
    // A null body is sent as no body at all, while an empty JSON object is sent as "{}".
    return request(method, server_->url("/api/v1" + path), body.is_null() ? std::string() : body.dump(), headers);
}

Json SessionApi::signup_body(const std::string& email, const std::string& password) {
    return {{"businessName", "Corner Shop"}, {"ownerName", "Dana Owner"},  {"email", email},
            {"phone", "+1 555 010 2000"},    {"password", password},       {"businessType", "Retail Shop"},
            {"additionalBusinessTypeIds", Json::array()},                  {"country", "United States"}};
}

std::string SessionApi::latest_code(const std::string& email) const {
    const auto all = mails(database_->dir() / "outbox", email);
    // Only the newest mail is searched: if it holds no code the result is empty, even when an
    // older mail has one.
    if (all.empty()) return {};
    static const std::regex code("code is ([0-9]{6})");
    std::smatch m;
    return std::regex_search(all.back(), m, code) ? m[1].str() : std::string();
}

int SessionApi::mails_to(const std::string& email) const {
    return static_cast<int>(mails(database_->dir() / "outbox", email).size());
}

Owner SessionApi::sign_up(const std::string& email, const std::string& password, const Json& overrides) {
    Json body = signup_body(email, password);
    // Overrides replace fields of the default body. Email and password belong in the arguments,
    // because the verify call and the returned Owner use those.
    body.update(overrides);
    auto registered = call("POST", "/user/register", body);
    // EXPECT is used because ASSERT macros need a function that returns void.
    EXPECT_EQ(registered.status, 201) << registered.body;
    auto verified = call("POST", "/user/verify-otp", {{"email", email}, {"otp", latest_code(email)}, {"flow", "signup"}});
    EXPECT_EQ(verified.status, 200) << verified.body;
    const Json answer = verified.json();
    return Owner{email, password, answer["data"].value("accessToken", ""), answer["data"]["user"]};
}

}  // namespace talvora::test
