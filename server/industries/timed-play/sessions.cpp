// Play sessions of the caller's branch. Start occupies a free place; items
// may be added and removed while the session runs; closing (snooker: with
// the winner) or ending (arcade) stamps the end, the played time and the
// bill from the service's clock and frees the place; payment settles it:
// each snooker player pays their share, the arcade pays through the POS
// checkout's path (invoice number, order, stock). Every change of state is
// one guarded UPDATE (WHERE status = ...), done first in its transaction, so
// a second counter doing the same thing at the same time gets 409 and
// changes nothing. Consumed products leave stock once, in the transaction
// that makes the session "Paid".
#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/timed-play/handlers.hpp"
#include "sales/orders/orders.hpp"
#include "sales/orders/stock.hpp"

namespace talvora::industries::timed_play {

namespace {

// The refusal text in add_item spells this number out, so both must change together.
constexpr std::size_t kMaxItems = 200;
// The list has no paging; with more sessions than this, the oldest drop out and can be reached by
// filtering or by id.
constexpr std::int64_t kListLimit = 500;
// In minor units, so one billion units. It bounds the prices typed for custom items; catalogue
// prices do not pass through it.
constexpr money::Minor kMaxPrice = 100'000'000'000;

// Name, number, type, method and rate come from the session's own copies, while place_status is
// the place's present state. LEFT JOINs keep a session whose place was deleted or that has no
// order. Several tables are joined, so appended conditions need the "s." prefix, and business and
// desk stay the first two values.
constexpr const char* kSelect =
    "SELECT s.id, s.place_id, s.place_name, s.place_number, p.status AS place_status, s.session_type_id, s.type_name, "
    "s.billing_method, s.rate_minor, s.player1_id, s.player1_name, s.player2_id, s.player2_name, s.customer_name, "
    "s.notes, s.status, s.start_time, s.end_time, s.duration_milli, s.fee_minor, s.items_minor, s.tax_minor, "
    "s.total_minor, s.winner, s.player1_paid, s.player2_paid, s.payment_method, s.order_id, o.order_number, s.paid_at "
    "FROM play_sessions s LEFT JOIN play_places p ON p.id = s.place_id "
    "LEFT JOIN orders o ON o.id = s.order_id AND o.business_id = s.business_id "
    "WHERE s.business_id = ? AND s.desk = ?";

// Filters by session id alone, so callers must have found the session in the caller's scope first.
// list_sessions repeats this column list for many sessions at once; a column that item_of or
// item_json starts to read must be added to both.
constexpr const char* kItems =
    "SELECT id, session_id, product_id, product_name, player_side, quantity_milli, unit_price_minor, total_minor, "
    "tax_name, tax_basis, tax_excluded, tax_minor FROM play_session_items WHERE session_id = ? ORDER BY id";

// Whole seconds of play, with the fraction cut off: 59.9 seconds count as 59. The result is never
// negative: a timestamp that cannot be parsed, or an end not later than the start, gives 0.
std::int64_t seconds_between(const std::string& start, const std::string& end) {
    const auto a = data::parse_timestamp(start), b = data::parse_timestamp(end);
    if (!a || !b || *b <= *a) return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(*b - *a).count();
}

// Rebuilds the billing input from the values stored when the item was added, so a later change of
// catalogue price or tax does not alter an existing bill.
Item item_of(const data::Row& row) {
    Item item;
    item.unit_price = row.get<std::int64_t>("unit_price_minor");
    item.quantity = row.get<std::int64_t>("quantity_milli");
    item.tax_name = row.get_opt<std::string>("tax_name");
    // An item without tax has NULL here and is calculated with a rate of 0.
    item.tax_rate = row.get_opt<std::int64_t>("tax_basis").value_or(0);
    item.tax_excluded = row.get<std::int64_t>("tax_excluded") != 0;
    // Arcade items have no side and leave it empty. For the others, any text but "player2" counts
    // as the first player.
    if (auto side = row.get_opt<std::string>("player_side")) item.side = *side == "player2" ? player2 : player1;
    return item;
}

Json item_json(const data::Row& row) {
    auto product = row.get_opt<std::int64_t>("product_id");
    auto side = row.get_opt<std::string>("player_side");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"itemType", product || side ? "product" : "custom"},
            {"playerSide", side ? Json(*side) : Json(nullptr)},
            {"productId", product ? Json(std::to_string(*product)) : Json(nullptr)},
            {"productName", row.get<std::string>("product_name")},
            {"quantity", money::milli_json(row.get<std::int64_t>("quantity_milli"))},
            {"unitPrice", money::minor_json(row.get<std::int64_t>("unit_price_minor"))},
            {"totalPrice", money::minor_json(row.get<std::int64_t>("total_minor"))},
            {"taxAmount", money::minor_json(row.get<std::int64_t>("tax_minor"))}};
}

// Money is in minor units and the duration in thousandths of a minute, so 90 and a half minutes
// are 90500. The fee goes out as "sessionFee" for snooker and "sessionCharge" for the arcade.
struct Figures {
    Milli duration = 0;
    Minor fee = 0, items = 0, tax = 0, total = 0;
};

