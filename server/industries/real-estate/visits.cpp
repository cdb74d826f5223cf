// Viewings of units and maintenance requests. A viewing is for a lead or a
// customer (one of them); it is completed or cancelled once, and one still
// scheduled a day after its date becomes "No-Show" (the viewings job). The
// job also reminds the assigned agent once, within the 30 minutes before a
// viewing with a time starts (times are the business's wall clock, read as
// UTC). A maintenance request goes "Open" → "In Progress" when assigned →
// "Resolved"; assign and resolve are refused once it is resolved or closed.
#include <chrono>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/notifications/notifications.hpp"
#include "industries/real-estate/handlers.hpp"

namespace talvora::industries::real_estate {

namespace {

// The aliases are the column names the JSON builders below read, so renaming one here means
// changing them too.
constexpr const char* kViewingSelect =
    "SELECT v.*, u.unit_number, p.title AS property_title, ld.name AS lead_name, c.name AS customer_name, "
    "a.name AS agent_name";
// The closing "WHERE 1 = 1" lets callers append conditions that start with AND. The left joins
// keep a viewing that has no unit, lead, customer or agent. Nothing here limits the rows to one
// business, so each caller must add that condition.
constexpr const char* kViewingFrom =
    "FROM re_viewings v LEFT JOIN re_units u ON u.id = v.unit_id LEFT JOIN re_properties p ON p.id = u.property_id "
    "LEFT JOIN re_leads ld ON ld.id = v.lead_id LEFT JOIN customers c ON c.id = v.customer_id "
    "LEFT JOIN users a ON a.id = v.agent_id WHERE 1 = 1";

Json unit_ref_json(const data::Row& row) {
    const auto title = row.get_opt<std::string>("property_title");
    // The title is empty when the row has no unit or the joins found no property. Returning null
    // at this point also means unit_id is read as a plain integer only when a unit was joined.
    if (!title) return nullptr;
    return {{"id", std::to_string(row.get<std::int64_t>("unit_id"))},
            {"unitNumber", app::text_or_null(row, "unit_number")},
            {"property", {{"title", *title}}}};
}

// The columns are passed in because viewings keep the person in agent_id and maintenance requests
// in assigned_to_id. If the id is set but the user row is gone, the id is still returned with an
// empty name.
Json staff_json(const data::Row& row, const std::string& id_column, const std::string& name_column) {
    const auto id = row.get_opt<std::int64_t>(id_column);
    if (!id) return nullptr;
    return {{"id", std::to_string(*id)}, {"fullName", row.get_opt<std::string>(name_column).value_or("")}};
}

// A viewing without a time gives an empty string, while missing notes or feedback go through
// text_or_null. Ids are sent as strings.
Json viewing_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"unit", unit_ref_json(row)},
            {"lead", named(row, "lead")},
            {"customer", named(row, "customer")},
            {"agent", staff_json(row, "agent_id", "agent_name")},
            {"scheduledDate", row.get<std::string>("scheduled_date")},
            {"scheduledTime", row.get_opt<std::string>("scheduled_time").value_or("")},
            {"durationMinutes", row.get<std::int64_t>("duration_minutes")},
            {"notes", app::text_or_null(row, "notes")},
            {"status", row.get<std::string>("status")},
            {"feedback", app::text_or_null(row, "feedback")}};
}

// This runs on the caller's session, so inside a transaction it sees the changes just made; the
// handlers use it for both the before and the after picture. An id from another business gets the
// same 404 as an unknown one.
Json viewing_by_id(data::Session& s, std::int64_t business_id, std::int64_t id) {
    const auto row = s.query_row(std::string(kViewingSelect) + " " + kViewingFrom + " AND v.id = ? AND v.business_id = ?",
                                 {id, business_id});
    if (!row) throw NotFound("Viewing not found");
    return viewing_json(*row);
}

