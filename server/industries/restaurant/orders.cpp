// Restaurant orders of the caller's business: the list (newest first, an
// optional status filter), taking an order and moving it along the kitchen
// flow. The service prices every line from the menu (a client's price is
// never taken), adds the business's tax rate on the sum, numbers the order
// from the business's counter in the same transaction (so numbers have no
// gaps and never repeat), and guards every move in its UPDATE, so of two
// counters moving one order only one succeeds. Each change also rewrites the
// business's "restaurant_order_feed" document, which kitchens watch live.
#include <cstdio>
#include <map>
#include <stdexcept>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "core/realtime/feed.hpp"
#include "industries/restaurant/flow.hpp"
#include "industries/restaurant/handlers.hpp"

namespace talvora::industries::restaurant {

namespace {

constexpr const char* kNotFound = "Order not found";
// Names the document both in mark_feed and in the announce calls; the two have to agree for
// watchers to be told of the right one.
constexpr const char* kFeed = "restaurant_order_feed";
// The error text in read_items repeats this figure, as another does for kMaxQuantity, so change
// them together.
constexpr std::size_t kMaxLines = 100;
constexpr std::int64_t kMaxQuantity = 999;
// The list has no paging; a kitchen sees its latest orders.
constexpr std::int64_t kListLimit = 500;

// The LEFT JOIN keeps orders without a table, with the t_ columns NULL. Both tables have id,
// status and timestamps, hence the aliases. The text ends in its WHERE clause so that orders_json
// can append to it.
constexpr std::string_view kOrders =
    "SELECT o.id, o.order_number, o.notes, o.status, o.subtotal_minor, o.tax_basis, o.tax_minor, o.total_minor, "
    "o.created_at, o.updated_at, t.id AS t_id, t.table_number AS t_number, t.capacity AS t_capacity, "
    "t.status AS t_status, t.created_at AS t_created, t.updated_at AS t_updated "
    "FROM restaurant_orders o LEFT JOIN restaurant_tables t ON t.id = o.table_id AND t.business_id = o.business_id "
    "WHERE o.business_id = ?";
// Creates the counter at 0 for a business's first order and does nothing afterwards, so the bump
// that follows has a row to update.
constexpr std::string_view kCounterEnsure =
    "INSERT INTO restaurant_order_counters (business_id, last_number) VALUES (?, 0) "
    "ON CONFLICT (business_id) DO NOTHING";
constexpr std::string_view kCounterBump =
    "UPDATE restaurant_order_counters SET last_number = last_number + 1 WHERE business_id = ?";
constexpr std::string_view kCounterRead = "SELECT last_number FROM restaurant_order_counters WHERE business_id = ?";
// Matches without regard to case, the same way menu names are unique, so at most one item should
// answer to a name.
constexpr std::string_view kMenuItem =
    "SELECT id, name, price_minor, is_available FROM restaurant_menu_items WHERE business_id = ? AND lower(name) = lower(?)";

// Pads to at least four digits and does not cut longer ones: 7 gives RO-0007 and 12345 gives
// RO-12345. The longest 64-bit number fits the buffer.
std::string order_number(std::int64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "RO-%04lld", static_cast<long long>(n));
    return text;
}

// Names the field in an error by the line's place in the request, counted from zero: the third
// line's name is items[2].name.
std::string at(std::size_t i, const char* field) { return "items[" + std::to_string(i) + "]." + field; }

// A line after the menu lookup. The name is the menu's own spelling, not the client's, and is what
// the order line stores.
struct Priced {
    std::int64_t menu_item_id = 0;
    std::string name;
    Line line;
};

// A line as the client asked for it, checked for form but not yet against the menu. It has no
// price, so none the client sends gets any further.
struct Wanted {
    std::int64_t quantity = 0;
    std::string name;
};

// Reads and checks the lines without the database, so create_order can call it before opening its
// transaction. The first bad line ends the reading with an error naming its field; the order of
// the lines is kept.
std::vector<Wanted> read_items(const Json& body) {
    auto it = body.find("items");
    if (it == body.end() || !it->is_array() || it->empty())
        throw BadRequest("items", "items must list at least one dish");
    if (it->size() > kMaxLines) throw BadRequest("items", "At most 100 lines per order");
    std::vector<Wanted> out;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& item = (*it)[i];
        if (!item.is_object()) throw BadRequest(at(i, "name"), "Each line must be an object");
        Wanted w;
        const auto q = item.find("quantity");
        // The checks run left to right: the key must exist and hold an integer before its value is
        // read. 0, 1000, 2.5 and "2" are all refused.
        if (q == item.end() || !q->is_number_integer() || q->get<std::int64_t>() < 1 ||
            q->get<std::int64_t>() > kMaxQuantity)
            throw BadRequest(at(i, "quantity"), "quantity must be a whole number from 1 to 999");
        w.quantity = q->get<std::int64_t>();
        const auto n = item.find("name");
        // A missing name or one that is not a string becomes empty here and is refused by the
        // check below.
        std::string name = n != item.end() && n->is_string() ? n->get<std::string>() : std::string();
        const auto first = name.find_first_not_of(" \t\r\n");
        // For two spaces, Lemonade and one more space, first is 2 and the last match 9, so 9 - 2 +
        // 1 = 8 characters are kept. An all-blank name has no first match and must not reach
        // substr, which would throw.
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
        // The size counts bytes, after trimming.
        if (name.empty() || name.size() > 200) throw BadRequest(at(i, "name"), "Each line needs a dish name");
        w.name = std::move(name);
        out.push_back(std::move(w));
    }
    return out;
}

