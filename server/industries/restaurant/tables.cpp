// The dining tables of the caller's business: the whole list (no paging),
// adding, changing any of number, seats and status, and deletion, which is
// refused while the table has orders in progress. A table's status is only
// ever set here, by hand.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/restaurant/handlers.hpp"

namespace talvora::industries::restaurant {

namespace {

// Serves the table records and guards them against orders. The handlers take the business from the
// signed-in caller and put it in each statement, so another business's table looks exactly like a
// missing one. Bodies are checked before a transaction opens, and each change commits together
// with its audit entry. Duplicate numbers are left for the database to detect and are turned into
// a conflict outside the transaction. Deletion and order taking meet on the same row lock, which
// keeps the open-order count true until the commit.
constexpr const char* kNotFound = "Table not found";
constexpr std::int64_t kMaxNumber = 100'000;
constexpr std::int64_t kMaxSeats = 1'000;
// Ends inside the WHERE clause so that callers can append a further condition or an ordering; the
// business id must therefore be the first parameter.
constexpr std::string_view kSelect =
    "SELECT id, table_number, capacity, status, created_at, updated_at FROM restaurant_tables WHERE business_id = ?";
// Takes the row's write lock (and tells whether it exists), so a delete and
// an order taken for the table go one after the other.
constexpr std::string_view kLock =
    "UPDATE restaurant_tables SET updated_at = updated_at WHERE id = ? AND business_id = ?";

// Empty both when the id does not exist and when it belongs to another business, so callers answer
// the two cases alike.
std::optional<data::Row> find(data::Session& s, std::int64_t business_id, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND id = ?", {business_id, id});
}

// Being noreturn lets the catch blocks end with this call although their functions must return a
// Response.
[[noreturn]] void number_taken(std::int64_t number) {
    throw Conflict("Table " + std::to_string(number) + " already exists");
}

}  // namespace

// The id goes out as text while number and capacity stay numeric. The audit entries store this
// same shape, so a change here alters them as well.
Json table_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"tableNumber", row.get<std::int64_t>("table_number")},
            {"capacity", row.get<std::int64_t>("capacity")},
            {"status", row.get<std::string>("status")},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

Response list_tables(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        Json rows = Json::array();
        for (const auto& row : s.query(std::string(kSelect) + " ORDER BY table_number, id", {business}))
            rows.push_back(table_json(row));
        return app::ok(rows);
    });
}

Response create_table(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::int64_t number = app::require_int(body, "tableNumber", 1, kMaxNumber);
    const std::int64_t capacity = app::require_int(body, "capacity", 1, kMaxSeats);
    const std::string status =
        app::optional_choice(body, "status", {"available", "occupied", "reserved"}).value_or("available");
    try {
        // A duplicate number leaves the lambda as an exception, so the transaction is over before
        // the conflict is raised and no audit entry is written for it.
        const Json table = services.db.transaction([&](data::Session& s) {
            const std::string now = data::now_timestamp();
            const std::int64_t id = s.insert(
                "INSERT INTO restaurant_tables (business_id, table_number, capacity, status, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {business, number, capacity, status, now, now});
            // Read back in the same transaction, so the answer and the audit entry show the stored
            // row; the insert just above is why the result is dereferenced unchecked.
            Json after = table_json(*find(s, business, id));
            data::record_audit(s, &ctx, "create", "restaurant_table", id, Json::object(), after,
                               "Table " + std::to_string(number) + " added");
            return after;
        });
        return app::ok(table, "Table added", 201);
    } catch (const data::UniqueViolation&) {
        number_taken(number);
    }
}

Response update_table(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const auto number = app::optional_int(body, "tableNumber", 1, kMaxNumber);
    const auto capacity = app::optional_int(body, "capacity", 1, kMaxSeats);
    const auto status = app::optional_choice(body, "status", {"available", "occupied", "reserved"});
    try {
        const Json table = services.db.transaction([&](data::Session& s) {
            const auto before = find(s, business, id);
            if (!before) throw NotFound(kNotFound);
            std::string sets;
            std::vector<data::Value> params;
            // Adds a column and its value together, keeping placeholders and parameters in step.
            // Number 7 with status "available" gives "table_number = ?, status = ?", and the
            // timestamp, id and business then follow in that order. Column names are joined into
            // the SQL text, so they must stay literals from this function.
            auto set = [&](const char* column, data::Value v) {
                sets += std::string(sets.empty() ? "" : ", ") + column + " = ?";
                params.push_back(std::move(v));
            };
            if (number) set("table_number", *number);
            if (capacity) set("capacity", *capacity);
            if (status) set("status", *status);
            // A body that names none of the three fields succeeds with the row as it is: no new
            // updated_at and no audit entry.
            if (sets.empty()) return table_json(*before);
            set("updated_at", data::now_timestamp());
            params.emplace_back(id);
            params.emplace_back(business);
            s.execute("UPDATE restaurant_tables SET " + sets + " WHERE id = ? AND business_id = ?", params);
            Json after = table_json(*find(s, business, id));
            data::record_audit(s, &ctx, "update", "restaurant_table", id, table_json(*before), after,
                               "Table " + std::to_string(after["tableNumber"].get<std::int64_t>()) + " updated");
            return after;
        });
        return app::ok(table, "Table updated");
    } catch (const data::UniqueViolation&) {
        // The number is optional here, so the fallback avoids reading an empty value; 0 lies below
        // the accepted range and cannot be mistaken for a requested number.
        number_taken(number.value_or(0));
    }
}

Response delete_table(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // The lock must come before the count. Otherwise an order could be stored for this table
        // after the count said none and before the row is gone. A matched row also means the find
        // below has a result.
        if (s.execute(kLock, {id, business}) == 0) throw NotFound(kNotFound);
        const auto before = find(s, business, id);
        const std::int64_t number = before->get<std::int64_t>("table_number");
        // Served and cancelled orders are left out, so a table with only finished orders can be
        // deleted.
        const auto open = s.query_row(
            "SELECT COUNT(*) AS n FROM restaurant_orders WHERE table_id = ? AND business_id = ? "
            "AND status IN ('Pending', 'Preparing', 'Ready')",
            {id, business});
        if (open->get<std::int64_t>("n") > 0)
            throw Conflict("Table " + std::to_string(number) + " has orders in progress; serve or cancel them first");
        s.execute("DELETE FROM restaurant_tables WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "restaurant_table", id, table_json(*before), Json::object(),
                           "Table " + std::to_string(number) + " deleted");
    });
    return app::ok(nullptr, "Table deleted");
}

// Must run in the transaction that stores the order, since the lock lasts only until that
// transaction ends. If a delete got there first, no row matches and the caller gets a bad request
// on tableId rather than a 404, because the table is a field of the order and not the addressed
// record.
void lock_table_for_order(data::Session& s, std::int64_t business_id, std::int64_t table_id) {
    if (s.execute(kLock, {table_id, business_id}) == 0) throw BadRequest("tableId", kNotFound);
}

}  // namespace talvora::industries::restaurant
