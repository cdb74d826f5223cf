// HR records of a business: expense claims and claim categories,
// announcements, tasks and annual performance reviews, kept for the owner
// and staff alike. Each list is scoped to the caller's business; what a
// staff member may do for themselves (claim, move their own tasks, read and
// acknowledge their own reviews) and what needs the desk's code is checked
// by the handlers.
#pragma once

#include <cstdint>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::people::hr_records {

// Every endpoint of this module, under /api/v1; also registers the demo seeder.
std::vector<app::Route> routes();

// A few claims, categories, announcements, tasks and reviews for the demo
// HRMS business.
void seed_demo(data::Session& s, std::int64_t business_id);

}  // namespace talvora::people::hr_records
