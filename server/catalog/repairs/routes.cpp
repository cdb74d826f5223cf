// The route table of repair tickets and ticket statuses. Reading: either
// ticket code; booking and the statuses: "create_tickets"; changing a ticket
// (status, payment, assignment): "update_tickets".
#include "catalog/repairs/handlers.hpp"
#include "catalog/repairs/repairs.hpp"

namespace talvora::catalog::repairs {

std::vector<app::Route> routes() {
    register_unified_source();
    register_report_source();
    const auto readers = app::Access::any_of({"create_tickets", "update_tickets"}, {"create_tickets"});
    const auto bookers = app::Access::any_of({"create_tickets"}, {"create_tickets"});
    const auto updaters = app::Access::any_of({"update_tickets"}, {"create_tickets"});
    return {
        {"GET", "/api/v1/admin/tickets", readers, list_tickets},
        {"POST", "/api/v1/admin/tickets", bookers, create_ticket},
        {"GET", "/api/v1/admin/tickets/:id", readers, get_ticket},
        {"PATCH", "/api/v1/admin/tickets/:id", updaters, update_ticket},
        {"DELETE", "/api/v1/admin/tickets/:id", updaters, delete_ticket},
        {"GET", "/api/v1/admin/ticket-statuses", readers, list_statuses},
        {"POST", "/api/v1/admin/ticket-statuses", bookers, create_status},
        {"PATCH", "/api/v1/admin/ticket-statuses/:id", bookers, update_status},
        {"DELETE", "/api/v1/admin/ticket-statuses/:id", bookers, delete_status},
    };
}

}  // namespace talvora::catalog::repairs
