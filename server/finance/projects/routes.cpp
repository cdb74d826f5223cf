// The route table of the projects desk. Projects and their P&L need
// "manage_projects"; sale lines also open to "manage_project_sales",
// milestones to "manage_milestones", boards to "manage_kanban",
// marketplaces to "manage_marketplaces" and client records to
// "manage_clients" (the project form lists and adds clients too); client
// invoices to "client_invoice", portal logins to "access_client_portal";
// the portal itself to users of role "project-client".
#include "catalog/imports/imports.hpp"
#include "finance/projects/handlers.hpp"
#include "finance/projects/projects.hpp"

namespace talvora::finance::projects {

namespace {

// Fixes the entry kind at compile time, so one handler written for every Kind serves as a plain
// two-argument route handler. bind<Kind::Income, list_entries> is a function of its own that calls
// list_entries(Kind::Income, request, services), and its address goes into the table like that of
// a handler that needs no kind.
template <Kind K, Response (*F)(Kind, Request&, Services&)>
Response bind(Request& request, Services& services) {
    return F(K, request, services);
}

// Deleting a batch of imported entries is a change of the project's entries:
// it needs the right to them and an open project, and takes the project's
// lock as every other change of its entries does.
void register_batches(const app::Access& sales) {
    // The access rule is captured by value: the parameter refers to a local of routes(), and a
    // guard that is kept for later deletions must not depend on that local.
    const auto guard = [sales](data::Session& s, const AuthContext& ctx, const data::Row& batch) {
        // The right is checked first, so a caller without it is refused before any project is
        // looked up or locked. Its result is not read, so a refusal has to leave the guard as an
        // exception.
        app::check_access(sales, ctx);
        // A batch whose project_id is null has no project to lock or to find closed; for it the
        // access check alone decides.
        const auto project = batch.get_opt<std::int64_t>("project_id");
        if (!project) return;
        // The business comes from the batch row itself. require_open gets the row that
        // lock_project returns, so the status is judged under the lock and not from an earlier
        // read.
        require_open(lock_project(s, batch.get<std::int64_t>("business_id"), *project));
    };
    // These are the three kinds with an import route in the table below; expenses and milestones
    // have none, so they have no batch table here. All three share one guard, which works because
    // it reads only the project_id and business_id of the batch.
    catalog::imports::add_batch_table(std::string(batch_module(Kind::Income)), "project_incomes", guard);
    catalog::imports::add_batch_table(std::string(batch_module(Kind::CallCenter)), "project_call_center_entries", guard);
    catalog::imports::add_batch_table(std::string(batch_module(Kind::CategoryEntry)), "project_category_entries", guard);
}

}  // namespace

// Builds the whole table, but is more than a getter: it also registers the demo, the sheet target
// and the batch tables, so every call repeats those registrations. The access rules are built
// first because both the batch guard and the table use them.
std::vector<app::Route> routes() {
    register_demo();
    register_sheet_target();
    using app::Access;
    // The same list is the second argument of every any_of rule below, whatever rights that rule
    // names first. A change here therefore touches all of them, but not the role rule for portal
    // users.
    const std::vector<std::string> features{"manage_projects", "manage_kanban", "manage_clients", "manage_marketplaces"};
    const auto desk = Access::any_of({"manage_projects"}, features);
    // Covers sale lines, call-center days and category entries, and through register_batches the
    // deletion of their imported batches too. Expenses stay under the narrower desk rule.
    const auto sales = Access::any_of({"manage_projects", "manage_project_sales"}, features);
    const auto milestones = Access::any_of({"manage_projects", "manage_milestones"}, features);
    const auto board = Access::any_of({"manage_kanban", "manage_projects"}, features);
    const auto markets = Access::any_of({"manage_marketplaces", "manage_projects"}, features);
    const auto people = Access::any_of({"manage_clients", "manage_projects"}, features);
    // This rule and the next name a single right and leave out manage_projects, unlike the rules
    // above, which all accept it. Running projects is thus not enough by itself to bill clients or
    // manage their logins.
    const auto billing = Access::any_of({"client_invoice"}, features);
    const auto portal = Access::any_of({"access_client_portal"}, features);
    // Goes by role and not by right. It guards every path under /api/v1/client except
    // accept-invitation, which is open.
    const auto client = Access::roles({"project-client"});
    register_batches(sales);
    const std::string invoices = "/api/v1/admin/project-clients/:id/invoices";
    // Fixed paths stand ahead of parameter paths of the same shape: DELETE incomes/bulk comes
    // before DELETE incomes/:incomeId. With a router that takes the first match, swapping them
    // would hand "bulk" to delete_entry as an id. Keep that order when adding routes.
    std::vector<app::Route> out{
        {"GET", "/api/v1/admin/project-clients/invoice-summary", billing, invoice_summary},
        {"GET", invoices, billing, list_invoices},
        {"POST", invoices, billing, create_invoice},
        {"PATCH", invoices + "/:invoiceId", billing, update_invoice},
        {"DELETE", invoices + "/:invoiceId", billing, delete_invoice},
        {"PATCH", invoices + "/:invoiceId/record-payment", billing, record_payment},
        {"PATCH", invoices + "/:invoiceId/installments/:installmentId/pay", billing, pay_installment},
        {"POST", invoices + "/:invoiceId/installments/:installmentId/mail-receipt", billing, mail_receipt},
        {"GET", invoices + "/:invoiceId/proof", billing, business_proof},
        {"PATCH", invoices + "/:invoiceId/reject-proof", billing, reject_proof},
        {"GET", "/api/v1/admin/project-clients/:id/portal-status", portal, portal_status},
        {"POST", "/api/v1/admin/project-clients/:id/portal-access", portal, grant_portal},
        {"DELETE", "/api/v1/admin/project-clients/:id/portal-access", portal, revoke_portal},
        {"POST", "/api/v1/client/accept-invitation", Access::open(), accept_invitation},
        {"GET", "/api/v1/client/dashboard", client, client_dashboard},
        {"GET", "/api/v1/client/projects", client, client_projects},
        {"GET", "/api/v1/client/projects/:id", client, client_project},
        {"GET", "/api/v1/client/invoices", client, client_invoices},
        {"PATCH", "/api/v1/client/invoices/:id/submit-proof", client, submit_proof},
        {"GET", "/api/v1/client/invoices/:id/proof", client, client_proof},
        {"GET", "/api/v1/admin/projects", desk, list_projects},
        {"POST", "/api/v1/admin/projects", desk, create_project},
        {"GET", "/api/v1/admin/projects/:id", desk, get_project},
        {"PATCH", "/api/v1/admin/projects/:id", desk, update_project},
        {"DELETE", "/api/v1/admin/projects/:id", desk, delete_project},
        {"GET", "/api/v1/admin/projects/:id/pl", desk, project_pl},
        {"GET", "/api/v1/admin/projects/:id/incomes", sales, bind<Kind::Income, list_entries>},
        {"POST", "/api/v1/admin/projects/:id/incomes", sales, bind<Kind::Income, create_entry>},
        {"POST", "/api/v1/admin/projects/:id/incomes/bulk", sales, bind<Kind::Income, import_entries>},
        {"DELETE", "/api/v1/admin/projects/:id/incomes/bulk", sales, delete_incomes},
        {"GET", "/api/v1/admin/projects/:id/incomes/check-duplicate", sales, check_duplicate},
        {"PATCH", "/api/v1/admin/projects/:id/incomes/:incomeId", sales, bind<Kind::Income, update_entry>},
        {"DELETE", "/api/v1/admin/projects/:id/incomes/:incomeId", sales, bind<Kind::Income, delete_entry>},
        {"GET", "/api/v1/admin/projects/:id/call-center-entries", sales, bind<Kind::CallCenter, list_entries>},
        {"POST", "/api/v1/admin/projects/:id/call-center-entries", sales, bind<Kind::CallCenter, create_entry>},
        {"POST", "/api/v1/admin/projects/:id/call-center-entries/bulk", sales, bind<Kind::CallCenter, import_entries>},
        {"PATCH", "/api/v1/admin/projects/:id/call-center-entries/:entryId", sales, bind<Kind::CallCenter, update_entry>},
        {"DELETE", "/api/v1/admin/projects/:id/call-center-entries/:entryId", sales, bind<Kind::CallCenter, delete_entry>},
        {"GET", "/api/v1/admin/projects/:id/category-entries", sales, bind<Kind::CategoryEntry, list_entries>},
        {"POST", "/api/v1/admin/projects/:id/category-entries", sales, bind<Kind::CategoryEntry, create_entry>},
        {"POST", "/api/v1/admin/projects/:id/category-entries/bulk", sales, bind<Kind::CategoryEntry, import_entries>},
        {"PATCH", "/api/v1/admin/projects/:id/category-entries/:entryId", sales, bind<Kind::CategoryEntry, update_entry>},
        {"DELETE", "/api/v1/admin/projects/:id/category-entries/:entryId", sales, bind<Kind::CategoryEntry, delete_entry>},
        {"GET", "/api/v1/admin/projects/:id/expenses", desk, bind<Kind::Expense, list_entries>},
        {"POST", "/api/v1/admin/projects/:id/expenses", desk, bind<Kind::Expense, create_entry>},
        {"PATCH", "/api/v1/admin/projects/:id/expenses/:expenseId", desk, bind<Kind::Expense, update_entry>},
        {"DELETE", "/api/v1/admin/projects/:id/expenses/:expenseId", desk, bind<Kind::Expense, delete_entry>},
        {"GET", "/api/v1/admin/projects/:id/milestones", milestones, bind<Kind::Milestone, list_entries>},
        {"POST", "/api/v1/admin/projects/:id/milestones", milestones, bind<Kind::Milestone, create_entry>},
        {"PATCH", "/api/v1/admin/projects/:id/milestones/:milestoneId", milestones, bind<Kind::Milestone, update_entry>},
        {"DELETE", "/api/v1/admin/projects/:id/milestones/:milestoneId", milestones, bind<Kind::Milestone, delete_entry>},
        {"GET", "/api/v1/admin/projects/:id/kanban", board, get_board},
        {"POST", "/api/v1/admin/projects/:id/columns", board, create_column},
        {"PATCH", "/api/v1/admin/projects/:id/columns/:columnId", board, update_column},
        {"DELETE", "/api/v1/admin/projects/:id/columns/:columnId", board, delete_column},
        {"POST", "/api/v1/admin/projects/:id/kanban/tasks", board, create_task},
        {"PATCH", "/api/v1/admin/projects/:id/kanban/tasks/:taskId", board, update_task},
        {"DELETE", "/api/v1/admin/projects/:id/kanban/tasks/:taskId", board, delete_task},
    };
    // Clients and marketplaces get their routes from a resource description instead of single
    // handlers. They are added after the list above, so project-clients/invoice-summary stays
    // ahead of whatever is added under the same prefix. Each call passes one rule for both of its
    // access arguments.
    app::resource::add_routes(out, "/api/v1/admin/project-clients", clients(), people, people);
    app::resource::add_routes(out, "/api/v1/admin/project-marketplaces", marketplaces(), markets, markets);
    return out;
}

}  // namespace talvora::finance::projects
