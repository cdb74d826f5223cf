// Supply orders between a pharmacy and a factory. The pharmacy orders only
// through an approved connection; the service prices every line from the
// factory's catalogue, numbers the order from the factory's counter, and the
// factory moves it one step at a time (guarded in the UPDATE, so of two
// concurrent moves only one counts). The units leave the factory's stock
// when it approves the order, medicines locked in id order.
#include <algorithm>
#include <cstdio>
#include <map>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/query.hpp"
#include "core/data/timestamp.hpp"
#include "industries/pharmacy/handlers.hpp"

namespace talvora::industries::pharmacy {

namespace {

// Lists supply orders for either side, places them for a pharmacy and moves them for a factory.
// Placement checks the body first, then in one transaction checks the connection, prices the
// lines, draws a number and stores the order before its lines. A move reads the status, checks it
// against the step table, claims the row with a conditional UPDATE and, on approval, takes the
// stock. Both writers read the order back through orders_json, so their replies have the same
// shape as the lists.
constexpr std::size_t kMaxLines = 200;
// Limits one line, not the whole order. It is separate from the stock check, which needs the
// database.
constexpr std::int64_t kMaxQuantity = 1'000'000;
// The values the list filter accepts, compared exactly. The error text in list_side and the
// choices in move_supply_order spell the names out again, so a new status must be added there too.
constexpr const char* kStatuses[] = {"PENDING", "APPROVED", "REJECTED", "DISPATCHED", "DELIVERED"};

struct Step {
    const char* from;
    const char* to;
};
// REJECTED and DELIVERED have no way out, and nothing leads back to PENDING. An approved order
// cannot be rejected, so units taken on approval never have to be put back by a move.
constexpr Step kSteps[] = {
    {"PENDING", "APPROVED"}, {"PENDING", "REJECTED"}, {"APPROVED", "DISPATCHED"}, {"DISPATCHED", "DELIVERED"}};

// Ends at WHERE, so a caller must append a side condition, whose placeholder takes the business
// id, before any further condition. The table businesses is joined twice because each order names
// two of them.
const std::string kSelect =
    "SELECT o.id, o.order_number, o.status, o.notes, o.total_minor, o.created_at, o.updated_at, "
    "o.pharmacy_business_id, o.factory_business_id, p.name AS pharmacy_name, f.name AS factory_name "
    "FROM supply_orders o JOIN businesses p ON p.id = o.pharmacy_business_id "
    "JOIN businesses f ON f.id = o.factory_business_id WHERE ";

// The orders of one side (kFactorySide or kPharmacySide), newest first.
Json orders_json(data::Session& s, const char* side, std::int64_t business, const std::string& extra,
                 std::vector<data::Value> params) {
    // The side condition comes before extra in the SQL, so its value must come first: {"PENDING"}
    // becomes {business, "PENDING"}.
    params.insert(params.begin(), business);
    const data::Rows rows = s.query(kSelect + side + extra + " ORDER BY o.id DESC LIMIT 500", params);
    Json out = Json::array();
    // Without this return, the next query would be built with an empty IN list, which standard SQL
    // does not allow.
    if (rows.empty()) return out;
    const std::vector<data::Value> ids = data::column_values(rows);
    const std::string in = data::bind_marks(ids.size());
    // Lines grouped by order id, so one query serves up to 500 orders. Sorting by position keeps
    // each list in the sequence in which the pharmacy sent it.
    std::map<std::int64_t, Json> lines;
    for (const auto& l : s.query("SELECT id, order_id, medicine_id, medicine_name, quantity, price_minor, subtotal_minor "
                                 "FROM supply_order_lines WHERE order_id IN (" + in + ") ORDER BY order_id, position",
                                 ids)) {
        auto& list = lines[l.get<std::int64_t>("order_id")];
        if (list.is_null()) list = Json::array();
        // The name comes from the line's own copy, so it can still be shown when medicine_id is
        // null.
        list.push_back({{"id", app::id_json(l.get<std::int64_t>("id"))},
                        {"medicine", {{"id", app::id_or_null(l, "medicine_id")}, {"name", l.get<std::string>("medicine_name")}}},
                        {"quantity", l.get<std::int64_t>("quantity")},
                        {"price", money::minor_json(l.get<std::int64_t>("price_minor"))},
                        {"subtotal", money::minor_json(l.get<std::int64_t>("subtotal_minor"))}});
    }
    for (const auto& row : rows) {
        const std::int64_t id = row.get<std::int64_t>("id");
        // An order without lines has no entry in the map and gets an empty array, so clients can
        // iterate without a null check.
        auto found = lines.find(id);
        out.push_back({{"id", app::id_json(id)},
                       {"orderNumber", row.get<std::string>("order_number")},
                       {"status", row.get<std::string>("status")},
                       {"pharmacy", {{"id", app::id_json(row.get<std::int64_t>("pharmacy_business_id"))},
                                     {"name", row.get<std::string>("pharmacy_name")}}},
                       {"factory", {{"id", app::id_json(row.get<std::int64_t>("factory_business_id"))},
                                    {"name", row.get<std::string>("factory_name")}}},
                       {"notes", app::text_or_null(row, "notes")},
                       {"totalAmount", money::minor_json(row.get<std::int64_t>("total_minor"))},
                       {"createdAt", row.get<std::string>("created_at")},
                       {"updatedAt", row.get<std::string>("updated_at")},
                       {"lines", found == lines.end() ? Json::array() : found->second}});
    }
    return out;
}

// A status that is absent, empty or "ALL" means no filter. Any other value must be in kStatuses,
// and a bad one is refused before a session is opened.
Response list_side(Request& request, Services& services, const char* side) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string extra;
    std::vector<data::Value> params;
    if (auto status = request.query_param("status"); status && !status->empty() && *status != "ALL") {
        if (std::find(std::begin(kStatuses), std::end(kStatuses), *status) == std::end(kStatuses))
            throw BadRequest("status", "status must be one of PENDING, APPROVED, REJECTED, DISPATCHED, DELIVERED");
        extra = " AND o.status = ?";
        params.emplace_back(*status);
    }
    return services.db.with_session([&](data::Session& s) { return app::ok(orders_json(s, side, business, extra, params)); });
}

// Pads to at least five digits: 1 gives SO-00001 and 123456 gives SO-123456. The longest 64-bit
// value needs 24 bytes with prefix and terminator, so 32 are enough.
std::string order_number(std::int64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "SO-%05lld", static_cast<long long>(n));
    return text;
}

