// The handlers of the HR directory and what they share; routes.cpp puts
// them in the route table.
#pragma once

#include <string_view>

#include "core/api/api.hpp"
#include "core/app/route.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"
#include "people/staff/grants.hpp"

namespace talvora::people::directory {

using app::Services;
// Managing a desk: the owner, or a member holding its code (Forbidden otherwise for require).
using staff::owner_or_any;
using staff::require;

// departments.cpp
Response update_department(Request& request, Services& services);
Response delete_department(Request& request, Services& services);
Response org_chart(Request& request, Services& services);

// documents.cpp
Response list_documents(Request& request, Services& services);
Response create_document(Request& request, Services& services);
Response delete_document(Request& request, Services& services);
Response document_file(Request& request, Services& services);

// jobs.cpp
Response list_jobs(Request& request, Services& services);
Response create_job(Request& request, Services& services);
Response close_job(Request& request, Services& services);
Response delete_job(Request& request, Services& services);
Response list_applications(Request& request, Services& services);
Response update_application(Request& request, Services& services);
Response apply_to_job(Request& request, Services& services);

// trainings.cpp
Response list_trainings(Request& request, Services& services);
Response create_training(Request& request, Services& services);
Response update_training_status(Request& request, Services& services);
Response delete_training(Request& request, Services& services);
Response enroll(Request& request, Services& services);
Response unenroll(Request& request, Services& services);
Response my_enrollments(Request& request, Services& services);

// dashboard.cpp
Response hrms_dashboard(Request& request, Services& services);
Response attendance_trend(Request& request, Services& services);

// Today's calendar date in the business's time zone, "YYYY-MM-DD".
std::string today(data::Session& s, std::int64_t business_id);
// The SQL condition on users `u` for staff accounts (not the owner, clients or affiliates).
inline constexpr const char* kStaffOnly = "u.role NOT IN ('admin', 'project-client', 'project_client', 'affiliate')";

}  // namespace talvora::people::directory
