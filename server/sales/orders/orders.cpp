// The stored sales: their list and detail, collecting a balance, the one
// refund of a sale (stock put back when asked), and the operators' deletion.
// Every change runs in one transaction and is audited.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/data/query.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "sales/orders/handlers.hpp"
#include "sales/orders/orders.hpp"
#include "sales/orders/stock.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::sales::orders {

namespace {

// Request handlers answer from the orders tables through a fixed set of SQL texts and shared
// row-to-JSON builders. Reads run in a plain session. The changing handlers first call
// load_scoped_order inside their transaction, which both limits access to the caller's branch and
// supplies the "before" state for the audit record. Payment and refund then run a guarded UPDATE
// whose row count decides whether the rest proceeds, write their ledger row, adjust the customer's
// totals and reload the order with load_order for the answer. Deletion checks the operator first
// and audits with no "after" state.
constexpr std::string_view kOrder =
    "SELECT o.*, c.name AS customer_name, c.phone AS customer_phone, c.email AS customer_email, "
    "u.name AS created_by_name, r.refund_number, r.amount_minor AS refund_amount, r.restore_stock, r.reason, "
    "r.created_at AS refunded_at "
    "FROM orders o LEFT JOIN customers c ON c.id = o.customer_id "
    "LEFT JOIN users u ON u.id = o.created_by LEFT JOIN order_refunds r ON r.order_id = o.id "
    "WHERE o.id = ? AND o.business_id = ?";
// The id breaks ties between lines of equal position, so an order's lines come back in the same
// sequence on each load.
constexpr std::string_view kItems =
    "SELECT id, product_id, product_name, sku, barcode, quantity_milli, unit_price_minor, line_total_minor, "
    "tax_name, tax_basis, tax_excluded, warranty_days FROM order_items WHERE order_id = ? ORDER BY position, id";
// Ends after the join with a trailing space, ready for list_orders to append its WHERE clause.
// Here customer_id is the joined customer's own id, so it is null when the join finds no customer;
// kOrder returns the order's stored customer_id instead.
constexpr std::string_view kListColumns =
    "SELECT o.id, o.order_number, o.provisional_number, o.status, o.payment_method, o.total_minor, o.amount_paid_minor, "
    "o.balance_due_minor, o.placed_at, o.currency, c.id AS customer_id, c.name AS customer_name, "
    "c.phone AS customer_phone FROM orders o LEFT JOIN customers c ON c.id = o.customer_id ";
// The old paid amount in the WHERE clause makes this a compare-and-set: if another payment landed
// since the caller read the row, no row matches and nothing is overwritten. The dollar figure is
// added to rather than replaced, so each payment keeps the rate it was collected at.
constexpr std::string_view kPay =
    "UPDATE orders SET amount_paid_minor = ?, balance_due_minor = ?, status = ?, "
    "collected_usd_minor = collected_usd_minor + ?, updated_at = ? "
    "WHERE id = ? AND business_id = ? AND amount_paid_minor = ? AND status IN ('Partially Paid', 'Pending')";
constexpr std::string_view kInsertPayment =
    "INSERT INTO order_payments (order_id, business_id, branch_id, kind, method, amount_minor, received_by, paid_at) "
    "VALUES (?, ?, ?, 'collection', ?, ?, ?, ?)";
// The status condition lets this succeed once per order, since a refunded row no longer matches. A
// pending order does not match either. amount_paid_minor is left as it was, and refund_order
// relies on that when it reads the refunded amount afterwards.
constexpr std::string_view kRefundMark =
    "UPDATE orders SET status = 'Refunded', refunded_minor = amount_paid_minor, balance_due_minor = 0, updated_at = ? "
    "WHERE id = ? AND business_id = ? AND status IN ('Paid', 'Partially Paid', 'Completed')";
constexpr std::string_view kInsertRefund =
    "INSERT INTO order_refunds (order_id, business_id, branch_id, refund_number, amount_minor, restore_stock, reason, "
    "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Collected money counts for the customer: a later payment adds, a refund
// takes back what the sale collected, in both figures.
constexpr std::string_view kCustomerMoney =
    "UPDATE customers SET total_spent_minor = total_spent_minor + ?, total_spent_usd_minor = total_spent_usd_minor + ?, "
    "updated_at = ? WHERE id = ? AND business_id = ?";
// The business id is repeated in the condition, so the statement by itself cannot reach another
// business's order.
constexpr std::string_view kDelete = "DELETE FROM orders WHERE id = ? AND business_id = ?";

// An SQL null becomes a JSON null, so the key stays present in the answer.
Json text_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}
// Ids leave as decimal text, which keeps 64-bit values exact for clients that hold numbers as
// doubles.
Json id_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::int64_t>(column);
    return v ? Json(std::to_string(*v)) : Json(nullptr);
}

