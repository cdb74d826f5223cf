// Wholesale orders: a buyer's checkout (one order per vendor, all in one
// transaction, under an idempotency key), the buyer's and the vendor's
// lists, the vendor's status moves and rider assignment, and the delivery
// photos served to the order's parties only.
//
// Prices come from the listings (base price, MOQ, bulk tier), never from the
// client. A listing's stock leaves when the order is placed: every listing
// of the cart is decremented in listing id order by a conditional UPDATE,
// so two checkouts cannot sell the same units and never wait on each other
// in a cycle. A cancelled order gives its units back once (stock_returned).
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "core/http/uploads.hpp"
#include "industries/wholesale/handlers.hpp"
#include "industries/wholesale/pricing.hpp"

namespace talvora::industries::wholesale {

namespace {

// Parses a cart, takes stock, prices the lines and writes one order per vendor, then lets the
// vendor move, cancel or assign those orders. A checkout flows from read_checkout through
// write_checkout to answer, with place_orders looking up the idempotency key before the write and
// again after a uniqueness failure. Status moves and rider assignment put their precondition in
// the UPDATE itself and treat zero changed rows as a refusal. Orders are read through the caller's
// scope, which decides whether they are found at all.
constexpr std::size_t kMaxGroups = 20;
constexpr std::size_t kMaxLines = 100;
constexpr const char* kStatuses[] = {"pending", "confirmed", "shipped", "out_for_delivery", "delivered", "cancelled"};

struct Line {
    std::int64_t listing = 0;
    std::int64_t qty = 0;
    std::string field;  // "lines[0]" or "orders[1].lines[0]"
};
struct Group {
    std::int64_t vendor = 0;
    std::string field;  // "vendorBusinessId" or "orders[1].vendorBusinessId"
    std::vector<Line> lines;
};
struct Checkout {
    std::vector<Group> groups;
    // Remembers which body form was sent, because answer returns a bare order for the one and a
    // list for the other.
    bool single = true;
    std::optional<std::string> notes, contact_name, contact_phone, address, key;
};

// The prefix is empty for the single form and "orders[1]." for the second entry of the list form,
// so errors name the exact place, such as "orders[1].lines[0].listingId".
Group read_group(const Json& g, const std::string& prefix, std::int64_t buyer) {
    Group group;
    group.field = prefix + "vendorBusinessId";
    group.vendor = app::id_of(g.value("vendorBusinessId", Json()), group.field);
    if (group.vendor == buyer) throw BadRequest(group.field, "A business cannot order from itself");
    const auto lines = g.find("lines");
    if (lines == g.end() || !lines->is_array() || lines->empty())
        throw BadRequest(prefix + "lines", "lines must list at least one listing");
    if (lines->size() > kMaxLines) throw BadRequest(prefix + "lines", "At most 100 lines per order");
    // A listing may appear once per order. Split over two lines, each part would be priced on its
    // own quantity instead of on the sum.
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const std::string at = prefix + "lines[" + std::to_string(i) + "]";
        const Json& l = (*lines)[i];
        if (!l.is_object()) throw BadRequest(at, "Each line must be an object");
        Line line{app::id_of(l.value("listingId", Json()), at + ".listingId"),
                  app::require_int(l, "qty", 1, kMaxOrderQty), at};
        if (!seen.insert(line.listing).second) throw BadRequest(at + ".listingId", "This listing is already in the order");
        group.lines.push_back(line);
    }
    return group;
}

Checkout read_checkout(const Request& request, std::int64_t buyer) {
    const Json& body = app::object_body(request);
    Checkout c;
    // The mere presence of "orders" selects the list form, even with one entry; vendor and lines
    // at the top level are then not read.
    if (auto orders = body.find("orders"); orders != body.end()) {
        c.single = false;
        if (!orders->is_array() || orders->empty()) throw BadRequest("orders", "orders must list at least one vendor");
        if (orders->size() > kMaxGroups) throw BadRequest("orders", "At most 20 vendors per checkout");
        // One group per vendor is a rule write_checkout relies on: it draws one number per vendor,
        // so two groups for the same vendor would end up with the same order number.
        std::set<std::int64_t> vendors;
        for (std::size_t i = 0; i < orders->size(); ++i) {
            const std::string prefix = "orders[" + std::to_string(i) + "].";
            if (!(*orders)[i].is_object()) throw BadRequest("orders[" + std::to_string(i) + "]", "Each order must be an object");
            c.groups.push_back(read_group((*orders)[i], prefix, buyer));
            if (!vendors.insert(c.groups.back().vendor).second)
                throw BadRequest(prefix + "vendorBusinessId", "This vendor is already in the checkout");
        }
    } else {
        c.groups.push_back(read_group(body, "", buyer));
    }
    c.notes = app::optional_text(body, "notes", {0, 2000});
    c.contact_name = app::optional_text(body, "contactName", {0, 200});
    c.contact_phone = app::optional_text(body, "contactPhone", {0, 40});
    if (c.contact_phone && !c.contact_phone->empty() && !app::is_phone(*c.contact_phone))
        throw BadRequest("contactPhone", "Please enter a valid phone number");
    c.address = app::optional_text(body, "deliveryAddress", {0, 500});
    c.key = app::optional_text(body, "checkoutKey", {0, 200});
    // A non-empty header wins over checkoutKey in the body. Its length is checked here because the
    // limit above covers only the body field.
    if (auto header = request.header("Idempotency-Key"); header && !header->empty()) {
        if (header->size() > 200) throw BadRequest("checkoutKey", "checkoutKey is at most 200 characters");
        c.key = *header;
    }
    // An empty key counts as no key; otherwise unrelated checkouts sending "" would be taken for
    // repeats of each other.
    if (c.key && c.key->empty()) c.key.reset();
    return c;
}

// Blank and absent contact fields are both stored as NULL.
data::Value opt(const std::optional<std::string>& v) { return v && !v->empty() ? data::Value(*v) : data::Value(nullptr); }

// Numbered per vendor, with the vendor in the number so that a buyer's
// orders from several vendors never share one.
std::string order_number(std::int64_t vendor, std::int64_t n) {
    // Vendor 7 with number 12 gives "WO-7-0012"; the padding is a minimum, so 12345 is printed in
    // full. The longest possible text is 44 characters plus the terminator, which fits the buffer.
    char text[48];
    std::snprintf(text, sizeof text, "WO-%lld-%04lld", static_cast<long long>(vendor), static_cast<long long>(n));
    return text;
}

// The orders an earlier run under `key` made, oldest first.
Json orders_of_key(data::Session& s, const AuthContext& ctx, const std::string& key) {
    // The buyer scope confines the key to the caller's own orders. The list arrives newest first
    // and is reversed to match the order in which the checkout wrote them. The default limit of
    // 500 is well above the 20 orders a checkout can make.
    Json found = orders_json(s, scope_of(Party::Buyer, ctx), " AND o.checkout_key = ?", {key});
    std::reverse(found.begin(), found.end());
    return found;
}

Response answer(const Checkout& c, const Json& orders, int status) {
    // Needs at least one order. That holds because place_orders tests earlier results for
    // emptiness and read_checkout refuses a cart without groups.
    if (c.single) return app::ok(orders[0], "Order placed", status);
    Json numbers = Json::array();
    for (const auto& o : orders) numbers.push_back(o["orderNumber"]);
    return app::ok({{"orders", orders}, {"orderNumbers", numbers}}, "Orders placed", status);
}

// What the listing said at checkout. These values are copied into the order lines, so later edits
// of the listing leave placed orders unchanged.
struct Priced {
    std::int64_t listing;
    std::string name, unit;
    std::int64_t qty;
    LinePrice price;
    money::Minor delivery;
};

Json write_checkout(data::Session& s, const AuthContext& ctx, const Checkout& c) {
    const std::int64_t buyer = app::business_of(ctx);
    // All vendors are checked before any stock is touched.
    for (const Group& g : c.groups)
        if (!vendor_active(s, g.vendor)) throw BadRequest(g.field, "This vendor is not on the marketplace");
    // Every listing of the cart, in listing id order.
    std::vector<std::pair<std::size_t, std::size_t>> order;
    // Pairs of group and line index, sorted instead of the cart itself so the client's order
    // survives. If group 0 lists 9 and 3 and group 1 lists 5, the result is (0,1), (1,0), (0,0).
    for (std::size_t gi = 0; gi < c.groups.size(); ++gi)
        for (std::size_t li = 0; li < c.groups[gi].lines.size(); ++li) order.emplace_back(gi, li);
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        return c.groups[a.first].lines[a.second].listing < c.groups[b.first].lines[b.second].listing;
    });
    // Keyed by cart position, so the orders can be written in the client's sequence although stock
    // was taken in listing id order.
    std::map<std::pair<std::size_t, std::size_t>, Priced> by_line;
    for (const auto& [gi, li] : order) {
        const Group& g = c.groups[gi];
        const Line& line = g.lines[li];
        // Test and decrement are one statement, with no gap in which another checkout could take
        // the units. The vendor is part of the condition, so a listing of another vendor matches
        // nothing.
        if (s.execute("UPDATE vendor_listings SET stock = stock - ?, updated_at = ? WHERE id = ? AND business_id = ? "
                      "AND is_active = 1 AND stock >= ?",
                      {line.qty, data::now_timestamp(), line.listing, g.vendor, line.qty}) == 0) {
            // The decrement has already failed; this read only finds out why. A missing or
            // inactive listing is a bad request, while 5 in stock against a quantity of 8 is a
            // conflict that names the 5 left.
            const auto row = s.query_row(
                "SELECT product_name, unit, stock, is_active FROM vendor_listings WHERE id = ? AND business_id = ?",
                {line.listing, g.vendor});
            if (!row || !row->get<bool>("is_active"))
                throw BadRequest(line.field + ".listingId", "This listing is not available");
            throw Conflict("Only " + std::to_string(row->get<std::int64_t>("stock")) + " " + row->get<std::string>("unit") +
                           " of " + row->get<std::string>("product_name") + " left");
        }
        // Read after the UPDATE in the same transaction, so the row is known to exist and is used
        // without a null check.
        const auto row = s.query_row("SELECT product_name, unit, base_price_minor, moq, price_tiers, delivery_charge_minor "
                                     "FROM vendor_listings WHERE id = ? AND business_id = ?",
                                     {line.listing, g.vendor});
        const std::string unit = row->get<std::string>("unit");
        Priced p{line.listing, row->get<std::string>("product_name"), unit, line.qty,
                 price_line(row->get<std::int64_t>("base_price_minor"), row->get<std::int64_t>("moq"),
                            tiers_from_stored(row->get<std::string>("price_tiers")), line.qty, unit, line.field + ".qty"),
                 row->get_opt<std::int64_t>("delivery_charge_minor").value_or(0)};
        by_line.emplace(std::make_pair(gi, li), std::move(p));
    }
    // The vendors' counters, also in id order, so two carts naming the same
    // vendors in another order never wait on each other in a cycle.
    std::map<std::int64_t, std::int64_t> seqs;
    // Filling the map first is what sorts the vendors by id for the loop below.
    for (const Group& g : c.groups) seqs[g.vendor] = 0;
    for (auto& [vendor, seq] : seqs) {
        // Makes sure the counter row exists without resetting one already there, so the increment
        // has a row to work on. A vendor's first order goes from 0 to 1.
        s.execute("INSERT INTO wholesale_order_counters (vendor_business_id, last_number) VALUES (?, 0) "
                  "ON CONFLICT (vendor_business_id) DO NOTHING",
                  {vendor});
        // The increment belongs to the checkout's transaction, so a checkout that fails later does
        // not use up a number.
        s.execute("UPDATE wholesale_order_counters SET last_number = last_number + 1 WHERE vendor_business_id = ?", {vendor});
        seq = s.query_row("SELECT last_number FROM wholesale_order_counters WHERE vendor_business_id = ?", {vendor})
                  ->get<std::int64_t>("last_number");
    }
    Json out = Json::array();
    const std::string now = data::now_timestamp();
    for (std::size_t gi = 0; gi < c.groups.size(); ++gi) {
        const Group& g = c.groups[gi];
        money::Minor subtotal = 0, delivery = 0;
        for (std::size_t li = 0; li < g.lines.size(); ++li) {
            const Priced& p = by_line.at({gi, li});
            subtotal = money::add_amount(subtotal, p.price.subtotal, g.field);
            // One delivery per order: the dearest of its lines' charges.
            delivery = std::max(delivery, p.delivery);
        }
        // With line subtotals of 6000 and 18000 and charges of 500 and 1000, the subtotal is
        // 24000, the delivery 1000 rather than 1500, and the total 25000.
        const money::Minor total = money::add_amount(subtotal, delivery, g.field);
        const std::int64_t seq = seqs.at(g.vendor);
        // Every order of the cart stores the same checkout key, which is how orders_of_key finds
        // them all again on a retry.
        const std::int64_t id = s.insert(
            "INSERT INTO wholesale_orders (buyer_business_id, vendor_business_id, order_seq, order_number, status, "
            "subtotal_minor, delivery_charge_minor, total_minor, notes, contact_name, contact_phone, delivery_address, "
            "checkout_key, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {buyer, g.vendor, seq, order_number(g.vendor, seq), subtotal, delivery, total, opt(c.notes), opt(c.contact_name),
             opt(c.contact_phone), opt(c.address), opt(c.key), ctx.user_id, now, now});
        for (std::size_t li = 0; li < g.lines.size(); ++li) {
            const Priced& p = by_line.at({gi, li});
            s.execute("INSERT INTO wholesale_order_lines (order_id, position, listing_id, product_name, unit, qty, "
                      "unit_price_minor, discount_basis, subtotal_minor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {id, static_cast<std::int64_t>(li), p.listing, p.name, p.unit, p.qty, p.price.unit_price,
                       p.price.discount, p.price.subtotal});
        }
        // Read back through the buyer's scope, so a first answer and a repeated one have the same
        // form.
        Json placed = order_json(s, scope_of(Party::Buyer, ctx), id);
        data::record_audit(s, &ctx, "create", "wholesale_order", id, Json::object(), placed,
                           "Wholesale order " + placed["orderNumber"].get<std::string>() + " placed with " +
                               placed["vendorBusiness"]["name"].get<std::string>());
        out.push_back(std::move(placed));
    }
    return out;
}

