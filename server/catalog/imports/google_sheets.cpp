// The Google Sheets adapter of the spreadsheet connector: OAuth 2.0 with the
// authorization-code flow (offline access, so a refresh token comes back),
// the Drive file list for the account's spreadsheets (paged by pageToken),
// spreadsheets.get for the tabs and spreadsheets.values.get for the cells.
// A 429 or 503 is retried after its Retry-After; a 401 is reported as an
// expired token for the caller to refresh; every other fault becomes a
// SheetFailure whose message never carries a token or the client secret.
#include <chrono>
#include <ctime>

#include "catalog/imports/sheet_connector.hpp"
#include "core/app/outbound.hpp"

namespace talvora::catalog::imports {

namespace {

namespace out = app::outbound;
using nlohmann::json;

// Set by send() on API and token calls alike; revoke() uses its own shorter limit.
constexpr auto kTimeout = std::chrono::seconds(15);
// 16 shifted left by 20 bits is 16,777,216 bytes, or 16 MiB.
constexpr std::size_t kMaxAnswer = 16u << 20;
constexpr int kAttempts = 3;
constexpr auto kLongestWait = std::chrono::seconds(20);
// The email scope serves account_email, the spreadsheets scope tabs and values, and the Drive
// metadata scope the file list. An account linked under an older set must consent again before a
// newly added scope works.
constexpr const char* kScopes =
    "openid email https://www.googleapis.com/auth/spreadsheets.readonly "
    "https://www.googleapis.com/auth/drive.metadata.readonly";

std::int64_t now_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The message of a Google error answer: {"error": {"message": ...}} from the
// APIs, {"error": "...", "error_description": "..."} from the token endpoint.
std::string error_text(const out::Response& answer) {
    // With exceptions off, a body that is not JSON yields a discarded value, which is no object,
    // so an HTML error page with status 502 ends as "HTTP 502".
    auto body = json::parse(answer.body, nullptr, false);
    if (body.is_object()) {
        // The conditional yields a temporary copy, and binding it to a const reference keeps it
        // alive to the end of the block.
        const auto& e = body.contains("error") ? body["error"] : json();
        if (e.is_object() && e.contains("message") && e["message"].is_string()) return e["message"].get<std::string>();
        if (e.is_string()) {
            std::string text = e.get<std::string>();
            // Joins code and description, as in "invalid_grant: Bad Request".
            if (body.contains("error_description") && body["error_description"].is_string())
                text += ": " + body["error_description"].get<std::string>();
            return text;
        }
    }
    return "HTTP " + std::to_string(answer.status);
}

// Holds only settings and the redirect address. Access and refresh tokens are passed in or
// returned on each call, so storing them and noticing their expiry is the caller's work.
class GoogleSheets final : public SheetConnector {
public:
    GoogleSheets(app::Config::Sheets settings, std::string redirect)
        : s_(std::move(settings)), redirect_(std::move(redirect)) {}

    std::string authorization_url(const std::string& state) const override {
        // The configured address may already carry a query, in which case the parameters are
        // appended with "&".
        const char* join = s_.auth_url.find('?') == std::string::npos ? "?" : "&";
        // Google issues a refresh token for offline access when the user consents, so forcing the
        // consent prompt brings one back even when the account was linked before. The state value
        // returns unchanged with the callback.
        return s_.auth_url + join +
               out::form({{"client_id", s_.client_id},
                          {"redirect_uri", redirect_},
                          {"response_type", "code"},
                          {"scope", kScopes},
                          {"access_type", "offline"},
                          {"include_granted_scopes", "true"},
                          {"prompt", "consent"},
                          {"state", state}});
    }

    // Google requires the redirect_uri here to equal the one sent in authorization_url, so both
    // use redirect_.
    SheetTokens exchange_code(const std::string& code) override {
        return token_call({{"grant_type", "authorization_code"}, {"code", code}, {"redirect_uri", redirect_}});
    }

