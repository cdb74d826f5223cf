// Follow-up of patients: reminders (appointment, follow-up, medication,
// other) with their due-time notification, visits with vitals and clinical
// notes, and insurance policies. Every record belongs to the caller's
// business; a patient or doctor named in a body must be one of its records.
#include <cstdlib>


#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/timestamp.hpp"
#include "core/notifications/notifications.hpp"
#include "industries/medical/clinic_rules.hpp"
#include "industries/medical/handlers.hpp"
#include "industries/medical/medical.hpp"

namespace talvora::industries::medical {

namespace {

// Insert (id 0) or update one record of `table` from `c`; 404 with `missing`
// when an update finds no record of the business.
std::int64_t write(data::Session& s, const std::string& table, std::int64_t business, std::int64_t id,
                   const Columns& c, const char* missing) {
    // Id 0 means there is no record yet. Both paths return the id of the written row, so save can
    // read it back without knowing which one ran.
    if (!id) return insert_columns(s, table, business, c);
    // The throw comes before save reaches its audit call, so a failed update leaves no log entry.
    if (!update_columns(s, table, business, id, c)) throw NotFound(missing);
    return id;
}

void remove(data::Session& s, const AuthContext& ctx, const std::string& table, std::int64_t id, const char* missing,
            const char* entity, const std::string& description) {
    // The delete doubles as the existence check: zero affected rows means that the business has no
    // such record, and the throw keeps the audit entry from being written.
    if (s.execute("DELETE FROM " + table + " WHERE id = ? AND business_id = ?", {id, app::business_of(ctx)}) == 0)
        throw NotFound(missing);
    audit(s, ctx, "delete", entity, id, description);
}

Json ref_json(const data::Row& row, const char* id_column, const char* name_column) {
    // An unset link becomes JSON null. When the id is set, the name is read as present, so the row
    // must come from a select that joins the named record.
    if (row.is_null(id_column)) return nullptr;
    return {{"id", std::to_string(row.get<std::int64_t>(id_column))}, {"name", row.get<std::string>(name_column)}};
}

// ---- reminders ----

constexpr const char* kNoReminder = "Reminder not found";
const std::initializer_list<std::string_view> kReminderTypes = {"appointment", "follow-up", "medication", "other"};
// Used both for bodies and for the list filter. Only "pending" reminders are picked up by
// notify_due_reminders, which records its work in notified_at and leaves the status as it is.
const std::initializer_list<std::string_view> kReminderStatuses = {"pending", "sent", "dismissed"};
// The LEFT JOIN keeps reminders that name no patient. The text ends in the business condition so
// that callers can append a further condition or an ORDER BY.
const std::string kReminderSelect =
    "SELECT r.id, r.title, r.type, r.reminder_date, r.message, r.patient_id, p.name AS patient_name, r.status "
    "FROM medical_reminders r LEFT JOIN medical_patients p ON p.id = r.patient_id WHERE r.business_id = ?";

Json reminder_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"title", row.get<std::string>("title")},
            {"type", row.get<std::string>("type")},
            {"reminderDate", row.get<std::string>("reminder_date")},
            {"message", row.get_opt<std::string>("message").value_or("")},
            {"patient", ref_json(row, "patient_id", "patient_name")},
            {"status", row.get<std::string>("status")}};
}

// "YYYY-MM-DDTHH:MM" (seconds and a zone, if sent, are dropped).
std::string read_moment(const Json& body) {
    const std::string text = app::require_text(body, "reminderDate", {1, 40});
    // Sixteen characters cover the date, the separator and HH:MM. A zone is cut off, not
    // converted: "YYYY-MM-DD 09:30:00Z" is kept as 09:30.
    const std::string minute = text.substr(0, 16);
    // The length is tested first, because the index 10 and the substr at 11 rely on it. Either "T"
    // or a space is accepted between date and time.
    if (minute.size() != 16 || !is_date(minute.substr(0, 10)) || (minute[10] != 'T' && minute[10] != ' ') ||
        !is_time(minute.substr(11, 5)))
        throw BadRequest("reminderDate", "reminderDate must be a date and time (YYYY-MM-DDTHH:MM)");
    // The separator is stored as "T" whichever was sent. Due times are compared and sorted as
    // text, and a space sorts before "T", so mixed forms would break that order.
    return minute.substr(0, 10) + "T" + minute.substr(11, 5);
}

