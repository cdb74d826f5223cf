// Leads: prospects with a stage, imported in bulk, e-mailed through the
// mail outbox, and converted into customers. An import writes all its rows
// in one transaction or none; a row whose e-mail or phone matches a lead the
// business already has (or an earlier row of the same file) is skipped and
// counted. The leads dashboard counts e-mails of the last 7 days and lists
// the open leads not contacted for 3 days or more as follow-ups.
#include <chrono>
#include <set>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/update.hpp"
#include "industries/real-estate/handlers.hpp"

namespace talvora::industries::real_estate {

namespace {

// Checked before the first row is parsed, which bounds both the parsing and the length of the
// transaction.
constexpr std::size_t kMaxImportRows = 5000;
// An exact span of 72 hours, not three calendar days: a lead contacted at noon falls due after
// noon on the third day.
constexpr auto kFollowUpAfter = std::chrono::hours(24 * 3);

// The join brings in a second name column, hence the alias agent_name that lead_json reads.
constexpr const char* kSelect = "SELECT l.*, a.name AS agent_name";
// The left join keeps leads without an agent. "WHERE 1 = 1" lets callers append conditions that
// begin with AND, as lead_by_id does.
constexpr const char* kFrom = "FROM re_leads l LEFT JOIN users a ON a.id = l.assigned_agent_id WHERE 1 = 1";

// Create and update accept just these spellings, while an import matches them without regard to
// case. "Other" must stay in the list, because imports fall back to it.
const std::initializer_list<std::string_view> kSources = {"Walk-in", "Website",      "Referral", "Phone",
                                                          "Social Media", "Portal", "Other"};
// "Converted" is listed although create and update refuse it: it passes the choice check and then
// gets a message that points to the convert action. The SQL of the dashboard, of email_lead and of
// convert_lead spells stage names out again, so a renamed stage must be changed there as well.
const std::initializer_list<std::string_view> kStages = {"New",         "Contacted", "Qualified", "Viewing Scheduled",
                                                         "Negotiating", "Converted", "Lost"};

// Needs a row read with kSelect, since agent_name is not a column of re_leads. Ids go out as
// strings, and a missing agent or customer as null. An agent id whose user has no name in the join
// gives an empty fullName.
Json lead_json(const data::Row& row) {
    const auto agent = row.get_opt<std::int64_t>("assigned_agent_id");
    const auto customer = row.get_opt<std::int64_t>("customer_id");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"referenceNumber", row.get<std::string>("reference_number")},
            {"name", row.get<std::string>("name")},
            {"phone", app::text_or_null(row, "phone")},
            {"email", app::text_or_null(row, "email")},
            {"source", row.get<std::string>("source")},
            {"interestType", app::text_or_null(row, "interest_type")},
            {"budgetMin", amount_or_null(row, "budget_min_minor")},
            {"budgetMax", amount_or_null(row, "budget_max_minor")},
            {"assignedAgent", agent ? Json{{"id", std::to_string(*agent)}, {"fullName", row.get_opt<std::string>("agent_name").value_or("")}}
                                    : Json(nullptr)},
            {"notes", app::text_or_null(row, "notes")},
            {"stage", row.get<std::string>("stage")},
            {"customerId", customer ? Json(std::to_string(*customer)) : Json(nullptr)},
            {"lastContactedAt", app::text_or_null(row, "last_contacted_at")},
            {"createdAt", row.get<std::string>("created_at")}};
}

// A lead of another business gives the same NotFound as an id that does not exist. Writers call it
// in their own transaction, before and after the change, to get the two states for the audit
// record.
Json lead_by_id(data::Session& s, std::int64_t business_id, std::int64_t id) {
    const auto row = s.query_row(std::string(kSelect) + " " + kFrom + " AND l.id = ? AND l.business_id = ?", {id, business_id});
    if (!row) throw NotFound("Lead not found");
    return lead_json(*row);
}

// An empty string counts as no phone, so an update that sends "" stores NULL and clears the
// column.
std::optional<std::string> optional_phone(const Json& body, std::string_view field) {
    auto phone = app::optional_text(body, field, {0, 30});
    if (phone && phone->empty()) phone.reset();
    if (phone && !app::is_phone(*phone)) throw BadRequest(std::string(field), std::string(field) + " is not a valid phone number");
    return phone;
}

