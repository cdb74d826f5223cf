// Doctors of the caller's business with their weekly hours, and the login a
// doctor gets to the doctor portal: a user of role "doctor" linked to the
// doctor record. Revoking the login deactivates that user, clears its
// password and ends its sessions.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/auth.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "industries/medical/clinic_rules.hpp"
#include "industries/medical/handlers.hpp"

namespace talvora::industries::medical {

namespace {

// Manages a business's doctor records and the user accounts through which doctors sign in. A
// request body becomes a column map in read_body, is written in a transaction, and the row is read
// back so that the reply shows what is stored. The user_id column joins the two halves: granting
// access sets or reuses it, and revoking access or deleting the doctor ends the login it points
// to. Update, grant and revoke lock the doctor row before reading it. Each write adds its audit
// entry in the same transaction.
constexpr const char* kNotFound = "Doctor not found";
// Ends in its business condition, so callers append " AND ..." or an ORDER BY. The columns must
// cover what doctor_json, schedule_json and the portal functions read from the row.
constexpr std::string_view kSelect =
    "SELECT id, name, specialization, phone, email, license_number, is_active, working_days, work_start_time, "
    "work_end_time, user_id FROM medical_doctors WHERE business_id = ?";
// The order matters: read_body walks this list to put the days it receives in week order.
const std::vector<std::string> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// A doctor of another business gives an empty result, just like an id that does not exist.
std::optional<data::Row> find(data::Session& s, std::int64_t business, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND id = ?", {business, id});
}

Json schedule_json(const data::Row& row) {
    // With exceptions turned off, unreadable text parses to a discarded value, which is not an
    // array and so becomes an empty list instead of failing the request.
    Json days = Json::parse(row.get<std::string>("working_days"), nullptr, false);
    if (!days.is_array()) days = Json::array();
    const auto start = row.get_opt<std::string>("work_start_time"), end = row.get_opt<std::string>("work_end_time");
    // No days and no times reads as null, the same value that clears a schedule in read_body. A
    // start time alone still gives an object, with an empty list of days and an empty end time.
    if (days.empty() && !start && !end) return nullptr;
    return {{"workingDays", days}, {"workStartTime", start.value_or("")}, {"workEndTime", end.value_or("")}};
}

Json doctor_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"specialization", row.get_opt<std::string>("specialization").value_or("")},
            {"phone", row.get_opt<std::string>("phone").value_or("")},
            {"email", row.get_opt<std::string>("email").value_or("")},
            {"licenseNumber", row.get_opt<std::string>("license_number").value_or("")},
            {"isActive", row.get<bool>("is_active")},
            {"schedule", schedule_json(row)}};
}

// The columns a body sets (every field on create, the given ones on update).
Columns read_body(const Json& body, bool creating) {
    Columns c;
    // The name must have 1 to 200 characters whenever it is read, so an update may leave it out
    // but cannot blank it.
    if (creating || body.contains("name")) c["name"] = app::require_text(body, "name", {1, 200});
    if (body.contains("specialization")) c["specialization"] = text_value(body, "specialization", 200);
    if (body.contains("licenseNumber")) c["license_number"] = text_value(body, "licenseNumber", 100);
    if (body.contains("phone")) c["phone"] = phone_value(body, "phone");
    if (body.contains("email")) c["email"] = email_value(body, "email");
    // The flag is stored as the integer 1 or 0; when it is not sent, the column stays out of the
    // map.
    if (auto active = app::optional_bool(body, "isActive")) c["is_active"] = std::int64_t{*active ? 1 : 0};
    // A schedule is replaced as a whole. Sending only workingDays to a doctor with stored hours
    // clears both times, because time_value gives null for an absent field.
    if (auto it = body.find("schedule"); it != body.end()) {
        if (it->is_null()) {
            // An empty list is stored rather than null because schedule_json reads this column as
            // text that must be present.
            c["working_days"] = std::string("[]");
            c["work_start_time"] = nullptr;
            c["work_end_time"] = nullptr;
        } else {
            if (!it->is_object()) throw BadRequest("schedule", "schedule must be an object");
            Json days = Json::array();
            if (auto d = it->find("workingDays"); d != it->end() && !d->is_null()) {
                if (!d->is_array()) throw BadRequest("schedule.workingDays", "workingDays must be a list");
                // The outer loop fixes the order and the break drops repeats: Wed, Mon, Wed is
                // stored as Mon, Wed.
                for (const std::string& day : kDays)  // in week order, once each
                    for (const auto& v : *d) {
                        // The type is tested before the value is read as a string, since
                        // get<std::string> throws its own error on other JSON types.
                        if (!v.is_string() || std::find(kDays.begin(), kDays.end(), v.get<std::string>()) == kDays.end())
                            throw BadRequest("schedule.workingDays", "workingDays holds Mon to Sun");
                        if (v.get<std::string>() == day) {
                            days.push_back(day);
                            break;
                        }
                    }
            }
            const data::Value start = time_value(*it, "workStartTime"), end = time_value(*it, "workEndTime");
            const auto* s = std::get_if<std::string>(&start);
            const auto* e = std::get_if<std::string>(&end);
            // The times are compared only when both are given, which also guards the two
            // dereferences. Equal times pass; 22:00 to 06:00 is refused, so a shift cannot run
            // past midnight.
            if (s && e && *minutes_of(*s) > *minutes_of(*e))
                throw BadRequest("schedule.workEndTime", "The end time must not be before the start time");
            c["working_days"] = days.dump();
            c["work_start_time"] = start;
            c["work_end_time"] = end;
        }
    }
    return c;
}

