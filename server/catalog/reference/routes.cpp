// The route table of the catalogue reference data. Every member of a
// business may read the lists (the POS, products, tickets and bills pick
// from them); changes need the list's permission code.
#include "catalog/reference/handlers.hpp"
#include "catalog/reference/reference.hpp"
#include "catalog/reference/resources.hpp"
#include "core/app/resource.hpp"

namespace talvora::catalog::reference {

using app::Access;
namespace kit = app::resource;

// The hand-written rows go in first, then add_routes appends the rows of the six standard lists to
// the same vector. A request's access rule is part of its row, so a new route needs its Access
// chosen here.
std::vector<app::Route> routes() {
    register_demo();
    // Either code is enough on its own to change categories, while the suppliers and manufacturers
    // rules below each name a single code.
    const Access categories = Access::any_of({"manage_products", "manage_categories"});
    const Access suppliers = Access::any_of({"manage_suppliers"});
    const Access manufacturers = Access::any_of({"manage_manufacturers"});

    // Devices are listed and created below a manufacturer, whose id from the path goes to the kit
    // as the fourth argument. Update and delete pass no such id, because ":id" is then the device
    // itself. The bulk row stands ahead of the "/suppliers/:id" rows added later, which matters
    // wherever "bulk" could also match ":id".
    std::vector<app::Route> out = {
        {"GET", "/api/v1/admin/categories", Access::signed_in(), list_categories},
        {"POST", "/api/v1/admin/categories", categories, create_category},
        {"PATCH", "/api/v1/admin/categories/:id", categories, update_category},
        {"DELETE", "/api/v1/admin/categories/:id", categories, delete_category},
        {"GET", "/api/v1/admin/manufacturers/:id/devices", Access::signed_in(),
         [](Request& q, Services& s) { return kit::list_records(detail::devices(), q, s, q.id_param()); }},
        {"POST", "/api/v1/admin/manufacturers/:id/devices", manufacturers,
         [](Request& q, Services& s) { return kit::create_record(detail::devices(), q, s, q.id_param()); }},
        {"PATCH", "/api/v1/admin/manufacturers/devices/:id", manufacturers,
         [](Request& q, Services& s) { return kit::update_record(detail::devices(), q, s); }},
        {"DELETE", "/api/v1/admin/manufacturers/devices/:id", manufacturers,
         [](Request& q, Services& s) { return kit::delete_record(detail::devices(), q, s); }},
        {"DELETE", "/api/v1/admin/suppliers/bulk", suppliers,
         [](Request& q, Services& s) { return kit::delete_records(detail::suppliers(), q, s); }},
    };
    // Each adds GET and POST on the path and GET, PATCH and DELETE on "<path>/:id".
    const kit::RouteSet one{.get = true};
    // Reading needs a session but no permission code, so a clerk who holds just pos_sales can
    // still fill the pick lists.
    const Access read = Access::signed_in();
    kit::add_routes(out, "/api/v1/admin/suppliers", detail::suppliers(), read, suppliers, one);
    kit::add_routes(out, "/api/v1/admin/manufacturers", detail::manufacturers(), read, manufacturers, one);
    kit::add_routes(out, "/api/v1/admin/taxes", detail::taxes(), read, Access::any_of({"manage_taxes"}), one);
    kit::add_routes(out, "/api/v1/admin/misc-charges", detail::misc_charges(), read, Access::any_of({"manage_misc"}),
                    one);
    kit::add_routes(out, "/api/v1/admin/device-conditions", detail::device_conditions(), read,
                    Access::any_of({"manage_conditions"}), one);
    kit::add_routes(out, "/api/v1/admin/payment-accounts", detail::payment_accounts(), read,
                    Access::any_of({"manage_payment_accounts"}), one);
    return out;
}

}  // namespace talvora::catalog::reference
