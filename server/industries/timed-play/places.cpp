// The playing places (snooker tables, arcade stations) of the caller's
// branch and the desk's billing types. A place's status moves between
// "Available" and "Occupied" with its sessions; by hand it may also be set to
// "Maintenance", but never away from "Occupied" while a session runs on it.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/timed-play/handlers.hpp"

namespace talvora::industries::timed_play {

namespace {

// Rates are held in minor units, a hundred to the unit, so this bound is the largest rate
// read_type accepts.
constexpr money::Minor kMaxRate = 1'000'000'000;  // 10 million a unit

// The text stops inside its WHERE clause so that callers can append further " AND ..." conditions
// and an ORDER BY. Business id and desk text must be the first two bound values, and each appended
// condition adds its value in the same order.
constexpr const char* kPlaceSelect =
    "SELECT id, name, table_number, status, notes FROM play_places WHERE business_id = ? AND desk = ?";
// Billing types carry no branch condition: the branches of a business share one list per desk,
// which is why add_branch_scope is not applied to this statement.
constexpr const char* kTypeSelect =
    "SELECT id, name, billing_method, rate_minor, description, is_active FROM play_session_types "
    "WHERE business_id = ? AND desk = ?";

// Shapes a stored row for the response and for the before and after states of the audit record, so
// a key added here shows up in both. Ids go out as text, and a place without a number keeps the
// "tableNumber" key with null.
Json place_json(const data::Row& row) {
    auto number = row.get_opt<std::int64_t>("table_number");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"tableNumber", number ? Json(*number) : Json(nullptr)},
            {"status", row.get<std::string>("status")},
            {"notes", text_or_null(row, "notes")}};
}

// Serves responses and audit records alike. The rate leaves the minor units it is stored in
// through minor_json, and the 0 or 1 of is_active becomes a boolean.
Json type_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"billingMethod", row.get<std::string>("billing_method")},
            {"rate", money::minor_json(row.get<std::int64_t>("rate_minor"))},
            {"description", text_or_null(row, "description")},
            {"isActive", row.get<std::int64_t>("is_active") != 0}};
}

// A place that is missing and one that belongs to another business, desk or branch both come back
// empty, so callers answer the same 404 and do not reveal that the id exists elsewhere.
std::optional<data::Row> find_place(data::Session& s, Desk desk, const AuthContext& ctx, std::int64_t id) {
    std::string sql = std::string(kPlaceSelect) + " AND id = ?";
    std::vector<data::Value> params{ctx.business_id, std::string(desk_text(desk)), id};
    // Appends one condition and one value, so it must run after the id is in both the text and the
    // parameters; otherwise the two values would be bound to each other's placeholders.
    add_branch_scope(sql, params, ctx, "branch_id");
    return s.query_row(sql, params);
}

struct PlaceFields {
    std::string name;
    std::optional<std::int64_t> number;
    std::string status;
    std::optional<std::string> notes;
};

// Create and update both read a complete place here, so nothing is merged with the stored row. An
// update body without "tableNumber" clears the number, and one without "status" asks for
// "Available".
PlaceFields read_place(const Json& body) {
    PlaceFields f;
    f.name = app::require_text(body, "name", {1, 100});
    f.number = app::optional_int(body, "tableNumber", 1, 1'000'000);
    f.status = app::optional_choice(body, "status", {"Available", "Occupied", "Maintenance"}).value_or("Available");
    f.notes = app::optional_text(body, "notes", {0, 1000});
    return f;
}

// The checked body of a billing type. The rate is in minor units, as the rate_minor column stores
// it.
struct TypeFields {
    std::string name;
    std::string billing;
    money::Minor rate = 0;
    std::optional<std::string> description;
    bool active = true;
};