Columns reminder_body(data::Session& s, const Json& body, std::int64_t business, bool creating) {
    Columns c;
    // A create needs a title. An update may omit it, but a title that is sent must again have 1 to
    // 200 characters.
    if (creating || body.contains("title")) c["title"] = app::require_text(body, "title", {1, 200});
    // The default applies on create or when the field is sent. Without the condition, an update
    // that leaves the type out would reset it to "appointment".
    if (creating || body.contains("type"))
        c["type"] = app::optional_choice(body, "type", kReminderTypes).value_or("appointment");
    if (creating || body.contains("reminderDate")) {
        c["reminder_date"] = read_moment(body);
        // The due query takes only rows where this is null, so a reminder that was notified and
        // then moved would stay silent with its old stamp. Sending the same time again clears it
        // too.
        c["notified_at"] = nullptr;  // a new time is due again
    }
    if (body.contains("message")) c["message"] = text_value(body, "message", 2000);
    // The patient must be a record of this business; a null or empty id removes the link.
    if (body.contains("patientId")) c["patient_id"] = ref_value(s, body, "patientId", "medical_patients", business, "Patient");
    // Guarded like the type, so that editing a dismissed reminder's title does not turn it back to
    // "pending".
    if (creating || body.contains("status"))
        c["status"] = app::optional_choice(body, "status", kReminderStatuses).value_or("pending");
    return c;
}

// ---- visits ----

constexpr const char* kNoVisit = "Visit not found";
// The LEFT JOIN keeps visits recorded without a doctor; an inner join would drop them from the
// list and from the reply to a save.
const std::string kVisitSelect =
    "SELECT v.id, v.patient_id, v.visit_date, v.doctor_id, d.name AS doctor_name, v.weight, v.blood_pressure, "
    "v.temperature, v.diagnosis, v.treatment, v.prescription, v.notes, v.next_visit_date FROM medical_visits v "
    "LEFT JOIN medical_doctors d ON d.id = v.doctor_id WHERE v.business_id = ?";

Json milli_or_null(const data::Row& row, const char* column) {
    // A measurement that was not taken stays null, which keeps it apart from a stored 0.
    if (row.is_null(column)) return nullptr;
    return money::milli_json(row.get<std::int64_t>(column));
}

Json visit_json(const data::Row& row) {
    // Null clinical texts are sent as empty strings, while an unset next visit date is sent as
    // null through text_json.
    auto text = [&](const char* column) { return row.get_opt<std::string>(column).value_or(""); };
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"patientId", std::to_string(row.get<std::int64_t>("patient_id"))},
            {"visitDate", row.get<std::string>("visit_date")},
            {"doctor", ref_json(row, "doctor_id", "doctor_name")},
            {"weight", milli_or_null(row, "weight")},
            {"bloodPressure", text("blood_pressure")},
            {"temperature", milli_or_null(row, "temperature")},
            {"diagnosis", text("diagnosis")},
            {"treatment", text("treatment")},
            {"prescription", text("prescription")},
            {"notes", text("notes")},
            {"nextVisitDate", text_json(row, "next_visit_date")}};
}

data::Value vital(const Json& body, const char* field, money::Milli max) {
    // Values from 0 up to `max` are accepted, with the limit in the same milli units as the stored
    // number. No value gives a null column.
    const auto v = money::optional_milli(body, field, 0, max);
    return v ? data::Value(*v) : data::Value(nullptr);
}

