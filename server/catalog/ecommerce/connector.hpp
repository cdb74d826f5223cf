// The connector layer of online stores: one small adapter per platform
// behind `Connector` (verify the credentials, push products and stock, pull
// orders changed since a cursor). Adapters speak the platforms' public REST
// APIs through app::outbound; a platform without an adapter, or whose
// service settings are missing, has none and answers "not configured".
//
// Settings (environment):
//   TALVORA_SHOPIFY_CLIENT_ID, TALVORA_SHOPIFY_CLIENT_SECRET  the app's OAuth client
//   TALVORA_SHOPIFY_API_BASE       replaces "https://<shop>" (a local stand-in)
//   TALVORA_WOOCOMMERCE_API_BASE   replaces the typed store address (a local stand-in)
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app/money.hpp"

namespace talvora::catalog::ecommerce {

using Json = nlohmann::json;

// A refusal or failure of the store, in words for the user (never holding
// credentials). `credentials` marks a refusal of the credentials themselves.
struct StoreError : std::runtime_error {
    StoreError(const std::string& message, bool credentials = false)
        : std::runtime_error(message), bad_credentials(credentials) {}
    bool bad_credentials;
};

struct OrderLine {
    std::string remote_product_id;  // the store's product id ("" when none)
    std::string sku;
    std::string name;
    money::Milli quantity = 0;
    money::Minor unit_price = 0;
};

// An order as the store has it, in the store's currency.
struct StoreOrder {
    std::string id;      // the store's order id
    std::string number;  // as the store shows it ("#1001", "1042")
    std::string updated_at;  // UTC, data::format_timestamp's form
    std::string currency;
    bool payable = false;    // paid (or being fulfilled) and not cancelled
    std::vector<OrderLine> lines;
    money::Minor shipping = 0;
    money::Minor tax = 0;
    money::Minor total = 0;
    std::string customer_name;
};

// One catalogue product to publish, with its id in the store when it has one.
struct PushItem {
    std::int64_t product_id = 0;
    std::string name;
    std::string sku;
    money::Minor price = 0;
    std::int64_t stock = 0;  // whole units
    bool active = true;
    std::string remote_id, remote_stock_id;
};
struct Pushed {
    std::int64_t product_id = 0;
    std::string remote_id, remote_stock_id;
};

class Connector {
public:
    virtual ~Connector() = default;
    // The store's own name; StoreError(bad_credentials) when refused.
    virtual std::string verify() = 0;
    // Creates or updates each item in the store; answers their store ids.
    virtual std::vector<Pushed> push(const std::vector<PushItem>& items) = 0;
    // Every order changed at or after `since` (UTC, stored form; all without),
    // oldest change first, following the store's paging to the end.
    virtual std::vector<StoreOrder> orders_since(const std::optional<std::string>& since) = 0;
};

// Why `platform` (called `name`) cannot connect on this service, as the text
// after "<Name> is not configured: ": no adapter, or its settings missing.
// None when it can.
std::optional<std::string> missing_settings(const std::string& platform, const std::string& name);

// The adapter of `platform` over its stored credentials; none for a
// platform without one.
std::unique_ptr<Connector> make_connector(const std::string& platform, const Json& credentials);

// The checked, normalised credentials of a credentials-form platform from
// the connect body ("storeUrl", "apiKey", "apiSecret"...); BadRequest naming
// the field.
Json read_credentials(const std::string& platform, const Json& body);

// Shopify's sign-in. A shop is "<name>.myshopify.com" (a bare name gets the
// suffix); BadRequest("shop") otherwise.
std::string shopify_shop(const std::string& typed);
std::string shopify_authorize_url(const std::string& shop, const std::string& state, const std::string& redirect_uri);
// Whether the query of a return from Shopify carries its valid "hmac".
bool shopify_hmac_valid(const std::vector<std::pair<std::string, std::string>>& query);
// Exchanges the returned code for the shop's access token.
std::string shopify_access_token(const std::string& shop, const std::string& code);

// Parsing of store figures, shared by the adapters: decimal money text or
// number in minor units; ISO-8601 with an offset (or none: UTC) to the
// stored UTC form. StoreError("malformed reply ...") when unreadable.
money::Minor store_money(const Json& value, const char* what);
std::string store_time(const Json& value, const char* what);

}  // namespace talvora::catalog::ecommerce