// Reads a whole billing type for create and update alike; a field left out of an update takes its
// default here, not the stored value.
TypeFields read_type(const Json& body) {
    TypeFields f;
    f.name = app::require_text(body, "name", {1, 100});
    // The chosen word is stored as it stands and copied to each session started with the type,
    // where billing_of turns it into the billing rule. A new word has to be known there as well.
    f.billing = app::require_choice(body, "billingMethod", {"per_hour", "per_minute", "per_game"});
    // Zero is allowed, so a type may exist that charges nothing for the time.
    f.rate = money::require_minor(body, "rate", 0, kMaxRate);
    f.description = app::optional_text(body, "description", {0, 500});
    f.active = app::optional_bool(body, "isActive").value_or(true);
    return f;
}

// Looks at the place id alone, so callers first load the place with find_place, which has checked
// business, desk and branch. A session that has ended but is not yet paid does not count, since
// closing it has already freed the place.
bool has_active_session(data::Session& s, std::int64_t place_id) {
    return s.query_row("SELECT id FROM play_sessions WHERE place_id = ? AND status = 'Active'", {place_id}).has_value();
}

}  // namespace

Response list_places(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    std::string sql = kPlaceSelect;
    std::vector<data::Value> params{ctx.business_id, std::string(desk_text(desk))};
    add_branch_scope(sql, params, ctx, "branch_id");
    // The CASE puts places without a number last, whatever the database's own rule for NULL:
    // numbers 2, NULL, 1 come out as 1, 2, NULL. Name and id settle ties, so the order stays the
    // same between calls.
    sql += " ORDER BY CASE WHEN table_number IS NULL THEN 1 ELSE 0 END, table_number, name, id";
    return services.db.with_session([&](data::Session& s) {
        Json rows = Json::array();
        for (const auto& row : s.query(sql, params)) rows.push_back(place_json(row));
        return app::ok(rows);
    });
}

// Inserts the place in the caller's own branch, then reads it back, so the response and the audit
// record show the row as stored.
Response create_place(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const PlaceFields f = read_place(app::object_body(request));
    const Json place = services.db.transaction([&](data::Session& s) {
        // One reading of the clock serves both columns, so a new row has equal created_at and
        // updated_at.
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO play_places (business_id, branch_id, desk, name, table_number, status, notes, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {ctx.business_id, ctx.branch_id, std::string(desk_text(desk)), f.name,
             f.number ? data::Value(*f.number) : data::Value(nullptr), f.status, nullable(f.notes), now, now});
        // Dereferencing without a test relies on the row just inserted being in scope: it carries
        // the caller's business, desk and branch id, which both forms of the branch condition
        // accept.
        Json after = place_json(*find_place(s, desk, ctx, id));
        // Written through the same session as the insert, so the place and its audit record stand
        // or fall together. The empty object marks that there was no earlier state.
        data::record_audit(s, &ctx, "create", "play_place", id, Json::object(), after,
                           std::string(place_word(desk)) + " " + f.name + " added");
        return after;
    });
    return app::ok(place, std::string(place_word(desk)) + " added", 201);
}

Response update_place(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const PlaceFields f = read_place(app::object_body(request));
    const Json place = services.db.transaction([&](data::Session& s) {
        // Read before the UPDATE because the audit needs the old state and the refusal below names
        // the place by its old name.
        const auto row = find_place(s, desk, ctx, id);
        if (!row) throw NotFound(std::string(place_word(desk)) + " not found");
        const Json before = place_json(*row);
        // While a session runs, other fields can still be changed as long as the body says
        // "Occupied". A body with just a new name gets the default "Available" from read_place and
        // is therefore refused with 409.
        if (f.status != "Occupied" && has_active_session(s, id))
            throw Conflict(row->get<std::string>("name") + " has an active session; end it before changing the status");
        // Desk and branch are not repeated in this WHERE, since find_place has already checked
        // them in this transaction.
        s.execute("UPDATE play_places SET name = ?, table_number = ?, status = ?, notes = ?, updated_at = ? "
                  "WHERE id = ? AND business_id = ?",
                  {f.name, f.number ? data::Value(*f.number) : data::Value(nullptr), f.status, nullable(f.notes),
                   data::now_timestamp(), id, ctx.business_id});
        // The update leaves id, business, desk and branch alone, so the same lookup finds the row
        // again.
        Json after = place_json(*find_place(s, desk, ctx, id));
        data::record_audit(s, &ctx, "update", "play_place", id, before, after,
                           std::string(place_word(desk)) + " " + f.name + " updated");
        return after;
    });
    return app::ok(place, std::string(place_word(desk)) + " updated");
}

