// The user's own profile: what it shows, what may change, the photo from the
// user's own uploads, and the audit entry of a change.
#include "core/data/database.hpp"
#include "session_fixture.hpp"

namespace talvora::test {
namespace {

using Profile = SessionApi;

// Returns the key of the stored upload, or an empty string if the answer has none. A caller that
// needs the key has to check for that, because the status check here does not stop the test.
std::string upload_png(SessionApi& t, const std::string& token) {
    // The upload is a multipart body, so it is sent with request(), the full path and its own
    // headers. The content type has to name the same boundary that the body was built with.
    auto r = request("POST", t.server().url("/api/v1/upload"), multipart_body({{"file", "me.png", tiny_png(), "image/png"}}),
                     {"Content-Type: " + multipart_type(), bearer(token)});
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json()["data"].value("key", "");
}

TEST_F(Profile, OwnerProfileHoldsTheSessionFieldsAndNoEmployeeFields) {
    Owner owner = sign_up("dana@example.com");
    auto r = call("GET", "/user/profile", nullptr, owner.token);
    ASSERT_EQ(r.status, 200) << r.body;
    const Json p = r.json()["data"];
    // The profile is compared with the user object from sign-up, so both answers must describe the
    // account with the same values.
    for (const char* key : {"id", "name", "email", "role", "permissionCodes", "businessPermissionCodes",
                            "primaryDashboard", "businessName", "businessType", "businessCategory", "currency",
                            "isImpersonating", "businessId", "branchId"})
        EXPECT_EQ(p[key], owner.user[key]) << key;
    EXPECT_EQ(p["phoneNumber"], "+1 555 010 2000");
    EXPECT_EQ(p["requireOtpOnLogin"], false);
    // An unset photo is present as null, whereas the employee fields below must be left out
    // altogether.
    EXPECT_TRUE(p["profileImg"].is_null());
    for (const char* key : {"designation", "department", "employeeId", "reportsTo", "shiftStartTime", "shiftEndTime"})
        EXPECT_FALSE(p.contains(key)) << key;
}

TEST_F(Profile, EmployeeFieldsAppearWhenSet) {
    Owner owner = sign_up("dana@example.com");
    const auto business = std::stoll(owner.user["businessId"].get<std::string>());
    const auto staff = create_user(db(), business, "cashier", R"(["pos_sales"])", "Sam Staff");
    // The columns are written directly, and their names differ from the answer's: department_name
    // appears as department.name, employee_code as employeeId, and reports_to_id as the manager's
    // full name.
    db().execute("UPDATE users SET designation = 'Cashier', department_name = 'Front', employee_code = 'E-7', "
                 "reports_to_id = ?, shift_start_time = '09:00', shift_end_time = '17:00' WHERE id = ?",
                 {std::stoll(owner.user["id"].get<std::string>()), staff});
    auto r = call("GET", "/user/profile", nullptr, token_for(db(), staff));
    ASSERT_EQ(r.status, 200) << r.body;
    const Json p = r.json()["data"];
    EXPECT_EQ(p["role"], "cashier");
    EXPECT_EQ(p["permissionCodes"], Json({"pos_sales"}));
    EXPECT_EQ(p["designation"], "Cashier");
    EXPECT_EQ(p["department"], Json({{"name", "Front"}}));
    EXPECT_EQ(p["employeeId"], "E-7");
    // Only the manager's name is given; the exact comparison would fail if an id or other details
    // were added.
    EXPECT_EQ(p["reportsTo"], Json({{"fullName", "Dana Owner"}}));
    EXPECT_EQ(p["shiftStartTime"], "09:00");
    EXPECT_EQ(p["shiftEndTime"], "17:00");
}

// Three kinds of input are told apart: a field that is sent is changed, one that is not sent keeps
// its value, and an explicit null clears it.
TEST_F(Profile, UpdateChangesOnlyTheGivenFieldsAndIsAudited) {
    Owner owner = sign_up("dana@example.com");
    // The name has spaces around it that must be trimmed. The e-mail cannot be changed here: it is
    // ignored instead of refused, so the request still succeeds.
    auto r = call("PATCH", "/user/profile",
                  {{"fullName", "  Dana Q. Owner "}, {"address", "1 Main St"}, {"bio", "Shopkeeper"},
                   {"emergencyContact", "Sam 555 0100"}, {"email", "changed@example.com"}},
                  owner.token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["message"], "Profile updated successfully");
    const Json p = r.json()["data"];
    EXPECT_EQ(p["name"], "Dana Q. Owner");
    EXPECT_EQ(p["address"], "1 Main St");
    EXPECT_EQ(p["bio"], "Shopkeeper");
    EXPECT_EQ(p["emergencyContact"], "Sam 555 0100");
    EXPECT_EQ(p["email"], owner.email);
    EXPECT_EQ(p["phoneNumber"], "+1 555 010 2000");
    // A separate read must match the update's answer, which shows that the answer holds what was
    // stored.
    EXPECT_EQ(call("GET", "/user/profile", nullptr, owner.token).json()["data"], p);

    // Newest first, so that the entry of this update is read and not an older one about a user.
    auto entry = db().query_row("SELECT action, entity_type, user_id, changes FROM activity_log "
                                "WHERE entity_type = 'user' ORDER BY id DESC");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->get<std::string>("action"), "UPDATE");
    EXPECT_EQ(std::to_string(entry->get<std::int64_t>("user_id")), owner.user["id"]);
    const Json changes = Json::parse(entry->get<std::string>("changes"));
    EXPECT_EQ(changes["updates"]["address"], "1 Main St");
    // The account had no address before, so the entry records null as the previous value.
    EXPECT_TRUE(changes["previous"]["address"].is_null());

