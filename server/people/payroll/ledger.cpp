// Salary advances, fines and the payslip template. An advance is recovered
// by payroll (whole on the next slip, or a fixed instalment per slip) until
// nothing is pending; its amount and mode are fixed once given. A fine
// deducted from salary waits as "Pending" until a slip applies it, after
// which it can no longer be changed or deleted; a fine collected by hand is
// only recorded.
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
#include "people/attendance/calendar.hpp"
#include "people/attendance/context.hpp"
#include "people/payroll/handlers.hpp"

namespace talvora::people::payroll {

namespace {

// Cuts the text to its first ten characters before parsing, so a full timestamp is accepted too:
// "2024-03-05T09:30:00Z" is kept as "2024-03-05". The result stays text because the slip code
// compares these dates with a period's end written in the same form.
std::string require_day(const Json& body, const char* field) {
    const std::string text = app::require_text(body, field, {10, 40}).substr(0, 10);
    if (!parse_date(text)) throw BadRequest(field, std::string(field) + " must be a date as YYYY-MM-DD");
    return text;
}

// Turns the body's employeeId into a member of this business. An absent id reaches id_of as JSON
// null, and an admin gets the same "not found" as a stranger, since payroll pays staff and not
// admins. Both create handlers call it inside their transaction, so a refusal there leaves no row
// behind.
attendance::Member staff_of(data::Session& s, std::int64_t business, const Json& body) {
    const std::int64_t user = app::id_of(body.value("employeeId", Json()), "employeeId");
    auto m = attendance::find_member(s, business, user);
    if (!m || m->role == "admin") throw NotFound("Employee not found");
    return *m;
}

// Returns the SQL to append and pushes its value onto `params` in the same call, so the
// placeholder and its value cannot get out of step. Call it while `params` holds just the business
// id: the select's own placeholder comes first. An absent or empty employeeId adds nothing and
// lists everybody. The alias x is the one both selects give their main table.
std::string employee_filter(const Request& request, std::vector<data::Value>& params) {
    auto e = request.query_param("employeeId");
    if (!e || e->empty()) return {};
    params.emplace_back(app::id_of(Json(*e), "employeeId"));
    return " AND x.user_id = ?";
}

// Advances.

constexpr std::string_view kAdvanceSelect =
    "SELECT x.*, u.name FROM salary_advances x JOIN users u ON u.id = x.user_id WHERE x.business_id = ?";

// Shapes a row of kAdvanceSelect for the client. Ids go out as strings, and `name` comes from the
// joined user, so a row read without that join would not do.
Json advance_json(const data::Row& r) {
    // NULL for a one-time advance, which is sent as null so that it cannot be taken for an
    // instalment of zero.
    auto installment = r.get_opt<std::int64_t>("installment_minor");
    return {{"id", std::to_string(r.get<std::int64_t>("id"))},
            {"employee", {{"id", std::to_string(r.get<std::int64_t>("user_id"))}, {"name", r.get<std::string>("name")}}},
            {"amount", money::minor_json(r.get<std::int64_t>("amount_minor"))},
            {"advanceDate", r.get<std::string>("advance_date")},
            {"repaymentMode", r.get<std::string>("repayment_mode")},
            {"installmentAmount", installment ? money::minor_json(*installment) : Json(nullptr)},
            {"pendingBalance", money::minor_json(r.get<std::int64_t>("pending_minor"))},
            {"status", r.get<std::string>("status")},
            {"notes", app::text_or_null(r, "notes")}};
}

// Reads the advance as the client will see it, within the business, so an id belonging to another
// business is simply not found. The writers below also use the result as the before and after of
// their audit records, which is why they call it again after writing.
Json load_advance(data::Session& s, std::int64_t business, std::int64_t id) {
    auto row = s.query_row(std::string(kAdvanceSelect) + " AND x.id = ?", {business, id});
    if (!row) throw NotFound("Salary advance not found");
    return advance_json(*row);
}

// Fines.

constexpr std::string_view kFineSelect =
    "SELECT x.*, u.name FROM fines x JOIN users u ON u.id = x.user_id WHERE x.business_id = ?";

// Shapes a row of kFineSelect. The status text it passes on is also what update_fine and
// delete_fine test, so renaming that key would break their check for "Applied".
Json fine_json(const data::Row& r) {
    return {{"id", std::to_string(r.get<std::int64_t>("id"))},
            {"employee", {{"id", std::to_string(r.get<std::int64_t>("user_id"))}, {"name", r.get<std::string>("name")}}},
            {"amount", money::minor_json(r.get<std::int64_t>("amount_minor"))},
            {"fineDate", r.get<std::string>("fine_date")},
            {"reason", r.get<std::string>("reason")},
            {"deductionMethod", r.get<std::string>("deduction_method")},
            {"status", r.get<std::string>("status")}};
}

// The counterpart of load_advance for fines, with the same rule that another business's id is not
// found.
Json load_fine(data::Session& s, std::int64_t business, std::int64_t id) {
    auto row = s.query_row(std::string(kFineSelect) + " AND x.id = ?", {business, id});
    if (!row) throw NotFound("Fine not found");
    return fine_json(*row);
}

// Shared by update_fine and delete_fine, so that both refuse an applied fine in the same words.
constexpr const char* kApplied = "This fine has been applied to a payslip and can no longer be changed";

}  // namespace

// Newest advance first; the id settles the order of advances given on the same day, so the list
// does not shuffle between calls.
Response list_advances(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::vector<data::Value> params{business};
    const std::string where = employee_filter(request, params);
    return services.db.with_session([&](data::Session& s) {
        Json rows = app::rows_json(s.query(std::string(kAdvanceSelect) + where + " ORDER BY x.advance_date DESC, x.id DESC", params), advance_json);
        return app::ok(rows);
    });
}

// Checks everything that needs no database before the transaction opens, then resolves the staff
// member and inserts within it. The answer is read back from the table rather than built from the
// input, so it has the same shape as a list entry.
Response create_advance(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const money::Minor amount = money::require_minor(body, "amount", 1, money::kMaxAmount);
    const std::string date = require_day(body, "advanceDate");
    const std::string mode = app::require_choice(body, "repaymentMode", {"one_time", "installments"});
    std::optional<money::Minor> installment;
    if (mode == "installments") {
        installment = money::require_minor(body, "installmentAmount", 1, money::kMaxAmount);
        // The instalment may equal the amount, which recovers the advance in one slip. For an
        // amount of 5000, an instalment of 5000 passes and 5001 is refused. For a one-time advance
        // the field is not read at all.
        if (*installment > amount) throw BadRequest("installmentAmount", "The instalment cannot exceed the amount");
    }
    auto notes = app::optional_text(body, "notes", {0, 1000});
    const Json saved = services.db.transaction([&](data::Session& s) {
        // Looked up inside the transaction that inserts, and the insert uses the id of the member
        // found rather than the raw value from the body.
        const auto m = staff_of(s, business, body);
        const std::string now = data::now_timestamp();
        // The amount is bound twice: once as the amount given and once as the pending balance,
        // which starts out equal to it. Payslips later lower the pending balance alone, so the
        // original figure stays readable. Empty notes are stored as NULL, like absent ones.
        const std::int64_t id = s.insert(
            "INSERT INTO salary_advances (business_id, user_id, amount_minor, advance_date, repayment_mode, "
            "installment_minor, pending_minor, status, notes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "'Active', ?, ?, ?)",
            {business, m.id, amount, date, mode, installment ? data::Value(*installment) : data::Value(nullptr), amount,
             app::value_of(notes && !notes->empty() ? notes : std::nullopt), now, now});
        Json after = load_advance(s, business, id);
        data::record_audit(s, &ctx, "create", "salary_advance", id, Json::object(), after);
        return after;
    });
    return app::ok(saved, "Salary advance added", 201);
}

