// Properties and their units, the three option lists that describe them,
// and the unit look-up of the lease, deal and viewing dialogs. A
// single-unit property gets its one unit with it; a multi-unit building gets
// units one at a time. A property that has leases cannot be deleted (its
// rent history would go with it): it is archived instead.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/update.hpp"
#include "industries/real-estate/handlers.hpp"

namespace talvora::industries::real_estate {

namespace {

// The error text in list_type_of repeats these values, so a new list type has to be added in both
// places. The match is exact: "Purpose" is refused.
const std::vector<std::string> kListTypes = {"property_type", "purpose", "furnishing"};

// Rows passed here must carry id, list_type and name, which is why the option queries below name
// these three columns.
Json option_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"listType", row.get<std::string>("list_type")},
            {"name", row.get<std::string>("name")}};
}

// A missing value and an unknown one are refused alike, so callers can use the result without a
// further test. The field argument serves the error alone.
std::string list_type_of(const std::optional<std::string>& v, std::string_view field) {
    if (!v || std::find(kListTypes.begin(), kListTypes.end(), *v) == kListTypes.end())
        throw BadRequest(std::string(field), std::string(field) + " is property_type, purpose or furnishing");
    return *v;
}

// Declared noreturn so that create_option and update_option may end in a catch block that calls
// it, with no return statement there.
[[noreturn]] void option_taken(const std::string& name) { throw Conflict("\"" + name + "\" is already in this list"); }

// Has no WHERE clause, so the caller adds its own. The outer join keeps properties without an
// owner. The unit count is a subquery rather than a join, so a property with five units stays one
// row and one without units counts 0.
constexpr const char* kProperty =
    "SELECT p.*, c.name AS owner_name, (SELECT COUNT(*) FROM re_units u WHERE u.property_id = p.id) AS total_units "
    "FROM re_properties p LEFT JOIN customers c ON c.id = p.owner_id";

constexpr const char* kUnit = "SELECT * FROM re_units";

// The column holds JSON as text. Parsing runs with exceptions turned off, so malformed text yields
// a discarded value, which is not an array, and the result is an empty list instead of a failed
// request. Valid JSON of another kind, such as {"a":1}, becomes an empty list as well.
Json amenities_of(const std::string& text) {
    Json parsed = Json::parse(text, nullptr, false);
    return parsed.is_array() ? parsed : Json::array();
}

// Needs owner_name and total_units beside the columns of re_properties, so kProperty and the query
// in list_properties both select them. is_multi_unit is stored as 0 or 1 and goes out as a
// boolean.
Json property_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"referenceNumber", row.get<std::string>("reference_number")},
            {"title", row.get<std::string>("title")},
            {"propertyType", app::text_or_null(row, "property_type")},
            {"isMultiUnit", row.get<std::int64_t>("is_multi_unit") == 1},
            {"addressLine1", row.get<std::string>("address_line1")},
            {"addressLine2", app::text_or_null(row, "address_line2")},
            {"city", row.get<std::string>("city")},
            {"state", app::text_or_null(row, "state")},
            {"country", row.get<std::string>("country")},
            {"postalCode", app::text_or_null(row, "postal_code")},
            {"description", app::text_or_null(row, "description")},
            {"amenities", amenities_of(row.get<std::string>("amenities"))},
            {"yearBuilt", row.get_opt<std::int64_t>("year_built") ? Json(*row.get_opt<std::int64_t>("year_built")) : Json(nullptr)},
            {"owner", named(row, "owner")},
            {"status", row.get<std::string>("status")},
            {"totalUnits", row.get<std::int64_t>("total_units")},
            {"createdAt", row.get<std::string>("created_at")}};
}

// Gives an empty result for a property of another business just as for a missing one, and leaves
// the choice of error to the caller.
std::optional<data::Row> find_property(data::Session& s, std::int64_t business_id, std::int64_t id) {
    return s.query_row(std::string(kProperty) + " WHERE p.id = ? AND p.business_id = ?", {id, business_id});
}