// Parsing runs with exceptions off, so malformed text yields a discarded value instead of
// throwing. That value is not an array, and neither is an object or a number, so each of them
// becomes an empty list and a bad stored column cannot fail the whole order.
Json parsed_list(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    return j.is_array() ? j : Json::array();
}

// The tax name decides whether the line has a tax: without one, taxPercentage is null whatever
// tax_basis holds. Product name, sku and barcode come from the line's own columns, so the answer
// needs no product row.
Json line_json(const data::Row& r) {
    const auto warranty = r.get_opt<std::int64_t>("warranty_days");
    const auto tax = r.get_opt<std::string>("tax_name");
    return Json{{"id", std::to_string(r.get<std::int64_t>("id"))},
                {"productId", id_or_null(r, "product_id")},
                {"product", {{"name", r.get<std::string>("product_name")}, {"sku", text_or_null(r, "sku")},
                             {"barcode", text_or_null(r, "barcode")}}},
                {"quantity", money::milli_json(r.get<std::int64_t>("quantity_milli"))},
                {"unitPrice", money::minor_json(r.get<std::int64_t>("unit_price_minor"))},
                {"lineTotal", money::minor_json(r.get<std::int64_t>("line_total_minor"))},
                {"taxName", tax ? Json(*tax) : Json(nullptr)},
                {"taxPercentage", tax ? money::minor_json(r.get<std::int64_t>("tax_basis")) : Json(nullptr)},
                {"isTaxExcluded", r.get<bool>("tax_excluded")},
                {"warrantyDays", warranty ? Json(*warranty) : Json(nullptr)}};
}

Json money_of(const data::Row& r, std::string_view column) { return money::minor_json(r.get<std::int64_t>(column)); }

// Passes for an impersonated session or the super-admin role and throws otherwise. Callers run it
// before they open a transaction, so a refused request reads and changes no order.
void require_operator(const AuthContext& ctx) {
    if (ctx.impersonator_id || ctx.role == "super-admin") return;
    throw Forbidden("Only platform operators may delete invoices");
}

// Accepts ids as JSON integers or as digit strings, the form the answers use. Order and duplicates
// are kept as sent; bulk_delete_orders removes the repeats itself. One unusable entry rejects the
// whole request.
std::vector<std::int64_t> read_ids(const Request& request) {
    const Json& body = app::object_body(request);
    auto it = body.find("ids");
    if (it == body.end() || !it->is_array() || it->empty()) throw BadRequest("ids", "ids must list at least one invoice");
    // Counts entries as sent, before duplicates are removed.
    if (it->size() > 500) throw BadRequest("ids", "At most 500 invoices at once");
    std::vector<std::int64_t> ids;
    for (const auto& v : *it) {
        // Strings are held to 18 digits, so the largest, 999999999999999999, still fits in 64 bits
        // and std::stoll cannot overflow. The digit test also rules out signs and spaces.
        if (v.is_number_integer()) ids.push_back(v.get<std::int64_t>());
        else if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>().size() < 19 &&
                 v.get<std::string>().find_first_not_of("0123456789") == std::string::npos)
            ids.push_back(std::stoll(v.get<std::string>()));
        else throw BadRequest("ids", "ids must be invoice ids");
    }
    return ids;
}

}  // namespace

