// The handlers of timed play, one set per desk; routes.cpp puts them in the
// route table. What they share: the desk's words, the branch scope.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/route.hpp"
#include "core/app/services.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/database.hpp"
#include "industries/timed-play/bill.hpp"

namespace talvora::industries::timed_play {

using app::Services;

const char* desk_text(Desk desk);
// "Table" or "Station".
const char* place_word(Desk desk);

// Appends the caller's branch condition on `column`: the active branch, and
// on the main branch also records without one.
void add_branch_scope(std::string& sql, std::vector<data::Value>& params, const AuthContext& ctx,
                      const std::string& column);

// places.cpp
Response list_places(Desk desk, Request& request, Services& services);
Response create_place(Desk desk, Request& request, Services& services);
Response update_place(Desk desk, Request& request, Services& services);
Response delete_place(Desk desk, Request& request, Services& services);
Response list_types(Desk desk, Request& request, Services& services);
Response create_type(Desk desk, Request& request, Services& services);
Response update_type(Desk desk, Request& request, Services& services);
Response delete_type(Desk desk, Request& request, Services& services);

// sessions.cpp
Response list_sessions(Desk desk, Request& request, Services& services);
Response get_session(Desk desk, Request& request, Services& services);
Response start_session(Desk desk, Request& request, Services& services);
Response delete_session(Desk desk, Request& request, Services& services);
Response add_item(Desk desk, Request& request, Services& services);
Response remove_item(Desk desk, Request& request, Services& services);
Response close_session(Desk desk, Request& request, Services& services);
Response checkout_player(Request& request, Services& services);
Response checkout_arcade(Request& request, Services& services);
Response update_customer(Request& request, Services& services);

// demo.cpp: the demo snooker club's and arcade's places, types and snacks.
void register_demo();

// dashboard.cpp
Response dashboard(Desk desk, Request& request, Services& services);

// A text column as JSON, null when NULL.
inline Json text_or_null(const data::Row& row, const char* column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}
// A value to bind: NULL for none (and for an empty text).
inline data::Value nullable(const std::optional<std::string>& text) {
    return text && !text->empty() ? data::Value(*text) : data::Value(nullptr);
}
inline data::Value nullable(const std::optional<std::int64_t>& id) { return id ? data::Value(*id) : data::Value(nullptr); }

using app::optional_id;

}  // namespace talvora::industries::timed_play
