// A vendor's listings and the marketplace that buyers browse. Listings are
// managed only while the vendor's profile is active; the marketplace shows
// the active listings of every live vendor but the caller's own business,
// with the vendor's name, country and specialization and nothing else of it.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/update.hpp"
#include "industries/wholesale/handlers.hpp"
#include "industries/wholesale/pricing.hpp"

namespace talvora::industries::wholesale {

namespace {

// Turns listing requests into SQL on vendor_listings and rows back into JSON. Reads build on one
// shared SELECT and one row mapper, so a vendor's own list, a single listing and the marketplace
// have the same shape. Writes parse the body into column and value pairs before opening a
// transaction, then change the row and record an audit entry inside it. Each write is tied to the
// caller's business id, so another vendor's listing behaves as if it did not exist.
constexpr const char* kNotFound = "Listing not found";
constexpr std::int64_t kMaxStock = 1'000'000'000;
// Ends in "WHERE ", so whoever uses it must append a condition, written with the aliases l, b and
// p. The LEFT JOIN keeps listings whose vendor has no profile; their vendor_category is then NULL.
const std::string kSelect =
    "SELECT l.id, l.business_id, l.product_name, l.description, l.image_url, l.category, l.base_price_minor, l.unit, "
    "l.moq, l.price_tiers, l.meta, l.is_active, l.stock, l.delivery_charge_minor, l.delivery_payment_methods, "
    "l.created_at, l.updated_at, b.name AS vendor_name, b.country AS vendor_country, p.vendor_category "
    "FROM vendor_listings l JOIN businesses b ON b.id = l.business_id "
    "LEFT JOIN vendor_profiles p ON p.business_id = l.business_id WHERE ";

Json listing_json(const data::Row& row) {
    // Parsing runs with exceptions off: malformed text gives a discarded value, which is not an
    // object, so the listing shows {} instead of failing the whole list.
    Json meta = Json::parse(row.get<std::string>("meta"), nullptr, false);
    // NULL and 0 stay distinct on the wire: no charge set is sent as null, a charge of zero as an
    // amount.
    const auto charge = row.get_opt<std::int64_t>("delivery_charge_minor");
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"productName", row.get<std::string>("product_name")},
            {"description", app::text_or_null(row, "description")},
            {"imageUrl", app::text_or_null(row, "image_url")},
            {"category", app::text_or_null(row, "category")},
            {"vendorCategory", app::text_or_null(row, "vendor_category")},
            {"vendorBusinessId", app::id_json(row.get<std::int64_t>("business_id"))},
            {"vendorBusiness", {{"name", row.get<std::string>("vendor_name")}, {"country", app::text_or_null(row, "vendor_country")}}},
            {"basePrice", money::minor_json(row.get<std::int64_t>("base_price_minor"))},
            {"unit", row.get<std::string>("unit")},
            {"moq", row.get<std::int64_t>("moq")},
            {"priceTiers", tiers_wire(tiers_from_stored(row.get<std::string>("price_tiers")))},
            {"meta", meta.is_object() ? meta : Json::object()},
            {"isActive", row.get<bool>("is_active")},
            {"stock", row.get<std::int64_t>("stock")},
            {"deliveryCharge", charge ? money::minor_json(*charge) : Json(nullptr)},
            {"deliveryPaymentMethods", app::text_or_null(row, "delivery_payment_methods")},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

// The business is part of the condition, so a foreign id and a missing one give the same NotFound.
// Create, update and delete use it for their audit snapshots too.
Json load(data::Session& s, std::int64_t business, std::int64_t id) {
    const auto row = s.query_row(kSelect + "l.business_id = ? AND l.id = ?", {business, id});
    if (!row) throw NotFound(kNotFound);
    return listing_json(*row);
}

// The columns a body sets; on create the required ones must be there.
data::Columns read_columns(const Json& body, bool create) {
    std::vector<std::pair<std::string, data::Value>> cols;
    // The result has two levels: an empty outer optional leaves the column out, so an update keeps
    // the old value, while an empty inner one writes NULL.
    auto text = [&](const char* key, const char* column, std::size_t max) {
        if (auto v = app::clearable_text(body, key, max))
            cols.emplace_back(column, *v ? data::Value(**v) : data::Value(nullptr));
    };
    // On create the key is required even when absent, so the missing field is reported; on update
    // an absent key is skipped.
    if (create || body.contains("productName"))
        cols.emplace_back("product_name", app::require_text(body, "productName", {1, 200}));
    if (create || body.contains("basePrice")) {
        const auto base = money::require_minor(body, "basePrice", 0, money::kMaxUnitPrice);
        // A listing can't be free: zero is refused here, with its own message.
        if (base <= 0) throw BadRequest("basePrice", "Base price must be greater than 0.");
        cols.emplace_back("base_price_minor", base);
    }
    text("description", "description", 2000);
    text("imageUrl", "image_url", 500);
    text("category", "category", 100);
    // An empty unit becomes "piece". An absent one adds no column, so an update keeps the old unit
    // and an insert relies on the table's default.
    if (auto unit = app::optional_text(body, "unit", {0, 40}))
        cols.emplace_back("unit", unit->empty() ? std::string("piece") : *unit);
    // Shares its upper limit with the quantity of an order line, so a listing can't demand a
    // minimum that no line could reach.
    if (auto moq = app::optional_int(body, "moq", 1, kMaxOrderQty)) cols.emplace_back("moq", *moq);
    if (auto active = app::optional_bool(body, "isActive")) cols.emplace_back("is_active", std::int64_t{*active ? 1 : 0});
    if (auto stock = app::optional_int(body, "stock", 0, kMaxStock)) cols.emplace_back("stock", *stock);
    // The tiers are checked in their wire form first and only then converted to the stored form,
    // which listing_json and the checkout read back with tiers_from_stored.
    if (body.contains("priceTiers")) cols.emplace_back("price_tiers", tiers_stored(read_tiers(body["priceTiers"], "priceTiers")).dump());
    if (body.contains("meta")) cols.emplace_back("meta", read_meta(body, "meta").dump());
    if (body.contains("deliveryCharge")) {
        const auto charge = money::optional_minor(body, "deliveryCharge", 0, money::kMaxUnitPrice);
        cols.emplace_back("delivery_charge_minor", charge ? data::Value(*charge) : data::Value(nullptr));
    }
    if (body.contains("deliveryPaymentMethods")) {
        // An explicit null is caught before the choice check and clears the column; other values
        // go through the list of choices.
        const auto m = body["deliveryPaymentMethods"].is_null()
                           ? std::optional<std::string>{}
                           : app::optional_choice(body, "deliveryPaymentMethods", {"cod", "bank", "both"});
        cols.emplace_back("delivery_payment_methods", m ? data::Value(*m) : data::Value(nullptr));
    }
    return cols;
}

}  // namespace

Response list_listings(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        // There is no filter on is_active, so vendors also see the listings they have switched
        // off.
        Json rows = app::rows_json(s.query(kSelect + "l.business_id = ? ORDER BY l.id DESC", {business}), listing_json);
        return app::ok(rows);
    });
}

