// The demo real-estate agency: the option lists, a building with three units
// and a single-unit villa, a tenant with an active lease on one unit (from
// the first of the current month, for a year), a few leads and a deal. The
// demo leads business gets leads only.
#include "core/app/records.hpp"
#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "industries/real-estate/handlers.hpp"

namespace talvora::industries::real_estate {

namespace {

// Serves both kinds of demo business. For "leads", seed passes no agent and the interest type
// stays null; for "real_estate" the leads get "rent" and the agent seed found, if there is one.
void seed_leads(data::Session& s, const demo::DemoBusiness& b, std::optional<std::int64_t> agent) {
    struct Lead {
        const char *name, *email, *source, *stage;
        int phone;
    };
    const std::string now = data::now_timestamp();
    // Marco Silva has a null email, so email_lead refuses this one. The numbers 40 to 43 given to
    // demo_phone stay apart from the 30 used for the tenant.
    for (const Lead& l : {Lead{"Nadia Rahman", "nadia.rahman@example.com", "Website", "New", 40},
                          Lead{"Tom Keller", "tom.keller@example.com", "Referral", "Contacted", 41},
                          Lead{"Leila Haddad", "leila.haddad@example.com", "Portal", "Qualified", 42},
                          Lead{"Marco Silva", nullptr, "Walk-in", "New", 43}})
        s.insert("INSERT INTO re_leads (business_id, reference_number, name, phone, email, source, interest_type, "
                 "assigned_agent_id, stage, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {b.business_id, next_reference(s, b.business_id, "lead", "RE-LD-"), std::string(l.name),
                  demo::demo_phone(b.business_id, l.phone), l.email ? data::Value(std::string(l.email)) : data::Value(nullptr),
                  std::string(l.source), b.kind == "real_estate" ? data::Value(std::string("rent")) : data::Value(nullptr),
                  value_or_null(agent), std::string(l.stage), now, now});
}

// Runs top down because later rows need earlier ids: properties before units, unit and tenant
// before the lease, deal columns before deals. A business of any other kind is left untouched.
void seed(data::Session& s, const demo::DemoBusiness& b) {
    if (b.kind == "leads") return seed_leads(s, b, std::nullopt);
    if (b.kind != "real_estate") return;
    const std::int64_t business = b.business_id;
    const std::string now = data::now_timestamp();
    // Rows below repeat these names as plain text, such as "Villa" for a property and
    // "Unfurnished" for the units, so a name changed here must change there too.
    for (const auto& [type, name] : std::vector<std::pair<const char*, const char*>>{
             {"property_type", "Apartment Building"}, {"property_type", "Villa"}, {"property_type", "Office"},
             {"purpose", "Rent"}, {"purpose", "Sale"}, {"furnishing", "Furnished"}, {"furnishing", "Unfurnished"}})
        s.insert("INSERT INTO re_property_options (business_id, list_type, name, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                 {business, std::string(type), std::string(name), now, now});
    const std::string currency = business_currency(s, business);
    auto property = [&](const char* title, const char* type, bool multi, const char* line1) {
        return s.insert("INSERT INTO re_properties (business_id, reference_number, title, property_type, is_multi_unit, "
                        "address_line1, city, country, amenities, status, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, 'Springfield', 'United States', ?, 'Active', ?, ?)",
                        {business, next_reference(s, business, "property", "RE-P-"), std::string(title),
                         std::string(type), multi ? 1 : 0, std::string(line1),
                         std::string(multi ? "[\"Parking\",\"Gym\"]" : "[\"Garden\",\"Pool\"]"), now, now});
    };
    // Amounts are in minor units and the column names give the other scales: 120000 is 1200.00 in
    // a currency with two decimals, 2 halves make one bathroom, and 85000 hundredths are an area
    // of 850. Each unit starts "Available"; insert_lease changes that for the leased one.
    auto unit = [&](std::int64_t property_id, const char* number, const char* purpose, std::int64_t price, int beds) {
        return s.insert("INSERT INTO re_units (business_id, property_id, unit_number, purpose, list_price_minor, currency, "
                        "bedrooms, bathrooms_halves, area_hundredths, furnishing, status, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, 2, 85000, 'Unfurnished', 'Available', ?, ?)",
                        {business, property_id, number ? data::Value(std::string(number)) : data::Value(nullptr),
                         std::string(purpose), price, currency, beds, now, now});
    };
    const std::int64_t building = property("Sunrise Apartments", "Apartment Building", true, "12 Harbour Road");
    const std::int64_t u101 = unit(building, "101", "Rent", 120000, 2);
    unit(building, "102", "Rent", 110000, 1);
    const std::int64_t u201 = unit(building, "201", "Rent", 150000, 3);
    const std::int64_t villa = property("Palm Villa", "Villa", false, "4 Orchard Lane");
    // A single-unit property still has one row in re_units, with a null unit_number, so the deal
    // below can point at the villa through a unit id.
    const std::int64_t villa_unit = unit(villa, nullptr, "Sale", 45000000, 4);

    const std::int64_t tenant = s.insert("INSERT INTO customers (business_id, name, phone, email, created_at, updated_at) "
                                         "VALUES (?, 'Omar Haddad', ?, 'omar.haddad@example.com', ?, ?)",
                                         {business, demo::demo_phone(business, 30), now, now});
    // The non-admin user with the lowest id becomes the agent. With no such user the optional
    // stays empty, and the lease, leads and deals go in without an agent.
    const auto agent_row = s.query_row("SELECT id FROM users WHERE business_id = ? AND role <> 'admin' ORDER BY id LIMIT 1",
                                       {business});
    const std::optional<std::int64_t> agent =
        agent_row ? std::optional(agent_row->get<std::int64_t>(0)) : std::nullopt;
    const Date t = today();
    // b is const, so a copy carries the business id into the context that insert_lease receives.
    AuthContext owner = b.owner;
    owner.business_id = business;
    LeaseInput lease;
    lease.unit_id = u101;
    lease.tenant_id = tenant;
    lease.agent_id = agent;
    lease.start_date = format_date({t.year, t.month, 1});
    // Twelve months on, less one day, so that the lease covers one year with both ends counted: 1
    // March gives 1 March a year later, then the last day of February, be it the 28th or the 29th.
    lease.end_date = format_date(add_days(add_months({t.year, t.month, 1}, 12), -1));
    lease.rent_minor = 120000;
    lease.currency = currency;
    lease.due_day = 5;
    lease.deposit_minor = 240000;
    insert_lease(s, owner, lease);

    seed_leads(s, b, agent);
    // A deal on the villa and one on a flat, in the first open stage.
    std::int64_t position = 0;
    for (const auto& [name, won, lost] : std::vector<std::tuple<const char*, int, int>>{
             {"New Inquiry", 0, 0}, {"Viewing", 0, 0}, {"Negotiation", 0, 0}, {"Won", 1, 0}, {"Lost", 0, 1}})
        s.insert("INSERT INTO re_deal_columns (business_id, name, position, is_won_stage, is_lost_stage) VALUES (?, ?, ?, ?, ?)",
                 {business, std::string(name), position++, won, lost});
    next_number(s, business, "deal_columns");
    // The stages were inserted just above, so there is a row to dereference; position 0 makes it
    // "New Inquiry".
    const std::int64_t first = s.query_row("SELECT id FROM re_deal_columns WHERE business_id = ? ORDER BY position LIMIT 1",
                                           {business})->get<std::int64_t>(0);
    std::int64_t order = 0;
    // Both deals sit on units without a lease from this seeder, and their values repeat the list
    // prices of those units.
    for (const auto& [unit_id, type, value] : std::vector<std::tuple<std::int64_t, const char*, std::int64_t>>{
             {villa_unit, "sale", 45000000}, {u201, "lease", 150000}})
        s.insert("INSERT INTO re_deals (business_id, reference_number, deal_type, unit_id, agent_id, value_minor, currency, "
                 "column_id, position, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Open', ?, ?)",
                 {business, next_reference(s, business, "deal", "RE-D-"), std::string(type), unit_id, value_or_null(agent),
                  value, currency, first, order++, now, now});
    // Unit and tenant are the pair of the lease above, so the request agrees with it.
    s.insert("INSERT INTO re_maintenance_requests (business_id, reference_number, unit_id, tenant_id, title, category, "
             "priority, status, created_at, updated_at) VALUES (?, ?, ?, ?, 'Leaking kitchen faucet', 'Plumbing', 'High', "
             "'Open', ?, ?)",
             {business, next_reference(s, business, "maintenance", "RE-M-"), u101, tenant, now, now});
}

}  // namespace

void register_demo() { demo::add_seeder(seed); }

}  // namespace talvora::industries::real_estate
