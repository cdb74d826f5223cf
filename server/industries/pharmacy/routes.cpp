// The route table of pharmacy and factory ordering. Factory endpoints need
// "access_factory", pharmacy endpoints "access_pharmacy", connections either
// (and the business must have the code enabled).
#include "core/demo/demo.hpp"
#include "industries/pharmacy/handlers.hpp"
#include "industries/pharmacy/pharmacy.hpp"

namespace talvora::industries::pharmacy {

// Ties each method and path to an access rule and a handler. The first call also registers the two
// demo seeders, then three rules are built and shared by the rows below. An order enters through
// the pharmacy's POST and is moved through the factory's PATCH, while both sides use the same
// connection endpoints.
std::vector<app::Route> routes() {
    // A static local is initialised once, so calling routes() again does not register the seeders
    // twice. The comma operator runs both calls in order and leaves true as the value.
    static const bool once = (demo::add_business_seed("factory", seed_factory),
                              demo::add_business_seed("pharmacy", seed_pharmacy), true);
    (void)once;
    const auto factory = app::Access::any_of({"access_factory"}, {"access_factory"});
    const auto pharmacy = app::Access::any_of({"access_pharmacy"}, {"access_pharmacy"});
    // This rule only shows that the caller has one of the two desks. Which side may answer a
    // request is settled later: a pharmacy approving its own request passes here and still gets
    // 403.
    const auto either = app::Access::any_of({"access_factory", "access_pharmacy"}, {"access_factory", "access_pharmacy"});
    return {
        {"GET", "/api/v1/admin/factory/medicines", factory, list_medicines},
        {"POST", "/api/v1/admin/factory/medicines", factory, create_medicine},
        {"PATCH", "/api/v1/admin/factory/medicines/:id", factory, update_medicine},
        {"DELETE", "/api/v1/admin/factory/medicines/:id", factory, delete_medicine},
        {"GET", "/api/v1/admin/factory/medicines/:id/batches", factory, list_batches},
        {"POST", "/api/v1/admin/factory/medicines/:id/batches", factory, create_batch},
        {"DELETE", "/api/v1/admin/factory/batches/:id", factory, delete_batch},
        {"GET", "/api/v1/admin/factory/orders", factory, factory_orders},
        {"PATCH", "/api/v1/admin/factory/orders/:id/status", factory, move_supply_order},
        {"GET", "/api/v1/admin/pharmacy/factories", pharmacy, connected_factories},
        {"GET", "/api/v1/admin/pharmacy/factories/:id/medicines", pharmacy, factory_catalogue},
        {"GET", "/api/v1/admin/pharmacy/orders", pharmacy, pharmacy_orders},
        {"POST", "/api/v1/admin/pharmacy/orders", pharmacy, place_supply_order},
        {"GET", "/api/v1/admin/connections", either, list_connections},
        {"GET", "/api/v1/admin/connections/pending", either, pending_connections},
        {"GET", "/api/v1/admin/connections/search", either, search_partners},
        {"POST", "/api/v1/admin/connections", either, request_connection},
        {"PATCH", "/api/v1/admin/connections/:id/approve", either, approve_connection},
        {"PATCH", "/api/v1/admin/connections/:id/reject", either, reject_connection},
    };
}

}  // namespace talvora::industries::pharmacy