// Looks up each line in turn and keeps the request's order, so index i names the same line in an
// error as it did in read_items. The same dish sent twice stays as two lines.
std::vector<Priced> price_lines(data::Session& s, std::int64_t business_id, const std::vector<Wanted>& wanted) {
    std::vector<Priced> out;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const auto row = s.query_row(kMenuItem, {business_id, wanted[i].name});
        if (!row) throw BadRequest(at(i, "name"), "\"" + wanted[i].name + "\" is not on the menu");
        if (!row->get<bool>("is_available"))
            throw BadRequest(at(i, "name"), "\"" + row->get<std::string>("name") + "\" is not available");
        // Name and price are copied from the menu at this moment; storing the copies is what keeps
        // the order unchanged when the item is later edited.
        out.push_back({row->get<std::int64_t>("id"), row->get<std::string>("name"),
                       {wanted[i].quantity, row->get<std::int64_t>("price_minor")}});
    }
    return out;
}

// Must run inside the transaction that inserts the order. The UPDATE comes before the read, so the
// number read is the one this transaction raised; a first order goes from 0 to 1. If the order
// fails, the raise is rolled back with it.
std::int64_t next_number(data::Session& s, std::int64_t business_id) {
    s.execute(kCounterEnsure, {business_id});
    s.execute(kCounterBump, {business_id});
    return s.query_row(kCounterRead, {business_id})->get<std::int64_t>("last_number");
}

money::Basis tax_rate(data::Session& s, std::int64_t business_id) {
    const auto row = s.query_row("SELECT tax_rate_basis FROM business_settings WHERE business_id = ?", {business_id});
    // A business without a settings row is charged no tax.
    return row ? row->get<std::int64_t>("tax_rate_basis") : 0;
}

// Fetches one order through orders_json, so the replies to taking and moving an order have the
// same shape as the list.
Json load(data::Session& s, std::int64_t business_id, std::int64_t id) {
    Json found = orders_json(s, business_id, " AND o.id = ?", {id}, 1);
    if (found.empty()) throw NotFound(kNotFound);
    return found[0];
}

// The kitchen's mark that the business's orders changed, in the writer's transaction.
void mark_feed(data::Session& s, std::int64_t business_id, const Json& order) {
    // One document per business, keyed by its id, and it describes only the latest change.
    // Watchers needing more than the id, number and status must fetch the order.
    realtime::put_document(s, kFeed, std::to_string(business_id), business_id,
                           {{"orderId", order["id"]},
                            {"orderNumber", order["orderNumber"]},
                            {"status", order["status"]},
                            {"changedAt", data::now_timestamp()}});
}

}  // namespace