    // A refresh answer often carries no new refresh token; tokens.refresh_token then stays at its
    // default and the caller must keep the old one.
    SheetTokens refresh(const std::string& refresh_token) override {
        return token_call({{"grant_type", "refresh_token"}, {"refresh_token", refresh_token}});
    }

    // The revocation endpoint sits beside the token endpoint.
    bool revoke(const std::string& token) override {
        // Only the ending is swapped: a token address ending in "/token" becomes the same address
        // ending in "/revoke". With any other ending nothing is sent and the result is false.
        std::string url = s_.token_url;
        const std::string tail = "/token";
        // The length test must come first, because the unsigned subtraction would wrap around on a
        // shorter address.
        if (url.size() < tail.size() || url.compare(url.size() - tail.size(), tail.size(), tail) != 0) return false;
        url.replace(url.size() - tail.size(), tail.size(), "/revoke");
        out::Request request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = out::form({{"token", token}});
        // Revoking is a single short attempt without retries, and a network fault is reported as
        // false instead of a SheetFailure.
        request.timeout = std::chrono::seconds(5);
        try {
            return out::send(request).ok();
        } catch (const out::Error&) {
            return false;
        }
    }

    // A reply without an email gives nullopt, while a refused token or a failed request still
    // throws from api_get.
    std::optional<std::string> account_email(const std::string& access_token) override {
        const json body = api_get(s_.drive_url + "/oauth2/v3/userinfo", access_token);
        if (body.is_object() && body.contains("email") && body["email"].is_string()) return body["email"].get<std::string>();
        return std::nullopt;
    }

    std::vector<SpreadsheetInfo> spreadsheets(const std::string& access_token) override {
        std::vector<SpreadsheetInfo> list;
        std::string page;
        // The fixed bound also ends the loop if the service keeps sending page tokens; what was
        // gathered by then is returned.
        for (int pages = 0; pages < 50; ++pages) {  // 50 pages of 200: more than any account lists
            std::vector<std::pair<std::string, std::string>> query = {
                {"q", "mimeType='application/vnd.google-apps.spreadsheet' and trashed=false"},
                {"fields", "nextPageToken,files(id,name)"},
                {"orderBy", "modifiedTime desc"},
                {"pageSize", "200"}};
            // The first request must go without a pageToken; later ones carry the token of the
            // page before.
            if (!page.empty()) query.emplace_back("pageToken", page);
            const json body = api_get(s_.drive_url + "/drive/v3/files?" + out::form(query), access_token);
            // A missing "files" counts as an empty page, but one of the wrong type is refused.
            if (!body.is_object() || (body.contains("files") && !body["files"].is_array()))
                throw SheetFailure("Google Drive sent a malformed file list");
            for (const auto& file : body.value("files", json::array())) {
                // A file without an id could not be opened later, so it is skipped; one without a
                // name is kept with an empty name.
                if (!file.is_object() || !file.contains("id") || !file["id"].is_string()) continue;
                list.push_back({file["id"].get<std::string>(),
                                file.contains("name") && file["name"].is_string() ? file["name"].get<std::string>() : ""});
            }
            if (!body.contains("nextPageToken") || !body["nextPageToken"].is_string() ||
                body["nextPageToken"].get<std::string>().empty())
                break;
            page = body["nextPageToken"].get<std::string>();
        }
        return list;
    }

    std::vector<TabInfo> tabs(const std::string& access_token, const std::string& spreadsheet_id) override {
        // The fields mask limits the answer to titles and ids, so no cell data is downloaded just
        // to list tabs.
        const json body = api_get(s_.api_url + "/v4/spreadsheets/" + out::encode(spreadsheet_id) + "?" +
                                      out::form({{"fields", "properties.title,sheets.properties(sheetId,title,index)"}}),
                                  access_token);
        if (!body.is_object() || (body.contains("sheets") && !body["sheets"].is_array()))
            throw SheetFailure("Google Sheets sent a malformed spreadsheet");
        std::vector<TabInfo> list;
        for (const auto& sheet : body.value("sheets", json::array())) {
            // value() throws on anything but an object, hence the type check before it.
            const json props = sheet.is_object() ? sheet.value("properties", json::object()) : json::object();
            if (!props.is_object() || !props.contains("title") || !props["title"].is_string()) continue;
            // A missing or non-integer sheetId is reported as "0"; the tab is still usable, since
            // values() addresses it by title.
            const json id = props.value("sheetId", json(0));
            list.push_back({id.is_number_integer() ? std::to_string(id.get<std::int64_t>()) : std::string("0"),
                            props["title"].get<std::string>()});
        }
        return list;
    }

