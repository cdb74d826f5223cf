// Appointment types and appointments of the caller's business, and the
// clinic dashboard's figures. A booking with a doctor is refused (409) when
// it falls outside the doctor's working days or hours, or when it overlaps
// another live appointment of the same doctor; the doctor's row is locked
// first, so of two concurrent bookings of one slot exactly one is stored.
// An appointment lasts its type's duration (the type named by its reason),
// 30 minutes otherwise; cancelled and no-show appointments hold no slot.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/query.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/update.hpp"
#include "industries/medical/clinic_rules.hpp"
#include "industries/medical/handlers.hpp"

namespace talvora::industries::medical {

// Types, appointments and dashboard figures are served from here, and both ways of changing an
// appointment end in the same slot check. Full saves collect the columns to write, merge them with
// the stored row and check the result before writing. Status-only changes check the slot only when
// an appointment that held none takes one again. Both helpers work on the caller's session, so
// lock, check, write and audit belong to one transaction. An appointment keeps its own copy of the
// duration, so editing a type leaves existing bookings alone.
const std::initializer_list<std::string_view> kAppointmentStatuses = {"Scheduled", "Confirmed", "Completed",
                                                                      "Cancelled", "No-Show"};

// Ends in an open WHERE so callers can append " AND ..." conditions, which rely on the aliases a,
// p, d and t. Doctor and type are left-joined because an appointment may have neither; a plain
// join would drop those rows.
const std::string kAppointmentSelect =
    "SELECT a.id, a.patient_id, p.name AS patient_name, p.phone AS patient_phone, a.doctor_id, d.name AS doctor_name, "
    "a.appointment_date, a.appointment_time, a.duration, a.reason, t.name AS type_name, a.notes, a.status, "
    "a.created_at FROM medical_appointments a JOIN medical_patients p ON p.id = a.patient_id "
    "LEFT JOIN medical_doctors d ON d.id = a.doctor_id LEFT JOIN medical_appointment_types t ON t.id = a.type_id "
    "WHERE a.business_id = ?";

Json appointment_json(const data::Row& row) {
    // Stays null for an appointment without a doctor, whereas missing text such as phone, time,
    // reason or notes is sent as an empty string.
    Json doctor = nullptr;
    if (!row.is_null("doctor_id"))
        doctor = {{"id", std::to_string(row.get<std::int64_t>("doctor_id"))}, {"name", row.get<std::string>("doctor_name")}};
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"patient",
             {{"id", std::to_string(row.get<std::int64_t>("patient_id"))},
              {"name", row.get<std::string>("patient_name")},
              {"phone", row.get_opt<std::string>("patient_phone").value_or("")}}},
            {"doctor", doctor},
            {"appointmentDate", row.get<std::string>("appointment_date")},
            {"appointmentTime", row.get_opt<std::string>("appointment_time").value_or("")},
            {"duration", row.get<std::int64_t>("duration")},
            {"reason", row.get_opt<std::string>("reason").value_or("")},
            {"appointmentType", row.is_null("type_name") ? Json(nullptr) : Json{{"name", row.get<std::string>("type_name")}}},
            {"notes", row.get_opt<std::string>("notes").value_or("")},
            {"status", row.get<std::string>("status")},
            {"createdAt", row.get<std::string>("created_at")}};
}

