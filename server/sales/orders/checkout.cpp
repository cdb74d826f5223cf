// POST /admin/pos/checkout: one sale in one transaction. Every line is
// checked against the caller's catalogue (a product of the business and the
// active branch, quantity above 0, price not below its floor); totals, taxes,
// charges, payment, change and balance are computed here in minor units; the
// sold quantities leave stock; the invoice number comes from the business's
// counter row in the same transaction; the customer's figures follow what
// was collected. A repeated request with the same idempotency key answers the
// first order; the same key with other contents answers 409 with that order.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "sales/orders/handlers.hpp"
#include "sales/orders/orders.hpp"
#include "sales/orders/stock.hpp"
#include "sales/settings/settings.hpp"
#include "sales/orders/totals.hpp"

namespace talvora::sales::orders {

namespace {

// Turns one checkout request into an order, its lines, its payment and the stock and customer
// changes that go with it. checkout parses the body with read_body before it takes a database
// session, then answers an already used idempotency key through replay. Otherwise one transaction
// claims the key, runs write_sale, ties the key to the new order and writes the audit entry.
// write_sale loads and checks the products, passes their lines to compute_totals and the result to
// split_payment, and only then bumps the invoice counter and inserts. Amounts travel as integers
// in hundredths and quantities in thousandths.
constexpr std::size_t kMaxLines = 500;
constexpr std::size_t kMaxCharges = 50;

constexpr std::string_view kProducts =
    "SELECT p.id, p.name, p.sku, p.barcode, p.status, p.branch_id, p.min_selling_price_minor, p.is_tax_excluded, "
    "p.warranty_days, p.cost_minor, t.name AS tax_name, t.percentage_bp AS tax_rate "
    "FROM products p LEFT JOIN taxes t ON t.id = p.tax_id AND t.business_id = p.business_id "
    "WHERE p.business_id = ? AND p.id IN (";
// Products read (and on PostgreSQL locked, in id order) per statement.
constexpr std::size_t kProductChunk = 16;
// Lines written per INSERT.
constexpr std::size_t kItemChunk = 8;
constexpr std::string_view kCustomer = "SELECT id FROM customers WHERE id = ? AND business_id = ?";
constexpr std::string_view kKeyFind =
    "SELECT order_id, request_hash FROM order_idempotency_keys WHERE business_id = ? AND idempotency_key = ?";
constexpr std::string_view kKeyClaim =
    "INSERT INTO order_idempotency_keys (business_id, idempotency_key, request_hash, created_at) VALUES (?, ?, ?, ?)";
constexpr std::string_view kKeySet =
    "UPDATE order_idempotency_keys SET order_id = ? WHERE business_id = ? AND idempotency_key = ?";
// The next invoice number in one statement (the row is made on first use).
constexpr std::string_view kCounterNext =
    "INSERT INTO order_counters (business_id, last_number) VALUES (?, 1) ON CONFLICT (business_id) "
    "DO UPDATE SET last_number = order_counters.last_number + 1 RETURNING last_number";
constexpr std::string_view kInsertOrder =
    "INSERT INTO orders (business_id, branch_id, invoice_seq, order_number, customer_id, created_by, status, "
    "payment_method, currency, subtotal_minor, tax_minor, included_tax_minor, charges_minor, adjustment_minor, "
    "total_minor, amount_paid_minor, balance_due_minor, amount_received_minor, change_minor, collected_usd_minor, "
    "taxes_json, misc_charges_json, placed_at, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kInsertItems =
    "INSERT INTO order_items (order_id, business_id, product_id, product_name, sku, barcode, quantity_milli, "
    "unit_price_minor, line_total_minor, tax_name, tax_basis, tax_excluded, warranty_days, position, unit_cost_minor) "
    "VALUES ";
constexpr std::string_view kItemRow = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Each sold line keeps its product's cost at the sale: lines whose product
// was not read here take it from the product now.
constexpr std::string_view kItemCosts =
    "UPDATE order_items SET unit_cost_minor = (SELECT p.cost_minor FROM products p WHERE p.id = order_items.product_id "
    "AND p.business_id = order_items.business_id) WHERE order_id = ? AND business_id = ? AND product_id IS NOT NULL";
constexpr std::string_view kInsertPayment =
    "INSERT INTO order_payments (order_id, business_id, branch_id, kind, method, amount_minor, received_by, paid_at) "
    "VALUES (?, ?, ?, 'sale', ?, ?, ?, ?)";
constexpr std::string_view kSetProvisional = "UPDATE orders SET provisional_number = ? WHERE id = ? AND business_id = ?";
// A sale whose online attempt was stored but unanswered comes back from the
// outbox with its receipt number: the stored order takes it, once.
constexpr std::string_view kLabelKeyed =
    "UPDATE orders SET provisional_number = ? WHERE provisional_number IS NULL AND business_id = ? AND id = "
    "(SELECT order_id FROM order_idempotency_keys WHERE business_id = ? AND idempotency_key = ?)";
constexpr std::string_view kCustomerFigures =
    "UPDATE customers SET total_orders = total_orders + 1, total_spent_minor = total_spent_minor + ?, "
    "total_spent_usd_minor = total_spent_usd_minor + ?, last_visit = ?, updated_at = ? WHERE id = ? AND business_id = ?";

// An absent value is bound as SQL NULL, which keeps "not given" apart from 0 or an empty text in
// the stored row.
data::Value opt(const std::optional<std::string>& v) { return v ? data::Value(*v) : data::Value(nullptr); }
data::Value opt(const std::optional<std::int64_t>& v) { return v ? data::Value(*v) : data::Value(nullptr); }

// One line as the client sent it: ranges are checked, but the product and its price floor are not
// until load_product.
struct Item {
    std::int64_t product_id = 0;
    Milli quantity = 0;
    Minor unit_price = 0;
};

struct Body {
    std::vector<Item> items;
    std::string method;
    std::optional<std::int64_t> customer_id;
    std::vector<SaleCharge> charges;
    Json charges_json = Json::array();
    std::optional<Minor> received, partial, custom_total;
    std::optional<std::string> key;
    std::optional<std::string> provisional;  // the receipt number of a sale made offline
    std::optional<std::string> sold_at;      // when that offline sale was made (never later than now)
    std::string digest;  // of what the sale is made of, whatever its spelling on the wire
};

// The request's contents in one canonical text, read back from the parsed
// figures, so "1" and 1.0 give the same digest.
std::string request_digest(const Body& b) {
    Json canonical = {{"method", b.method},
                      {"customer", b.customer_id ? Json(*b.customer_id) : Json(nullptr)},
                      {"received", b.received ? Json(*b.received) : Json(nullptr)},
                      {"partial", b.partial ? Json(*b.partial) : Json(nullptr)},
                      {"total", b.custom_total ? Json(*b.custom_total) : Json(nullptr)}};
    Json items = Json::array();
    for (const auto& it : b.items) items.push_back({it.product_id, it.quantity, it.unit_price});
    Json charges = Json::array();
    for (const auto& c : b.charges) charges.push_back({c.name, c.percentage, c.amount});
    canonical["items"] = std::move(items);
    canonical["charges"] = std::move(charges);
    return data::token_digest(canonical.dump());
}

// "OFF-" then branch, device and sequence parts of letters, digits and "_".
bool provisional_number_valid(const std::string& n) {
    if (n.rfind("OFF-", 0) != 0) return false;
    int parts = 1;
    char last = '-';
    for (std::size_t i = 4; i < n.size(); ++i) {
        const char c = n[i];
        if (c == '-') {
            if (last == '-') return false;
            ++parts;
        } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
        last = c;
    }
    return parts >= 3 && last != '-';
}

// Builds the path of a field in an error, with a zero-based index: list "items", index 2 and field
// "quantity" give items[2].quantity.
std::string at(std::string_view list, std::size_t i, std::string_view field) {
    return std::string(list) + "[" + std::to_string(i) + "]." + std::string(field);
}

// Takes a JSON integer or a string of 1 to 18 digits, so 42 and "42" are the same id while 4.5,
// "-1" and "" are refused. Any 18-digit number fits in 64 bits, so std::stoll cannot run out of
// range; a 19-digit one might.
std::int64_t id_value(const Json& value, const std::string& field) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (!text.empty() && text.size() < 19 && text.find_first_not_of("0123456789") == std::string::npos)
            return std::stoll(text);
    }
    throw BadRequest(field, field + " must be an id");
}