// The bill of a session: stamped once it has ended, else as it stands now.
Figures figures_of(Desk desk, const data::Row& row, const std::vector<Item>& items, const std::string& now) {
    Figures f;
    // After the end the stored figures are used as they are. Calculating them again up to the
    // present would let the bill grow after closing.
    if (row.get<std::string>("status") != "Active") {
        f.duration = row.get<std::int64_t>("duration_milli");
        f.fee = row.get<std::int64_t>("fee_minor");
        f.items = row.get<std::int64_t>("items_minor");
        f.tax = row.get<std::int64_t>("tax_minor");
        f.total = row.get<std::int64_t>("total_minor");
        return f;
    }
    // A running session is billed as if it ended at the caller's `now`. Nothing is stored, so two
    // reads a while apart may show different totals.
    const std::int64_t seconds = seconds_between(row.get<std::string>("start_time"), now);
    const auto billing = row.get_opt<std::string>("billing_method");
    f.duration = duration_milli(seconds);
    // A session started without a billing type has no method and a rate of 0, which is passed on
    // as an empty option.
    f.fee = session_fee(billing ? billing_of(*billing) : std::nullopt, row.get<std::int64_t>("rate_minor"), seconds);
    if (desk == Desk::snooker) {
        const SnookerBill b = snooker_bill(f.fee, items);
        // The snooker bill is kept per player in two slots; the response shows the sum of both.
        f.items = b.products[0] + b.products[1];
        f.tax = b.tax[0] + b.tax[1];
        f.total = b.total;
    } else {
        const ArcadeBill b = arcade_bill(f.fee, items);
        f.items = b.items;
        f.tax = b.tax;
        f.total = b.total;
    }
    return f;
}

// Runs no queries: rows and time are handed in, which lets list_sessions fetch the items of many
// sessions at once and use one time for them all. Items are walked once, feeding both the
// calculation and the JSON list.
Json session_json(Desk desk, const data::Row& row, const data::Rows& item_rows, const std::string& now) {
    std::vector<Item> items;
    Json item_list = Json::array();
    for (const auto& r : item_rows) {
        items.push_back(item_of(r));
        item_list.push_back(item_json(r));
    }
    const Figures f = figures_of(desk, row, items, now);
    auto place_id = row.get_opt<std::int64_t>("place_id");
    auto number = row.get_opt<std::int64_t>("place_number");
    auto type_id = row.get_opt<std::int64_t>("session_type_id");
    Json table{{"id", place_id ? Json(std::to_string(*place_id)) : Json(nullptr)},
               {"name", row.get<std::string>("place_name")},
               {"tableNumber", number ? Json(*number) : Json(nullptr)},
               {"status", text_or_null(row, "place_status")}};
    Json s{{"id", std::to_string(row.get<std::int64_t>("id"))},
           {"table", std::move(table)},
           {"sessionTypeId", type_id ? Json(std::to_string(*type_id)) : Json(nullptr)},
           {"gameTypeName", row.get_opt<std::string>("type_name").value_or(desk == Desk::arcade ? "Free Play" : "Game")},
           {"billingMethod", text_or_null(row, "billing_method")},
           {"rate", money::minor_json(row.get<std::int64_t>("rate_minor"))},
           {"customerName", text_or_null(row, "customer_name")},
           {"notes", text_or_null(row, "notes")},
           {"startTime", row.get<std::string>("start_time")},
           {"endTime", text_or_null(row, "end_time")},
           {"durationMinutes", money::milli_json(f.duration)},
           {"status", row.get<std::string>("status")},
           {"itemsTotal", money::minor_json(f.items)},
           {"taxAmount", money::minor_json(f.tax)},
           {"totalAmount", money::minor_json(f.total)},
           {"paidAt", text_or_null(row, "paid_at")},
           {"items", std::move(item_list)}};
    // The player1_id column has two uses: the first player at the snooker desk, and the customer
    // at the arcade.
    auto p1 = row.get_opt<std::int64_t>("player1_id");
    if (desk == Desk::snooker) {
        auto p2 = row.get_opt<std::int64_t>("player2_id");
        s["sessionFee"] = money::minor_json(f.fee);
        s["player1Id"] = p1 ? Json(std::to_string(*p1)) : Json(nullptr);
        s["player2Id"] = p2 ? Json(std::to_string(*p2)) : Json(nullptr);
        // Missing player names go out as empty text, unlike the ids and most other optional
        // fields, which are null.
        s["player1Name"] = row.get_opt<std::string>("player1_name").value_or("");
        s["player2Name"] = row.get_opt<std::string>("player2_name").value_or("");
        s["winner"] = text_or_null(row, "winner");
        s["player1Paid"] = row.get<std::int64_t>("player1_paid") != 0;
        s["player2Paid"] = row.get<std::int64_t>("player2_paid") != 0;
    } else {
        s["sessionCharge"] = money::minor_json(f.fee);
        s["customerId"] = p1 ? Json(std::to_string(*p1)) : Json(nullptr);
        s["paymentMethod"] = text_or_null(row, "payment_method");
        s["orderNumber"] = text_or_null(row, "order_number");
    }
    return s;
}

