// The route table of the wholesale marketplace. Selling needs
// "access_vendor_seller", buying "access_vendor_buyer", deliveries
// "rider_access"; the business must have the code enabled. The proof photos
// are open to any signed-in user and checked against the order's parties.
#include "core/demo/demo.hpp"
#include "industries/wholesale/handlers.hpp"
#include "industries/wholesale/wholesale.hpp"

namespace talvora::industries::wholesale {

// Builds the table that ties each method and path of the marketplace to its handler and access
// rule. The rules are made once per call and shared by the rows, so changing one changes every
// route that names it. The first call also registers the demo seed for "vendor" businesses.
// Handlers receive the request after this table has named who may call them, and narrow it further
// to the caller's own records where needed.
std::vector<app::Route> routes() {
    // A static local is initialised on the first call only, so building the table again does not
    // register the seed twice. The comma operator drops the call's result and leaves true.
    static const bool once = (demo::add_business_seed("vendor", seed_vendor), true);
    (void)once;
    const auto seller = app::Access::any_of({"access_vendor_seller"}, {"access_vendor_seller"});
    const auto buyer = app::Access::any_of({"access_vendor_buyer"}, {"access_vendor_buyer"});
    const auto rider = app::Access::any_of({"rider_access"}, {"rider_access"});
    // Differs from seller in its second list, so assigning a rider asks for "handle_deliveries"
    // there.
    const auto assigner = app::Access::any_of({"access_vendor_seller"}, {"handle_deliveries"});
    return {
        {"GET", "/api/v1/admin/vendor/profile", seller, get_profile},
        {"POST", "/api/v1/admin/vendor/profile", seller, submit_profile},
        {"GET", "/api/v1/admin/vendor/listings", seller, list_listings},
        {"POST", "/api/v1/admin/vendor/listings", seller, create_listing},
        {"PATCH", "/api/v1/admin/vendor/listings/:id", seller, update_listing},
        {"DELETE", "/api/v1/admin/vendor/listings/:id", seller, delete_listing},
        {"GET", "/api/v1/admin/vendor/dashboard", seller, vendor_dashboard},
        {"GET", "/api/v1/admin/vendor/orders/incoming", seller, incoming_orders},
        {"PATCH", "/api/v1/admin/vendor/orders/:id/status", seller, move_order},
        {"PATCH", "/api/v1/admin/vendor/orders/:id/assign", assigner, assign_rider},
        {"GET", "/api/v1/admin/vendor/orders/:id/proof", app::Access::signed_in(), order_proof},
        {"GET", "/api/v1/admin/vendor/marketplace", buyer, marketplace},
        {"POST", "/api/v1/admin/vendor/orders", buyer, place_orders},
        {"POST", "/api/v1/admin/vendor/wholesale-orders", buyer, place_orders},
        {"GET", "/api/v1/admin/vendor/orders/mine", buyer, my_orders},
        {"GET", "/api/v1/admin/vendor/rider/deliveries", rider, rider_deliveries},
        {"GET", "/api/v1/admin/vendor/rider/dashboard", rider, rider_dashboard},
        {"PATCH", "/api/v1/admin/vendor/rider/orders/:id/pickup", rider, rider_pickup},
        {"PATCH", "/api/v1/admin/vendor/rider/orders/:id/deliver", rider, rider_deliver},
    };
}

}  // namespace talvora::industries::wholesale
