// One sync of a store connection: the store's orders changed since the
// connection's cursor are booked, each in its own transaction and exactly
// once per (business, platform, store order id), as POS orders through the
// checkout's path or as sale entries of the chosen project; then the
// catalogue products changed since the last push are published with their
// stock. The cursors move only past work that was fully done.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalog/ecommerce/connector.hpp"
#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::catalog::ecommerce {

struct Connection {
    std::int64_t id = 0;
    std::string platform;
    std::string platform_name;
    std::optional<std::string> sync_target;
    std::optional<std::int64_t> project_id;
    std::optional<std::string> order_cursor, product_cursor;
};

struct SyncResult {
    int booked = 0;      // orders booked by this run
    int pushed = 0;      // products published
    std::optional<std::string> error;  // the first failure, in words for the user
};

// Runs one sync for the caller's business (orders are booked as `ctx`, in
// its active branch) and records lastSyncAt and lastSyncError.
SyncResult run_sync(app::Services& services, const AuthContext& ctx, const Connection& connection, Connector& store);

}  // namespace talvora::catalog::ecommerce
