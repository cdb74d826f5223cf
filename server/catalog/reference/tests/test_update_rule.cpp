// The one update rule of the resource kit, over every kind of field: a field
// left out is unchanged; null or a blank text clears an optional field (a
// choice or flag goes back to its fallback); a required field cannot be
// cleared (400 naming it, nothing changed). The supplier, tax and charge
// lists stand in for any declared resource.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using UpdateRule = ReferenceApi;

struct Case {
    const char* what;
    const char* path;  // collection
    Json start;        // the record as created
    Json patch;
    int status;
    Json after;  // fields of the stored record after the patch
    const char* field = "";  // the field a 400 names
};

TEST_F(UpdateRule, LeftOutKeepsNullOrBlankClearsRequiredRefuses) {
    const Json supplier = {{"name", "Acme"}, {"email", "a@acme.test"}, {"phone", "+1 212 555 0100"},
                           {"address", "1 Dock Road"}, {"notes", "Net 30"}};
    const Json charge = {{"name", "Fee"}, {"amount", 5}, {"type", "percentage"}, {"isActive", false},
                         {"description", "Per job"}};
    const Json tax = {{"name", "VAT"}, {"percentage", 7.5}, {"isActive", false}};

    const std::vector<Case> cases = {
        {"a name-only edit keeps the rest", "/admin/suppliers", supplier, {{"name", "Acme Ltd"}}, 200,
         {{"name", "Acme Ltd"}, {"email", "a@acme.test"}, {"phone", "+1 212 555 0100"}, {"address", "1 Dock Road"},
          {"notes", "Net 30"}}},
        {"name and phone leave e-mail and address", "/admin/suppliers", supplier,
         {{"name", "Acme"}, {"phone", "+1 312 555 0101"}}, 200,
         {{"email", "a@acme.test"}, {"phone", "+1 312 555 0101"}, {"address", "1 Dock Road"}}},
        {"null clears optional texts", "/admin/suppliers", supplier, {{"email", nullptr}, {"phone", nullptr}}, 200,
         {{"name", "Acme"}, {"email", nullptr}, {"phone", nullptr}, {"address", "1 Dock Road"}}},
        {"a blank text clears too", "/admin/suppliers", supplier, {{"address", "   "}, {"notes", ""}}, 200,
         {{"address", nullptr}, {"notes", nullptr}, {"email", "a@acme.test"}}},
        {"a required text cannot be nulled", "/admin/suppliers", supplier, {{"name", nullptr}, {"email", nullptr}},
         400, supplier, "name"},
        {"nor blanked", "/admin/suppliers", supplier, {{"name", "  "}}, 400, supplier, "name"},
        {"an empty body changes nothing", "/admin/suppliers", supplier, Json::object(), 200, supplier},
        {"a required amount cannot be cleared", "/admin/misc-charges", charge, {{"amount", nullptr}}, 400, charge,
         "amount"},
        {"a cleared choice and flag take their fallbacks", "/admin/misc-charges", charge,
         {{"type", nullptr}, {"isActive", nullptr}}, 200,
         {{"amount", 5}, {"type", "fixed"}, {"isActive", true}, {"description", "Per job"}}},
        {"a flag alone switches", "/admin/taxes", tax, {{"isActive", true}}, 200,
         {{"name", "VAT"}, {"percentage", 7.5}, {"isActive", true}}},
        {"a required percentage cannot be cleared", "/admin/taxes", tax, {{"percentage", nullptr}}, 400, tax,
         "percentage"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A business per case, so names never collide.
        const std::string owner = user(create_business(db(), "Shop " + std::to_string(++n)).business_id);
        const std::string id = create(c.path, owner, c.start);
        auto r = call("PATCH", std::string(c.path) + "/" + id, owner, c.patch);
        ASSERT_EQ(r.status, c.status) << r.body;
        if (c.status == 400) EXPECT_EQ(r.json().value("field", ""), c.field);
        const Json list = call("GET", c.path, owner).json();
        Json stored;
        for (const auto& row : list["data"])
            if (row["id"] == id) stored = row;
        ASSERT_TRUE(stored.is_object());
        for (const auto& [key, value] : c.after.items()) EXPECT_EQ(stored.value(key, Json()), value) << key;
    }
}

}  // namespace
}  // namespace talvora::test
