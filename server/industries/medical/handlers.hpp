// The handlers of the medical desk; routes.cpp puts them in the route table.
#pragma once

#include "industries/medical/desk.hpp"

namespace talvora::industries::medical {

// Declares the endpoint functions as free functions with one shared signature, so that a route
// table can hold them side by side. The ones for patients and prescriptions take the business from
// the signed-in caller in the request and put it in their queries, so an id of another business
// looks like a missing record. They dereference the request's auth without testing it, so it must
// be filled in before they run. Bad input, missing records and conflicts leave them as exceptions,
// not as returned responses.
Response list_patients(Request&, Services&);
Response get_patient(Request&, Services&);
Response create_patient(Request&, Services&);
Response update_patient(Request&, Services&);
Response delete_patient(Request&, Services&);
// Answers with the file itself instead of a JSON envelope, and finds it by the "key" path
// parameter instead of a numeric id.
Response serve_patient_file(Request&, Services&);

Response list_doctors(Request&, Services&);
Response create_doctor(Request&, Services&);
Response update_doctor(Request&, Services&);
Response delete_doctor(Request&, Services&);
Response doctor_availability(Request&, Services&);
Response portal_status(Request&, Services&);
Response grant_portal(Request&, Services&);
Response revoke_portal(Request&, Services&);

Response list_types(Request&, Services&);
Response create_type(Request&, Services&);
Response update_type(Request&, Services&);
Response delete_type(Request&, Services&);

Response list_appointments(Request&, Services&);
Response create_appointment(Request&, Services&);
Response update_appointment(Request&, Services&);
Response delete_appointment(Request&, Services&);
Response dashboard(Request&, Services&);

// The path id changes meaning within this group: listing and adding take the id of a patient,
// changing and removing take the id of a prescription.
Response list_prescriptions(Request&, Services&);
Response add_prescription(Request&, Services&);
Response change_prescription(Request&, Services&);
Response remove_prescription(Request&, Services&);

Response list_invoices(Request&, Services&);
Response create_invoice(Request&, Services&);
Response update_invoice(Request&, Services&);
Response delete_invoice(Request&, Services&);
Response list_installments(Request&, Services&);
Response save_installments(Request&, Services&);
Response pay_installment(Request&, Services&);

Response list_reminders(Request&, Services&);
Response create_reminder(Request&, Services&);
Response update_reminder(Request&, Services&);
Response delete_reminder(Request&, Services&);

Response list_visits(Request&, Services&);
Response create_visit(Request&, Services&);
Response update_visit(Request&, Services&);
Response delete_visit(Request&, Services&);

Response list_insurance(Request&, Services&);
Response create_insurance(Request&, Services&);
Response update_insurance(Request&, Services&);
Response delete_insurance(Request&, Services&);

Response doctor_me(Request&, Services&);
Response doctor_appointments(Request&, Services&);
Response doctor_appointment_status(Request&, Services&);
Response doctor_patients(Request&, Services&);
Response doctor_prescriptions(Request&, Services&);
Response doctor_add_prescription(Request&, Services&);
Response doctor_change_prescription(Request&, Services&);
Response doctor_remove_prescription(Request&, Services&);

}  // namespace talvora::industries::medical
