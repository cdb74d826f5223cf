// A local stand-in for Google's OAuth 2.0 endpoints, the Drive file list and
// the Sheets API (spreadsheets.get, spreadsheets.values.get), following their
// documented request and answer shapes: the sign-in page grants at once and
// sends the browser back with a code; the token endpoint takes the code or a
// refresh token with the client's id and secret; the APIs take a bearer
// access token and answer 401 once it expires. Tests can expire tokens,
// make the next answers 429 with a Retry-After, or malformed.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "stub_server.hpp"

namespace talvora::test {

class FakeGoogle {
public:
    using Grid = std::vector<std::vector<std::string>>;

    FakeGoogle(std::string client_id = "fake-client-id", std::string client_secret = "fake-client-secret");

    std::string base_url() const { return stub_.base_url(); }
    const StubServer& stub() const { return stub_; }

    // A spreadsheet with its tabs in order.
    void add_spreadsheet(const std::string& id, const std::string& name,
                         const std::vector<std::pair<std::string, Grid>>& tabs);
    void set_tab(const std::string& id, const std::string& tab, const Grid& grid);
    // Files per page of the Drive listing (at most; the caller's pageSize may be smaller).
    void set_page_size(int files);
    // Every access token issued so far is refused from now on.
    void expire_access_tokens();
    // Every refresh token issued so far is refused from now on.
    void revoke_refresh_tokens();
    // The next `count` API answers are 429 with Retry-After `seconds`.
    void busy(int count, int seconds);
    // The next `count` API answers are cut-off JSON.
    void malformed(int count);
    // The sign-in page refuses (error=access_denied) the next time.
    void deny_next_sign_in();
    // Calls of the token endpoint by grant type, and "revoke" for revocations.
    int token_calls(const std::string& grant_type) const;
    // The e-mail address the accounts read as.
    std::string email = "sheets.owner@example.com";

private:
    StubReply handle(const StubRequest& request);
    StubReply token(const StubRequest& request);
    StubReply api(const StubRequest& request);
    std::string issue(const std::string& prefix);

    std::string client_id_, client_secret_;
    mutable std::mutex mutex_;
    std::vector<std::string> order_;  // spreadsheet ids in listing order
    std::map<std::string, std::string> names_;
    std::map<std::string, std::vector<std::pair<std::string, Grid>>> tabs_;
    std::map<std::string, std::string> codes_;  // code -> redirect_uri, unused
    std::set<std::string> access_, refresh_;
    std::map<std::string, int> token_calls_;
    int page_size_ = 100;
    int busy_ = 0, busy_seconds_ = 1, malformed_ = 0;
    bool deny_ = false;
    std::uint64_t serial_ = 0;
    StubServer stub_;  // last: it serves with everything above in place
};

}  // namespace talvora::test
