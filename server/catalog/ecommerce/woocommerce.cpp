// The WooCommerce adapter: the store's REST API (/wp-json/wc/v3) over HTTPS
// with the consumer key and secret as basic authentication; orders paged by
// page and per_page up to the "X-WP-TotalPages" answer header; products
// created and updated through the batch endpoint, 100 at a time.
#include <algorithm>
#include <cctype>

#include "catalog/ecommerce/adapters.hpp"
#include "core/api/errors.hpp"
#include "core/app/validate.hpp"

namespace talvora::catalog::ecommerce {

namespace {

// Translates between the Connector interface and the store's REST API in both directions: products
// go out, orders come in. read_credentials turns the submitted form into three fields, and
// make_woocommerce builds a connector from those same fields. verify, push and orders_since send
// their requests through call(), which adds the address and the key pair. Answers are checked for
// their shape before use, and one that does not fit ends the operation with a StoreError. Nothing
// changes in the object after construction, so its methods do not depend on an order of calls.
constexpr const char* kName = "WooCommerce";
constexpr const char* kApi = "/wp-json/wc/v3";
// Bounds the page loop whatever number the store's header claims, and keeps that number small
// enough to fit an int.
constexpr int kMaxPages = 2000;
// Counts creates and updates together, since both travel in one batch request.
constexpr std::size_t kBatch = 100;

// The store may send an id as a number or as text. Anything else, null included, gives an empty
// string, which callers take as no id; the number 0 gives "0" and has to be checked for
// separately.
std::string id_text(const Json& v) {
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_string()) return v.get<std::string>();
    return {};
}

// The key is looked up first because indexing a const object by a missing key is not allowed. A
// missing value and one that is not text both read as empty.
std::string text_of(const Json& o, const char* key) {
    return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

class WooCommerce final : public Connector {
public:
    // A configured base address replaces the store's own and lifts the limit to public addresses.
    // Closing slashes are removed because the paths added later begin with one.
    WooCommerce(std::string store, std::string key, std::string secret)
        : key_(std::move(key)), secret_(std::move(secret)) {
        if (auto base = setting("TALVORA_WOOCOMMERCE_API_BASE")) {
            base_ = *base;
            public_only_ = false;
        } else {
            base_ = std::move(store);
        }
        while (!base_.empty() && base_.back() == '/') base_.pop_back();
    }

    // Asks for a single order, which is enough to show that the key pair is accepted for reading
    // orders. A reply that is valid JSON but not a list is refused too, as some other service may
    // be answering.
    std::string verify() override {
        const Json body = store_json(call("GET", std::string(kApi) + "/orders?per_page=1", {}), kName);
        if (!body.is_array()) throw StoreError("WooCommerce sent a malformed reply: no orders list");
        return outbound::origin(base_);
    }

    // Products without a remote id are created, the others updated, at most 100 to a request: 250
    // items go out as 100, 100 and 50. No items means no request. The pointer lists run parallel
    // to the JSON arrays, so that take() can match answers to items by position.
    std::vector<Pushed> push(const std::vector<PushItem>& items) override {
        std::vector<Pushed> out;
        for (std::size_t from = 0; from < items.size(); from += kBatch) {
            const std::size_t to = std::min(items.size(), from + kBatch);
            Json create = Json::array(), update = Json::array();
            std::vector<const PushItem*> created, updated;
            for (std::size_t i = from; i < to; ++i) {
                const PushItem& item = items[i];
                Json p = {{"name", item.name},
                          {"regular_price", money_text(item.price)},
                          {"manage_stock", true},
                          {"stock_quantity", item.stock},
                          {"status", item.active ? "publish" : "draft"}};
                // Left out when empty, so that a product without a SKU is not sent with a blank
                // one.
                if (!item.sku.empty()) p["sku"] = item.sku;
                if (item.remote_id.empty()) {
                    create.push_back(std::move(p));
                    created.push_back(&item);
                } else {
                    p["id"] = std::stoll(item.remote_id);
                    update.push_back(std::move(p));
                    updated.push_back(&item);
                }
            }
            const Json body = store_json(call("POST", std::string(kApi) + "/products/batch",
                                              {{"create", create}, {"update", update}}),
                                         kName);
            if (!body.is_object()) throw StoreError("WooCommerce sent a malformed reply to a product batch");
            std::vector<PushItem> existing;
            take(body, "create", created, out, &existing);
            take(body, "update", updated, out, nullptr);
            // Products the store already had under their SKU are linked and updated.
            if (!existing.empty()) {
                // Calling push again ends after one step: these items now have a remote id, so
                // they go out as updates, and the update part is read without an existing list to
                // add to.
                const auto linked = push(existing);
                out.insert(out.end(), linked.begin(), linked.end());
            }
        }
        return out;
    }

    // Reads page after page and returns nothing until the last has arrived, so a failure on a
    // later page discards the earlier ones. Unpaid orders are included and marked as not payable.
    std::vector<StoreOrder> orders_since(const std::optional<std::string>& since) override {
        std::vector<StoreOrder> orders;
        for (int page = 1; page <= kMaxPages; ++page) {
            std::string path = std::string(kApi) + "/orders?orderby=modified&order=asc&per_page=100&dates_are_gmt=true&page=" +
                               std::to_string(page);
            // Cuts the time to whole seconds without a zone: "2026-11-02T11:00:00.000Z" becomes
            // "2026-11-02T11:00:00". The dates_are_gmt parameter tells the store to read it as
            // UTC.
            if (since) path += "&modified_after=" + outbound::encode(since->substr(0, 19));
            const auto r = call("GET", path, {});
            const Json body = store_json(r, kName);
            if (!body.is_array()) throw StoreError("WooCommerce sent a malformed reply: no orders list");
            for (const auto& o : body) orders.push_back(order_of(o));
            const auto pages_text = r.header("X-WP-TotalPages");
            int pages = 1;
            if (pages_text) {
                const auto n = money::parse_scaled(*pages_text, 0);
                if (!n || *n < 0) throw StoreError("WooCommerce sent a malformed reply: X-WP-TotalPages");
                pages = static_cast<int>(std::min<std::int64_t>(*n, kMaxPages));
            }
            // With a header of "2" the loop goes on after page 1 and stops after page 2. Without
            // the header the count stays 1, so one page is read. An empty page ends the loop
            // whatever the header said.
            if (page >= pages || body.empty()) break;
        }
        // Sorts by the converted times, oldest first; orders changed at the same moment keep the
        // order in which the store sent them.
        std::stable_sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) { return a.updated_at < b.updated_at; });
        return orders;
    }

private:
    outbound::Response call(const std::string& method, const std::string& path, const Json& body) {
        outbound::Request r;
        r.method = method;
        r.url = base_ + path;
        r.headers = {{"Accept", "application/json"}};
        // Callers pass {} for a GET, which arrives as null, so neither a body nor a content type
        // is sent.
        if (!body.is_null()) {
            r.headers.emplace_back("Content-Type", "application/json");
            r.body = body.dump();
        }
        r.basic_auth = std::make_pair(key_, secret_);
        r.public_only = public_only_;
        r.timeout = std::chrono::milliseconds(20'000);
        return store_call(r, kName);
    }

    // The store's ids of the `sent` items from one part of a batch answer. A
    // create refused because the SKU is taken goes to `existing` with the id
    // the store names for it ("data.resource_id").
    static void take(const Json& body, const char* part, const std::vector<const PushItem*>& sent, std::vector<Pushed>& out,
                     std::vector<PushItem>* existing) {
        // The answer may lack a part for which nothing was sent, so this comes before the shape
        // check. After it the sizes must agree, because answers are matched to items by position
        // alone.
        if (sent.empty()) return;
        if (!body.contains(part) || !body[part].is_array() || body[part].size() != sent.size())
            throw StoreError("WooCommerce sent a malformed reply to a product batch");
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const Json& answer = body[part][i];
            if (answer.is_object() && answer.contains("error") && answer["error"].is_object()) {
                const Json& error = answer["error"];
                const std::string taken = error.contains("data") && error["data"].is_object()
                                              ? id_text(error["data"].value("resource_id", Json())) : "";
                // Needs a list to add to, the store's code for a taken SKU and a usable id. If one
                // of these is missing, as with an update, the error ends the push and names the
                // product.
                if (existing && text_of(error, "code") == "product_invalid_sku" && !taken.empty() && taken != "0") {
                    PushItem again = *sent[i];
                    again.remote_id = taken;
                    existing->push_back(std::move(again));
                    continue;
                }
                throw StoreError("WooCommerce refused product " + sent[i]->name + ": " + text_of(error, "message"));
            }
            const std::string id = answer.is_object() ? id_text(answer.value("id", Json())) : "";
            if (id.empty() || id == "0") throw StoreError("WooCommerce sent a malformed reply to a product batch");
            out.push_back({sent[i]->product_id, id, {}});
        }
    }