// Serves both replies and audit snapshots. It reads the current rows at each call, so a handler
// calls it before its write for the old state and after it for the new one.
Json property_detail(data::Session& s, std::int64_t business_id, std::int64_t id) {
    const auto row = find_property(s, business_id, id);
    if (!row) throw NotFound("Property not found");
    Json out = property_json(*row);
    Json units = Json::array();
    for (const auto& u : s.query(std::string(kUnit) + " WHERE property_id = ? AND business_id = ? ORDER BY id",
                                 {id, business_id}))
        units.push_back(unit_json(u));
    out["units"] = units;
    return out;
}

// A missing or null list gives an empty one. create_property relies on that as its default;
// update_property calls this just when the key is present, so there null empties the stored list.
// Duplicates are kept.
Json amenities_from(const Json& body) {
    Json list = Json::array();
    if (!body.contains("amenities") || body["amenities"].is_null()) return list;
    // The limit counts entries as sent, before blank ones are dropped: 51 entries are refused even
    // if two of them are blank.
    if (!body["amenities"].is_array() || body["amenities"].size() > 50)
        throw BadRequest("amenities", "amenities must be a list of at most 50 texts");
    for (const auto& a : body["amenities"]) {
        if (!a.is_string() || a.get<std::string>().size() > 100)
            throw BadRequest("amenities", "each amenity is a text of at most 100 characters");
        std::string t = a.get<std::string>();
        // Spaces and tabs are cut from both ends: "  pool " becomes "pool " and then "pool". In a
        // text of blanks the first search finds nothing and returns npos, so the erase empties the
        // string. The second search returns npos too, npos + 1 wraps to 0, and erasing from 0 in
        // an empty string does nothing. The empty result is then left out of the list.
        t.erase(0, t.find_first_not_of(" \t"));
        t.erase(t.find_last_not_of(" \t") + 1);
        if (!t.empty()) list.push_back(t);
    }
    return list;
}

// The listing details of a unit, as a body sends them.
struct UnitInput {
    std::optional<std::string> number, purpose, currency, furnishing;
    money::Minor price = 0;
    // bathrooms_halves counts half bathrooms and area counts hundredths, so both fit integer
    // columns without rounding: 2.5 bathrooms are held as 5.
    std::int64_t bedrooms = 0, bathrooms_halves = 0, area = 0;
};

// Texts left out stay empty and are stored as null, while numbers left out become 0, so a unit
// sent without a price cannot be told from one priced at 0. No session is needed, so both callers
// run this before their transaction opens.
UnitInput unit_input(const Json& body) {
    UnitInput u;
    u.number = app::optional_text(body, "unitNumber", {0, 50});
    u.purpose = app::optional_text(body, "purpose", {0, 100});
    u.furnishing = app::optional_text(body, "furnishing", {0, 100});
    u.currency = optional_currency(body, "currency");
    u.price = money::optional_minor(body, "listPrice", 0, 1'000'000'000'000'00).value_or(0);
    u.bedrooms = app::optional_int(body, "bedrooms", 0, 1000).value_or(0);
    if (auto b = app::optional_number(body, "bathrooms", 0, 1000)) {
        // Doubling turns whole and half numbers into integers. 2.5 gives 5.0, which survives the
        // cast to integer and back; 2.3 gives 4.6, the cast gives 4, and the mismatch is refused.
        // The range of 0 to 1000 keeps the cast from overflowing.
        const double halves = *b * 2;
        if (halves != static_cast<double>(static_cast<std::int64_t>(halves)))
            throw BadRequest("bathrooms", "bathrooms is a whole or half number");
        u.bathrooms_halves = static_cast<std::int64_t>(halves);
    }
    // The area borrows the money parser because it too is a decimal kept in hundredths: 850.25
    // becomes 85025, and unit_json turns it back with minor_json.
    u.area = money::optional_minor(body, "areaSqFt", 0, 1'000'000'000'00).value_or(0);
    return u;
}

// The currency argument is the fallback for a unit that names none. The property is not checked
// here, so the caller must have created it, or locked and found it for this business, in the same
// transaction. A new unit starts as Available.
std::int64_t insert_unit(data::Session& s, std::int64_t business_id, std::int64_t property_id, const UnitInput& u,
                         const std::string& currency) {
    const std::string now = data::now_timestamp();
    return s.insert(
        "INSERT INTO re_units (business_id, property_id, unit_number, purpose, list_price_minor, currency, bedrooms, "
        "bathrooms_halves, area_hundredths, furnishing, status, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Available', ?, ?)",
        {business_id, property_id, value_or_null(u.number), value_or_null(u.purpose), u.price,
         u.currency.value_or(currency), u.bedrooms, u.bathrooms_halves, u.area, value_or_null(u.furnishing), now, now});
}

}  // namespace