// The branch condition comes last in both text and values. Its column needs the "s." prefix
// because branch_id also exists on the joined places.
std::optional<data::Row> find_session(data::Session& s, Desk desk, const AuthContext& ctx, std::int64_t id) {
    std::string sql = std::string(kSelect) + " AND s.id = ?";
    std::vector<data::Value> params{ctx.business_id, std::string(desk_text(desk)), id};
    add_branch_scope(sql, params, ctx, "s.branch_id");
    return s.query_row(sql, params);
}

// A session outside the caller's business, desk or branch gives the same 404 as one that does not
// exist. Handlers call this first, so that a later guarded update touching no row can be read as a
// wrong status.
data::Row require_session(data::Session& s, Desk desk, const AuthContext& ctx, std::int64_t id) {
    auto row = find_session(s, desk, ctx, id);
    if (!row) throw NotFound("Session not found");
    return *row;
}

// Reads the session and its items afresh, so a call after a write in the same transaction returns
// the new state. The figures of a running session are those of the moment of this call.
Json load_json(data::Session& s, Desk desk, const AuthContext& ctx, std::int64_t id) {
    const data::Row row = require_session(s, desk, ctx, id);
    return session_json(desk, row, s.query(kItems, {id}), data::now_timestamp());
}

// Moves a session from `from` to the state `set` describes, guarded on its
// status; 409 with `refusal` when another request moved it first.
void guarded_update(data::Session& s, std::int64_t id, const AuthContext& ctx, const std::string& set,
                    std::vector<data::Value> params, const std::string& guard, const std::string& refusal) {
    // Id and business are appended after the values for `set`, in the order of the placeholders.
    // The guard comes last and has no values bound to it, so it has to be complete SQL without
    // placeholders.
    params.emplace_back(id);
    params.emplace_back(ctx.business_id);
    // The status is tested and changed by one statement, leaving no gap between a check and a
    // write. No row changed means the guard no longer held. The `set` and `guard` texts are pasted
    // in, so they must be built from fixed words.
    if (s.execute("UPDATE play_sessions SET " + set + " WHERE id = ? AND business_id = ? AND " + guard, params) == 0)
        throw Conflict(refusal);
}

// Words a refusal from the row read before the guarded update. The action appears just in the
// "Active" text, and any status other than "Active" and "Completed" is reported as paid.
std::string state_refusal(const data::Row& row, const std::string& action) {
    const std::string status = row.get<std::string>("status");
    if (status == "Active") return "The session is still active; end it before " + action;
    if (status == "Completed") return "The session has already ended";
    return "The session has already been paid";
}

// Does nothing for a session without a place id. The status condition means that a place in
// another state, such as "Maintenance", keeps it.
void free_place(data::Session& s, const data::Row& row, const std::string& now) {
    if (auto place = row.get_opt<std::int64_t>("place_id"))
        s.execute("UPDATE play_places SET status = 'Available', updated_at = ? WHERE id = ? AND status = 'Occupied'",
                  {now, *place});
}

// The consumed products of a session leave its branch's stock (in product id order).
void take_stock(data::Session& s, const AuthContext& ctx, std::int64_t session_id, const std::string& now) {
    // Each item row becomes one negative move in thousandths: two pieces are stored as 2000 and
    // moved as -2000. Custom items have no product id and are left out. Nothing here remembers an
    // earlier call, so it belongs in the transaction that sets "Paid", after the guarded change
    // has succeeded.
    std::vector<sales::orders::StockMove> moves;
    for (const auto& r : s.query("SELECT product_id, quantity_milli FROM play_session_items "
                                 "WHERE session_id = ? AND product_id IS NOT NULL",
                                 {session_id}))
        moves.push_back({r.get<std::int64_t>("product_id"), -r.get<std::int64_t>("quantity_milli")});
    sales::orders::move_stock(s, ctx.business_id, std::move(moves), now);
}

// An empty result means that no customer was given. An id that is unknown or belongs to another
// business is refused with 400 on that field, so callers need not tell the two cases apart.
// Customers are looked up by business, not by branch.
std::optional<data::Row> customer_row(data::Session& s, const Json& body, std::string_view field, std::int64_t business) {
    auto id = optional_id(body, field);
    if (!id) return std::nullopt;
    auto row = s.query_row("SELECT id, name FROM customers WHERE id = ? AND business_id = ?", {*id, business});
    if (!row) throw BadRequest(std::string(field), "Customer not found");
    return row;
}

void audit_session(data::Session& s, const AuthContext& ctx, const char* action, std::int64_t id, const Json& before,
                   const Json& after, const std::string& what) {
    data::record_audit(s, &ctx, action, "play_session", id, before, after, what);
}

}  // namespace

