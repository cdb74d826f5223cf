// The handlers of the real-estate desk and its pipeline; routes.cpp puts
// them in the route table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"
#include "industries/real-estate/common.hpp"

namespace talvora::industries::real_estate {

Response list_options(Request& request, Services& services);
Response create_option(Request& request, Services& services);
Response update_option(Request& request, Services& services);
Response delete_option(Request& request, Services& services);

Response list_properties(Request& request, Services& services);
Response get_property(Request& request, Services& services);
Response create_property(Request& request, Services& services);
Response update_property(Request& request, Services& services);
Response delete_property(Request& request, Services& services);
Response add_unit(Request& request, Services& services);
Response unit_lookup(Request& request, Services& services);

Response list_leases(Request& request, Services& services);
Response create_lease(Request& request, Services& services);
Response renew_lease(Request& request, Services& services);
Response terminate_lease(Request& request, Services& services);

Response list_rent_invoices(Request& request, Services& services);
Response mark_rent_paid(Request& request, Services& services);
Response generate_rent_now(Request& request, Services& services);
Response get_rent_template(Request& request, Services& services);
Response save_rent_template(Request& request, Services& services);

Response create_signature_request(Request& request, Services& services);
Response sign_in_person(Request& request, Services& services);
Response read_signing_link(Request& request, Services& services);
Response sign_by_link(Request& request, Services& services);

Response dashboard(Request& request, Services& services);

Response list_leads(Request& request, Services& services);
Response create_lead(Request& request, Services& services);
Response update_lead(Request& request, Services& services);
Response convert_lead(Request& request, Services& services);
Response email_lead(Request& request, Services& services);
Response import_leads(Request& request, Services& services);
Response leads_dashboard(Request& request, Services& services);
Response lead_mail_sender(Request& request, Services& services);

Response list_deal_columns(Request& request, Services& services);
Response create_deal_column(Request& request, Services& services);
Response delete_deal_column(Request& request, Services& services);
Response list_deals(Request& request, Services& services);
Response create_deal(Request& request, Services& services);
Response update_deal(Request& request, Services& services);
Response move_deal(Request& request, Services& services);
Response lease_from_deal(Request& request, Services& services);

Response list_viewings(Request& request, Services& services);
Response create_viewing(Request& request, Services& services);
Response complete_viewing(Request& request, Services& services);

Response list_maintenance(Request& request, Services& services);
Response create_maintenance(Request& request, Services& services);
Response assign_maintenance(Request& request, Services& services);
Response resolve_maintenance(Request& request, Services& services);

// ---- shared between the files ----

Json unit_json(const data::Row& row);
// Sets a unit "Leased" while it has an active lease, else "Available".
void refresh_unit_status(data::Session& s, std::int64_t unit_id);

// A new lease as a body or a won deal gives it.
struct LeaseInput {
    std::int64_t unit_id = 0;
    std::optional<std::int64_t> tenant_id, agent_id, renewal_of;
    std::string start_date, end_date;
    std::int64_t rent_minor = 0;
    std::optional<std::string> currency;
    std::string billing_cycle = "Monthly";
    std::int64_t due_day = 1;
    std::optional<std::int64_t> deposit_minor;
    std::optional<std::string> notes;
};
// Writes the lease in the caller's transaction: the unit must be the
// business's and have no active lease (Conflict otherwise, also when a
// concurrent request took it first); the unit becomes "Leased". Returns the id.
std::int64_t insert_lease(data::Session& s, const AuthContext& ctx, const LeaseInput& in);
Json lease_by_id(data::Session& s, std::int64_t business_id, std::int64_t id);
// Reads start, end, rent, cycle from a body (the lease dialog and the deal's
// finalize dialog), with the field names of the wire.
void read_lease_terms(const Json& body, LeaseInput& in);

// One run of the rent job: expires leases past their end, writes the rent
// invoice of every due period not yet written (for every business, or one),
// and marks unpaid invoices past their due date "Overdue". Idempotent: a
// period is written once however many runs overlap. Returns the number of
// invoices written.
std::int64_t run_rent_generation(data::Database& db, std::optional<std::int64_t> business_id = std::nullopt);
// The viewings job: reminds agents of viewings starting within the next 30
// minutes (once each) and marks viewings of past days still scheduled "No-Show".
void run_viewing_reminders(data::Database& db);

// The canonical text of a lease that a signature covers.
std::string lease_text(data::Session& s, std::int64_t business_id, std::int64_t lease_id);

}  // namespace talvora::industries::real_estate