// Turns the stored forms back into what unit_input accepts. An even count of halves goes out as an
// integer, 4 as 2, and an odd one as a decimal, 5 as 2.5.
Json unit_json(const data::Row& row) {
    const std::int64_t halves = row.get<std::int64_t>("bathrooms_halves");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"propertyId", std::to_string(row.get<std::int64_t>("property_id"))},
            {"unitNumber", app::text_or_null(row, "unit_number")},
            {"purpose", app::text_or_null(row, "purpose")},
            {"listPrice", money::minor_json(row.get<std::int64_t>("list_price_minor"))},
            {"currency", app::text_or_null(row, "currency")},
            {"bedrooms", row.get<std::int64_t>("bedrooms")},
            {"bathrooms", halves % 2 == 0 ? Json(halves / 2) : Json(static_cast<double>(halves) / 2)},
            {"areaSqFt", money::minor_json(row.get<std::int64_t>("area_hundredths"))},
            {"furnishing", app::text_or_null(row, "furnishing")},
            {"status", row.get<std::string>("status")}};
}

// Works the status out from the leases instead of toggling it, so a second run gives the same
// result and callers need not know the old status. It must run after the lease change, in the same
// transaction. A unit whose status is neither Available nor Leased is left as it is. There is no
// business condition, so callers pass a unit they have already found for the business.
void refresh_unit_status(data::Session& s, std::int64_t unit_id) {
    s.execute("UPDATE re_units SET status = CASE WHEN EXISTS (SELECT 1 FROM re_leases l WHERE l.unit_id = re_units.id "
              "AND l.status = 'Active') THEN 'Leased' ELSE 'Available' END, updated_at = ? "
              "WHERE id = ? AND status IN ('Available', 'Leased')",
              {data::now_timestamp(), unit_id});
}

// ---- option lists ----

Response list_options(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    // The parameter is required, since list_type_of refuses a missing value; each call returns one
    // list.
    const std::string type = list_type_of(request.query_param("listType"), "listType");
    return services.db.with_session([&](data::Session& s) {
        // Sorting by lower(name) puts "apartment" next to "Apartment" instead of after "Villa",
        // and the id settles ties so that the order does not vary between calls.
        Json rows = app::rows_json(s.query("SELECT id, list_type, name FROM re_property_options WHERE business_id = ? "
                                       "AND list_type = ? ORDER BY lower(name), id",
                                       {business, type}), option_json);
        return app::ok(rows);
    });
}

Response create_option(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string type = list_type_of(app::optional_text(body, "listType", {0, 20}), "listType");
    const std::string name = app::require_text(body, "name", {1, 100});
    // The try surrounds the whole transaction, so the failed insert has already left it when the
    // catch turns the duplicate into a Conflict. There is no look-up for the name beforehand: the
    // unique constraint decides, which also covers two requests at once.
    try {
        Json option = services.db.transaction([&](data::Session& s) {
            const std::string now = data::now_timestamp();
            const std::int64_t id = s.insert("INSERT INTO re_property_options (business_id, list_type, name, created_at, "
                                             "updated_at) VALUES (?, ?, ?, ?, ?)",
                                             {business, type, name, now, now});
            // Dereferenced without a test because the row was inserted just above in the same
            // transaction.
            Json after = option_json(*s.query_row("SELECT id, list_type, name FROM re_property_options WHERE id = ?", {id}));
            data::record_audit(s, &ctx, "create", "re_property_option", id, Json::object(), after, "Option " + name + " added");
            return after;
        });
        return app::ok(option, "Option added", 201);
    } catch (const data::UniqueViolation&) {
        option_taken(name);
    }
}

