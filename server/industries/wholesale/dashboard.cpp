// The vendor dashboard: the caller's sales as a vendor and, for a holder of
// "access_vendor_buyer", its purchases as a buyer.
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/route.hpp"
#include "industries/wholesale/handlers.hpp"

namespace talvora::industries::wholesale {

namespace {

// Counts all statuses in one pass over the orders. SUM over no rows is NULL, so COALESCE turns it
// into 0 for a business without orders. With one delivered order of 500 and one pending of 300,
// total is 2, pending and delivered are 1 each, and delivered_minor is 500. A scope's condition
// must follow the final WHERE.
constexpr std::string_view kCounts =
    "SELECT COUNT(*) AS total, "
    "COALESCE(SUM(CASE WHEN o.status = 'pending' THEN 1 ELSE 0 END), 0) AS pending, "
    "COALESCE(SUM(CASE WHEN o.status = 'confirmed' THEN 1 ELSE 0 END), 0) AS confirmed, "
    "COALESCE(SUM(CASE WHEN o.status = 'out_for_delivery' THEN 1 ELSE 0 END), 0) AS out_now, "
    "COALESCE(SUM(CASE WHEN o.status = 'delivered' THEN 1 ELSE 0 END), 0) AS delivered, "
    "COALESCE(SUM(CASE WHEN o.status = 'cancelled' THEN 1 ELSE 0 END), 0) AS cancelled, "
    "COALESCE(SUM(CASE WHEN o.status = 'delivered' THEN o.total_minor ELSE 0 END), 0) AS delivered_minor "
    "FROM wholesale_orders o WHERE ";

}  // namespace

Response vendor_dashboard(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const Scope vendor = scope_of(Party::Vendor, ctx);
    const Scope buyer = scope_of(Party::Buyer, ctx);
    return services.db.with_session([&](data::Session& s) {
        // An aggregate without GROUP BY gives one row even when nothing matches, which is why the
        // result is read without a check.
        const auto v = s.query_row(std::string(kCounts) + vendor.where, vendor.params);
        Json out = {{"total", v->get<std::int64_t>("total")},
                    {"pending", v->get<std::int64_t>("pending")},
                    {"confirmed", v->get<std::int64_t>("confirmed")},
                    {"outForDelivery", v->get<std::int64_t>("out_now")},
                    {"delivered", v->get<std::int64_t>("delivered")},
                    {"cancelled", v->get<std::int64_t>("cancelled")},
                    {"revenue", money::minor_json(v->get<std::int64_t>("delivered_minor"))},
                    {"buyerStats", nullptr}};
        // Without the code the buyer queries are not run and buyerStats stays null, which a client
        // can tell apart from a buyer with zero orders.
        if (holds(ctx, "access_vendor_buyer")) {
            const auto b = s.query_row(std::string(kCounts) + buyer.where, buyer.params);
            Json recent = Json::array();
            // Takes the buyer's five newest orders in any status through the shared list, then
            // keeps only the five fields the dashboard shows.
            for (const auto& o : orders_json(s, buyer, {}, {}, 5))
                recent.push_back({{"id", o["id"]},
                                  {"orderNumber", o["orderNumber"]},
                                  {"vendorName", o["vendorBusiness"]["name"]},
                                  {"total", o["total"]},
                                  {"status", o["status"]}});
            out["buyerStats"] = {{"total", b->get<std::int64_t>("total")},
                                 {"pending", b->get<std::int64_t>("pending")},
                                 {"delivered", b->get<std::int64_t>("delivered")},
                                 {"totalSpent", money::minor_json(b->get<std::int64_t>("delivered_minor"))},
                                 {"recentOrders", recent}};
        }
        return app::ok(out);
    });
}

}  // namespace talvora::industries::wholesale
