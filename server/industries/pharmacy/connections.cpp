// Connections between a pharmacy and a factory. One side requests, the other
// approves or rejects; only an approved connection lets the pharmacy see the
// factory's catalogue and order from it (approved_connection is that rule).
// A rejected pair may be requested again; a pending or approved one may not.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/pharmacy/handlers.hpp"

namespace talvora::industries::pharmacy {

namespace {

// Requests, answers and lookups for the links between a pharmacy and a factory, kept as one
// business_connections row per direction of a pair. request_connection writes a PENDING row or
// revives a REJECTED one, and answer, shared by approve_connection and reject_connection, moves it
// on. The lists read through kSelect and connection_json, which turns a row into the view of the
// business asking. factory_catalogue passes approved_connection before it reads a factory's
// medicines. The writes run in a transaction together with their audit record, while the reads use
// a plain session.
constexpr const char* kNotFound = "Connection not found";

// A business takes a side when it runs that desk: its primary dashboard, or
// the desk's code among the codes it has enabled (an empty list enables
// every feature but names no side).
std::string side_condition(const std::string& alias) {
    // The two placeholders are filled by side_params, in this order. The outer parentheses keep
    // the OR together when callers add further AND conditions.
    return "(" + alias + ".primary_dashboard = ? OR " + alias + ".permission_codes LIKE ?)";
}
// For "factory" this gives "factory" and the pattern %"access_factory"%. The quotes inside the
// pattern tie the match to a whole quoted code, so a longer code that merely begins the same way
// doesn't count.
std::vector<data::Value> side_params(const std::string& role) {
    return {role, "%\"access_" + role + "\"%"};
}

// Callers append their own WHERE, so the text ends in a space. Both joins are inner: a connection
// shows up only while both businesses have a row.
const std::string kSelect =
    "SELECT c.id, c.pharmacy_business_id, c.factory_business_id, c.requested_by_business_id, c.status, c.created_at, "
    "p.name AS pharmacy_name, f.name AS factory_name FROM business_connections c "
    "JOIN businesses p ON p.id = c.pharmacy_business_id JOIN businesses f ON f.id = c.factory_business_id ";

// Describes the row as seen by `business`, which must be one of its two sides, because an id that
// isn't the pharmacy's is taken to be the factory's. With pharmacy 7 and factory 12, business 7
// gets partner 12 with role factory and myRole pharmacy; business 12 gets the reverse.
Json connection_json(const data::Row& row, std::int64_t business) {
    const bool as_pharmacy = row.get<std::int64_t>("pharmacy_business_id") == business;
    const std::int64_t partner =
        as_pharmacy ? row.get<std::int64_t>("factory_business_id") : row.get<std::int64_t>("pharmacy_business_id");
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"partner",
             {{"id", app::id_json(partner)},
              {"name", row.get<std::string>(as_pharmacy ? "factory_name" : "pharmacy_name")},
              {"role", as_pharmacy ? "factory" : "pharmacy"}}},
            {"myRole", as_pharmacy ? "pharmacy" : "factory"},
            {"status", row.get<std::string>("status")},
            {"requestedByMe", row.get<std::int64_t>("requested_by_business_id") == business},
            {"createdAt", row.get<std::string>("created_at")}};
}

// Checks the caller's own access to the desk, on top of the business being a party to the
// connection. It returns nothing, so a refusal can only come as an exception from check_access.
void holds_side(const AuthContext& ctx, const std::string& role) {
    const std::string code = "access_" + role;
    app::check_access(app::Access::any_of({code}, {code}), ctx);
}

// The addressed side answers a pending request, once: the UPDATE is guarded
// by the status, so of two answers only the first counts.
Response answer(Request& request, Services& services, const char* status) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json after = services.db.transaction([&](data::Session& s) {
        // The business id is bound twice, once for each side. A connection between two other
        // businesses therefore gives the same NotFound as an id that doesn't exist.
        const auto row = s.query_row(kSelect + "WHERE c.id = ? AND (c.pharmacy_business_id = ? OR c.factory_business_id = ?)",
                                     {id, business, business});
        if (!row) throw NotFound(kNotFound);
        // Without this check the requesting side could approve its own request and open the
        // factory's catalogue to itself.
        if (row->get<std::int64_t>("requested_by_business_id") == business)
            throw Forbidden("Only the business this request was sent to can answer it");
        // Which desk the caller needs depends on the row: the side its business has in this
        // connection, not one named in the request.
        holds_side(ctx, row->get<std::int64_t>("pharmacy_business_id") == business ? "pharmacy" : "factory");
        // Zero changed rows means the status had already left PENDING, even if the row read above
        // still showed it pending.
        if (s.execute("UPDATE business_connections SET status = ?, updated_at = ? WHERE id = ? AND status = 'PENDING'",
                      {std::string(status), data::now_timestamp(), id}) == 0)
            throw Conflict("This request has already been answered");
        // Read again after the update so the reply carries the new status. `row` still holds the
        // old values and serves as the before side of the audit record.
        Json out = connection_json(*s.query_row(kSelect + "WHERE c.id = ?", {id}), business);
        data::record_audit(s, &ctx, "update", "business_connection", id, connection_json(*row, business), out,
                           std::string("Connection with ") + out["partner"]["name"].get<std::string>() + " " +
                               (std::string(status) == "APPROVED" ? "approved" : "rejected"));
        return out;
    });
    return app::ok(after, std::string(status) == "APPROVED" ? "Connection approved" : "Connection rejected");
}

}  // namespace