// Missing and empty both count as no time. "09:30" passes, "9:30" fails on its length and "24:00"
// on the hour. The reminder job relies on this five-character form when it builds a timestamp from
// the stored text.
std::optional<std::string> optional_time(const Json& body, std::string_view field) {
    auto t = app::optional_text(body, field, {0, 5});
    if (!t || t->empty()) return std::nullopt;
    // The order matters: length and digits are tested first, so the indexing stays in range and
    // std::stoi only ever sees two digits, as it would throw on other text.
    const bool ok = t->size() == 5 && (*t)[2] == ':' && std::isdigit((*t)[0]) && std::isdigit((*t)[1]) &&
                    std::isdigit((*t)[3]) && std::isdigit((*t)[4]) && std::stoi(t->substr(0, 2)) < 24 &&
                    std::stoi(t->substr(3, 2)) < 60;
    if (!ok) throw BadRequest(std::string(field), std::string(field) + " must be a time (HH:MM)");
    return t;
}

constexpr const char* kMaintSelect =
    "SELECT m.*, u.unit_number, p.title AS property_title, c.name AS tenant_name, a.name AS assignee_name";
// The tenant is a row of customers and the assignee a row of users. As with viewings, the trailing
// condition is there to be extended, and callers must add the business themselves.
constexpr const char* kMaintFrom =
    "FROM re_maintenance_requests m LEFT JOIN re_units u ON u.id = m.unit_id LEFT JOIN re_properties p ON "
    "p.id = u.property_id LEFT JOIN customers c ON c.id = m.tenant_id LEFT JOIN users a ON a.id = m.assigned_to_id "
    "WHERE 1 = 1";

// At namespace scope the arrays behind these lists live as long as the program, so they can be
// used from any handler. A new value must be added here before a create request can use it.
const std::initializer_list<std::string_view> kCategories = {"Plumbing", "Electrical", "HVAC", "Appliance", "Structural", "Other"};
const std::initializer_list<std::string_view> kPriorities = {"Low", "Medium", "High", "Urgent"};

Json maintenance_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"referenceNumber", row.get<std::string>("reference_number")},
            {"unit", unit_ref_json(row)},
            {"tenant", named(row, "tenant")},
            {"title", row.get<std::string>("title")},
            {"description", app::text_or_null(row, "description")},
            {"category", row.get<std::string>("category")},
            {"priority", row.get<std::string>("priority")},
            {"assignedTo", staff_json(row, "assigned_to_id", "assignee_name")},
            {"status", row.get<std::string>("status")},
            {"resolutionNotes", app::text_or_null(row, "resolution_notes")},
            {"resolvedAt", app::text_or_null(row, "resolved_at")},
            {"createdAt", row.get<std::string>("created_at")}};
}

// The handlers below call this before their update, so an unknown id ends in 404 there and an
// update that changes no row can be put down to the status.
Json maintenance_by_id(data::Session& s, std::int64_t business_id, std::int64_t id) {
    const auto row = s.query_row(std::string(kMaintSelect) + " " + kMaintFrom + " AND m.id = ? AND m.business_id = ?",
                                 {id, business_id});
    if (!row) throw NotFound("Maintenance request not found");
    return maintenance_json(*row);
}

}  // namespace

Response list_viewings(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Filter f;
    f.add("v.business_id = ?", {business});
    if (auto st = text_param(request, "status")) f.add("v.status = ?", {*st});
    // Both date bounds are inclusive, so passing the same day twice lists that one day.
    if (auto from = date_param(request, "dateFrom")) f.add("v.scheduled_date >= ?", {*from});
    if (auto to = date_param(request, "dateTo")) f.add("v.scheduled_date <= ?", {*to});
    return services.db.with_session([&](data::Session& s) {
        // COALESCE gives viewings without a time an empty string, which sorts after the timed ones
        // of the same day in descending order. The id breaks ties, so that pages do not overlap
        // when date and time are equal.
        return list_of(request, s, kViewingSelect, kViewingFrom, f,
                       "v.scheduled_date DESC, COALESCE(v.scheduled_time, '') DESC, v.id DESC", viewing_json);
    });
}