// Treats an empty string as optional_phone does, and lower-cases the address. The import relies on
// that: its set of seen addresses compares exact text, and its query compares lower(email) with
// the value as given here.
std::optional<std::string> optional_email(const Json& body, std::string_view field) {
    auto email = app::optional_text(body, field, {0, 255});
    if (email && email->empty()) email.reset();
    if (email) {
        if (!app::is_email(*email)) throw BadRequest(std::string(field), std::string(field) + " is not a valid e-mail address");
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char can hold for bytes above 127.
        for (auto& c : *email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return email;
}

}  // namespace

// Starts from the business condition and adds one condition for each parameter present, so a
// request without parameters lists the leads of the whole business, newest id first.
Response list_leads(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Filter f;
    f.add("l.business_id = ?", {business});
    if (auto st = text_param(request, "stage")) f.add("l.stage = ?", {*st});
    if (auto agent = text_param(request, "assignedAgentId")) {
        // id_of reads a JSON value, so the text of the query parameter is wrapped in an object to
        // go through the same id check as a body field.
        Json probe{{"id", *agent}};
        f.add("l.assigned_agent_id = ?", {app::id_of(probe["id"], "assignedAgentId")});
    }
    f.search({"l.name", "l.reference_number", "l.phone", "l.email"}, text_param(request, "search"));
    return services.db.with_session(
        [&](data::Session& s) { return list_of(request, s, kSelect, kFrom, f, "l.id DESC", lead_json); });
}

// Everything that can be judged from the body alone is checked before the transaction opens; the
// agent needs the database and is checked inside. Reference number, lead and audit record are
// written in one transaction.
Response create_lead(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string name = app::require_text(body, "name", {1, 200});
    const auto phone = optional_phone(body, "phone");
    const auto email = optional_email(body, "email");
    const std::string source = app::optional_choice(body, "source", kSources).value_or("Walk-in");
    const auto interest = app::optional_choice(body, "interestType", {"buy", "rent"});
    // Limits and results are in minor units: the upper limit is 10^14, which is 10^12 whole units
    // in a currency with two decimals.
    const auto budget_min = money::optional_minor(body, "budgetMin", 0, 1'000'000'000'000'00);
    const auto budget_max = money::optional_minor(body, "budgetMax", 0, 1'000'000'000'000'00);
    // Compared when both ends are given; a range open at one end is accepted, and so are equal
    // ends.
    if (budget_min && budget_max && *budget_min > *budget_max)
        throw BadRequest("budgetMax", "budgetMax must not be below budgetMin");
    const auto notes = app::optional_text(body, "notes", {0, 5000});
    const std::string stage = app::optional_choice(body, "stage", kStages).value_or("New");
    if (stage == "Converted") throw BadRequest("stage", "A lead is converted with the convert action");
    const Json lead = services.db.transaction([&](data::Session& s) {
        const auto agent = staff_ref(s, business, body, "assignedAgentId");
        const std::string ref = next_reference(s, business, "lead", "RE-LD-");
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO re_leads (business_id, reference_number, name, phone, email, source, interest_type, "
            "budget_min_minor, budget_max_minor, assigned_agent_id, notes, stage, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, ref, name, value_or_null(phone), value_or_null(email), source, value_or_null(interest),
             value_or_null(budget_min), value_or_null(budget_max), value_or_null(agent), value_or_null(notes), stage,
             now, now});
        // Read back rather than built from the inputs, because the answer also holds the agent's
        // name from the join and the columns not set here.
        Json after = lead_by_id(s, business, id);
        data::record_audit(s, &ctx, "create", "re_lead", id, Json::object(), after, "Lead " + ref + " created");
        return after;
    });
    return app::ok(lead, "Lead created", 201);
}

// A partial update: fields of the body are collected as column changes in sets, and a field left
// out keeps its stored value. The checks that depend on the stored lead, its stage and the merged
// budget, run in the transaction under the row lock.
Response update_lead(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    data::Columns sets;
    // The contains test tells a field that is absent, and stays as it is, from one sent empty,
    // which optional_phone and optional_email turn into NULL.
    if (body.contains("name")) sets.emplace_back("name", app::require_text(body, "name", {1, 200}));
    if (body.contains("phone")) sets.emplace_back("phone", value_or_null(optional_phone(body, "phone")));
    if (body.contains("email")) sets.emplace_back("email", value_or_null(optional_email(body, "email")));
    // No contains test here, as a source can be replaced but not cleared.
    if (auto v = app::optional_choice(body, "source", kSources)) sets.emplace_back("source", *v);
    // Null and "" both clear the interest type; any other value must be "buy" or "rent".
    if (body.contains("interestType"))
        sets.emplace_back("interest_type", body["interestType"].is_null() || body["interestType"] == ""
                                               ? data::Value(nullptr)
                                               : data::Value(app::require_choice(body, "interestType", {"buy", "rent"})));
    if (body.contains("budgetMin")) sets.emplace_back("budget_min_minor", value_or_null(money::optional_minor(body, "budgetMin", 0, 1'000'000'000'000'00)));
    if (body.contains("budgetMax")) sets.emplace_back("budget_max_minor", value_or_null(money::optional_minor(body, "budgetMax", 0, 1'000'000'000'000'00)));
    // Two levels of optional: the outer one says whether the notes change at all, the inner one
    // whether they become text or NULL.
    if (auto v = app::clearable_text(body, "notes", 5000)) sets.emplace_back("notes", value_or_null(*v));
    const auto stage = app::optional_choice(body, "stage", kStages);
    if (stage == "Converted") throw BadRequest("stage", "A lead is converted with the convert action");
    if (stage) sets.emplace_back("stage", *stage);
    const Json lead = services.db.transaction([&](data::Session& s) {
        // The lock comes before the first read, so a conversion running at the same time cannot
        // slip in between the stage check and the update.
        if (!data::lock_record(s, "re_leads", id, business)) throw NotFound("Lead not found");
        const Json before = lead_by_id(s, business, id);
        // Any stage in the body is refused once the lead is converted, but its other fields can
        // still be edited.
        if (stage && before["stage"] == "Converted") throw Conflict("A converted lead keeps its stage");
        if (body.contains("assignedAgentId"))
            sets.emplace_back("assigned_agent_id", value_or_null(staff_ref(s, business, body, "assignedAgentId")));
        // With nothing to set the update is skipped, while the audit record below is still
        // written.
        if (!sets.empty()) data::update_record(s, "re_leads", id, business, sets);
        Json after = lead_by_id(s, business, id);
        // The range is checked on the merged row, because the body may hold one end only. With a
        // stored minimum of 500 and a body that sets just a maximum of 300, the two meet here for
        // the first time; the throw leaves the transaction, so the update does not stay.
        const auto& min = after["budgetMin"];
        const auto& max = after["budgetMax"];
        if (min.is_number() && max.is_number() && min.get<double>() > max.get<double>())
            throw BadRequest("budgetMax", "budgetMax must not be below budgetMin");
        data::record_audit(s, &ctx, "update", "re_lead", id, before, after,
                           "Lead " + after["referenceNumber"].get<std::string>() + " updated");
        return after;
    });
    return app::ok(lead, "Lead updated");
}

// Finds or creates the customer, then links it and sets the stage in one transaction. This is the
// one handler here that sets "Converted", as create and update refuse that stage.
Response convert_lead(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json out = services.db.transaction([&](data::Session& s) {
        // Of two conversions at the same time the second waits here, then reads "Converted" and
        // ends in a Conflict instead of making a second customer.
        if (!data::lock_record(s, "re_leads", id, business)) throw NotFound("Lead not found");
        const Json before = lead_by_id(s, business, id);
        if (before["stage"] == "Converted") throw Conflict("This lead is already converted");
        const std::string name = before["name"].get<std::string>();
        const std::optional<std::string> phone =
            before["phone"].is_string() ? std::optional(before["phone"].get<std::string>()) : std::nullopt;
        const std::optional<std::string> email =
            before["email"].is_string() ? std::optional(before["email"].get<std::string>()) : std::nullopt;
        std::optional<std::int64_t> customer;
        // A customer with the same phone is the same person (phones are unique in a business).
        if (phone)
            if (auto row = s.query_row("SELECT id FROM customers WHERE business_id = ? AND phone = ?", {business, *phone}))
                customer = row->get<std::int64_t>(0);
        // Reached without a customer when the lead has no phone or nobody in the business has that
        // phone; a matching e-mail is not looked for. A customer found by phone is linked as it
        // is, with its own name and e-mail.
        if (!customer) {
            const std::string now = data::now_timestamp();
            // joined_date takes the first ten characters of the timestamp, its date part. A
            // context without a branch is stored as NULL.
            customer = s.insert("INSERT INTO customers (business_id, branch_id, name, phone, email, joined_date, "
                                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                {business, ctx.branch_id ? data::Value(ctx.branch_id) : data::Value(nullptr), name,
                                 value_or_null(phone), value_or_null(email), now.substr(0, 10), now, now});
            data::record_audit(s, &ctx, "create", "customer", *customer, Json::object(), {{"name", name}},
                               "Customer " + name + " created from lead " + before["referenceNumber"].get<std::string>());
        }
        s.execute("UPDATE re_leads SET stage = 'Converted', customer_id = ?, updated_at = ? WHERE id = ?",
                  {*customer, data::now_timestamp(), id});
        Json after = lead_by_id(s, business, id);
        data::record_audit(s, &ctx, "update", "re_lead", id, before, after,
                           "Lead " + after["referenceNumber"].get<std::string>() + " converted");
        // Read again because a customer matched by phone may have another name or e-mail than the
        // lead.
        const auto c = s.query_row("SELECT id, name, phone, email FROM customers WHERE id = ?", {*customer});
        return Json{{"lead", after},
                    {"customer", {{"id", std::to_string(*customer)}, {"name", c->get<std::string>("name")},
                                  {"phone", app::text_or_null(*c, "phone")}, {"email", app::text_or_null(*c, "email")}}}};
    });
    return app::ok(out, "Lead converted");
}

// The sender comes from the mail configuration of the server, so it is the same for every
// business.
Response lead_mail_sender(Request& request, Services& services) {
    app::business_of(*request.auth);
    return app::ok({{"from", services.mail.config().from}});
}

// Checks subject, text and copies first, then logs the e-mail, updates the lead and sends, all
// within one transaction. Each copy goes out as a message of its own, whether it came from cc or
// bcc.
Response email_lead(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const std::string subject = app::require_text(body, "subject", {1, 200});
    const std::string text = app::require_text(body, "body", {1, 20000});
    std::vector<std::string> copies;
    for (const char* field : {"cc", "bcc"}) {
        const auto list = app::optional_text(body, field, {0, 1000});
        if (!list) continue;
        std::size_t at = 0;
        // Splits at commas and trims blanks. For text shaped like "x, y", of length 4, the first
        // piece ends at 1 and the next starts at 2; no further comma sets the end to 4, then at
        // becomes 5 and the loop stops. Empty pieces, as after a trailing comma, are skipped.
        while (at <= list->size()) {
            std::size_t comma = list->find(',', at);
            if (comma == std::string::npos) comma = list->size();
            std::string one = list->substr(at, comma - at);
            one.erase(0, one.find_first_not_of(" \t"));
            one.erase(one.find_last_not_of(" \t") + 1);
            if (!one.empty()) {
                if (!app::is_email(one)) throw BadRequest(std::string(field), "\"" + one + "\" is not a valid e-mail address");
                copies.push_back(one);
            }
            at = comma + 1;
        }
    }
    // The limit covers cc and bcc together and does not count the lead's own address.
    if (copies.size() > 20) throw BadRequest("cc", "At most 20 copies");
    services.db.transaction([&](data::Session& s) {
        if (!data::lock_record(s, "re_leads", id, business)) throw NotFound("Lead not found");
        const Json lead = lead_by_id(s, business, id);
        if (!lead["email"].is_string()) throw BadRequest("email", "This lead has no e-mail address");
        const std::string now = data::now_timestamp();
        // One row per e-mail to the lead, however many copies go out; the dashboard takes its
        // weekly count and reply rate from this table.
        s.insert("INSERT INTO re_lead_emails (business_id, lead_id, subject, sent_by, sent_at) VALUES (?, ?, ?, ?, ?)",
                 {business, id, subject, ctx.user_id, now});
        // Only a "New" lead moves to "Contacted", so an e-mail does not set a later stage back.
        // The new last_contacted_at also takes the lead off the follow-ups for the next 72 hours.
        s.execute("UPDATE re_leads SET last_contacted_at = ?, stage = CASE WHEN stage = 'New' THEN 'Contacted' ELSE "
                  "stage END, updated_at = ? WHERE id = ?",
                  {now, now, id});
        // Sending comes last, and its failures are rethrown as API errors. As they leave the
        // transaction, the log row and the contact time do not stay for an e-mail that failed.
        try {
            services.mail.send(lead["email"].get<std::string>(), subject, text);
            for (const auto& copy : copies) services.mail.send(copy, subject, text);
        } catch (const std::invalid_argument&) {
            throw BadRequest("subject", "The subject or an address holds a line break");
        } catch (const data::MailError&) {
            throw ApiError(503, "The e-mail could not be sent; try again later");
        }
    });
    return app::ok(nullptr, "Email sent");
}

// Works in two passes: all rows are parsed and checked first, so one bad row ends the import
// before the database is touched; then the transaction skips duplicates and inserts the rest.
Response import_leads(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    if (!body.contains("rows") || !body["rows"].is_array()) throw BadRequest("rows", "rows must be a list");
    const Json& rows = body["rows"];
    if (rows.empty()) throw BadRequest("rows", "There are no rows to import");
    if (rows.size() > kMaxImportRows)
        throw BadRequest("rows", "At most " + std::to_string(kMaxImportRows) + " rows in one import");
    struct Row {
        std::string name;
        std::optional<std::string> phone, email, source, notes;
    };
    std::vector<Row> parsed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string at = "rows[" + std::to_string(i) + "].";
        // Index plus 2 is the line in a file whose first line holds the headings: rows[0] is
        // reported as row 2.
        if (!rows[i].is_object()) throw BadRequest("rows", "Row " + std::to_string(i + 2) + " is not a record");
        const Json& r = rows[i];
        auto field = [&](const char* key) { return at + key; };
        Row row;
        // The helpers know just the field name, so their error is caught and rethrown with its
        // place: a bad email in rows[0] becomes the field "rows[0].email" and a message starting
        // "Row 2: ".
        try {
            row.name = app::require_text(r, "name", {1, 200});
            row.phone = optional_phone(r, "phone");
            row.email = optional_email(r, "email");
            row.notes = app::optional_text(r, "notes", {0, 5000});
            // An unknown source from a file becomes "Other" rather than failing the import.
            if (auto src = app::optional_text(r, "source", {0, 100}); src && !src->empty()) {
                // Set first and replaced on a match, so "website" is stored as "Website" and an
                // unlisted word as "Other". A row without a source stays empty here and gets
                // "Other" at the insert.
                row.source = "Other";
                for (auto known : kSources)
                    if (lower(*src) == lower(std::string(known))) row.source = std::string(known);
            }
        } catch (const BadRequest& e) {
            throw BadRequest(field(e.field().c_str()), "Row " + std::to_string(i + 2) + ": " + e.what());
        }
        parsed.push_back(std::move(row));
    }
    std::int64_t imported = 0, skipped = 0;
    services.db.transaction([&](data::Session& s) {
        // Imports of one business queue here, so two at once skip each other's rows.
        lock_counter(s, business, "lead");
        // Holds the e-mails and phones met so far in this import; the prefixes "e:" and "p:" keep
        // the two kinds apart in one set.
        std::set<std::string> seen;
        const std::string now = data::now_timestamp();
        for (const Row& row : parsed) {
            bool duplicate = false;
            // The set is asked first, and the query runs just for an address new to this import.
            // The row's address is already in lower case, which is why only the stored one goes
            // through lower().
            if (row.email) duplicate = !seen.insert("e:" + *row.email).second ||
                                       s.query_row("SELECT 1 FROM re_leads WHERE business_id = ? AND lower(email) = ?",
                                                   {business, *row.email}).has_value();
            // The phone is looked at when the e-mail has not settled the matter, and is compared
            // as text. A row with neither e-mail nor phone cannot be a duplicate and is imported.
            if (!duplicate && row.phone)
                duplicate = !seen.insert("p:" + *row.phone).second ||
                            s.query_row("SELECT 1 FROM re_leads WHERE business_id = ? AND phone = ?", {business, *row.phone})
                                .has_value();
            if (duplicate) {
                ++skipped;
                continue;
            }
            // Drawn after the duplicate check, so that skipped rows use up no reference numbers.
            const std::string ref = next_reference(s, business, "lead", "RE-LD-");
            s.insert("INSERT INTO re_leads (business_id, reference_number, name, phone, email, source, notes, stage, "
                     "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'New', ?, ?)",
                     {business, ref, row.name, value_or_null(row.phone), value_or_null(row.email),
                      row.source.value_or("Other"), value_or_null(row.notes), now, now});
            ++imported;
        }
        // One audit record stands for the whole import, with id 0 because it belongs to no single
        // lead.
        data::record_audit(s, &ctx, "create", "re_lead_import", 0, Json::object(),
                           {{"imported", imported}, {"skipped", skipped}},
                           std::to_string(imported) + " leads imported");
    });
    Json answer{{"imported", imported}, {"skipped", skipped}, {"message", "Leads imported"}};
    return Response::json(answer);
}

Response leads_dashboard(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    // Read once, so that both limits below are measured from the same moment.
    const auto now = std::chrono::system_clock::now();
    const std::string week_ago = data::format_timestamp(now - std::chrono::hours(24 * 7));
    const std::string stale = data::format_timestamp(now - kFollowUpAfter);
    return services.db.with_session([&](data::Session& s) {
        // COUNT without GROUP BY gives one row even for an empty table, so the result is
        // dereferenced without a check.
        auto count = [&](const std::string& sql, std::vector<data::Value> params) {
            return s.query_row(sql, params)->get<std::int64_t>(0);
        };
        const std::int64_t total = count("SELECT COUNT(*) FROM re_leads WHERE business_id = ?", {business});
        const std::int64_t sent =
            count("SELECT COUNT(*) FROM re_lead_emails WHERE business_id = ? AND sent_at >= ?", {business, week_ago});
        // Share of e-mailed leads that moved on past "Contacted".
        const std::int64_t emailed = count(
            "SELECT COUNT(DISTINCT lead_id) FROM re_lead_emails WHERE business_id = ?", {business});
        const std::int64_t answered = count(
            "SELECT COUNT(*) FROM re_leads WHERE business_id = ? AND stage IN ('Qualified', 'Viewing Scheduled', "
            "'Negotiating', 'Converted') AND id IN (SELECT lead_id FROM re_lead_emails WHERE business_id = ?)",
            {business, business});
        // Shared by the count and the list so that both mean the same leads. The IS NULL test is
        // needed because a comparison with NULL is not true in SQL, and leads not yet contacted
        // would drop out.
        const std::string open = "business_id = ? AND stage NOT IN ('Converted', 'Lost') AND "
                                 "(last_contacted_at IS NULL OR last_contacted_at < ?)";
        const std::int64_t due = count("SELECT COUNT(*) FROM re_leads WHERE " + open, {business, stale});
        Json urgent = Json::array();
        // "IS NOT NULL" sorts as 0 before 1, so leads not yet contacted come first, then those
        // waiting longest. The list stops at 10, while followUpsDue counts them all.
        for (const auto& row : s.query("SELECT id, name, email, phone, last_contacted_at FROM re_leads WHERE " + open +
                                           " ORDER BY last_contacted_at IS NOT NULL, last_contacted_at, id LIMIT 10",
                                       {business, stale}))
            urgent.push_back({{"id", std::to_string(row.get<std::int64_t>("id"))},
                              {"name", row.get<std::string>("name")},
                              {"email", app::text_or_null(row, "email")},
                              {"phone", app::text_or_null(row, "phone")},
                              {"lastContactedAt", app::text_or_null(row, "last_contacted_at")}});
        // replyRate is a whole percentage; adding half the divisor rounds it to the nearest: 2 of
        // 3 gives (200 + 1) / 3 = 67. With no lead e-mailed it is 0, which avoids a division by
        // zero.
        return app::ok({{"totalLeads", total},
                        {"emailsSentWeek", sent},
                        {"replyRate", emailed == 0 ? 0 : (answered * 100 + emailed / 2) / emailed},
                        {"followUpsDue", due},
                        {"urgent", urgent}});
    });
}

}  // namespace talvora::industries::real_estate