    // null clears an optional field.
    r = call("PATCH", "/user/profile", {{"bio", nullptr}}, owner.token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(r.json()["data"]["bio"].is_null());
    // The address was not part of this second request, so clearing the bio must not touch it.
    EXPECT_EQ(r.json()["data"]["address"], "1 Main St");
}

// A request is applied as a whole or not at all. Each one here pairs a valid address with one bad
// field, and the profile is compared only after all of them.
TEST_F(Profile, InvalidFieldsAreRefusedAndChangeNothing) {
    Owner owner = sign_up("dana@example.com");
    Owner other = sign_up("other@example.com");
    // This key exists but belongs to another user, so a check that the upload exists would not be
    // enough to refuse it.
    const std::string others_upload = upload_png(*this, other.token);
    struct Case {
        const char* field;
        Json value;
    };
    // Besides empty and malformed values there are wrong types, such as 7 for a name and "yes" for
    // a boolean. The name may not be null either, although null is a valid way to clear the bio.
    const std::vector<Case> cases = {
        {"fullName", ""},
        {"fullName", "   "},
        {"fullName", nullptr},
        {"fullName", 7},
        {"phoneNumber", "not a phone"},
        {"bio", std::string(1001, 'x')},
        {"requireOtpOnLogin", "yes"},
        {"profileImg", "no-such-key.png"},
        {"profileImg", others_upload},
    };
    const Json before = call("GET", "/user/profile", nullptr, owner.token).json()["data"];
    for (const auto& c : cases) {
        // If the server stored fields one by one, "Somewhere" would be saved before the bad field
        // was refused, and the comparison with `before` would fail.
        auto r = call("PATCH", "/user/profile", {{"address", "Somewhere"}, {c.field, c.value}}, owner.token);
        // The value is cut to 40 characters because the bio case would otherwise print over a
        // thousand.
        EXPECT_EQ(r.status, 400) << c.field << " = " << c.value.dump().substr(0, 40);
        EXPECT_EQ(r.json().value("field", ""), c.field);
    }
    EXPECT_EQ(call("GET", "/user/profile", nullptr, owner.token).json()["data"], before);
}

TEST_F(Profile, PhotoComesFromTheUsersOwnUpload) {
    Owner owner = sign_up("dana@example.com");
    const std::string key = upload_png(*this, owner.token);
    // Without a key the rest would test nothing, so the test stops here.
    ASSERT_FALSE(key.empty());
    auto r = call("PATCH", "/user/profile", {{"profileImg", key}}, owner.token);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string url = r.json()["data"]["profileImg"];
    // The client sends only the key and gets back the full address of the image.
    EXPECT_EQ(url, server().url("/uploads/" + key));
    // No bearer token is sent, so the photo must be readable without a session, as a plain image
    // link needs.
    auto image = request("GET", url);
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.body, tiny_png());
}

}  // namespace
}  // namespace talvora::test