std::string read_password(const Json& body) {
    auto it = body.find("password");
    // The type is checked before get_ref, which throws on a value that is not a string. The
    // password is returned as sent, without trimming.
    if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        throw BadRequest("password", "password is required");
    const auto& text = it->get_ref<const std::string&>();
    if (text.size() < 8) throw BadRequest("password", "Password must be at least 8 characters");
    if (text.size() > 256) throw BadRequest("password", "Password must be at most 256 characters");
    return text;
}

// The portal login of a doctor row: its user when linked and active.
std::optional<data::Row> portal_user(data::Session& s, const data::Row& doctor) {
    // Two states read as no access: a doctor who was not given a login, and one whose login was
    // ended. The second keeps its user_id, so the link alone proves nothing and the user row has
    // to be checked.
    const auto user = doctor.get_opt<std::int64_t>("user_id");
    if (!user) return std::nullopt;
    return s.query_row("SELECT id, email FROM users WHERE id = ? AND is_active = 1 AND password_hash IS NOT NULL",
                       {*user});
}

void end_login(data::Session& s, std::int64_t user) {
    // Unsets both conditions that portal_user tests. The user row itself stays, so a link to it
    // remains valid and grant_portal can bring it back.
    s.execute("UPDATE users SET is_active = 0, password_hash = NULL, updated_at = ? WHERE id = ?",
              {data::now_timestamp(), user});
    // Tokens issued earlier would otherwise stay in the table after the account is closed.
    s.execute("DELETE FROM auth_tokens WHERE user_id = ?", {user});
}

}  // namespace

Response list_doctors(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Json rows = app::rows_json(services.db.query(std::string(kSelect) + " ORDER BY lower(name), id", {business}), doctor_json);
    // The query has no limit, so the number of rows is also the total.
    return Response::json(app::paged_a(rows, static_cast<std::int64_t>(rows.size())));
}

Response create_doctor(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    // The body is checked before the transaction starts, so bad input throws before anything is
    // written.
    const Columns c = read_body(app::object_body(request), true);
    const Json doctor = services.db.transaction([&](data::Session& s) {
        const std::int64_t id = insert_columns(s, "medical_doctors", business, c);
        // The new row is read back in the same transaction, so it can be used without a test, and
        // the reply includes columns the body did not set.
        const auto row = find(s, business, id);
        audit(s, ctx, "create", "medical_doctor", id, "Doctor " + row->get<std::string>("name") + " added");
        return doctor_json(*row);
    });
    return app::ok(doctor, "Doctor added", 201);
}

Response update_doctor(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Columns c = read_body(app::object_body(request), false);
    const Json doctor = services.db.transaction([&](data::Session& s) {
        // The lock is taken before the row is read, so the check, the write and the read-back all
        // happen under it. If no row could be locked, find is not run.
        if (!data::lock_record(s, "medical_doctors", id, business) || !find(s, business, id)) throw NotFound(kNotFound);
        update_columns(s, "medical_doctors", business, id, c);
        const auto row = find(s, business, id);
        audit(s, ctx, "update", "medical_doctor", id, "Doctor " + row->get<std::string>("name") + " updated");
        return doctor_json(*row);
    });
    return app::ok(doctor, "Doctor updated");
}

