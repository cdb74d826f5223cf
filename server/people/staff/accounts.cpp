// Staff accounts of the caller's business: the list, creating an account
// (with a welcome mail), changing its name, role, codes and status, deleting
// one or many, and resetting a password. Managers are the owner and holders
// of "manage_staff"; see grants.hpp for what each may grant. Every change is
// audited; a change of an account's codes notifies it, so its client re-reads
// them, and the service reads them afresh on every request anyway.
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/query.hpp"
#include "core/data/timestamp.hpp"
#include "core/notifications/notifications.hpp"
#include "people/staff/handlers.hpp"

namespace talvora::people::staff {

namespace {

// Both password limits are compared with size(), so they count bytes. The messages in
// read_password repeat the numbers 8 and 256 as text; change them together.
constexpr std::size_t kMinPassword = 8;
constexpr std::size_t kMaxPassword = 256;
// Compared with the list as it was sent, before repeated ids are dropped, so 501 copies of one id
// are refused too.
constexpr std::size_t kMaxBulk = 500;

// Ends in a condition, so callers narrow it by appending " AND ...". Its one placeholder is the
// business id, which must therefore be the first parameter bound. Both joins repeat the business,
// so a role or department id that belongs elsewhere yields nulls and not another business's data.
const std::string kAccountSelect = std::string(
    "SELECT u.id, u.name, u.email, u.phone, u.role, u.permission_codes, u.custom_role_id, u.is_active, "
    "u.employee_code, u.employee_type, u.branch_id, u.designation, u.department_id, u.created_at, "
    "d.name AS department, r.permission_codes AS role_codes "
    "FROM users u "
    "LEFT JOIN custom_roles r ON r.id = u.custom_role_id AND r.business_id = u.business_id "
    "LEFT JOIN departments d ON d.id = u.department_id AND d.business_id = u.business_id "
    "WHERE u.business_id = ? AND ") + kStaffRoles;

// Takes eleven parameters for thirteen columns: is_active and is_verified are fixed at 1, so a new
// account can be used at once. The last two parameters are the creation and update times.
constexpr std::string_view kInsert =
    "INSERT INTO users (business_id, branch_id, name, email, phone, password_hash, role, permission_codes, "
    "custom_role_id, is_active, is_verified, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?)";
// Writes all these columns on every call, so the caller has to pass the stored value for whatever
// the request left out.
constexpr std::string_view kUpdate =
    "UPDATE users SET name = ?, phone = ?, role = ?, permission_codes = ?, custom_role_id = ?, is_active = ?, "
    "updated_at = ? WHERE id = ? AND business_id = ?";
constexpr std::string_view kSetPassword =
    "UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ? AND business_id = ?";
constexpr std::string_view kDelete = "DELETE FROM users WHERE id = ? AND business_id = ?";
constexpr std::string_view kRole = "SELECT id, permission_codes FROM custom_roles WHERE id = ? AND business_id = ?";
constexpr std::string_view kBusinessName = "SELECT name FROM businesses WHERE id = ?";
constexpr std::string_view kActorName = "SELECT name FROM users WHERE id = ?";

Json text_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}

// Needs the columns of kAccountSelect, including the alias role_codes. Null codes are parsed as an
// empty text. The account's own codes and those of its custom role stay in separate fields,
// because update_staff edits the first alone while the rights checks use effective().
Account account_of(const data::Row& row) {
    Account a;
    a.id = row.get<std::int64_t>("id");
    a.name = row.get<std::string>("name");
    a.email = row.get<std::string>("email");
    a.role = row.get<std::string>("role");
    a.codes = data::parse_codes(row.get_opt<std::string>("permission_codes").value_or(""));
    a.role_codes = data::parse_codes(row.get_opt<std::string>("role_codes").value_or(""));
    a.custom_role_id = row.get_opt<std::int64_t>("custom_role_id");
    a.active = row.get<bool>("is_active");
    return a;
}

// Turns the stored spelling into the one sent to clients: a stored "a_b" goes out as "a-b".
// update_staff accepts either spelling back.
std::string wire_role(std::string role) {
    std::replace(role.begin(), role.end(), '_', '-');
    return role;
}

// StaffMember.
Json staff_json(const data::Row& row) {
    // The result is both the answer to the client and the before/after record of the audit, so a
    // field added here shows up in both. update_staff also compares its permissionCodes to decide
    // on a notice. The password hash is not among the selected columns and cannot slip in.
    const Account a = account_of(row);
    Json department = nullptr;
    // The object depends on the id alone: an account whose department id finds no match in the
    // join still gets an object, with a null name.
    if (auto id = row.get_opt<std::int64_t>("department_id"))
        department = {{"id", std::to_string(*id)}, {"name", text_or_null(row, "department")}};
    return Json{{"id", std::to_string(a.id)},
                {"fullName", a.name},
                {"email", a.email},
                {"phoneNumber", text_or_null(row, "phone")},
                {"role", wire_role(a.role)},
                {"permissionCodes", codes_json(a.codes)},
                {"customRoleId", id_json(a.custom_role_id)},
                {"isActive", a.active},
                {"employeeId", text_or_null(row, "employee_code")},
                {"employeeType", text_or_null(row, "employee_type")},
                {"designation", text_or_null(row, "designation")},
                {"department", department},
                {"branchId", id_json(row.get_opt<std::int64_t>("branch_id"))},
                {"createdAt", row.get<std::string>("created_at")}};
}

// Empty for an unknown id, for an account of another business and for one outside kStaffRoles
// alike, so callers answer all of these in the same way.
std::optional<data::Row> find_row(data::Session& s, std::int64_t business_id, std::int64_t id) {
    return s.query_row(kAccountSelect + " AND u.id = ?", {business_id, id});
}

// An optional phone: none when absent, an empty optional to clear (null or blank).
std::optional<std::optional<std::string>> read_phone(const Json& body) {
    // Three results, told apart by the two layers: the outer optional is empty when the key is
    // absent (keep the phone), the inner one is empty for null or blank (clear it), and otherwise
    // the number is inside. update_staff relies on the difference.
    auto it = body.find("phoneNumber");
    if (it == body.end()) return std::nullopt;
    auto text = it->is_null() ? std::nullopt : app::optional_text(body, "phoneNumber", {0, 32});
    // The type is spelled out because a bare nullopt would empty the outer optional and read as
    // "not sent", leaving the old phone in place.
    if (!text || text->empty()) return std::optional<std::string>{};
    if (!app::is_phone(*text)) throw BadRequest("phoneNumber", "Please enter a valid phone number");
    return text;
}

std::string read_password(const Json& body, std::string_view field) {
    const std::string name(field);
    auto it = body.find(field);
    // is_string() has to come before get_ref, which throws its own error on any other JSON type.
    // Absent, null and empty share one message; a number or a list falls through to the next
    // check.
    if (it == body.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
        throw BadRequest(name, name + " is required");
    if (!it->is_string()) throw BadRequest(name, name + " must be a text");
    const auto& text = it->get_ref<const std::string&>();
    if (text.size() < kMinPassword) throw BadRequest(name, "Password must be at least 8 characters");
    if (text.size() > kMaxPassword) throw BadRequest(name, "Password must be at most 256 characters");
    return text;
}

// The custom role named by `role_id`, which must be of the caller's business.
Codes role_codes(data::Session& s, const AuthContext& ctx, std::int64_t role_id) {
    // The business is part of the lookup, so another business's role id gives the same "Role not
    // found" as an unknown one. A role with null codes counts as a role with none.
    const auto row = s.query_row(kRole, {role_id, ctx.business_id});
    if (!row) throw BadRequest("customRoleId", "Role not found");
    return data::parse_codes(row->get_opt<std::string>("permission_codes").value_or(""));
}

data::Value id_value(std::optional<std::int64_t> id) { return id ? data::Value(*id) : data::Value(nullptr); }

// Stores the notice through the session of the running transaction, so it is rolled back with the
// change. The record is only collected in `out`; the caller passes it to push_all once the
// transaction has returned, so no client hears of a change that did not happen.
void notify_codes_changed(data::Session& s, std::int64_t user_id, std::vector<std::pair<std::int64_t, Json>>& out) {
    out.emplace_back(user_id, notifications::add_notification(
                                  s, user_id,
                                  {"Your access was updated", "Your permissions have changed.", "permission_update"}));
}

void push_all(const std::vector<std::pair<std::int64_t, Json>>& notices) {
    for (const auto& [user, record] : notices) notifications::push_notification(user, record);
}

// Mails are sent after the commit; a failure is logged and leaves the change.
void send_mail(Services& services, const std::string& to, const std::string& subject, const std::string& text) {
    try {
        services.mail.send(to, subject, text);
    } catch (const std::exception& e) {
        spdlog::warn("staff mail could not be sent: {}", e.what());
    }
}

std::string business_name(data::Session& s, std::int64_t business_id) {
    const auto row = s.query_row(kBusinessName, {business_id});
    // The fallback is worded to fit the sentences of the mails, as in "created for you at your
    // business".
    return row ? row->get<std::string>("name") : std::string("your business");
}

// Takes a positive integer or a text of digits, since the answers here send ids as text. 7, "7"
// and "007" all give 7; 0, "0", "-7", "" and 1.5 are refused.
std::int64_t id_of(const Json& value, std::string_view field) {
    const std::string name(field);
    if (value.is_number_integer() && value.get<std::int64_t>() > 0) return value.get<std::int64_t>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // Eighteen digits are at most 999999999999999999, which fits in 64 bits, so stoll cannot
        // go out of range. The length test must stay ahead of the conversion.
        if (!text.empty() && text.size() <= 18 && std::all_of(text.begin(), text.end(), ::isdigit)) {
            const std::int64_t v = std::stoll(text);
            if (v > 0) return v;
        }
    }
    throw BadRequest(name, name + " must be an id");
}

// Malformed text is refused, but a number out of range is moved to the nearest bound: for a range
// starting at 1, "0" becomes 1, while "-5", "abc" and ten digits are errors. The nine-digit cap
// keeps stoll in range.
std::int64_t query_int(const Request& request, std::string_view name, std::int64_t fallback, std::int64_t min,
                       std::int64_t max) {
    const auto text = request.query_param(name);
    if (!text || text->empty()) return fallback;
    if (text->size() > 9 || !std::all_of(text->begin(), text->end(), ::isdigit))
        throw BadRequest(std::string(name), std::string(name) + " must be a whole number");
    return std::clamp<std::int64_t>(std::stoll(*text), min, max);
}

}  // namespace

