// The spreadsheet connector: what the service needs from a spreadsheet
// provider (an OAuth account, its spreadsheets, their tabs and cell values),
// behind one small interface. google_sheets.cpp is the adapter for the
// Google Sheets API; without its settings there is no connector and
// `not_configured_reason` says which settings are missing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/config.hpp"

namespace talvora::catalog::imports {

struct SheetTokens {
    std::string access_token;
    std::string refresh_token;  // empty when the provider kept the old one
    std::int64_t expires_at = 0;  // seconds since the epoch
};

struct SpreadsheetInfo {
    std::string id, name;
};

struct TabInfo {
    std::string id, title;
};

// Rows of cell texts as the sheet shows them, from row 1.
using SheetGrid = std::vector<std::vector<std::string>>;

// The provider refused the access token (expired or revoked): refresh and
// try once more.
struct SheetTokenExpired : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The provider refused the account's grant (a bad or revoked refresh token,
// a bad code): the account must be linked again.
struct SheetGrantRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Any other failure of a call, with a message fit for the user.
struct SheetFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SheetConnector {
public:
    virtual ~SheetConnector() = default;

    // The provider's sign-in address carrying `state` back to the callback.
    virtual std::string authorization_url(const std::string& state) const = 0;
    virtual SheetTokens exchange_code(const std::string& code) = 0;
    virtual SheetTokens refresh(const std::string& refresh_token) = 0;
    // Ends the grant at the provider (best effort: false when it did not answer yes).
    virtual bool revoke(const std::string& token) = 0;
    // The account's e-mail address, when the provider tells it.
    virtual std::optional<std::string> account_email(const std::string& access_token) = 0;

    // Every spreadsheet the account can read (all pages of the listing).
    virtual std::vector<SpreadsheetInfo> spreadsheets(const std::string& access_token) = 0;
    virtual std::vector<TabInfo> tabs(const std::string& access_token, const std::string& spreadsheet_id) = 0;
    // Columns A to Z of up to `max_rows` rows of `tab` ("" = the first tab).
    virtual SheetGrid values(const std::string& access_token, const std::string& spreadsheet_id, const std::string& tab,
                             std::size_t max_rows) = 0;
};

// The configured connector, or none without its settings.
std::unique_ptr<SheetConnector> sheet_connector(const app::Config& config, const std::string& public_base_url);
// Why no connector is configured ("" when one is).
std::string not_configured_reason(const app::Config& config);

}  // namespace talvora::catalog::imports