// Renames an option; its list type cannot be changed here. Properties and units hold their type,
// purpose and furnishing as plain text, and this method does not rewrite them, so they keep the
// old name.
Response update_option(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const std::string name = app::require_text(app::object_body(request), "name", {1, 100});
    try {
        Json option = services.db.transaction([&](data::Session& s) {
            // Shows that the option belongs to the business before anything is written, and keeps
            // the old name for the audit entry.
            const auto before = s.query_row("SELECT id, list_type, name FROM re_property_options WHERE id = ? AND business_id = ?",
                                            {id, business});
            if (!before) throw NotFound("Option not found");
            s.execute("UPDATE re_property_options SET name = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                      {name, data::now_timestamp(), id, business});
            Json after = option_json(*s.query_row("SELECT id, list_type, name FROM re_property_options WHERE id = ?", {id}));
            data::record_audit(s, &ctx, "update", "re_property_option", id, option_json(*before), after, "Option " + name + " updated");
            return after;
        });
        return app::ok(option, "Option updated");
    } catch (const data::UniqueViolation&) {
        option_taken(name);
    }
}

Response delete_option(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Read before the DELETE because the audit entry and its message need the name once the
        // row is gone. As with a rename, text already stored on properties and units is not
        // touched.
        const auto before = s.query_row("SELECT id, list_type, name FROM re_property_options WHERE id = ? AND business_id = ?",
                                        {id, business});
        if (!before) throw NotFound("Option not found");
        s.execute("DELETE FROM re_property_options WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "re_property_option", id, option_json(*before), Json::object(),
                           "Option " + before->get<std::string>("name") + " deleted");
    });
    return app::ok(nullptr, "Option deleted");
}

// ---- properties ----

Response list_properties(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Filter f;
    f.add("p.business_id = ?", {business});
    if (auto t = text_param(request, "propertyType")) f.add("p.property_type = ?", {*t});
    // The city goes through the text search, whereas type and status are compared with an equals
    // sign.
    if (auto c = text_param(request, "city")) f.search({"p.city"}, c);
    if (auto st = text_param(request, "status")) {
        if (*st != "Active" && *st != "Archived") throw BadRequest("status", "status is Active or Archived");
        f.add("p.status = ?", {*st});
    }
    f.search({"p.title", "p.reference_number", "p.address_line1", "p.city"}, text_param(request, "search"));
    return services.db.with_session([&](data::Session& s) {
        // The columns repeat those of kProperty because list_of takes the SELECT and FROM parts
        // separately; a column added for property_json has to be added in both places.
        return list_of(request, s,
                       "SELECT p.*, c.name AS owner_name, (SELECT COUNT(*) FROM re_units u WHERE u.property_id = p.id) "
                       "AS total_units",
                       "FROM re_properties p LEFT JOIN customers c ON c.id = p.owner_id WHERE 1 = 1", f, "p.id DESC",
                       property_json);
    });
}

Response get_property(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) { return app::ok(property_detail(s, business, id)); });
}