// Works in two queries, one for the orders with their tables and one for the lines of all those
// orders, then joins them in memory. The number of queries does not grow with the number of
// orders. The where text goes into the SQL as it is, so callers pass fixed text and put values in
// params.
Json orders_json(data::Session& s, std::int64_t business_id, const std::string& where,
                 const std::vector<data::Value>& params, std::int64_t limit) {
    // The order follows the placeholders: the business in kOrders, then those in where, then the
    // limit.
    std::vector<data::Value> all{business_id};
    all.insert(all.end(), params.begin(), params.end());
    all.emplace_back(limit);
    // Newest first means by descending id, not by the creation time.
    const data::Rows rows = s.query(std::string(kOrders) + where + " ORDER BY o.id DESC LIMIT ?", all);
    Json out = Json::array();
    // Without orders the list below would be an empty IN (), which standard SQL does not accept.
    if (rows.empty()) return out;

    std::string in;
    std::vector<data::Value> ids;
    for (const auto& row : rows) {
        in += ids.empty() ? "?" : ", ?";
        ids.emplace_back(row.get<std::int64_t>("id"));
    }
    // Lines grouped by order id; the position order of the query is kept within each list.
    std::map<std::int64_t, Json> lines;
    for (const auto& l : s.query("SELECT order_id, name, quantity, price_minor FROM restaurant_order_lines "
                                 "WHERE order_id IN (" + in + ") ORDER BY order_id, position",
                                 ids)) {
        auto& list = lines[l.get<std::int64_t>("order_id")];
        // The map creates a null value at the first line of an order; it is made an array before
        // anything is added.
        if (list.is_null()) list = Json::array();
        list.push_back({{"quantity", l.get<std::int64_t>("quantity")},
                        {"name", l.get<std::string>("name")},
                        {"price", money::minor_text(l.get<std::int64_t>("price_minor"))}});
    }
    for (const auto& row : rows) {
        const std::int64_t id = row.get<std::int64_t>("id");
        Json table = nullptr;
        // The id is NULL when the join found no table, and the table then stays JSON null. The
        // other t_ columns are read only once the id is known to be there.
        if (auto table_id = row.get_opt<std::int64_t>("t_id"))
            table = {{"id", std::to_string(*table_id)},
                     {"tableNumber", row.get<std::int64_t>("t_number")},
                     {"capacity", row.get<std::int64_t>("t_capacity")},
                     {"status", row.get<std::string>("t_status")},
                     {"createdAt", row.get<std::string>("t_created")},
                     {"updatedAt", row.get<std::string>("t_updated")}};
        // An order without stored lines has no entry in the map and gets an empty array, so items
        // is an array in every order.
        auto found = lines.find(id);
        out.push_back({{"id", std::to_string(id)},
                       {"orderNumber", row.get<std::string>("order_number")},
                       {"table", std::move(table)},
                       {"items", found == lines.end() ? Json::array() : found->second},
                       {"notes", row.get<std::string>("notes")},
                       {"status", row.get<std::string>("status")},
                       {"subtotal", money::minor_text(row.get<std::int64_t>("subtotal_minor"))},
                       {"taxRate", money::minor_text(row.get<std::int64_t>("tax_basis"))},
                       {"taxAmount", money::minor_text(row.get<std::int64_t>("tax_minor"))},
                       {"total", money::minor_text(row.get<std::int64_t>("total_minor"))},
                       {"createdAt", row.get<std::string>("created_at")},
                       {"updatedAt", row.get<std::string>("updated_at")}});
    }
    return out;
}

// Turns the status filter into a clause for orders_json. A missing, empty or "all" status lists
// every status, up to the limit.
Response list_orders(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string where;
    std::vector<data::Value> params;
    if (auto status = request.query_param("status"); status && !status->empty() && *status != "all") {
        // Checked against kStatuses so that an unknown status is an error and not an empty list.
        if (std::find(std::begin(kStatuses), std::end(kStatuses), *status) == std::end(kStatuses))
            throw BadRequest("status", "status must be one of Pending, Preparing, Ready, Served, Cancelled");
        where = " AND o.status = ?";
        params.emplace_back(*status);
    }
    return services.db.with_session(
        [&](data::Session& s) { return app::ok(orders_json(s, business, where, params, kListLimit)); });
}

