// The route table of the medical desk. The clinic's endpoints need the
// desk's codes and a business with "access_medical" enabled; the follow-up
// views have codes of their own; the doctor portal is for role "doctor".
#include "core/app/scheduler.hpp"
#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "industries/medical/handlers.hpp"
#include "industries/medical/medical.hpp"

namespace talvora::industries::medical {

// Declared here so that routes() can hand it to the demo seeder list by name. The signature has to
// match the definition exactly: a differing parameter would declare a separate overload, and the
// link would fail.
void seed_demo(data::Session& s, const demo::DemoBusiness& b);

// Returns a freshly built table on each call, and on the first call also registers the seeder and
// the reminder job. A program that never asks for the routes therefore gets neither of them from
// here.
std::vector<app::Route> routes() {
    // The initializer of a function-local static runs once, even when threads race to it, so a
    // second call of routes() cannot add the seeder or the job twice. The bool carries no
    // information; it only gives the lambda something to initialize.
    static const bool once = [] {
        demo::add_seeder(seed_demo);
        // Each run passes the current time cut to 16 characters, the length of a minute value such
        // as "2020-01-01T09:30". The interval is read once, at registration, so a later change of
        // the setting does not reach a job already added.
        app::add_job({"medical reminders",
                      [](app::Services& s) { notify_due_reminders(s.db, data::now_timestamp().substr(0, 16)); }, -1,
                      reminder_interval()});
        return true;
    }();
    (void)once;
    using app::Access;
    // Goes into each policy below, the doctor's included, so no route here is without the business
    // feature.
    const std::vector<std::string> feature = {"access_medical"};
    // Holding one of these five is enough. "access_medical" is in both lists on purpose: here it
    // is a user's code, in the list above the business's feature.
    const std::vector<std::string> clinic = {"access_medical", "manage_patients", "manage_doctors",
                                             "manage_appointments", "manage_prescriptions"};
    // Widens the clinic list and never narrows it: one extra code gives six alternatives, the
    // three in choices give eight. It works on a copy, so calls do not affect each other, and it
    // captures locals by reference, so it must not outlive routes().
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> codes = clinic;
        codes.insert(codes.end(), more.begin(), more.end());
        return Access::any_of(codes, feature);
    };
    const Access desk = Access::any_of(clinic, feature);
    // Patients and doctors are the choices of the follow-up views too.
    const Access choices = with({"access_medical_reminders", "access_medical_patient_tracking", "access_medical_insurance"});
    // Someone holding just this code reaches the reminder routes and the two choice lists, but not
    // a single patient's record, which is under desk.
    const Access reminders = with({"access_medical_reminders"});
    const Access tracking = with({"access_medical_patient_tracking"});
    const Access insurance = with({"access_medical_insurance"});
    // The code list is empty and the role decides, so the desk's codes are not what opens the
    // portal. In the other direction, a doctor's login gets 403 on the clinic's patient list.
    const Access doctor{Access::Codes, {}, feature, {"doctor"}};
    const std::string m = "/api/v1/admin/medical";
    // The policy is chosen per method as well as per path: GET /patients takes choices while POST
    // /patients takes desk. A new row needs the same decision, since nothing is inherited from
    // neighbouring rows.
    return {
        {"GET", m + "/dashboard", desk, dashboard},
        {"GET", m + "/patients", choices, list_patients},
        {"POST", m + "/patients", desk, create_patient},
        {"GET", m + "/patients/:id", desk, get_patient},
        {"PATCH", m + "/patients/:id", desk, update_patient},
        {"DELETE", m + "/patients/:id", desk, delete_patient},
        {"GET", m + "/files/:key", desk, serve_patient_file},
        {"GET", m + "/doctors", choices, list_doctors},
        {"POST", m + "/doctors", desk, create_doctor},
        {"PATCH", m + "/doctors/:id", desk, update_doctor},
        {"DELETE", m + "/doctors/:id", desk, delete_doctor},
        {"GET", m + "/doctors/:id/availability", desk, doctor_availability},
        {"GET", m + "/doctors/:id/portal-status", desk, portal_status},
        {"POST", m + "/doctors/:id/portal-access", desk, grant_portal},
        {"DELETE", m + "/doctors/:id/portal-access", desk, revoke_portal},
        {"GET", m + "/appointment-types", desk, list_types},
        {"POST", m + "/appointment-types", desk, create_type},
        {"PATCH", m + "/appointment-types/:id", desk, update_type},
        {"DELETE", m + "/appointment-types/:id", desk, delete_type},
        {"GET", m + "/appointments", desk, list_appointments},
        {"POST", m + "/appointments", desk, create_appointment},
        {"PATCH", m + "/appointments/:id", desk, update_appointment},
        {"DELETE", m + "/appointments/:id", desk, delete_appointment},
        {"GET", m + "/patients/:id/prescriptions", desk, list_prescriptions},
        {"POST", m + "/patients/:id/prescriptions", desk, add_prescription},
        {"PATCH", m + "/prescriptions/:id", desk, change_prescription},
        {"DELETE", m + "/prescriptions/:id", desk, remove_prescription},
        {"GET", m + "/invoices", desk, list_invoices},
        {"POST", m + "/invoices", desk, create_invoice},
        {"PATCH", m + "/invoices/:id", desk, update_invoice},
        {"DELETE", m + "/invoices/:id", desk, delete_invoice},
        {"GET", m + "/invoices/:id/installments", desk, list_installments},
        {"POST", m + "/invoices/:id/installments", desk, save_installments},
        {"PATCH", m + "/invoices/:id/installments/:installmentId/pay", desk, pay_installment},
        {"GET", m + "/reminders", reminders, list_reminders},
        {"POST", m + "/reminders", reminders, create_reminder},
        {"PATCH", m + "/reminders/:id", reminders, update_reminder},
        {"DELETE", m + "/reminders/:id", reminders, delete_reminder},
        {"GET", m + "/patients/:id/visits", tracking, list_visits},
        {"POST", m + "/patients/:id/visits", tracking, create_visit},
        {"PATCH", m + "/visits/:id", tracking, update_visit},
        {"DELETE", m + "/visits/:id", tracking, delete_visit},
        {"GET", m + "/insurance", insurance, list_insurance},
        {"POST", m + "/insurance", insurance, create_insurance},
        {"PATCH", m + "/insurance/:id", insurance, update_insurance},
        {"DELETE", m + "/insurance/:id", insurance, delete_insurance},
        {"GET", "/api/v1/doctor/me", doctor, doctor_me},
        {"GET", "/api/v1/doctor/appointments", doctor, doctor_appointments},
        {"PATCH", "/api/v1/doctor/appointments/:id/status", doctor, doctor_appointment_status},
        {"GET", "/api/v1/doctor/patients", doctor, doctor_patients},
        {"GET", "/api/v1/doctor/patients/:id/prescriptions", doctor, doctor_prescriptions},
        {"POST", "/api/v1/doctor/patients/:id/prescriptions", doctor, doctor_add_prescription},
        {"PATCH", "/api/v1/doctor/prescriptions/:id", doctor, doctor_change_prescription},
        {"DELETE", "/api/v1/doctor/prescriptions/:id", doctor, doctor_remove_prescription},
    };
}

}  // namespace talvora::industries::medical