// Names the faulty field for an error, counting from zero: the second line's quantity is
// items[1].quantity.
std::string at(std::size_t i, const char* field) { return "items[" + std::to_string(i) + "]." + field; }

}  // namespace

Response factory_orders(Request& request, Services& services) { return list_side(request, services, kFactorySide); }
Response pharmacy_orders(Request& request, Services& services) { return list_side(request, services, kPharmacySide); }

Response place_supply_order(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::int64_t factory = app::id_of(body.value("factoryId", Json()), "factoryId");
    const auto notes = app::optional_text(body, "notes", {0, 2000});
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        throw BadRequest("items", "items must list at least one medicine");
    if (items->size() > kMaxLines) throw BadRequest("items", "At most 200 lines per order");
    struct Wanted {
        std::int64_t medicine, quantity;
    };
    std::vector<Wanted> wanted;
    // The lines are parsed before the transaction starts, so a malformed body holds no locks. Only
    // the medicine and quantity are read; a price sent by the client is ignored.
    for (std::size_t i = 0; i < items->size(); ++i) {
        const Json& item = (*items)[i];
        if (!item.is_object()) throw BadRequest(at(i, "medicineId"), "Each line must be an object");
        wanted.push_back({app::id_of(item.value("medicineId", Json()), at(i, "medicineId")),
                          app::require_int(item, "quantity", 1, kMaxQuantity)});
    }
    const Json placed = services.db.transaction([&](data::Session& s) {
        // Runs before any catalogue lookup, so a pharmacy without an approved connection gets 404
        // and learns nothing about medicines or stock.
        approved_connection(s, business, factory);
        money::Minor total = 0;
        struct Priced {
            std::int64_t medicine, quantity;
            std::string name;
            money::Minor price, subtotal;
        };
        std::vector<Priced> lines;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            // The business_id condition keeps out medicines of other factories, which get the same
            // 400 as an unknown id.
            const auto m = s.query_row("SELECT name, price_minor, stock FROM factory_medicines WHERE id = ? AND business_id = ?",
                                       {wanted[i].medicine, factory});
            if (!m) throw BadRequest(at(i, "medicineId"), "This medicine is not in the factory's catalogue");
            const std::string name = m->get<std::string>("name");
            // Compares with the current stock but reserves nothing. With 10 in stock, several
            // orders of 4 can all be placed; approval decides which of them are served.
            if (wanted[i].quantity > m->get<std::int64_t>("stock"))
                throw Conflict("Only " + std::to_string(m->get<std::int64_t>("stock")) + " of " + name + " in stock");
            const money::Minor price = m->get<std::int64_t>("price_minor");
            // The result is empty when the product does not fit, so an overflowing amount is
            // refused, not stored. A price of 250 and quantity 3 give 750.
            const auto subtotal = money::checked_mul(price, wanted[i].quantity);
            if (!subtotal) throw BadRequest(at(i, "quantity"), "The line amount is too large");
            total = money::add_amount(total, *subtotal, "items");
            lines.push_back({wanted[i].medicine, wanted[i].quantity, name, price, *subtotal});
        }
        // Creates the factory's counter at 0 on its first order. DO NOTHING lets later orders, or
        // a first order placed at the same moment, pass without a duplicate key error.
        s.execute("INSERT INTO supply_order_counters (factory_business_id, last_number) VALUES (?, 0) "
                  "ON CONFLICT (factory_business_id) DO NOTHING",
                  {factory});
        // The increment must come before the read. Its write lock lasts until the transaction
        // ends, so another order to this factory waits and cannot read the same number. Each
        // factory counts alone, so two factories can both have an SO-00001.
        s.execute("UPDATE supply_order_counters SET last_number = last_number + 1 WHERE factory_business_id = ?", {factory});
        const std::int64_t seq =
            s.query_row("SELECT last_number FROM supply_order_counters WHERE factory_business_id = ?", {factory})
                ->get<std::int64_t>("last_number");
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO supply_orders (pharmacy_business_id, factory_business_id, order_seq, order_number, status, notes, "
            "total_minor, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, 'PENDING', ?, ?, ?, ?, ?)",
            {business, factory, seq, order_number(seq),
             notes && !notes->empty() ? data::Value(*notes) : data::Value(nullptr), total, ctx.user_id, now, now});
        // Name and price are copied into the line, so a later catalogue change does not alter an
        // order already placed.
        for (std::size_t i = 0; i < lines.size(); ++i)
            s.execute("INSERT INTO supply_order_lines (order_id, position, medicine_id, medicine_name, quantity, price_minor, "
                      "subtotal_minor) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {id, static_cast<std::int64_t>(i), lines[i].medicine, lines[i].name, lines[i].quantity,
                       lines[i].price, lines[i].subtotal});
        // The order was just stored with this business as its pharmacy, so the side condition
        // matches it and index 0 exists.
        Json order = orders_json(s, kPharmacySide, business, " AND o.id = ?", {id})[0];
        data::record_audit(s, &ctx, "create", "supply_order", id, Json::object(), order,
                           "Supply order " + order["orderNumber"].get<std::string>() + " placed");
        return order;
    });
    return app::ok(placed, "Order placed", 201);
}