// The plain fields are checked before the transaction opens; the ids are resolved inside it,
// together with the insert. A throw from any check rolls the whole step back, so no viewing is
// left without its lead update or audit entry.
Response create_viewing(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string date = require_date(body, "scheduledDate");
    const auto time = optional_time(body, "scheduledTime");
    // The length may be 5 to 1440 minutes, a full day at most, and is 30 when left out.
    const std::int64_t minutes = app::optional_int(body, "durationMinutes", 5, 24 * 60).value_or(30);
    const auto notes = app::optional_text(body, "notes", {0, 5000});
    const Json viewing = services.db.transaction([&](data::Session& s) {
        const auto unit = unit_ref(s, business, body, "unitId");
        const auto customer = customer_ref(s, business, body, "customerId");
        const auto agent = staff_ref(s, business, body, "agentId");
        std::optional<std::int64_t> lead;
        if (const auto id = app::optional_id(body, "leadId")) {
            // The query includes the business, so a lead of another business is reported as not
            // found, just like an unknown id.
            if (!s.query_row("SELECT id FROM re_leads WHERE id = ? AND business_id = ?", {*id, business}))
                throw BadRequest("leadId", "Lead not found");
            lead = id;
        }
        // Together the two checks demand exactly one of lead and customer. Unit and agent may both
        // be missing.
        if (!lead && !customer) throw BadRequest("leadId", "A viewing needs a lead or a customer");
        if (lead && customer) throw BadRequest("customerId", "Choose a lead or a customer, not both");
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO re_viewings (business_id, unit_id, lead_id, customer_id, agent_id, scheduled_date, "
            "scheduled_time, duration_minutes, notes, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "'Scheduled', ?, ?)",
            {business, value_or_null(unit), value_or_null(lead), value_or_null(customer), value_or_null(agent), date,
             value_or_null(time), minutes, value_or_null(notes), now, now});
        // Only the three early stages move forward. A lead in any other stage keeps it, so booking
        // another viewing does not set back someone further along.
        if (lead)
            s.execute("UPDATE re_leads SET stage = 'Viewing Scheduled', updated_at = ? WHERE id = ? AND stage IN ('New', "
                      "'Contacted', 'Qualified')",
                      {now, *lead});
        // The row is read back rather than built from the input, so the answer and the audit entry
        // carry the joined names and the stored defaults.
        Json after = viewing_by_id(s, business, id);
        data::record_audit(s, &ctx, "create", "re_viewing", id, Json::object(), after, "Viewing scheduled for " + date);
        return after;
    });
    return app::ok(viewing, "Viewing scheduled", 201);
}

// The viewing is read first, which gives 404 for an unknown id and the earlier state for the audit
// entry. The update then decides whether the change is still allowed.
Response complete_viewing(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const std::string status = app::require_choice(body, "status", {"Completed", "Cancelled"});
    const auto feedback = app::optional_text(body, "feedback", {0, 5000});
    const Json viewing = services.db.transaction([&](data::Session& s) {
        const Json before = viewing_by_id(s, business, id);
        const std::string now = data::now_timestamp();
        // The status condition sits in the update itself, so of two simultaneous requests only one
        // changes the row and the other gets zero rows and a conflict. COALESCE keeps feedback
        // already stored when none is sent.
        if (s.execute("UPDATE re_viewings SET status = ?, feedback = COALESCE(?, feedback), updated_at = ? WHERE id = ? "
                      "AND business_id = ? AND status = 'Scheduled'",
                      {status, value_or_null(feedback), now, id, business}) == 0)
            throw Conflict("This viewing is already " + before["status"].get<std::string>());
        Json after = viewing_by_id(s, business, id);
        data::record_audit(s, &ctx, "update", "re_viewing", id, before, after, "Viewing marked " + status);
        return after;
    });
    return app::ok(viewing, "Viewing updated");
}