// Adds exactly one placeholder and one parameter in both cases, so it must be called when `params`
// already matches the placeholders in `sql`. `sql` must already contain a WHERE condition.
// `column` is pasted into the text, not bound, so it has to be a column name fixed in code.
void add_branch_scope(std::string& sql, std::vector<data::Value>& params, const AuthContext& ctx,
                      const std::string& column) {
    if (ctx.branch_is_main) {
        // The parentheses keep the OR inside this one condition; without them the IS NULL part
        // would bypass the business condition before it.
        sql += " AND (" + column + " = ? OR " + column + " IS NULL)";
    } else {
        sql += " AND " + column + " = ?";
    }
    params.emplace_back(ctx.branch_id);
}

// Gives none both when the business is not found and when its currency is null; sale_currency
// treats the two alike.
std::optional<std::string> business_currency(data::Session& s, std::int64_t business_id) {
    auto row = s.query_row("SELECT currency FROM businesses WHERE id = ?", {business_id});
    return row ? row->get_opt<std::string>(0) : std::nullopt;
}

// The rate falls back to the one for USD when no currency is stored, while `code` stays empty, so
// a caller can still tell that none was set. It opens its own session, so it is called ahead of a
// transaction and not from within one.
SaleCurrency sale_currency(data::Database& db, std::int64_t business_id) {
    SaleCurrency out;
    out.code = db.with_session([&](data::Session& s) { return business_currency(s, business_id); });
    out.per_dollar = settings::units_per_dollar(out.code.value_or("USD"));
    return out;
}

std::optional<double> dollar_rate(data::Database& db, std::int64_t business_id) {
    return sale_currency(db, business_id).per_dollar;
}

// Converts by dividing by the units per dollar and rounding to the nearest whole unit, halves away
// from zero: 1000 at 4.0 gives 250, and 10 at 4.0 gives 2.5, stored as 3. A missing, zero,
// negative or NaN rate gives 0, so the dollar figures gain nothing instead of failing the sale.
std::int64_t in_usd(std::int64_t amount, std::optional<double> per_dollar) {
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // here.
    if (!per_dollar || !(*per_dollar > 0)) return 0;
    return std::llround(static_cast<double>(amount) / *per_dollar);
}

// Checks business and branch with a small query first, then lets load_order build the full answer.
// An order of another branch gives the same empty result as an id that does not exist, so callers
// answer 404 for both.
std::optional<Json> load_scoped_order(data::Session& s, const AuthContext& ctx, std::int64_t order_id) {
    std::string sql = "SELECT o.id FROM orders o WHERE o.id = ? AND o.business_id = ?";
    std::vector<data::Value> params{order_id, ctx.business_id};
    add_branch_scope(sql, params, ctx, "o.branch_id");
    if (!s.query_row(sql, params)) return std::nullopt;
    return load_order(s, ctx.business_id, order_id);
}