Response list_sessions(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    std::string sql = kSelect;
    std::vector<data::Value> params{ctx.business_id, std::string(desk_text(desk))};
    add_branch_scope(sql, params, ctx, "s.branch_id");
    // A missing or empty status and "all" mean no filter. Other values must match the stored words
    // exactly, so "active" in lower case gets 400 instead of an empty list.
    if (auto status = request.query_param("status"); status && !status->empty() && *status != "all") {
        if (*status != "Active" && *status != "Completed" && *status != "Paid")
            throw BadRequest("status", "status is one of Active, Completed, Paid");
        // Placeholder and value are both added after those of the branch scope, which keeps them
        // in step.
        sql += " AND s.status = ?";
        params.emplace_back(*status);
    }
    // Newest first; the id decides between sessions started at the same time, so the cut at the
    // limit is the same on each call.
    sql += " ORDER BY s.start_time DESC, s.id DESC LIMIT " + std::to_string(kListLimit);
    return services.db.with_session([&](data::Session& s) {
        const data::Rows rows = s.query(sql, params);
        // Items are fetched in one query and grouped by session id, in place of one query for each
        // session.
        std::map<std::int64_t, data::Rows> items;
        // With no sessions the list in "IN (...)" would be empty, which is not valid in standard
        // SQL, so the query is skipped.
        if (!rows.empty()) {
            // One placeholder is written for each id: three sessions give "?, ?, ?" and three
            // values. kListLimit therefore also bounds the number of bound values.
            std::string in;
            std::vector<data::Value> ids;
            for (const auto& r : rows) {
                in += in.empty() ? "?" : ", ?";
                ids.emplace_back(r.get<std::int64_t>("id"));
            }
            for (const auto& r : s.query(
                     "SELECT id, session_id, product_id, product_name, player_side, quantity_milli, unit_price_minor, "
                     "total_minor, tax_name, tax_basis, tax_excluded, tax_minor FROM play_session_items "
                     "WHERE session_id IN (" + in + ") ORDER BY id",
                     ids))
                items[r.get<std::int64_t>("session_id")].push_back(r);
        }
        // Taken once, so the running sessions in one answer are billed up to the same moment.
        const std::string now = data::now_timestamp();
        Json list = Json::array();
        // Indexing the map gives a session without items an empty list, which is what session_json
        // expects.
        for (const auto& r : rows) list.push_back(session_json(desk, r, items[r.get<std::int64_t>("id")], now));
        return app::ok(list);
    });
}

// Reading changes nothing: for a running session the totals are worked out for this answer and not
// written back.
Response get_session(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) { return app::ok(load_json(s, desk, ctx, id)); });
}

// Checks customers and billing type first, then takes the place, then inserts the session, in one
// transaction. A refusal after the place was taken, such as the conflict on the insert, also
// undoes its change to "Occupied".
Response start_session(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Json& body = app::object_body(request);
    // The body key is "tableId" for both desks, also when the place is an arcade station.
    const auto place_id = optional_id(body, "tableId");
    if (!place_id) throw BadRequest("tableId", "tableId is required");
    const auto notes = app::optional_text(body, "notes", {0, 1000});
    // Not const, because the name of a chosen arcade customer replaces the typed one further down.
    auto customer_name = app::optional_text(body, "customerName", {0, 200});
    const auto type_id = optional_id(body, "sessionTypeId");
    const std::string desk_name = desk_text(desk);

    const Json session = services.db.transaction([&](data::Session& s) {
        // At the arcade "player1Id" names the customer, and "player2Id" is not read.
        std::optional<data::Row> p1 = customer_row(s, body, "player1Id", ctx.business_id);
        std::optional<data::Row> p2;
        if (desk == Desk::snooker) {
            p2 = customer_row(s, body, "player2Id", ctx.business_id);
            // True when exactly one of the two is present. The error is put on the field that is
            // missing.
            if (p1.has_value() != p2.has_value())
                throw BadRequest(p1 ? "player2Id" : "player1Id", "Choose both players, or neither");
            // The check above has made both present or both empty, so p2 can be dereferenced
            // whenever p1 is set.
            if (p1 && p1->get<std::int64_t>("id") == p2->get<std::int64_t>("id"))
                throw BadRequest("player2Id", "Player 1 and Player 2 must be different");
        } else if (p1) {
            customer_name = p1->get<std::string>("name");
        }
        // The billing type: the one chosen, else (snooker) the first active one; none is free play.
        std::optional<data::Row> type;
        // A type chosen by id must belong to this desk and be active; an unsuitable one is refused
        // and not replaced by the default.
        if (type_id) {
            type = s.query_row("SELECT id, name, billing_method, rate_minor, is_active FROM play_session_types "
                               "WHERE id = ? AND business_id = ? AND desk = ?",
                               {*type_id, ctx.business_id, desk_name});
            if (!type || type->get<std::int64_t>("is_active") == 0)
                throw BadRequest("sessionTypeId", "Session type not found or inactive");
        } else if (desk == Desk::snooker) {
            // First means the lowest id. When the desk has no active type the result stays empty
            // and the session starts without a method and with a rate of 0.
            type = s.query_row("SELECT id, name, billing_method, rate_minor FROM play_session_types "
                               "WHERE business_id = ? AND desk = ? AND is_active = 1 ORDER BY id LIMIT 1",
                               {ctx.business_id, desk_name});
        }
        std::string scope = "SELECT id, name, table_number, status FROM play_places WHERE id = ? AND business_id = ? AND desk = ?";
        std::vector<data::Value> params{*place_id, ctx.business_id, desk_name};
        add_branch_scope(scope, params, ctx, "branch_id");
        // Read before the place is taken, for two reasons: a place out of scope gets 404 and not
        // 409, and its name and number are needed for the session's copies. The status in the
        // refusal below also comes from this read.
        const auto place = s.query_row(scope, params);
        if (!place) throw NotFound(std::string(place_word(desk)) + " not found");
        // The same time goes into the place's update and the session's start and creation times.
        const std::string now = data::now_timestamp();
        // The place is taken in the statement, so two counters cannot both start on it.
        if (s.execute("UPDATE play_places SET status = 'Occupied', updated_at = ? WHERE id = ? AND status = 'Available'",
                      {now, *place_id}) == 0)
            throw Conflict(place->get<std::string>("name") + " is not available (" + place->get<std::string>("status") + ")");
        std::int64_t id = 0;
        try {
            // Place name and number, type name, method and rate are copied into the session.
            // Renaming, repricing or deleting the originals later leaves this session's bill and
            // display as they were.
            id = s.insert(
                "INSERT INTO play_sessions (business_id, branch_id, desk, place_id, place_name, place_number, "
                "session_type_id, type_name, billing_method, rate_minor, player1_id, player1_name, player2_id, "
                "player2_name, customer_name, notes, status, start_time, created_by, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Active', ?, ?, ?, ?)",
                {ctx.business_id, ctx.branch_id, desk_name, *place_id, place->get<std::string>("name"),
                 nullable(place->get_opt<std::int64_t>("table_number")),
                 type ? data::Value(type->get<std::int64_t>("id")) : data::Value(nullptr),
                 type ? data::Value(type->get<std::string>("name")) : data::Value(nullptr),
                 type ? data::Value(type->get<std::string>("billing_method")) : data::Value(nullptr),
                 type ? type->get<std::int64_t>("rate_minor") : std::int64_t{0},
                 p1 ? data::Value(p1->get<std::int64_t>("id")) : data::Value(nullptr),
                 desk == Desk::snooker && p1 ? data::Value(p1->get<std::string>("name")) : data::Value(nullptr),
                 p2 ? data::Value(p2->get<std::int64_t>("id")) : data::Value(nullptr),
                 p2 ? data::Value(p2->get<std::string>("name")) : data::Value(nullptr), nullable(customer_name),
                 nullable(notes), now, ctx.user_id, now, now});
        } catch (const data::UniqueViolation&) {
            // Reached when the place reads "Available" but the database still refuses the row as a
            // duplicate; this is the second barrier behind the guarded update above.
            throw Conflict(place->get<std::string>("name") + " already has an active session");
        }
        // Loaded after the insert, so the answer has the same shape and figures as a later read.
        Json after = load_json(s, desk, ctx, id);
        audit_session(s, ctx, "create", id, Json::object(), after,
                      "Session started on " + place->get<std::string>("name"));
        return after;
    });
    return app::ok(session, "Session started", 201);
}