Response move_supply_order(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const std::string to =
        app::require_choice(app::object_body(request), "status", {"APPROVED", "REJECTED", "DISPATCHED", "DELIVERED"});
    const Json moved = services.db.transaction([&](data::Session& s) {
        // The factory condition makes another factory's order look the same as a missing one: both
        // give 404.
        const auto row = s.query_row(kSelect + std::string(kFactorySide) + " AND o.id = ?", {business, id});
        if (!row) throw NotFound("Order not found");
        const std::string from = row->get<std::string>("status");
        const bool allowed = std::any_of(std::begin(kSteps), std::end(kSteps),
                                         [&](const Step& st) { return from == st.from && to == st.to; });
        if (!allowed) throw Conflict("An order that is " + from + " cannot become " + to);
        // Two approvals may both have read PENDING. The first changes the row; the second then
        // matches none, gets 0 and stops here, before it can take the stock again.
        if (s.execute("UPDATE supply_orders SET status = ?, updated_at = ? WHERE id = ? AND factory_business_id = ? "
                      "AND status = ?",
                      {to, data::now_timestamp(), id, business, from}) == 0)
            throw Conflict("The order was changed meanwhile; reload and try again");
        // Stock is taken after the row is claimed. If a step below throws, the new status must be
        // rolled back with the transaction, so keep both in the same one.
        if (to == "APPROVED") {
            // Adds up lines that repeat a medicine: 3 and 2 of medicine 7 become one take of 5.
            // The map iterates by ascending id, so two approvals that share medicines lock them in
            // the same sequence and do not deadlock on them.
            std::map<std::int64_t, std::int64_t> units;  // medicine id order
            for (const auto& l : s.query("SELECT medicine_id, quantity FROM supply_order_lines WHERE order_id = ?", {id})) {
                const auto medicine = l.get_opt<std::int64_t>("medicine_id");
                // The line has lost its link to the catalogue, so there is no stock to take from
                // and the approval is refused.
                if (!medicine) throw Conflict("A medicine of this order is no longer in the catalogue");
                units[*medicine] += l.get<std::int64_t>("quantity");
            }
            for (const auto& [medicine, quantity] : units) take_stock(s, business, medicine, quantity);
        }
        Json after = orders_json(s, kFactorySide, business, " AND o.id = ?", {id})[0];
        data::record_audit(s, &ctx, "update", "supply_order", id, {{"status", from}}, {{"status", to}},
                           "Supply order " + after["orderNumber"].get<std::string>() + " " + to);
        return after;
    });
    return app::ok(moved, "Order updated");
}

}  // namespace talvora::industries::pharmacy
