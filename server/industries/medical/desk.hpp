// What the handlers of the medical desk share: the field readers of its
// bodies, its record shapes on the wire, the audit entry that leaves the
// clinical text out, and the doctor behind a portal login.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::medical {

using app::Services;
// Stored columns and their values, as a body sets them.
using Columns = std::map<std::string, data::Value>;

// Blank, null or absent gives null; otherwise the trimmed text, at most `max` bytes.
data::Value text_value(const Json& body, std::string_view field, std::size_t max = 255);
// A date "YYYY-MM-DD" (a longer ISO-8601 text is cut to its first ten
// characters); blank, null or absent gives null; anything else 400.
data::Value date_value(const Json& body, std::string_view field);
// "HH:MM"; blank, null or absent gives null.
data::Value time_value(const Json& body, std::string_view field);
// A record id of `table` in `business` (absent, null or "" gives null); 400
// naming the field when it is not one of the business's records.
data::Value ref_value(data::Session& s, const Json& body, std::string_view field, std::string_view table,
                      std::int64_t business, std::string_view label);
// A phone number (the service's phone check) or an e-mail address; blank gives null.
data::Value phone_value(const Json& body, std::string_view field);
data::Value email_value(const Json& body, std::string_view field);

// Inserts a record of `business` into `table` with `c` and both time stamps; the new id.
std::int64_t insert_columns(data::Session& s, const std::string& table, std::int64_t business, const Columns& c);
// Writes `c` and the update stamp to record `id` of `business`; false when there is no such record.
bool update_columns(data::Session& s, const std::string& table, std::int64_t business, std::int64_t id,
                    const Columns& c);

// The JSON text of a column, null when null.
Json text_json(const data::Row& row, std::string_view column);

// The activity-log entry of a change to a medical record: who, what kind,
// which id and a short description; never the record's clinical content.
void audit(data::Session& s, const AuthContext& ctx, std::string_view action, std::string_view entity,
           std::int64_t id, const std::string& description);

// Wire shapes.
Json patient_fields(const data::Row& row);  // without its files
Json patient_json(data::Session& s, std::int64_t business, const data::Row& row);  // with its documents and images
Json prescription_json(const data::Row& row);               // row of kPrescriptionSelect
extern const std::string kPrescriptionSelect;  // ends in "WHERE r.business_id = ?"
Json appointment_json(const data::Row& row);   // row of kAppointmentSelect
extern const std::string kAppointmentSelect;   // ends in "WHERE a.business_id = ?"

// The doctor record of a signed-in doctor; Forbidden when the login is not linked to one.
struct DoctorSelf {
    std::int64_t id;
    std::int64_t business_id;
    std::string name;
};
DoctorSelf doctor_self(data::Session& s, const AuthContext& ctx);
// Whether `patient` has an appointment with `doctor`.
bool is_patient_of(data::Session& s, const DoctorSelf& doctor, std::int64_t patient);

// Prescription writes shared by both portals. `doctor` is recorded on create.
Json create_prescription(data::Session& s, const AuthContext& ctx, std::int64_t patient, const Json& body,
                         data::Value doctor);
Json update_prescription(data::Session& s, const AuthContext& ctx, std::int64_t id, const Json& body);
void delete_prescription(data::Session& s, const AuthContext& ctx, std::int64_t id);
Json prescriptions_of(data::Session& s, std::int64_t business, std::int64_t patient);

// Appointment status change shared by both portals.
void set_appointment_status(data::Session& s, const AuthContext& ctx, std::int64_t id, const std::string& status,
                            std::optional<std::int64_t> doctor);
extern const std::initializer_list<std::string_view> kAppointmentStatuses;

}  // namespace talvora::industries::medical