    static StoreOrder order_of(const Json& o) {
        if (!o.is_object()) throw StoreError("WooCommerce sent a malformed reply: an order is not an object");
        StoreOrder s;
        s.id = id_text(o.value("id", Json()));
        if (s.id.empty()) throw StoreError("WooCommerce sent a malformed reply: an order without an id");
        s.number = text_of(o, "number").empty() ? s.id : text_of(o, "number");
        // The creation date stands in only when the modification key is absent; a key that is
        // present but null is passed on as it is.
        s.updated_at = store_time(o.value("date_modified_gmt", o.value("date_created_gmt", Json())), "date_modified_gmt");
        s.currency = text_of(o, "currency");
        const std::string status = text_of(o, "status");
        s.payable = status == "processing" || status == "completed";
        s.total = store_money(o.value("total", Json()), "total");
        s.tax = store_money(o.value("total_tax", Json()), "total_tax");
        s.shipping = store_money(o.value("shipping_total", Json()), "shipping_total");
        if (o.contains("billing") && o["billing"].is_object()) {
            const std::string first = text_of(o["billing"], "first_name"), last = text_of(o["billing"], "last_name");
            // Joins the two names with a space only when both are there: "Ada" and "Byron" give
            // "Ada Byron", and a single name stands alone.
            s.customer_name = first.empty() ? last : last.empty() ? first : first + " " + last;
        }
        if (!o.contains("line_items") || !o["line_items"].is_array())
            throw StoreError("WooCommerce sent a malformed reply: order " + s.number + " has no line items");
        for (const auto& li : o["line_items"]) {
            if (!li.is_object()) throw StoreError("WooCommerce sent a malformed reply: a line item is not an object");
            OrderLine line;
            line.remote_product_id = id_text(li.value("product_id", Json()));
            // The store writes 0 for a line without a product, so it is cleared and not kept as an
            // id.
            if (line.remote_product_id == "0") line.remote_product_id.clear();
            line.sku = text_of(li, "sku");
            line.name = text_of(li, "name").empty() ? "Item" : text_of(li, "name");
            const Json q = li.value("quantity", Json());
            // The lower limit also protects the division for the unit price below, and the upper
            // one keeps the step to thousandths well within range. Two pieces are stored as 2000.
            if (!q.is_number_integer() || q.get<std::int64_t>() <= 0 || q.get<std::int64_t>() > 1'000'000)
                throw StoreError("WooCommerce sent a malformed reply: a line of order " + s.number + " has no quantity");
            line.quantity = q.get<std::int64_t>() * 1000;
            // "subtotal" is the line before discounts and tax; the unit price
            // is what the line came to, over its quantity.
            const money::Minor line_total = store_money(li.value("total", Json()), "line total");
            // The rounded price need not multiply back to the line: 10.00 for three gives 333, and
            // 3 x 333 is 999, not 1000. The order's own total is therefore carried separately in
            // s.total.
            line.unit_price = money::mul_div_round(line_total, 1, q.get<std::int64_t>());
            s.lines.push_back(std::move(line));
        }
        return s;
    }

