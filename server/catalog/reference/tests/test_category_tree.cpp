// The category tree: adding under a parent, moving (never under itself or
// below itself), back to the root, sibling names, deleting a parent (its
// children become roots), another business's parents; and the path look-ups
// imports use, called on the test's own connection.
#include <stdexcept>

#include "catalog/reference/reference.hpp"
#include "fixture.hpp"

namespace talvora::test {
namespace {

using CategoryTree = ReferenceApi;
namespace ref = talvora::catalog::reference;

// Builds Electronics > Phones > Smart in one business and a single root in another, then edits
// that tree step by step. The steps share the same rows, so the counts near the end depend on what
// earlier steps created or deleted.
TEST_F(CategoryTree, MovesKeepItATree) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    // This staff user holds manage_categories and nothing else. Creating Phones with it shows that
    // the one code suffices, and that a parent may have been made by another user of the same
    // business.
    const std::string categorist = user(shop.business_id, "staff", R"(["manage_categories"])");

    const std::string root = create("/admin/categories", owner, {{"name", "Electronics"}, {"description", "All"}});
    const std::string phones = create("/admin/categories", categorist, {{"name", "Phones"}, {"parentId", root}});
    const std::string smart = create("/admin/categories", owner, {{"name", "Smart"}, {"parentId", phones}});
    const std::string theirs = create("/admin/categories", user(other.business_id), {{"name", "Theirs"}});

    // The field is compared for status 400 alone, so cases with another status leave it empty.
    struct Case {
        const char* label;
        const char* method;
        std::string path;
        Json body;
        int status;
        const char* field;
    };
    // The cases run in order against the same tree. Putting Electronics under Smart would close
    // the loop Electronics > Phones > Smart > Electronics, so it is refused just like a category
    // under itself. "phones" clashes with its sibling "Phones" because case is ignored, yet the
    // same name is free at the root. That 201 case leaves a second Phones behind, which the list
    // count below includes.
    const Case cases[] = {
        {"under itself", "PATCH", "/admin/categories/" + root, {{"name", "Electronics"}, {"parentId", root}}, 400,
         "parentId"},
        {"under a descendant", "PATCH", "/admin/categories/" + root, {{"name", "Electronics"}, {"parentId", smart}},
         400, "parentId"},
        {"under another business", "POST", "/admin/categories", {{"name", "X"}, {"parentId", theirs}}, 400,
         "parentId"},
        {"blank name", "POST", "/admin/categories", {{"name", " "}}, 400, "name"},
        {"sibling name", "POST", "/admin/categories", {{"name", "phones"}, {"parentId", root}}, 409, ""},
        {"same name elsewhere", "POST", "/admin/categories", {{"name", "Phones"}}, 201, ""},
        {"without the code", "POST", "/admin/categories", {{"name", "Y"}}, 403, ""},
        {"another business's", "DELETE", "/admin/categories/" + theirs, nullptr, 404, ""},
    };
    const std::string clerk = user(shop.business_id, "staff", R"(["pos_sales"])");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The label picks the caller: just the case named "without the code" runs as the clerk.
        // Changing that label without changing this comparison would send the request as the owner
        // and lose the 403.
        auto r = call(c.method, c.path, std::string(c.label) == "without the code" ? clerk : owner, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 400) EXPECT_EQ(r.json().value("field", ""), c.field);
    }

    // An edit that leaves parentId out keeps the parent; null moves it back to the root.
    auto moved = call("PATCH", "/admin/categories/" + smart, owner, {{"name", "Smartphones"}});
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_FALSE(moved.json()["data"]["parentId"].is_null());
    moved = call("PATCH", "/admin/categories/" + smart, owner, {{"name", "Smartphones"}, {"parentId", nullptr}});
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_TRUE(moved.json()["data"]["parentId"].is_null());
    // Puts the category back under Phones, so that the delete below has a child to turn into a
    // root.
    moved = call("PATCH", "/admin/categories/" + smart, owner, {{"name", "Smartphones"}, {"parentId", phones}});
    EXPECT_EQ(moved.json()["data"]["parentId"], phones);

    // Deleting a parent leaves its children as roots, and products lose it.
    db().execute("INSERT INTO products (business_id, name, category_id) VALUES (?, 'Handset', ?)",
                 {shop.business_id, std::stoll(phones)});
    // The id is that of the Phones under Electronics, not of the root with the same name that the
    // case table added.
    ASSERT_EQ(call("DELETE", "/admin/categories/" + phones, owner).status, 200);
    auto list = call("GET", "/admin/categories", owner).json()["data"];
    // Four categories were created in this business and one is now deleted, which leaves three.
    // The refused cases added none.
    ASSERT_EQ(list.size(), 3u);  // Electronics, Phones (root), Smartphones
    for (const auto& c : list)
        if (c["id"] == smart) EXPECT_TRUE(c["parentId"].is_null());
    // The product row outlives its category; just the reference becomes null.
    EXPECT_TRUE(db().query_row("SELECT category_id FROM products WHERE name = 'Handset'")->is_null(0));
    // The other business still has its one category, so the refused DELETE did not touch it.
    EXPECT_EQ(call("GET", "/admin/categories", user(other.business_id)).json()["data"].size(), 1u);
}

