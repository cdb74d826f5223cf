// Field readers, the audit entry and the doctor behind a portal login (see desk.hpp).
#include "industries/medical/desk.hpp"

#include <cctype>

#include "core/api/errors.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/update.hpp"
#include "industries/medical/clinic_rules.hpp"

namespace talvora::industries::medical {

namespace {

// The text of a field: none for absent, null or blank; 400 when not a text.
std::optional<std::string> given_text(const Json& body, std::string_view field, std::size_t max) {
    // Any length from 0 up to max is allowed, so a blank text is not an error and can be turned
    // into none below.
    auto text = app::optional_text(body, field, {0, max});
    if (!text || text->empty()) return std::nullopt;
    return text;
}

}  // namespace

// Absent, null and blank all become a null value, so a caller that must tell "not sent" from
// "cleared" has to test body.contains first, as update_invoice does.
data::Value text_value(const Json& body, std::string_view field, std::size_t max) {
    auto text = given_text(body, field, max);
    return text ? data::Value(*text) : data::Value(nullptr);
}

data::Value date_value(const Json& body, std::string_view field) {
    auto text = given_text(body, field, 40);
    if (!text) return nullptr;
    // Only the first ten characters are checked and kept, so "2024-05-01T09:00" is stored as
    // "2024-05-01"; what follows the date is ignored.
    const std::string day = text->substr(0, 10);
    if (!is_date(day)) throw BadRequest(std::string(field), std::string(field) + " must be a date (YYYY-MM-DD)");
    return day;
}

data::Value time_value(const Json& body, std::string_view field) {
    auto text = given_text(body, field, 16);
    if (!text) return nullptr;
    // Seconds are cut off in the same way: "09:30:00" becomes "09:30".
    const std::string hm = text->substr(0, 5);
    if (!is_time(hm)) throw BadRequest(std::string(field), std::string(field) + " must be a time (HH:MM)");
    return hm;
}

data::Value ref_value(data::Session& s, const Json& body, std::string_view field, std::string_view table,
                      std::int64_t business, std::string_view label) {
    // A missing id gives null and leaves it to the caller to decide whether the field is required.
    const auto id = app::optional_id(body, field);
    if (!id) return nullptr;
    // The business filter makes another business's row look the same as a missing one. The table
    // name is joined into the SQL because a placeholder cannot stand for it, so it must come from
    // code, never from the request.
    if (!s.query_row("SELECT id FROM " + std::string(table) + " WHERE id = ? AND business_id = ?", {*id, business}))
        throw BadRequest(std::string(field), std::string(label) + " not found");
    return *id;
}

data::Value phone_value(const Json& body, std::string_view field) {
    const data::Value phone = text_value(body, field, 40);
    // A null phone skips the format check, so the field stays optional; email_value follows the
    // same pattern.
    if (auto* p = std::get_if<std::string>(&phone); p && !app::is_phone(*p))
        throw BadRequest(std::string(field), "Please enter a valid phone number");
    return phone;
}

data::Value email_value(const Json& body, std::string_view field) {
    const data::Value email = text_value(body, field, 200);
    if (auto* e = std::get_if<std::string>(&email); e && !app::is_email(*e))
        throw BadRequest(std::string(field), "Please enter a valid email address");
    return email;
}

// Column names become part of the SQL text while values travel as parameters, so the names must be
// fixed in code. The list must not contain business_id, created_at or updated_at, which would then
// be named twice.
std::int64_t insert_columns(data::Session& s, const std::string& table, std::int64_t business, const Columns& c) {
    const std::string now = data::now_timestamp();
    std::string cols = "business_id, created_at, updated_at", marks = "?, ?, ?";
    std::vector<data::Value> params{business, now, now};
    // Names, marks and parameters grow together in one pass, which keeps each value in line with
    // its column.
    for (const auto& [column, value] : c) {
        cols += ", " + column;
        marks += ", ?";
        params.push_back(value);
    }
    return s.insert("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", params);
}

bool update_columns(data::Session& s, const std::string& table, std::int64_t business, std::int64_t id,
                    const Columns& c) {
    // False means that no row was updated for this id and business.
    return data::update_record(s, table, id, business, c) > 0;
}

Json text_json(const data::Row& row, std::string_view column) { return app::text_or_null(row, column); }

void audit(data::Session& s, const AuthContext& ctx, std::string_view action, std::string_view entity,
           std::int64_t id, const std::string& description) {
    // The entry carries just the id, not the changed fields. A create passes an empty object in
    // the first place, a delete in the second, and other actions pass the id in both.
    const Json ref{{"id", std::to_string(id)}};
    data::record_audit(s, &ctx, action, entity, id, action == "create" ? Json::object() : ref,
                       action == "delete" ? Json::object() : ref, description);
}

DoctorSelf doctor_self(data::Session& s, const AuthContext& ctx) {
    const std::int64_t business = app::business_of(ctx);
    // Matches both the user and the business, so a doctor row of another business does not count
    // as a link.
    const auto row = s.query_row("SELECT id, name FROM medical_doctors WHERE user_id = ? AND business_id = ?",
                                 {ctx.user_id, business});
    if (!row) throw Forbidden("This account is not linked to a doctor");
    return {row->get<std::int64_t>("id"), business, row->get<std::string>("name")};
}

// One appointment with this doctor is enough, whatever its date or status, since neither is part
// of the filter.
bool is_patient_of(data::Session& s, const DoctorSelf& doctor, std::int64_t patient) {
    return s
        .query_row("SELECT a.id FROM medical_appointments a WHERE a.business_id = ? AND a.doctor_id = ? "
                   "AND a.patient_id = ? LIMIT 1",
                   {doctor.business_id, doctor.id, patient})
        .has_value();
}

}  // namespace talvora::industries::medical