Response delete_doctor(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // The row is read before the delete because its user_id and name are needed for the login
        // and the audit entry.
        const auto row = find(s, business, id);
        if (!row) throw NotFound(kNotFound);
        // The login has to be ended here: the link disappears with the doctor row, while the user
        // row remains and would still be active.
        if (auto user = row->get_opt<std::int64_t>("user_id")) end_login(s, *user);
        s.execute("DELETE FROM medical_doctors WHERE id = ? AND business_id = ?", {id, business});
        audit(s, ctx, "delete", "medical_doctor", id, "Doctor " + row->get<std::string>("name") + " deleted");
    });
    return app::ok(nullptr, "Doctor deleted");
}

Response doctor_availability(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const auto row = services.db.with_session([&](data::Session& s) { return find(s, business, request.id_param()); });
    if (!row) throw NotFound(kNotFound);
    return app::ok(schedule_json(*row));
}

Response portal_status(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        const auto row = find(s, business, request.id_param());
        if (!row) throw NotFound(kNotFound);
        // With an active login the reply shows the address used to sign in; otherwise it shows the
        // doctor's contact address, or an empty text.
        const auto user = portal_user(s, *row);
        return app::ok({{"hasPortalAccess", user.has_value()},
                        {"email", user ? user->get<std::string>("email") : row->get_opt<std::string>("email").value_or("")}});
    });
}

Response grant_portal(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const std::string email = app::require_email(body, "email");
    // Hashing is done before the transaction so that the doctor row is not locked while it runs.
    const std::string hash = data::hash_password(read_password(body));
    try {
        services.db.transaction([&](data::Session& s) {
            // The lock makes two grants for one doctor run in turn; without it both could find no
            // linked user and each insert one.
            if (!data::lock_record(s, "medical_doctors", id, business)) throw NotFound(kNotFound);
            const auto row = find(s, business, id);
            if (!row) throw NotFound(kNotFound);
            const std::string now = data::now_timestamp();
            const auto linked = row->get_opt<std::int64_t>("user_id");
            // A linked user is reused, also after a revoke: it gets the new address and password
            // and becomes active again, and no second account is created.
            if (linked) {
                s.execute("UPDATE users SET email = ?, password_hash = ?, is_active = 1, updated_at = ? "
                          "WHERE id = ? AND business_id = ?",
                          {email, hash, now, *linked, business});
                // Sessions opened under the former password must not outlive it.
                s.execute("DELETE FROM auth_tokens WHERE user_id = ?", {*linked});
            } else {
                // Name and phone come from the doctor row. The role and the empty permission list
                // are fixed in the statement, so the body cannot choose them.
                const std::int64_t user = s.insert(
                    "INSERT INTO users (business_id, name, email, phone, password_hash, role, permission_codes, "
                    "is_active, is_verified, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'doctor', '[]', 1, 1, ?, ?)",
                    {business, row->get<std::string>("name"), email, row->value("phone"), hash, now, now});
                // Without this link portal_user would report no access, and the next grant would
                // try to insert another user.
                s.execute("UPDATE medical_doctors SET user_id = ? WHERE id = ? AND business_id = ?", {user, id, business});
            }
            audit(s, ctx, "update", "medical_doctor", id,
                  "Portal access granted to Dr. " + row->get<std::string>("name"));
        });
    } catch (const data::UniqueViolation&) {
        // Both the update and the insert can collide with an existing address. The catch sits
        // outside the transaction, so the exception has already left it when it becomes a
        // Conflict.
        throw Conflict("A user with this email already exists");
    }
    return app::ok({{"hasPortalAccess", true}, {"email", email}}, "Portal access granted");
}

Response revoke_portal(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        if (!data::lock_record(s, "medical_doctors", id, business)) throw NotFound(kNotFound);
        const auto row = find(s, business, id);
        if (!row) throw NotFound(kNotFound);
        // A doctor without a login is no error: the revoke still succeeds and is logged. The
        // user_id stays in place, which lets a later grant reuse the account.
        if (auto user = row->get_opt<std::int64_t>("user_id")) end_login(s, *user);
        audit(s, ctx, "update", "medical_doctor", id, "Portal access revoked from Dr. " + row->get<std::string>("name"));
    });
    return app::ok({{"hasPortalAccess", false}}, "Portal access revoked");
}

}  // namespace talvora::industries::medical