Response list_of(Request& request, Services& services, Party party) {
    const Scope scope = scope_of(party, *request.auth);
    std::string extra;
    std::vector<data::Value> params;
    // Absent, empty and "all" each mean no filter. Other values must be known statuses, so a typo
    // gives an error instead of an empty list.
    if (auto status = request.query_param("status"); status && !status->empty() && *status != "all") {
        if (std::find(std::begin(kStatuses), std::end(kStatuses), *status) == std::end(kStatuses))
            throw BadRequest("status", "Unknown status");
        extra = " AND o.status = ?";
        params.emplace_back(*status);
    }
    return services.db.with_session([&](data::Session& s) { return app::ok(orders_json(s, scope, extra, params)); });
}

}  // namespace

Response place_orders(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const Checkout c = read_checkout(request, app::business_of(ctx));
    return services.db.with_session([&](data::Session& s) -> Response {
        // A retry with a key that has already produced orders gets those orders with status 200
        // instead of 201, and no stock is taken.
        if (c.key)
            if (Json earlier = orders_of_key(s, ctx, *c.key); !earlier.empty()) return answer(c, earlier, 200);
        // The try encloses the whole transaction, so by the time the handler runs, the failed
        // attempt's stock and counter changes are rolled back.
        try {
            return answer(c, s.transaction([&](data::Session& tx) { return write_checkout(tx, ctx, c); }), 201);
        } catch (const data::UniqueViolation&) {
            // Without a key the violation can't come from a repeated checkout, so it is passed on.
            if (!c.key) throw;
            // Two requests with one key may both find nothing at first. The one that loses on the
            // unique constraint looks again and answers with the winner's orders.
            if (Json earlier = orders_of_key(s, ctx, *c.key); !earlier.empty()) return answer(c, earlier, 200);
            throw Conflict("This checkout is already being placed");
        }
    });
}