// Checks the body first, then prices, numbers, stores, marks the feed and audits in one
// transaction, so a refused dish or a failed insert leaves no order, no used number and no feed
// change. The table is optional.
Response create_order(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::vector<Wanted> wanted = read_items(body);
    const std::string notes = app::optional_text(body, "notes", {0, 1000}).value_or("");
    const auto table_id = app::optional_id(body, "tableId");

    const Json order = services.db.transaction([&](data::Session& s) {
        // Locks in one order: the table, the counter, the feed document.
        if (table_id) lock_table_for_order(s, business, *table_id);
        const std::vector<Priced> priced = price_lines(s, business, wanted);
        std::vector<Line> lines;
        for (const auto& p : priced) lines.push_back(p.line);
        const money::Basis rate = tax_rate(s, business);
        // Declared outside the try so the insert can use it; the overflow is caught here to blame
        // the request's items. 100 lines of 999 portions at the menu's highest price come to
        // 9,990,000,000,000 before tax, far inside 64 bits.
        Totals totals;
        try {
            totals = order_totals(lines, rate);
        } catch (const std::overflow_error&) {
            throw BadRequest("items", "The order total is out of range");
        }
        // Taken only after the lines are priced and summed, so an order refused for its dishes
        // never touches the counter.
        const std::int64_t seq = next_number(s, business);
        const std::string now = data::now_timestamp();
        // The rate is stored beside the figures, so a later change of the business's tax rate does
        // not alter what this order shows.
        const std::int64_t id = s.insert(
            "INSERT INTO restaurant_orders (business_id, order_seq, order_number, table_id, notes, status, "
            "subtotal_minor, tax_basis, tax_minor, total_minor, created_by, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, 'Pending', ?, ?, ?, ?, ?, ?, ?)",
            {business, seq, order_number(seq), table_id ? data::Value(*table_id) : data::Value(nullptr), notes,
             totals.subtotal, rate, totals.tax, totals.total, ctx.user_id, now, now});
        // The index becomes the position that orders_json sorts by. The plain multiplication
        // cannot overflow, because order_totals has already computed the same product with its
        // check.
        for (std::size_t i = 0; i < priced.size(); ++i)
            s.insert("INSERT INTO restaurant_order_lines (order_id, position, menu_item_id, name, quantity, price_minor, "
                     "line_total_minor) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {id, static_cast<std::int64_t>(i), priced[i].menu_item_id, priced[i].name,
                      priced[i].line.quantity, priced[i].line.price, priced[i].line.price * priced[i].line.quantity});
        Json after = load(s, business, id);
        mark_feed(s, business, after);
        data::record_audit(s, &ctx, "create", "restaurant_order", id, Json::object(), after,
                           "Order " + after["orderNumber"].get<std::string>() + " taken");
        return after;
    });
    // Comes after the transaction call has returned, so watchers are not told of an order that was
    // rolled back.
    realtime::announce(kFeed, std::to_string(business));
    return app::ok(order, "Order created", 201);
}

// The UPDATE decides whether the move is allowed; the reads around it only serve the errors and
// the audit. A change of status, its feed mark and its audit entry share one transaction.
Response move_order(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const std::string target = app::require_choice(body, "status", {"Pending", "Preparing", "Ready", "Served", "Cancelled"});
    // Pending passes the choice check but has no sources, so asking for it ends in the Conflict
    // below, or NotFound if the order is absent.
    const std::vector<std::string> sources = sources_of(target);

    const Json order = services.db.transaction([&](data::Session& s) {
        // Tells an unknown order from a refused move, and keeps the old status for the audit
        // entry.
        const auto current = s.query_row("SELECT status FROM restaurant_orders WHERE id = ? AND business_id = ?", {id, business});
        if (!current) throw NotFound(kNotFound);
        std::int64_t moved = 0;
        if (!sources.empty()) {
            // The allowed statuses are in the statement: a concurrent move
            // that got there first leaves this one nothing to change.
            std::string in;
            // The first four fill the SET values, the id and the business; the allowed statuses
            // follow for the IN list. A move to Ready binds six values in all, ending in Pending
            // and Preparing.
            std::vector<data::Value> params{target, data::now_timestamp(), id, business};
            for (const auto& from : sources) {
                in += in.empty() ? "?" : ", ?";
                params.emplace_back(from);
            }
            moved = s.execute("UPDATE restaurant_orders SET status = ?, updated_at = ? "
                              "WHERE id = ? AND business_id = ? AND status IN (" + in + ")",
                              params);
        }
        // Zero means a refused move, either because there were no sources or because the status
        // was not among them. Asking for Served twice ends here the second time, since Served is
        // not a source of itself.
        if (moved == 0) {
            // Read again rather than taken from current, so the message can give the status that a
            // concurrent move has left.
            const auto row = s.query_row("SELECT order_number, status FROM restaurant_orders WHERE id = ? AND business_id = ?",
                                         {id, business});
            if (!row) throw NotFound(kNotFound);
            throw Conflict("Order " + row->get<std::string>("order_number") + " is " + row->get<std::string>("status") +
                           " and cannot move to " + target);
        }
        // Loaded after the UPDATE, so the feed mark and the reply both carry the new status.
        Json after = load(s, business, id);
        mark_feed(s, business, after);
        data::record_audit(s, &ctx, "update", "restaurant_order", id, {{"status", current->get<std::string>("status")}},
                           {{"status", target}},
                           "Order " + after["orderNumber"].get<std::string>() + " moved to " + target);
        return after;
    });
    realtime::announce(kFeed, std::to_string(business));
    return app::ok(order, "Order " + order["orderNumber"].get<std::string>() + " is now " + target);
}

}  // namespace talvora::industries::restaurant