// Changes the instalment, the status and the notes; the amount, the date and the mode are not read
// from the body. Clearing an advance here takes it out of payroll, because compute_for picks up
// advances whose status is "Active", and its pending balance is left as it stands.
Response update_advance(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    auto installment = money::optional_minor(body, "installmentAmount", 1, money::kMaxAmount);
    auto status = app::optional_choice(body, "status", {"Active", "Cleared"});
    // Two layers of optional tell three requests apart: no outer value leaves the notes alone, an
    // outer value holding nothing clears them, and one holding text replaces them.
    std::optional<std::optional<std::string>> notes;
    if (body.contains("notes")) notes = app::clearable_text(body, "notes", 1000);
    const Json saved = services.db.transaction([&](data::Session& s) {
        // The lock comes before the read, so the mode tested below and the audit's "before" belong
        // to the row that is then updated. A slip being generated locks the same row before it
        // recovers from the advance, so the two take turns.
        data::lock_record(s, "salary_advances", id, business);
        const Json before = load_advance(s, business, id);
        // Checked against the stored row, because the request cannot carry the mode. An instalment
        // on a one-time advance would be stored and have no meaning there.
        if (installment && before["repaymentMode"] != "installments")
            throw BadRequest("installmentAmount", "Only an advance repaid in instalments has an instalment amount");
        // Collects just the columns the request named, so a field left out keeps its stored value.
        data::Columns sets;
        if (installment) sets.emplace_back("installment_minor", *installment);
        if (status) sets.emplace_back("status", *status);
        if (notes) sets.emplace_back("notes", app::value_of(*notes));
        data::update_record(s, "salary_advances", id, business, sets);
        Json after = load_advance(s, business, id);
        data::record_audit(s, &ctx, "update", "salary_advance", id, before, after);
        return after;
    });
    return app::ok(saved, "Salary advance updated");
}

