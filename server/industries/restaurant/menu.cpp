// The menu of the caller's business: a page of items (20 unless asked
// otherwise) in one of the four categories or all, adding, changing any
// field (the availability toggle sends isAvailable alone) and deletion.
// Orders keep the name and price a line had, so deleting or repricing an
// item never changes an order already taken. Names are unique per business
// (case aside): orders name their dishes.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/restaurant/handlers.hpp"

namespace talvora::industries::restaurant {

namespace {

constexpr const char* kNotFound = "Menu item not found";
// In minor units, 100,000,000 of them; the digit grouping sets the last two digits apart.
constexpr money::Minor kMaxPrice = 1'000'000'00;
// Ends inside its WHERE clause, so find and list_menu extend it with " AND ..." and must bind the
// business id first.
constexpr std::string_view kSelect =
    "SELECT id, name, description, category, price_minor, is_available, created_at, updated_at "
    "FROM restaurant_menu_items WHERE business_id = ?";
// The list filter and category_value both check against this list. The filter's error message
// spells the names out again, so a new category has to be added there too.
const std::initializer_list<std::string_view> kCategories = {"Appetizer", "Main Course", "Dessert", "Beverage"};

// The one shape of a menu item, used for replies and for the audit's before and after alike. The
// id goes out as a string, and a NULL description or category as JSON null.
Json item_json(const data::Row& row) {
    auto text = [&](const char* column) {
        auto v = row.get_opt<std::string>(column);
        return v ? Json(*v) : Json(nullptr);
    };
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"description", text("description")},
            {"category", text("category")},
            {"price", money::minor_text(row.get<std::int64_t>("price_minor"))},
            {"isAvailable", row.get<bool>("is_available")},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

// Matching on the business as well as the id makes another business's item look absent, which the
// callers answer with NotFound.
std::optional<data::Row> find(data::Session& s, std::int64_t business_id, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND id = ?", {business_id, id});
}

// Blank or null is none; otherwise one of the four.
data::Value category_value(const Json& body) {
    auto it = body.find("category");
    // Only a missing key, null or an empty string counts as none. Other values, a number or a
    // string of spaces included, go on to require_choice.
    if (it == body.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
        return nullptr;
    return app::require_choice(body, "category", kCategories);
}

// Missing and empty text are both stored as NULL, so the column never receives an empty string
// from here. On update, sending an empty description therefore clears it.
data::Value description_value(const Json& body) {
    auto text = app::optional_text(body, "description", {0, 2000});
    return text && !text->empty() ? data::Value(*text) : data::Value(nullptr);
}

money::Minor price_value(const Json& body) { return money::require_minor(body, "price", 0, kMaxPrice); }

// Called from the catch blocks of create and update. Being noreturn, it lets those handlers end
// there without a return value.
[[noreturn]] void name_taken(const std::string& name) {
    throw Conflict("A menu item named \"" + name + "\" already exists");
}

}  // namespace

// Builds one filter and one parameter list, then uses them for both the count and the page, so the
// total covers the same items the pages run through.
Response list_menu(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const app::Paging paging = app::paging(request);
    std::string where;
    std::vector<data::Value> params{business};
    // A missing, empty or "all" category leaves the filter off.
    if (auto category = request.query_param("category"); category && !category->empty() && *category != "all") {
        // An unknown category is refused before the database is asked, so a misspelt one gives an
        // error and not an empty page.
        if (std::find(kCategories.begin(), kCategories.end(), *category) == kCategories.end())
            throw BadRequest("category", "category must be one of Appetizer, Main Course, Dessert, Beverage");
        where = " AND category = ?";
        params.emplace_back(*category);
    }
    return services.db.with_session([&](data::Session& s) {
        const std::int64_t total =
            s.query_row("SELECT COUNT(*) FROM restaurant_menu_items WHERE business_id = ?" + where, params)
                ->get<std::int64_t>(0);
        // The count binds only the filter's values; the page works on a copy that adds limit and
        // offset, in the order of their placeholders.
        auto page = params;
        page.emplace_back(static_cast<std::int64_t>(paging.limit));
        page.emplace_back(paging.offset());
        Json rows = Json::array();
        // The id breaks ties between equal names, so rows keep their places from one page to the
        // next.
        for (const auto& row : s.query(std::string(kSelect) + where + " ORDER BY lower(name), id LIMIT ? OFFSET ?", page))
            rows.push_back(item_json(row));
        return Response::json(app::paged_a(std::move(rows), total));
    });
}

// Every field is read and checked before the transaction opens, so bad input costs no database
// work. The insert, the read back and the audit entry then share one transaction and stand or fall
// together.
Response create_menu_item(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string name = app::require_text(body, "name", {1, 200});
    const data::Value description = description_value(body);
    const data::Value category = category_value(body);
    const money::Minor price = price_value(body);
    // A new item is on sale unless the body says otherwise.
    const bool available = app::optional_bool(body, "isAvailable").value_or(true);
    // There is no lookup for the name beforehand: the insert itself finds out, so two requests
    // adding the same name at once cannot both pass a check and both succeed.
    try {
        const Json item = services.db.transaction([&](data::Session& s) {
            const std::string now = data::now_timestamp();
            const std::int64_t id = s.insert(
                "INSERT INTO restaurant_menu_items (business_id, name, description, category, price_minor, "
                "is_available, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {business, name, description, category, price, std::int64_t{available ? 1 : 0}, now, now});
            // The row was inserted just above in this same transaction, so find is dereferenced
            // without a test.
            Json after = item_json(*find(s, business, id));
            data::record_audit(s, &ctx, "create", "restaurant_menu_item", id, Json::object(), after,
                               "Menu item " + name + " added");
            return after;
        });
        return app::ok(item, "Menu item added", 201);
    } catch (const data::UniqueViolation&) {
        name_taken(name);
    }
}

// Collects a SET list from the keys present in the body, then applies it in one UPDATE. Absent
// keys leave their columns alone; a body with only price 900 and isAvailable false touches
// price_minor, is_available and updated_at.
Response update_menu_item(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    std::string sets;
    std::vector<data::Value> params;
    // Text and value are added together, so the placeholders and params stay in step. Column names
    // come from literals in this function; what the client sent is only ever bound.
    auto set = [&](const char* column, data::Value v) {
        sets += std::string(sets.empty() ? "" : ", ") + column + " = ?";
        params.push_back(std::move(v));
    };
    std::string name;
    // The test is for the key, not its value, so a name sent as null still goes through
    // require_text and is not skipped.
    if (body.contains("name")) {
        name = app::require_text(body, "name", {1, 200});
        set("name", name);
    }
    if (body.contains("description")) set("description", description_value(body));
    if (body.contains("category")) set("category", category_value(body));
    if (body.contains("price")) set("price_minor", price_value(body));
    if (auto available = app::optional_bool(body, "isAvailable")) set("is_available", std::int64_t{*available ? 1 : 0});
    try {
        const Json item = services.db.transaction([&](data::Session& s) {
            const auto before = find(s, business, id);
            if (!before) throw NotFound(kNotFound);
            // With no field to change, the item is returned as it stands: no UPDATE, no audit
            // entry and the old updated_at. The test must come before updated_at is added, or the
            // list would never be empty.
            if (sets.empty()) return item_json(*before);
            set("updated_at", data::now_timestamp());
            // The id and business fill the two placeholders of the WHERE clause, so they must
            // follow every SET value.
            params.emplace_back(id);
            params.emplace_back(business);
            s.execute("UPDATE restaurant_menu_items SET " + sets + " WHERE id = ? AND business_id = ?", params);
            Json after = item_json(*find(s, business, id));
            data::record_audit(s, &ctx, "update", "restaurant_menu_item", id, item_json(*before), after,
                               "Menu item " + after["name"].get<std::string>() + " updated");
            return after;
        });
        return app::ok(item, "Menu item updated");
    } catch (const data::UniqueViolation&) {
        name_taken(name);
    }
}

Response delete_menu_item(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // The row is read first because the audit entry needs its contents and name after it is gone.
    services.db.transaction([&](data::Session& s) {
        const auto before = find(s, business, id);
        if (!before) throw NotFound(kNotFound);
        // A count of zero means the row went away between the read and the DELETE; throwing here
        // keeps a deletion that did not happen out of the audit.
        if (s.execute("DELETE FROM restaurant_menu_items WHERE id = ? AND business_id = ?", {id, business}) == 0)
            throw NotFound(kNotFound);
        data::record_audit(s, &ctx, "delete", "restaurant_menu_item", id, item_json(*before), Json::object(),
                           "Menu item " + before->get<std::string>("name") + " deleted");
    });
    return app::ok(nullptr, "Menu item deleted");
}

}  // namespace talvora::industries::restaurant