Response my_orders(Request& request, Services& services) { return list_of(request, services, Party::Buyer); }
Response incoming_orders(Request& request, Services& services) { return list_of(request, services, Party::Vendor); }

Response move_order(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const Scope vendor = scope_of(Party::Vendor, ctx);
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // These are the only targets a vendor can set here; "out_for_delivery" and "delivered" are
    // refused.
    const std::string to = app::require_choice(app::object_body(request), "status", {"confirmed", "shipped", "cancelled"});
    // Confirming needs a pending order, shipping a confirmed one, and cancelling either of the
    // two, so a shipped order can no longer be cancelled here. The text is one of three literals,
    // which is why it can be joined into the SQL.
    const char* from = to == "confirmed" ? "('pending')" : to == "shipped" ? "('confirmed')" : "('pending', 'confirmed')";
    const Json moved = services.db.transaction([&](data::Session& s) {
        // Gives NotFound for an order outside the vendor's scope and supplies the old status for
        // the conflict message and the audit entry.
        const Json before = order_json(s, vendor, id);
        // The status is tested again in the UPDATE, so of two competing moves the later one fails
        // if the first has changed the status. Cancelling sets stock_returned in the same
        // statement, and the condition on 0 keeps the units from being returned twice.
        if (s.execute("UPDATE wholesale_orders SET status = ?, stock_returned = CASE WHEN ? = 'cancelled' THEN 1 ELSE "
                      "stock_returned END, updated_at = ? WHERE id = ? AND vendor_business_id = ? AND status IN " +
                          std::string(from) + " AND stock_returned = 0",
                      {to, to, data::now_timestamp(), id, business}) == 0)
            throw Conflict("An order that is " + before["status"].get<std::string>() + " cannot become " + to);
        if (to == "cancelled") {
            // Sums quantities per listing and updates in the same id order as the checkout, so the
            // two don't lock rows in opposite order. Lines whose listing_id is NULL have nowhere
            // to return units to and are skipped.
            std::map<std::int64_t, std::int64_t> units;  // listing id order
            for (const auto& l : s.query("SELECT listing_id, qty FROM wholesale_order_lines WHERE order_id = ?", {id}))
                if (auto listing = l.get_opt<std::int64_t>("listing_id")) units[*listing] += l.get<std::int64_t>("qty");
            for (const auto& [listing, qty] : units)
                s.execute("UPDATE vendor_listings SET stock = stock + ?, updated_at = ? WHERE id = ? AND business_id = ?",
                          {qty, data::now_timestamp(), listing, business});
        }
        Json after = order_json(s, vendor, id);
        data::record_audit(s, &ctx, "update", "wholesale_order", id, {{"status", before["status"]}}, {{"status", to}},
                           "Wholesale order " + after["orderNumber"].get<std::string>() + " " + to);
        return after;
    });
    return app::ok(moved, "Order updated");
}