Body read_body(const Request& request) {
    const Json& body = app::object_body(request);
    Body b;
    auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        throw BadRequest("items", "items must list at least one product");
    if (items->size() > kMaxLines) throw BadRequest("items", "A sale takes at most 500 lines");
    for (std::size_t i = 0; i < items->size(); ++i) {
        const Json& item = (*items)[i];
        if (!item.is_object()) throw BadRequest(at("items", i, "productId"), "Each item must be an object");
        if (!item.contains("productId")) throw BadRequest(at("items", i, "productId"), "productId is required");
        Item it;
        it.product_id = id_value(item["productId"], at("items", i, "productId"));
        if (!item.contains("quantity")) throw BadRequest(at("items", i, "quantity"), "quantity is required");
        it.quantity = money::milli_of(item["quantity"], at("items", i, "quantity"));
        if (it.quantity <= 0) throw BadRequest(at("items", i, "quantity"), "quantity must be above 0");
        if (it.quantity > money::kMaxQuantity) throw BadRequest(at("items", i, "quantity"), "quantity is too large");
        if (!item.contains("unitPrice")) throw BadRequest(at("items", i, "unitPrice"), "unitPrice is required");
        it.unit_price = money::minor_of(item["unitPrice"], at("items", i, "unitPrice"));
        if (it.unit_price < 0) throw BadRequest(at("items", i, "unitPrice"), "unitPrice cannot be negative");
        if (it.unit_price > money::kMaxUnitPrice) throw BadRequest(at("items", i, "unitPrice"), "unitPrice is too large");
        b.items.push_back(it);
    }
    b.method = app::require_choice(body, "paymentMethod", {"Cash", "Card", "Digital Wallet"});
    if (auto c = body.find("customerId"); c != body.end() && !c->is_null() && !(c->is_string() && c->get<std::string>().empty()))
        b.customer_id = id_value(*c, "customerId");
    if (auto charges = body.find("miscCharges"); charges != body.end() && !charges->is_null()) {
        if (!charges->is_array()) throw BadRequest("miscCharges", "miscCharges must be a list");
        if (charges->size() > kMaxCharges) throw BadRequest("miscCharges", "A sale takes at most 50 charges");
        for (std::size_t i = 0; i < charges->size(); ++i) {
            const Json& c = (*charges)[i];
            if (!c.is_object()) throw BadRequest(at("miscCharges", i, "name"), "Each charge must be an object");
            SaleCharge charge;
            charge.name = app::require_text(c, "name", {1, 120});
            if (!c.contains("amount")) throw BadRequest(at("miscCharges", i, "amount"), "amount is required");
            charge.amount = money::minor_of(c["amount"], at("miscCharges", i, "amount"));
            if (charge.amount < 0) throw BadRequest(at("miscCharges", i, "amount"), "amount cannot be negative");
            auto type = c.find("type");
            charge.percentage = type != c.end() && type->is_string() && *type == "percentage";
            if (charge.percentage && charge.amount > 10'000)
                throw BadRequest(at("miscCharges", i, "amount"), "A percentage charge is at most 100");
            if (!charge.percentage && charge.amount > money::kMaxUnitPrice)
                throw BadRequest(at("miscCharges", i, "amount"), "amount is too large");
            b.charges.push_back(charge);
        }
    }
    b.received = money::optional_minor(body, "amountReceived", 0, money::kMaxAmount);
    b.partial = money::optional_minor(body, "amountPaid", 0, money::kMaxAmount);
    b.custom_total = money::optional_minor(body, "customTotal", 0, money::kMaxAmount);
    if (auto key = request.header("Idempotency-Key")) b.key = *key;
    else if (auto k = app::optional_text(body, "idempotencyKey", {0, 200})) b.key = *k;
    if (b.key) {
        if (b.key->empty()) b.key.reset();
        else if (b.key->size() > 200) throw BadRequest("idempotencyKey", "idempotencyKey is at most 200 characters");
    }
    if (auto number = app::optional_text(body, "provisionalNumber", {0, 80}); number && !number->empty()) {
        if (!provisional_number_valid(*number))
            throw BadRequest("provisionalNumber", "provisionalNumber must look like OFF-<branch>-<device>-<n>");
        b.provisional = *number;
        if (body.contains("soldAt") && !body["soldAt"].is_null()) {
            const auto when = body["soldAt"].is_string()
                                  ? data::parse_timestamp(body["soldAt"].get_ref<const std::string&>())
                                  : std::nullopt;
            if (!when) throw BadRequest("soldAt", "soldAt must be a time like 2026-01-31T12:00:00.000Z");
            b.sold_at = data::format_timestamp(std::min(*when, std::chrono::system_clock::now()));
        }
    }
    b.digest = request_digest(b);
    return b;
}

struct Product {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> sku, barcode;
    std::optional<std::int64_t> warranty_days;
    std::optional<Minor> cost;  // none: not read with the line
    SaleLine line;
    // Lowest unit price allowed, in the same unit as unit_price; 0 means the product has no
    // minimum.
    Minor floor = 0;
};

// The rows of the cart's products by id, read in id order; on PostgreSQL
// they stay locked to the end of the transaction, so the stock moves that
// follow need no lock of their own and concurrent sales lock in one order.
std::unordered_map<std::int64_t, data::Row> read_products(data::Session& s, std::int64_t business_id,
                                                          const std::vector<Item>& items) {
    std::vector<std::int64_t> ids;
    ids.reserve(items.size());
    for (const auto& it : items) ids.push_back(it.product_id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const bool lock = s.dialect() == data::Dialect::postgres;
    std::unordered_map<std::int64_t, data::Row> found;
    for (std::size_t start = 0; start < ids.size(); start += kProductChunk) {
        const std::size_t n = std::min(kProductChunk, ids.size() - start);
        // Padded to a power of two with the last id again: a few statement texts serve every cart.
        std::size_t width = 1;
        while (width < n) width *= 2;
        std::string sql(kProducts);
        std::vector<data::Value> params{business_id};
        for (std::size_t i = 0; i < width; ++i) {
            sql += i ? ", ?" : "?";
            params.emplace_back(ids[start + std::min(i, n - 1)]);
        }
        sql += ") ORDER BY p.id";
        if (lock) sql += " FOR UPDATE OF p";
        for (auto& row : s.query(sql, params)) found.emplace(row.get<std::int64_t>("id"), row);
    }
    return found;
}

Product load_product(const std::unordered_map<std::int64_t, data::Row>& rows, const AuthContext& ctx,
                     const Item& item, std::size_t i) {
    const auto it = rows.find(item.product_id);
    const data::Row* row = it == rows.end() ? nullptr : &it->second;
    const auto branch = row ? row->get_opt<std::int64_t>("branch_id") : std::nullopt;
    const bool in_branch = row && (branch ? *branch == ctx.branch_id : ctx.branch_is_main);
    if (!in_branch) throw BadRequest(at("items", i, "productId"), "Product not found");
    const std::string name = row->get<std::string>("name");
    if (row->get<std::string>("status") != "active")
        throw BadRequest(at("items", i, "productId"), name + " is not available for sale");
    Product p;
    p.id = item.product_id;
    p.name = name;
    p.sku = row->get_opt<std::string>("sku");
    p.barcode = row->get_opt<std::string>("barcode");
    p.warranty_days = row->get_opt<std::int64_t>("warranty_days");
    p.cost = row->get<std::int64_t>("cost_minor");
    p.floor = row->get<std::int64_t>("min_selling_price_minor");
    if (p.floor > 0 && item.unit_price < p.floor)
        throw BadRequest(at("items", i, "unitPrice"),
                         name + " cannot be sold below its minimum price of " + money::minor_text(p.floor));
    p.line.unit_price = item.unit_price;
    p.line.quantity = item.quantity;
    if (auto tax = row->get_opt<std::string>("tax_name")) {
        p.line.tax_name = tax;
        p.line.tax_rate = row->get<std::int64_t>("tax_rate");
        p.line.tax_excluded = row->get<bool>("is_tax_excluded");
    }
    return p;
}

Json taxes_json(const std::vector<TaxGroupTotal>& groups) {
    Json list = Json::array();
    for (const auto& g : groups)
        list.push_back({{"name", g.name},
                        {"percentage", money::minor_json(g.rate)},
                        {"amount", money::minor_json(g.amount)},
                        {"type", g.excluded ? "excluded" : "included"}});
    return list;
}

// Reads charge_amounts by the index of b.charges, so both must keep the same order and length. For
// a percentage charge, amount is the rate and computedAmount the money it came to.
Json charges_json(const Body& b, const SaleTotals& t) {
    Json list = Json::array();
    for (std::size_t i = 0; i < b.charges.size(); ++i) {
        const auto& c = b.charges[i];
        list.push_back({{"name", c.name},
                        {"amount", money::minor_json(c.amount)},
                        {"type", c.percentage ? "percentage" : "fixed"},
                        {"computedAmount", money::minor_json(t.charge_amounts[i])}});
    }
    return list;
}

// Writes the order of `products` (a product id of 0 is a line without
// stock, such as a session charge); returns its id. `money` prices the
// collected money in US dollars for the customer's figures; its currency
// code is the order's (read here when `money` has none). With
// `products_locked` the products' rows are already locked in id order.
std::int64_t write_order(data::Session& s, const AuthContext& ctx, const Body& b, const std::vector<Product>& products,
                         Minor floor_total, const SaleCurrency& money, bool currency_known, bool products_locked) {
    std::vector<SaleLine> lines;
    for (const auto& p : products) lines.push_back(p.line);
    if (b.customer_id && !s.query_row(kCustomer, {*b.customer_id, ctx.business_id}))
        throw BadRequest("customerId", "Customer not found");

    const SaleTotals totals = compute_totals(lines, b.charges);
    Minor total = totals.computed_total;
    std::vector<TaxGroupTotal> groups = totals.groups;
    Minor excluded_tax = totals.excluded_tax, included_tax = totals.included_tax;
    if (b.custom_total && *b.custom_total != total) {
        if (*b.custom_total < floor_total)
            throw BadRequest("customTotal", "customTotal cannot be below the minimum of " + money::minor_text(floor_total));
        total = *b.custom_total;
        // The charged total carries each tax in the computed total's proportion.
        if (totals.computed_total > 0) {
            excluded_tax = included_tax = 0;
            for (auto& g : groups) {
                g.amount = money::mul_div_round(g.amount, total, totals.computed_total);
                (g.excluded ? excluded_tax : included_tax) += g.amount;
            }
        }
    }
    // What the tax, charge and line rows leave to the override.
    const Minor adjustment = total - (totals.subtotal + excluded_tax + totals.charges);
    PaymentSplit pay;
    if (auto err = split_payment(total, b.partial, b.received, pay)) throw BadRequest(err->field, err->message);

    // Stock first (products locked in id order), then the invoice counter:
    // the business's one counter row is held only for the inserts that follow.
    const std::string now = data::now_timestamp();
    std::vector<StockMove> sold;
    for (const auto& p : products)
        if (p.id) sold.push_back({p.id, -p.line.quantity});
    if (products_locked) move_locked_stock(s, ctx.business_id, std::move(sold), now);
    else move_stock(s, ctx.business_id, std::move(sold), now);

    const auto currency = currency_known ? money.code : business_currency(s, ctx.business_id);
    const std::int64_t seq = s.query_row(kCounterNext, {ctx.business_id})->get<std::int64_t>(0);
    std::string number = std::to_string(seq);
    if (number.size() < 5) number.insert(0, 5 - number.size(), '0');
    number = "INV-" + number;

    const Minor collected_usd = in_usd(pay.paid, money.per_dollar);
    const std::int64_t id = s.insert(
        kInsertOrder,
        {ctx.business_id, ctx.branch_id, seq, number, opt(b.customer_id), ctx.user_id, pay.status, b.method,
         opt(currency), totals.subtotal, excluded_tax, included_tax, totals.charges, adjustment, total, pay.paid,
         pay.balance, b.received && !b.partial ? data::Value(*b.received) : data::Value(nullptr), pay.change,
         collected_usd, taxes_json(groups).dump(), charges_json(b, totals).dump(), b.sold_at.value_or(now), now, now});
    bool costs_missing = false;
    for (std::size_t start = 0; start < products.size(); start += kItemChunk) {
        const std::size_t end = std::min(products.size(), start + kItemChunk);
        std::string sql(kInsertItems);
        std::vector<data::Value> params;
        params.reserve((end - start) * 15);
        for (std::size_t i = start; i < end; ++i) {
            const auto& p = products[i];
            if (i > start) sql += ", ";
            sql += kItemRow;
            for (data::Value v : {data::Value(id), data::Value(ctx.business_id), p.id ? data::Value(p.id) : data::Value(nullptr),
                                  data::Value(p.name), opt(p.sku), opt(p.barcode), data::Value(p.line.quantity),
                                  data::Value(p.line.unit_price), data::Value(totals.line_amounts[i]), opt(p.line.tax_name),
                                  p.line.tax_name ? data::Value(p.line.tax_rate) : data::Value(nullptr),
                                  data::Value(std::int64_t{p.line.tax_excluded ? 1 : 0}), opt(p.warranty_days),
                                  data::Value(static_cast<std::int64_t>(i)), opt(p.cost)})
                params.push_back(std::move(v));
            if (p.id && !p.cost) costs_missing = true;
        }
        s.execute(sql, params);
    }
    if (costs_missing) s.execute(kItemCosts, {id, ctx.business_id});
    if (pay.paid > 0) s.execute(kInsertPayment, {id, ctx.business_id, ctx.branch_id, b.method, pay.paid, ctx.user_id, now});
    if (b.customer_id)
        s.execute(kCustomerFigures, {pay.paid, collected_usd, now, now, *b.customer_id, ctx.business_id});
    return id;
}

// Creates the order of a checkout body; returns its id. Throws before writing on bad input.
std::int64_t write_sale(data::Session& s, const AuthContext& ctx, const Body& b, const SaleCurrency& money) {
    const auto rows = read_products(s, ctx.business_id, b.items);
    std::vector<Product> products;
    products.reserve(b.items.size());
    for (std::size_t i = 0; i < b.items.size(); ++i) products.push_back(load_product(rows, ctx, b.items[i], i));
    // Each line's floor is at most its price; a line beyond the limits is
    // refused by name when the totals are worked out.
    Minor floor_total = 0;
    for (std::size_t i = 0; i < b.items.size(); ++i) {
        const Minor unit_floor = products[i].floor > 0 ? products[i].floor : b.items[i].unit_price;
        floor_total = money::add_amount(floor_total,
                                        money::bounded_amount(money::line_amount(unit_floor, b.items[i].quantity),
                                                              at("items", i, "quantity")),
                                        "items");
    }
    return write_order(s, ctx, b, products, floor_total, money, true, true);
}

struct KeyUse {
    std::optional<std::int64_t> order_id;  // none while the first request is still being written
    std::string digest;
};

std::optional<KeyUse> key_use(data::Session& s, std::int64_t business_id, const std::string& key) {
    auto row = s.query_row(kKeyFind, {business_id, key});
    if (!row) return std::nullopt;
    return KeyUse{row->get_opt<std::int64_t>(0), row->get_opt<std::string>(1).value_or("")};
}

// The first order of a key: 200 when this request is the same sale, 409 with
// that order when the key comes back with other contents (an edited cart
// retried after an answer was lost).
Response replay(data::Session& s, std::int64_t business_id, const KeyUse& use, const std::string& digest) {
    auto order = load_order(s, business_id, *use.order_id);
    if (!order) throw Conflict("This sale was already recorded and has since been deleted");
    if (!use.digest.empty() && !digest.empty() && use.digest != digest)
        return app::ok(*order, "This sale was already completed with different lines", 409);
    return app::ok(*order, "Order already recorded");
}

// idempotent_sale with a `write` that answers the new order as the API shows it.
Response idempotent_order(data::Database& db, std::int64_t business_id, const std::optional<std::string>& key,
                          const std::function<Json(data::Session&, std::int64_t&)>& write, const std::string& digest) {
    return db.with_session([&](data::Session& s) -> Response {
        if (key)
            if (auto use = key_use(s, business_id, *key); use && use->order_id) return replay(s, business_id, *use, digest);
        try {
            const Json order = s.transaction([&](data::Session& tx) {
                // Claiming the key first makes a concurrent twin wait here and then fail.
                if (key)
                    tx.execute(kKeyClaim, {business_id, *key, digest.empty() ? data::Value(nullptr) : data::Value(digest),
                                           data::now_timestamp()});
                std::int64_t id = 0;
                Json order = write(tx, id);
                if (key) tx.execute(kKeySet, {id, business_id, *key});
                return order;
            });
            return app::ok(order, "Order completed successfully", 201);
        } catch (const data::UniqueViolation& e) {
            if (!key || e.table() != "order_idempotency_keys") throw;
            if (auto use = key_use(s, business_id, *key); use && use->order_id) return replay(s, business_id, *use, digest);
            throw Conflict("This sale is already being recorded");
        }
    });
}

}  // namespace

Response idempotent_sale(data::Database& db, std::int64_t business_id, const std::optional<std::string>& key,
                         const std::function<std::int64_t(data::Session&)>& write, const std::string& digest) {
    return idempotent_order(
        db, business_id, key,
        [&](data::Session& tx, std::int64_t& id) {
            id = write(tx);
            return *load_order(tx, business_id, id);
        },
        digest);
}

std::optional<std::string> idempotency_key(const Request& request) {
    auto key = request.header("Idempotency-Key");
    if (!key || key->empty()) return std::nullopt;
    if (key->size() > 200) throw BadRequest("idempotencyKey", "idempotencyKey is at most 200 characters");
    return key;
}

std::int64_t record_sale(data::Session& tx, const AuthContext& ctx, const SaleInput& sale) {
    Body b;
    b.method = sale.method;
    b.customer_id = sale.customer_id;
    std::vector<Product> products;
    for (const auto& line : sale.lines) {
        Product p;
        p.id = line.product_id.value_or(0);
        p.name = line.name;
        p.line = line.line;
        products.push_back(std::move(p));
    }
    const std::int64_t id = write_order(tx, ctx, b, products, 0, SaleCurrency{std::nullopt, sale.per_dollar}, false, false);
    const Json created = *load_order(tx, ctx.business_id, id);
    data::record_audit(tx, &ctx, "create", "order", id, nullptr, created, "Sale " + created["orderNumber"].get<std::string>());
    return id;
}

Response checkout(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business_id = business_of(ctx);
    const Body body = read_body(request);
    // The currency stays as it is once a business has sales: read once, before the transaction.
    const SaleCurrency money = sale_currency(services.db, business_id);
    if (body.key && body.provisional)
        services.db.with_session([&](data::Session& s) { s.execute(kLabelKeyed, {*body.provisional, business_id, business_id, *body.key}); });
    return idempotent_order(services.db, business_id, body.key, [&](data::Session& tx, std::int64_t& id) {
        id = write_sale(tx, ctx, body, money);
        if (body.provisional) tx.execute(kSetProvisional, {*body.provisional, id, business_id});
        Json created = *load_order(tx, business_id, id);
        data::record_audit(tx, &ctx, "create", "order", id, nullptr, created,
                           "Sale " + created["orderNumber"].get<std::string>());
        return created;
    }, body.digest);
}

}  // namespace talvora::sales::orders