// Accepts a session in any status. What is needed afterwards is read first, because the audit
// record and the freeing of the place both work from the state before the DELETE.
Response delete_session(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const data::Row row = require_session(s, desk, ctx, id);
        // Holds the items and figures as well as the session, so the audit record keeps the whole
        // bill.
        const Json before = load_json(s, desk, ctx, id);
        if (s.execute("DELETE FROM play_sessions WHERE id = ? AND business_id = ?", {id, ctx.business_id}) == 0)
            throw NotFound("Session not found");
        // Just a running session holds its place. An ended one gave it up at closing, and freeing
        // it again could release a place on which the next session is already running.
        if (row.get<std::string>("status") == "Active") free_place(s, row, data::now_timestamp());
        audit_session(s, ctx, "delete", id, before, Json::object(),
                      "Session on " + row.get<std::string>("place_name") + " deleted");
    });
    return app::ok(nullptr, "Session deleted");
}

// Input is checked before the transaction. Inside it the session row is claimed first, then the
// item is priced, counted and stored with its amounts.
Response add_item(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const auto product_id = optional_id(body, "productId");
    std::optional<std::string> side;
    // At the snooker desk an item must name the player it is for and a catalogue product. The
    // arcade also takes custom items, with name and price from the request.
    if (desk == Desk::snooker) {
        side = app::require_choice(body, "playerSide", {"player1", "player2"});
        if (!product_id) throw BadRequest("productId", "productId is required");
    }
    // Quantities are in thousandths: a missing one means 1000, that is one piece, and 1500 is one
    // and a half.
    Milli quantity = money::optional_milli(body, "quantity", 1, 1'000'000'000).value_or(1000);
    if (quantity <= 0) throw BadRequest("quantity", "quantity must be above 0");
    std::string name;
    Minor price = 0;
    // Name and price are read from the body just for custom items. For a catalogue product they
    // stay empty here and are filled from its row in the transaction.
    if (!product_id) {
        name = app::require_text(body, "productName", {1, 200});
        price = money::require_minor(body, "unitPrice", 0, kMaxPrice);
    }

    const Json session = services.db.transaction([&](data::Session& s) {
        // Gives 404 for an unknown session before the guarded update, whose refusal would
        // otherwise report a wrong status.
        const data::Row row = require_session(s, desk, ctx, id);
        // Holds the session row, so a close cannot bill without this item.
        guarded_update(s, id, ctx, "updated_at = ?", {data::now_timestamp()}, "status = 'Active'",
                       "Items can only be added while the session is active");
        // These defaults stay in force for custom items and for products without a tax.
        std::optional<std::string> tax_name;
        std::int64_t tax_rate = 0;
        bool excluded = false;
        if (product_id) {
            // Catalogue items are priced from the catalogue, not from the request.
            const auto product = s.query_row(
                "SELECT p.id, p.name, p.price_minor, p.branch_id, p.status, p.is_tax_excluded, t.name AS tax_name, "
                "t.percentage_bp FROM products p LEFT JOIN taxes t ON t.id = p.tax_id AND t.business_id = p.business_id "
                "WHERE p.id = ? AND p.business_id = ?",
                {*product_id, ctx.business_id});
            // A product of a branch can be sold by that branch alone, and one without a branch by
            // the main branch alone. The message is the same as for a product that does not exist.
            const auto branch = product ? product->get_opt<std::int64_t>("branch_id") : std::nullopt;
            if (!product || !(branch ? *branch == ctx.branch_id : ctx.branch_is_main))
                throw BadRequest("productId", "Product not found");
            if (product->get<std::string>("status") != "active")
                throw BadRequest("productId", product->get<std::string>("name") + " is not available for sale");
            name = product->get<std::string>("name");
            price = product->get<std::int64_t>("price_minor");
            tax_name = product->get_opt<std::string>("tax_name");
            // The LEFT JOIN leaves the tax columns NULL when the product has no tax of this
            // business, so the rate may be read just when a name came back.
            if (tax_name) {
                tax_rate = product->get<std::int64_t>("percentage_bp");
                excluded = product->get<std::int64_t>("is_tax_excluded") != 0;
            }
        }
        // Counted after the session row has been claimed, so two requests at 199 items cannot both
        // pass. At 200 stored items the next one is refused.
        if (s.query_row("SELECT COUNT(*) FROM play_session_items WHERE session_id = ?", {id})->get<std::int64_t>(0) >=
            static_cast<std::int64_t>(kMaxItems))
            throw BadRequest("productId", "A session takes at most 200 items");
        Item item{price, quantity, tax_name, tax_rate, excluded, std::nullopt};
        const ItemAmount amount = item_amount(item);
        // Price, tax and calculated amounts are stored as they are now. item_of reads them back
        // for each later bill, so a price change in the catalogue reaches new items alone.
        s.insert("INSERT INTO play_session_items (session_id, business_id, product_id, product_name, player_side, "
                 "quantity_milli, unit_price_minor, total_minor, tax_name, tax_basis, tax_excluded, tax_minor, created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {id, ctx.business_id, nullable(product_id), name, nullable(side), quantity, price, amount.total,
                  nullable(tax_name), tax_name ? data::Value(tax_rate) : data::Value(nullptr),
                  std::int64_t{excluded ? 1 : 0}, amount.tax, data::now_timestamp()});
        (void)row;
        return load_json(s, desk, ctx, id);
    });
    return app::ok(session, "Item added", 201);
}