// Each run first closes old viewings and then looks for reminders, so what has just become
// "No-Show" is no longer selected. Reminders go only to viewings with an agent and a time that
// have not been claimed yet.
void run_viewing_reminders(data::Database& db) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::string stamp = data::format_timestamp(now);
    const std::string day = format_date(today());
    // The comparison is strictly before yesterday: on the 10th, a viewing of the 8th becomes
    // "No-Show" while one of the 9th stays scheduled until the next day.
    db.execute("UPDATE re_viewings SET status = 'No-Show', updated_at = ? WHERE status = 'Scheduled' AND scheduled_date < ?",
               {stamp, format_date(add_days(today(), -1))});
    // Tomorrow is included because the half hour can cross midnight: at 23:45, a viewing at 00:10
    // is only 25 minutes away.
    const auto rows = db.query(
        "SELECT v.id, v.agent_id, v.scheduled_date, v.scheduled_time, p.title FROM re_viewings v LEFT JOIN re_units u ON "
        "u.id = v.unit_id LEFT JOIN re_properties p ON p.id = u.property_id WHERE v.status = 'Scheduled' AND "
        "v.agent_id IS NOT NULL AND v.reminded_at IS NULL AND v.scheduled_time IS NOT NULL AND v.scheduled_date IN (?, ?)",
        {day, format_date(add_days(today(), 1))});
    for (const auto& row : rows) {
        // Date and time are joined to a full timestamp, such as 2024-05-01T09:30:00.000Z, so they
        // can be compared with the clock.
        const auto at = data::parse_timestamp(row.get<std::string>("scheduled_date") + "T" +
                                              row.get<std::string>("scheduled_time") + ":00.000Z");
        // Rows that do not parse, have already started or are more than 30 minutes away are passed
        // over. At 09:00 sharp, a viewing at 09:30 is reminded, while one at 09:31 waits for a
        // later run.
        if (!at || *at < now || *at - now > minutes(30)) continue;
        const std::int64_t id = row.get<std::int64_t>("id");
        const std::int64_t agent = row.get<std::int64_t>("agent_id");
        // Claimed first, so two instances remind once.
        if (db.execute("UPDATE re_viewings SET reminded_at = ? WHERE id = ? AND reminded_at IS NULL", {stamp, id}) != 1)
            continue;
        const auto title = row.get_opt<std::string>("title");
        // One failed notice must not stop the others, so the error is logged and the loop goes on.
        // The claim stays in place, which means that viewing is not tried again.
        try {
            notifications::notify(db, agent,
                                  {"Viewing at " + row.get<std::string>("scheduled_time"),
                                   "Viewing" + (title ? " of " + *title : std::string()) + " starts at " +
                                       row.get<std::string>("scheduled_time"),
                                   "general"});
        } catch (const std::exception& e) {
            spdlog::warn("viewing reminder {} not sent: {}", id, e.what());
        }
    }
}

Response list_maintenance(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Filter f;
    f.add("m.business_id = ?", {business});
    if (auto st = text_param(request, "status")) f.add("m.status = ?", {*st});
    if (auto pr = text_param(request, "priority")) f.add("m.priority = ?", {*pr});
    // The search also covers the tenant's name and the property's title, which works because the
    // list query joins both tables.
    f.search({"m.title", "m.reference_number", "c.name", "p.title"}, text_param(request, "search"));
    return services.db.with_session([&](data::Session& s) {
        return list_of(request, s, kMaintSelect, kMaintFrom, f, "m.id DESC", maintenance_json);
    });
}

