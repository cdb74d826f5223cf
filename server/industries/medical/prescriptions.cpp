// Prescriptions of a patient: diagnosis, the medicines in the order written,
// notes, the date written and of the next visit, and the prescribing doctor.
// The same writes serve the clinic (any patient of the business) and the
// doctor portal (see doctor_portal.cpp).
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/timestamp.hpp"
#include "industries/medical/handlers.hpp"

namespace talvora::industries::medical {

// Stores and returns prescriptions, with the medicines kept as a JSON array in one text column.
// The shared functions take an open session, so the caller's transaction covers the write, its
// audit entry and the read-back; the request handlers at the end open that session and check the
// patient. Creation trusts its caller for the patient and doctor ids, while change and delete find
// the row by id and business and throw when there is none. Each write takes the business from the
// auth context, not from the body.
const std::string kPrescriptionSelect =
    "SELECT r.id, r.patient_id, r.doctor_id, d.name AS doctor_name, d.specialization AS doctor_specialization, "
    "r.diagnosis, r.medications, r.notes, r.prescribed_date, r.next_visit_date, r.created_at "
    "FROM medical_prescriptions r LEFT JOIN medical_doctors d ON d.id = r.doctor_id WHERE r.business_id = ?";

// Needs the doctor columns that the join above adds, so rows must come from that select.
Json prescription_json(const data::Row& row) {
    // The false turns off parse exceptions: unreadable text gives a discarded value, which is not
    // an array and so becomes an empty list. One damaged row can't break a whole listing.
    Json medications = Json::parse(row.get<std::string>("medications"), nullptr, false);
    if (!medications.is_array()) medications = Json::array();
    Json doctor = nullptr;
    // A prescription without a doctor shows "doctor": null; the left join keeps such rows in the
    // result.
    if (!row.is_null("doctor_id"))
        doctor = {{"id", std::to_string(row.get<std::int64_t>("doctor_id"))},
                  {"name", row.get<std::string>("doctor_name")},
                  {"specialization", row.get_opt<std::string>("doctor_specialization").value_or("")}};
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"patientId", std::to_string(row.get<std::int64_t>("patient_id"))},
            {"diagnosis", row.get<std::string>("diagnosis")},
            {"medications", medications},
            {"notes", row.get_opt<std::string>("notes").value_or("")},
            {"prescribedDate", row.get_opt<std::string>("prescribed_date").value_or("")},
            {"nextVisitDate", row.get_opt<std::string>("next_visit_date").value_or("")},
            {"doctor", doctor},
            {"createdAt", row.get<std::string>("created_at")}};
}

namespace {

constexpr const char* kNotFound = "Prescription not found";
constexpr std::size_t kMaxMedications = 50;

// The medications of a body, every row with its five texts.
std::string read_medications(const Json& body) {
    auto it = body.find("medications");
    // Text and not null, so the column gets a valid JSON array. In a change, sending null
    // therefore empties the list.
    if (it == body.end() || it->is_null()) return "[]";
    if (!it->is_array()) throw BadRequest("medications", "medications must be a list");
    if (it->size() > kMaxMedications) throw BadRequest("medications", "At most 50 medications");
    Json out = Json::array();
    for (const auto& m : *it) {
        if (!m.is_object()) throw BadRequest("medications", "Each medication must be an object");
        // Built afresh instead of copying the input, so unknown keys are dropped and missing ones
        // become "". {"name": "A", "color": "red"} is stored with name "A" and four empty texts.
        Json row = Json::object();
        for (const char* field : {"name", "dosage", "frequency", "duration", "instructions"}) {
            auto text = app::optional_text(m, field, {0, 500});
            row[field] = text.value_or("");
        }
        out.push_back(std::move(row));
    }
    return out.dump();
}

// On creation all five columns are filled, from defaults where the body is silent; on a change
// only the keys sent are touched. Patient and doctor are not read here, so a change can't move a
// prescription to another patient.
Columns read_body(const Json& body, bool creating) {
    Columns c;
    if (creating || body.contains("diagnosis")) c["diagnosis"] = app::require_text(body, "diagnosis", {1, 2000});
    if (creating || body.contains("medications")) c["medications"] = read_medications(body);
    if (creating || body.contains("notes")) c["notes"] = text_value(body, "notes", 5000);
    if (creating || body.contains("prescribedDate")) {
        data::Value date = date_value(body, "prescribedDate");
        // The first ten characters of the timestamp are its date. Only creation falls back to
        // today; in a change, an empty date is stored as null.
        if (creating && std::holds_alternative<std::nullptr_t>(date)) date = data::now_timestamp().substr(0, 10);
        c["prescribed_date"] = date;
    }
    if (creating || body.contains("nextVisitDate")) c["next_visit_date"] = date_value(body, "nextVisitDate");
    return c;
}

std::optional<data::Row> find(data::Session& s, std::int64_t business, std::int64_t id) {
    return s.query_row(kPrescriptionSelect + " AND r.id = ?", {business, id});
}

}  // namespace

