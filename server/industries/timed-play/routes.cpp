// The route table of both desks. Sessions and the dashboards:
// "manage_gaming_sessions"; places and billing types: reading with either
// code (a cashier starting a session needs them), changing with
// "manage_gaming_stations".
#include "industries/timed-play/handlers.hpp"
#include "industries/timed-play/timed_play.hpp"

namespace talvora::industries::timed_play {

// This text is stored in the desk column of places, types and sessions and bound in their queries.
// Changing a word would cut off the rows already written with the old one.
const char* desk_text(Desk desk) { return desk == Desk::snooker ? "snooker" : "arcade"; }
// Used to word messages and audit texts, not to select rows, so it can be changed without touching
// stored data.
const char* place_word(Desk desk) { return desk == Desk::snooker ? "Table" : "Station"; }

// Limits a statement to the caller's branch. The main branch also gets rows whose branch is NULL,
// while other branches see just their own. The column name is pasted into the SQL, so it must be a
// fixed text from the code, such as "s.branch_id", and never come from a request.
void add_branch_scope(std::string& sql, std::vector<data::Value>& params, const AuthContext& ctx,
                      const std::string& column) {
    // The parentheses keep the OR from escaping the conditions before it; without them a NULL
    // branch would match rows of other businesses. Both forms hold exactly one placeholder, so one
    // value is enough in either case.
    sql += ctx.branch_is_main ? " AND (" + column + " = ? OR " + column + " IS NULL)" : " AND " + column + " = ?";
    params.emplace_back(ctx.branch_id);
}

namespace {

using Bound = Response (*)(Desk, Request&, Services&);

// Turns a handler shared by both desks into one the router can call, with the desk fixed. Desk and
// function pointer are captured by value because the returned closure outlives this call.
app::Handler on(Desk desk, Bound handler) {
    return [desk, handler](Request& request, Services& services) { return handler(desk, request, services); };
}

}  // namespace

// Builds the table and, on each call, also runs register_demo first.
std::vector<app::Route> routes() {
    register_demo();
    const auto sessions = app::Access::any_of({"manage_gaming_sessions"}, {"manage_gaming_sessions"});
    // Reading places and types accepts either code, as a session cannot be started without
    // choosing a place.
    const auto readers = app::Access::any_of({"manage_gaming_sessions", "manage_gaming_stations"},
                                             {"manage_gaming_sessions", "manage_gaming_stations"});
    const auto stations = app::Access::any_of({"manage_gaming_stations"}, {"manage_gaming_stations"});
    // Names after a colon must match what the handlers ask for: "itemId" in remove_item and "side"
    // in checkout_player. The last three entries are not wrapped by on(), because those handlers
    // serve one desk and name it themselves. There is no POST on "sessions/:id", so "start" cannot
    // be taken for an id there.
    return {
        {"GET", "/api/v1/admin/snooker/dashboard", sessions, on(Desk::snooker, dashboard)},
        {"GET", "/api/v1/admin/snooker/tables", readers, on(Desk::snooker, list_places)},
        {"POST", "/api/v1/admin/snooker/tables", stations, on(Desk::snooker, create_place)},
        {"PATCH", "/api/v1/admin/snooker/tables/:id", stations, on(Desk::snooker, update_place)},
        {"DELETE", "/api/v1/admin/snooker/tables/:id", stations, on(Desk::snooker, delete_place)},
        {"GET", "/api/v1/admin/snooker/session-types", readers, on(Desk::snooker, list_types)},
        {"POST", "/api/v1/admin/snooker/session-types", stations, on(Desk::snooker, create_type)},
        {"PATCH", "/api/v1/admin/snooker/session-types/:id", stations, on(Desk::snooker, update_type)},
        {"DELETE", "/api/v1/admin/snooker/session-types/:id", stations, on(Desk::snooker, delete_type)},
        {"GET", "/api/v1/admin/snooker/sessions", sessions, on(Desk::snooker, list_sessions)},
        {"POST", "/api/v1/admin/snooker/sessions/start", sessions, on(Desk::snooker, start_session)},
        {"GET", "/api/v1/admin/snooker/sessions/:id", sessions, on(Desk::snooker, get_session)},
        {"DELETE", "/api/v1/admin/snooker/sessions/:id", sessions, on(Desk::snooker, delete_session)},
        {"POST", "/api/v1/admin/snooker/sessions/:id/items", sessions, on(Desk::snooker, add_item)},
        {"DELETE", "/api/v1/admin/snooker/sessions/:id/items/:itemId", sessions, on(Desk::snooker, remove_item)},
        {"POST", "/api/v1/admin/snooker/sessions/:id/close", sessions, on(Desk::snooker, close_session)},
        {"GET", "/api/v1/admin/arcade/dashboard", sessions, on(Desk::arcade, dashboard)},
        {"GET", "/api/v1/admin/arcade/stations", readers, on(Desk::arcade, list_places)},
        {"POST", "/api/v1/admin/arcade/stations", stations, on(Desk::arcade, create_place)},
        {"PATCH", "/api/v1/admin/arcade/stations/:id", stations, on(Desk::arcade, update_place)},
        {"DELETE", "/api/v1/admin/arcade/stations/:id", stations, on(Desk::arcade, delete_place)},
        {"GET", "/api/v1/admin/arcade/session-types", readers, on(Desk::arcade, list_types)},
        {"POST", "/api/v1/admin/arcade/session-types", stations, on(Desk::arcade, create_type)},
        {"PATCH", "/api/v1/admin/arcade/session-types/:id", stations, on(Desk::arcade, update_type)},
        {"DELETE", "/api/v1/admin/arcade/session-types/:id", stations, on(Desk::arcade, delete_type)},
        {"GET", "/api/v1/admin/arcade/sessions", sessions, on(Desk::arcade, list_sessions)},
        {"POST", "/api/v1/admin/arcade/sessions/start", sessions, on(Desk::arcade, start_session)},
        {"GET", "/api/v1/admin/arcade/sessions/:id", sessions, on(Desk::arcade, get_session)},
        {"DELETE", "/api/v1/admin/arcade/sessions/:id", sessions, on(Desk::arcade, delete_session)},
        {"POST", "/api/v1/admin/arcade/sessions/:id/items", sessions, on(Desk::arcade, add_item)},
        {"DELETE", "/api/v1/admin/arcade/sessions/:id/items/:itemId", sessions, on(Desk::arcade, remove_item)},
        {"POST", "/api/v1/admin/arcade/sessions/:id/close", sessions, on(Desk::arcade, close_session)},
        {"POST", "/api/v1/admin/snooker/sessions/:id/checkout/:side", sessions, checkout_player},
        {"POST", "/api/v1/admin/arcade/sessions/:id/checkout", sessions, checkout_arcade},
        {"PATCH", "/api/v1/admin/arcade/sessions/:id/customer", sessions, update_customer},
    };
}

}  // namespace talvora::industries::timed_play