// Both ids have to match in their own column, so a connection with the roles swapped doesn't
// count. A pending, rejected or absent connection ends in the same NotFound, which tells the
// caller nothing about which it was.
std::int64_t approved_connection(data::Session& s, std::int64_t pharmacy_id, std::int64_t factory_id) {
    const auto row = s.query_row(
        "SELECT id FROM business_connections WHERE pharmacy_business_id = ? AND factory_business_id = ? AND status = 'APPROVED'",
        {pharmacy_id, factory_id});
    if (!row) throw NotFound("Factory not found");
    return row->get<std::int64_t>("id");
}

Response list_connections(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        // A business can run both desks, so its connections are split by the side it takes in
        // each. Both arrays are present in the reply even when empty.
        Json as_pharmacy = Json::array(), as_factory = Json::array();
        for (const auto& row : s.query(kSelect + "WHERE c.pharmacy_business_id = ? ORDER BY c.id DESC", {business}))
            as_pharmacy.push_back(connection_json(row, business));
        for (const auto& row : s.query(kSelect + "WHERE c.factory_business_id = ? ORDER BY c.id DESC", {business}))
            as_factory.push_back(connection_json(row, business));
        return app::ok({{"asPharmacy", as_pharmacy}, {"asFactory", as_factory}});
    });
}

Response pending_connections(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        Json rows = Json::array();
        // Only requests waiting for this business's answer: the <> condition leaves out those it
        // sent itself. The oldest row comes first, unlike list_connections, which starts with the
        // newest.
        for (const auto& row : s.query(kSelect + "WHERE c.status = 'PENDING' AND c.requested_by_business_id <> ? AND "
                                                 "(c.pharmacy_business_id = ? OR c.factory_business_id = ?) ORDER BY c.id",
                                       {business, business, business}))
            rows.push_back(connection_json(row, business));
        return app::ok(rows);
    });
}

// Here `role` is the side being looked for, not the caller's own: a pharmacy searching for
// suppliers sends role=factory. Only active businesses are found, and never the caller itself.
Response search_partners(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::string role = request.query_param("role").value_or("");
    // A missing role becomes an empty string above and is refused here too. Past this point the
    // value is one of two known words, which side_params builds its pattern from.
    if (role != "factory" && role != "pharmacy") throw BadRequest("role", "role must be factory or pharmacy");
    const std::string q = request.query_param("q").value_or("");
    if (q.size() > 100) throw BadRequest("q", "q is at most 100 characters");
    return services.db.with_session([&](data::Session& s) {
        // Values must be added in the order of the placeholders: the two from side_params, then
        // the business id, then the name pattern if there is one.
        std::vector<data::Value> params = side_params(role);
        params.emplace_back(business);
        std::string sql = "SELECT b.id, b.name, b.country FROM businesses b WHERE " + side_condition("b") +
                          " AND b.id <> ? AND b.status = 'Active'";
        // An empty q adds no condition, so the search then lists the partners of that role up to
        // the limit.
        if (!q.empty()) {
            sql += " AND lower(b.name) LIKE ?";
            std::string lowered;
            // The cast matters because std::tolower is undefined for negative values, which a
            // plain char can hold for bytes outside ASCII, as in UTF-8 names.
            for (char c : q) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            params.emplace_back("%" + lowered + "%");
        }
        Json rows = Json::array();
        for (const auto& row : s.query(sql + " ORDER BY b.name, b.id LIMIT 200", params))
            rows.push_back({{"id", app::id_json(row.get<std::int64_t>("id"))},
                            {"name", row.get<std::string>("name")},
                            {"country", app::text_or_null(row, "country")}});
        return app::ok(rows);
    });
}