// Deletes an advance that no payslip has touched. The lock is taken before the check for
// recoveries, and generate_slip holds the same lock while it writes them, so a recovery cannot
// slip in between the check and the delete.
Response delete_advance(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        data::lock_record(s, "salary_advances", id, business);
        const Json before = load_advance(s, business, id);
        // One recovery is enough to refuse. Those rows name the advance and are what delete_run
        // adds up to restore the balance, so the advance has to outlive them.
        if (s.query_row("SELECT id FROM advance_recoveries WHERE advance_id = ? LIMIT 1", {id}))
            throw Conflict("Payslips have recovered part of this advance; mark it Cleared instead of deleting it");
        s.execute("DELETE FROM salary_advances WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "salary_advance", id, before, Json::object());
    });
    return app::ok(nullptr, "Salary advance deleted");
}

// Built like list_advances: the business id goes into `params` first, then the optional employee,
// matching the order of the placeholders.
Response list_fines(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::vector<data::Value> params{business};
    const std::string where = employee_filter(request, params);
    return services.db.with_session([&](data::Session& s) {
        Json rows = app::rows_json(s.query(std::string(kFineSelect) + where + " ORDER BY x.fine_date DESC, x.id DESC", params), fine_json);
        return app::ok(rows);
    });
}

// Validates first, then stores the fine in the state its deduction method calls for. That first
// state decides whether payroll ever picks the fine up.
Response create_fine(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const money::Minor amount = money::require_minor(body, "amount", 1, money::kMaxAmount);
    const std::string date = require_day(body, "fineDate");
    const std::string reason = app::require_text(body, "reason", {1, 500});
    // A fine comes out of the salary unless the request says otherwise.
    const std::string method = app::optional_choice(body, "deductionMethod", {"salary", "manual"}).value_or("salary");
    const Json saved = services.db.transaction([&](data::Session& s) {
        const auto m = staff_of(s, business, body);
        const std::string now = data::now_timestamp();
        // "salary" starts as "Pending", the state compute_for looks for; "manual" starts as
        // "Collected" and so stays out of every slip. The slip query tests the method as well as
        // the status.
        const std::int64_t id = s.insert(
            "INSERT INTO fines (business_id, user_id, amount_minor, fine_date, reason, deduction_method, status, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, m.id, amount, date, reason, method, std::string(method == "salary" ? "Pending" : "Collected"), now,
             now});
        Json after = load_fine(s, business, id);
        data::record_audit(s, &ctx, "create", "fine", id, Json::object(), after);
        return after;
    });
    return app::ok(saved, "Fine added", 201);
}

// Changes the amount or the reason of a fine not yet applied. Date, employee and method are not
// read from the body, so to change those the fine has to be deleted and added again.
Response update_fine(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    auto amount = money::optional_minor(body, "amount", 1, money::kMaxAmount);
    std::optional<std::string> reason;
    // A reason that is present must not be empty: unlike an advance's notes it can be replaced but
    // not cleared.
    if (body.contains("reason")) reason = app::require_text(body, "reason", {1, 500});
    const Json saved = services.db.transaction([&](data::Session& s) {
        data::lock_record(s, "fines", id, business);
        const Json before = load_fine(s, business, id);
        // Once a slip has counted the fine, its amount is part of that slip's stored deductions;
        // changing it here would make the two disagree. delete_run sets the fine back to
        // "Pending", after which it can be edited again.
        if (before["status"] == "Applied") throw Conflict(kApplied);
        // A field left out is bound as NULL, and COALESCE then keeps the stored value, so one
        // statement serves every combination. The status condition repeats the check above within
        // the write itself.
        s.execute("UPDATE fines SET amount_minor = COALESCE(?, amount_minor), reason = COALESCE(?, reason), updated_at = ? "
                  "WHERE id = ? AND business_id = ? AND status <> 'Applied'",
                  {amount ? data::Value(*amount) : data::Value(nullptr), app::value_of(reason), data::now_timestamp(), id,
                   business});
        Json after = load_fine(s, business, id);
        data::record_audit(s, &ctx, "update", "fine", id, before, after);
        return after;
    });
    return app::ok(saved, "Fine updated");
}

