// The route table of the projects desk. Projects and their P&L need
// "manage_projects"; sale lines also open to "manage_project_sales",
// milestones to "manage_milestones", boards to "manage_kanban",
// marketplaces to "manage_marketplaces" and client records to
// "manage_clients" (the project form lists and adds clients too).
#include "finance/projects/handlers.hpp"
#include "finance/projects/projects.hpp"

namespace talvora::finance::projects {

namespace {

template <Kind K, Response (*F)(Kind, Request&, Services&)>
Response bind(Request& request, Services& services) {
    return F(K, request, services);
}

template <Kind K>
void add_entry_routes(std::vector<app::Route>& out, const std::string& base, const char* id, const app::Access& access,
                      bool bulk) {
    out.push_back({"GET", base, access, bind<K, list_entries>});
    out.push_back({"POST", base, access, bind<K, create_entry>});
    if (bulk) out.push_back({"POST", base + "/bulk", access, bind<K, import_entries>});
    out.push_back({"PATCH", base + "/:" + id, access, bind<K, update_entry>});
    out.push_back({"DELETE", base + "/:" + id, access, bind<K, delete_entry>});
}

}  // namespace

std::vector<app::Route> routes() {
    register_demo();
    using app::Access;
    const std::vector<std::string> features{"manage_projects", "manage_kanban", "manage_clients", "manage_marketplaces"};
    const auto desk = Access::any_of({"manage_projects"}, features);
    const auto sales = Access::any_of({"manage_projects", "manage_project_sales"}, features);
    const auto milestones = Access::any_of({"manage_projects", "manage_milestones"}, features);
    const auto board = Access::any_of({"manage_kanban", "manage_projects"}, features);
    const auto markets = Access::any_of({"manage_marketplaces", "manage_projects"}, features);
    const auto people = Access::any_of({"manage_clients", "manage_projects"}, features);
    const std::string p = "/api/v1/admin/projects";
    std::vector<app::Route> out{
        {"GET", p, desk, list_projects},
        {"POST", p, desk, create_project},
        {"GET", p + "/:id", desk, get_project},
        {"PATCH", p + "/:id", desk, update_project},
        {"DELETE", p + "/:id", desk, delete_project},
        {"GET", p + "/:id/pl", desk, project_pl},
        {"DELETE", p + "/:id/incomes/bulk", sales, delete_incomes},
        {"GET", p + "/:id/incomes/check-duplicate", sales, check_duplicate},
        {"GET", p + "/:id/kanban", board, get_board},
        {"POST", p + "/:id/columns", board, create_column},
        {"PATCH", p + "/:id/columns/:columnId", board, update_column},
        {"DELETE", p + "/:id/columns/:columnId", board, delete_column},
        {"POST", p + "/:id/kanban/tasks", board, create_task},
        {"PATCH", p + "/:id/kanban/tasks/:taskId", board, update_task},
        {"DELETE", p + "/:id/kanban/tasks/:taskId", board, delete_task},
    };
    add_entry_routes<Kind::Income>(out, p + "/:id/incomes", "incomeId", sales, true);
    add_entry_routes<Kind::CallCenter>(out, p + "/:id/call-center-entries", "entryId", sales, true);
    add_entry_routes<Kind::CategoryEntry>(out, p + "/:id/category-entries", "entryId", sales, true);
    add_entry_routes<Kind::Expense>(out, p + "/:id/expenses", "expenseId", desk, false);
    add_entry_routes<Kind::Milestone>(out, p + "/:id/milestones", "milestoneId", milestones, false);
    app::resource::add_routes(out, "/api/v1/admin/project-clients", clients(), people, people);
    app::resource::add_routes(out, "/api/v1/admin/project-marketplaces", marketplaces(), markets, markets);
    return out;
}

}  // namespace talvora::finance::projects
