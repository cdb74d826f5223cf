// A rider's deliveries: the orders of the rider's business assigned to them
// (the Rider scope), picked up and then delivered with the payment details
// and a proof photo. The photos must be images uploaded by the rider's
// business; once attached they are served only through the order.
#include <algorithm>
#include <cctype>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/wholesale/handlers.hpp"

namespace talvora::industries::wholesale {

namespace {

// The storage key of an upload address ("http://.../uploads/<key>" or the key
// itself) made by `business`; BadRequest(field) otherwise.
std::string photo_key(data::Session& s, const std::string& address, std::int64_t business, const char* field) {
    // Keeps what follows the last slash: "/uploads/ab.jpg" gives "ab.jpg", and an address without
    // a slash is taken whole. One that ends in a slash gives an empty key, which is refused below.
    const auto slash = address.find_last_of('/');
    const std::string key = slash == std::string::npos ? address : address.substr(slash + 1);
    // The empty test must come first because front() needs at least one character. An address with
    // a query part such as "ab.jpg?x=1" fails on the question mark.
    const bool plain = !key.empty() && key.size() <= 128 && key.front() != '.' &&
                       std::all_of(key.begin(), key.end(), [](char c) {
                           // The cast is needed because isalnum is undefined for negative values,
                           // which a plain char may hold for bytes above 127.
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
                       });
    // The key must belong to an upload of this business with an image content type. A malformed
    // key skips the query, and each failure gives the same message.
    if (!plain ||
        !s.query_row("SELECT id FROM uploads WHERE storage_key = ? AND business_id = ? AND content_type LIKE 'image/%'",
                     {key, business}))
        throw BadRequest(field, "Upload the photo first");
    return key;
}

// Shared body of pickup and delivery. It reads the delivery details when needed, then in one
// transaction loads the order through the rider scope, moves it with a conditional UPDATE, reads
// it again and records the audit entry. A pickup does not look at the request body.
Response step(Request& request, Services& services, bool deliver) {
    const AuthContext& ctx = *request.auth;
    const Scope rider = scope_of(Party::Rider, ctx);
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    std::string method;
    std::optional<std::string> note, proof, payment_proof;
    if (deliver) {
        const Json& body = app::object_body(request);
        method = app::require_choice(body, "paymentMethod", {"cod", "bank_transfer"});
        note = app::optional_text(body, "paymentNote", {0, 500});
        const auto p = app::optional_text(body, "proofImageUrl", {0, 1000});
        // Required here, so the transaction can dereference proof on the delivery path without
        // another test.
        if (!p || p->empty()) throw BadRequest("proofImageUrl", "Please upload a delivery proof photo");
        proof = p;
        payment_proof = app::optional_text(body, "paymentProofUrl", {0, 1000});
    }
    const Json after = services.db.transaction([&](data::Session& s) {
        // Loaded before the update because the audit entry needs the earlier status.
        const Json before = order_json(s, rider, id);
        const std::string now = data::now_timestamp();
        std::int64_t changed = 0;
        if (!deliver) {
            // The WHERE clause checks business, rider and status in the same statement that
            // writes, so a second pickup of the same order matches no row and ends in the Conflict
            // below.
            changed = s.execute("UPDATE wholesale_orders SET status = 'out_for_delivery', updated_at = ? WHERE id = ? AND "
                                "vendor_business_id = ? AND assigned_user_id = ? AND status IN ('confirmed', 'shipped')",
                                {now, id, business, ctx.user_id});
        } else {
            // Photos are resolved before the order is touched, so an unknown photo is refused
            // while the order is still out for delivery. The order stores the key, not the address
            // sent.
            const std::string proof_key = photo_key(s, *proof, business, "proofImageUrl");
            // The payment photo is optional; a missing or empty address is stored as NULL.
            const std::optional<std::string> payment_key =
                payment_proof && !payment_proof->empty()
                    ? std::optional(photo_key(s, *payment_proof, business, "paymentProofUrl"))
                    : std::nullopt;
            changed = s.execute(
                "UPDATE wholesale_orders SET status = 'delivered', payment_method = ?, payment_note = ?, proof_image_key = ?, "
                "payment_proof_key = ?, updated_at = ? WHERE id = ? AND vendor_business_id = ? AND assigned_user_id = ? "
                "AND status = 'out_for_delivery'",
                {method, note && !note->empty() ? data::Value(*note) : data::Value(nullptr), proof_key,
                 payment_key ? data::Value(*payment_key) : data::Value(nullptr), now, id, business, ctx.user_id});
            // The uploads become private only once the order has taken them; a delivery that
            // matched no row leaves them as they were.
            if (changed) {
                s.execute("UPDATE uploads SET is_private = 1 WHERE storage_key = ?", {proof_key});
                if (payment_key) s.execute("UPDATE uploads SET is_private = 1 WHERE storage_key = ?", {*payment_key});
            }
        }
        // No changed row means the order was not in a status this step accepts, or was no longer
        // assigned to this rider. Throwing here also skips the audit entry.
        if (changed == 0)
            throw Conflict(deliver ? "Only an order out for delivery can be marked delivered"
                                   : "Only a confirmed or shipped order can be picked up");
        Json out = order_json(s, rider, id);
        // Only the status before and after is recorded, not the payment details or photo keys.
        data::record_audit(s, &ctx, "update", "wholesale_order", id, {{"status", before["status"]}},
                           {{"status", out["status"]}},
                           "Wholesale order " + out["orderNumber"].get<std::string>() +
                               (deliver ? " delivered" : " picked up"));
        return out;
    });
    return app::ok(after, deliver ? "Order marked as delivered" : "Order marked as picked up");
}

}  // namespace

Response rider_deliveries(Request& request, Services& services) {
    const Scope rider = scope_of(Party::Rider, *request.auth);
    return services.db.with_session([&](data::Session& s) { return app::ok(orders_json(s, rider)); });
}

Response rider_dashboard(Request& request, Services& services) {
    const Scope rider = scope_of(Party::Rider, *request.auth);
    return services.db.with_session([&](data::Session& s) {
        // SUM over no rows is NULL, so COALESCE turns it into 0 for a rider without orders.
        // COUNT(*) takes in every order of the scope whatever its status, so the total can be more
        // than the three other numbers together.
        const auto row = s.query_row(
            "SELECT COALESCE(SUM(CASE WHEN o.status IN ('confirmed', 'shipped') THEN 1 ELSE 0 END), 0) AS assigned, "
            "COALESCE(SUM(CASE WHEN o.status = 'out_for_delivery' THEN 1 ELSE 0 END), 0) AS out_now, "
            "COALESCE(SUM(CASE WHEN o.status = 'delivered' THEN 1 ELSE 0 END), 0) AS delivered, COUNT(*) AS total "
            "FROM wholesale_orders o WHERE " + rider.where,
            rider.params);
        return app::ok({{"assigned", row->get<std::int64_t>("assigned")},
                        {"outForDelivery", row->get<std::int64_t>("out_now")},
                        {"delivered", row->get<std::int64_t>("delivered")},
                        {"total", row->get<std::int64_t>("total")}});
    });
}

// Both handlers differ only in the flag, which selects the body fields, the UPDATE and the
// messages in step.
Response rider_pickup(Request& request, Services& services) { return step(request, services, false); }
Response rider_deliver(Request& request, Services& services) { return step(request, services, true); }

}  // namespace talvora::industries::wholesale