// Removing an item touches no stock, since products leave it at payment and not when they are
// added.
Response remove_item(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const std::int64_t item_id = request.id_param("itemId");
    const Json session = services.db.transaction([&](data::Session& s) {
        require_session(s, desk, ctx, id);
        // Claims the session row as in add_item, so closing cannot bill an item that is being
        // removed at the same time.
        guarded_update(s, id, ctx, "updated_at = ?", {data::now_timestamp()}, "status = 'Active'",
                       "Items can only be removed while the session is active");
        // The session id in the condition ties the item to the session checked above; an item of
        // another session gives 404.
        if (s.execute("DELETE FROM play_session_items WHERE id = ? AND session_id = ?", {item_id, id}) == 0)
            throw NotFound("Item not found");
        return load_json(s, desk, ctx, id);
    });
    return app::ok(session, "Item removed");
}

// Moves the session to "Completed", calculates the bill from rows that can no longer change,
// stamps it and frees the place, all in one transaction. Figures returned later come from this
// stamp.
Response close_session(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // The arcade needs no input, so an empty body is read as an empty object. For snooker the
    // winner is still required, so an empty body is refused there.
    const Json& body = request.body.empty() ? Json::object() : app::object_body(request);
    std::optional<std::string> winner;
    if (desk == Desk::snooker) winner = app::require_choice(body, "winner", {"player1", "player2"});

    const Json session = services.db.transaction([&](data::Session& s) {
        // Start time, method, rate and place id are taken from this copy, none of which the update
        // below changes.
        const data::Row row = require_session(s, desk, ctx, id);
        const Json before = load_json(s, desk, ctx, id);
        const std::string now = data::now_timestamp();
        // Comes before the items are read: once the status has left "Active", add_item and
        // remove_item are refused, so the bill covers exactly the items that remain.
        guarded_update(s, id, ctx, "status = 'Completed', end_time = ?, updated_at = ?", {now, now}, "status = 'Active'",
                       state_refusal(row, "closing it"));
        std::vector<Item> items;
        for (const auto& r : s.query(kItems, {id})) items.push_back(item_of(r));
        // Measured to the same `now` that was stored as end_time, so the charged time agrees with
        // the start and end shown.
        const std::int64_t seconds = seconds_between(row.get<std::string>("start_time"), now);
        const auto billing = row.get_opt<std::string>("billing_method");
        const Minor fee = session_fee(billing ? billing_of(*billing) : std::nullopt, row.get<std::int64_t>("rate_minor"), seconds);
        if (desk == Desk::snooker) {
            const SnookerBill b = snooker_bill(fee, items);
            // The winner decides how the bill is shared. It is present here because the snooker
            // desk required it above.
            const Side w = *winner == "player2" ? player2 : player1;
            // A player with nothing to pay is settled at once.
            const bool p1_done = b.share(player1, w) == 0, p2_done = b.share(player2, w) == 0;
            // Both shares can be zero, for instance for a session without a billing type and
            // without items. No payment will follow, so closing also settles it.
            const bool paid = p1_done && p2_done;
            // Needs no guard of its own, since the update above already claimed the session in
            // this transaction. It may overwrite "Completed" with "Paid", and paid_at is set just
            // in that case.
            s.execute("UPDATE play_sessions SET duration_milli = ?, fee_minor = ?, items_minor = ?, tax_minor = ?, "
                      "total_minor = ?, winner = ?, player1_paid = ?, player2_paid = ?, status = ?, paid_at = ? "
                      "WHERE id = ?",
                      {duration_milli(seconds), b.fee, b.products[0] + b.products[1], b.tax[0] + b.tax[1], b.total, *winner,
                       std::int64_t{p1_done ? 1 : 0}, std::int64_t{p2_done ? 1 : 0},
                       std::string(paid ? "Paid" : "Completed"), paid ? data::Value(now) : data::Value(nullptr), id});
            // Stock normally leaves with the last payment in checkout_player. A session settled
            // here never gets there, as its status is no longer "Completed".
            if (paid) take_stock(s, ctx, id, now);
        } else {
            // An arcade session stays "Completed" even with a total of 0; checkout_arcade is what
            // moves it to "Paid" and creates its order.
            const ArcadeBill b = arcade_bill(fee, items);
            s.execute("UPDATE play_sessions SET duration_milli = ?, fee_minor = ?, items_minor = ?, tax_minor = ?, "
                      "total_minor = ? WHERE id = ?",
                      {duration_milli(seconds), b.charge, b.items, b.tax, b.total, id});
        }
        // The place is freed at closing and not at payment, so the next session can start while
        // the bill is still open.
        free_place(s, row, now);
        Json after = load_json(s, desk, ctx, id);
        audit_session(s, ctx, "update", id, before, after,
                      "Session on " + row.get<std::string>("place_name") + " closed at " + after["totalAmount"].dump());
        return after;
    });
    return app::ok(session, "Session closed");
}