// Removes the place row itself. Sessions played on it stay readable, because they hold their own
// copy of its name and number and join to it with a LEFT JOIN.
Response delete_place(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Loaded before the DELETE, since the audit record and its text are built from this copy
        // once the row is gone.
        const auto row = find_place(s, desk, ctx, id);
        if (!row) throw NotFound(std::string(place_word(desk)) + " not found");
        if (has_active_session(s, id))
            throw Conflict(row->get<std::string>("name") + " has an active session; end it before deleting");
        s.execute("DELETE FROM play_places WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "play_place", id, place_json(*row), Json::object(),
                           std::string(place_word(desk)) + " " + row->get<std::string>("name") + " deleted");
    });
    return app::ok(nullptr, std::string(place_word(desk)) + " deleted");
}

// Inactive types are listed too, marked by "isActive", so that they can be found and switched on
// again.
Response list_types(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    return services.db.with_session([&](data::Session& s) {
        Json rows = Json::array();
        for (const auto& row : s.query(std::string(kTypeSelect) + " ORDER BY name, id", {ctx.business_id, std::string(desk_text(desk))}))
            rows.push_back(type_json(row));
        return app::ok(rows);
    });
}

Response create_type(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const TypeFields f = read_type(app::object_body(request));
    const Json type = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO play_session_types (business_id, desk, name, billing_method, rate_minor, description, "
            "is_active, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {ctx.business_id, std::string(desk_text(desk)), f.name, f.billing, f.rate, nullable(f.description),
             std::int64_t{f.active ? 1 : 0}, now, now});
        // Reads back with the same business and desk that were just inserted, so the result is
        // present and can be dereferenced.
        Json after = type_json(*s.query_row(std::string(kTypeSelect) + " AND id = ?", {ctx.business_id, std::string(desk_text(desk)), id}));
        data::record_audit(s, &ctx, "create", "play_session_type", id, Json::object(), after,
                           "Session type " + f.name + " added");
        return after;
    });
    return app::ok(type, "Session type added", 201);
}

// Changing a type does not touch sessions already started: they are billed from the method and
// rate copied at their start.
Response update_type(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const TypeFields f = read_type(app::object_body(request));
    const Json type = services.db.transaction([&](data::Session& s) {
        const std::string select = std::string(kTypeSelect) + " AND id = ?";
        // One key serves the reads before and after the UPDATE, which works because none of its
        // three columns is changed in between.
        const std::vector<data::Value> key{ctx.business_id, std::string(desk_text(desk)), id};
        const auto row = s.query_row(select, key);
        if (!row) throw NotFound("Session type not found");
        const Json before = type_json(*row);
        s.execute("UPDATE play_session_types SET name = ?, billing_method = ?, rate_minor = ?, description = ?, "
                  "is_active = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {f.name, f.billing, f.rate, nullable(f.description), std::int64_t{f.active ? 1 : 0},
                   data::now_timestamp(), id, ctx.business_id});
        Json after = type_json(*s.query_row(select, key));
        data::record_audit(s, &ctx, "update", "play_session_type", id, before, after, "Session type " + f.name + " updated");
        return after;
    });
    return app::ok(type, "Session type updated");
}

Response delete_type(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Kept for the audit record below, which describes the type after its row has been
        // deleted.
        const auto row = s.query_row(std::string(kTypeSelect) + " AND id = ?", {ctx.business_id, std::string(desk_text(desk)), id});
        if (!row) throw NotFound("Session type not found");
        // Sessions keep the name and rate they started with.
        s.execute("DELETE FROM play_session_types WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "play_session_type", id, type_json(*row), Json::object(),
                           "Session type " + row->get<std::string>("name") + " deleted");
    });
    return app::ok(nullptr, "Session type deleted");
}

}  // namespace talvora::industries::timed_play
