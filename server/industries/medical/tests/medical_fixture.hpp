// What the medical suites share: a clinic with an owner, shortcuts for its
// records, and a doctor with a portal login.
#pragma once

#include <cstdlib>
#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

class MedicalTest : public ApiTest {
protected:
    void SetUp() override {
        // Due reminders are looked for every second.
        setenv("TALVORA_MEDICAL_REMINDER_SECONDS", "1", 1);
        ApiTest::SetUp();
        if (IsSkipped()) return;
        clinic = create_business(db(), "Clinic");
        owner = user(clinic.business_id);
    }

    static std::string path(const std::string& rest) { return "/admin/medical/" + rest; }

    // The new record's id; fails the test unless created.
    std::string add(const std::string& what, const Json& body, const std::string& as = {}) {
        auto r = call("POST", path(what), as.empty() ? owner : as, body);
        EXPECT_EQ(r.status, 201) << what << " " << body.dump() << " -> " << r.body;
        return r.status == 201 ? r.json()["data"].value("id", "") : std::string();
    }
    std::string patient(const std::string& name, const std::string& as = {}) {
        return add("patients", {{"name", name}, {"gender", "Female"}, {"phone", ""}}, as);
    }
    // A doctor working Monday to Friday, 09:00 to 18:00.
    std::string doctor(const std::string& name, const std::string& as = {}) {
        return add("doctors", {{"name", name},
                               {"specialization", "General Physician"},
                               {"schedule",
                                {{"workingDays", {"Mon", "Tue", "Wed", "Thu", "Fri"}},
                                 {"workStartTime", "09:00"},
                                 {"workEndTime", "18:00"}}}},
                   as);
    }
    HttpResponse book(const std::string& patient_id, const std::string& doctor_id, const std::string& date,
                      const std::string& time, const std::string& as = {}) {
        return call("POST", path("appointments"), as.empty() ? owner : as,
                    {{"patientId", patient_id}, {"doctorId", doctor_id}, {"appointmentDate", date},
                     {"appointmentTime", time}, {"reason", ""}, {"status", "Scheduled"}});
    }
    // Grants the doctor a portal login and signs in with it.
    std::string doctor_login(const std::string& doctor_id, const std::string& email) {
        auto r = call("POST", path("doctors/" + doctor_id + "/portal-access"), owner,
                      {{"email", email}, {"password", "doctor-pass-1"}});
        EXPECT_EQ(r.status, 200) << r.body;
        const std::string token = sign_in(email, "doctor-pass-1");
        EXPECT_FALSE(token.empty());
        return token;
    }

    // 2027-01-04 is a Monday.
    static constexpr const char* kMonday = "2027-01-04";

    Tenant clinic;
    std::string owner;
};

}  // namespace talvora::test