Columns visit_body(data::Session& s, const Json& body, std::int64_t business, bool creating) {
    Columns c;
    if (creating || body.contains("visitDate")) {
        c["visit_date"] = date_value(body, "visitDate");
        // date_value turns a blank into null instead of refusing it, so the required date needs
        // this extra test. It applies to updates too: the date can be changed but not cleared.
        if (std::holds_alternative<std::nullptr_t>(c["visit_date"])) throw BadRequest("visitDate", "Visit date is required");
    }
    // The doctor must belong to this business; a null or empty id leaves the visit without one.
    if (body.contains("doctorId")) c["doctor_id"] = ref_value(s, body, "doctorId", "medical_doctors", business, "Doctor");
    if (body.contains("weight")) c["weight"] = vital(body, "weight", 1'000'000);
    if (body.contains("temperature")) c["temperature"] = vital(body, "temperature", 100'000);
    if (body.contains("bloodPressure")) c["blood_pressure"] = text_value(body, "bloodPressure", 20);
    // Four texts share one rule: an absent field leaves its column alone, a blank one clears it,
    // and each may hold up to 5000 bytes.
    for (const auto& [field, column] : {std::pair{"diagnosis", "diagnosis"}, std::pair{"treatment", "treatment"},
                                        std::pair{"prescription", "prescription"}, std::pair{"notes", "notes"}})
        if (body.contains(field)) c[column] = text_value(body, field, 5000);
    if (body.contains("nextVisitDate")) c["next_visit_date"] = date_value(body, "nextVisitDate");
    return c;
}

// ---- insurance ----

constexpr const char* kNoPolicy = "Insurance record not found";
// An inner join is enough here because policy_body does not let a policy be stored without a
// patient.
const std::string kPolicySelect =
    "SELECT i.id, i.patient_id, p.name AS patient_name, i.provider_name, i.policy_number, i.policy_holder_name, "
    "i.group_number, i.relationship, i.coverage_type, i.effective_date, i.expiration_date, i.copay_minor, "
    "i.deductible_minor, i.notes, i.is_active FROM medical_insurance i JOIN medical_patients p ON p.id = i.patient_id "
    "WHERE i.business_id = ?";

Json policy_json(const data::Row& row) {
    // Null means that no amount was recorded, which differs from an amount of 0. The explicit
    // Json(nullptr) gives both branches the same type.
    auto money_or_null = [&](const char* column) {
        return row.is_null(column) ? Json(nullptr) : money::minor_json(row.get<std::int64_t>(column));
    };
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"patient", ref_json(row, "patient_id", "patient_name")},
            {"providerName", row.get<std::string>("provider_name")},
            {"policyNumber", row.get<std::string>("policy_number")},
            {"policyHolderName", row.get<std::string>("policy_holder_name")},
            {"groupNumber", text_json(row, "group_number")},
            {"relationship", row.get<std::string>("relationship")},
            {"coverageType", text_json(row, "coverage_type")},
            {"effectiveDate", text_json(row, "effective_date")},
            {"expirationDate", text_json(row, "expiration_date")},
            {"copayAmount", money_or_null("copay_minor")},
            {"deductibleAmount", money_or_null("deductible_minor")},
            {"notes", text_json(row, "notes")},
            {"isActive", row.get<bool>("is_active")}};
}