namespace {

constexpr const char* kNotFound = "Appointment not found";
constexpr const char* kTypeNotFound = "Appointment type not found";
constexpr std::int64_t kDefaultDuration = 30;

// Decides for both the new booking and the ones it is compared with. "Completed" still holds its
// slot.
bool holds_slot(const std::string& status) { return status != "Cancelled" && status != "No-Show"; }

std::optional<data::Row> find(data::Session& s, std::int64_t business, std::int64_t id) {
    // The business is part of the condition, so an id belonging to another business is simply not
    // found.
    return s.query_row(kAppointmentSelect + " AND a.id = ?", {business, id});
}

// Refuses the booking of `doctor` on `date` at `time` for `duration` minutes
// when it is outside the doctor's hours or overlaps another live appointment
// (other than `self`). Locks the doctor's row first.
void check_slot(data::Session& s, std::int64_t business, std::int64_t doctor, const std::string& date,
                const std::optional<std::string>& time, std::int64_t duration, std::int64_t self) {
    // The lock must come before both reads below. A second booking for this doctor then waits for
    // the first one's transaction and sees its appointment; with the lock taken later, both could
    // find the slot free. It needs an open transaction in the caller to last until the write.
    data::lock_record(s, "medical_doctors", doctor, business);
    const auto row = s.query_row(
        "SELECT name, working_days, work_start_time, work_end_time FROM medical_doctors WHERE id = ? AND business_id = ?",
        {doctor, business});
    if (!row) throw BadRequest("doctorId", "Doctor not found");
    WeeklyHours hours;
    // Parsing is told not to throw: malformed text gives a value that is no array, and the list of
    // days stays empty. Entries that aren't strings are skipped.
    const Json days = Json::parse(row->get<std::string>("working_days"), nullptr, false);
    if (days.is_array())
        for (const auto& d : days)
            if (d.is_string()) hours.days.push_back(d.get<std::string>());
    hours.start = row->get_opt<std::string>("work_start_time").value_or("");
    hours.end = row->get_opt<std::string>("work_end_time").value_or("");
    const std::string name = row->get<std::string>("name");
    // Runs even without a time, passing an empty one, so an untimed appointment is still held
    // against the doctor's hours and days.
    if (auto why = outside_hours(hours, date, time.value_or(""))) {
        std::string message = *why;
        // The rule's wording is generic; a message opening with "The doctor" has those 10
        // characters replaced by the doctor's name, and other messages pass unchanged.
        if (message.rfind("The doctor", 0) == 0) message.replace(0, 10, "Dr. " + name);
        throw Conflict(message);
    }
    // Without a time there is nothing to overlap with. The query below likewise leaves out untimed
    // appointments.
    if (!time) return;
    // Dereferenced without a test, so callers must pass a time that minutes_of can read.
    const int start = *minutes_of(*time);
    // `self` keeps an appointment from clashing with its own stored row when it is changed.
    for (const auto& other : s.query("SELECT id, appointment_time, duration, status FROM medical_appointments "
                                     "WHERE business_id = ? AND doctor_id = ? AND appointment_date = ? AND id <> ? "
                                     "AND appointment_time IS NOT NULL",
                                     {business, doctor, date, self})) {
        // Filtered here and not in the SQL, so that the rule stays in holds_slot alone.
        if (!holds_slot(other.get<std::string>("status"))) continue;
        const auto at = minutes_of(other.get<std::string>("appointment_time"));
        // A stored time that can't be read gives no minutes and is passed over, so it blocks
        // nothing.
        if (at && overlaps(start, static_cast<int>(duration), *at, static_cast<int>(other.get<std::int64_t>("duration"))))
            throw Conflict("Dr. " + name + " already has an appointment at " + other.get<std::string>("appointment_time") +
                           " on " + date);
    }
}

// The type named by `reason` (ignoring case), if any: its id and duration.
std::pair<data::Value, std::int64_t> type_of(data::Session& s, std::int64_t business, const data::Value& reason) {
    // The value is text or null; a null reason names no type and gets the default duration.
    const auto* text = std::get_if<std::string>(&reason);
    if (!text) return {nullptr, kDefaultDuration};
    // Names may differ only in case or repeat, and the lowest id then wins, so the same reason
    // keeps finding the same type.
    const auto row = s.query_row("SELECT id, duration FROM medical_appointment_types WHERE business_id = ? "
                                 "AND lower(name) = lower(?) ORDER BY id LIMIT 1",
                                 {business, *text});
    if (!row) return {nullptr, kDefaultDuration};
    const std::int64_t minutes = row->get<std::int64_t>("duration");
    // A type may be stored with a duration of 0; its bookings then get 30 minutes, as an empty
    // slot could not be checked for overlap sensibly.
    return {row->get<std::int64_t>("id"), minutes > 0 ? minutes : kDefaultDuration};
}

Json type_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"duration", row.get<std::int64_t>("duration")},
            {"color", row.get<std::string>("color")}};
}

std::string read_color(const Json& body) {
    // The exact length of 7 makes the access to the first character valid and leaves six for the
    // digits: "#3B82F6" passes, "#fff" is refused here.
    const std::string color = app::require_text(body, "color", {7, 7});
    const bool hex = color[0] == '#' && std::all_of(color.begin() + 1, color.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c));
                     });
    if (!hex) throw BadRequest("color", "color must be of the form #rrggbb");
    return color;
}

}  // namespace

