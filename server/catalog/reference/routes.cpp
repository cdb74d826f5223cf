// The route table of the catalogue reference data. Every member of a
// business may read the lists (the POS, products, tickets and bills pick
// from them); changes need the list's permission code.
#include "catalog/reference/handlers.hpp"
#include "catalog/reference/reference.hpp"
#include "catalog/reference/resource.hpp"

namespace talvora::catalog::reference {

namespace {

using app::Access;
using detail::Resource;

// The five routes of a flat list under /api/v1/admin/<path>.
void add_crud(std::vector<app::Route>& out, const std::string& path, const Resource& (*resource)(),
              const Access& write) {
    // The handlers are called without an owner id, so this suits only lists that have none;
    // devices therefore have their own entries in routes().
    const std::string base = "/api/v1/admin/" + path;
    // Each lambda copies the function pointer, not the Resource, so the table is fetched when a
    // request arrives and nothing refers to this function's locals.
    out.push_back({"GET", base, Access::signed_in(),
                   [resource](Request& q, Services& s) { return detail::list_records(resource(), q, s); }});
    out.push_back({"POST", base, write,
                   [resource](Request& q, Services& s) { return detail::create_record(resource(), q, s); }});
    out.push_back({"PATCH", base + "/:id", write,
                   [resource](Request& q, Services& s) { return detail::update_record(resource(), q, s); }});
    out.push_back({"DELETE", base + "/:id", write,
                   [resource](Request& q, Services& s) { return detail::delete_record(resource(), q, s); }});
}

}  // namespace

std::vector<app::Route> routes() {
    // Either code is enough, so staff who manage products can also edit categories.
    const Access categories = Access::any_of({"manage_products", "manage_categories"});
    const Access suppliers = Access::any_of({"manage_suppliers"});
    const Access manufacturers = Access::any_of({"manage_manufacturers"});

    // "suppliers/bulk" has the same shape as the "suppliers/:id" route that add_crud appends
    // later. Keep it ahead: a router taking the first match would otherwise read "bulk" as an id.
    // In "manufacturers/:id/devices" the id is the manufacturer's and is passed on as the owner,
    // while in "manufacturers/devices/:id" it is the device's own.
    std::vector<app::Route> out = {
        {"GET", "/api/v1/admin/categories", Access::signed_in(), list_categories},
        {"POST", "/api/v1/admin/categories", categories, create_category},
        {"PATCH", "/api/v1/admin/categories/:id", categories, update_category},
        {"DELETE", "/api/v1/admin/categories/:id", categories, delete_category},
        {"DELETE", "/api/v1/admin/suppliers/bulk", suppliers,
         [](Request& q, Services& s) { return detail::delete_records(detail::suppliers(), q, s); }},
        {"GET", "/api/v1/admin/manufacturers/:id/devices", Access::signed_in(),
         [](Request& q, Services& s) { return detail::list_records(detail::devices(), q, s, q.id_param()); }},
        {"POST", "/api/v1/admin/manufacturers/:id/devices", manufacturers,
         [](Request& q, Services& s) { return detail::create_record(detail::devices(), q, s, q.id_param()); }},
        {"PATCH", "/api/v1/admin/manufacturers/devices/:id", manufacturers,
         [](Request& q, Services& s) { return detail::update_record(detail::devices(), q, s); }},
        {"DELETE", "/api/v1/admin/manufacturers/devices/:id", manufacturers,
         [](Request& q, Services& s) { return detail::delete_record(detail::devices(), q, s); }},
    };
    // detail::suppliers is passed as a function, without a call; the plain `suppliers` beside it
    // is the local access rule.
    add_crud(out, "suppliers", detail::suppliers, suppliers);
    add_crud(out, "manufacturers", detail::manufacturers, manufacturers);
    add_crud(out, "taxes", detail::taxes, Access::any_of({"manage_taxes"}));
    add_crud(out, "misc-charges", detail::misc_charges, Access::any_of({"manage_misc"}));
    add_crud(out, "device-conditions", detail::device_conditions, Access::any_of({"manage_conditions"}));
    add_crud(out, "payment-accounts", detail::payment_accounts, Access::any_of({"manage_payment_accounts"}));
    return out;
}

}  // namespace talvora::catalog::reference
