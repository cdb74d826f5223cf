// The doctor portal: a signed-in doctor sees their own appointments and the
// patients met through them, moves their appointments' status, and reads
// and writes those patients' prescriptions. A doctor changes or deletes only
// prescriptions they wrote. Everything else answers 404, as for a record
// that does not exist.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "industries/medical/clinic_rules.hpp"
#include "industries/medical/handlers.hpp"

namespace talvora::industries::medical {

namespace {

// Answers the requests of a signed-in doctor. Each handler turns the login into a doctor record
// with doctor_self, inside its own session or transaction, and binds that record's id and business
// in what follows. Patients are reached only through appointments: the patient list selects by
// them, and the prescription handlers ask is_patient_of first. Changing or deleting a prescription
// also needs require_own_prescription to pass, in the same transaction as the write.
constexpr const char* kNoPatient = "Patient not found";

// The prescription `id` when the doctor wrote it for one of their patients.
void require_own_prescription(data::Session& s, const DoctorSelf& me, std::int64_t id) {
    // The business is part of the lookup, so an id from another business finds no row and ends in
    // the same 404 as an unknown id.
    const auto row = s.query_row("SELECT patient_id, doctor_id FROM medical_prescriptions WHERE id = ? AND business_id = ?",
                                 {id, me.business_id});
    // The missing row is tested first because the other two tests read from it. An empty doctor_id
    // compares unequal to any id, so for doctor 7 a prescription with doctor_id 9 or null is
    // refused.
    if (!row || row->get_opt<std::int64_t>("doctor_id") != me.id ||
        !is_patient_of(s, me, row->get<std::int64_t>("patient_id")))
        throw NotFound("Prescription not found");
}

// An absent or empty parameter becomes null, which the caller takes as no filter. The error
// carries the parameter's name, so one reader serves all three dates.
data::Value query_date(const Request& request, const char* name) {
    auto v = request.query_param(name);
    if (!v || v->empty()) return nullptr;
    if (!is_date(*v)) throw BadRequest(name, std::string(name) + " must be a date (YYYY-MM-DD)");
    return *v;
}

}  // namespace

Response doctor_me(Request& request, Services& services) {
    return services.db.with_session([&](data::Session& s) {
        const DoctorSelf me = doctor_self(s, *request.auth);
        const auto row = s.query_row("SELECT name, specialization FROM medical_doctors WHERE id = ?", {me.id});
        return app::ok({{"id", std::to_string(me.id)},
                        {"name", row->get<std::string>("name")},
                        {"specialization", row->get_opt<std::string>("specialization").value_or("")}});
    });
}

Response doctor_appointments(Request& request, Services& services) {
    std::string where = " AND a.doctor_id = ?";
    // The filters are read before the session opens, so a malformed one throws without a session
    // being taken.
    const data::Value date = query_date(request, "date"), from = query_date(request, "from"), to = query_date(request, "to");
    data::Value status = nullptr;
    if (auto v = request.query_param("status"); v && !v->empty()) {
        // An unknown status is refused rather than bound, where it would look like a doctor
        // without appointments.
        if (std::find(kAppointmentStatuses.begin(), kAppointmentStatuses.end(), *v) == kAppointmentStatuses.end())
            throw BadRequest("status", "status must be an appointment status");
        status = *v;
    }
    return services.db.with_session([&](data::Session& s) {
        const DoctorSelf me = doctor_self(s, *request.auth);
        // The order must follow the placeholders: the business closes kAppointmentSelect, the
        // doctor opens `where`, and the filters come after both.
        std::vector<data::Value> params{me.business_id, me.id};
        // Clause and value are added together, which keeps placeholders and parameters equal in
        // number. With only from and status given, the parameters are business, doctor, from,
        // status.
        auto add = [&](const data::Value& v, const char* clause) {
            if (std::holds_alternative<std::nullptr_t>(v)) return;
            where += clause;
            params.push_back(v);
        };
        add(date, " AND a.appointment_date = ?");
        add(from, " AND a.appointment_date >= ?");
        add(to, " AND a.appointment_date <= ?");
        add(status, " AND a.status = ?");
        // The id settles the order of appointments at the same date and time. As the sort ascends,
        // the limit keeps the earliest 2000 rows.
        Json rows = app::rows_json(s.query(kAppointmentSelect + where +
                                           " ORDER BY a.appointment_date, a.appointment_time, a.id LIMIT 2000",
                                       params), appointment_json);
        return app::ok(rows);
    });
}

Response doctor_appointment_status(Request& request, Services& services) {
    const std::string status = app::require_choice(app::object_body(request), "status", kAppointmentStatuses);
    services.db.transaction([&](data::Session& s) {
        const DoctorSelf me = doctor_self(s, *request.auth);
        set_appointment_status(s, *request.auth, request.id_param(), status, me.id);
    });
    return app::ok(nullptr, "Appointment updated");
}

Response doctor_patients(Request& request, Services& services) {
    return services.db.with_session([&](data::Session& s) {
        const DoctorSelf me = doctor_self(s, *request.auth);
        Json rows = Json::array();
        // The IN subquery lists a patient once however many appointments there are, where a join
        // would repeat the row. The business is bound twice, for the patients and for the
        // appointments.
        for (const auto& row : s.query(
                 "SELECT p.id, p.name, p.date_of_birth, p.gender, p.blood_type, p.phone, p.email, p.medical_history, "
                 "p.allergies, p.created_at, p.updated_at FROM medical_patients p WHERE p.business_id = ? AND p.id IN "
                 "(SELECT a.patient_id FROM medical_appointments a WHERE a.business_id = ? AND a.doctor_id = ?) "
                 "ORDER BY lower(p.name), p.id",
                 {me.business_id, me.business_id, me.id})) {
            rows.push_back(patient_fields(row));
        }
        return app::ok(rows);
    });
}

Response doctor_prescriptions(Request& request, Services& services) {
    const std::int64_t patient = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        const DoctorSelf me = doctor_self(s, *request.auth);
        // This check is what ties the request to the doctor: prescriptions_of is given only a
        // business and a patient, so its list is not narrowed to the doctor's own prescriptions.
        if (!is_patient_of(s, me, patient)) throw NotFound(kNoPatient);
        return app::ok(prescriptions_of(s, me.business_id, patient));
    });
}

Response doctor_add_prescription(Request& request, Services& services) {
    const std::int64_t patient = request.id_param();
    const Json& body = app::object_body(request);
    const Json out = services.db.transaction([&](data::Session& s) {
        const DoctorSelf me = doctor_self(s, *request.auth);
        if (!is_patient_of(s, me, patient)) throw NotFound(kNoPatient);
        // The id passed here is recorded as the prescribing doctor, the value
        // require_own_prescription later compares before a change or a delete.
        return create_prescription(s, *request.auth, patient, body, me.id);
    });
    return app::ok(out, "Prescription added", 201);
}

Response doctor_change_prescription(Request& request, Services& services) {
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Json out = services.db.transaction([&](data::Session& s) {
        // The ownership check must stay ahead of the update, which is not told which doctor is
        // asking. When the check throws, the update is not reached.
        require_own_prescription(s, doctor_self(s, *request.auth), id);
        return update_prescription(s, *request.auth, id, body);
    });
    return app::ok(out, "Prescription updated");
}

Response doctor_remove_prescription(Request& request, Services& services) {
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        require_own_prescription(s, doctor_self(s, *request.auth), id);
        delete_prescription(s, *request.auth, id);
    });
    return app::ok(nullptr, "Prescription deleted");
}

}  // namespace talvora::industries::medical