Columns policy_body(data::Session& s, const Json& body, std::int64_t business, bool creating) {
    Columns c;
    if (creating || body.contains("patientId")) {
        c["patient_id"] = ref_value(s, body, "patientId", "medical_patients", business, "Patient");
        // ref_value gives null for a missing or empty id, so that case is refused here. An update
        // can move a policy to another patient of the business but cannot detach it.
        if (std::holds_alternative<std::nullptr_t>(c["patient_id"])) throw BadRequest("patientId", "patientId is required");
    }
    // All three texts are required on create; an update may omit them but cannot blank them.
    for (const auto& [field, column] : {std::pair{"providerName", "provider_name"}, std::pair{"policyNumber", "policy_number"},
                                        std::pair{"policyHolderName", "policy_holder_name"}})
        if (creating || body.contains(field)) c[column] = app::require_text(body, field, {1, 200});
    if (body.contains("groupNumber")) c["group_number"] = text_value(body, "groupNumber", 100);
    // As with the other defaults, "self" is filled in on create or when the field is sent, so an
    // unrelated update keeps the stored relationship.
    if (creating || body.contains("relationship"))
        c["relationship"] =
            app::optional_choice(body, "relationship", {"self", "spouse", "parent", "child", "other"}).value_or("self");
    if (body.contains("coverageType")) {
        // Null and an empty string are settled first, as a request to clear the column. Other
        // values go to optional_choice, which is given the two allowed words.
        const auto v = body.at("coverageType").is_null() || body.at("coverageType") == ""
                           ? std::nullopt
                           : app::optional_choice(body, "coverageType", {"individual", "family"});
        c["coverage_type"] = v ? data::Value(*v) : data::Value(nullptr);
    }
    if (body.contains("effectiveDate")) c["effective_date"] = date_value(body, "effectiveDate");
    if (body.contains("expirationDate")) c["expiration_date"] = date_value(body, "expirationDate");
    for (const auto& [field, column] : {std::pair{"copayAmount", "copay_minor"}, std::pair{"deductibleAmount", "deductible_minor"}})
        if (body.contains(field)) {
            // An empty or null amount clears the column, while 0 is a real amount: "" stores null
            // and 0 stores 0. Amounts that are given must lie between 0 and money::kMaxAmount.
            const bool blank = body.at(field).is_null() || body.at(field) == "";
            const auto v = blank ? std::nullopt : money::optional_minor(body, field, 0, money::kMaxAmount);
            c[column] = v ? data::Value(*v) : data::Value(nullptr);
        }
    if (body.contains("notes")) c["notes"] = text_value(body, "notes", 2000);
    if (auto active = app::optional_bool(body, "isActive")) c["is_active"] = std::int64_t{*active ? 1 : 0};
    return c;
}

// One follow-up record table: where its rows live, how they read and what
// its messages say.
struct Kind {
    // Joined directly into SQL text by the write and delete helpers, so it must be a constant from
    // this code and not text from a request.
    const char* table;
    const char* entity;  // in the activity log
    // A reference, not a copy: the string must live as long as the Kind, which the namespace-scope
    // selects do.
    const std::string& select;
    // It carries the table alias because each select joins a second table that has an id column of
    // its own.
    const char* id_column;  // the row's id in `select`
    const char* missing;
    // Reads its columns by name from rows of `select`, so a column added to one has to be added to
    // the other.
    Json (*json)(const data::Row&);
    // Turns a body into columns. The integer is the business, and the flag is true on create, when
    // the required fields and defaults apply.
    Columns (*body)(data::Session&, const Json&, std::int64_t, bool);
    // These texts serve both as the audit description and as the message of the reply, so they
    // must not hold patient data.
    const char* created;
    const char* updated;
    const char* deleted;
};

// The fields are filled by position and several are plain strings, so two of them swapped would
// still compile.
const Kind kReminders{"medical_reminders", "medical_reminder", kReminderSelect, "r.id", kNoReminder, reminder_json,
                      reminder_body, "Reminder created", "Reminder updated", "Reminder deleted"};
const Kind kVisits{"medical_visits", "medical_visit", kVisitSelect, "v.id", kNoVisit, visit_json,
                   visit_body, "Visit recorded", "Visit updated", "Visit deleted"};
const Kind kPolicies{"medical_insurance", "medical_insurance", kPolicySelect, "i.id", kNoPolicy, policy_json,
                     policy_body, "Insurance record added", "Insurance record updated", "Insurance record deleted"};

void require_patient(data::Session& s, std::int64_t business, std::int64_t patient) {
    // Gives 404 for a patient that comes from the route; patient ids in a body are checked by
    // ref_value instead.
    if (!s.query_row("SELECT id FROM medical_patients WHERE id = ? AND business_id = ?", {patient, business}))
        throw NotFound("Patient not found");
}