// Checks the business but not the branch, so request handlers reach it after load_scoped_order has
// passed. Called within the transaction that changed the order, it returns the new values. The
// lines are fetched by order id alone, which is sound only because the order row was matched to
// the business first.
std::optional<Json> load_order(data::Session& s, std::int64_t business_id, std::int64_t order_id) {
    auto row = s.query_row(kOrder, {order_id, business_id});
    if (!row) return std::nullopt;
    const auto& r = *row;
    Json lines = Json::array();
    for (const auto& item : s.query(kItems, {order_id})) lines.push_back(line_json(item));
    Json customer = nullptr;
    // Needs the joined name as well as the id: when the customer row is gone, `customer` is null
    // while `customerId` still reports the stored id.
    if (!r.is_null("customer_id") && !r.is_null("customer_name"))
        customer = {{"id", std::to_string(r.get<std::int64_t>("customer_id"))},
                    {"name", r.get<std::string>("customer_name")},
                    {"phone", text_or_null(r, "customer_phone")},
                    {"email", text_or_null(r, "customer_email")}};
    Json created_by = nullptr;
    if (!r.is_null("created_by_name")) created_by = {{"name", r.get<std::string>("created_by_name")}};
    Json refund = nullptr;
    // The refund number tells whether the left join found a refund; the other refund columns are
    // read only then.
    if (!r.is_null("refund_number"))
        refund = {{"refundNumber", r.get<std::string>("refund_number")},
                  {"amount", money_of(r, "refund_amount")},
                  {"restoreStock", r.get<bool>("restore_stock")},
                  {"reason", text_or_null(r, "reason")},
                  {"refundedAt", r.get<std::string>("refunded_at")}};
    const auto received = r.get_opt<std::int64_t>("amount_received_minor");
    // Both JSON columns are answered twice, as parsed lists and as the raw stored text, so a
    // client reading either form keeps working.
    const std::string taxes = r.get<std::string>("taxes_json");
    const std::string charges = r.get<std::string>("misc_charges_json");
    return Json{{"id", std::to_string(order_id)},
                {"orderNumber", r.get<std::string>("order_number")},
                {"provisionalNumber", text_or_null(r, "provisional_number")},
                {"status", r.get<std::string>("status")},
                {"paymentMethod", r.get<std::string>("payment_method")},
                {"placedAt", r.get<std::string>("placed_at")},
                {"branchId", id_or_null(r, "branch_id")},
                {"customer", customer},
                {"customerId", id_or_null(r, "customer_id")},
                {"createdBy", created_by},
                {"lines", lines},
                {"subtotal", money_of(r, "subtotal_minor")},
                {"taxAmount", money_of(r, "tax_minor")},
                {"includedTaxAmount", money_of(r, "included_tax_minor")},
                {"miscChargesTotal", money_of(r, "charges_minor")},
                {"adjustment", money_of(r, "adjustment_minor")},
                {"totalAmount", money_of(r, "total_minor")},
                {"amountPaid", money_of(r, "amount_paid_minor")},
                {"balanceDue", money_of(r, "balance_due_minor")},
                {"amountReceived", received ? money::minor_json(*received) : Json(nullptr)},
                {"changeDue", money_of(r, "change_minor")},
                {"refundedAmount", money_of(r, "refunded_minor")},
                {"refund", refund},
                {"currency", text_or_null(r, "currency")},
                {"taxes", parsed_list(taxes)},
                {"miscCharges", parsed_list(charges)},
                {"taxesJson", taxes},
                {"miscChargesJson", charges},
                {"createdAt", r.get<std::string>("created_at")},
                {"updatedAt", r.get<std::string>("updated_at")}};
}

