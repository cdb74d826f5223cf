// The route table of the restaurant desk: every endpoint needs the
// permission code "access_restaurant", and the business must have it enabled.
#include "industries/restaurant/handlers.hpp"
#include "industries/restaurant/restaurant.hpp"

namespace talvora::industries::restaurant {

// Ties each method and path to its handler, with one access rule shared by the whole list so that
// no endpoint can drift from the others. The table handlers dereference request.auth without
// checking it, so a route added here needs a rule that demands a signed-in caller. The :id segment
// in a path is what the table handlers read through request.id_param() to learn which record is
// meant.
std::vector<app::Route> routes() {
    const auto desk = app::Access::any_of({"access_restaurant"}, {"access_restaurant"});
    return {
        {"GET", "/api/v1/admin/restaurant/dashboard", desk, dashboard},
        {"GET", "/api/v1/admin/restaurant/tables", desk, list_tables},
        {"POST", "/api/v1/admin/restaurant/tables", desk, create_table},
        {"PATCH", "/api/v1/admin/restaurant/tables/:id", desk, update_table},
        {"DELETE", "/api/v1/admin/restaurant/tables/:id", desk, delete_table},
        {"GET", "/api/v1/admin/restaurant/menu", desk, list_menu},
        {"POST", "/api/v1/admin/restaurant/menu", desk, create_menu_item},
        {"PATCH", "/api/v1/admin/restaurant/menu/:id", desk, update_menu_item},
        {"DELETE", "/api/v1/admin/restaurant/menu/:id", desk, delete_menu_item},
        {"GET", "/api/v1/admin/restaurant/orders", desk, list_orders},
        {"POST", "/api/v1/admin/restaurant/orders", desk, create_order},
        {"PATCH", "/api/v1/admin/restaurant/orders/:id/status", desk, move_order},
    };
}

}  // namespace talvora::industries::restaurant