// Changes only the status, within the caller's transaction. When `doctor` is given, the
// appointment must be that doctor's.
void set_appointment_status(data::Session& s, const AuthContext& ctx, std::int64_t id, const std::string& status,
                            std::optional<std::int64_t> doctor) {
    const std::int64_t business = app::business_of(ctx);
    const auto row = find(s, business, id);
    // Another doctor's appointment, or one without a doctor, gets the same answer as an id that
    // doesn't exist.
    if (!row || (doctor && row->get_opt<std::int64_t>("doctor_id") != doctor)) throw NotFound(kNotFound);
    const std::string before = row->get<std::string>("status");
    // Setting the status it already has writes nothing and leaves no audit entry.
    if (before == status) return;
    // Going from "Cancelled" to "Scheduled" takes a slot that may have been given away since, so
    // it is checked again. "Scheduled" to "Confirmed" held the slot all along and skips the check,
    // as does an appointment without a doctor.
    if (!holds_slot(before) && holds_slot(status) && !row->is_null("doctor_id"))
        check_slot(s, business, row->get<std::int64_t>("doctor_id"), row->get<std::string>("appointment_date"),
                   row->get_opt<std::string>("appointment_time"), row->get<std::int64_t>("duration"), id);
    s.execute("UPDATE medical_appointments SET status = ?, updated_at = ? WHERE id = ? AND business_id = ?",
              {status, data::now_timestamp(), id, business});
    audit(s, ctx, "update", "medical_appointment", id, "Appointment marked " + status);
}

Response list_types(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Json rows = app::rows_json(services.db.query("SELECT id, name, duration, color FROM medical_appointment_types "
                                             "WHERE business_id = ? ORDER BY lower(name), id",
                                             {business}), type_json);
    // All types are returned at once, so the total is simply the number of rows.
    return Response::json(app::paged_a(rows, static_cast<std::int64_t>(rows.size())));
}

Response create_type(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string name = app::require_text(body, "name", {1, 120});
    // Zero is accepted and stored as sent; type_of replaces it with the default when an
    // appointment is booked.
    const std::int64_t duration = app::optional_int(body, "duration", 0, 24 * 60).value_or(kDefaultDuration);
    const std::string color = body.contains("color") ? read_color(body) : std::string("#3b82f6");
    const Json type = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert("INSERT INTO medical_appointment_types (business_id, name, duration, color, "
                                         "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
                                         {business, name, duration, color, now, now});
        audit(s, ctx, "create", "medical_appointment_type", id, "Appointment type " + name + " added");
        return Json{{"id", std::to_string(id)}, {"name", name}, {"duration", duration}, {"color", color}};
    });
    return app::ok(type, "Appointment type added", 201);
}

Response update_type(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    // Only fields present in the body are collected, so those left out keep their stored values. A
    // field that is present must be valid.
    data::Columns sets;
    if (body.contains("name")) sets.emplace_back("name", app::require_text(body, "name", {1, 120}));
    if (body.contains("duration")) sets.emplace_back("duration", app::require_int(body, "duration", 0, 24 * 60));
    if (body.contains("color")) sets.emplace_back("color", read_color(body));
    const Json type = services.db.transaction([&](data::Session& s) {
        if (data::update_record(s, "medical_appointment_types", id, business, sets) == 0)
            throw NotFound(kTypeNotFound);
        // Read back so that the answer and the audit text also carry the fields the request left
        // out.
        const auto row = s.query_row("SELECT id, name, duration, color FROM medical_appointment_types WHERE id = ?", {id});
        audit(s, ctx, "update", "medical_appointment_type", id,
              "Appointment type " + row->get<std::string>("name") + " updated");
        return type_json(*row);
    });
    return app::ok(type, "Appointment type updated");
}

Response delete_type(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // No row deleted means an unknown id or another business's type; throwing here also keeps
        // the audit entry from being written.
        if (s.execute("DELETE FROM medical_appointment_types WHERE id = ? AND business_id = ?", {id, business}) == 0)
            throw NotFound(kTypeNotFound);
        audit(s, ctx, "delete", "medical_appointment_type", id, "Appointment type deleted");
    });
    return app::ok(nullptr, "Appointment type deleted");
}