// Latest prescribed date first, and for equal dates the higher id first. An unknown patient just
// gives an empty list, so callers that want an error must check before.
Json prescriptions_of(data::Session& s, std::int64_t business, std::int64_t patient) {
    Json rows = app::rows_json(s.query(kPrescriptionSelect + " AND r.patient_id = ? ORDER BY r.prescribed_date DESC, r.id DESC",
                                   {business, patient}), prescription_json);
    return rows;
}

// The doctor is a parameter so that each caller decides where it comes from; a "doctorId" in the
// body is ignored here. The caller must already have checked that the patient belongs to the
// business.
Json create_prescription(data::Session& s, const AuthContext& ctx, std::int64_t patient, const Json& body,
                         data::Value doctor) {
    const std::int64_t business = app::business_of(ctx);
    Columns c = read_body(body, true);
    c["patient_id"] = patient;
    c["doctor_id"] = doctor;
    const std::int64_t id = insert_columns(s, "medical_prescriptions", business, c);
    audit(s, ctx, "create", "medical_prescription", id, "Prescription written");
    return prescription_json(*find(s, business, id));
}

Json update_prescription(data::Session& s, const AuthContext& ctx, std::int64_t id, const Json& body) {
    const std::int64_t business = app::business_of(ctx);
    // The update itself is the existence test: a false result means no such prescription in this
    // business, and the throw comes before the audit entry.
    if (!update_columns(s, "medical_prescriptions", business, id, read_body(body, false)))
        throw NotFound(kNotFound);
    audit(s, ctx, "update", "medical_prescription", id, "Prescription updated");
    return prescription_json(*find(s, business, id));
}

void delete_prescription(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    const std::int64_t business = app::business_of(ctx);
    // The number of deleted rows tells whether the prescription existed, so no separate lookup is
    // needed.
    if (s.execute("DELETE FROM medical_prescriptions WHERE id = ? AND business_id = ?", {id, business}) == 0)
        throw NotFound(kNotFound);
    audit(s, ctx, "delete", "medical_prescription", id, "Prescription deleted");
}

namespace {

// Turns a missing patient, or one of another business, into a not-found error.
void require_patient(data::Session& s, std::int64_t business, std::int64_t patient) {
    if (!s.query_row("SELECT id FROM medical_patients WHERE id = ? AND business_id = ?", {patient, business}))
        throw NotFound("Patient not found");
}

}  // namespace

Response list_prescriptions(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t patient = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // Without this, a wrong patient id would look like a patient with no prescriptions.
        require_patient(s, business, patient);
        return app::ok(prescriptions_of(s, business, patient));
    });
}

Response add_prescription(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t patient = request.id_param();
    const Json& body = app::object_body(request);
    const Json out = services.db.transaction([&](data::Session& s) {
        // Runs before the doctor is resolved and in the same transaction as the insert, because
        // create_prescription doesn't check the patient.
        require_patient(s, business, patient);
        const data::Value doctor = ref_value(s, body, "doctorId", "medical_doctors", business, "Doctor");
        return create_prescription(s, ctx, patient, body, doctor);
    });
    return app::ok(out, "Prescription added", 201);
}

// Needs no patient check: the path id is the prescription's, and update_prescription matches it
// together with the business.
Response change_prescription(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const Json out = services.db.transaction(
        [&](data::Session& s) { return update_prescription(s, *request.auth, request.id_param(), body); });
    return app::ok(out, "Prescription updated");
}

Response remove_prescription(Request& request, Services& services) {
    // The not-found error thrown inside leaves this handler too, so the success message is reached
    // only after a row was deleted.
    services.db.transaction([&](data::Session& s) { delete_prescription(s, *request.auth, request.id_param()); });
    return app::ok(nullptr, "Prescription deleted");
}

}  // namespace talvora::industries::medical