// Calls the look-ups directly on one session, without HTTP, the way an import does inside its own
// transaction. Nothing exists at the start, so ids and row counts can be compared exactly as the
// tree grows.
TEST_F(CategoryTree, PathsResolveAndCreateInTheCallersTransaction) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    // No request supplies a signed-in user here, so the context is filled by hand. The copy for
    // the other business replaces both the user and the business and keeps the admin role.
    AuthContext ctx;
    ctx.user_id = create_user(db(), shop.business_id, "admin");
    ctx.business_id = shop.business_id;
    ctx.role = "admin";
    AuthContext them = ctx;
    them.user_id = create_user(db(), other.business_id, "admin");
    them.business_id = other.business_id;

    db().with_session([&](data::Session& s) {
        // With the last argument false a missing path is reported as 0 and nothing is created.
        EXPECT_EQ(ref::resolve_category_path(s, ctx, "Electronics > Phones", false), 0);
        // Blank parts are dropped, so a path of separators alone names no category and gives 0
        // even when creation is allowed.
        EXPECT_EQ(ref::resolve_category_path(s, ctx, "  >  ", true), 0);

        // A failing import leaves no category behind.
        EXPECT_THROW(s.transaction([&](data::Session& t) {
            ref::resolve_category_path(t, ctx, "Electronics > Phones", true);
            throw std::runtime_error("row 7 is bad");
        }),
                     std::runtime_error);
        // The exception rolled back both levels made inside the transaction. The look-up must
        // therefore write through the session it is given; a connection of its own would leave the
        // rows behind.
        EXPECT_EQ(s.query("SELECT id FROM categories").size(), 0u);

        // Creates the two missing levels and returns the id of the last one, Phones.
        const std::int64_t leaf = ref::resolve_category_path(s, ctx, "Electronics > Phones", true);
        ASSERT_GT(leaf, 0);
        // Parts are trimmed and compared without case, so this spelling finds the same leaf
        // although creation is off.
        EXPECT_EQ(ref::resolve_category_path(s, ctx, " electronics>PHONES ", false), leaf);
        // The empty middle part is skipped rather than created as a nameless level.
        EXPECT_EQ(ref::resolve_category_path(s, ctx, "Electronics >  > Phones", true), leaf);
        EXPECT_EQ(ref::category_path(s, shop.business_id, leaf), "Electronics > Phones");
        // An id from another business reads as an empty path, not as an error.
        EXPECT_EQ(ref::category_path(s, other.business_id, leaf), "");
        // The first two levels are reused and just Cases is added, which gives the three rows
        // counted below.
        const std::int64_t deeper = ref::resolve_category_path(s, ctx, "Electronics > Phones > Cases", true);
        EXPECT_EQ(ref::category_path(s, shop.business_id, deeper), "Electronics > Phones > Cases");
        EXPECT_EQ(s.query("SELECT id FROM categories WHERE business_id = ?", {shop.business_id}).size(), 3u);
        // Each business has its own tree.
        EXPECT_NE(ref::resolve_category_path(s, them, "Electronics > Phones", true), leaf);
        // A part of 151 characters is refused with an exception instead of being cut short.
        EXPECT_THROW(ref::resolve_category_path(s, ctx, std::string(151, 'x'), true), BadRequest);

        // The flat look-ups follow the same rules: the name is trimmed, case is ignored, each
        // business has its own records, and an empty name gives 0 without creating one.
        const std::int64_t acme = ref::find_or_create_supplier(s, ctx, " Acme ");
        EXPECT_GT(acme, 0);
        EXPECT_EQ(ref::find_or_create_supplier(s, ctx, "ACME"), acme);
        EXPECT_NE(ref::find_or_create_supplier(s, them, "Acme"), acme);
        EXPECT_EQ(ref::find_or_create_supplier(s, ctx, ""), 0);
        const std::int64_t maker = ref::find_or_create_manufacturer(s, ctx, "Orchard");
        EXPECT_EQ(ref::find_or_create_manufacturer(s, ctx, "orchard"), maker);
        const std::int64_t used = ref::find_or_create_condition(s, ctx, "Used");
        EXPECT_EQ(ref::find_or_create_condition(s, ctx, "used"), used);
        // One audit row each for Electronics, Phones and Cases. Reusing a category writes none,
        // and the rows of the failed import were rolled back with it.
        EXPECT_EQ(s.query("SELECT id FROM activity_log WHERE entity_type = 'category' AND business_id = ?",
                          {shop.business_id})
                      .size(),
                  3u);
    });
}

}  // namespace
}  // namespace talvora::test
