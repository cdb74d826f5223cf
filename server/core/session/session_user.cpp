// Reading SessionUser and ProfileRecord (see session_user.hpp).
#include "core/session/session_user.hpp"

#include <algorithm>

#include "core/api/errors.hpp"
#include "core/data/auth.hpp"

namespace talvora::session {

namespace {

// Builds the user records sent to the client from a single joined query, run anew on every call.
// load_user fetches the row, user_json shapes the fields common to both records, and
// profile_record adds contact and employee details. The outer joins keep the row when the user has
// no business, custom role or manager, and the columns from those tables are then null. A custom
// role counts only if it belongs to the user's own business.
constexpr std::string_view kUserWithBusiness = R"(
SELECT u.id, u.name, u.email, u.role, u.permission_codes, u.business_id, u.branch_id, u.phone, u.avatar,
       u.require_otp_on_login, u.address, u.bio, u.emergency_contact, u.designation, u.department_name,
       u.employee_code, u.shift_start_time, u.shift_end_time, m.name AS reports_to_name,
       r.permission_codes AS role_codes,
       b.name AS business_name, b.business_type, b.business_category, b.primary_dashboard, b.currency,
       b.permission_codes AS business_codes,
       (SELECT id FROM branches WHERE business_id = u.business_id AND is_main = 1) AS main_branch_id
FROM users u
LEFT JOIN custom_roles r ON r.id = u.custom_role_id AND r.business_id = u.business_id
LEFT JOIN businesses b ON b.id = u.business_id
LEFT JOIN users m ON m.id = u.reports_to_id
WHERE u.id = ?)";

// Both a missing id and 0 become null; 17 becomes "17".
Json id_text(const std::optional<std::int64_t>& id) { return id && *id ? Json(std::to_string(*id)) : Json(nullptr); }

// A database null becomes JSON null, while an empty string stays an empty string.
Json text_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}

Json codes_json(std::vector<std::string> codes) { return Json(std::move(codes)); }

data::Row load_user(data::Session& session, std::int64_t user_id) {
    auto row = session.query_row(kUserWithBusiness, {user_id});
    if (!row) throw NotFound("User not found");
    return *row;
}

Json user_json(const data::Row& row, bool impersonating, std::int64_t branch_id) {
    // The user's own codes come first, then those codes of the custom role that are not in the
    // list yet. Own codes A and B with role codes B and C give A, B, C.
    std::vector<std::string> codes = data::parse_codes(row.get_opt<std::string>("permission_codes").value_or(""));
    for (auto& c : data::parse_codes(row.get_opt<std::string>("role_codes").value_or("")))
        if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(std::move(c));
    const auto business_id = row.get_opt<std::int64_t>("business_id");
    // The first non-zero branch wins: the caller's, then the user's own, then the main branch of
    // the business. With 0 passed, no own branch and main branch 3, the answer is "3". A user
    // without a business gets a null branchId whatever is found here.
    if (!branch_id) branch_id = row.get_opt<std::int64_t>("branch_id").value_or(0);
    if (!branch_id) branch_id = row.get_opt<std::int64_t>("main_branch_id").value_or(0);
    return Json{
        {"id", std::to_string(row.get<std::int64_t>("id"))},
        {"name", row.get<std::string>("name")},
        {"email", row.get<std::string>("email")},
        {"role", wire_role(row.get<std::string>("role"))},
        {"permissionCodes", codes_json(std::move(codes))},
        {"businessPermissionCodes",
         codes_json(data::parse_codes(row.get_opt<std::string>("business_codes").value_or("")))},
        {"primaryDashboard", text_or_null(row, "primary_dashboard")},
        {"businessName", text_or_null(row, "business_name")},
        {"businessType", text_or_null(row, "business_type")},
        {"businessCategory", text_or_null(row, "business_category")},
        {"currency", text_or_null(row, "currency")},
        {"isImpersonating", impersonating},
        {"businessId", id_text(business_id)},
        {"branchId", business_id ? id_text(branch_id) : Json(nullptr)},
    };
}

}  // namespace

// Replaces every underscore, so both stored spellings of a role compare equal after this call. The
// operator command relies on that.
std::string wire_role(std::string_view stored) {
    std::string role(stored);
    std::replace(role.begin(), role.end(), '_', '-');
    return role;
}

Json session_user(data::Session& session, std::int64_t user_id, bool impersonating, std::int64_t branch_id) {
    return user_json(load_user(session, user_id), impersonating, branch_id);
}

// The context decides whose row is read, which branch is preferred and, through impersonator_id,
// whether the record is marked as impersonated.
Json profile_record(data::Session& session, const AuthContext& ctx, const std::string& public_base_url) {
    const data::Row row = load_user(session, ctx.user_id);
    Json record = user_json(row, ctx.impersonator_id.has_value(), ctx.branch_id);
    record["phoneNumber"] = text_or_null(row, "phone");
    record["address"] = text_or_null(row, "address");
    record["bio"] = text_or_null(row, "bio");
    record["emergencyContact"] = text_or_null(row, "emergency_contact");
    record["requireOtpOnLogin"] = row.get<bool>("require_otp_on_login");
    record["profileImg"] = nullptr;
    // A search limited to position 0 is a prefix test. A full web address is passed on unchanged,
    // and anything else is taken as a storage key under /uploads/. A null or empty avatar keeps
    // the null set above.
    if (auto key = row.get_opt<std::string>("avatar"); key && !key->empty())
        record["profileImg"] = key->rfind("http://", 0) == 0 || key->rfind("https://", 0) == 0
                                   ? *key
                                   : public_base_url + "/uploads/" + *key;

    // From here on, a field with no stored value is left out of the record, where the contact
    // fields above are sent as null. Department and manager are wrapped in small objects.
    if (auto v = row.get_opt<std::string>("designation")) record["designation"] = *v;
    if (auto v = row.get_opt<std::string>("department_name")) record["department"] = {{"name", *v}};
    if (auto v = row.get_opt<std::string>("employee_code")) record["employeeId"] = *v;
    if (auto v = row.get_opt<std::string>("reports_to_name")) record["reportsTo"] = {{"fullName", *v}};
    if (auto v = row.get_opt<std::string>("shift_start_time")) record["shiftStartTime"] = *v;
    if (auto v = row.get_opt<std::string>("shift_end_time")) record["shiftEndTime"] = *v;
    return record;
}

}  // namespace talvora::session
