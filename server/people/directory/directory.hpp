// The HR directory of a business: departments, the organisation chart drawn
// from each member's manager, the document library, internal job postings
// with applications, trainings with enrolment, and the HRMS dashboard.
// Every list is scoped to the caller's business; what staff may do for
// themselves (read the documents shared with them, apply to an open job
// once, enrol while seats are left) is checked by the handlers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::people::directory {

// Every endpoint of this module, under /api/v1; also registers the demo seeder.
std::vector<app::Route> routes();

// Departments, reporting lines, document categories, jobs and trainings for
// the demo HRMS business.
void seed_demo(data::Session& s, std::int64_t business_id);

// A birthday or work anniversary within the next `days` days of `today`.
struct UpcomingEvent {
    std::string name;
    std::string type;  // "birthday" or "anniversary"
    int years = 0;     // the age reached, or the years of service
    int days_until = 0;
};
struct DatedPerson {
    std::string name;
    std::string date_of_birth;  // "YYYY-MM-DD" or empty
    std::string joining_date;   // "YYYY-MM-DD" or empty
};
// The events of `people` from `today` ("YYYY-MM-DD") up to `days` days on,
// soonest first (then by name). A 29 February falls on 28 February in
// other years; an anniversary needs at least one full year.
std::vector<UpcomingEvent> upcoming_events(const std::vector<DatedPerson>& people, const std::string& today, int days);

}  // namespace talvora::people::directory