    // Reads columns A to Z only, so at most 26 cells of a row arrive and anything further right is
    // not requested.
    SheetGrid values(const std::string& access_token, const std::string& spreadsheet_id, const std::string& tab,
                     std::size_t max_rows) override {
        // With max_rows 500 and the tab Bob's, the range becomes 'Bob''s'!A1:Z500: the title is
        // quoted and its own quotes are doubled, as A1 notation demands. An empty tab leaves
        // A1:Z500, which Google reads from the first visible sheet.
        std::string range = "A1:Z" + std::to_string(max_rows);
        if (!tab.empty()) {
            std::string quoted = "'";
            for (char c : tab) quoted += c == '\'' ? std::string("''") : std::string(1, c);
            range = quoted + "'!" + range;
        }
        // The range is part of the path, so its quotes, spaces and any slash in a tab title have
        // to be percent-encoded.
        const json body = api_get(s_.api_url + "/v4/spreadsheets/" + out::encode(spreadsheet_id) + "/values/" +
                                      out::encode(range) + "?" +
                                      out::form({{"majorDimension", "ROWS"}, {"valueRenderOption", "FORMATTED_VALUE"}}),
                                  access_token);
        if (!body.is_object() || (body.contains("values") && !body["values"].is_array()))
            throw SheetFailure("Google Sheets sent malformed cell values");
        SheetGrid grid;
        // Google leaves out trailing empty cells, so rows can differ in length and a reader must
        // check the size before indexing. A row that is not an array becomes an empty row, which
        // keeps later rows at their sheet position.
        for (const auto& row : body.value("values", json::array())) {
            std::vector<std::string> cells;
            if (row.is_array())
                for (const auto& cell : row) {
                    // Strings are taken as they are, because dump() would wrap them in quotes.
                    // Null becomes an empty cell, and other values become their JSON text, such as
                    // 12 or true.
                    if (cell.is_string()) cells.push_back(cell.get<std::string>());
                    else if (cell.is_null()) cells.emplace_back();
                    else cells.push_back(cell.dump());
                }
            grid.push_back(std::move(cells));
            if (grid.size() >= max_rows) break;
        }
        return grid;
    }

private:
    // Every call except revoke passes through here. A 429 or 503 left after the retries becomes a
    // SheetFailure; other statuses are returned, since their meaning differs between the APIs and
    // the token endpoint.
    out::Response send(out::Request request, const char* what) {
        request.timeout = kTimeout;
        request.max_answer = kMaxAnswer;
        try {
            auto answer = out::send_with_retry(request, kAttempts, kLongestWait);
            if (answer.status == 429 || answer.status == 503)
                throw SheetFailure(std::string("Google ") + what + " is busy: try again in a few minutes");
            return answer;
        } catch (const out::Error& e) {
            throw SheetFailure(std::string("Google ") + what + " could not be reached: " + e.what());
        }
    }

    // Drive, Sheets and userinfo requests all share this path, so their connection errors carry
    // the label "Sheets" too.
    json api_get(const std::string& url, const std::string& access_token) {
        out::Request request;
        request.url = url;
        request.headers = {{"Authorization", "Bearer " + access_token}, {"Accept", "application/json"}};
        const auto answer = send(std::move(request), "Sheets");
        // A separate type lets the caller tell an expired token, which a refresh can cure, from
        // faults where repeating the call would not help.
        if (answer.status == 401) throw SheetTokenExpired("the Google access token was refused");
        if (answer.status == 403) throw SheetFailure("Google refused access: " + error_text(answer));
        if (answer.status == 404) throw SheetFailure("Spreadsheet not found on Google: " + error_text(answer));
        if (!answer.ok()) throw SheetFailure("Google Sheets answered an error: " + error_text(answer));
        try {
            return answer.json();
        } catch (const out::Error&) {
            throw SheetFailure("Google Sheets sent a malformed reply (not JSON)");
        }
    }

