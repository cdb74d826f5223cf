/*
 * Plays Google's sign-in, token, Drive list and Sheets endpoints for tests. A sign-in yields a
 * one-time code, token() trades it for an access and a refresh token, and api() serves the stored
 * spreadsheets to calls that carry a known access token. Tests fill in the spreadsheets and
 * arrange faults such as expired tokens, quota refusals, broken JSON or a denied sign-in. The
 * setters and the request handlers share this state under mutex_, so a test can change it while
 * requests are being served.
 */
#include "fake_google.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace talvora::test {

namespace {

using nlohmann::json;

// The error form of the data endpoints: an object under "error", with the HTTP status repeated
// inside as code. The token endpoints use the flat form of oauth_error instead, so a client has to
// read both.
StubReply api_error(int code, const std::string& status, const std::string& message) {
    return StubReply::json(json{{"error", {{"code", code}, {"message", message}, {"status", status}}}}.dump(), code);
}

StubReply oauth_error(int code, const std::string& error, const std::string& description) {
    return StubReply::json(json{{"error", error}, {"error_description", description}}.dump(), code);
}

// Splits a form body at '&' and decodes names and values. "a=1&b" gives a = "1" and b = "", empty
// pieces are skipped, and a repeated name keeps its last value.
std::map<std::string, std::string> form_fields(const std::string& body) {
    std::map<std::string, std::string> out;
    std::size_t at = 0;
    // The last piece sets amp to the body's size, so at becomes size + 1 and the loop ends. An
    // empty body makes one round and yields nothing.
    while (at <= body.size()) {
        auto amp = body.find('&', at);
        if (amp == std::string::npos) amp = body.size();
        const std::string pair = body.substr(at, amp - at);
        const auto eq = pair.find('=');
        if (!pair.empty())
            out[url_decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : url_decode(pair.substr(eq + 1));
        at = amp + 1;
    }
    return out;
}

// Percent-decoding of a path segment ('+' stays '+').
std::string path_decode(const std::string& text) {
    std::string plus_kept;
    // A plain '+' becomes %2B first, which decodes to '+' again, so url_decode has no chance to
    // treat it as a form-encoded space.
    for (char c : text) plus_kept += c == '+' ? std::string("%2B") : std::string(1, c);
    return url_decode(plus_kept);
}

// The redirect address may already have a query of its own, and then the new fields are joined
// with '&' and not a second '?'.
std::string with_query(const std::string& url, const std::string& query) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

std::string encode(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned char, so bytes above 127 are valid for isalnum and give two hex digits from
    // 0 to 15. The '/' in a code, byte 0x2F, becomes %2F.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// The stub's handler holds a pointer to this object, so the object must not move or go away while
// the stub is serving.
FakeGoogle::FakeGoogle(std::string client_id, std::string client_secret)
    : client_id_(std::move(client_id)),
      client_secret_(std::move(client_secret)),
      stub_([this](const StubRequest& r) { return handle(r); }) {}

void FakeGoogle::add_spreadsheet(const std::string& id, const std::string& name,
                                 const std::vector<std::pair<std::string, Grid>>& tabs) {
    std::lock_guard lock(mutex_);
    // order_ fixes the sequence of the file list. Adding a known id again replaces its name and
    // tabs but keeps its place, so it is not listed twice.
    if (!names_.count(id)) order_.push_back(id);
    names_[id] = name;
    tabs_[id] = tabs;
}

// Replaces the rows of the tab with this title, or appends a new tab. Call add_spreadsheet for the
// id first: api() looks ids up in names_, which is not touched here, and answers 404 for others.
void FakeGoogle::set_tab(const std::string& id, const std::string& tab, const Grid& grid) {
    std::lock_guard lock(mutex_);
    for (auto& [title, rows] : tabs_[id])
        if (title == tab) {
            rows = grid;
            return;
        }
    tabs_[id].emplace_back(tab, grid);
}

void FakeGoogle::set_page_size(int files) {
    std::lock_guard lock(mutex_);
    // At least one file per page. With 0 a page would hold nothing and its next token would point
    // at the same start, so a client would page for ever.
    page_size_ = std::max(1, files);
}

// Refresh tokens stay valid, so a client sees 401 on its next data call and can get a new access
// token without another sign-in.
void FakeGoogle::expire_access_tokens() {
    std::lock_guard lock(mutex_);
    access_.clear();
}

// Access tokens already given out keep working. To make a client fail at once, call
// expire_access_tokens as well.
void FakeGoogle::revoke_refresh_tokens() {
    std::lock_guard lock(mutex_);
    refresh_.clear();
}

// The next count data calls that carry a valid token get 429 with seconds as Retry-After. The
// sign-in and token endpoints are not affected.
void FakeGoogle::busy(int count, int seconds) {
    std::lock_guard lock(mutex_);
    busy_ = count;
    busy_seconds_ = seconds;
}

void FakeGoogle::malformed(int count) {
    std::lock_guard lock(mutex_);
    malformed_ = count;
}

// Holds for one sign-in; handle() clears the flag when it uses it.
void FakeGoogle::deny_next_sign_in() {
    std::lock_guard lock(mutex_);
    deny_ = true;
}

// Counts the requests received, including refused ones, since token() counts before it checks
// anything. Revocations are found under the name "revoke".
int FakeGoogle::token_calls(const std::string& grant_type) const {
    std::lock_guard lock(mutex_);
    auto it = token_calls_.find(grant_type);
    return it == token_calls_.end() ? 0 : it->second;
}

// Takes no lock but changes serial_, so the caller must hold mutex_. The serial makes each value
// of one object different, and the digits from the object's address make it unlikely that two
// fakes issue the same one.
std::string FakeGoogle::issue(const std::string& prefix) { return prefix + std::to_string(++serial_) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000); }

// Locks mutex_ inside its own branches and not at the top, because token() and api() lock it
// themselves and would otherwise take it twice in one thread.
StubReply FakeGoogle::handle(const StubRequest& r) {
    if (r.method == "GET" && r.path == "/o/oauth2/v2/auth") {
        std::lock_guard lock(mutex_);
        const auto q = [&](const char* k) { auto it = r.query.find(k); return it == r.query.end() ? std::string() : it->second; };
        const std::string redirect = q("redirect_uri");
        // An unknown client or a missing redirect gets an error page and no redirect. The check
        // comes before deny_ is read, so such a request does not use up a planned denial.
        if (q("client_id") != client_id_ || redirect.empty())
            return StubReply{400, "Error 400: invalid_request", {}, "text/html"};
        std::string back;
        if (deny_) {
            deny_ = false;
            back = with_query(redirect, "error=access_denied&state=" + encode(q("state")));
        } else {
            const std::string code = issue("4/code-");
            // The code is stored with its redirect address, because token() accepts it just
            // together with the same one.
            codes_[code] = redirect;
            back = with_query(redirect, "code=" + encode(code) + "&scope=" + encode(q("scope")) + "&state=" + encode(q("state")));
        }
        StubReply reply{302, "", {{"Location", back}}, "text/html"};
        return reply;
    }
    if (r.method == "POST" && r.path == "/token") return token(r);
    if (r.method == "POST" && r.path == "/revoke") {
        auto f = form_fields(r.body);
        std::lock_guard lock(mutex_);
        ++token_calls_["revoke"];
        // A refresh token is tried first, and access_ is searched just when none matched. Revoking
        // a refresh token therefore leaves the access tokens in place. A missing token field reads
        // as an empty string and is refused.
        if (!refresh_.erase(f["token"]) && !access_.erase(f["token"])) return oauth_error(400, "invalid_token", "Bad Request");
        return StubReply::json("{}");
    }
    return api(r);
}

StubReply FakeGoogle::token(const StubRequest& r) {
    auto f = form_fields(r.body);
    std::lock_guard lock(mutex_);
    ++token_calls_[f["grant_type"]];
    if (f["client_id"] != client_id_ || f["client_secret"] != client_secret_)
        return oauth_error(401, "invalid_client", "The OAuth client was not found.");
    if (f["grant_type"] == "authorization_code") {
        auto it = codes_.find(f["code"]);
        // A wrong redirect address is refused before the erase below, so the code can still be
        // used with the right one. After a successful exchange it is gone, and a second try gets
        // invalid_grant.
        if (it == codes_.end() || it->second != f["redirect_uri"])
            return oauth_error(400, "invalid_grant", "Malformed auth code.");
        codes_.erase(it);
        const std::string access = issue("ya29.fake-"), refresh = issue("1//fake-refresh-");
        access_.insert(access);
        refresh_.insert(refresh);
        return StubReply::json(json{{"access_token", access},
                                    {"expires_in", 3599},
                                    {"refresh_token", refresh},
                                    {"scope", "openid email https://www.googleapis.com/auth/spreadsheets.readonly"},
                                    {"token_type", "Bearer"},
                                    {"id_token", "eyJ.fake.jwt"}}
                                   .dump());
    }
    if (f["grant_type"] == "refresh_token") {
        // The refresh token is not used up, and the answer holds no new one, so the client must
        // keep the one it has.
        if (!refresh_.count(f["refresh_token"])) return oauth_error(400, "invalid_grant", "Token has been expired or revoked.");
        const std::string access = issue("ya29.fake-");
        access_.insert(access);
        return StubReply::json(json{{"access_token", access},
                                    {"expires_in", 3599},
                                    {"scope", "openid email https://www.googleapis.com/auth/spreadsheets.readonly"},
                                    {"token_type", "Bearer"}}
                                   .dump());
    }
    return oauth_error(400, "unsupported_grant_type", "Invalid grant_type: " + f["grant_type"]);
}

// The token is checked before the planned faults, so a call refused with 401 does not use up busy_
// or malformed_. If both are set, the 429 answers come first and the broken ones after them.
StubReply FakeGoogle::api(const StubRequest& r) {
    std::lock_guard lock(mutex_);
    const std::string auth = r.header("authorization");
    const std::string bearer = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
    if (bearer.empty() || !access_.count(bearer))
        return api_error(401, "UNAUTHENTICATED",
                         "Request had invalid authentication credentials. Expected OAuth 2 access token, login cookie "
                         "or other valid authentication credential.");
    if (busy_ > 0) {
        --busy_;
        StubReply reply = api_error(429, "RESOURCE_EXHAUSTED", "Quota exceeded for quota metric 'Read requests'.");
        reply.headers.emplace_back("Retry-After", std::to_string(busy_seconds_));
        return reply;
    }
    if (malformed_ > 0) {
        --malformed_;
        // Status 200 with JSON that breaks off inside a string, so the client notices the fault
        // when it parses the body and not from the status.
        return StubReply::json("{\"files\": [{\"id\": \"cut", 200);
    }
    if (r.method != "GET") return api_error(405, "METHOD_NOT_ALLOWED", "Method not allowed");
    if (r.path == "/oauth2/v3/userinfo")
        return StubReply::json(json{{"sub", "1067"}, {"email", email}, {"email_verified", true}}.dump());
    if (r.path == "/drive/v3/files") {
        int size = page_size_;
        // The request can make a page smaller but not larger than page_size_. With page_size_ 2, a
        // pageSize of 1000 still gives two files, so tests can force paging.
        if (auto it = r.query.find("pageSize"); it != r.query.end()) size = std::min(size, std::max(1, std::stoi(it->second)));
        std::size_t start = 0;
        if (auto it = r.query.find("pageToken"); it != r.query.end()) {
            if (it->second.rfind("page-", 0) != 0) return api_error(400, "INVALID_ARGUMENT", "Invalid Value");
            start = std::stoul(it->second.substr(5));
        }
        json files = json::array();
        for (std::size_t i = start; i < order_.size() && i < start + static_cast<std::size_t>(size); ++i)
            files.push_back({{"id", order_[i]}, {"name", names_[order_[i]]}});
        json body{{"kind", "drive#fileList"}, {"incompleteSearch", false}, {"files", files}};
        // The token carries the index of the next file. Five files in pages of two give page-2 and
        // page-4; from 4 the sum is 6, past the end, so the last page has no token.
        if (start + static_cast<std::size_t>(size) < order_.size())
            body["nextPageToken"] = "page-" + std::to_string(start + static_cast<std::size_t>(size));
        return StubReply::json(body.dump());
    }
    const std::string prefix = "/v4/spreadsheets/";
    if (r.path.rfind(prefix, 0) == 0) {
        std::string rest = r.path.substr(prefix.size());
        const auto slash = rest.find('/');
        // Split at the slash first and decoded afterwards, so an encoded slash inside the id does
        // not cut it short. Without a slash, the whole rest is the id.
        const std::string id = path_decode(rest.substr(0, slash));
        if (!names_.count(id)) return api_error(404, "NOT_FOUND", "Requested entity was not found.");
        const auto& tabs = tabs_[id];
        if (slash == std::string::npos) {
            json sheets = json::array();
            // The first tab has sheetId 0 and the later ones 1001, 1002 and so on, so a client
            // that takes the index for the id is found out.
            for (std::size_t i = 0; i < tabs.size(); ++i)
                sheets.push_back({{"properties", {{"sheetId", i == 0 ? 0 : static_cast<std::int64_t>(1000 + i)},
                                                  {"title", tabs[i].first},
                                                  {"index", i},
                                                  {"sheetType", "GRID"}}}});
            return StubReply::json(json{{"spreadsheetId", id}, {"properties", {{"title", names_[id]}}}, {"sheets", sheets}}.dump());
        }
        rest = rest.substr(slash + 1);
        if (rest.rfind("values/", 0) != 0) return api_error(404, "NOT_FOUND", "Not found");
        const std::string range = path_decode(rest.substr(7));
        std::string tab;
        std::string cells = range;
        // The last '!' separates tab and cells, since a title may contain one itself. Without any,
        // tab stays empty and the first tab is used.
        if (const auto bang = range.rfind('!'); bang != std::string::npos) {
            tab = range.substr(0, bang);
            cells = range.substr(bang + 1);
            if (tab.size() >= 2 && tab.front() == '\'' && tab.back() == '\'') {
                std::string plain;
                // Strips the outer quotes and turns a doubled quote into one, so 'It''s' becomes
                // It's. The test of i + 2 keeps the closing quote from being taken as the second
                // half of a pair.
                for (std::size_t i = 1; i + 1 < tab.size(); ++i) {
                    plain += tab[i];
                    if (tab[i] == '\'' && i + 2 < tab.size() && tab[i + 1] == '\'') ++i;
                }
                tab = plain;
            }
        }
        const std::pair<std::string, Grid>* chosen = nullptr;
        if (tab.empty() && !tabs.empty()) chosen = &tabs.front();
        for (const auto& t : tabs)
            if (!tab.empty() && t.first == tab) chosen = &t;
        if (!chosen) return api_error(400, "INVALID_ARGUMENT", "Unable to parse range: " + range);
        std::size_t limit = chosen->second.size();
        // Just the row number after the colon is used: A1:Z500 gives at most 500 rows, and A:Z has
        // no digits and gives all. The start of the range is ignored, so rows are returned from
        // the first one on.
        if (const auto colon = cells.find(':'); colon != std::string::npos) {
            std::string digits;
            for (char c : cells.substr(colon + 1))
                if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
            if (!digits.empty()) limit = std::min<std::size_t>(limit, std::stoul(digits));
        }
        json values = json::array();
        for (std::size_t i = 0; i < limit; ++i) {
            // A copy, so trimming and cutting the row do not change the stored grid.
            auto row = chosen->second[i];
            while (!row.empty() && row.back().empty()) row.pop_back();  // Google leaves trailing blanks out
            if (row.size() > 26) row.resize(26);
            // A blank row between others stays as an empty array, which keeps the rows below it at
            // their positions; blank rows at the end are dropped after the loop.
            values.push_back(row);
        }
        while (!values.empty() && values.back().empty()) values.erase(values.end() - 1);
        json body{{"range", "'" + chosen->first + "'!" + cells}, {"majorDimension", "ROWS"}};
        // A range with no content has no values member at all, not an empty array, so clients must
        // cope with its absence.
        if (!values.empty()) body["values"] = values;
        return StubReply::json(body.dump());
    }
    return api_error(404, "NOT_FOUND", "Not found");
}

}  // namespace talvora::test
