// The route table of expenses and budgets: every endpoint needs the code
// "manage_budgets", and the business must have the feature.
#include "finance/expenses/expenses.hpp"
#include "finance/expenses/handlers.hpp"

namespace talvora::finance::expenses {

// Builds the module's route table: it registers the demo seeder, lists the budget and expense
// endpoints with their handlers, then lets the shared resource code append the expense-category
// endpoints. One access rule, built once, guards them all. The literal bulk paths stand ahead of
// the :id paths with the same method, so a first-match lookup does not take "bulk" for an id.
std::vector<app::Route> routes() {
    register_demo();
    const auto desk = app::Access::any_of({"manage_budgets"}, {"manage_budgets"});
    std::vector<app::Route> out{
        {"GET", "/api/v1/admin/budgets", desk, list_budgets},
        {"POST", "/api/v1/admin/budgets", desk, create_budget},
        {"DELETE", "/api/v1/admin/budgets/bulk", desk, delete_budgets},
        {"GET", "/api/v1/admin/budgets/:id/summary", desk, budget_summary},
        {"PATCH", "/api/v1/admin/budgets/:id", desk, update_budget},
        {"DELETE", "/api/v1/admin/budgets/:id", desk, delete_budget},
        {"GET", "/api/v1/admin/expenses", desk, list_expenses},
        {"POST", "/api/v1/admin/expenses", desk, create_expense},
        {"DELETE", "/api/v1/admin/expenses/bulk", desk, delete_expenses},
        {"PATCH", "/api/v1/admin/expenses/:id/approve", desk, approve_expense},
        {"PATCH", "/api/v1/admin/expenses/:id/reject", desk, reject_expense},
        {"PATCH", "/api/v1/admin/expenses/:id", desk, update_expense},
        {"DELETE", "/api/v1/admin/expenses/:id", desk, delete_expense},
    };
    // The rule is passed twice because add_routes takes two access arguments; categories get the
    // same one for both.
    app::resource::add_routes(out, "/api/v1/admin/expense-categories", categories(), desk, desk);
    return out;
}

}  // namespace talvora::finance::expenses