    std::string key_, secret_, base_;
    bool public_only_ = true;
};

// Trims spaces and tabs at both ends before testing for empty, so a field of blanks counts as
// missing. For such a field the first erase removes the whole text, and the second then has
// nothing left to do.
std::string required(const Json& body, const char* field, const char* label) {
    const auto value = app::optional_text(body, field, {0, 500});
    std::string v = value.value_or("");
    v.erase(0, v.find_first_not_of(" \t"));
    v.erase(v.find_last_not_of(" \t") + 1);
    if (v.empty()) throw BadRequest(field, std::string(label) + " is required");
    return v;
}

}  // namespace

// Expects an object with the field names that read_credentials returns; a missing field becomes an
// empty string.
std::unique_ptr<Connector> make_woocommerce(const Json& credentials) {
    return std::make_unique<WooCommerce>(credentials.value("storeUrl", ""), credentials.value("apiKey", ""),
                                         credentials.value("apiSecret", ""));
}

Json read_credentials(const std::string& platform, const Json& body) {
    if (platform != "woocommerce") throw BadRequest("platform", "This platform does not connect with a credentials form");
    std::string url = required(body, "storeUrl", "Store URL");
    std::string lower = url;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("http://", 0) == 0)
        throw BadRequest("storeUrl", "The store must be reached over https:// so the consumer secret is not sent in clear");
    if (lower.rfind("https://", 0) != 0) url = "https://" + url;
    const std::string host = url.substr(8, url.find_first_of("/?#", 8) == std::string::npos ? std::string::npos : url.find_first_of("/?#", 8) - 8);
    if (host.empty() || host.find('@') != std::string::npos || url.find_first_of("?# ") != std::string::npos)
        throw BadRequest("storeUrl", "Store URL must be the store's address, such as https://your-store.com");
    while (!url.empty() && url.back() == '/') url.pop_back();
    // The address has been checked by now, so a form with several mistakes reports the address
    // first, then the key, then the secret.
    return {{"storeUrl", url},
            {"apiKey", required(body, "apiKey", "Consumer Key")},
            {"apiSecret", required(body, "apiSecret", "Consumer Secret")}};
}

}  // namespace talvora::catalog::ecommerce
