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

// Registers the attendance, leave and payroll figures of the HRMS dashboard
// (done by routes()).
void register_hrms_figures();

}  // namespace talvora::people::directory
