// One sync of a store connection; see sync.hpp. An order is claimed by
// inserting its (business, platform, store order id) row first in the
// transaction that books it: a concurrent sync booking the same order waits
// on that key and then finds it taken, and a booking that fails rolls its
// claim back with it, so no order is booked twice or by halves.
#include "catalog/ecommerce/sync.hpp"

#include <algorithm>
#include <cctype>

#include "core/api/errors.hpp"
#include "core/data/timestamp.hpp"
#include "finance/expenses/handlers.hpp"
#include "finance/projects/projects.hpp"
#include "sales/orders/orders.hpp"

namespace talvora::catalog::ecommerce {

namespace {

// Drives one run: orders are read and booked first, changed products are pushed next, and the
// outcome is written to the connection row at the end. run_sync fills a Booking with what the
// chosen target needs, and book claims an order and passes it to book_pos or book_income inside
// one transaction. An order that fails is noted in the result and the loop goes on, but the order
// cursor stays behind it. push_products runs only when no error was noted, and it saves the remote
// ids and its own cursor together.
constexpr std::size_t kPushBatch = 200;

constexpr std::string_view kBooked =
    "SELECT 1 FROM ecommerce_orders WHERE business_id = ? AND platform = ? AND store_order_id = ?";
constexpr std::string_view kClaim =
    "INSERT INTO ecommerce_orders (business_id, platform, store_order_id, store_order_number, booked_at) "
    "VALUES (?, ?, ?, ?, ?)";
// These two updates link the claim row to what was booked for it, in the same transaction as the
// claim.
constexpr std::string_view kClaimOrder = "UPDATE ecommerce_orders SET order_id = ? WHERE id = ?";
constexpr std::string_view kClaimIncome = "UPDATE ecommerce_orders SET project_income_id = ? WHERE id = ?";
constexpr std::string_view kByRemote =
    "SELECT product_id FROM ecommerce_products WHERE business_id = ? AND platform = ? AND remote_id = ?";
// SKUs match without regard to case; if several products share one, the lowest id is taken so the
// choice is stable.
constexpr std::string_view kBySku =
    "SELECT id FROM products WHERE business_id = ? AND sku IS NOT NULL AND lower(sku) = lower(?) ORDER BY id LIMIT 1";
// Pages by the pair (updated_at, id), since many products can share one time: after a batch ending
// at time T and id 40, the next starts at T with id 41 or at a later time. The left join keeps
// products that have no mapping yet, with null remote ids.
constexpr std::string_view kChanged =
    "SELECT p.id, p.name, p.sku, p.price_minor, p.stock_milli, p.status, p.updated_at, m.remote_id, m.remote_stock_id "
    "FROM products p LEFT JOIN ecommerce_products m ON m.business_id = p.business_id AND m.platform = ? "
    "AND m.product_id = p.id WHERE p.business_id = ? AND (p.updated_at > ? OR (p.updated_at = ? AND p.id > ?)) "
    "ORDER BY p.updated_at, p.id LIMIT 200";
// The upsert keeps one mapping per product and platform, and replaces the ids when push had to
// create the product anew.
constexpr std::string_view kMapped =
    "INSERT INTO ecommerce_products (business_id, platform, product_id, remote_id, remote_stock_id, pushed_at) "
    "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (business_id, platform, product_id) DO UPDATE SET "
    "remote_id = excluded.remote_id, remote_stock_id = excluded.remote_stock_id, pushed_at = excluded.pushed_at";
// Each cursor only moves forward, whatever a concurrent sync wrote.
constexpr std::string_view kOrderCursor =
    "UPDATE ecommerce_connections SET order_cursor = ? WHERE id = ? AND (order_cursor IS NULL OR order_cursor < ?)";
// The comparison is on text, so it relies on the fixed-width id that push_products writes into the
// cursor.
constexpr std::string_view kProductCursor =
    "UPDATE ecommerce_connections SET product_cursor = ? WHERE id = ? AND (product_cursor IS NULL OR product_cursor < ?)";
constexpr std::string_view kFinished =
    "UPDATE ecommerce_connections SET last_sync_at = ?, last_sync_error = ?, updated_at = ? WHERE id = ?";

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Holds what the booking functions share during one run. run_sync fills currency and per_dollar
// for POS orders or home_currency for project income, not both. The first three members are
// references and must outlive it.
struct Booking {
    app::Services& services;
    const AuthContext& ctx;
    const Connection& connection;
    std::optional<std::string> currency;  // the business's
    std::optional<double> per_dollar;
    std::string home_currency;
};

// The mapping saved by an earlier push wins over the SKU, so a product whose SKU was changed is
// still found. With no match the line is booked by its name alone.
std::optional<std::int64_t> product_of(data::Session& s, const Booking& b, const OrderLine& line) {
    if (!line.remote_product_id.empty())
        if (auto row = s.query_row(kByRemote, {b.ctx.business_id, b.connection.platform, line.remote_product_id}))
            return row->get<std::int64_t>(0);
    if (!line.sku.empty())
        if (auto row = s.query_row(kBySku, {b.ctx.business_id, line.sku})) return row->get<std::int64_t>(0);
    return std::nullopt;
}

sales::orders::SaleInputLine extra_line(const std::string& name, money::Minor amount) {
    sales::orders::SaleInputLine l;
    l.name = name;
    l.line.unit_price = amount;
    // 1000 thousandths is one unit, so the line comes to exactly the amount given.
    l.line.quantity = 1000;
    return l;
}

void book_pos(data::Session& s, const Booking& b, const StoreOrder& order, std::int64_t claim) {
    // Amounts are not converted here, so a known difference in currency stops the booking, and the
    // throw rolls back the claim. If either side names no currency, the check is skipped.
    if (b.currency && !order.currency.empty() && upper(*b.currency) != upper(order.currency))
        throw Conflict("Order " + order.number + " is in " + order.currency + " but the business sells in " + *b.currency);
    sales::orders::SaleInput sale;
    for (const auto& line : order.lines) {
        sales::orders::SaleInputLine l;
        l.product_id = product_of(s, b, line);
        l.name = line.name;
        l.line.unit_price = line.unit_price;
        l.line.quantity = line.quantity;
        sale.lines.push_back(std::move(l));
    }
    if (order.shipping > 0) sale.lines.push_back(extra_line("Shipping", order.shipping));
    if (order.tax > 0) sale.lines.push_back(extra_line("Tax", order.tax));
    if (sale.lines.empty()) throw BadRequest("lines", "Order " + order.number + " has no lines");
    // Discounts, fees and the cents of unit prices split from line totals:
    // the booked order comes to what the store charged.
    money::Minor booked = 0;
    // Sums the lines the same way the sale's amounts are formed, from unit price and thousandths,
    // so that rounding shows up in the difference.
    for (const auto& l : sale.lines)
        booked = money::add_amount(booked, money::line_amount(l.line.unit_price, l.line.quantity), "lines");
    // With two items at 1000, shipping of 500 and tax of 200, the lines come to 2700; if the store
    // charged 2500, a line of -200 is added. The amount is positive when the lines fall short.
    if (booked != order.total) sale.lines.push_back(extra_line("Store adjustment", order.total - booked));
    sale.method = "Card";
    sale.per_dollar = b.per_dollar;
    // Runs in the caller's session, so the sale and the claim are kept or dropped together.
    const std::int64_t id = sales::orders::record_sale(s, b.ctx, sale);
    s.execute(kClaimOrder, {id, claim});
}

void book_income(data::Session& s, const Booking& b, const StoreOrder& order, std::int64_t claim) {
    if (!b.connection.project_id) throw Conflict("Pick a project for Project Income before syncing");
    // Adds up thousandths: lines of 1000 and 2000 give 3000, recorded below as quantity 3. The
    // floor of 1 covers an order that has no lines.
    money::Milli units = 0;
    for (const auto& l : order.lines) units += l.quantity;
    // The entry takes the order's whole total as one amount, so unlike book_pos it needs no lines
    // or adjustment. The date is the first ten characters of updated_at.
    Json body = {{"title", b.connection.platform_name + " order " + order.number},
                 {"amount", money::minor_json(order.total)},
                 {"incomeDate", order.updated_at.substr(0, 10)},
                 {"status", "Paid"},
                 {"paymentMethod", "Online"},
                 {"orderNumber", order.number},
                 {"quantity", std::max<std::int64_t>(1, units / 1000)},
                 {"taxAmount", money::minor_json(order.tax)},
                 {"taxAmountType", "total"}};
    if (!order.currency.empty()) body["currency"] = upper(order.currency);
    if (!order.customer_name.empty()) body["customerName"] = order.customer_name.substr(0, 200);
    const Json entry = finance::projects::add_sale_entry(s, b.ctx, *b.connection.project_id, body, b.home_currency);
    // The entry's id may come back as text or as a number, and both are accepted.
    s.execute(kClaimIncome, {entry["id"].is_string() ? std::stoll(entry["id"].get<std::string>()) : entry["id"].get<std::int64_t>(), claim});
}

// Books one order unless it was booked before; true when this run booked it.
bool book(const Booking& b, const StoreOrder& order) {
    auto& db = b.services.db;
    const std::int64_t business = b.ctx.business_id;
    // Spares a transaction for orders read again, which is common after an earlier failure held
    // the cursor back. It does not guard against a concurrent run; the insert of the claim does
    // that.
    if (db.query_row(kBooked, {business, b.connection.platform, order.id})) return false;
    try {
        db.transaction([&](data::Session& s) {
            const std::int64_t claim =
                s.insert(kClaim, {business, b.connection.platform, order.id, order.number, data::now_timestamp()});
            // Anything but "project_income", including no target at all, is booked as a POS order.
            // run_sync makes the same test when it fills the Booking, and the two must agree.
            if (b.connection.sync_target == "project_income") book_income(s, b, order, claim);
            else book_pos(s, b, order, claim);
        });
        return true;
    } catch (const data::UniqueViolation& e) {
        // Only a clash on the claim table means the order is taken. A clash on another table is a
        // real failure of the booking and must not pass for a duplicate.
        if (e.table() != "ecommerce_orders") throw;
        return false;  // a concurrent sync booked it
    }
}

int push_products(app::Services& services, const AuthContext& ctx, const Connection& c, Connector& store) {
    std::string after_time;
    std::int64_t after_id = 0;
    if (c.product_cursor) {
        // The cursor reads "time|id". One without a bar is taken as a time alone, with id 0.
        const auto bar = c.product_cursor->rfind('|');
        after_time = c.product_cursor->substr(0, bar);
        if (bar != std::string::npos) after_id = std::stoll(c.product_cursor->substr(bar + 1));
    }
    // At most 200 products are handled per run; the cursor lets the next run carry on from there.
    const auto rows = services.db.query(kChanged, {c.platform, ctx.business_id, after_time, after_time, after_id});
    if (rows.empty()) return 0;
    std::vector<PushItem> items;
    for (const auto& r : rows) {
        PushItem item;
        item.product_id = r.get<std::int64_t>("id");
        item.name = r.get<std::string>("name");
        item.sku = r.get_opt<std::string>("sku").value_or("");
        item.price = r.get<std::int64_t>("price_minor");
        // The store gets whole units, rounded down: 2500 thousandths become 2, and negative stock
        // becomes 0.
        item.stock = std::max<std::int64_t>(0, r.get<std::int64_t>("stock_milli") / 1000);
        item.active = r.get<std::string>("status") == "active";
        item.remote_id = r.get_opt<std::string>("remote_id").value_or("");
        item.remote_stock_id = r.get_opt<std::string>("remote_stock_id").value_or("");
        // A product never published and not on sale stays off the store.
        if (!item.active && item.remote_id.empty()) continue;
        items.push_back(std::move(item));
    }
    // Called before anything is saved, so a StoreError here leaves the cursor in place and the
    // same products are offered again.
    const auto pushed = store.push(items);
    const std::string now = data::now_timestamp();
    // Taken from rows rather than items, so products skipped above are passed as well and do not
    // come back until they change.
    const auto& last = rows.begin()[static_cast<std::ptrdiff_t>(rows.size() - 1)];
    // Zero-padded so that cursors compare as text in the order they name.
    std::string id = std::to_string(last.get<std::int64_t>("id"));
    // Pads to 19 digits, the most a 64-bit id can have: 42 becomes seventeen zeros and "42".
    // Unpadded, "9" would sort after "10" at the same time.
    id.insert(0, 19 - std::min<std::size_t>(19, id.size()), '0');
    const std::string cursor = last.get<std::string>("updated_at") + "|" + id;
    // Mappings and cursor are saved together: a cursor that moved without them would lose the
    // remote ids, and the next push would create those products again.
    services.db.transaction([&](data::Session& s) {
        for (const auto& p : pushed)
            s.execute(kMapped, {ctx.business_id, c.platform, p.product_id, p.remote_id,
                                p.remote_stock_id.empty() ? data::Value(nullptr) : data::Value(p.remote_stock_id), now});
        s.execute(kProductCursor, {cursor, c.id, cursor});
    });
    return static_cast<int>(pushed.size());
}

}  // namespace

SyncResult run_sync(app::Services& services, const AuthContext& ctx, const Connection& connection, Connector& store) {
    SyncResult result;
    Booking b{services, ctx, connection, std::nullopt, std::nullopt, {}};
    if (connection.sync_target == "project_income") {
        b.home_currency = finance::expenses::business_currency(services.db, ctx.business_id);
    } else {
        const auto currency = sales::orders::sale_currency(services.db, ctx.business_id);
        b.currency = currency.code;
        b.per_dollar = currency.per_dollar;
    }
    try {
        const auto orders = store.orders_since(connection.order_cursor);
        std::optional<std::string> reached;  // every order changed up to here is done
        bool all_done = true;
        for (const auto& order : orders) {
            // Orders that are not payable still count as done. If one is paid later its updated_at
            // changes, and it is listed again.
            if (order.payable) {
                try {
                    if (book(b, order)) ++result.booked;
                } catch (const ApiError& e) {
                    if (!result.error) result.error = connection.platform_name + " order " + order.number + ": " + e.what();
                    // From here on later orders are still booked, but reached stands still. With
                    // orders at 10:00, 10:05 and 10:10 where the second fails, the cursor becomes
                    // 10:00; the next run reads the last two again, and book skips the one already
                    // taken.
                    all_done = false;
                } catch (const StoreError& e) {
                    if (!result.error) result.error = e.what();
                    all_done = false;
                }
            }
            if (all_done) reached = order.updated_at;
        }
        if (reached) services.db.execute(kOrderCursor, {*reached, connection.id, *reached});
        // Orders come first so that stock changed by booking them is what gets published. An order
        // that failed holds back the push for this run.
        if (!result.error) result.pushed = push_products(services, ctx, connection, store);
    } catch (const StoreError& e) {
        // Reached when listing orders or pushing products fails. The counts so far are kept, and
        // the run is still recorded below.
        if (!result.error) result.error = e.what();
    }
    const std::string now = data::now_timestamp();
    // A run without an error writes null, which clears the message of an earlier one.
    services.db.execute(kFinished, {now, result.error ? data::Value(*result.error) : data::Value(nullptr), now, connection.id});
    return result;
}

}  // namespace talvora::catalog::ecommerce