// Follows the order of update_fine: lock, read, refuse if applied, write. The row read beforehand
// is kept as the audit's record of what was removed.
Response delete_fine(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        data::lock_record(s, "fines", id, business);
        const Json before = load_fine(s, business, id);
        if (before["status"] == "Applied") throw Conflict(kApplied);
        s.execute("DELETE FROM fines WHERE id = ? AND business_id = ? AND status <> 'Applied'", {id, business});
        data::record_audit(s, &ctx, "delete", "fine", id, before, Json::object());
    });
    return app::ok(nullptr, "Fine deleted");
}

namespace {

// The template with the defaults under what is stored; unknown keys and bad
// values are refused (PUT) or dropped (stored before a change of rules).
Json template_of(const Json& stored) {
    // These defaults double as the schema: the keys present here are the ones a template can have,
    // and each default's JSON type is the type its value must have. A new setting starts with a
    // line here.
    Json out{{"style", "classic"},        {"primaryColor", "#2563eb"},     {"fontSize", "medium"},
             {"showLogo", true},          {"showBusinessName", true},      {"showBusinessAddress", false},
             {"showBusinessPhone", false}, {"showBusinessEmail", false},
             {"footerText", "This is a computer-generated payslip and does not require a signature."}};
    // A stored value is taken when its key is still known and its type still matches; otherwise
    // the default stands. For example a stored "showLogo" of "yes" is text where a boolean
    // belongs, so true is used.
    if (stored.is_object())
        for (auto& [key, value] : stored.items())
            if (out.contains(key) && out[key].type() == value.type()) out[key] = value;
    return out;
}

// Builds the template to store from the defaults plus the request, not from what is stored. A save
// therefore replaces the whole template: a setting left out goes back to its default.
Json checked_template(const Json& body) {
    // Takes the settings either wrapped in "config" or as the body itself.
    const Json config = body.contains("config") ? body["config"] : body;
    if (!config.is_object()) throw BadRequest("config", "config must be an object");
    Json out = template_of(Json::object());
    for (auto& [key, value] : config.items()) {
        // A key without a default is passed over, so it is neither stored nor reported as an
        // error.
        if (!out.contains(key)) continue;
        // With the types settled here, the conversions to std::string further down cannot meet a
        // number or a null.
        if (out[key].type() != value.type()) throw BadRequest(key, key + " has the wrong type");
        out[key] = value;
    }
    // Runs on the merged result, so the defaults are held to the same choices as the request.
    // Returning leaves the lambda at the first match; falling out of the loop is the refusal.
    auto one_of = [&](const char* key, std::initializer_list<const char*> choices) {
        for (const char* c : choices)
            if (out[key] == c) return;
        throw BadRequest(key, std::string(key) + " is not one of the choices");
    };
    one_of("style", {"classic", "modern", "minimal"});
    one_of("fontSize", {"small", "medium", "large"});
    const std::string color = out["primaryColor"];
    // The search starts at index 1 to step over the '#'. "#2563eb" passes; the short form "#26e"
    // fails on its length.
    if (color.size() != 7 || color[0] != '#' ||
        color.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw BadRequest("primaryColor", "primaryColor must be # and six hex digits");
    // size() counts bytes, so text with accented or non-Latin letters in UTF-8 reaches the limit
    // with fewer than 500 characters.
    if (out["footerText"].get<std::string>().size() > 500) throw BadRequest("footerText", "footerText is at most 500 characters");
    return out;
}

}  // namespace

// Merges on every read, so a business that has never saved a template still gets a complete one,
// and a default added later shows up without touching the stored rows.
Response get_template(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        auto row = s.query_row("SELECT config FROM payslip_templates WHERE business_id = ?", {business});
        // Parsing with exceptions off turns unreadable text into a discarded value, which is not
        // an object, so template_of falls back to the defaults instead of failing the request.
        const Json stored = row ? Json::parse(row->get<std::string>("config"), nullptr, false) : Json::object();
        return app::ok({{"config", template_of(stored)}});
    });
}

// Stores the checked template whole, defaults included, and answers with exactly what was stored.
Response save_template(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json config = checked_template(app::object_body(request));
    services.db.transaction([&](data::Session& s) {
        // Relies on one row per business: the first save inserts it and later ones overwrite it in
        // the same statement, with no separate look-up.
        s.execute("INSERT INTO payslip_templates (business_id, config, updated_at) VALUES (?, ?, ?) "
                  "ON CONFLICT (business_id) DO UPDATE SET config = excluded.config, updated_at = excluded.updated_at",
                  {business, config.dump(), data::now_timestamp()});
        // The business id serves as the record id, since a business has one template. The previous
        // settings are not read, so the "before" side is empty.
        data::record_audit(s, &ctx, "update", "payslip_template", business, Json::object(), config,
                           "Payslip template saved");
    });
    return app::ok({{"config", config}}, "Payslip template saved");
}

}  // namespace talvora::people::payroll