// Creates (id 0) or updates one row of `kind` from the request's body;
// `extra` adds what the route fixes (the patient of a visit).
Response save(Request& request, Services& services, const Kind& kind, std::int64_t id, const Columns& extra = {},
              std::int64_t patient = 0) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const bool creating = id == 0;
    const Json out = services.db.transaction([&](data::Session& s) {
        // Zero means that the route names no patient. When it does, the 404 for an unknown patient
        // comes before errors about single fields.
        if (patient) require_patient(s, business, patient);
        // Runs inside the transaction because the body readers look up the patients and doctors
        // they refer to through this session.
        Columns c = kind.body(s, body, business, creating);
        // Applied after the body's columns, so a value fixed by the route wins over one from the
        // body.
        for (const auto& [column, value] : extra) c[column] = value;
        const std::int64_t saved = write(s, kind.table, business, id, c, kind.missing);
        // Only the fixed texts of `kind` reach the log, which keeps titles, notes and diagnoses
        // out of it.
        audit(s, ctx, creating ? "create" : "update", kind.entity, saved, creating ? kind.created : kind.updated);
        // Reads the row back through the select that the lists use, so a reply to a save and a
        // list entry have the same shape. The row was written in this transaction, so the result
        // is used without a test.
        return kind.json(*s.query_row(kind.select + " AND " + kind.id_column + " = ?", {business, saved}));
    });
    return creating ? app::ok(out, kind.created, 201) : app::ok(out, kind.updated);
}

Response erase(Request& request, Services& services, const Kind& kind) {
    services.db.transaction([&](data::Session& s) {
        remove(s, *request.auth, kind.table, request.id_param(), kind.missing, kind.entity, kind.deleted);
    });
    return app::ok(nullptr, kind.deleted);
}

}  // namespace

Response list_reminders(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string where;
    std::vector<data::Value> params{business};
    if (auto status = request.query_param("status"); status && !status->empty()) {
        // A misspelt status is answered with an error instead of an empty list; an empty parameter
        // counts as no filter.
        if (std::find(kReminderStatuses.begin(), kReminderStatuses.end(), *status) == kReminderStatuses.end())
            throw BadRequest("status", "status must be pending, sent or dismissed");
        where = " AND r.status = ?";
        params.emplace_back(*status);
    }
    // The earliest reminders come first, so the limit cuts off the latest ones when there are more
    // than 2000.
    Json rows = app::rows_json(services.db.query(kReminderSelect + where + " ORDER BY r.reminder_date, r.id LIMIT 2000", params), reminder_json);
    return app::ok(rows);
}

Response create_reminder(Request& request, Services& services) { return save(request, services, kReminders, 0); }
Response update_reminder(Request& request, Services& services) {
    return save(request, services, kReminders, request.id_param());
}
Response delete_reminder(Request& request, Services& services) { return erase(request, services, kReminders); }

Response list_visits(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t patient = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // Without this check an unknown patient, or one of another business, would look like a
        // patient without visits.
        require_patient(s, business, patient);
        Json rows = app::rows_json(s.query(kVisitSelect + " AND v.patient_id = ? ORDER BY v.visit_date DESC, v.id DESC",
                                       {business, patient}), visit_json);
        return app::ok(rows);
    });
}

Response create_visit(Request& request, Services& services) {
    const std::int64_t patient = request.id_param();
    // The patient is passed twice: as the column to store, since visit_body does not set it, and
    // as the id that save must verify first.
    return save(request, services, kVisits, 0, {{"patient_id", patient}}, patient);
}
Response update_visit(Request& request, Services& services) {
    // No patient is passed and visit_body ignores one in the body, so an update cannot move a
    // visit to another patient.
    return save(request, services, kVisits, request.id_param());
}
Response delete_visit(Request& request, Services& services) { return erase(request, services, kVisits); }

Response list_insurance(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string where;
    std::vector<data::Value> params{business};
    if (auto patient = request.query_param("patientId"); patient && !patient->empty()) {
        where = " AND i.patient_id = ?";
        // id_of works on JSON, so the query text is wrapped first. The business condition still
        // applies, and a patient of another business just gives an empty list.
        params.emplace_back(app::id_of(Json(*patient), "patientId"));
    }
    Json rows = app::rows_json(services.db.query(kPolicySelect + where + " ORDER BY i.id DESC LIMIT 2000", params), policy_json);
    return app::ok(rows);
}

