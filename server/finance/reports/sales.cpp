// The sales report: every sale, repair ticket and refund of the period as
// an entry, and the figures summed from exactly those entries. Cancelled
// sales are left out. Collected is what the non-refund entries were paid;
// outstanding is what they still owe (a refunded sale owes nothing); net
// revenue is gross revenue less refunds. Trends compare with the window of
// the same length before.
#include <algorithm>
#include <map>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/app/records.hpp"
#include "finance/reports/handlers.hpp"

namespace talvora::finance::reports {

namespace {

// At most this many entries travel with the report (the newest); the
// figures always cover the whole period.
constexpr std::size_t kMaxEntries = 20'000;

struct Entry {
    std::int64_t id = 0;
    std::string number, customer, type, status, placed_at;
    std::optional<std::string> method;
    Minor total = 0, paid = 0, tax = 0, owed = 0;
};

// Repair tickets with what was paid on them (the advance and later payments).
constexpr std::string_view kTickets =
    "SELECT t.id, t.ticket_number, t.customer_name, t.status, t.estimated_cost_minor, t.tax_minor, t.created_at, "
    "t.advance_minor + COALESCE((SELECT SUM(tp.amount_minor) FROM repair_ticket_payments tp WHERE tp.ticket_id = t.id), 0) "
    "AS paid FROM repair_tickets t WHERE ";

struct Figures {
    std::int64_t count = 0;
    Minor gross = 0, refunded = 0, paid = 0, outstanding = 0;
    std::map<std::string, std::pair<std::int64_t, Minor>> types;  // type -> count, amount
    std::map<std::string, Minor> methods;
    std::map<std::string, std::int64_t> statuses;
    Minor net() const { return gross - refunded; }
};

// The period's entries, newest first, at most `limit` of each source (and
// so of all); the figures come from sum_up over the same rows.
std::vector<Entry> load(data::Session& s, const AuthContext& ctx, const std::string& since, const std::string& until,
                        std::size_t limit) {
    std::vector<Entry> out;
    const std::string cap = " LIMIT " + std::to_string(limit);
    {
        std::vector<data::Value> p;
        const std::string scope = branch_scope("o", ctx, p);
        p.emplace_back(since);
        p.emplace_back(until);
        for (const auto& r : s.query(
                 "SELECT o.id, o.order_number, COALESCE(c.name, 'Walk-in Customer') AS customer, o.status, o.payment_method, "
                 "o.total_minor, o.amount_paid_minor, o.balance_due_minor, o.tax_minor + o.included_tax_minor AS tax, "
                 "o.placed_at FROM orders o LEFT JOIN customers c ON c.id = o.customer_id WHERE " + scope +
                     " AND o.status <> 'Cancelled' AND o.placed_at >= ? AND o.placed_at < ? ORDER BY o.placed_at DESC, o.id DESC" +
                     cap,
                 p)) {
            Entry e;
            e.id = r.get<std::int64_t>("id");
            e.number = r.get<std::string>("order_number");
            e.customer = r.get<std::string>("customer");
            e.type = "sale";
            e.status = r.get<std::string>("status");
            e.method = r.get<std::string>("payment_method");
            e.total = r.get<std::int64_t>("total_minor");
            e.paid = r.get<std::int64_t>("amount_paid_minor");
            e.owed = e.status == "Refunded" ? 0 : std::max<Minor>(0, r.get<std::int64_t>("balance_due_minor"));
            e.tax = r.get<std::int64_t>("tax");
            e.placed_at = r.get<std::string>("placed_at");
            out.push_back(std::move(e));
        }
    }
    {
        std::vector<data::Value> p;
        const std::string scope = branch_scope("r", ctx, p);
        p.emplace_back(since);
        p.emplace_back(until);
        for (const auto& r : s.query(
                 "SELECT r.id, r.refund_number, COALESCE(c.name, 'Walk-in Customer') AS customer, o.payment_method, "
                 "r.amount_minor, r.created_at FROM order_refunds r JOIN orders o ON o.id = r.order_id "
                 "LEFT JOIN customers c ON c.id = o.customer_id WHERE " + scope +
                     " AND r.created_at >= ? AND r.created_at < ? ORDER BY r.created_at DESC, r.id DESC" + cap,
                 p)) {
            Entry e;
            e.id = r.get<std::int64_t>("id");
            e.number = r.get<std::string>("refund_number");
            e.customer = r.get<std::string>("customer");
            e.type = "refund";
            e.status = "Refunded";
            e.method = r.get<std::string>("payment_method");
            e.total = -r.get<std::int64_t>("amount_minor");
            e.placed_at = r.get<std::string>("created_at");
            out.push_back(std::move(e));
        }
    }
    {
        std::vector<data::Value> p;
        const std::string scope = branch_scope("t", ctx, p);
        p.emplace_back(since);
        p.emplace_back(until);
        for (const auto& r : s.query(std::string(kTickets) + scope +
                                         " AND t.created_at >= ? AND t.created_at < ? ORDER BY t.created_at DESC, t.id DESC" + cap,
                                     p)) {
            Entry e;
            e.id = r.get<std::int64_t>("id");
            e.number = r.get<std::string>("ticket_number");
            e.customer = r.get<std::string>("customer_name");
            e.type = "ticket";
            e.status = r.get<std::string>("status");
            e.total = r.get<std::int64_t>("estimated_cost_minor");
            e.paid = std::min(r.get<std::int64_t>("paid"), e.total);
            e.owed = e.total - e.paid;
            e.tax = r.get<std::int64_t>("tax_minor");
            e.placed_at = r.get<std::string>("created_at");
            out.push_back(std::move(e));
        }
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return a.placed_at != b.placed_at ? a.placed_at > b.placed_at : a.number > b.number;
    });
    if (out.size() > limit) out.resize(limit);
    return out;
}

// The figures of every entry of the period, summed by the database in
// groups (status and method) and added up here with checked sums; the same
// rules as add() applies to one entry. Whole days come from the per-day
// summaries, parts of days from the rows.
Figures sum_up(data::Session& s, const AuthContext& ctx, const std::string& since, const std::string& until) {
    Figures f;
    for (const Span& span : spans_of(since, until)) {
        std::vector<data::Value> p;
        const std::string orders = span.summary ? summary_scope("d", ctx, p) : branch_scope("o", ctx, p);
        p.emplace_back(span.since);
        p.emplace_back(span.until);
        const std::string sql =
            span.summary
                ? "SELECT d.status, d.payment_method, SUM(d.orders) AS n, SUM(d.total_minor) AS total, SUM(d.paid_minor) AS paid, "
                  "SUM(d.owed_minor) AS owed FROM sales_daily d WHERE " + orders +
                      " AND d.status <> 'Cancelled' AND d.day >= ? AND d.day < ? GROUP BY d.status, d.payment_method "
                      "HAVING SUM(d.orders) <> 0"
                : "SELECT o.status, o.payment_method, COUNT(*) AS n, SUM(o.total_minor) AS total, "
                  "SUM(o.amount_paid_minor) AS paid, SUM(CASE WHEN o.status = 'Refunded' OR "
                  "o.balance_due_minor < 0 THEN 0 ELSE o.balance_due_minor END) AS owed FROM orders o WHERE " +
                      orders + " AND o.status <> 'Cancelled' AND o.placed_at >= ? AND o.placed_at < ? "
                               "GROUP BY o.status, o.payment_method";
        for (const auto& r : s.query(sql, p)) {
            const std::int64_t n = r.get<std::int64_t>("n");
            const Minor paid = r.get<std::int64_t>("paid");
            f.count += n;
            auto& type = f.types["sale"];
            type.first += n;
            add_to(type.second, r.get<std::int64_t>("total"), "typeBreakdown");
            add_to(f.gross, r.get<std::int64_t>("total"), "grossRevenue");
            add_to(f.paid, paid, "totalPaid");
            add_to(f.outstanding, r.get<std::int64_t>("owed"), "outstanding");
            f.statuses[r.get<std::string>("status")] += n;
            if (paid != 0) add_to(f.methods[r.get<std::string>("payment_method")], paid, "paymentBreakdown");
        }
        std::vector<data::Value> q;
        const std::string refunds = span.summary ? summary_scope("r", ctx, q) : branch_scope("r", ctx, q);
        q.emplace_back(span.since);
        q.emplace_back(span.until);
        const auto refunded = s.query_row(
            span.summary ? "SELECT COALESCE(SUM(r.refunds), 0) AS n, COALESCE(SUM(r.amount_minor), 0) AS amount FROM refunds_daily r "
                           "WHERE " + refunds + " AND r.day >= ? AND r.day < ?"
                         : "SELECT COUNT(*) AS n, COALESCE(SUM(r.amount_minor), 0) AS amount FROM order_refunds r "
                           "WHERE " + refunds + " AND r.created_at >= ? AND r.created_at < ?",
            q);
        if (const std::int64_t n = refunded->get<std::int64_t>("n"); n > 0) {
            f.count += n;
            f.statuses["Refunded"] += n;
            auto& type = f.types["refund"];
            type.first += n;
            add_to(type.second, refunded->get<std::int64_t>("amount"), "typeBreakdown");
            add_to(f.refunded, refunded->get<std::int64_t>("amount"), "totalRefunded");
        }
    }
    std::vector<data::Value> t;
    const std::string tickets = branch_scope("t", ctx, t);
    t.emplace_back(since);
    t.emplace_back(until);
    for (const auto& r : s.query("SELECT k.status, COUNT(*) AS n, SUM(k.estimated_cost_minor) AS total, "
                                 "SUM(CASE WHEN k.paid > k.estimated_cost_minor THEN k.estimated_cost_minor ELSE k.paid END) AS paid "
                                 "FROM (" + std::string(kTickets) + tickets +
                                     " AND t.created_at >= ? AND t.created_at < ?) k GROUP BY k.status",
                                 t)) {
        const std::int64_t n = r.get<std::int64_t>("n");
        const Minor total = r.get<std::int64_t>("total"), paid = r.get<std::int64_t>("paid");
        f.count += n;
        auto& type = f.types["ticket"];
        type.first += n;
        add_to(type.second, total, "typeBreakdown");
        add_to(f.gross, total, "grossRevenue");
        add_to(f.paid, paid, "totalPaid");
        add_to(f.outstanding, total - paid, "outstanding");
        f.statuses[r.get<std::string>("status")] += n;
        if (paid != 0) add_to(f.methods["Repair"], paid, "paymentBreakdown");
    }
    return f;
}

Json entry_json(const Entry& e) {
    return {{"id", e.type + "-" + std::to_string(e.id)},
            {"orderNumber", e.number},
            {"customerName", e.customer},
            {"type", e.type},
            {"status", e.status},
            {"paymentMethod", e.method ? Json(*e.method) : Json(nullptr)},
            {"totalAmount", money::minor_json(e.total)},
            {"amountPaid", e.type == "refund" ? Json(nullptr) : money::minor_json(e.paid)},
            {"balanceDue", money::minor_json(e.owed)},
            {"taxAmount", money::minor_json(e.tax)},
            {"placedAt", e.placed_at}};
}

}  // namespace

