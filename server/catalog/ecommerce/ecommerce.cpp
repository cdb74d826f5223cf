// Online store links.
//   GET    /api/v1/admin/ecommerce                      the business's store connections
//   GET    /api/v1/admin/ecommerce/allowed-platforms    platform ids the caller may connect
//   GET    /api/v1/admin/ecommerce/sync-targets         where synchronised orders may go
//   POST   /api/v1/admin/ecommerce/:platform/connect    credentials form
//   GET    /api/v1/admin/ecommerce/:platform/auth-url   platform sign-in
//   PATCH  /api/v1/admin/ecommerce/:platform/sync, /sync-target; DELETE .../disconnect
// No store connector is set up on this service, so no connection can exist:
// the list is empty, connecting answers 503 "<Name> is not configured: ..."
// without reading or keeping the credentials, and the calls on a connection
// answer 404 "<Name> is not connected".
#include <algorithm>
#include <array>
#include <string_view>

#include "catalog/ecommerce/ecommerce.hpp"
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"

namespace talvora::catalog::ecommerce {

namespace {

struct Platform {
    std::string_view id;
    std::string_view name;
};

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

std::vector<std::string> platform_codes() {
    std::vector<std::string> codes;
    for (const auto& p : kPlatforms) codes.push_back("ecommerce_" + std::string(p.id));
    return codes;
}

bool may(const app::Access& access, const AuthContext& ctx) {
    try {
        app::check_access(access, ctx);
        return true;
    } catch (const Forbidden&) {
        return false;
    }
}

// The platform named by the path, which the caller's codes and business admit.
const Platform& platform_of(const Request& request) {
    const auto it = request.params.find("platform");
    const std::string id = it == request.params.end() ? "" : it->second;
    const auto found = std::find_if(kPlatforms.begin(), kPlatforms.end(), [&](const Platform& p) { return p.id == id; });
    if (found == kPlatforms.end()) throw NotFound("Unknown store platform");
    const std::string code = "ecommerce_" + id;
    if (!may(app::Access::any_of({code}, {code}), *request.auth))
        throw Forbidden("Your business may not connect " + std::string(found->name));
    return *found;
}

[[noreturn]] void not_configured(const Platform& p) {
    throw ApiError(503, std::string(p.name) + " is not configured: this service has no " + std::string(p.name) +
                            " connector set up, so the store cannot be connected");
}

Response list_connections(Request& request, app::Services&) {
    app::business_of(*request.auth);
    return app::ok(Json::array());
}

Response allowed_platforms(Request& request, app::Services&) {
    app::business_of(*request.auth);
    Json ids = Json::array();
    for (const auto& p : kPlatforms) {
        const std::string code = "ecommerce_" + std::string(p.id);
        if (may(app::Access::any_of({code}, {code}), *request.auth)) ids.push_back(p.id);
    }
    return app::ok(ids);
}

Response sync_targets(Request& request, app::Services&) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    Json targets = Json::array();
    // POS orders need the till; project income needs the projects desk.
    if (may(app::Access::feature({"pos_sales", "manage_products"}), ctx)) targets.push_back("pos_orders");
    if (may(app::Access::feature({"manage_projects"}), ctx)) targets.push_back("project_income");
    return app::ok(targets);
}

Response connect(Request& request, app::Services&) {
    not_configured(platform_of(request));
}

Response on_connection(Request& request, app::Services&) {
    const Platform& p = platform_of(request);
    throw NotFound(std::string(p.name) + " is not connected");
}

}  // namespace

std::vector<app::Route> routes() {
    const std::vector<std::string> codes = platform_codes();
    const auto desk = app::Access::any_of(codes, codes);
    return {
        {"GET", "/api/v1/admin/ecommerce", desk, list_connections},
        {"GET", "/api/v1/admin/ecommerce/allowed-platforms", desk, allowed_platforms},
        {"GET", "/api/v1/admin/ecommerce/sync-targets", desk, sync_targets},
        {"POST", "/api/v1/admin/ecommerce/:platform/connect", desk, connect},
        {"GET", "/api/v1/admin/ecommerce/:platform/auth-url", desk, connect},
        {"PATCH", "/api/v1/admin/ecommerce/:platform/sync", desk, on_connection},
        {"PATCH", "/api/v1/admin/ecommerce/:platform/sync-target", desk, on_connection},
        {"DELETE", "/api/v1/admin/ecommerce/:platform/disconnect", desk, on_connection},
    };
}

}  // namespace talvora::catalog::ecommerce
