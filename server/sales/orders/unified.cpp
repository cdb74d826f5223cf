// GET /admin/orders/unified: one list of every billed record of the active
// branch, newest first. Each type comes from a registered source that
// answers its newest entries and its count; the page is merged from them.
// This module serves "sales", "refund" and "installment" (balance payments).
#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/data/query.hpp"
#include "sales/orders/handlers.hpp"
#include "sales/orders/orders.hpp"

namespace talvora::sales::orders {

namespace {

// The list is built on first use, so a source may be registered before this file's own globals are
// set up. Its order is the order of registration, which also settles ties of date in unified_list.
// No lock guards it: register sources before requests are served.
std::vector<std::pair<std::string, UnifiedSource>>& sources() {
    static std::vector<std::pair<std::string, UnifiedSource>> all;
    return all;
}

// A source over one SELECT of (id, invoice_number, customer_name, total, paid,
// status, date) rows: `from` holds FROM and the business condition with one
// `?`; the branch column is scoped to the caller's branch; `status_column`
// is the status expression the filter compares.
struct SqlSource {
    std::string type, select, from, branch_column, status_column;
    UnifiedPart operator()(data::Session& s, const AuthContext& ctx, const UnifiedFilter& filter) const {
        std::string where = from;
        std::vector<data::Value> params{ctx.business_id};
        add_branch_scope(where, params, ctx, branch_column);
        if (filter.status) {
            // "Paid" takes in the sales settled at checkout ("Completed").
            if (*filter.status == "Paid") {
                where += " AND " + status_column + " IN ('Paid', 'Completed')";
            } else {
                where += " AND " + status_column + " = ?";
                params.emplace_back(*filter.status);
            }
        }
        UnifiedPart part;
        const data::Total counted = data::bounded_count(s, where, params);
        part.total = counted.count;
        part.capped = counted.capped;
        auto page = params;
        page.emplace_back(filter.limit);
        for (const auto& r : s.query(select + " " + where + " ORDER BY 7 DESC, 1 DESC LIMIT ?", page)) {
            UnifiedEntry e;
            e.id = std::to_string(r.get<std::int64_t>(0));
            e.type = type;
            e.invoice_number = r.get<std::string>(1);
            e.customer_name = r.get_opt<std::string>(2).value_or("Walk-in");
            e.total_minor = r.get<std::int64_t>(3);
            e.paid_minor = r.get<std::int64_t>(4);
            e.status = r.get<std::string>(5);
            e.date = r.get<std::string>(6);
            part.entries.push_back(std::move(e));
        }
        return part;
    }
};

Json entry_json(const UnifiedEntry& e) {
    return Json{{"id", e.id},
                {"type", e.type},
                {"invoiceNumber", e.invoice_number},
                {"customerName", e.customer_name},
                {"totalAmount", money::minor_json(e.total_minor)},
                {"amountPaid", money::minor_json(e.paid_minor)},
                {"status", e.status},
                {"date", e.date}};
}

}  // namespace

// `type` is what the request's filter is compared with; the type shown in an entry is set by the
// source itself, so the two should be the same.
void add_unified_source(std::string type, UnifiedSource source) {
    sources().emplace_back(std::move(type), std::move(source));
}

void register_own_sources() {
    // Repeated calls must not add the sources again, or each record would be listed and counted
    // twice.
    static std::once_flag once;
    std::call_once(once, [] {
        add_unified_source(
            "sales", SqlSource{"sales",
                               "SELECT o.id, o.order_number, c.name, o.total_minor, o.amount_paid_minor, o.status, "
                               "o.placed_at",
                               "FROM orders o LEFT JOIN customers c ON c.id = o.customer_id WHERE o.business_id = ?",
                               "o.branch_id", "o.status"});
        // Refunds show as negative amounts, so a refund of 9.99 appears as -9.99 in both total and
        // paid. The id is the order's, while number and date are the refund's own.
        add_unified_source(
            "refund", SqlSource{"refund",
                                "SELECT o.id, r.refund_number, c.name, -r.amount_minor, -r.amount_minor, "
                                "'Refunded', r.created_at",
                                "FROM order_refunds r JOIN orders o ON o.id = r.order_id "
                                "LEFT JOIN customers c ON c.id = o.customer_id WHERE r.business_id = ?",
                                "r.branch_id", "'Refunded'"});
        // Rows of kind 'collection' are taken and other payments left out. The id is the
        // payment's, the invoice number that of its order.
        add_unified_source(
            "installment", SqlSource{"installment",
                                     "SELECT p.id, o.order_number, c.name, p.amount_minor, p.amount_minor, 'Paid', "
                                     "p.paid_at",
                                     "FROM order_payments p JOIN orders o ON o.id = p.order_id "
                                     "LEFT JOIN customers c ON c.id = o.customer_id "
                                     "WHERE p.business_id = ? AND p.kind = 'collection'",
                                     "p.branch_id", "'Paid'"});
    });
}

// Query "type" and "status" ("all" or absent: no filter), "page", "limit".
// Paging form (a).
Response unified_list(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const app::Paging paging = app::paging(request);
    std::optional<std::string> type, status;
    if (auto t = request.query_param("type"); t && !t->empty() && *t != "all") type = *t;
    if (auto st = request.query_param("status"); st && !st->empty() && *st != "all") {
        if (st->size() > 40) throw BadRequest("status", "Unknown status");
        status = *st;
    }
    UnifiedFilter filter{status, paging.offset() + paging.limit};
    return services.db.with_session([&](data::Session& s) {
        std::vector<UnifiedEntry> merged;
        std::int64_t total = 0;
        bool capped = false;
        // Later sources first, so that on equal time stamps a refund or a
        // balance payment (registered after the sales it follows) reads as
        // newer than its sale; the stable sort keeps each source's own order.
        const auto& all = sources();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const auto& [source_type, source] = *it;
            if (type && *type != source_type) continue;
            UnifiedPart part = source(s, ctx, filter);
            total += part.total;
            capped = capped || part.capped;
            for (auto& e : part.entries) merged.push_back(std::move(e));
        }
        std::stable_sort(merged.begin(), merged.end(),
                         [](const UnifiedEntry& a, const UnifiedEntry& b) { return a.date > b.date; });
        Json rows = Json::array();
        for (std::size_t i = static_cast<std::size_t>(paging.offset());
             i < merged.size() && rows.size() < static_cast<std::size_t>(paging.limit); ++i)
            rows.push_back(entry_json(merged[i]));
        return Response::json(app::paged_a(std::move(rows), total, app::capped_flag(capped)));
    });
}

}  // namespace talvora::sales::orders
