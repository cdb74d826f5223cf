// The route table of gaming tickets, all behind "manage_gaming_tickets".
#include "industries/gaming-tickets/gaming_tickets.hpp"
#include "industries/gaming-tickets/handlers.hpp"

namespace talvora::industries::gaming_tickets {

// Ties each method and path to its handler and registers the demo seeder along the way. All eight
// entries share one access rule, so a new endpoint added with it gets the same permission check.
// Calling this again rebuilds the table but adds no second seeder, because register_demo guards
// itself.
std::vector<app::Route> routes() {
    register_demo();
    const auto access = app::Access::any_of({"manage_gaming_tickets"}, {"manage_gaming_tickets"});
    return {
        {"GET", "/api/v1/admin/gaming-ticket-rates", access, list_rates},
        {"POST", "/api/v1/admin/gaming-ticket-rates", access, create_rate},
        {"PATCH", "/api/v1/admin/gaming-ticket-rates/:id", access, update_rate},
        {"DELETE", "/api/v1/admin/gaming-ticket-rates/:id", access, delete_rate},
        {"GET", "/api/v1/admin/gaming-tickets", access, list_tickets},
        {"POST", "/api/v1/admin/gaming-tickets", access, create_ticket},
        {"GET", "/api/v1/admin/gaming-ticket-template", access, get_template},
        {"PUT", "/api/v1/admin/gaming-ticket-template", access, save_template},
    };
}

}  // namespace talvora::industries::gaming_tickets
