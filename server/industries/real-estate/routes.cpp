// The route table of the real-estate desk and its pipeline. Each area needs
// its permission code, and the business must have it enabled; the dashboard
// and the unit look-up serve any of the desk's codes. The signing link is
// public: its random token is the only key, and it opens one lease.
#include <chrono>

#include "core/app/scheduler.hpp"
#include "industries/real-estate/handlers.hpp"
#include "industries/real-estate/real_estate.hpp"

namespace talvora::industries::real_estate {

void register_demo();

std::vector<app::Route> routes() {
    static const bool once = [] {
        app::add_job({"rent invoices", [](app::Services& s) { run_rent_generation(s.db); }, 1});
        app::add_job({"viewing reminders", [](app::Services& s) { run_viewing_reminders(s.db); }, -1,
                      std::chrono::seconds(60)});
        register_demo();
        return true;
    }();
    (void)once;
    auto code = [](const char* c) { return app::Access::any_of({c}, {c}); };
    const std::vector<std::string> all = {"manage_re_properties", "manage_re_leads", "manage_re_deals",
                                          "manage_re_leases",     "manage_re_rent",  "manage_re_maintenance",
                                          "manage_re_viewings"};
    const auto any = app::Access::any_of(all, all);
    const auto properties = code("manage_re_properties");
    const auto leases = code("manage_re_leases");
    const auto rent = code("manage_re_rent");
    const auto leads = code("manage_re_leads");
    const auto deals = code("manage_re_deals");
    const auto viewings = code("manage_re_viewings");
    const auto maintenance = code("manage_re_maintenance");
    const std::string base = "/api/v1/admin/real-estate";
    return {
        {"GET", base + "/dashboard", any, dashboard},
        {"GET", base + "/unit-lookup", any, unit_lookup},
        {"GET", base + "/property-options", properties, list_options},
        {"POST", base + "/property-options", properties, create_option},
        {"PATCH", base + "/property-options/:id", properties, update_option},
        {"DELETE", base + "/property-options/:id", properties, delete_option},
        {"GET", base + "/properties", properties, list_properties},
        {"POST", base + "/properties", properties, create_property},
        {"GET", base + "/properties/:id", properties, get_property},
        {"PATCH", base + "/properties/:id", properties, update_property},
        {"DELETE", base + "/properties/:id", properties, delete_property},
        {"POST", base + "/properties/:id/units", properties, add_unit},
        {"GET", base + "/leases", leases, list_leases},
        {"POST", base + "/leases", leases, create_lease},
        {"POST", base + "/leases/:id/renew", leases, renew_lease},
        {"POST", base + "/leases/:id/terminate", leases, terminate_lease},
        {"POST", base + "/signature-requests", leases, create_signature_request},
        {"POST", base + "/signature-requests/:id/sign-in-person", leases, sign_in_person},
        {"GET", base + "/rent-invoices", rent, list_rent_invoices},
        {"POST", base + "/rent-invoices/generate-now", rent, generate_rent_now},
        {"PATCH", base + "/rent-invoices/:id/mark-paid", rent, mark_rent_paid},
        {"GET", base + "/rent-invoice-template", rent, get_rent_template},
        {"PUT", base + "/rent-invoice-template", rent, save_rent_template},
        {"GET", base + "/leads", leads, list_leads},
        {"POST", base + "/leads", leads, create_lead},
        {"GET", base + "/leads/dashboard", leads, leads_dashboard},
        {"GET", base + "/leads/mail-sender", leads, lead_mail_sender},
        {"POST", base + "/leads/import", leads, import_leads},
        {"PATCH", base + "/leads/:id", leads, update_lead},
        {"POST", base + "/leads/:id/convert", leads, convert_lead},
        {"POST", base + "/leads/:id/send-email", leads, email_lead},
        {"GET", base + "/deal-columns", deals, list_deal_columns},
        {"POST", base + "/deal-columns", deals, create_deal_column},
        {"DELETE", base + "/deal-columns/:id", deals, delete_deal_column},
        {"GET", base + "/deals", deals, list_deals},
        {"POST", base + "/deals", deals, create_deal},
        {"PATCH", base + "/deals/:id", deals, update_deal},
        {"PATCH", base + "/deals/:id/move", deals, move_deal},
        {"POST", base + "/deals/:id/create-lease", deals, lease_from_deal},
        {"GET", base + "/viewings", viewings, list_viewings},
        {"POST", base + "/viewings", viewings, create_viewing},
        {"PATCH", base + "/viewings/:id/complete", viewings, complete_viewing},
        {"GET", base + "/maintenance-requests", maintenance, list_maintenance},
        {"POST", base + "/maintenance-requests", maintenance, create_maintenance},
        {"PATCH", base + "/maintenance-requests/:id/assign", maintenance, assign_maintenance},
        {"PATCH", base + "/maintenance-requests/:id/resolve", maintenance, resolve_maintenance},
        {"GET", "/api/v1/public/lease-signatures/:token", app::Access::open(), read_signing_link},
        {"POST", "/api/v1/public/lease-signatures/:token", app::Access::open(), sign_by_link},
    };
}

}  // namespace talvora::industries::real_estate