Response assign_rider(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::check_access(app::Access::any_of({"handle_deliveries"}), ctx);
    const Scope vendor = scope_of(Party::Vendor, ctx);
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const std::int64_t rider = app::id_of(app::object_body(request).value("riderId", Json()), "riderId");
    const Json assigned = services.db.transaction([&](data::Session& s) {
        const Json before = order_json(s, vendor, id);
        // The business condition limits the choice to the vendor's own users.
        const auto user = s.query_row("SELECT name, permission_codes, is_active FROM users WHERE id = ? AND business_id = ?",
                                      {rider, business});
        if (!user || !user->get<bool>("is_active") ||
            user->get<std::string>("permission_codes").find("\"rider_access\"") == std::string::npos)
            throw BadRequest("riderId", "Choose an active rider of your business");
        // Nothing is asked about an earlier rider, so a second assignment replaces the first as
        // long as the status still allows it.
        if (s.execute("UPDATE wholesale_orders SET assigned_user_id = ?, updated_at = ? WHERE id = ? AND "
                      "vendor_business_id = ? AND status IN ('confirmed', 'shipped')",
                      {rider, data::now_timestamp(), id, business}) == 0)
            throw Conflict("A rider can be assigned only while the order is confirmed or shipped");
        Json after = order_json(s, vendor, id);
        data::record_audit(s, &ctx, "update", "wholesale_order", id, {{"assignedUserId", before["assignedUserId"]}},
                           {{"assignedUserId", after["assignedUserId"]}},
                           "Rider " + user->get<std::string>("name") + " assigned to " + after["orderNumber"].get<std::string>());
        return after;
    });
    return app::ok(assigned, "Rider assigned successfully");
}