Response list_appointments(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string where;
    std::vector<data::Value> params{business};
    if (auto date = request.query_param("date"); date && !date->empty()) {
        if (!is_date(*date)) throw BadRequest("date", "date must be a date (YYYY-MM-DD)");
        where += " AND a.appointment_date = ?";
        params.emplace_back(*date);
    }
    // The text is looked for in the patient's and the doctor's name. The coalesce turns a missing
    // doctor into an empty string, so the comparison doesn't yield NULL.
    if (auto search = request.query_param("search"); search && !search->empty()) {
        if (search->size() > 200) throw BadRequest("search", "search is too long");
        where += " AND (lower(p.name) LIKE ? ESCAPE '\\' OR lower(coalesce(d.name, '')) LIKE ? ESCAPE '\\')";
        // Added twice, once for each placeholder.
        params.emplace_back(data::lower_contains_pattern(*search));
        params.emplace_back(data::lower_contains_pattern(*search));
    }
    // Clients that send neither page nor limit get one page of up to 2000 rows; sending either one
    // switches to normal paging.
    const bool paged = request.query_param("page") || request.query_param("limit");
    const app::Paging paging = paged ? app::paging(request) : app::Paging{1, 2000};
    return services.db.with_session([&](data::Session& s) {
        // Needs the same joins as the list, since `where` may refer to p and d. The total counts
        // all matches, not just those on the page.
        const std::int64_t total =
            s.query_row("SELECT COUNT(*) FROM medical_appointments a JOIN medical_patients p ON p.id = a.patient_id "
                        "LEFT JOIN medical_doctors d ON d.id = a.doctor_id WHERE a.business_id = ?" + where,
                        params)
                ->get<std::int64_t>(0);
        // Limit and offset go into a copy, in the order of their placeholders: the count takes the
        // filter parameters alone.
        auto page = params;
        page.emplace_back(static_cast<std::int64_t>(paging.limit));
        page.emplace_back(paging.offset());
        // The id settles ties between equal dates and times; without it a row could turn up on two
        // pages or on none.
        Json rows = app::rows_json(s.query(kAppointmentSelect + where +
                                           " ORDER BY a.appointment_date DESC, a.appointment_time DESC, a.id DESC "
                                           "LIMIT ? OFFSET ?",
                                       page), appointment_json);
        return Response::json(app::paged_a(std::move(rows), total));
    });
}

namespace {

// Create (id 0) or change an appointment from `body`.
Json save_appointment(data::Session& s, const AuthContext& ctx, std::int64_t id, const Json& body) {
    const std::int64_t business = app::business_of(ctx);
    std::optional<data::Row> before;
    if (id) {
        // Loaded first, both to refuse an unknown id and to supply the values the body leaves out.
        before = find(s, business, id);
        if (!before) throw NotFound(kNotFound);
    }
    // Holds just the columns to write. A column missing here is left as it is, while one present
    // with null is cleared.
    Columns c;
    // Required when booking. A change may leave the patient out but can't set it to null; the date
    // below follows the same rule.
    if (!id || body.contains("patientId")) {
        c["patient_id"] = ref_value(s, body, "patientId", "medical_patients", business, "Patient");
        if (std::holds_alternative<std::nullptr_t>(c["patient_id"])) throw BadRequest("patientId", "patientId is required");
    }
    // Here null is allowed and takes the doctor off the appointment, which also ends the slot
    // check for it.
    if (body.contains("doctorId")) c["doctor_id"] = ref_value(s, body, "doctorId", "medical_doctors", business, "Doctor");
    if (!id || body.contains("appointmentDate")) {
        c["appointment_date"] = date_value(body, "appointmentDate");
        if (std::holds_alternative<std::nullptr_t>(c["appointment_date"]))
            throw BadRequest("appointmentDate", "appointmentDate is required");
    }
    if (body.contains("appointmentTime")) c["appointment_time"] = time_value(body, "appointmentTime");
    // Sending a reason resets type and duration too, so the three stay in agreement: a reason
    // naming a 45-minute type gives 45, while free text clears the type and gives 30, even if the
    // appointment was longer before.
    if (body.contains("reason")) {
        c["reason"] = text_value(body, "reason", 200);
        auto [type, minutes] = type_of(s, business, c["reason"]);
        c["type_id"] = type;
        c["duration"] = minutes;
    }
    if (body.contains("notes")) c["notes"] = text_value(body, "notes", 2000);
    if (body.contains("status")) c["status"] = app::require_choice(body, "status", kAppointmentStatuses);

    // The appointment as it will be stored.
    auto pick = [&](const char* column) -> data::Value {
        // A value being written wins over the stored one even when it is null, so a cleared time
        // is checked as having no time.
        if (auto it = c.find(column); it != c.end()) return it->second;
        return before ? before->value(column) : data::Value(nullptr);
    };
    const data::Value doctor = pick("doctor_id");
    // The fallback serves only the check below; it isn't added to the columns being written.
    const std::string status = std::holds_alternative<std::string>(pick("status"))
                                   ? std::get<std::string>(pick("status"))
                                   : std::string("Scheduled");
    // True when the slot may differ from the one already granted: a new booking, a changed doctor,
    // date, time or reason, or an appointment that held no slot until now. Editing notes alone
    // doesn't count, so it still works after the doctor's hours have changed.
    const bool moved = !id || c.count("doctor_id") || c.count("appointment_date") || c.count("appointment_time") ||
                       c.count("reason") || (before && !holds_slot(before->get<std::string>("status")));
    if (std::holds_alternative<std::int64_t>(doctor) && holds_slot(status) && moved) {
        const data::Value time = pick("appointment_time");
        // Null for a new booking without a reason, since only a reason sets the duration; the
        // default is then used for the check.
        const data::Value minutes = pick("duration");
        // The date is text by now, from the body or the stored row. On create `id` is still 0, as
        // there is no own row to leave out.
        check_slot(s, business, std::get<std::int64_t>(doctor), std::get<std::string>(pick("appointment_date")),
                   std::holds_alternative<std::string>(time) ? std::optional(std::get<std::string>(time)) : std::nullopt,
                   std::holds_alternative<std::int64_t>(minutes) ? std::get<std::int64_t>(minutes) : kDefaultDuration, id);
    }

    // Written only after the check, while the doctor's row is still locked.
    if (!id) {
        id = insert_columns(s, "medical_appointments", business, c);
        audit(s, ctx, "create", "medical_appointment", id, "Appointment booked");
    } else {
        update_columns(s, "medical_appointments", business, id, c);
        audit(s, ctx, "update", "medical_appointment", id, "Appointment updated");
    }
    // Read back through the joined select, so the answer has the patient, doctor and type names,
    // which the written columns don't hold.
    return appointment_json(*find(s, business, id));
}

}  // namespace

