// The route table of the HR directory. Routes need a signed-in member of a
// business that runs the desk; the handlers decide between managing (owner
// or the desk's code) and a staff member's own use. Document categories are
// a declared resource that members read and "manage_documents" changes.
#include "core/app/resource.hpp"
#include "core/demo/demo.hpp"
#include "people/directory/directory.hpp"
#include "people/directory/handlers.hpp"

namespace talvora::people::directory {

namespace {

using app::resource::Field;

// Ties the module's handlers to their paths and methods, and gives each path the access rule
// checked ahead of the handler. Building the table also registers the demo seeder and the
// dashboard figures, so routes() has effects beyond its return value. Document categories have no
// handlers of their own: the resource description here names the table, the single required field
// and the search and sort columns, and add_routes derives the endpoints from it.
const app::resource::Resource kDocumentCategories{
    .table = "hr_document_categories",
    .entity = "document_category",
    .label = "Category",
    .fields = {Field{.key = "name", .column = "name", .required = true, .max = 100}},
    .search = {"name"},
    .order = {"name"},
};

}  // namespace

std::vector<app::Route> routes() {
    using app::Access;
    // Registration happens on each call of routes(), not at program start, so the seeder and the
    // HRMS figures are known only once the table has been built.
    demo::add_business_seed("hrms", seed_demo);
    register_hrms_figures();
    const Access members = Access::signed_in();
    // This gate does not replace the check in the handlers. Listing and creating documents share
    // it, yet only create_document calls require(), while list_documents narrows the result for
    // staff without the code. The jobs gate works the same way: apply_to_job is open to staff,
    // create_job is not. A new managing handler needs its own require().
    const Access documents = Access::feature({"manage_documents"});
    const Access jobs = Access::feature({"manage_internal_jobs"});
    const Access trainings = Access::feature({"manage_trainings"});
    // The dashboard draws on several desks, so a code for one of the ten listed is enough here.
    const Access hrms = Access::any_of({"manage_departments", "manage_attendance", "manage_leave", "manage_claims",
                                        "manage_payroll", "manage_announcements", "manage_reviews",
                                        "manage_internal_jobs", "manage_documents", "manage_trainings"});
    std::vector<app::Route> out = {
        {"PATCH", "/api/v1/admin/departments/:id", members, update_department},
        {"DELETE", "/api/v1/admin/departments/:id", members, delete_department},
        {"GET", "/api/v1/admin/hrms/org-chart", members, org_chart},
        {"GET", "/api/v1/admin/hrms/dashboard", hrms, hrms_dashboard},
        {"GET", "/api/v1/admin/hrms/attendance-trend", hrms, attendance_trend},
        {"GET", "/api/v1/admin/hr-documents", documents, list_documents},
        {"POST", "/api/v1/admin/hr-documents", documents, create_document},
        {"GET", "/api/v1/admin/hr-documents/:id/file", documents, document_file},
        {"DELETE", "/api/v1/admin/hr-documents/:id", documents, delete_document},
        {"GET", "/api/v1/admin/internal-jobs", jobs, list_jobs},
        {"POST", "/api/v1/admin/internal-jobs", jobs, create_job},
        {"PATCH", "/api/v1/admin/internal-jobs/applications/:applicationId", jobs, update_application},
        {"PATCH", "/api/v1/admin/internal-jobs/:id/close", jobs, close_job},
        {"DELETE", "/api/v1/admin/internal-jobs/:id", jobs, delete_job},
        {"GET", "/api/v1/admin/internal-jobs/:id/applications", jobs, list_applications},
        {"POST", "/api/v1/admin/internal-jobs/:id/apply", jobs, apply_to_job},
        {"GET", "/api/v1/admin/trainings", trainings, list_trainings},
        {"POST", "/api/v1/admin/trainings", trainings, create_training},
        {"GET", "/api/v1/admin/trainings/my-enrollments", trainings, my_enrollments},
        {"PATCH", "/api/v1/admin/trainings/:id/status", trainings, update_training_status},
        {"DELETE", "/api/v1/admin/trainings/:id", trainings, delete_training},
        {"POST", "/api/v1/admin/trainings/:id/enroll", trainings, enroll},
        {"DELETE", "/api/v1/admin/trainings/:id/unenroll", trainings, unenroll},
    };
    // Appends to the same table, so it has to run before the return. Members read categories,
    // while changes need "manage_documents".
    app::resource::add_routes(out, "/api/v1/admin/document-categories", kDocumentCategories, documents,
                              Access::any_of({"manage_documents"}, {"manage_documents"}));
    return out;
}

}  // namespace talvora::people::directory