Response create_property(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string title = app::require_text(body, "title", {1, 200});
    const auto type = app::optional_text(body, "propertyType", {0, 100});
    // When left out, the property counts as single-unit, which decides below whether a unit is
    // created along with it.
    const bool multi = app::optional_bool(body, "isMultiUnit").value_or(false);
    const std::string line1 = app::require_text(body, "addressLine1", {1, 255});
    const std::string city = app::require_text(body, "city", {1, 100});
    const std::string country = app::require_text(body, "country", {1, 100});
    const auto line2 = app::optional_text(body, "addressLine2");
    const auto state = app::optional_text(body, "state", {0, 100});
    const auto postal = app::optional_text(body, "postalCode", {0, 30});
    const auto description = app::optional_text(body, "description", {0, 5000});
    const auto year = app::optional_int(body, "yearBuilt", 1000, 3000);
    const Json amenities = amenities_from(body);
    // Parsed for a multi-unit property as well, so a bad listPrice is refused there too, although
    // the unit details are then not used.
    const UnitInput unit = unit_input(body);
    const Json property = services.db.transaction([&](data::Session& s) {
        // The owner is resolved before next_reference is called, so an ownerId that is refused
        // ends the request before a reference is drawn.
        const auto owner = customer_ref(s, business, body, "ownerId");
        const std::string ref = next_reference(s, business, "property", "RE-P-");
        const std::string now = data::now_timestamp();
        // The amenities are stored as JSON text, the form amenities_of reads back. 'Active' is
        // written in the SQL, so the value list is one shorter than the column list.
        const std::int64_t id = s.insert(
            "INSERT INTO re_properties (business_id, reference_number, title, property_type, is_multi_unit, "
            "address_line1, address_line2, city, state, country, postal_code, description, amenities, year_built, "
            "owner_id, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Active', ?, ?)",
            {business, ref, title, value_or_null(type), multi ? 1 : 0, line1, value_or_null(line2), city,
             value_or_null(state), country, value_or_null(postal), value_or_null(description), amenities.dump(),
             value_or_null(year), value_or_null(owner), now, now});
        // Must come before property_detail so that the reply and the audit entry include the unit:
        // a new single-unit property shows totalUnits 1, a multi-unit one 0 and an empty units
        // list.
        if (!multi) insert_unit(s, business, id, unit, business_currency(s, business));
        Json after = property_detail(s, business, id);
        data::record_audit(s, &ctx, "create", "re_property", id, Json::object(), after, "Property " + ref + " created");
        return after;
    });
    return app::ok(property, "Property created", 201);
}

// Each field present in the body adds a column to sets, and an absent key leaves its column alone.
// isMultiUnit is not read, so a property keeps the kind it was created with, which add_unit
// depends on.
Response update_property(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    data::Columns sets;
    // For columns that need a value: a key that is present has to pass require_text, so the text
    // can be replaced but not left empty.
    auto required = [&](const char* key, const char* column, std::size_t max) {
        if (body.contains(key)) sets.emplace_back(column, app::require_text(body, key, {1, max}));
    };
    // The result has two levels. An empty outer value leaves the column alone; an empty inner one
    // sets it to null.
    auto clearable = [&](const char* key, const char* column, std::size_t max) {
        if (auto v = app::clearable_text(body, key, max)) sets.emplace_back(column, value_or_null(*v));
    };
    required("title", "title", 200);
    required("addressLine1", "address_line1", 255);
    required("city", "city", 100);
    required("country", "country", 100);
    clearable("propertyType", "property_type", 100);
    clearable("addressLine2", "address_line2", 255);
    clearable("state", "state", 100);
    clearable("postalCode", "postal_code", 30);
    clearable("description", "description", 5000);
    if (body.contains("amenities")) sets.emplace_back("amenities", amenities_from(body).dump());
    // Null clears the year and is thus told apart from a missing key; a number must lie in the
    // same range as at creation.
    if (body.contains("yearBuilt"))
        sets.emplace_back("year_built", body["yearBuilt"].is_null() ? data::Value(nullptr)
                                                                    : data::Value(app::require_int(body, "yearBuilt", 1000, 3000)));
    if (auto st = app::optional_choice(body, "status", {"Active", "Archived"})) sets.emplace_back("status", *st);
    const Json property = services.db.transaction([&](data::Session& s) {
        // Locked before the snapshot so that no other update gets in between it and the write, and
        // the audit entry shows this change alone.
        if (!data::lock_record(s, "re_properties", id, business)) throw NotFound("Property not found");
        const Json before = property_detail(s, business, id);
        // Handled here and not with the other fields because customer_ref needs the session. sets
        // is captured by reference, so this column joins the rest before the update.
        if (body.contains("ownerId"))
            sets.emplace_back("owner_id", value_or_null(customer_ref(s, business, body, "ownerId")));
        // A body with none of the known fields writes no columns but still gets a reply and an
        // audit entry.
        if (!sets.empty()) data::update_record(s, "re_properties", id, business, sets);
        Json after = property_detail(s, business, id);
        data::record_audit(s, &ctx, "update", "re_property", id, before, after,
                           "Property " + after["referenceNumber"].get<std::string>() + " updated");
        return after;
    });
    return app::ok(property, "Property updated");
}

