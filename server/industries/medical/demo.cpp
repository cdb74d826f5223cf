// The demo clinic: two doctors with their weekly hours, appointment types, a
// few patients, a day of appointments, and a doctor-portal login for the
// first doctor with the demo accounts' password.
#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "industries/medical/medical.hpp"

namespace talvora::industries::medical {

// Fills one business of the medical kind with sample rows and leaves other kinds untouched. The
// order of the inserts matters: the ids returned for the first doctor and the patients are used by
// the appointments, and the login is created last, then linked back to that doctor. It does not
// look for rows from an earlier run, so it expects a business that has not been seeded yet.
void seed_demo(data::Session& s, const demo::DemoBusiness& b) {
    if (b.kind != "medical") return;
    const std::string now = data::now_timestamp();
    // The first ten characters of the timestamp are its date, so the sample appointments fall on
    // the day of seeding.
    const std::string today = now.substr(0, 10);
    const std::int64_t business = b.business_id;

    // Returns the new row's id. The days are passed as the text of a JSON array, and the email
    // starts as NULL because the login that supplies it does not exist yet.
    auto doctor = [&](const char* name, const char* specialization, const char* license, const char* days,
                      const char* start, const char* end, int phone) {
        return s.insert("INSERT INTO medical_doctors (business_id, name, specialization, phone, email, license_number, "
                        "working_days, work_start_time, work_end_time, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?)",
                        {business, std::string(name), std::string(specialization), demo::demo_phone(business, phone),
                         std::string(license), std::string(days), std::string(start), std::string(end), now, now});
    };
    // Works all seven days from 08:00 to 20:00, so the appointments below fit the hours whichever
    // weekday the seeding runs on.
    const std::int64_t first = doctor("Dr. Amara Osei", "General Physician", "LIC-20417",
                                      R"(["Mon","Tue","Wed","Thu","Fri","Sat","Sun"])", "08:00", "20:00", 60);
    doctor("Dr. Lukas Brandt", "Pediatrician", "LIC-31852", R"(["Mon","Wed","Fri"])", "09:00", "17:00", 61);

    // The minutes are the default length of a visit of that type; they are widened to a 64-bit
    // integer for the parameter list.
    for (const auto& [name, minutes, color] :
         {std::tuple{"Regular Consultation", 30, "#3b82f6"}, std::tuple{"Follow-Up", 15, "#10b981"},
          std::tuple{"Vaccination", 15, "#f59e0b"}})
        s.execute("INSERT INTO medical_appointment_types (business_id, name, duration, color, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  {business, std::string(name), std::int64_t{minutes}, std::string(color), now, now});

    struct Patient {
        const char *name, *born, *gender, *blood, *history, *allergies;
    };
    std::vector<std::int64_t> patients;
    // Continues after 60 and 61, which the doctors use, so each person gets a different number to
    // build a phone from.
    int n = 62;
    // An empty history or allergies text is stored as NULL: the test on the first character is
    // false for an empty string.
    for (const Patient& p : {Patient{"Nadia Rahman", "1988-01-01", "Female", "B+", "Asthma", "Penicillin"},
                             Patient{"Tomas Eriksen", "1975-01-01", "Male", "O-", "Hypertension", ""},
                             Patient{"Leila Haddad", "2016-01-01", "Female", "A+", "", "Peanuts"},
                             Patient{"Samuel Okafor", "1961-01-01", "Male", "AB+", "Type 2 diabetes", ""}})
        patients.push_back(s.insert(
            "INSERT INTO medical_patients (business_id, name, date_of_birth, gender, blood_type, phone, medical_history, "
            "allergies, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, std::string(p.name), std::string(p.born), std::string(p.gender), std::string(p.blood),
             demo::demo_phone(business, n++), *p.history ? data::Value(std::string(p.history)) : data::Value(nullptr),
             *p.allergies ? data::Value(std::string(p.allergies)) : data::Value(nullptr), now, now}));

    // Relies on the insertion order above: index 0 is the first patient and index 1 the second.
    // The times lie far enough apart that two 30-minute visits do not overlap.
    for (const auto& [patient, time, reason] : {std::tuple{patients[0], "09:00", "Regular Consultation"},
                                                std::tuple{patients[1], "10:30", "Follow-Up"}})
        s.execute("INSERT INTO medical_appointments (business_id, patient_id, doctor_id, appointment_date, "
                  "appointment_time, duration, reason, status, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, 30, ?, 'Scheduled', ?, ?)",
                  {business, patient, first, today, std::string(time), std::string(reason), now, now});

    // The doctor's login shares the demo password: the owner's hash.
    const auto owner = s.query_row("SELECT password_hash FROM users WHERE id = ?", {b.owner.user_id});
    // The hash is copied as it stands, so no password is handled here; if the owner's row is not
    // found, the login is stored with a null hash. The account is created active and verified,
    // with an empty permission list beside its doctor role.
    const std::int64_t user = s.insert(
        "INSERT INTO users (business_id, branch_id, name, email, phone, password_hash, role, permission_codes, "
        "is_active, is_verified, created_at, updated_at) VALUES (?, ?, ?, ?, NULL, ?, 'doctor', '[]', 1, 1, ?, ?)",
        {business, b.main_branch_id, std::string("Dr. Amara Osei"), std::string("doctor@medical.demo.talvora.test"),
         owner ? owner->value("password_hash") : data::Value(nullptr), now, now});
    // This link is what doctor_self looks up; without it the login would be refused as not linked
    // to a doctor.
    s.execute("UPDATE medical_doctors SET user_id = ?, email = ? WHERE id = ?",
              {user, std::string("doctor@medical.demo.talvora.test"), first});
}

}  // namespace talvora::industries::medical
