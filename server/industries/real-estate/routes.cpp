// The route table of the real-estate desk and its pipeline. Each area needs
// its permission code, and the business must have it enabled; the dashboard
// and the unit look-up serve any of the desk's codes. The signing link is
// public: its random token is the only key, and it opens one lease.
#include <chrono>

#include "core/app/scheduler.hpp"
#include "industries/real-estate/handlers.hpp"
#include "industries/real-estate/real_estate.hpp"

namespace talvora::industries::real_estate {

// Builds the list that ties each method and path to an access rule and a handler, and on the first
// call also hands the desk's background jobs and demo data to the rest of the program. The access
// rules are made first as named values, then shared by the rows, so an area's rule is set in one
// place. Requests reach the handlers through these rows, while the jobs call the same work
// functions directly; rent generation, for one, is reached both ways.
void register_demo();

// Returns a new vector on each call, but the registrations inside happen just once, so asking for
// the table again doesn't add the jobs twice. Nothing is scheduled until this has been called.
std::vector<app::Route> routes() {
    // A function-local static is initialised on the first pass, and C++ makes concurrent first
    // callers wait for it, so no lock is needed.
    static const bool once = [] {
        // Passing no business id makes the run cover each business that has a lease, one
        // transaction apiece. Missed runs are caught up: for a monthly lease from 1 January last
        // billed in January, a run on 10 April writes the periods starting 1 February, 1 March and
        // 1 April, then stops at 1 May.
        app::add_job({"rent invoices", [](app::Services& s) { run_rent_generation(s.db); }, 1});
        // The database comes from the Services given when the job runs, as routes() has none of
        // its own.
        app::add_job({"viewing reminders", [](app::Services& s) { run_viewing_reminders(s.db); }, -1,
                      std::chrono::seconds(60)});
        register_demo();
        // The value carries no meaning; it only gives the static something to be initialised with.
        return true;
    }();
    (void)once;
    // The same code goes into both lists, as the user must hold it and the business must have it
    // enabled.
    auto code = [](const char* c) { return app::Access::any_of({c}, {c}); };
    // Keep this in step with the areas below: a user whose only code is missing here could not
    // open the dashboard or the unit look-up.
    const std::vector<std::string> all = {"manage_re_properties", "manage_re_leads", "manage_re_deals",
                                          "manage_re_leases",     "manage_re_rent",  "manage_re_maintenance",
                                          "manage_re_viewings"};
    const auto any = app::Access::any_of(all, all);
    const auto properties = code("manage_re_properties");
    const auto leases = code("manage_re_leases");
    const auto rent = code("manage_re_rent");
    const auto leads = code("manage_re_leads");
    // This also guards deals/:id/create-lease, so the table asks for the deals code there, not
    // manage_re_leases.
    const auto deals = code("manage_re_deals");
    const auto viewings = code("manage_re_viewings");
    const auto maintenance = code("manage_re_maintenance");
    // No two rows with the same method match the same path. A new GET leads/:id would end that, as
    // leads/dashboard fits it too. Handlers that dereference request.auth, such as
    // generate_rent_now, need a signed-in user and can't be moved to app::Access::open().
    return {
        {"GET", "/api/v1/admin/real-estate/dashboard", any, dashboard},
        {"GET", "/api/v1/admin/real-estate/unit-lookup", any, unit_lookup},
        {"GET", "/api/v1/admin/real-estate/property-options", properties, list_options},
        {"POST", "/api/v1/admin/real-estate/property-options", properties, create_option},
        {"PATCH", "/api/v1/admin/real-estate/property-options/:id", properties, update_option},
        {"DELETE", "/api/v1/admin/real-estate/property-options/:id", properties, delete_option},
        {"GET", "/api/v1/admin/real-estate/properties", properties, list_properties},
        {"POST", "/api/v1/admin/real-estate/properties", properties, create_property},
        {"GET", "/api/v1/admin/real-estate/properties/:id", properties, get_property},
        {"PATCH", "/api/v1/admin/real-estate/properties/:id", properties, update_property},
        {"DELETE", "/api/v1/admin/real-estate/properties/:id", properties, delete_property},
        {"POST", "/api/v1/admin/real-estate/properties/:id/units", properties, add_unit},
        {"GET", "/api/v1/admin/real-estate/leases", leases, list_leases},
        {"POST", "/api/v1/admin/real-estate/leases", leases, create_lease},
        {"POST", "/api/v1/admin/real-estate/leases/:id/renew", leases, renew_lease},
        {"POST", "/api/v1/admin/real-estate/leases/:id/terminate", leases, terminate_lease},
        {"POST", "/api/v1/admin/real-estate/signature-requests", leases, create_signature_request},
        {"POST", "/api/v1/admin/real-estate/signature-requests/:id/sign-in-person", leases, sign_in_person},
        {"GET", "/api/v1/admin/real-estate/rent-invoices", rent, list_rent_invoices},
        {"POST", "/api/v1/admin/real-estate/rent-invoices/generate-now", rent, generate_rent_now},
        {"PATCH", "/api/v1/admin/real-estate/rent-invoices/:id/mark-paid", rent, mark_rent_paid},
        {"GET", "/api/v1/admin/real-estate/rent-invoice-template", rent, get_rent_template},
        {"PUT", "/api/v1/admin/real-estate/rent-invoice-template", rent, save_rent_template},
        {"GET", "/api/v1/admin/real-estate/leads", leads, list_leads},
        {"POST", "/api/v1/admin/real-estate/leads", leads, create_lead},
        {"GET", "/api/v1/admin/real-estate/leads/dashboard", leads, leads_dashboard},
        {"GET", "/api/v1/admin/real-estate/leads/mail-sender", leads, lead_mail_sender},
        {"POST", "/api/v1/admin/real-estate/leads/import", leads, import_leads},
        {"PATCH", "/api/v1/admin/real-estate/leads/:id", leads, update_lead},
        {"POST", "/api/v1/admin/real-estate/leads/:id/convert", leads, convert_lead},
        {"POST", "/api/v1/admin/real-estate/leads/:id/send-email", leads, email_lead},
        {"GET", "/api/v1/admin/real-estate/deal-columns", deals, list_deal_columns},
        {"POST", "/api/v1/admin/real-estate/deal-columns", deals, create_deal_column},
        {"DELETE", "/api/v1/admin/real-estate/deal-columns/:id", deals, delete_deal_column},
        {"GET", "/api/v1/admin/real-estate/deals", deals, list_deals},
        {"POST", "/api/v1/admin/real-estate/deals", deals, create_deal},
        {"PATCH", "/api/v1/admin/real-estate/deals/:id", deals, update_deal},
        {"PATCH", "/api/v1/admin/real-estate/deals/:id/move", deals, move_deal},
        {"POST", "/api/v1/admin/real-estate/deals/:id/create-lease", deals, lease_from_deal},
        {"GET", "/api/v1/admin/real-estate/viewings", viewings, list_viewings},
        {"POST", "/api/v1/admin/real-estate/viewings", viewings, create_viewing},
        {"PATCH", "/api/v1/admin/real-estate/viewings/:id/complete", viewings, complete_viewing},
        {"GET", "/api/v1/admin/real-estate/maintenance-requests", maintenance, list_maintenance},
        {"POST", "/api/v1/admin/real-estate/maintenance-requests", maintenance, create_maintenance},
        {"PATCH", "/api/v1/admin/real-estate/maintenance-requests/:id/assign", maintenance, assign_maintenance},
        {"PATCH", "/api/v1/admin/real-estate/maintenance-requests/:id/resolve", maintenance, resolve_maintenance},
        {"GET", "/api/v1/public/lease-signatures/:token", app::Access::open(), read_signing_link},
        {"POST", "/api/v1/public/lease-signatures/:token", app::Access::open(), sign_by_link},
    };
}

}  // namespace talvora::industries::real_estate