// Collects one player's share of a closed snooker session. The payment that completes the pair
// also turns the session to "Paid" and takes the stock.
Response checkout_player(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const std::string side_text = request.params.count("side") ? request.params.at("side") : "";
    // Must stay ahead of the lines that build column names from this text: it limits them to
    // player1 and player2, so nothing else from the path gets into the SQL.
    if (side_text != "player1" && side_text != "player2") throw NotFound("Unknown player side");
    const Json& body = app::object_body(request);
    const std::string method =
        app::require_choice(body, "paymentMethod", {"Cash", "Card", "JazzCash", "EasyPaisa", "Bank Transfer"});
    const Side side = side_text == "player2" ? player2 : player1;
    // Gives "player1_paid" or "player2_paid", the column that marks this player's share as
    // settled.
    const std::string flag = side_text + "_paid";

    const Json session = services.db.transaction([&](data::Session& s) {
        const data::Row row = require_session(s, Desk::snooker, ctx, id);
        const std::string name = row.get_opt<std::string>(side_text + "_name").value_or(side == player1 ? "Player 1" : "Player 2");
        const std::string now = data::now_timestamp();
        // The flag is part of the guard, so a second payment for the same side changes no row and
        // gets 409, while the other side can still pay. The refusal tells a running session from a
        // share already paid.
        guarded_update(s, id, ctx, flag + " = 1, updated_at = ?", {now}, "status = 'Completed' AND " + flag + " = 0",
                       row.get<std::string>("status") == "Active" ? state_refusal(row, "collecting payment")
                                                                    : name + " has already paid");
        std::vector<Item> items;
        for (const auto& r : s.query(kItems, {id})) items.push_back(item_of(r));
        // Rebuilt from the stamped fee and the stored items, both fixed since closing, so the
        // shares are the ones worked out then.
        const SnookerBill bill = snooker_bill(row.get<std::int64_t>("fee_minor"), items);
        const Side winner = row.get_opt<std::string>("winner").value_or("player1") == "player2" ? player2 : player1;
        const Minor share = bill.share(side, winner);
        s.insert("INSERT INTO play_session_payments (session_id, business_id, side, method, amount_minor, received_by, "
                 "paid_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {id, ctx.business_id, side_text, method, share, ctx.user_id, now});
        // With neither share zero, the first payment leaves the flags at 1 and 0 and this changes
        // no row; the second makes them 1 and 1, and it changes one. A player who owed nothing was
        // flagged at closing, so a single payment is then enough. The method stored on the session
        // is that of the payment which completed it; each payment keeps its own in
        // play_session_payments.
        if (s.execute("UPDATE play_sessions SET status = 'Paid', paid_at = ?, payment_method = ? WHERE id = ? AND "
                      "status = 'Completed' AND player1_paid = 1 AND player2_paid = 1",
                      {now, method, id}) == 1)
            take_stock(s, ctx, id, now);
        Json after = load_json(s, Desk::snooker, ctx, id);
        // Added to this answer alone: the sum just collected is not part of the session as other
        // reads return it.
        after["amountPaid"] = money::minor_json(share);
        audit_session(s, ctx, "update", id, Json::object(), {{"side", side_text}, {"amount", money::minor_json(share)}},
                      name + " paid " + money::minor_text(share) + " (" + method + ")");
        return after;
    });
    return app::ok(session, "Payment collected");
}

// Turns a closed arcade session into an order. The lambda returns the order id, and
// idempotent_sale builds the response, so unlike the other handlers this one does not answer with
// the session.
Response checkout_arcade(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business_id = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const std::string method = app::require_choice(body, "paymentMethod", {"Cash", "Card", "Bank Transfer"});
    const auto key = sales::orders::idempotency_key(request);
    // Fetched with the database handle before the sale's transaction starts, then carried into it
    // as a plain value.
    const auto per_dollar = sales::orders::dollar_rate(services.db, business_id);
    return sales::orders::idempotent_sale(services.db, business_id, key, [&](data::Session& s) {
        const data::Row row = require_session(s, Desk::arcade, ctx, id);
        const std::string now = data::now_timestamp();
        // The session is marked "Paid" before the order is recorded, so a second checkout stops
        // here and creates no second order. If a later step throws, this change is undone with the
        // rest.
        guarded_update(s, id, ctx, "status = 'Paid', paid_at = ?, payment_method = ?, updated_at = ?", {now, method, now},
                       "status = 'Completed'", state_refusal(row, "checking out"));
        sales::orders::SaleInput sale;
        sale.method = method;
        // Here player1_id is the customer that start_session or update_customer stored, and it may
        // be empty.
        sale.customer_id = row.get_opt<std::int64_t>("player1_id");
        sale.per_dollar = per_dollar;
        const Minor charge = row.get<std::int64_t>("fee_minor");
        // Time becomes an order line of quantity one without tax. Its text rounds thousandths of a
        // minute to hundredths: 90500 divided by 10 is 9050, shown as 90.50 min. A charge of 0
        // gets no line.
        if (charge > 0)
            sale.lines.push_back({std::nullopt,
                                  "Session Charge (" + money::minor_text(money::mul_div_round(row.get<std::int64_t>("duration_milli"), 1, 10)) + " min)",
                                  {charge, 1000, std::nullopt, 0, false}});
        // Price, quantity and tax are passed on as stored with the item, not looked up in the
        // catalogue again, so the order can match the bill shown at closing.
        for (const auto& r : s.query(kItems, {id})) {
            const Item item = item_of(r);
            sale.lines.push_back({r.get_opt<std::int64_t>("product_id"), r.get<std::string>("product_name"),
                                  {item.unit_price, item.quantity, item.tax_name, item.tax_rate, item.tax_excluded}});
        }
        // A free session without items would otherwise give a sale with no lines; this single line
        // of 0 lets it be checked out too.
        if (sale.lines.empty()) sale.lines.push_back({std::nullopt, "Session Charge (0.00 min)", {0, 1000, std::nullopt, 0, false}});
        const std::int64_t order_id = sales::orders::record_sale(s, ctx, sale);
        const auto total = s.query_row("SELECT total_minor FROM orders WHERE id = ?", {order_id})->get<std::int64_t>(0);
        // The order's total is worked out separately from the bill stamped at closing. If they
        // differ, the exception undoes order and payment together, so the customer is not charged
        // another sum than the one shown.
        if (total != row.get<std::int64_t>("total_minor"))
            throw Conflict("The session's bill changed meanwhile; reload and try again");
        // Links the session to its order; kSelect follows this id to show the order number.
        s.execute("UPDATE play_sessions SET order_id = ? WHERE id = ?", {order_id, id});
        audit_session(s, ctx, "update", id, Json::object(), {{"orderId", std::to_string(order_id)}},
                      "Session on " + row.get<std::string>("place_name") + " paid (" + method + ")");
        return order_id;
    });
}

// Sets, replaces or removes the customer of an arcade session while it is running or awaiting
// payment.
Response update_customer(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    // A missing key is refused and not read as a removal, so a malformed request cannot drop the
    // customer by accident.
    if (!body.contains("customerId")) throw BadRequest("customerId", "customerId is required (null to remove)");
    const Json session = services.db.transaction([&](data::Session& s) {
        const auto customer = customer_row(s, body, "customerId", ctx.business_id);
        const data::Row row = require_session(s, Desk::arcade, ctx, id);
        // Id and name change together, so removing the customer also clears a name typed at the
        // start. Closed sessions are still allowed because checkout_arcade reads the customer at
        // payment; after that the order has been made and the change is refused.
        guarded_update(s, id, ctx, "player1_id = ?, customer_name = ?, updated_at = ?",
                       {customer ? data::Value(customer->get<std::int64_t>("id")) : data::Value(nullptr),
                        customer ? data::Value(customer->get<std::string>("name")) : data::Value(nullptr),
                        data::now_timestamp()},
                       "status IN ('Active', 'Completed')", "The session has already been paid");
        (void)row;
        return load_json(s, Desk::arcade, ctx, id);
    });
    return app::ok(session, "Customer updated");
}

}  // namespace talvora::industries::timed_play