Response create_insurance(Request& request, Services& services) { return save(request, services, kPolicies, 0); }
Response update_insurance(Request& request, Services& services) {
    return save(request, services, kPolicies, request.id_param());
}
Response delete_insurance(Request& request, Services& services) { return erase(request, services, kPolicies); }

int notify_due_reminders(data::Database& db, const std::string& now_minute) {
    // Covers all businesses in one query. Dates are compared as text, so `now_minute` must have
    // the stored form "YYYY-MM-DDTHH:MM". A run takes the 200 oldest; the others keep a null
    // notified_at and are found by a later call.
    const auto due = db.query("SELECT id, business_id, title, type, reminder_date FROM medical_reminders "
                              "WHERE status = 'pending' AND notified_at IS NULL AND reminder_date <= ? "
                              "ORDER BY reminder_date, id LIMIT 200",
                              {now_minute});
    int notified = 0;
    for (const auto& r : due) {
        // Holds what was stored for each user until the transaction is over, when it can be
        // pushed.
        std::vector<std::pair<std::int64_t, Json>> sent;
        // Each reminder has its own transaction, so those already finished stay notified if a
        // later one fails.
        db.transaction([&](data::Session& s) {
            // Starts the list afresh should the transaction body be run more than once; otherwise
            // users could be pushed the same notice twice.
            sent.clear();
            // Repeating the null test in the UPDATE claims the reminder. If two runs read the same
            // row, one changes it and the other gets a count of 0 and leaves with `sent` empty.
            if (s.execute("UPDATE medical_reminders SET notified_at = ? WHERE id = ? AND notified_at IS NULL",
                          {data::now_timestamp(), r.get<std::int64_t>("id")}) == 0)
                return;  // another run has it
            // Index 10 is the "T" written by read_moment, replaced by a space for display. The
            // notice carries title, type and time, but not the reminder's message or patient.
            const notifications::Notice notice{"Reminder due: " + r.get<std::string>("title"),
                                               "A " + r.get<std::string>("type") + " reminder is due (" +
                                                   r.get<std::string>("reminder_date").replace(10, 1, " ") + ").",
                                               "medical_reminder"};
            for (const auto& u : s.query("SELECT id, role, permission_codes FROM users WHERE business_id = ? AND is_active = 1 "
                                         "AND role <> 'doctor'",
                                         {r.get<std::int64_t>("business_id")})) {
                const std::string codes = u.get<std::string>("permission_codes");
                // An admin whose permission list is empty is treated as having full access. An
                // admin with codes listed needs the reminder code like other users.
                const bool owner = u.get<std::string>("role") == "admin" && (codes == "[]" || codes.empty());
                // The quotes are part of the search, so a longer code that merely contains this
                // name does not match.
                if (!owner && codes.find("\"access_medical_reminders\"") == std::string::npos) continue;
                // The notification is stored in the same transaction as the claim, so the stamp
                // and the notices belong together.
                sent.emplace_back(u.get<std::int64_t>("id"), notifications::add_notification(s, u.get<std::int64_t>("id"), notice));
            }
        });
        // Pushed only after the transaction has returned, so that no user is told of a
        // notification that was not kept.
        for (const auto& [user, record] : sent) notifications::push_notification(user, record);
        // Counts reminders, not users. Of three due reminders, one claimed by another run and one
        // without recipients, the result is 1. The one without recipients is stamped all the same
        // and is not tried again.
        if (!sent.empty()) ++notified;
    }
    return notified;
}

std::chrono::seconds reminder_interval() {
    long seconds = 60;
    // An unset or empty setting keeps 60 seconds. strtol gives 0 for text that is not a number,
    // and the lower bound of 1 keeps the interval positive: "300" gives 300, while "abc" and "-5"
    // give 1.
    if (const char* setting = std::getenv("TALVORA_MEDICAL_REMINDER_SECONDS"); setting && *setting)
        seconds = std::max(1L, std::strtol(setting, nullptr, 10));
    return std::chrono::seconds(seconds);
}

}  // namespace talvora::industries::medical