Response order_proof(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // Any other kind, or none, means the delivery photo.
    const bool payment = request.query_param("kind").value_or("") == "payment";
    std::vector<Party> parties;
    // A caller can hold several codes, so each matching role is tried, in this order.
    if (holds(ctx, "access_vendor_seller")) parties.push_back(Party::Vendor);
    if (holds(ctx, "access_vendor_buyer")) parties.push_back(Party::Buyer);
    if (holds(ctx, "rider_access")) parties.push_back(Party::Rider);
    std::optional<std::string> key;
    std::string type;
    services.db.with_session([&](data::Session& s) {
        for (Party p : parties) {
            const Scope scope = scope_of(p, ctx);
            // The scope's own parameters come first because its condition precedes o.id in the
            // query.
            std::vector<data::Value> params = scope.params;
            params.emplace_back(id);
            const auto row = s.query_row("SELECT o.proof_image_key, o.payment_proof_key FROM wholesale_orders o WHERE " +
                                             scope.where + " AND o.id = ?",
                                         params);
            if (!row) continue;
            // The first scope that contains the order settles the search, even if the photo's key
            // is NULL there; no further role is tried.
            key = row->get_opt<std::string>(payment ? "payment_proof_key" : "proof_image_key");
            break;
        }
        if (key)
            if (auto u = s.query_row("SELECT content_type FROM uploads WHERE storage_key = ?", {*key}))
                type = u->get<std::string>("content_type");
    });
    // An order out of scope, a photo not yet stored and a key without an uploads row all end in
    // the same NotFound, so the answer doesn't reveal whether the order exists.
    if (!key || type.empty()) throw NotFound("File not found");
    return http::private_file(services.uploads_dir, *key, type);
}

}  // namespace talvora::industries::wholesale