Response create_appointment(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const Json out = services.db.transaction(
        [&](data::Session& s) { return save_appointment(s, *request.auth, 0, body); });
    return app::ok(out, "Appointment booked", 201);
}

Response update_appointment(Request& request, Services& services) {
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Json out = services.db.transaction([&](data::Session& s) {
        // A body with nothing but a status takes the narrower path: it is audited as "marked",
        // does nothing if the status is unchanged, and never touches other columns. A status sent
        // along with other fields goes through the full save.
        if (body.size() == 1 && body.contains("status")) {
            set_appointment_status(s, *request.auth, id, app::require_choice(body, "status", kAppointmentStatuses),
                                   std::nullopt);
            return appointment_json(*find(s, app::business_of(*request.auth), id));
        }
        return save_appointment(s, *request.auth, id, body);
    });
    return app::ok(out, "Appointment updated");
}

Response delete_appointment(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // The business in the condition keeps other businesses' appointments out of reach; with no
        // row deleted, the throw comes before the audit entry.
        if (s.execute("DELETE FROM medical_appointments WHERE id = ? AND business_id = ?", {id, business}) == 0)
            throw NotFound(kNotFound);
        audit(s, ctx, "delete", "medical_appointment", id, "Appointment deleted");
    });
    return app::ok(nullptr, "Appointment deleted");
}

Response dashboard(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    // The first ten characters of the timestamp are its date, in the same form as the stored
    // appointment dates, so equality and `>=` work on text. The day changes at midnight UTC, not
    // at the clinic's local midnight.
    const std::string today = data::now_timestamp().substr(0, 10);
    return services.db.with_session([&](data::Session& s) {
        auto count = [&](const std::string& sql, std::vector<data::Value> params) {
            // COUNT without grouping always returns one row, so the result is dereferenced without
            // a test.
            return s.query_row(sql, params)->get<std::int64_t>(0);
        };
        // Today's figure counts appointments of every status, cancelled ones included. The pending
        // figure takes only "Scheduled" and "Confirmed", from today onwards, so open appointments
        // from past days drop out of it.
        return app::ok(
            {{"todayAppointments",
              count("SELECT COUNT(*) FROM medical_appointments WHERE business_id = ? AND appointment_date = ?",
                    {business, today})},
             {"totalPatients", count("SELECT COUNT(*) FROM medical_patients WHERE business_id = ?", {business})},
             {"totalDoctors",
              count("SELECT COUNT(*) FROM medical_doctors WHERE business_id = ? AND is_active = 1", {business})},
             {"pendingAppointments",
              count("SELECT COUNT(*) FROM medical_appointments WHERE business_id = ? "
                    "AND status IN ('Scheduled', 'Confirmed') AND appointment_date >= ?",
                    {business, today})},
             {"totalStaff", count("SELECT COUNT(*) FROM users WHERE business_id = ? AND is_active = 1 "
                                  "AND role NOT IN ('admin', 'doctor')",
                                  {business})}});
    });
}

}  // namespace talvora::industries::medical