Response delete_property(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        if (!data::lock_record(s, "re_properties", id, business)) throw NotFound("Property not found");
        const Json before = property_detail(s, business, id);
        // Counts leases of whatever status, so a single terminated one is enough to refuse the
        // deletion. COUNT(*) without GROUP BY returns one row even when nothing matches, so the
        // result is dereferenced without a test.
        const auto leases = s.query_row("SELECT COUNT(*) FROM re_leases l JOIN re_units u ON u.id = l.unit_id "
                                        "WHERE u.property_id = ? AND l.business_id = ?",
                                        {id, business});
        if (leases->get<std::int64_t>(0) > 0)
            throw Conflict("This property has leases and cannot be deleted; archive it instead");
        // Deals are found through the property's units, so they have to be deleted while those
        // rows still exist, ahead of the property itself.
        s.execute("DELETE FROM re_deals WHERE business_id = ? AND unit_id IN (SELECT id FROM re_units WHERE property_id = ?)",
                  {business, id});
        s.execute("DELETE FROM re_properties WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "re_property", id, before, Json::object(),
                           "Property " + before["referenceNumber"].get<std::string>() + " deleted");
    });
    return app::ok(nullptr, "Property deleted");
}

Response add_unit(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const UnitInput unit = unit_input(app::object_body(request));
    const Json out = services.db.transaction([&](data::Session& s) {
        // delete_property takes the same lock, so the property cannot be deleted by another
        // request between this check and the insert.
        if (!data::lock_record(s, "re_properties", id, business)) throw NotFound("Property not found");
        const auto property = find_property(s, business, id);
        if (!property) throw NotFound("Property not found");
        // The flag set at creation decides, not a count of the units, so a multi-unit property
        // accepts its first unit here as well as later ones.
        if (property->get<std::int64_t>("is_multi_unit") == 0)
            throw BadRequest("unitNumber", "A single-unit property has its one unit already");
        const std::int64_t unit_id = insert_unit(s, business, id, unit, business_currency(s, business));
        Json after = unit_json(*s.query_row(std::string(kUnit) + " WHERE id = ?", {unit_id}));
        data::record_audit(s, &ctx, "create", "re_unit", unit_id, Json::object(), after,
                           "Unit added to " + property->get<std::string>("reference_number"));
        return after;
    });
    return app::ok(out, "Unit added", 201);
}

// Units are returned whatever their status, with the status beside them, so a leased unit still
// appears and the caller can tell. At most 20 rows come back; a caller that misses a unit has to
// narrow the search.
Response unit_lookup(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Filter f;
    f.add("u.business_id = ?", {business});
    // Leaves out the units of archived properties. The condition has no placeholder and so passes
    // no parameter, which keeps f.params in step with f.sql.
    f.add("p.status = 'Active'");
    f.search({"p.title", "u.unit_number", "p.reference_number"}, text_param(request, "search"));
    return services.db.with_session([&](data::Session& s) {
        Json rows = Json::array();
        for (const auto& row : s.query("SELECT u.id, u.unit_number, u.status, u.purpose, p.title FROM re_units u "
                                       "JOIN re_properties p ON p.id = u.property_id WHERE 1 = 1" + f.sql +
                                           " ORDER BY p.title, u.unit_number, u.id LIMIT 20",
                                       f.params)) {
            // A null or empty number drops the suffix: the title "Marina Tower" with number 12B
            // gives "Marina Tower — Unit 12B", and without a number just the title.
            const auto number = row.get_opt<std::string>("unit_number");
            rows.push_back({{"id", std::to_string(row.get<std::int64_t>("id"))},
                            {"label", row.get<std::string>("title") + (number && !number->empty() ? " — Unit " + *number : "")},
                            {"status", row.get<std::string>("status")},
                            {"purpose", app::text_or_null(row, "purpose")}});
        }
        return app::ok(rows);
    });
}

}  // namespace talvora::industries::real_estate