Response create_listing(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    auto cols = read_columns(app::object_body(request), true);
    const Json created = services.db.transaction([&](data::Session& s) {
        require_active_vendor(s, business);
        const std::string now = data::now_timestamp();
        // Names, marks and params must grow together. A body with only productName and basePrice
        // gives five columns, five marks and five values. The column names joined into the SQL are
        // literals from read_columns; what the client sent is bound as parameters.
        std::string names = "business_id, created_at, updated_at", marks = "?, ?, ?";
        std::vector<data::Value> params{business, now, now};
        for (auto& [column, value] : cols) {
            names += ", " + column;
            marks += ", ?";
            params.push_back(value);
        }
        const std::int64_t id = s.insert("INSERT INTO vendor_listings (" + names + ") VALUES (" + marks + ")", params);
        // Read back rather than built from the body, so the answer includes database defaults and
        // the joined vendor fields.
        Json after = load(s, business, id);
        data::record_audit(s, &ctx, "create", "vendor_listing", id, Json::object(), after,
                           "Listing " + after["productName"].get<std::string>() + " created");
        return after;
    });
    return app::ok(created, "Listing created", 201);
}

Response update_listing(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    auto cols = read_columns(app::object_body(request), false);
    const Json updated = services.db.transaction([&](data::Session& s) {
        // Checked inside the transaction that does the write, and before the listing is looked up.
        require_active_vendor(s, business);
        const Json before = load(s, business, id);
        // A body without known fields returns the listing as it is, with no write and no audit
        // entry.
        if (cols.empty()) return before;
        data::update_record(s, "vendor_listings", id, business, cols);
        Json after = load(s, business, id);
        data::record_audit(s, &ctx, "update", "vendor_listing", id, before, after,
                           "Listing " + after["productName"].get<std::string>() + " updated");
        return after;
    });
    return app::ok(updated, "Listing updated");
}

Response delete_listing(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Must come before the DELETE: it raises NotFound for an unknown id and keeps the content
        // that the audit entry and its message need once the row is gone.
        const Json before = load(s, business, id);
        s.execute("DELETE FROM vendor_listings WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "vendor_listing", id, before, Json::object(),
                           "Listing " + before["productName"].get<std::string>() + " removed");
    });
    return app::ok(nullptr, "Listing removed");
}

Response marketplace(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    // Requiring p.status = 'active' also drops vendors without a profile, since the LEFT JOIN
    // gives them a NULL status.
    std::string where = "l.is_active = 1 AND p.status = 'active' AND l.business_id <> ?";
    std::vector<data::Value> params{business};
    // The type may match either the business's own type or its vendor category, so it is bound
    // twice, after the business id. An empty value means no filter.
    if (auto type = request.query_param("businessType"); type && !type->empty()) {
        if (type->size() > 100) throw BadRequest("businessType", "businessType is at most 100 characters");
        where += " AND (b.business_type = ? OR p.vendor_category = ?)";
        params.emplace_back(*type);
        params.emplace_back(*type);
    }
    return services.db.with_session([&](data::Session& s) {
        Json rows = app::rows_json(s.query(kSelect + where + " ORDER BY l.id DESC LIMIT 1000", params), listing_json);
        return app::ok(rows);
    });
}

}  // namespace talvora::industries::wholesale