// Absent, null and "" all come back empty. A caller that must tell "not sent" from "cleared" has
// to look for the key itself, as update_staff does.
std::optional<std::int64_t> optional_id(const Json& body, std::string_view field) {
    auto it = body.find(field);
    if (it == body.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
        return std::nullopt;
    return id_of(*it, field);
}

Json id_json(std::optional<std::int64_t> id) { return id ? Json(std::to_string(*id)) : Json(nullptr); }

// An account of another business is reported as not found, the same as an id that does not exist.
Account find_account(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    const auto row = find_row(s, ctx.business_id, id);
    if (!row) throw NotFound(kEmployeeNotFound);
    return account_of(*row);
}

// Passed by the update, both deletes and the password reset. It compares effective() and not the
// account's own codes, so rights that come through a custom role count as well. Run it in the
// transaction that writes, on the row read there.
void check_target(const AuthContext& ctx, const Account& target) {
    if (target.id == ctx.user_id) throw Forbidden("You cannot change your own account here");
    check_within(ctx, target.effective());
}

Response list_staff(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    // Other desks pick staff from this list (ticket assignees, attendance,
    // leave, payroll, tasks, reviews, real-estate agents, riders, the staff
    // member a document is shared with).
    require(ctx, {"manage_staff", "create_tickets", "update_tickets", "manage_attendance", "manage_leave",
                  "manage_payroll", "manage_tasks", "manage_reviews", "manage_re_leads", "manage_re_deals",
                  "manage_re_viewings", "manage_re_maintenance", "handle_deliveries", "manage_documents"});
    // The conditions and `params` grow side by side: each placeholder added to the text needs its
    // value appended in the same order.
    std::string sql = kAccountSelect;
    std::vector<data::Value> params = {ctx.business_id};
    // Callers outside the main branch see their own branch only. Accounts without a branch, such
    // as those created from the main branch, do not match the equality and are left out for them.
    if (!ctx.branch_is_main) {
        sql += " AND u.branch_id = ?";
        params.emplace_back(ctx.branch_id);
    }
    if (auto search = request.query_param("search"); search && !search->empty()) {
        std::string pattern;
        // Escapes the LIKE wildcards so they match themselves: "A_b" becomes a\_b and is bound as
        // %a\_b%, which does not find "axb". The backslash is escaped too, being the escape
        // character. The unsigned type matters because tolower is undefined for negative values.
        for (unsigned char c : *search) {
            if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            pattern += static_cast<char>(std::tolower(c));
        }
        sql += " AND (lower(u.name) LIKE ? ESCAPE '\\' OR lower(u.email) LIKE ? ESCAPE '\\')";
        params.emplace_back("%" + pattern + "%");
        params.emplace_back("%" + pattern + "%");
    }
    // "all" means the same as no filter. The text is wrapped in Json so that id_of applies its
    // usual rules for ids.
    if (auto role = request.query_param("customRoleId"); role && !role->empty() && *role != "all") {
        sql += " AND u.custom_role_id = ?";
        params.emplace_back(id_of(Json(*role), "customRoleId"));
    }
    if (auto active = request.query_param("isActive"); active && !active->empty()) {
        if (*active != "true" && *active != "false") throw BadRequest("isActive", "isActive must be true or false");
        sql += " AND u.is_active = ?";
        params.emplace_back(std::int64_t{*active == "true"});
    }
    // Newest first, by a unique key. Each page is cut from a fresh query, so the order must be the
    // same every time or rows would repeat or vanish between pages.
    sql += " ORDER BY u.id DESC";

    const data::Rows rows = services.db.query(sql, params);
    Json all = Json::array();
    for (const auto& row : rows) all.push_back(staff_json(row));
    const auto total = static_cast<std::int64_t>(all.size());
    // Without a limit the whole list is returned, and a page given alone has no effect.
    if (!request.query_param("limit")) return Response::json(app::paged_a(std::move(all), total));

    const std::int64_t limit = query_int(request, "limit", 20, 1, data::kMaxPageLimit);
    const std::int64_t page = query_int(request, "page", 1, 1, 1'000'000);
    Json slice = Json::array();
    // With limit 20 and 45 rows, page 2 takes indexes 20 to 39 and page 3 takes 40 to 44. Page 4
    // starts at 60 and comes back empty, still with the total of 45.
    for (std::int64_t i = (page - 1) * limit; i < total && i < page * limit; ++i) slice.push_back(all[i]);
    Json body = app::paged_a(std::move(slice), total);
    body["page"] = page;
    body["limit"] = limit;
    return Response::json(body);
}

Response create_staff(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const Json& body = app::object_body(request);
    const std::string name = app::require_text(body, "fullName", {1, 150});
    const std::string email = app::require_email(body, "email");
    // A new account has no phone to keep, so "not sent" and "cleared" are folded into one empty
    // value.
    const auto phone = read_phone(body).value_or(std::nullopt);
    const std::string password = read_password(body, "password");
    const std::string role = app::optional_choice(body, "role", {"staff"}).value_or("staff");
    Codes codes = body.contains("permissionCodes") && !body["permissionCodes"].is_null()
                      ? read_codes(body["permissionCodes"], "permissionCodes")
                      : Codes{};
    const auto custom_role_id = optional_id(body, "customRoleId");
    // Hashing is slow, so it is done before the transaction opens and not while it is held.
    const std::string hash = data::hash_password(password);

    std::string business;
    Json record;
    try {
        record = services.db.transaction([&](data::Session& s) {
            // The role's codes are copied into the account's own, and this has to come before
            // check_grant: the caller must be entitled to grant what the role brings in, not just
            // the codes listed in the request.
            if (custom_role_id) codes = merged(codes, role_codes(s, ctx, *custom_role_id));
            check_grant(ctx, codes);
            const std::string now = data::now_timestamp();
            const std::int64_t id = s.insert(
                kInsert, {ctx.business_id, ctx.branch_is_main ? data::Value(nullptr) : data::Value(ctx.branch_id),
                          name, email, phone ? data::Value(*phone) : data::Value(nullptr), hash, role,
                          codes_json(codes).dump(), id_value(custom_role_id), now, now});
            // Read back so that the answer and the audit show the stored row with its joined
            // columns. The result is used without a test, which relies on kStaffRoles admitting
            // the role "staff" just inserted.
            Json after = staff_json(*find_row(s, ctx.business_id, id));
            data::record_audit(s, &ctx, "create", "staff", id, Json::object(), after, "Employee added");
            business = business_name(s, ctx.business_id);
            return after;
        });
    } catch (const data::UniqueViolation&) {
        // No lookup for the email precedes the insert; the database's unique constraint decides,
        // so two simultaneous requests with one address cannot both succeed.
        throw Conflict("An account with this email already exists");
    }

    // Sent only once the account is committed. The text leaves the password out and tells the
    // employee to get it from the employer.
    send_mail(services, email, "Welcome to " + business + " on Talvora POS",
              "Hello " + name + ",\r\n\r\nAn account has been created for you at " + business +
                  ".\r\n\r\nSign in with this email address and the password your employer gives you. "
                  "You can choose your own password at any time with \"Forgot password\" on the sign-in page.\r\n");
    return app::ok(record, "Employee added", 201);
}

Response update_staff(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const auto name = body.contains("fullName") ? std::optional(app::require_text(body, "fullName", {1, 150}))
                                                : std::nullopt;
    const auto phone = read_phone(body);
    const auto given_codes = body.contains("permissionCodes") && !body["permissionCodes"].is_null()
                                 ? std::optional(read_codes(body["permissionCodes"], "permissionCodes"))
                                 : std::nullopt;
    // Kept apart from the id because optional_id is empty both for an absent key and for null: the
    // first keeps the present custom role, the second removes it.
    const bool role_given = body.contains("customRoleId");
    const auto custom_role_id = optional_id(body, "customRoleId");
    const auto active = app::optional_bool(body, "isActive");
    const auto role = app::optional_text(body, "role", {1, 40});

    std::vector<std::pair<std::int64_t, Json>> notices;
    const Json record = services.db.transaction([&](data::Session& s) {
        const auto row = find_row(s, ctx.business_id, id);
        if (!row) throw NotFound(kEmployeeNotFound);
        const Account target = account_of(*row);
        check_target(ctx, target);
        // Clients may send back the role they were shown, so the present role passes in either
        // spelling: for a stored "a_b", both "a-b" and "a_b" are accepted. The only actual change
        // possible is to "staff".
        if (role && *role != "staff" && *role != wire_role(target.role) && *role != target.role)
            throw BadRequest("role", "role must be \"staff\"");
        const std::string stored_role = role && *role == "staff" ? "staff" : target.role;

        // Starts from the codes sent, or the account's present ones. Only a role named in this
        // request adds its codes; removing the role with null leaves the account's own codes as
        // they are.
        Codes codes = given_codes.value_or(target.codes);
        auto next_role = role_given ? custom_role_id : target.custom_role_id;
        if (role_given && custom_role_id) codes = merged(codes, role_codes(s, ctx, *custom_role_id));
        // Only codes the account does not already have in effect need a grant. Going from {a, b}
        // to {a, c} checks c alone, so a caller can save an account without being able to grant
        // everything it holds.
        check_grant(ctx, added_codes(target.effective(), codes));

        const Json before = staff_json(*row);
        const bool now_active = active.value_or(target.active);
        // kUpdate overwrites each column, so fields not sent are filled from the row read above.
        // The phone has three cases: a new number, an explicit null to clear it, or the stored
        // value, which may itself be null.
        s.execute(kUpdate, {name.value_or(target.name),
                            phone ? (*phone ? data::Value(**phone) : data::Value(nullptr))
                                  : (row->is_null("phone") ? data::Value(nullptr)
                                                           : data::Value(row->get<std::string>("phone"))),
                            stored_role, codes_json(codes).dump(), id_value(next_role), std::int64_t{now_active},
                            data::now_timestamp(), id, ctx.business_id});
        // Tokens are revoked only on the step from active to blocked, in the same transaction, so
        // a blocked account does not keep its sessions. Saving an account that is already blocked
        // does nothing here.
        if (!now_active && target.active) data::revoke_user_tokens(s, id);
        Json after = staff_json(*find_row(s, ctx.business_id, id));
        data::record_audit(s, &ctx, "update", "staff", id, before, after, "Employee updated");
        // Compares the account's own codes before and after, so a new name or phone alone sends no
        // notice.
        if (after["permissionCodes"] != before["permissionCodes"]) notify_codes_changed(s, id, notices);
        return after;
    });
    push_all(notices);
    return app::ok(record, "Employee updated");
}

Response delete_staff(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto row = find_row(s, ctx.business_id, id);
        if (!row) throw NotFound(kEmployeeNotFound);
        check_target(ctx, account_of(*row));
        // Taken before the delete, as the audit entry needs the details of a row that will be
        // gone.
        const Json before = staff_json(*row);
        try {
            s.transaction([&](data::Session& inner) { inner.execute(kDelete, {id, ctx.business_id}); });
        } catch (const data::DatabaseError& e) {
            const std::string what = e.what();
            // The kind of error is told from its message, in either letter case. Any other
            // database error is rethrown as it was, so it is not mistaken for an employee who
            // still has records.
            if (what.find("FOREIGN KEY") == std::string::npos && what.find("foreign key") == std::string::npos) throw;
            throw Conflict("This employee still has records and cannot be removed; block the account instead");
        }
        data::record_audit(s, &ctx, "delete", "staff", id, before, Json::object(), "Employee removed");
    });
    return app::ok({{"id", std::to_string(id)}}, "Employee removed");
}