// GET /admin/orders: the active branch's sales, newest first; filters
// "status", "search" (invoice number or customer name), "mine=true" (the
// caller's own sales) and "from" (placed at or after a UTC time stamp such as
// "2026-12-18T23:00:00.000Z"). Paging form (a).
Response list_orders(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business_id = business_of(ctx);
    const app::Paging paging = app::paging(request);
    // Conditions and parameters grow side by side: each placeholder appended to `where` needs its
    // value pushed at the same point, because binding goes by position.
    std::string where = "WHERE o.business_id = ?";
    std::vector<data::Value> params{business_id};
    add_branch_scope(where, params, ctx, "o.branch_id");
    // Remembers how many parameters the scope alone uses. Further down, an unchanged size means no
    // filter was applied, so a new filter must push at least one parameter or its results would be
    // given the unfiltered total.
    const std::size_t scope_params = params.size();
    if (auto mine = request.query_param("mine"); mine && !mine->empty()) {
        if (*mine != "true" && *mine != "false") throw BadRequest("mine", "mine must be true or false");
        // "false" is accepted but adds no condition, so it still counts as unfiltered.
        if (*mine == "true") {
            where += " AND o.created_by = ?";
            params.emplace_back(ctx.user_id);
        }
    }
    if (auto from = request.query_param("from"); from && !from->empty()) {
        const auto when = data::parse_timestamp(*from);
        if (!when) throw BadRequest("from", "from must be a UTC time stamp (YYYY-MM-DDTHH:MM:SS.sssZ)");
        where += " AND o.placed_at >= ?";
        // The parsed time is formatted again, so the comparison with placed_at uses the server's
        // own time stamp form and not the caller's spelling.
        params.emplace_back(data::format_timestamp(*when));
    }
    // "all" is the same as leaving the filter out. Other values are not checked against a list, so
    // an unknown status matches no rows and gives an empty page, not an error.
    if (auto status = request.query_param("status"); status && !status->empty() && *status != "all") {
        where += " AND o.status = ?";
        params.emplace_back(*status);
    }
    bool searching = false;
    if (auto search = request.query_param("search"); search && !search->empty()) {
        if (search->size() > 100) throw BadRequest("search", "search is at most 100 characters");
        searching = true;
        std::string pattern;
        // LIKE wildcards and the escape character are prefixed with a backslash so they match
        // literally, and letters are lowered to match lower() in the SQL: "50%_A" becomes
        // "50\%\_a".
        for (char c : *search) {
            if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        where += " AND (lower(o.order_number) LIKE ? ESCAPE '\\' OR lower(o.provisional_number) LIKE ? ESCAPE '\\' "
                 "OR lower(c.name) LIKE ? ESCAPE '\\')";
        // Pushed three times, once for each LIKE placeholder: order number, provisional number and
        // customer name.
        params.emplace_back("%" + pattern + "%");
        params.emplace_back("%" + pattern + "%");
        params.emplace_back("%" + pattern + "%");
    }
    return services.db.with_session([&](data::Session& s) {
        // The customer's name matters to the count only when searching.
        const std::string counted = searching ? "orders o LEFT JOIN customers c ON c.id = o.customer_id " : "orders o ";
        // A copy takes the limit and offset, because the count below binds `params` without them.
        auto page_params = params;
        page_params.emplace_back(static_cast<std::int64_t>(paging.limit));
        page_params.emplace_back(paging.offset());
        Json rows = Json::array();
        // The id as second sort key gives sales placed at the same moment a fixed order, so one is
        // not repeated or skipped between pages.
        for (const auto& r : s.query(std::string(kListColumns) + where + " ORDER BY o.placed_at DESC, o.id DESC LIMIT ? OFFSET ?",
                                     page_params)) {
            Json customer = nullptr;
            if (!r.is_null("customer_id"))
                customer = {{"id", std::to_string(r.get<std::int64_t>("customer_id"))},
                            {"name", text_or_null(r, "customer_name")},
                            {"phone", text_or_null(r, "customer_phone")}};
            rows.push_back({{"id", std::to_string(r.get<std::int64_t>("id"))},
                            {"orderNumber", r.get<std::string>("order_number")},
                            {"provisionalNumber", text_or_null(r, "provisional_number")},
                            {"status", r.get<std::string>("status")},
                            {"paymentMethod", r.get<std::string>("payment_method")},
                            {"totalAmount", money_of(r, "total_minor")},
                            {"amountPaid", money_of(r, "amount_paid_minor")},
                            {"balanceDue", money_of(r, "balance_due_minor")},
                            {"currency", text_or_null(r, "currency")},
                            {"customer", customer},
                            {"placedAt", r.get<std::string>("placed_at")}});
        }
        // The unfiltered list reads its kept total; a filtered one counts up to the bound.
        data::Total count;
        const auto n = static_cast<std::int64_t>(rows.size());
        // A first page that is not full already shows everything: with a limit of 20 and 7 rows
        // returned, the total is 7 and no count query is needed. Later pages cannot use this,
        // since a short one may simply lie past the end.
        if (paging.page == 1 && n < paging.limit) {
            count.count = n;
        } else if (params.size() == scope_params) {
            std::vector<std::int64_t> branches{ctx.branch_id};
            // Branch 0 is added under the same condition that makes add_branch_scope admit orders
            // without a branch, so the kept total covers the same set as the list.
            if (ctx.branch_is_main) branches.push_back(0);
            count.count = data::kept_total(s, "orders", business_id, branches);
        } else {
            // A search condition names c.name, so `counted` must carry the customers join in that
            // case or the statement would not run.
            count = data::bounded_count(s, "FROM " + counted + where, params);
        }
        // Keeps the total from falling below the rows just listed: at offset 40 with 5 rows
        // returned, it is at least 45 even if the count came out lower.
        count.count = std::max(count.count, paging.offset() + n);
        return Response::json(app::paged_a(std::move(rows), count.count, app::capped_flag(count.capped)));
    });
}

// An order outside the caller's branch answers 404 like a missing one, so the reply does not
// reveal that it exists.
Response get_order(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        auto order = load_scoped_order(s, ctx, id);
        if (!order) throw NotFound("Order not found");
        return app::ok(*order);
    });
}

