// Online store links.
//   GET    /api/v1/admin/ecommerce                      the business's store connections
//   GET    /api/v1/admin/ecommerce/allowed-platforms    platform ids the caller may connect
//   GET    /api/v1/admin/ecommerce/sync-targets         where synchronised orders may go
//   POST   /api/v1/admin/ecommerce/:platform/connect    credentials form (verified, then sealed)
//   GET    /api/v1/admin/ecommerce/:platform/auth-url   platform sign-in address
//   GET    /api/v1/ecommerce/shopify/callback           the return from Shopify's sign-in
//   PATCH  /api/v1/admin/ecommerce/:platform/sync, /sync-target; DELETE .../disconnect
// A platform connects only through its adapter (connector.hpp); every other
// one answers 503 "<Name> is not configured: ..." without reading or keeping
// anything. Credentials and tokens are stored sealed and never answered.
// Every connection with a sync target also syncs on the service's scheduler,
// as the user who connected it (while that user may still do so).
#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>

#include <sodium.h>
#include <spdlog/spdlog.h>

#include "catalog/ecommerce/ecommerce.hpp"
#include "catalog/ecommerce/sync.hpp"
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/scheduler.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/session/sealed.hpp"

namespace talvora::catalog::ecommerce {

namespace {

// Links a business to its online stores and keeps the links syncing. A link is made either by a
// credentials form or by a sign-in that starts in auth_url and ends in shopify_callback; both
// verify the store first and then go through save_connection, which seals the credentials into the
// connection row. A sync target must be set before anything syncs. From then on sync_now and the
// scheduled job rebuild the adapter from that row and call run_sync. Permission is decided from
// the caller's codes, once for the route and again for the platform and the target.
constexpr std::string_view kSealLabel = "ecommerce-credentials";
// Time allowed between asking for the sign-in address and coming back with its state.
constexpr auto kSignInLife = std::chrono::minutes(15);

struct Platform {
    std::string_view id;
    std::string_view name;
};

// The id is used in the path, in the database and, behind "ecommerce_", as the permission code, so
// renaming one orphans stored rows and granted codes. The array size is spelled out and has to
// grow with a new entry.
constexpr std::array<Platform, 18> kPlatforms{{
    {"shopify", "Shopify"},
    {"woocommerce", "WooCommerce"},
    {"bigcommerce", "BigCommerce"},
    {"wix", "Wix"},
    {"squarespace", "Squarespace"},
    {"magento", "Magento"},
    {"opencart", "OpenCart"},
    {"prestashop", "PrestaShop"},
    {"amazon", "Amazon"},
    {"ebay", "eBay"},
    {"tiktokshop", "TikTok Shop"},
    {"etsy", "Etsy"},
    {"metashops", "Facebook & Instagram Shops"},
    {"googleshopping", "Google Shopping"},
    {"daraz", "Daraz"},
    {"lazada", "Lazada"},
    {"shopee", "Shopee"},
    {"walmart", "Walmart Marketplace"},
}};

// Leaves out credentials_sealed on purpose: listing needs no secrets, and find_connection adds the
// column for the callers that do.
constexpr std::string_view kColumns =
    "id, platform, store_url, sync_target, project_id, order_cursor, product_cursor, last_sync_at, last_sync_error";
// Relies on a unique key over business and platform, so a business has one link per platform. On
// reconnecting, created_at, the sync target and the cursors keep their values, while the old sync
// error is cleared and the new user becomes the one scheduled syncs run as.
constexpr std::string_view kUpsert =
    "INSERT INTO ecommerce_connections (business_id, platform, store_url, credentials_sealed, connected_by, created_at, "
    "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (business_id, platform) DO UPDATE SET "
    "store_url = excluded.store_url, credentials_sealed = excluded.credentials_sealed, "
    "connected_by = excluded.connected_by, last_sync_error = NULL, updated_at = excluded.updated_at";
// Another store in place of the linked one starts its sync afresh.
constexpr std::string_view kForgetStore =
    "UPDATE ecommerce_connections SET order_cursor = NULL, product_cursor = NULL WHERE business_id = ? AND platform = ?";
// Needed because the remote ids in these rows belong to the old store and mean nothing in another
// one.
constexpr std::string_view kForgetProducts = "DELETE FROM ecommerce_products WHERE business_id = ? AND platform = ?";

std::vector<std::string> platform_codes() {
    std::vector<std::string> codes;
    for (const auto& p : kPlatforms) codes.push_back("ecommerce_" + std::string(p.id));
    return codes;
}

// Turns the throwing access check into a yes or no. Only Forbidden counts as a no; any other
// exception passes through, so a failure is not mistaken for a missing permission.
bool may(const app::Access& access, const AuthContext& ctx) {
    try {
        app::check_access(access, ctx);
        return true;
    } catch (const Forbidden&) {
        return false;
    }
}

// The pointer leads into the constant table, so callers may keep it for as long as they like. It
// is null for an unknown id.
const Platform* find_platform(std::string_view id) {
    const auto found = std::find_if(kPlatforms.begin(), kPlatforms.end(), [&](const Platform& p) { return p.id == id; });
    return found == kPlatforms.end() ? nullptr : &*found;
}

// The platform named by the path, which the caller's codes and business
// admit. With `leaving`, the business's own codes are not asked: a link the
// business may no longer use can still be removed by a user holding its code.
const Platform& platform_of(const Request& request, bool leaving = false) {
    const auto it = request.params.find("platform");
    const Platform* p = find_platform(it == request.params.end() ? "" : it->second);
    if (!p) throw NotFound("Unknown store platform");
    const std::string code = "ecommerce_" + std::string(p->id);
    // The first list is matched against the user's codes and the second against the business's;
    // leaving the second out is what lets a disconnect through after the business has lost the
    // platform.
    const auto access = leaving ? app::Access::any_of({code}) : app::Access::any_of({code}, {code});
    if (!may(access, *request.auth)) throw Forbidden("Your business may not connect " + std::string(p->name));
    return *p;
}

// 503 "<Name> is not configured: ..." unless the platform can connect here.
void require_configured(const Platform& p) {
    if (auto missing = missing_settings(std::string(p.id), std::string(p.name)))
        throw ApiError(503, std::string(p.name) + " is not configured: " + *missing);
}

// The one rule for where orders may go. The target list, set_sync_target, sync_now and the
// scheduled job all ask it, so a permission withdrawn after the target was chosen also stops later
// syncs.
std::vector<std::string> targets_for(const AuthContext& ctx) {
    std::vector<std::string> targets;
    // POS orders need the till; project income needs the projects desk.
    if (may(app::Access::feature({"pos_sales", "manage_products"}), ctx)) targets.push_back("pos_orders");
    if (may(app::Access::feature({"manage_projects"}), ctx)) targets.push_back("project_income");
    return targets;
}

// The public form of a connection, used for answers and for the audit trail. It must not gain
// credentials_sealed, which rows from find_connection carry. Unset columns become null, and the
// project id goes out as text.
Json connection_json(const data::Row& r) {
    const auto project = r.get_opt<std::int64_t>("project_id");
    return {{"platform", r.get<std::string>("platform")},
            {"storeUrl", r.get_opt<std::string>("store_url") ? Json(*r.get_opt<std::string>("store_url")) : Json(nullptr)},
            {"syncTarget", r.get_opt<std::string>("sync_target") ? Json(*r.get_opt<std::string>("sync_target")) : Json(nullptr)},
            {"projectId", project ? Json(std::to_string(*project)) : Json(nullptr)},
            {"lastSyncAt", r.get_opt<std::string>("last_sync_at") ? Json(*r.get_opt<std::string>("last_sync_at")) : Json(nullptr)},
            {"lastSyncError", r.get_opt<std::string>("last_sync_error") ? Json(*r.get_opt<std::string>("last_sync_error")) : Json(nullptr)}};
}

std::optional<data::Row> find_connection(data::Session& s, std::int64_t business, std::string_view platform) {
    return s.query_row("SELECT " + std::string(kColumns) + ", credentials_sealed FROM ecommerce_connections WHERE "
                       "business_id = ? AND platform = ?",
                       {business, std::string(platform)});
}

data::Row require_connection(data::Session& s, std::int64_t business, const Platform& p) {
    auto row = find_connection(s, business, p.id);
    if (!row) throw NotFound(std::string(p.name) + " is not connected");
    return *row;
}

// Stores the sealed credentials of the platform's connection (made on first
// use); a different store than the linked one forgets the old one's cursors
// and product ids. Answers the connection.
Json save_connection(app::Services& services, const AuthContext& ctx, const Platform& p, const std::string& store_url,
                     const Json& credentials) {
    // Sealed under the same label that connector_of passes to unseal; a different label on either
    // side would leave stored credentials unreadable. The sealing is done before the transaction
    // opens, so a failure here writes nothing.
    const std::string sealed = session::seal(services, kSealLabel, credentials.dump());
    return services.db.transaction([&](data::Session& s) {
        const auto before = find_connection(s, ctx.business_id, p.id);
        if (before) data::lock_record(s, "ecommerce_connections", before->get<std::int64_t>("id"), ctx.business_id);
        const std::string now = data::now_timestamp();
        s.execute(kUpsert, {ctx.business_id, std::string(p.id), store_url, sealed, ctx.user_id, now, now});
        // Compares with the address read before the upsert, since afterwards the row already holds
        // the new one. Going from "shop-a" to "shop-b" clears cursors and product ids, while new
        // credentials for "shop-a" keep them and the sync carries on where it was. A first
        // connection has nothing to forget.
        if (before && before->get_opt<std::string>("store_url").value_or("") != store_url) {
            s.execute(kForgetStore, {ctx.business_id, std::string(p.id)});
            s.execute(kForgetProducts, {ctx.business_id, std::string(p.id)});
        }
        // Read back after all the updates, so that the answer and the audit entry show the cleared
        // error and the target kept from before.
        const Json after = connection_json(*find_connection(s, ctx.business_id, p.id));
        // Written in the same transaction as the change, so neither is kept without the other. A
        // first connection is logged as "create" with an empty object as its earlier state.
        data::record_audit(s, &ctx, before ? "update" : "create", "ecommerce_connection",
                           find_connection(s, ctx.business_id, p.id)->get<std::int64_t>("id"),
                           before ? connection_json(*before) : Json::object(), after,
                           std::string(p.name) + " store connected");
        return after;
    });
}

// A refusal of the store as the API answers it: 400 for credentials it
// refused, 502 for any other failure of the store.
[[noreturn]] void store_refused(const StoreError& e) {
    throw ApiError(e.bad_credentials ? 400 : 502, e.what());
}

std::string random_hex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // One character more than the digits, because sodium_bin2hex also writes a closing NUL, which
    // is then removed. 24 bytes give 48 hex digits.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

Response list_connections(Request& request, app::Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Json list = Json::array();
    for (const auto& r : services.db.query("SELECT " + std::string(kColumns) +
                                               " FROM ecommerce_connections WHERE business_id = ? ORDER BY id",
                                           {business}))
        list.push_back(connection_json(r));
    return app::ok(list);
}

Response allowed_platforms(Request& request, app::Services&) {
    // Called for its check alone; the result is not needed here.
    app::business_of(*request.auth);
    Json ids = Json::array();
    for (const auto& p : kPlatforms) {
        const std::string code = "ecommerce_" + std::string(p.id);
        // Asks the same question as platform_of does when connecting, so a platform listed here is
        // not refused there for its codes. It may still answer 503, because configuration is not
        // looked at.
        if (may(app::Access::any_of({code}, {code}), *request.auth)) ids.push_back(p.id);
    }
    return app::ok(ids);
}

Response sync_targets(Request& request, app::Services&) {
    app::business_of(*request.auth);
    return app::ok(targets_for(*request.auth));
}

Response connect(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Platform& p = platform_of(request);
    require_configured(p);
    if (p.id == "shopify") throw BadRequest("platform", "Shopify connects through its own sign-in");
    // The result must hold "storeUrl", which is read below without a check and becomes the address
    // that save_connection compares.
    const Json credentials = read_credentials(std::string(p.id), app::object_body(request));
    const auto store = make_connector(std::string(p.id), credentials);
    try {
        // Runs before anything is stored, so refused credentials leave an existing connection as
        // it was. The null case of make_connector cannot come up, as require_configured has
        // already turned away platforms without an adapter.
        store->verify();
    } catch (const StoreError& e) {
        store_refused(e);
    }
    return app::ok(save_connection(services, ctx, p, credentials["storeUrl"].get<std::string>(), credentials),
                   std::string(p.name) + " connected successfully!");
}

// The address the browser comes back to: the caller's own origin when it is
// one this service serves, else the service's public address.
std::string return_origin(const Request& request, const app::Services& services) {
    const auto origin = request.header("Origin");
    // The origin must match an entry of the configured list exactly. It is stored with the sign-in
    // and later used as a redirect target, so an unlisted value must not get through.
    if (origin && std::find(services.config.cors_origins.begin(), services.config.cors_origins.end(), *origin) !=
                      services.config.cors_origins.end())
        return *origin;
    return services.public_base_url;
}

Response auth_url(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Platform& p = platform_of(request);
    require_configured(p);
    if (p.id != "shopify") throw BadRequest("platform", std::string(p.name) + " connects with a credentials form");
    const std::string shop = shopify_shop(request.query_param("shop").value_or(""));
    // The plain state travels through the browser and back; the table keeps just its digest, which
    // the callback computes again to find the row.
    const std::string state = random_hex(24);
    const std::string expires = data::format_timestamp(std::chrono::system_clock::now() + kSignInLife);
    services.db.transaction([&](data::Session& s) {
        // Clears out sign-ins that were never finished, for all businesses, since no other step
        // here removes them by age.
        s.execute("DELETE FROM ecommerce_sign_ins WHERE expires_at < ?", {data::now_timestamp()});
        s.execute("INSERT INTO ecommerce_sign_ins (state_hash, business_id, user_id, platform, shop, return_to, expires_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {data::token_digest(state), ctx.business_id, ctx.user_id, std::string(p.id), shop,
                   return_origin(request, services), expires});
    });
    // Built on the service's public address and not on the caller's origin, because the callback
    // is a route of this service; it must stay equal to the path in routes().
    const std::string redirect = services.public_base_url + "/api/v1/ecommerce/shopify/callback";
    return Response::json({{"success", true}, {"url", shopify_authorize_url(shop, state, redirect)}});
}

Response redirect_to(const std::string& origin, const std::string& query) {
    Response r;
    r.status = 302;
    r.content_type = "text/plain";
    r.headers.emplace_back("Location", origin + "/admin/ecommerce-integrations?" + query);
    // Keeps the browser from storing the redirect, whose outcome holds for one sign-in only.
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

// The browser's return from Shopify: the "hmac" must be the app's, the
// state one this service gave out (used once, unexpired) for that shop;
// the code is then exchanged for the shop's token, checked and sealed.
Response shopify_callback(Request& request, app::Services& services) {
    const std::string fallback = services.public_base_url;
    // Each failure of the sign-in is answered as a redirect with an error word, because a browser
    // is waiting here and not an API client. Until the stored row is found, the service's own
    // address is the only place known to send it to.
    if (missing_settings("shopify", "Shopify")) return redirect_to(fallback, "error=not_configured");
    std::vector<std::pair<std::string, std::string>> query(request.query.begin(), request.query.end());
    const std::string state = request.query_param("state").value_or("");
    if (state.empty()) return redirect_to(fallback, "error=invalid_state");
    const auto row = services.db.transaction([&](data::Session& s) {
        auto found = s.query_row("SELECT business_id, user_id, shop, return_to, expires_at FROM ecommerce_sign_ins "
                                 "WHERE state_hash = ? AND platform = 'shopify'",
                                 {data::token_digest(state)});
        // The row goes at the first lookup, before the expiry, signature and shop are checked. A
        // return that fails one of those cannot be repeated with the same state; the user has to
        // start again from auth_url.
        if (found) s.execute("DELETE FROM ecommerce_sign_ins WHERE state_hash = ?", {data::token_digest(state)});
        return found;
    });
    if (!row) return redirect_to(fallback, "error=invalid_state");
    const std::string origin = row->get<std::string>("return_to");
    // Compares text, which works because both sides come from the same timestamp format. A sign-in
    // begun at 10:00 is accepted up to and including 10:15.
    if (row->get<std::string>("expires_at") < data::now_timestamp()) return redirect_to(origin, "error=sign_in_expired");
    if (!shopify_hmac_valid(query)) return redirect_to(origin, "error=invalid_signature");
    const std::string shop = row->get<std::string>("shop");
    // The shop in the query has to be the one the sign-in was begun for; otherwise the token of
    // one shop could be filed under the address of another.
    if (request.query_param("shop").value_or("") != shop) return redirect_to(origin, "error=invalid_shop");
    const std::string code = request.query_param("code").value_or("");
    if (code.empty()) return redirect_to(origin, "error=access_denied");

    // The route is open, so there is no signed-in caller: business and user come from the row that
    // auth_url stored. Role and permission codes stay unset, so this context must not be used for
    // access checks.
    AuthContext ctx;
    ctx.business_id = row->get<std::int64_t>("business_id");
    ctx.user_id = row->get<std::int64_t>("user_id");
    ctx.remote_address = request.remote_address;
    Json credentials;
    try {
        credentials = {{"shop", shop}, {"accessToken", shopify_access_token(shop, code)}};
        // Tries the new token against the shop before it is saved. Only StoreError becomes a
        // redirect; other exceptions leave the handler.
        make_connector("shopify", credentials)->verify();
    } catch (const StoreError&) {
        return redirect_to(origin, "error=authorization_failed");
    }
    save_connection(services, ctx, *find_platform("shopify"), shop, credentials);
    return redirect_to(origin, "connected=shopify");
}

Response set_sync_target(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Platform& p = platform_of(request);
    // Answers 404 for a missing link before the body is looked at. The transaction below checks
    // again, since the link may have been removed in between.
    services.db.with_session([&](data::Session& s) { require_connection(s, ctx.business_id, p); });
    if (p.id == "googleshopping")
        throw BadRequest("syncTarget", "Google Shopping publishes the catalogue; it has no order sync");
    const Json& body = app::object_body(request);
    const auto targets = targets_for(ctx);
    const std::string target = app::require_choice(body, "syncTarget", {"pos_orders", "project_income"});
    // Two separate checks: require_choice refuses words that are no target at all, while this
    // refuses real targets that the caller's permissions do not cover.
    if (std::find(targets.begin(), targets.end(), target) == targets.end())
        throw BadRequest("syncTarget", "This business cannot sync orders into " + target);
    std::optional<std::int64_t> project;
    if (target == "project_income") {
        project = app::optional_id(body, "projectId");
        if (!project) throw BadRequest("projectId", "Pick a project for Project Income");
    }
    const Json after = services.db.transaction([&](data::Session& s) {
        const data::Row before = require_connection(s, ctx.business_id, p);
        // The business is part of the lookup, so another business's project gets the same answer
        // as one that does not exist.
        if (project && !s.query_row("SELECT id FROM projects WHERE id = ? AND business_id = ?", {*project, ctx.business_id}))
            throw BadRequest("projectId", "Project not found");
        // The project is written even when there is none: switching from project income to POS
        // orders sets project_id to NULL and leaves no stale project behind.
        s.execute("UPDATE ecommerce_connections SET sync_target = ?, project_id = ?, updated_at = ? WHERE id = ?",
                  {target, project ? data::Value(*project) : data::Value(nullptr), data::now_timestamp(),
                   before.get<std::int64_t>("id")});
        Json out = connection_json(*find_connection(s, ctx.business_id, p.id));
        data::record_audit(s, &ctx, "update", "ecommerce_connection", before.get<std::int64_t>("id"),
                           connection_json(before), out, std::string(p.name) + " sync target set");
        return out;
    });
    return app::ok(after, "Sync target updated");
}

// Copies what run_sync needs from the row. The sealed credentials stay out and go through
// connector_of instead.
Connection connection_of(const data::Row& row, const Platform& p) {
    Connection c;
    c.id = row.get<std::int64_t>("id");
    c.platform = std::string(p.id);
    c.platform_name = std::string(p.name);
    c.sync_target = row.get_opt<std::string>("sync_target");
    c.project_id = row.get_opt<std::int64_t>("project_id");
    c.order_cursor = row.get_opt<std::string>("order_cursor");
    c.product_cursor = row.get_opt<std::string>("product_cursor");
    return c;
}

// The adapter over the connection's unsealed credentials; 409 when they
// cannot be read (the service's key changed).
std::unique_ptr<Connector> connector_of(app::Services& services, const data::Row& row, const Platform& p) {
    const auto plain = session::unseal(services, kSealLabel, row.get<std::string>("credentials_sealed"));
    // Credentials that cannot be unsealed give a null value and damaged JSON gives a discarded
    // one. Neither is an object, so a single check covers both.
    const Json credentials = plain ? Json::parse(*plain, nullptr, false) : Json();
    if (!credentials.is_object())
        throw ApiError(409, "The stored " + std::string(p.name) + " credentials cannot be read; connect the store again");
    return make_connector(std::string(p.id), credentials);
}

Response sync_now(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Platform& p = platform_of(request);
    // The session ends with this call, so it is not held open during the slow exchange with the
    // store.
    const data::Row row = services.db.with_session([&](data::Session& s) { return require_connection(s, ctx.business_id, p); });
    require_configured(p);
    const Connection c = connection_of(row, p);
    // Must come before the target check below, which dereferences the optional.
    if (!c.sync_target) throw BadRequest("syncTarget", "Choose where synced orders go (a sync target) before syncing");
    const auto targets = targets_for(ctx);
    // The target was allowed when it was set, but codes can change afterwards, so it is checked
    // again at each sync.
    if (std::find(targets.begin(), targets.end(), *c.sync_target) == targets.end())
        throw BadRequest("syncTarget", "This business can no longer sync orders into " + *c.sync_target);
    const auto store = connector_of(services, row, p);
    const SyncResult result = run_sync(services, ctx, c, *store);
    // Read anew because `row` dates from before the sync and would show the old state.
    const Json after =
        services.db.with_session([&](data::Session& s) { return connection_json(*find_connection(s, ctx.business_id, p.id)); });
    // A failed sync comes back as a value and not as an exception. The answer is then 502, but it
    // still carries the connection so the client can refresh its view.
    if (result.error) {
        Response r = Response::json({{"message", *result.error}, {"data", after}}, 502);
        return r;
    }
    return app::ok(after, "Sync complete");
}

Response disconnect(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Platform& p = platform_of(request, true);
    services.db.transaction([&](data::Session& s) {
        const data::Row before = require_connection(s, ctx.business_id, p);
        const std::int64_t id = before.get<std::int64_t>("id");
        s.execute("DELETE FROM ecommerce_connections WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        s.execute(kForgetProducts, {ctx.business_id, std::string(p.id)});
        // Pending sign-ins go too: a browser that comes back with one of these states afterwards
        // finds no row and ends at invalid_state, and the link is not made again.
        s.execute("DELETE FROM ecommerce_sign_ins WHERE business_id = ? AND platform = ?", {ctx.business_id, std::string(p.id)});
        data::record_audit(s, &ctx, "delete", "ecommerce_connection", id, connection_json(before), Json::object(),
                           std::string(p.name) + " store disconnected");
    });
    return app::ok(Json::object(), "Platform disconnected");
}

// The advisory lock key of a connection's scheduled sync: this constant
// with the connection id in its low bits.
constexpr std::int64_t kSyncLockKey = std::int64_t{0x53544F52} << 32;

// The inner joins do part of the permission work: a connection drops out when its user is
// inactive, gone or in another business, or when the business has no main branch. The custom role
// is optional and therefore a left join. The aliases keep the codes of user, role and business
// apart.
constexpr std::string_view kScheduled =
    "SELECT c.id, c.business_id, c.platform, c.store_url, c.sync_target, c.project_id, c.order_cursor, "
    "c.product_cursor, c.last_sync_at, c.last_sync_error, c.credentials_sealed, u.id AS user_id, u.role, "
    "u.permission_codes, r.permission_codes AS role_codes, b.permission_codes AS business_codes, br.id AS branch_id "
    "FROM ecommerce_connections c "
    "JOIN users u ON u.id = c.connected_by AND u.business_id = c.business_id AND u.is_active = 1 "
    "LEFT JOIN custom_roles r ON r.id = u.custom_role_id AND r.business_id = u.business_id "
    "JOIN businesses b ON b.id = c.business_id "
    "JOIN branches br ON br.business_id = c.business_id AND br.is_main = 1 "
    "WHERE c.sync_target IS NOT NULL ORDER BY c.id";

// One scheduled sync of every connection that has a target, as the user who
// connected it on the main branch, with that user's and business's codes as
// they are now. On PostgreSQL a connection another instance is syncing is
// left to it.
void scheduled_syncs(app::Services& services) {
    for (const auto& row : services.db.query(kScheduled)) {
        const Platform* p = find_platform(row.get<std::string>("platform"));
        // Skips rows whose platform has left the table or lacks its settings on this service. The
        // connection itself is not touched, so it is picked up again once the settings are there.
        if (!p || missing_settings(std::string(p->id), std::string(p->name))) continue;
        AuthContext ctx;
        ctx.user_id = row.get<std::int64_t>("user_id");
        ctx.business_id = row.get<std::int64_t>("business_id");
        ctx.branch_id = row.get<std::int64_t>("branch_id");
        ctx.branch_is_main = true;
        ctx.role = row.get<std::string>("role");
        ctx.permission_codes = data::parse_codes(row.get_opt<std::string>("permission_codes").value_or(""));
        // The user's own codes and those of the custom role are merged without duplicates: {a, b}
        // and {b, c} give {a, b, c}. The business's codes stay separate because access rules test
        // them on their own.
        for (const auto& code : data::parse_codes(row.get_opt<std::string>("role_codes").value_or("")))
            if (std::find(ctx.permission_codes.begin(), ctx.permission_codes.end(), code) == ctx.permission_codes.end())
                ctx.permission_codes.push_back(code);
        ctx.business_permission_codes = data::parse_codes(row.get_opt<std::string>("business_codes").value_or(""));
        const std::string code = "ecommerce_" + std::string(p->id);
        const auto targets = targets_for(ctx);
        const Connection c = connection_of(row, *p);
        // The same two questions that sync_now asks, but a no skips the connection silently, as
        // nobody is waiting for an answer. Dereferencing sync_target is fine here because the
        // query takes only rows that have one.
        if (!may(app::Access::any_of({code}, {code}), ctx) ||
            std::find(targets.begin(), targets.end(), *c.sync_target) == targets.end())
            continue;
        // Caught per connection, so one store that fails does not keep the following ones from
        // syncing.
        try {
            services.db.with_session([&](data::Session& lock) {
                const bool postgres = lock.dialect() == data::Dialect::postgres;
                // The try form does not wait: if another instance holds the lock, this connection
                // is skipped for this round. The lock belongs to the database session, so `lock`
                // has to stay open for the whole sync and the unlock must be sent through it.
                // Other dialects run without a lock.
                if (postgres && !lock.query_row("SELECT pg_try_advisory_lock(?)", {kSyncLockKey ^ c.id})->get<bool>(0)) return;
                try {
                    const auto store = connector_of(services, row, *p);
                    const SyncResult result = run_sync(services, ctx, c, *store);
                    if (result.error) spdlog::warn("scheduled {} sync of business {}: {}", c.platform, ctx.business_id, *result.error);
                } catch (...) {
                    // Without this an exception would leave the lock with a session that may live
                    // on, and later rounds elsewhere would keep skipping the connection. The
                    // exception is then passed on to be logged below.
                    if (postgres) lock.query_row("SELECT pg_advisory_unlock(?)", {kSyncLockKey ^ c.id});
                    throw;
                }
                if (postgres) lock.query_row("SELECT pg_advisory_unlock(?)", {kSyncLockKey ^ c.id});
            });
        } catch (const std::exception& e) {
            spdlog::warn("scheduled {} sync of business {} failed: {}", c.platform, ctx.business_id, e.what());
        }
    }
}

}  // namespace

std::vector<app::Route> routes() {
    // A function-local static is initialised once, so calling routes() again does not add a second
    // job.
    static const bool scheduled = [] {
        app::add_job({"store syncs", scheduled_syncs, -1, std::chrono::minutes(15)});
        return true;
    }();
    (void)scheduled;
    const std::vector<std::string> codes = platform_codes();
    // Holding the code of any one platform opens these routes; platform_of then narrows it to the
    // platform in the path. The callback is open instead, because the browser arrives from
    // Shopify, and it relies on the stored state and the signature.
    const auto desk = app::Access::any_of(codes, codes);
    return {
        {"GET", "/api/v1/admin/ecommerce", desk, list_connections},
        {"GET", "/api/v1/admin/ecommerce/allowed-platforms", desk, allowed_platforms},
        {"GET", "/api/v1/admin/ecommerce/sync-targets", desk, sync_targets},
        {"POST", "/api/v1/admin/ecommerce/:platform/connect", desk, connect},
        {"GET", "/api/v1/admin/ecommerce/:platform/auth-url", desk, auth_url},
        {"GET", "/api/v1/ecommerce/shopify/callback", app::Access::open(), shopify_callback},
        {"PATCH", "/api/v1/admin/ecommerce/:platform/sync", desk, sync_now},
        {"PATCH", "/api/v1/admin/ecommerce/:platform/sync-target", desk, set_sync_target},
        {"DELETE", "/api/v1/admin/ecommerce/:platform/disconnect", desk, disconnect},
    };
}

}  // namespace talvora::catalog::ecommerce