Response bulk_delete_staff(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const Json& body = app::object_body(request);
    auto it = body.find("ids");
    if (it == body.end() || !it->is_array() || it->empty()) throw BadRequest("ids", "ids must be a list of ids");
    if (it->size() > kMaxBulk) throw BadRequest("ids", "ids holds too many ids");
    std::vector<std::int64_t> ids;
    for (const auto& v : *it) {
        const std::int64_t id = id_of(v, "ids");
        // Repeats are dropped and the first order kept: ["7", 7, "9"] gives 7, 9. A repeated id
        // would otherwise find its row already deleted, and the NotFound would undo the whole
        // request.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }

    // One transaction for the whole list, so it is all or nothing: if the third of five ids fails,
    // the first two deletions and their audit entries are rolled back as well.
    services.db.transaction([&](data::Session& s) {
        for (const std::int64_t id : ids) {
            const auto row = find_row(s, ctx.business_id, id);
            if (!row) throw NotFound(kEmployeeNotFound);
            check_target(ctx, account_of(*row));
            const Json before = staff_json(*row);
            try {
                s.transaction([&](data::Session& inner) { inner.execute(kDelete, {id, ctx.business_id}); });
            } catch (const data::DatabaseError& e) {
                const std::string what = e.what();
                if (what.find("FOREIGN KEY") == std::string::npos && what.find("foreign key") == std::string::npos)
                    throw;
                // Names the employee, since the caller sent a list and must learn which entry
                // stopped it.
                throw Conflict(before["fullName"].get<std::string>() +
                               " still has records and cannot be removed; block the account instead");
            }
            data::record_audit(s, &ctx, "delete", "staff", id, before, Json::object(), "Employee removed");
        }
    });
    Json deleted = Json::array();
    for (auto id : ids) deleted.push_back(std::to_string(id));
    // Counts distinct ids, so it can be lower than the number sent.
    const std::size_t n = ids.size();
    return app::ok({{"ids", deleted}, {"deleted", n}},
                   std::to_string(n) + (n == 1 ? " employee deleted" : " employees deleted"));
}

Response reset_staff_password(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const std::int64_t id = request.id_param();
    const std::string password = read_password(app::object_body(request), "password");
    // Checked before the slow hash, and again with the write.
    services.db.with_session([&](data::Session& s) { check_target(ctx, find_account(s, ctx, id)); });
    const std::string hash = data::hash_password(password);

    // Filled inside the transaction and used after it, so that the mail goes out only for a reset
    // that was committed.
    std::string email, name, business, actor;
    services.db.transaction([&](data::Session& s) {
        // Read afresh because the account may have been deleted or given more rights while the
        // hash was being computed.
        const Account target = find_account(s, ctx, id);
        check_target(ctx, target);
        s.execute(kSetPassword, {hash, data::now_timestamp(), id, ctx.business_id});
        // Ends sessions opened with the old password, together with the change itself. The mail's
        // "signed out on every device" depends on this call.
        data::revoke_user_tokens(s, id);
        // The audit gets the fixed words "old" and "new" as markers; neither the password nor its
        // hash belongs in it.
        data::record_audit(s, &ctx, "update", "staff", id, {{"fullName", target.name}, {"password", "old"}},
                           {{"fullName", target.name}, {"password", "new"}}, "Password reset");
        email = target.email;
        name = target.name;
        business = business_name(s, ctx.business_id);
        const auto who = s.query_row(kActorName, {ctx.user_id});
        actor = who ? who->get<std::string>("name") : std::string("your employer");
    });
    send_mail(services, email, "Your Talvora POS password was reset",
              "Hello " + name + ",\r\n\r\nThe password of your account at " + business + " was reset by " + actor +
                  ". You have been signed out on every device. Ask them for the new password, or choose your own "
                  "with \"Forgot password\" on the sign-in page.\r\n");
    return app::ok({{"id", std::to_string(id)}}, "Password reset for " + name);
}

}  // namespace talvora::people::staff
