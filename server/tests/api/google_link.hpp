// Links a business's Google account against the local Google stand-in, as a
// browser would: the service's sign-in address, the stand-in's consent
// (granted at once) and the service's callback. Returns the address the
// service sends the browser back to; `callback` receives the callback
// address that was used.
#pragma once

#include <string>

#include "fake_google.hpp"
#include "harness.hpp"

namespace talvora::test {

// The service's command-line settings that point its connector at `google`.
inline std::vector<std::string> google_settings(const FakeGoogle& google, const std::string& secret = "fake-client-secret") {
    const std::string base = google.base_url();
    return {"--sheets-client-id", "fake-client-id", "--sheets-client-secret", secret, "--sheets-auth-url",
            base + "/o/oauth2/v2/auth", "--sheets-token-url", base + "/token", "--sheets-api-url", base,
            "--sheets-drive-url", base, "--no-scheduled-jobs"};
}

inline std::string link_google_account(const ServerProcess& server, const FakeGoogle& google, const std::string& token,
                                       const std::string& return_to, const std::string& origin = {},
                                       std::string* callback = nullptr) {
    Headers headers = {bearer(token)};
    if (!origin.empty()) headers.push_back("Origin: " + origin);
    std::string encoded;
    for (char c : return_to) encoded += c == '/' ? std::string("%2F") : std::string(1, c);
    auto start = request("GET", server.url("/api/v1/admin/google-sheets/auth-url?returnTo=" + encoded), "", headers);
    EXPECT_EQ(start.status, 200) << start.body;
    const std::string url = start.json()["data"].value("url", "");
    EXPECT_EQ(url.rfind(google.base_url() + "/o/oauth2/v2/auth?", 0), 0u) << url;
    auto consent = request("GET", url);
    EXPECT_EQ(consent.status, 302) << consent.body;
    const std::string back_to_service = consent.header("Location").value_or("");
    EXPECT_EQ(back_to_service.rfind(server.url("/api/v1/google-sheets/callback?"), 0), 0u) << back_to_service;
    if (callback) *callback = back_to_service;
    auto back = request("GET", back_to_service);
    EXPECT_EQ(back.status, 302) << back.body;
    return back.header("Location").value_or("");
}

}  // namespace talvora::test