    // Adds the client credentials that both grant types need. The fields are taken by value, so
    // each caller's list can be extended here.
    SheetTokens token_call(std::vector<std::pair<std::string, std::string>> fields) {
        fields.emplace_back("client_id", s_.client_id);
        fields.emplace_back("client_secret", s_.client_secret);
        out::Request request;
        request.method = "POST";
        request.url = s_.token_url;
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
        request.body = out::form(fields);
        const auto answer = send(std::move(request), "sign-in");
        // Parsed before the status is checked, because error answers carry their code in JSON as
        // well. A body that does not parse leaves the code empty and falls through to the general
        // error.
        json body = json::parse(answer.body, nullptr, false);
        if (!answer.ok()) {
            const std::string code = body.is_object() && body.contains("error") && body["error"].is_string()
                                         ? body["error"].get<std::string>()
                                         : "";
            // These codes concern the service's own settings, so linking the account again would
            // not cure them.
            if (code == "invalid_client" || code == "unauthorized_client")
                throw SheetFailure("Google refused this service's client id or secret (" + code +
                                   "): check the Google Sheets settings of the service");
            // Google answers invalid_grant when a code or refresh token is expired, used up or
            // revoked. The separate type tells the caller that the user has to link the account
            // again.
            if (code == "invalid_grant") throw SheetGrantRefused("Google refused the account link: " + error_text(answer));
            throw SheetFailure("Google sign-in answered an error: " + error_text(answer));
        }
        if (!body.is_object() || !body.contains("access_token") || !body["access_token"].is_string() ||
            body["access_token"].get<std::string>().empty())
            throw SheetFailure("Google sign-in sent a malformed reply");
        SheetTokens tokens;
        tokens.access_token = body["access_token"].get<std::string>();
        if (body.contains("refresh_token") && body["refresh_token"].is_string())
            tokens.refresh_token = body["refresh_token"].get<std::string>();
        // An hour is assumed when expires_in is missing or not an integer.
        std::int64_t lifetime = 3600;
        if (body.contains("expires_in") && body["expires_in"].is_number_integer())
            lifetime = body["expires_in"].get<std::int64_t>();
        // Stored as an absolute time: a lifetime of 3599 received at 1000 gives 4599. A negative
        // lifetime counts as 0, so the token is due at once.
        tokens.expires_at = now_seconds() + std::max<std::int64_t>(0, lifetime);
        return tokens;
    }

    app::Config::Sheets s_;
    std::string redirect_;
};

}  // namespace

// An empty result means the connector is configured; sheet_connector relies on that, so both
// always agree. One missing setting of the two is enough for the message.
std::string not_configured_reason(const app::Config& config) {
    if (!config.sheets.client_id.empty() && !config.sheets.client_secret.empty()) return {};
    return "Google Sheets is not configured: set --sheets-client-id and --sheets-client-secret "
           "(TALVORA_SHEETS_CLIENT_ID, TALVORA_SHEETS_CLIENT_SECRET) on the service";
}

// Returns null when the client id or secret is missing, so a caller must check before use and can
// show not_configured_reason instead.
std::unique_ptr<SheetConnector> sheet_connector(const app::Config& config, const std::string& public_base_url) {
    if (!not_configured_reason(config).empty()) return nullptr;
    std::string redirect = config.sheets.redirect_url;
    // The path is joined directly, so public_base_url should not end in a slash. The resulting
    // address must be registered for the client at Google, or sign-in is refused.
    if (redirect.empty()) redirect = public_base_url + "/api/v1/google-sheets/callback";
    return std::make_unique<GoogleSheets>(config.sheets, std::move(redirect));
}

}  // namespace talvora::catalog::imports
