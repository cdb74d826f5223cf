// The restaurant dashboard's figures, counted by the service: all tables,
// occupied tables, orders in progress (taken and not yet served or
// cancelled), menu items, and the five latest orders.
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "industries/restaurant/handlers.hpp"

namespace talvora::industries::restaurant {

Response dashboard(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        auto count = [&](const std::string& sql) { return s.query_row(sql, {business})->get<std::int64_t>(0); };
        const Json summary{
            {"tables", count("SELECT COUNT(*) FROM restaurant_tables WHERE business_id = ?")},
            {"occupiedTables",
             count("SELECT COUNT(*) FROM restaurant_tables WHERE business_id = ? AND status = 'occupied'")},
            {"pendingOrders", count("SELECT COUNT(*) FROM restaurant_orders WHERE business_id = ? "
                                    "AND status IN ('Pending', 'Preparing', 'Ready')")},
            {"menuItems", count("SELECT COUNT(*) FROM restaurant_menu_items WHERE business_id = ?")},
            {"recentOrders", orders_json(s, business, "", {}, 5)}};
        return app::ok(summary);
    });
}

}  // namespace talvora::industries::restaurant