// PATCH /admin/orders/<id>/payment with `amountPaid`, the new cumulative
// amount paid: above what was paid, at most the total. The difference is
// recorded as a payment; a settled order becomes "Paid".
Response record_payment(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business_id = business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    // The client sends the new running total, not the instalment. With a total of 10000 and 4000
    // paid, sending 7000 collects 3000 and leaves 3000 due.
    const money::Minor cumulative = money::require_minor(body, "amountPaid");
    const auto method = app::optional_choice(body, "paymentMethod", {"Cash", "Card", "Digital Wallet"});
    // Read before the transaction starts, since dollar_rate opens a session of its own.
    const auto per_dollar = dollar_rate(services.db, business_id);
    return services.db.transaction([&](data::Session& s) {
        auto before = load_scoped_order(s, ctx, id);
        if (!before) throw NotFound("Order not found");
        // Filtering by id alone is enough here because load_scoped_order has just confirmed the
        // business and branch. The raw integers are needed for the arithmetic; `before` holds
        // values already converted for the answer.
        auto row = s.query_row(
            "SELECT total_minor, amount_paid_minor, status, payment_method, customer_id FROM orders WHERE id = ?", {id});
        const money::Minor total = row->get<std::int64_t>(0);
        const money::Minor paid = row->get<std::int64_t>(1);
        const std::string status = row->get<std::string>(2);
        if (status != "Partially Paid" && status != "Pending")
            throw Conflict(status == "Refunded" ? "This order has been refunded" : "This order has no balance due");
        // This also stops a repeated request from being collected twice: once 7000 is recorded,
        // sending 7000 again is no longer above the paid amount.
        if (cumulative <= paid)
            throw BadRequest("amountPaid", "amountPaid must be above the amount already paid (" +
                                               money::minor_text(paid) + ")");
        if (cumulative > total)
            throw BadRequest("amountPaid", "The payment exceeds the balance due of " + money::minor_text(total - paid));
        const std::string now = data::now_timestamp();
        const std::string next = cumulative == total ? "Paid" : "Partially Paid";
        const money::Minor collected = cumulative - paid;
        const money::Minor collected_usd = in_usd(collected, per_dollar);
        // Passing the `paid` value read above makes the update fail if the amount or status
        // changed since. The exception then leaves before a payment row or customer total is
        // written.
        if (s.execute(kPay, {cumulative, total - cumulative, next, collected_usd, now, id, business_id, paid}) != 1)
            throw Conflict("The order changed meanwhile; reload it and try again");
        // The payment takes the order's own method when the request names none, and it is booked
        // to the branch of the person collecting, which may differ from the order's when that has
        // no branch.
        s.execute(kInsertPayment, {id, business_id, ctx.branch_id, method.value_or(row->get<std::string>(3)),
                                   collected, ctx.user_id, now});
        // A sale without a customer has no totals to adjust.
        if (auto customer = row->get_opt<std::int64_t>(4))
            s.execute(kCustomerMoney, {collected, collected_usd, now, *customer, business_id});
        // Dereferenced unchecked because the update has just matched this id and business in the
        // same transaction.
        Json after = *load_order(s, business_id, id);
        // Written within the transaction, so the audit entry and the payment are stored together
        // or not at all.
        data::record_audit(s, &ctx, "update", "order", id, *before, after,
                           "Payment of " + money::minor_text(cumulative - paid) + " on " +
                               after["orderNumber"].get<std::string>());
        return app::ok(after, "Payment recorded");
    });
}

