// The scopes of wholesale orders and the wire form every list shares.
#include <map>

#include "core/api/errors.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/data/query.hpp"
#include "industries/wholesale/handlers.hpp"

namespace talvora::industries::wholesale {

namespace {

// The text ends in WHERE, so a condition must always follow, and conditions must use the alias o.
// Businesses is joined twice, once for each side of the order. The rider is a LEFT JOIN because an
// order may have no assigned user; an inner join would drop such orders from every list.
const std::string kSelect =
    "SELECT o.id, o.order_number, o.status, o.subtotal_minor, o.delivery_charge_minor, o.total_minor, o.notes, "
    "o.contact_name, o.contact_phone, o.delivery_address, o.assigned_user_id, o.proof_image_key, o.payment_proof_key, "
    "o.payment_method, o.payment_note, o.created_at, o.updated_at, o.buyer_business_id, o.vendor_business_id, "
    "b.name AS buyer_name, b.email AS buyer_email, v.name AS vendor_name, v.email AS vendor_email, "
    "u.name AS rider_name FROM wholesale_orders o JOIN businesses b ON b.id = o.buyer_business_id "
    "JOIN businesses v ON v.id = o.vendor_business_id LEFT JOIN users u ON u.id = o.assigned_user_id WHERE ";

}  // namespace

// Turns a party into a condition and its values, which callers paste after a WHERE. The values
// must stay in the order of the question marks. A rider is tied to both the vendor's business and
// the user's own id, so a rider sees only the orders assigned to that user there.
Scope scope_of(Party party, const AuthContext& ctx) {
    const std::int64_t business = app::business_of(ctx);
    switch (party) {
    case Party::Vendor: return {"o.vendor_business_id = ?", {business}};
    case Party::Buyer: return {"o.buyer_business_id = ?", {business}};
    case Party::Rider: return {"o.vendor_business_id = ? AND o.assigned_user_id = ?", {business, ctx.user_id}};
    }
    // Reached only by a value outside the three parties; it is refused, so no query runs without a
    // scope.
    throw Forbidden();
}

// Asks the usual access check and turns its Forbidden into false, for code that leaves something
// out instead of failing the request. Any other exception still reaches the caller.
bool holds(const AuthContext& ctx, const std::string& code) {
    try {
        app::check_access(app::Access::any_of({code}, {code}), ctx);
        return true;
    } catch (const Forbidden&) {
        return false;
    }
}

// Works with two queries: one for the orders, one for the lines of all of them, which are then
// matched by order id. This keeps the number of queries the same for 5 orders or 500. The extra
// text lands directly behind the scope's condition, so it must be empty or start with " AND ", and
// its values go in params.
Json orders_json(data::Session& s, const Scope& scope, const std::string& extra, const std::vector<data::Value>& params,
                 std::int64_t limit) {
    // Values are bound by position: scope first, then extra, then the limit. For a buyer's
    // business 7 and order 12, "o.buyer_business_id = ? AND o.id = ?" with LIMIT 1 needs 7, 12, 1.
    std::vector<data::Value> all = scope.params;
    all.insert(all.end(), params.begin(), params.end());
    all.emplace_back(limit);
    const data::Rows rows = s.query(kSelect + scope.where + extra + " ORDER BY o.id DESC LIMIT ?", all);
    Json out = Json::array();
    // With no orders there would be no marks to put inside IN (), so the second query is skipped.
    if (rows.empty()) return out;
    const std::vector<data::Value> ids = data::column_values(rows);
    const std::string in = data::bind_marks(ids.size());
    std::map<std::int64_t, Json> lines;
    // Sorting by position within an order keeps its lines in their stored sequence, since they are
    // appended as they are read.
    for (const auto& l : s.query("SELECT id, order_id, listing_id, product_name, unit, qty, unit_price_minor, discount_basis, "
                                 "subtotal_minor FROM wholesale_order_lines WHERE order_id IN (" + in +
                                     ") ORDER BY order_id, position",
                                 ids)) {
        auto& list = lines[l.get<std::int64_t>("order_id")];
        // The first line of an order finds a null entry just made by the map, which becomes an
        // array before anything is added.
        if (list.is_null()) list = Json::array();
        list.push_back({{"id", app::id_json(l.get<std::int64_t>("id"))},
                        {"listingId", app::id_or_null(l, "listing_id")},
                        {"productName", l.get<std::string>("product_name")},
                        {"unit", l.get<std::string>("unit")},
                        {"qty", l.get<std::int64_t>("qty")},
                        {"unitPrice", money::minor_json(l.get<std::int64_t>("unit_price_minor"))},
                        {"discountPct", money::minor_json(l.get<std::int64_t>("discount_basis"))},
                        {"subtotal", money::minor_json(l.get<std::int64_t>("subtotal_minor"))}});
    }
    for (const auto& row : rows) {
        const std::int64_t id = row.get<std::int64_t>("id");
        // The reply carries a path for fetching the proofs, never the stored image keys. Order 12
        // gives "/admin/vendor/orders/12/proof", and the payment proof adds "?kind=payment";
        // without a key the field is null.
        const std::string base = "/admin/vendor/orders/" + std::to_string(id) + "/proof";
        auto found = lines.find(id);
        const auto rider = row.get_opt<std::int64_t>("assigned_user_id");
        // Going through the rows, not the map, keeps the newest order first. An order without
        // lines still gets an empty array, so clients can loop over it without a null check.
        out.push_back(
            {{"id", app::id_json(id)},
             {"orderNumber", row.get<std::string>("order_number")},
             {"status", row.get<std::string>("status")},
             {"buyerBusinessId", app::id_json(row.get<std::int64_t>("buyer_business_id"))},
             {"vendorBusinessId", app::id_json(row.get<std::int64_t>("vendor_business_id"))},
             {"buyerBusiness", {{"name", row.get<std::string>("buyer_name")}, {"email", app::text_or_null(row, "buyer_email")}}},
             {"vendorBusiness", {{"name", row.get<std::string>("vendor_name")}, {"email", app::text_or_null(row, "vendor_email")}}},
             {"lines", found == lines.end() ? Json::array() : found->second},
             {"subtotal", money::minor_json(row.get<std::int64_t>("subtotal_minor"))},
             {"deliveryCharge", money::minor_json(row.get<std::int64_t>("delivery_charge_minor"))},
             {"total", money::minor_json(row.get<std::int64_t>("total_minor"))},
             {"notes", app::text_or_null(row, "notes")},
             {"contactName", app::text_or_null(row, "contact_name")},
             {"contactPhone", app::text_or_null(row, "contact_phone")},
             {"deliveryAddress", app::text_or_null(row, "delivery_address")},
             {"assignedUserId", app::id_or_null(row, "assigned_user_id")},
             {"assignedUser", rider ? Json{{"id", app::id_json(*rider)}, {"fullName", app::text_or_null(row, "rider_name")}}
                                    : Json(nullptr)},
             {"proofImageUrl", row.get_opt<std::string>("proof_image_key") ? Json(base) : Json(nullptr)},
             {"paymentProofUrl", row.get_opt<std::string>("payment_proof_key") ? Json(base + "?kind=payment") : Json(nullptr)},
             {"paymentMethod", app::text_or_null(row, "payment_method")},
             {"paymentNote", app::text_or_null(row, "payment_note")},
             {"createdAt", row.get<std::string>("created_at")},
             {"updatedAt", row.get<std::string>("updated_at")}});
    }
    return out;
}

// Adds the id to the caller's scope, so an order outside that scope gives the same NotFound as one
// that does not exist.
Json order_json(data::Session& s, const Scope& scope, std::int64_t id) {
    Json found = orders_json(s, scope, " AND o.id = ?", {id}, 1);
    if (found.empty()) throw NotFound("Order not found");
    return found[0];
}

// A business without a profile row counts as not active, as does any status other than "active".
bool vendor_active(data::Session& s, std::int64_t business_id) {
    const auto row = s.query_row("SELECT status FROM vendor_profiles WHERE business_id = ?", {business_id});
    return row && row->get<std::string>("status") == "active";
}

void require_active_vendor(data::Session& s, std::int64_t business_id) {
    if (!vendor_active(s, business_id))
        throw Forbidden("Your vendor profile must be active before you can manage listings");
}

}  // namespace talvora::industries::wholesale
