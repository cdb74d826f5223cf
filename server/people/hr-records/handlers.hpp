// The handlers of the HR records and what they share; routes.cpp puts them
// in the route table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/api/api.hpp"
#include "core/app/route.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"
#include "people/staff/grants.hpp"

namespace talvora::people::hr_records {

using app::Services;
// Managing a desk: the owner, or a member holding its code (Forbidden otherwise for require).
using staff::owner_or_any;
using staff::require;

// claims.cpp
Response list_claims(Request& request, Services& services);
Response submit_claim(Request& request, Services& services);
Response approve_claim(Request& request, Services& services);
Response reject_claim(Request& request, Services& services);

// announcements.cpp
Response list_announcements(Request& request, Services& services);
Response create_announcement(Request& request, Services& services);
Response delete_announcement(Request& request, Services& services);

// tasks.cpp
Response list_tasks(Request& request, Services& services);
Response create_task(Request& request, Services& services);
Response move_task(Request& request, Services& services);
Response delete_task(Request& request, Services& services);

// reviews.cpp
Response list_reviews(Request& request, Services& services);
Response create_review(Request& request, Services& services);
Response update_review(Request& request, Services& services);
Response acknowledge_review(Request& request, Services& services);
Response delete_review(Request& request, Services& services);

// True when the list was asked for the caller's own records only (?mine=true).
bool mine_only(const Request& request);
// BadRequest(field) unless `user_id` is a staff account of the caller's business.
void require_staff_member(data::Session& s, const AuthContext& ctx, std::int64_t user_id, std::string_view field);

}  // namespace talvora::people::hr_records