// PATCH /admin/orders/<id>/refund with `restoreStock` and `reason`: once per
// order, for a paid or partly paid sale. The amount refunded is what was paid.
Response refund_order(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business_id = business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const bool restore = app::optional_bool(body, "restoreStock").value_or(false);
    auto reason = app::optional_text(body, "reason", {0, 500});
    // An empty reason is treated as none given, so the column holds null instead of blank text.
    if (reason && reason->empty()) reason.reset();
    return services.db.transaction([&](data::Session& s) {
        auto before = load_scoped_order(s, ctx, id);
        if (!before) throw NotFound("Order not found");
        const std::string now = data::now_timestamp();
        // The mark comes first because it is what claims the refund: of two concurrent requests
        // only one can change the row, and the other stops before writing a refund, moving stock
        // or touching the customer. The earlier status serves only to choose the message.
        if (s.execute(kRefundMark, {now, id, business_id}) != 1) {
            const std::string status = (*before)["status"];
            throw Conflict(status == "Refunded" ? "This order has already been refunded"
                                                : "Only paid or partly paid orders can be refunded");
        }
        auto row = s.query_row(
            "SELECT amount_paid_minor, collected_usd_minor, customer_id, order_number FROM orders WHERE id = ?", {id});
        // Read after the mark, so it is the paid amount the refund was actually based on, even if
        // a payment arrived after `before` was loaded.
        const money::Minor amount = row->get<std::int64_t>(0);
        // The refund number is derived from the order number, so order "A-17" gives "REF-A-17";
        // with one refund per order, it needs no counter of its own.
        s.execute(kInsertRefund, {id, business_id, ctx.branch_id, "REF-" + row->get<std::string>(3), amount,
                                  std::int64_t{restore ? 1 : 0}, reason ? data::Value(*reason) : data::Value(nullptr),
                                  ctx.user_id, now});
        if (restore) {
            std::vector<StockMove> returned;
            // Lines with no product id are left out, as there is no stock record to return them
            // to.
            for (const auto& item : s.query("SELECT product_id, quantity_milli FROM order_items WHERE order_id = ? "
                                            "AND product_id IS NOT NULL",
                                            {id}))
                returned.push_back({item.get<std::int64_t>(0), item.get<std::int64_t>(1)});
            move_stock(s, business_id, std::move(returned), now);
        }
        // Takes back the dollars stored with the order as they were collected, not the amount at
        // today's rate. A sale of 1000 collected at 4.0 added 250 and removes 250, even if the
        // rate has since moved.
        if (auto customer = row->get_opt<std::int64_t>(2))
            s.execute(kCustomerMoney, {-amount, -row->get<std::int64_t>(1), now, *customer, business_id});
        Json after = *load_order(s, business_id, id);
        data::record_audit(s, &ctx, "update", "order", id, *before, after,
                           "Refund of " + after["orderNumber"].get<std::string>() +
                               (restore ? " with stock restored" : ""));
        return app::ok(after, "Refund processed");
    });
}

Response delete_order(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business_id = business_of(ctx);
    require_operator(ctx);
    const std::int64_t id = request.id_param();
    return services.db.transaction([&](data::Session& s) {
        // Loaded before the delete because the audit entry keeps this state as the record of the
        // invoice, and the message needs its number.
        auto before = load_scoped_order(s, ctx, id);
        if (!before) throw NotFound("Order not found");
        s.execute(kDelete, {id, business_id});
        data::record_audit(s, &ctx, "delete", "order", id, *before, nullptr,
                           "Invoice " + (*before)["orderNumber"].get<std::string>() + " deleted");
        return app::ok(Json{{"id", std::to_string(id)}}, "Invoice deleted");
    });
}

// DELETE /admin/orders/bulk with `ids`: all of them or none; an id that is
// not one of the business's orders answers 404 and deletes nothing.
Response bulk_delete_orders(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business_id = business_of(ctx);
    require_operator(ctx);
    std::vector<std::int64_t> ids = read_ids(request);
    // Duplicates must go before the loop: with [7, 3, 7], the second 7 would already be deleted
    // and would answer 404, undoing the whole request. Sorted and reduced, the list is [3, 7].
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return services.db.transaction([&](data::Session& s) {
        for (auto id : ids) {
            auto before = load_scoped_order(s, ctx, id);
            // Throwing out of the transaction also discards the deletions and audit entries made
            // for earlier ids in the loop.
            if (!before) throw NotFound("Order not found");
            s.execute(kDelete, {id, business_id});
            data::record_audit(s, &ctx, "delete", "order", id, *before, nullptr,
                               "Invoice " + (*before)["orderNumber"].get<std::string>() + " deleted");
        }
        // Reports the count after duplicates were dropped, so it equals the invoices deleted and
        // may be lower than the number of ids sent.
        return app::ok(Json{{"deleted", static_cast<std::int64_t>(ids.size())}},
                       std::to_string(ids.size()) + (ids.size() == 1 ? " invoice deleted" : " invoices deleted"));
    });
}

}  // namespace talvora::sales::orders