// Unit, tenant and assignee are all optional here; only the title is required. Category falls back
// to "Other" and priority to "Medium".
Response create_maintenance(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string title = app::require_text(body, "title", {1, 200});
    const auto description = app::optional_text(body, "description", {0, 5000});
    const std::string category = app::optional_choice(body, "category", kCategories).value_or("Other");
    const std::string priority = app::optional_choice(body, "priority", kPriorities).value_or("Medium");
    const Json out = services.db.transaction([&](data::Session& s) {
        const auto unit = unit_ref(s, business, body, "unitId");
        const auto tenant = customer_ref(s, business, body, "tenantId");
        const auto assignee = staff_ref(s, business, body, "assignedToId");
        // The number is drawn after the ids are resolved, so a request refused over one of them
        // never gets this far. It uses the same session as the insert.
        const std::string ref = next_reference(s, business, "maintenance", "RE-M-");
        const std::string now = data::now_timestamp();
        // A request logged with an assignee starts as "In Progress", the same state a later
        // assignment would give it; without one it starts as "Open".
        const std::int64_t id = s.insert(
            "INSERT INTO re_maintenance_requests (business_id, reference_number, unit_id, tenant_id, title, description, "
            "category, priority, assigned_to_id, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, ref, value_or_null(unit), value_or_null(tenant), title, value_or_null(description), category,
             priority, value_or_null(assignee), std::string(assignee ? "In Progress" : "Open"), now, now});
        Json after = maintenance_by_id(s, business, id);
        data::record_audit(s, &ctx, "create", "re_maintenance_request", id, Json::object(), after, "Request " + ref + " logged");
        return after;
    });
    return app::ok(out, "Request logged", 201);
}

Response assign_maintenance(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Json out = services.db.transaction([&](data::Session& s) {
        const auto assignee = staff_ref(s, business, body, "assignedToId");
        // Creating a request may leave the assignee out, but here it is the whole point of the
        // call, so an empty result is refused.
        if (!assignee) throw BadRequest("assignedToId", "assignedToId is required");
        const Json before = maintenance_by_id(s, business, id);
        // "In Progress" is allowed as a starting state, so a request can be handed from one person
        // to another. Testing the status in the update keeps a request resolved in the meantime
        // from being reopened.
        if (s.execute("UPDATE re_maintenance_requests SET assigned_to_id = ?, status = 'In Progress', updated_at = ? "
                      "WHERE id = ? AND business_id = ? AND status IN ('Open', 'In Progress')",
                      {*assignee, data::now_timestamp(), id, business}) == 0)
            throw Conflict("This request is already " + before["status"].get<std::string>());
        Json after = maintenance_by_id(s, business, id);
        data::record_audit(s, &ctx, "update", "re_maintenance_request", id, before, after,
                           "Request " + after["referenceNumber"].get<std::string>() + " assigned");
        return after;
    });
    return app::ok(out, "Assigned");
}

// An open request can be resolved directly, without ever being assigned. Resolving works once: a
// second call finds no row in a matching state and ends in a conflict.
Response resolve_maintenance(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const auto notes = app::optional_text(app::object_body(request), "resolutionNotes", {0, 5000});
    const Json out = services.db.transaction([&](data::Session& s) {
        const Json before = maintenance_by_id(s, business, id);
        // One timestamp serves both resolved_at and updated_at, so the two columns agree exactly.
        const std::string now = data::now_timestamp();
        // The notes are written as sent, so leaving them out stores null; there is no COALESCE
        // here as there is for viewing feedback.
        if (s.execute("UPDATE re_maintenance_requests SET status = 'Resolved', resolution_notes = ?, resolved_at = ?, "
                      "updated_at = ? WHERE id = ? AND business_id = ? AND status IN ('Open', 'In Progress')",
                      {value_or_null(notes), now, now, id, business}) == 0)
            throw Conflict("This request is already " + before["status"].get<std::string>());
        Json after = maintenance_by_id(s, business, id);
        // The audit entry is written inside the transaction, so it is kept or rolled back together
        // with the status change it describes.
        data::record_audit(s, &ctx, "update", "re_maintenance_request", id, before, after,
                           "Request " + after["referenceNumber"].get<std::string>() + " resolved");
        return after;
    });
    return app::ok(out, "Marked resolved");
}

}  // namespace talvora::industries::real_estate
