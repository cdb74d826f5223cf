// The route table of the HR records. Routes need a signed-in member of a
// business that runs the desk; the handlers decide between managing (owner
// or the desk's code) and a staff member's own records. Claim categories
// are a declared resource read and changed with "manage_claims".
#include "core/api/errors.hpp"
#include "core/app/resource.hpp"
#include "core/demo/demo.hpp"
#include "people/hr-records/handlers.hpp"
#include "people/hr-records/hr_records.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::people::hr_records {

namespace {

using app::resource::Field;
using app::resource::Kind;

// The key is the name used in requests and the column the one in the table; they differ for
// "amount", stored as amount_minor. submit_claim reads name and amount_minor from the same table
// to fill in a claim. A name has at most 100 characters, so it fits the 200 allowed for a claim's
// title.
const app::resource::Resource kClaimCategories{
    .table = "hr_claim_categories",
    .entity = "claim_category",
    .label = "Claim category",
    .fields = {Field{.key = "name", .column = "name", .required = true, .max = 100},
               Field{.key = "description", .column = "description", .max = 500},
               Field{.key = "amount", .column = "amount_minor", .kind = Kind::Amount}},
    .search = {"name"},
    .order = {"name"},
};

}  // namespace

// Only the exact values "true" and "1" count; "?mine=TRUE" or a bare "?mine=" leaves the list
// unnarrowed.
bool mine_only(const Request& request) {
    const auto mine = request.query_param("mine");
    return mine && (*mine == "true" || *mine == "1");
}

// Used for the employee of a new review and the assignee of a new task. The owner ("admin") and
// the outside roles are excluded along with inactive accounts, so neither can be given a review or
// a task. The error is the same for each reason and names the caller's field.
void require_staff_member(data::Session& s, const AuthContext& ctx, std::int64_t user_id, std::string_view field) {
    if (!s.query_row("SELECT id FROM users WHERE id = ? AND business_id = ? AND is_active = 1 AND "
                     "role NOT IN ('admin', 'project-client', 'project_client', 'affiliate')",
                     {user_id, ctx.business_id}))
        throw BadRequest(std::string(field), "Employee not found");
}

// Besides building the table it registers the demo seeder and the currency check, so calling it
// has effects beyond its result.
std::vector<app::Route> routes() {
    using app::Access;
    demo::add_business_seed("hrms", seed_demo);
    // Claims are money in the business currency: once there are any, the currency stays.
    sales::settings::add_activity_check("hrms", [](data::Session& s, std::int64_t business_id) {
        // One row is enough, and its status does not matter: even a single rejected claim counts
        // as activity.
        return s.query_row("SELECT id FROM hr_claims WHERE business_id = ? LIMIT 1", {business_id}).has_value();
    });
    // Each desk has its own code, and it is the same one its handlers test, so a change here has
    // to be made there too.
    const Access claims = Access::feature({"manage_claims"});
    const Access notices = Access::feature({"manage_announcements"});
    const Access tasks = Access::feature({"manage_tasks"});
    const Access reviews = Access::feature({"manage_reviews"});
    std::vector<app::Route> out = {
        {"GET", "/api/v1/admin/claims", claims, list_claims},
        {"POST", "/api/v1/admin/claims", claims, submit_claim},
        {"PATCH", "/api/v1/admin/claims/:id/approve", claims, approve_claim},
        {"PATCH", "/api/v1/admin/claims/:id/reject", claims, reject_claim},
        {"GET", "/api/v1/admin/announcements", notices, list_announcements},
        {"POST", "/api/v1/admin/announcements", notices, create_announcement},
        {"DELETE", "/api/v1/admin/announcements/:id", notices, delete_announcement},
        {"GET", "/api/v1/admin/tasks", tasks, list_tasks},
        {"POST", "/api/v1/admin/tasks", tasks, create_task},
        {"PATCH", "/api/v1/admin/tasks/:id/status", tasks, move_task},
        {"DELETE", "/api/v1/admin/tasks/:id", tasks, delete_task},
        {"GET", "/api/v1/admin/reviews", reviews, list_reviews},
        {"POST", "/api/v1/admin/reviews", reviews, create_review},
        {"PATCH", "/api/v1/admin/reviews/:id/acknowledge", reviews, acknowledge_review},
        {"PATCH", "/api/v1/admin/reviews/:id", reviews, update_review},
        {"DELETE", "/api/v1/admin/reviews/:id", reviews, delete_review},
    };
    // The same access is passed twice, so the category desk has no wider right for one group of
    // routes than for the other.
    const Access category_desk = Access::any_of({"manage_claims"}, {"manage_claims"});
    // Appends the category routes to the table above, so it has to run before the table is
    // returned.
    app::resource::add_routes(out, "/api/v1/admin/claim-categories", kClaimCategories, category_desk, category_desk);
    return out;
}

}  // namespace talvora::people::hr_records
