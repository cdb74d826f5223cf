// The business's linked spreadsheet account and the sync of a sheet link:
// see sheet_sync.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "catalog/imports/sheet_connector.hpp"
#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::imports {

// Labels the account's tokens are sealed under.
inline constexpr const char* kAccessLabel = "sheets-access-token";
inline constexpr const char* kRefreshLabel = "sheets-refresh-token";

// Runs `call` with the configured connector and a live access token of the
// business's account: refreshed first when it is (nearly) expired, and once
// more when the provider refuses it. Answers 503 without a connector, 409
// without a linked account (or when the provider has dropped the link, which
// is then removed), 502 with the provider's fault otherwise.
Json with_sheet_access(app::Services& services, std::int64_t business,
                       const std::function<Json(SheetConnector&, const std::string& access_token)>& call);

// Stores the tokens of a freshly linked account (sealed), replacing any.
void store_sheet_account(app::Services& services, std::int64_t business, std::int64_t user,
                         const SheetTokens& tokens, const std::optional<std::string>& email);

struct SyncOutcome {
    std::int64_t count = 0;  // rows written by this sync
    Json errors = Json::array();
    std::string synced_at;
};

// Reads the link's tabs and writes the rows not written before through the
// module's target, in one transaction under the link's row lock (so
// concurrent syncs write each row once). A provider fault is kept on the
// link as its last error and answered as with_sheet_access does. `user` is
// the acting user (none for a scheduled run: the link's creator).
SyncOutcome sync_link(app::Services& services, std::int64_t business, std::int64_t connection,
                      std::optional<std::int64_t> user);

// Registers the scheduled sync of every due link.
void add_sheet_sync_job();
// Registers the products target (once).
void register_products_target();
// Whether `owner` is a record of `business` for a per-record module's target.
bool sheet_owner_exists(data::Session& s, const std::string& module, std::int64_t business, std::int64_t owner);
// Throws when `mapping` does not fit `owner`, as the module's target says.
void check_sheet_mapping(data::Session& s, const std::string& module, std::int64_t business, std::int64_t owner,
                         const Json& mapping);

}  // namespace talvora::catalog::imports