Response sales_report(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    if (!pos_access(ctx)) throw Forbidden("The sales report needs access to the point of sale or the invoices");
    const Window w = window_of(request);
    Json report = services.db.with_session([&](data::Session& s) {
        const auto entries = load(s, ctx, w.since, w.until, kMaxEntries + 1);
        const Figures now = sum_up(s, ctx, w.since, w.until);
        const Figures before = sum_up(s, ctx, w.previous_since, w.since);

        static const std::pair<const char*, const char*> kTypes[] = {
            {"sale", "Sales Invoices"}, {"ticket", "Repair Tickets"}, {"refund", "Refunds"}};
        Json types = Json::array();
        for (const auto& [type, label] : kTypes) {
            const auto it = now.types.find(type);
            if (it == now.types.end()) continue;
            types.push_back({{"type", type}, {"label", label}, {"count", it->second.first},
                             {"amount", money::minor_json(it->second.second)}});
        }
        Json methods = Json::array();
        for (const auto& [method, amount] : now.methods) methods.push_back({{"method", method}, {"amount", money::minor_json(amount)}});
        Json statuses = Json::array();
        for (const auto& [status, count] : now.statuses) statuses.push_back({{"status", status}, {"count", count}});
        Json invoices = Json::array();
        for (std::size_t i = 0; i < entries.size() && i < kMaxEntries; ++i) invoices.push_back(entry_json(entries[i]));

        return Json{{"period", w.label},
                    {"totalInvoices", now.count},
                    {"grossRevenue", money::minor_json(now.gross)},
                    {"netRevenue", money::minor_json(now.net())},
                    {"totalPaid", money::minor_json(now.paid)},
                    {"totalRefunded", money::minor_json(now.refunded)},
                    {"outstanding", money::minor_json(now.outstanding)},
                    {"revenueTrend", trend(now.net(), before.net())},
                    {"collectedTrend", trend(now.paid, before.paid)},
                    {"outstandingTrend", trend(now.outstanding, before.outstanding)},
                    {"typeBreakdown", types},
                    {"paymentBreakdown", methods},
                    {"statusBreakdown", statuses},
                    {"invoices", std::move(invoices)},
                    {"invoicesTruncated", entries.size() > kMaxEntries}};
    });
    // Up to kMaxEntries entries: moved into the answer, never copied.
    Json body = Json::object();
    body["data"] = std::move(report);
    return Response::json(body);
}

}  // namespace talvora::finance::reports
