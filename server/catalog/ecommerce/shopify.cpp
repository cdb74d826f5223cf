// The Shopify adapter: the Admin REST API of one shop under its access token
// ("X-Shopify-Access-Token"), orders paged by the "Link" header's next
// address, products created or updated with their one variant and their
// stock set at the shop's first location; and the app's OAuth sign-in
// (authorize address, "hmac" check of the return, code exchange).
#include <algorithm>
#include <cctype>

#include <sodium.h>

#include "catalog/ecommerce/adapters.hpp"
#include "core/api/errors.hpp"

namespace talvora::catalog::ecommerce {

namespace {

// Turns calls on one shop into Admin API requests and checks the shape of the replies before using
// them. The connector methods build an address on base_, call() adds the token and a timeout, and
// a malformed reply ends the call with StoreError. push writes a product and then its stock;
// orders_since walks the pages and has order_of turn each order into a StoreOrder. The free
// functions serve the sign-in in turn: shopify_shop normalises the typed name,
// shopify_authorize_url builds the consent address, shopify_hmac_valid checks the return, and
// shopify_access_token trades the code for the token that make_shopify takes.
constexpr const char* kName = "Shopify";
// Goes between base_ and the resource path of the Admin calls; the OAuth addresses are built
// without it.
constexpr const char* kApi = "/admin/api/2024-01";
// The calls above depend on these grants: orders_since on read_orders, first_location on
// read_locations, setting stock on write_inventory. A call to another kind of resource may need a
// further scope, which a shop has to grant by signing in again.
constexpr const char* kScopes = "read_products,write_products,read_orders,read_inventory,write_inventory,read_locations";
// Bounds the page loop of orders_since: at 250 orders a page that is 500,000 orders in one call.
// Pages are asked for oldest change first, so what lies beyond the bound is newer than what was
// read.
constexpr int kMaxPages = 2000;

// The setting, when present, replaces the shop's own address for the Admin calls and the OAuth
// addresses alike. Trailing slashes are dropped because the paths appended start with one, and
// because orders_since compares next-page addresses with this base plus a slash.
std::string base_of(const std::string& shop) {
    if (auto base = setting("TALVORA_SHOPIFY_API_BASE")) {
        std::string b = *base;
        while (!b.empty() && b.back() == '/') b.pop_back();
        return b;
    }
    return "https://" + shop;
}

// The "next" address of a "Link" header, if any.
std::optional<std::string> next_link(const std::optional<std::string>& link) {
    if (!link) return std::nullopt;
    std::size_t at = 0;
    // Each turn reads one entry of the header. For `<A>; rel="previous", <B>; rel="next"` the
    // first turn finds A, sees no next in its parameters and moves past the comma; the second
    // returns B. The comma is looked for after the closing bracket, so one inside an address does
    // not split the entry.
    while (at < link->size()) {
        const auto open = link->find('<', at);
        if (open == std::string::npos) break;
        const auto close = link->find('>', open);
        if (close == std::string::npos) break;
        const auto end = link->find(',', close);
        const std::string params = link->substr(close + 1, end == std::string::npos ? std::string::npos : end - close - 1);
        if (params.find("rel=\"next\"") != std::string::npos || params.find("rel=next") != std::string::npos)
            return link->substr(open + 1, close - open - 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

// Ids arrive as numbers or text and are kept as text. Null, a missing field passed in as null, or
// another type gives an empty string, which callers test for as "no id".
std::string id_text(const Json& v) {
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_string()) return v.get<std::string>();
    return {};
}

class Shopify final : public Connector {
public:
    // base_ is computed from the member shop_, as the parameter has been moved from by then.
    Shopify(std::string shop, std::string token) : shop_(std::move(shop)), token_(std::move(token)), base_(base_of(shop_)) {}

    std::string verify() override {
        const Json body = get(base_ + kApi + "/shop.json");
        // The contains checks must come first: body is const, and operator[] on a const Json
        // object has undefined behaviour for a key that is not there. The same guard appears
        // before the other lookups in this class.
        if (!body.is_object() || !body.contains("shop") || !body["shop"].is_object())
            throw StoreError("Shopify sent a malformed reply");
        const Json& shop = body["shop"];
        // A shop without a usable name is shown by its address instead, so a good token still
        // verifies.
        return shop.contains("name") && shop["name"].is_string() ? shop["name"].get<std::string>() : shop_;
    }

    std::vector<Pushed> push(const std::vector<PushItem>& items) override {
        std::vector<Pushed> out;
        // Returns before first_location, so an empty batch costs no request.
        if (items.empty()) return out;
        // Looked up once per batch and used for the stock of each item in it.
        const std::string location = first_location();
        for (const auto& item : items) {
            // The price goes out as decimal text, and inventory_management set to "shopify" makes
            // the shop track stock for the variant, which the stock call further down relies on.
            Json variant = {{"sku", item.sku}, {"price", money_text(item.price)}, {"inventory_management", "shopify"}};
            Json product = {{"title", item.name}, {"status", item.active ? "active" : "draft"}};
            Pushed p{item.product_id, item.remote_id, item.remote_stock_id};
            // remote_stock_id packs two ids as "variant:inventory item", for example "808:4921".
            // Both remote_id and a stock id with a colon are needed to update; lacking either, the
            // product is created and both ids in p are replaced by the new ones.
            const auto colon = item.remote_stock_id.find(':');
            if (!item.remote_id.empty() && colon != std::string::npos) {
                // The variant is sent with its id so that the update changes the existing variant
                // rather than describing a new one.
                variant["id"] = std::stoll(item.remote_stock_id.substr(0, colon));
                product["id"] = std::stoll(item.remote_id);
                product["variants"] = Json::array({variant});
                send("PUT", base_ + kApi + "/products/" + item.remote_id + ".json", {{"product", product}});
            } else {
                product["variants"] = Json::array({variant});
                const Json made = send("POST", base_ + kApi + "/products.json", {{"product", product}});
                const Json* v = nullptr;
                if (made.contains("product") && made["product"].is_object() && made["product"].contains("variants") &&
                    made["product"]["variants"].is_array() && !made["product"]["variants"].empty())
                    v = &made["product"]["variants"][0];
                // The new product's id must be readable before it is returned, since the caller
                // stores it to find the product again on the next push.
                if (!v || id_text(made["product"].value("id", Json())).empty() || !v->is_object())
                    throw StoreError("Shopify sent a malformed reply to a new product");
                p.remote_id = id_text(made["product"]["id"]);
                // An inventory id missing from the reply leaves the part after the colon empty,
                // and the stock call below is then skipped.
                p.remote_stock_id = id_text(v->value("id", Json())) + ":" + id_text(v->value("inventory_item_id", Json()));
            }
            // From "808:4921" this takes "4921". On an update it comes from the stored id, on a
            // create from the one just built.
            const std::string inventory_item = p.remote_stock_id.substr(p.remote_stock_id.find(':') + 1);
            // With no active location the product is still published, but its stock is left as it
            // is. The call sets an absolute amount, so repeating it with the same value changes
            // nothing.
            if (!location.empty() && !inventory_item.empty())
                send("POST", base_ + kApi + "/inventory_levels/set.json",
                     {{"location_id", std::stoll(location)},
                      {"inventory_item_id", std::stoll(inventory_item)},
                      {"available", item.stock}});
            out.push_back(std::move(p));
        }
        return out;
    }

    std::vector<StoreOrder> orders_since(const std::optional<std::string>& since) override {
        std::string url = base_ + kApi + "/orders.json?status=any&limit=250&order=updated_at%20asc";
        // Without a cursor the filter is left out and the listing starts from the oldest change.
        // The value is encoded because it goes into a query string.
        if (since) url += "&updated_at_min=" + outbound::encode(*since);
        std::vector<StoreOrder> orders;
        for (int page = 0; page < kMaxPages; ++page) {
            const auto r = call("GET", url, {});
            const Json body = store_json(r, kName);
            if (!body.is_object() || !body.contains("orders") || !body["orders"].is_array())
                throw StoreError("Shopify sent a malformed reply: no orders list");
            for (const auto& o : body["orders"]) orders.push_back(order_of(o));
            const auto next = next_link(r.header("Link"));
            if (!next) break;
            // Only the shop's own addresses are followed.
            if (next->rfind(base_ + "/", 0) != 0) throw StoreError("Shopify sent a next page on another address");
            // The next address is used whole, as it carries its own query. The check above
            // compares with base_ plus a slash, so a longer host name that merely begins with
            // base_ does not pass, and call() sends the token only to addresses under the base.
            url = *next;
        }
        // run_sync advances its cursor along this list, so it must ascend by the converted
        // updated_at. The stable sort keeps the store's order among equal times.
        std::stable_sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) { return a.updated_at < b.updated_at; });
        return orders;
    }

private:
    outbound::Response call(const std::string& method, const std::string& url, const Json& body) {
        outbound::Request r;
        r.method = method;
        r.url = url;
        r.headers = {{"X-Shopify-Access-Token", token_}, {"Accept", "application/json"}};
        // A null body, which get() passes as {}, means no body and no Content-Type header.
        if (!body.is_null()) {
            r.headers.emplace_back("Content-Type", "application/json");
            r.body = body.dump();
        }
        // The limit is 20 seconds for each request, not for a whole push or listing.
        r.timeout = std::chrono::milliseconds(20'000);
        return store_call(r, kName);
    }
    Json get(const std::string& url) { return store_json(call("GET", url, {}), kName); }
    Json send(const std::string& method, const std::string& url, const Json& body) {
        return store_json(call(method, url, body), kName);
    }

    // Takes the first location that is active, counting one without an "active" field as active.
    // Returns an empty string when there is none, which push reads as "do not set stock".
    std::string first_location() {
        const Json body = get(base_ + kApi + "/locations.json");
        if (!body.is_object() || !body.contains("locations") || !body["locations"].is_array())
            throw StoreError("Shopify sent a malformed reply: no locations list");
        for (const auto& l : body["locations"])
            if (l.is_object() && l.value("active", true)) return id_text(l.value("id", Json()));
        return {};
    }

    static StoreOrder order_of(const Json& o) {
        if (!o.is_object()) throw StoreError("Shopify sent a malformed reply: an order is not an object");
        StoreOrder s;
        s.id = id_text(o.value("id", Json()));
        if (s.id.empty()) throw StoreError("Shopify sent a malformed reply: an order without an id");
        s.number = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : s.id;
        // created_at stands in only when the updated_at key is absent; a null updated_at is passed
        // on to store_time as null.
        s.updated_at = store_time(o.value("updated_at", o.value("created_at", Json())), "updated_at");
        s.currency = o.value("currency", "");
        const std::string financial = o.contains("financial_status") && o["financial_status"].is_string()
                                          ? o["financial_status"].get<std::string>() : "";
        const bool cancelled = o.contains("cancelled_at") && !o["cancelled_at"].is_null();
        // Orders in other financial states, such as pending or refunded, are still returned but
        // marked not payable, so run_sync can move its cursor past them without booking.
        s.payable = !cancelled && (financial == "paid" || financial == "partially_refunded");
        s.total = store_money(o.value("total_price", Json()), "total_price");
        s.tax = store_money(o.value("total_tax", Json()), "total_tax");
        // An order can hold several shipping lines; their prices are summed through
        // money::add_amount.
        if (o.contains("shipping_lines") && o["shipping_lines"].is_array())
            for (const auto& l : o["shipping_lines"])
                if (l.is_object()) s.shipping = money::add_amount(s.shipping, store_money(l.value("price", Json()), "shipping price"), "shipping");
        if (o.contains("customer") && o["customer"].is_object()) {
            const Json& c = o["customer"];
            const std::string first = c.contains("first_name") && c["first_name"].is_string() ? c["first_name"].get<std::string>() : "";
            const std::string last = c.contains("last_name") && c["last_name"].is_string() ? c["last_name"].get<std::string>() : "";
            s.customer_name = first.empty() ? last : last.empty() ? first : first + " " + last;
        }
        if (!o.contains("line_items") || !o["line_items"].is_array())
            throw StoreError("Shopify sent a malformed reply: order " + s.number + " has no line items");
        for (const auto& li : o["line_items"]) {
            if (!li.is_object()) throw StoreError("Shopify sent a malformed reply: a line item is not an object");
            OrderLine line;
            // A line without a product id gives an empty string here, and product_of then falls
            // back to the SKU.
            line.remote_product_id = id_text(li.value("product_id", Json()));
            line.sku = li.contains("sku") && li["sku"].is_string() ? li["sku"].get<std::string>() : "";
            line.name = li.contains("title") && li["title"].is_string() ? li["title"].get<std::string>() : "Item";
            const Json q = li.value("quantity", Json());
            // Accepts whole quantities from 1 to 1,000,000, which also keeps the multiplication
            // below far from overflow.
            if (!q.is_number_integer() || q.get<std::int64_t>() <= 0 || q.get<std::int64_t>() > 1'000'000)
                throw StoreError("Shopify sent a malformed reply: a line of order " + s.number + " has no quantity");
            // Quantities are held in thousandths of a unit, so 3 becomes 3000.
            line.quantity = q.get<std::int64_t>() * 1000;
            line.unit_price = store_money(li.value("price", Json()), "price");
            s.lines.push_back(std::move(line));
        }
        return s;
    }

    // The order matters: members are initialised as declared, and base_ reads shop_.
    std::string shop_, token_, base_;
};

// Uses the init, update and final calls because they take a key of any length, while libsodium's
// one-shot function expects exactly 32 bytes. The result is 64 lowercase hex digits.
std::string hex_hmac(const std::string& key, const std::string& message) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&st, mac);
    char hex[sizeof mac * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return hex;
}

}  // namespace

std::unique_ptr<Connector> make_shopify(const Json& credentials) {
    return std::make_unique<Shopify>(credentials.value("shop", ""), credentials.value("accessToken", ""));
}

std::string shopify_shop(const std::string& typed) {
    std::string shop;
    for (char c : typed) shop.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (const char* prefix : {"https://", "http://"})
        if (shop.rfind(prefix, 0) == 0) shop.erase(0, std::string(prefix).size());
    while (!shop.empty() && shop.back() == '/') shop.pop_back();
    if (shop.find('.') == std::string::npos) shop += ".myshopify.com";
    const std::string suffix = ".myshopify.com";
    const bool shaped = shop.size() > suffix.size() && shop.size() <= 120 &&
                        shop.compare(shop.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string name = shaped ? shop.substr(0, shop.size() - suffix.size()) : "";
    // The name becomes the host in base_of, so only letters, digits and hyphens pass. That rules
    // out slashes, colons and "@", as well as further dots: "a.b.myshopify.com" is refused.
    const bool name_ok = !name.empty() && std::isalnum(static_cast<unsigned char>(name.front())) &&
                         std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
    if (!name_ok) throw BadRequest("shop", "Enter the shop's address, such as your-store.myshopify.com");
    return shop;
}

std::string shopify_authorize_url(const std::string& shop, const std::string& state, const std::string& redirect_uri) {
    return base_of(shop) + "/admin/oauth/authorize?" +
           outbound::form({{"client_id", setting("TALVORA_SHOPIFY_CLIENT_ID").value_or("")},
                           {"scope", kScopes},
                           {"redirect_uri", redirect_uri},
                           {"state", state}});
}

bool shopify_hmac_valid(const std::vector<std::pair<std::string, std::string>>& query) {
    std::string given;
    std::vector<std::pair<std::string, std::string>> rest;
    // The hmac itself and "signature" are not part of the signed text; the remaining parameters
    // are, including ones this code does not know.
    for (const auto& [k, v] : query) {
        if (k == "hmac") given = v;
        else if (k != "signature") rest.emplace_back(k, v);
    }
    // Rejects a missing hmac, and guarantees that both buffers hold the 64 characters that
    // sodium_memcmp reads below.
    if (given.size() != crypto_auth_hmacsha256_BYTES * 2) return false;
    // The signed text has its parameters in key order, joined as "code=abc&shop=x&state=y", so the
    // order in which they arrived must not matter.
    std::sort(rest.begin(), rest.end());
    std::string message;
    for (const auto& [k, v] : rest) message += (message.empty() ? "" : "&") + k + "=" + v;
    const std::string expected = hex_hmac(setting("TALVORA_SHOPIFY_CLIENT_SECRET").value_or(""), message);
    std::string lower = given;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Compares in constant time, so the time taken does not tell how many leading digits matched.
    // Both sides are lowercase by now.
    return sodium_memcmp(expected.data(), lower.data(), expected.size()) == 0;
}

// Sends the code with the app's id and secret and returns the token, never an empty one: a reply
// without a token as non-empty text throws StoreError.
std::string shopify_access_token(const std::string& shop, const std::string& code) {
    outbound::Request r;
    r.method = "POST";
    r.url = base_of(shop) + "/admin/oauth/access_token";
    r.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    r.body = Json{{"client_id", setting("TALVORA_SHOPIFY_CLIENT_ID").value_or("")},
                  {"client_secret", setting("TALVORA_SHOPIFY_CLIENT_SECRET").value_or("")},
                  {"code", code}}
                 .dump();
    const Json body = store_json(store_call(r, kName), kName);
    if (!body.is_object() || !body.contains("access_token") || !body["access_token"].is_string() ||
        body["access_token"].get<std::string>().empty())
        throw StoreError("Shopify sent a malformed reply: no access token");
    return body["access_token"].get<std::string>();
}

}  // namespace talvora::catalog::ecommerce