// In this handler `role` is the caller's own side, and the target is expected on the opposite one.
// The caller must hold the desk it claims before the target is looked up.
Response request_connection(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::int64_t target = app::id_of(body.value("targetBusinessId", Json()), "targetBusinessId");
    const std::string role = app::require_choice(body, "role", {"pharmacy", "factory"});
    holds_side(ctx, role);
    const std::string other = role == "pharmacy" ? "factory" : "pharmacy";
    if (target == business) throw BadRequest("targetBusinessId", "A business cannot connect to itself");
    // Puts the two ids in fixed columns whoever asks. If business 7 asks business 12 as a
    // pharmacy, the pair is pharmacy 7, factory 12; if it asks as a factory, the pair is pharmacy
    // 12, factory 7, which is a different connection.
    const std::int64_t pharmacy = role == "pharmacy" ? business : target;
    const std::int64_t factory = role == "pharmacy" ? target : business;
    const Json created = services.db.transaction([&](data::Session& s) {
        // The target id goes first because b.id = ? comes before the side condition in the query.
        std::vector<data::Value> params{target};
        for (auto& p : side_params(other)) params.push_back(std::move(p));
        // The target must be active and run the other desk. An unknown id, an inactive business
        // and one without that desk all get the same answer.
        if (!s.query_row("SELECT b.id FROM businesses b WHERE b.id = ? AND " + side_condition("b") + " AND b.status = 'Active'",
                         params))
            throw BadRequest("targetBusinessId", "No such " + other + " on the platform");
        const std::string now = data::now_timestamp();
        // A rejected pair starts over as a new request from this side.
        const std::int64_t renewed = s.execute(
            "UPDATE business_connections SET status = 'PENDING', requested_by_business_id = ?, created_at = ?, updated_at = ? "
            "WHERE pharmacy_business_id = ? AND factory_business_id = ? AND status = 'REJECTED'",
            {business, now, now, pharmacy, factory});
        // Nothing was renewed, so the pair is either new or still pending or approved. The insert
        // settles which: an empty result means the pair is taken and becomes a Conflict.
        if (renewed == 0) {
            const auto made = app::insert_unless_taken(s, [&](data::Session& tx) {
                return tx.insert("INSERT INTO business_connections (pharmacy_business_id, factory_business_id, "
                                 "requested_by_business_id, status, created_at, updated_at) VALUES (?, ?, ?, 'PENDING', ?, ?)",
                                 {pharmacy, factory, business, now, now});
            });
            if (!made) throw Conflict("A connection with this business already exists");
        }
        // Looked up by the pair, not by an id, because a renewed row keeps its old id and only the
        // insert path yields one. One of the two writes above has succeeded, so the row is there
        // to dereference.
        const auto row = s.query_row(kSelect + "WHERE c.pharmacy_business_id = ? AND c.factory_business_id = ?",
                                     {pharmacy, factory});
        Json out = connection_json(*row, business);
        data::record_audit(s, &ctx, "create", "business_connection", row->get<std::int64_t>("id"), Json::object(), out,
                           "Connection requested with " + out["partner"]["name"].get<std::string>());
        return out;
    });
    return app::ok(created, "Connection requested", 201);
}

// The addressed side of a pending request decides it through answer, which also picks the wording
// of the reply from this status.
Response approve_connection(Request& request, Services& services) { return answer(request, services, "APPROVED"); }
Response reject_connection(Request& request, Services& services) { return answer(request, services, "REJECTED"); }

// Gives the connection's id beside the factory's own id. The latter is the one factory_catalogue
// expects.
Response connected_factories(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        Json rows = Json::array();
        for (const auto& row : s.query(kSelect + "WHERE c.pharmacy_business_id = ? AND c.status = 'APPROVED' "
                                                 "ORDER BY f.name, c.id",
                                       {business}))
            rows.push_back({{"connectionId", app::id_json(row.get<std::int64_t>("id"))},
                            {"factory",
                             {{"id", app::id_json(row.get<std::int64_t>("factory_business_id"))},
                              {"name", row.get<std::string>("factory_name")}}}});
        return app::ok(rows);
    });
}

// The id in the route is the factory's business id, not a connection id.
Response factory_catalogue(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t factory = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // Called for its exception alone; the returned id isn't needed. It must stay ahead of the
        // query below, which filters by factory and knows nothing of the caller.
        approved_connection(s, business, factory);
        Json rows = Json::array();
        // Medicines without stock are left out, so the pharmacy sees only what has units left. The
        // manufacturer and the low-stock threshold aren't passed on.
        for (const auto& row : s.query("SELECT id, name, composition, price_minor, stock FROM factory_medicines "
                                       "WHERE business_id = ? AND stock > 0 ORDER BY name, id",
                                       {factory}))
            rows.push_back({{"id", app::id_json(row.get<std::int64_t>("id"))},
                            {"name", row.get<std::string>("name")},
                            {"composition", app::text_or_null(row, "composition")},
                            {"price", money::minor_json(row.get<std::int64_t>("price_minor"))},
                            {"stock", row.get<std::int64_t>("stock")}});
        return app::ok(rows);
    });
}

}  // namespace talvora::industries::pharmacy
