// The sales report: every sale, repair ticket and refund of the period as
// an entry, and the figures summed from exactly those entries. Cancelled
// sales are left out. Collected is what the non-refund entries were paid;
// outstanding is what they still owe (a refunded sale owes nothing); net
// revenue is gross revenue less refunds. Trends compare with the window of
// the same length before. The entries travel a page at a time, newest
// first (sales/entries, narrowed by type, customer or tax), with the
// figures of what the page's filter keeps; sales/customers names the
// customers of the period's entries.
#include <algorithm>
#include <map>
#include <set>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/app/records.hpp"
#include "finance/reports/handlers.hpp"

namespace talvora::finance::reports {

namespace {

// The number of entries the sales report embeds as its first page, and the page size sales_entries
// hands to app::paging.
constexpr std::size_t kPage = 100;
// Must stay equal to the text in the COALESCE calls of the queries below: that text is the name
// shown for an order without a customer, and order_customer compares the requested name with this
// constant to find those orders again.
constexpr const char* kWalkIn = "Walk-in Customer";

// Entries are ordered newest first; at the same moment sales come before
// tickets and tickets before refunds (rank), then the newest id.
enum Rank { refund_rank = 0, ticket_rank = 1, sale_rank = 2 };

// One row of the list, whichever table it came from. The rank defaults to a sale, so load() sets
// it only for refunds and tickets.
struct Entry {
    std::int64_t id = 0;
    int rank = sale_rank;
    std::string number, customer, type, status, placed_at;
    // Empty for tickets, which becomes null in the JSON. A refund takes the method of its order.
    std::optional<std::string> method;
    // A refund has a negative total, and its paid, tax and owed stay 0.
    Minor total = 0, paid = 0, tax = 0, owed = 0;
};

// Where a page starts: just after the entry it names.
struct Cursor {
    // The three fields are the sort keys of load(), in the same order. Together they name one
    // position in the merged list, even when several entries share a moment.
    std::string at;
    int rank = 0;
    std::int64_t id = 0;
};

// Joins the sort keys with "|", so a sale with id 57 ends in "|2|57". cursor_of() reads this form
// back, so the two must change together.
std::string cursor_text(const Entry& e) { return e.placed_at + "|" + std::to_string(e.rank) + "|" + std::to_string(e.id); }

// A missing or empty "after" means the first page. Text that does not have the form written by
// cursor_text() is refused with a BadRequest instead of being treated as a first page.
std::optional<Cursor> cursor_of(const Request& request) {
    const auto text = request.query_param("after");
    if (!text || text->empty()) return std::nullopt;
    const auto bad = [] { return BadRequest("after", "after must be the next value of a previous page"); };
    // When the first bar is missing, b takes the same npos, so the single test on b below covers
    // both bars. The moment before the first bar must have 1 to 40 characters.
    const auto a = text->find('|'), b = a == std::string::npos ? a : text->find('|', a + 1);
    if (b == std::string::npos || a == 0 || a > 40) throw bad();
    Cursor c;
    c.at = text->substr(0, a);
    const std::string rank = text->substr(a + 1, b - a - 1), id = text->substr(b + 1);
    // Everything is checked before it is converted. The rank must be one digit from 0 to 2, and
    // the id may have at most 18 digits, which always fits 64 bits, so stoll cannot fail on it.
    if (rank.size() != 1 || rank[0] < '0' || rank[0] > '2' || id.empty() || id.size() > 18 ||
        !std::all_of(id.begin(), id.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        throw bad();
    c.rank = rank[0] - '0';
    c.id = std::stoll(id);
    return c;
}

// What a list is narrowed to: one type ("sale", "ticket", "refund"), one
// customer name, entries with tax.
struct Filter {
    // Empty means every type.
    std::string type;
    std::optional<std::string> customer;
    bool taxable = false;
    // Refunds carry no tax here, so a tax filter drops them whatever the type says. Asking for
    // taxed refunds therefore gives an empty list, not an error.
    bool wants(const char* t) const { return (type.empty() || type == t) && !(taxable && std::string_view(t) == "refund"); }
    bool narrowed() const { return !type.empty() || customer || taxable; }
};

// Reads the filter from the query and refuses an unknown type or a customer name over 200 bytes.
// An empty type or customer counts as not given.
Filter filter_of(const Request& request) {
    Filter f;
    f.type = request.query_param("type").value_or("");
    if (!f.type.empty() && f.type != "sale" && f.type != "ticket" && f.type != "refund")
        throw BadRequest("type", "type must be sale, ticket or refund");
    if (auto c = request.query_param("customer"); c && !c->empty()) {
        if (c->size() > 200) throw BadRequest("customer", "customer is too long");
        f.customer = *c;
    }
    const std::string taxable = request.query_param("taxable").value_or("");
    // Any other value, such as "yes", leaves the tax filter off without an error.
    f.taxable = taxable == "1" || taxable == "true";
    return f;
}

// The customer condition on an order aliased `o`: by the customer's id
// (found through the name index), so the (business, customer, time) index
// finds one customer's entries.
std::string order_customer(const Filter& f, const AuthContext& ctx, std::vector<data::Value>& p) {
    // Without a customer neither text nor values are added. Otherwise the values are pushed in the
    // order of the placeholders, so the caller must append the returned text directly after the
    // conditions whose values are already in `p`.
    if (!f.customer) return "";
    p.emplace_back(ctx.business_id);
    p.emplace_back(*f.customer);
    p.emplace_back(*f.customer);
    // The lower-case comparison serves the index lookup, and the exact one after it drops names
    // that differ only in case: a filter of "North Shop" does not match "north shop".
    const std::string named =
        "o.customer_id IN (SELECT cu.id FROM customers cu WHERE cu.business_id = ? AND lower(cu.name) = lower(?) AND cu.name = ?)";
    // The walk-in name stands for orders without a customer and also for a customer record that
    // bears this very name, since the list shows both alike. The brackets keep the OR from
    // escaping the conditions around it.
    return *f.customer == kWalkIn ? " AND (o.customer_id IS NULL OR " + named + ")" : " AND " + named;
}

// The same for a refund aliased `r`: its order is one of the customer's.
std::string refund_customer(const Filter& f, const AuthContext& ctx, std::vector<data::Value>& p) {
    if (!f.customer) return "";
    // Pushed before order_customer() adds its own values, because this placeholder comes first in
    // the text. The subquery uses the alias `o`, which that method's condition expects.
    p.emplace_back(ctx.business_id);
    return " AND r.order_id IN (SELECT o.id FROM orders o WHERE o.business_id = ?" + order_customer(f, ctx, p) + ")";
}

// The rows after `c` of a source of rank `rank` ordered by (at, id) descending.
std::string after(const std::optional<Cursor>& c, int rank, const std::string& at, const std::string& id,
                  std::vector<data::Value>& p) {
    // On the first page there is no bound beyond the period itself.
    if (!c) return "";
    p.emplace_back(c->at);
    // At one moment a lower rank sorts later, so rows of this source at the cursor's own moment
    // are still to come. After a ticket (1), refunds (0) use <= and sales (2) use <.
    if (rank < c->rank) return " AND " + at + " <= ?";
    // A higher rank sorts earlier at the same moment, so those rows were already listed and only
    // strictly older ones remain.
    if (rank > c->rank) return " AND " + at + " < ?";
    // Within the cursor's own source the id breaks ties. The moment is bound twice and the id
    // once, to match the three placeholders in the text below.
    p.emplace_back(c->at);
    p.emplace_back(c->id);
    // The pair comparison decides alone: at the same moment it keeps only smaller ids. The <=
    // before it follows from the pair and states the time bound as a plain range.
    return " AND " + at + " <= ? AND (" + at + ", " + id + ") < (?, ?)";
}

// Repair tickets: paid is the advance, which every later payment raises.
constexpr std::string_view kTickets =
    "SELECT t.id, t.ticket_number, t.customer_name, t.status, t.estimated_cost_minor, t.tax_minor, t.created_at, "
    "t.advance_minor AS paid FROM repair_tickets t WHERE ";

// A ticket stores the customer's name itself, so the filter compares that text directly and needs
// no lookup in customers.
std::string ticket_filter(const Filter& f, std::vector<data::Value>& p) {
    std::string sql;
    if (f.customer) {
        sql += " AND t.customer_name = ?";
        p.emplace_back(*f.customer);
    }
    if (f.taxable) sql += " AND t.tax_minor > 0";
    return sql;
}

// A list's scope one branch condition at a time (the main branch also owns
// rows without one): each is one range of a (business, branch, time)
// index, read in order, where an OR of the two would be read whole.
std::vector<std::pair<std::string, std::vector<data::Value>>> list_scopes(const std::string& alias, const AuthContext& ctx) {
    // The two scopes cannot return the same row, because "branch_id = ?" is never true for NULL.
    // Their results can therefore be joined without removing duplicates.
    std::vector<std::pair<std::string, std::vector<data::Value>>> out;
    out.push_back({alias + ".business_id = ? AND " + alias + ".branch_id = ?", {ctx.business_id, ctx.branch_id}});
    if (ctx.branch_is_main) out.push_back({alias + ".business_id = ? AND " + alias + ".branch_id IS NULL", {ctx.business_id}});
    return out;
}

// The period's entries the filter keeps after `from`, newest first, at
// most `limit` of them.
std::vector<Entry> load(data::Session& s, const AuthContext& ctx, const std::string& since, const std::string& until,
                        const Filter& filter, const std::optional<Cursor>& from, std::size_t limit) {
    // Gathers the newest rows of each wanted source and scope, then merges them in memory. The
    // queries share no order among themselves, so `out` is not in list order until the sort at the
    // end.
    std::vector<Entry> out;
    // Each query may return the full limit, because an entry among the first `limit` of the merged
    // list is also among the first `limit` of its own source. A smaller cap could lose entries
    // when one source fills the page.
    const std::string cap = " LIMIT " + std::to_string(limit);
    if (filter.wants("sale"))
        for (auto [scope, p] : list_scopes("o", ctx)) {
            // `p` already holds the values of the scope. The period, the filter and the cursor
            // follow in the order their conditions are appended, since placeholders are matched by
            // position.
            p.emplace_back(since);
            p.emplace_back(until);
            // The period includes `since` and excludes `until`, so an entry exactly on the border
            // of two adjoining windows belongs to the later one only.
            std::string where = scope + " AND o.status <> 'Cancelled' AND o.placed_at >= ? AND o.placed_at < ?";
            where += order_customer(filter, ctx, p);
            if (filter.taxable) where += " AND o.tax_minor + o.included_tax_minor > 0";
            where += after(from, sale_rank, "o.placed_at", "o.id", p);
            for (const auto& r : s.query(
                     "SELECT o.id, o.order_number, COALESCE(c.name, 'Walk-in Customer') AS customer, o.status, o.payment_method, "
                     "o.total_minor, o.amount_paid_minor, o.balance_due_minor, o.tax_minor + o.included_tax_minor AS tax, "
                     "o.placed_at FROM orders o LEFT JOIN customers c ON c.id = o.customer_id WHERE " + where +
                         " ORDER BY o.placed_at DESC, o.id DESC" + cap,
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
                // A negative balance counts as nothing owed: -250 becomes 0. The CASE in the
                // summing queries applies the same rule to each row, so a change here must be made
                // there too.
                e.owed = e.status == "Refunded" ? 0 : std::max<Minor>(0, r.get<std::int64_t>("balance_due_minor"));
                e.tax = r.get<std::int64_t>("tax");
                e.placed_at = r.get<std::string>("placed_at");
                out.push_back(std::move(e));
            }
        }
    if (filter.wants("refund"))
        for (auto [scope, p] : list_scopes("r", ctx)) {
            p.emplace_back(since);
            p.emplace_back(until);
            // The refund's own time decides, not that of its order, so a period can list a refund
            // whose sale lies before it.
            std::string where = scope + " AND r.created_at >= ? AND r.created_at < ?";
            where += refund_customer(filter, ctx, p);
            where += after(from, refund_rank, "r.created_at", "r.id", p);
            for (const auto& r : s.query(
                     "SELECT r.id, r.refund_number, COALESCE(c.name, 'Walk-in Customer') AS customer, o.payment_method, "
                     "r.amount_minor, r.created_at FROM order_refunds r JOIN orders o ON o.id = r.order_id "
                     "LEFT JOIN customers c ON c.id = o.customer_id WHERE " + where +
                         " ORDER BY r.created_at DESC, r.id DESC" + cap,
                     p)) {
                Entry e;
                e.id = r.get<std::int64_t>("id");
                e.rank = refund_rank;
                e.number = r.get<std::string>("refund_number");
                e.customer = r.get<std::string>("customer");
                e.type = "refund";
                // A refund entry has this fixed status, the same word that add_refunds() counts it
                // under.
                e.status = "Refunded";
                e.method = r.get<std::string>("payment_method");
                // A refund of 2500 is listed as -2500. The summed figures keep refunds positive
                // and subtract them in net().
                e.total = -r.get<std::int64_t>("amount_minor");
                e.placed_at = r.get<std::string>("created_at");
                out.push_back(std::move(e));
            }
        }
    if (filter.wants("ticket"))
        for (auto [scope, p] : list_scopes("t", ctx)) {
            p.emplace_back(since);
            p.emplace_back(until);
            // ticket_filter() pushes its value while this text is built, after the two period
            // values and before those of the cursor.
            std::string where = scope + " AND t.created_at >= ? AND t.created_at < ?" + ticket_filter(filter, p);
            where += after(from, ticket_rank, "t.created_at", "t.id", p);
            for (const auto& r : s.query(std::string(kTickets) + where + " ORDER BY t.created_at DESC, t.id DESC" + cap, p)) {
                Entry e;
                e.id = r.get<std::int64_t>("id");
                e.rank = ticket_rank;
                e.number = r.get<std::string>("ticket_number");
                e.customer = r.get<std::string>("customer_name");
                e.type = "ticket";
                e.status = r.get<std::string>("status");
                e.total = r.get<std::int64_t>("estimated_cost_minor");
                // An advance above the estimate is cut to it, so the entry never owes a negative
                // amount: an advance of 120 on an estimate of 100 shows 100 paid and 0 owed.
                e.paid = std::min(r.get<std::int64_t>("paid"), e.total);
                e.owed = e.total - e.paid;
                e.tax = r.get<std::int64_t>("tax_minor");
                e.placed_at = r.get<std::string>("created_at");
                out.push_back(std::move(e));
            }
        }
    // This order and the conditions in after() describe the same sequence. Changing one without
    // the other would make pages repeat or skip entries.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.placed_at != b.placed_at) return a.placed_at > b.placed_at;
        return a.rank != b.rank ? a.rank > b.rank : a.id > b.id;
    });
    // The merged list can hold `limit` rows from each query, so the surplus is cut only now that
    // the order is known.
    if (out.size() > limit) out.resize(limit);
    return out;
}

// Sums for one entry type. For refunds the amount is positive, and paid and owed stay 0.
struct TypeFigures {
    std::int64_t count = 0;
    Minor amount = 0, paid = 0, owed = 0;
};

// Totals over many entries. The count includes refunds, while gross, paid and outstanding leave
// them out.
struct Figures {
    std::int64_t count = 0;
    // The taxes are filled only by sum_rows() and sum_taxed(); after sum_up() they are still 0.
    Minor gross = 0, refunded = 0, paid = 0, outstanding = 0, taxes = 0;
    std::map<std::string, TypeFigures> types;
    std::map<std::string, Minor> methods;
    std::map<std::string, std::int64_t> statuses;
    // Gross of 10000 with 2500 refunded gives 7500. It goes below zero when the refunds exceed the
    // period's sales and tickets, as can happen when they belong to earlier sales.
    Minor net() const { return gross - refunded; }
    // Adds `n` non-refund entries of `type`.
    void add(const std::string& type, const std::string& status, std::int64_t n, Minor total, Minor paid_, Minor owed,
             const std::string& method) {
        // One call takes a whole database group, so `n` is the number of entries in it and the
        // amounts are already sums.
        count += n;
        auto& t = types[type];
        t.count += n;
        add_to(t.amount, total, "typeBreakdown");
        add_to(t.paid, paid_, "totalPaid");
        add_to(t.owed, owed, "outstanding");
        add_to(gross, total, "grossRevenue");
        add_to(paid, paid_, "totalPaid");
        add_to(outstanding, owed, "outstanding");
        statuses[status] += n;
        // A method through which nothing was paid gets no key, so unpaid sales do not put a zero
        // line in the payment breakdown.
        if (paid_ != 0) add_to(methods[method], paid_, "paymentBreakdown");
    }
    void add_refunds(std::int64_t n, Minor amount) {
        // Without this return, a span without refunds would create a "refund" type and a
        // "Refunded" status with a count of 0, and both would show in the breakdowns.
        if (n == 0) return;
        count += n;
        // Sales whose own status is "Refunded" are counted under the same key, so one such sale
        // and its one refund add 2.
        statuses["Refunded"] += n;
        auto& t = types["refund"];
        t.count += n;
        add_to(t.amount, amount, "typeBreakdown");
        add_to(refunded, amount, "totalRefunded");
    }
};

// The figures of every entry of the period, summed by the database in
// groups and added up here with checked sums; the same rules as load()
// applies to one entry. Whole days come from the per-day summaries, parts
// of days from the rows.
Figures sum_up(data::Session& s, const AuthContext& ctx, const std::string& since, const std::string& until) {
    Figures f;
    // Each span is read either from the daily summaries or from the rows, and all of them add to
    // the same figures. A status or method that occurs in several spans is merged by its key.
    for (const Span& span : spans_of(since, until)) {
        std::vector<data::Value> p;
        // The scope helper also pushes its values, so it must run before the span's bounds are
        // added. Its alias must be the one used in the matching query: `d` for the summary, `o`
        // for the orders.
        const std::string orders = span.summary ? summary_scope("d", ctx, p) : branch_scope("o", ctx, p);
        p.emplace_back(span.since);
        p.emplace_back(span.until);
        // Both forms return the same column names, so one loop reads either. The HAVING clause
        // drops summary groups whose orders add up to 0, which would otherwise list a status with
        // no entries.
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
        for (const auto& r : s.query(sql, p))
            f.add("sale", r.get<std::string>("status"), r.get<std::int64_t>("n"), r.get<std::int64_t>("total"),
                  r.get<std::int64_t>("paid"), r.get<std::int64_t>("owed"), r.get<std::string>("payment_method"));

        std::vector<data::Value> q;
        const std::string refunds = span.summary ? summary_scope("r", ctx, q) : branch_scope("r", ctx, q);
        q.emplace_back(span.since);
        q.emplace_back(span.until);
        // An aggregate without GROUP BY returns one row even when nothing matches, and COALESCE
        // makes its amount 0, so the row is read below without a test.
        const auto refunded = s.query_row(
            span.summary ? "SELECT COALESCE(SUM(r.refunds), 0) AS n, COALESCE(SUM(r.amount_minor), 0) AS amount FROM refunds_daily r "
                           "WHERE " + refunds + " AND r.day >= ? AND r.day < ?"
                         : "SELECT COUNT(*) AS n, COALESCE(SUM(r.amount_minor), 0) AS amount FROM order_refunds r "
                           "WHERE " + refunds + " AND r.created_at >= ? AND r.created_at < ?",
            q);
        f.add_refunds(refunded->get<std::int64_t>("n"), refunded->get<std::int64_t>("amount"));

        std::vector<data::Value> t;
        const std::string tickets = span.summary ? summary_scope("d", ctx, t) : branch_scope("t", ctx, t);
        t.emplace_back(span.since);
        t.emplace_back(span.until);
        // Tickets are grouped by status alone, as neither form selects a payment method.
        for (const auto& r : s.query(
                 span.summary ? "SELECT d.status, SUM(d.tickets) AS n, SUM(d.total_minor) AS total, SUM(d.paid_minor) AS paid "
                                "FROM tickets_daily d WHERE " + tickets +
                                    " AND d.day >= ? AND d.day < ? GROUP BY d.status HAVING SUM(d.tickets) <> 0"
                              : "SELECT t.status, COUNT(*) AS n, SUM(t.estimated_cost_minor) AS total, SUM(t.advance_minor) AS paid "
                                "FROM repair_tickets t WHERE " + tickets +
                                    " AND t.created_at >= ? AND t.created_at < ? GROUP BY t.status",
                 t)) {
            const Minor total = r.get<std::int64_t>("total"), paid = r.get<std::int64_t>("paid");
            // Money paid on tickets is gathered under the fixed method "Repair" in the payment
            // breakdown.
            f.add("ticket", r.get<std::string>("status"), r.get<std::int64_t>("n"), total, paid, total - paid, "Repair");
        }
    }
    return f;
}

// The figures of the entries a customer or tax filter keeps, summed from
// the rows (one customer's entries are found by index).
Figures sum_rows(data::Session& s, const AuthContext& ctx, const std::string& since, const std::string& until,
                 const Filter& filter) {
    // Reads rows for the whole period without splitting it into spans. sum_taxed() also calls this
    // for its parts of days, so the tax filter must work here with and without a customer.
    Figures f;
    if (filter.wants("sale")) {
        std::vector<data::Value> p;
        std::string where = branch_scope("o", ctx, p) + " AND o.status <> 'Cancelled' AND o.placed_at >= ? AND o.placed_at < ?";
        p.emplace_back(since);
        p.emplace_back(until);
        where += order_customer(filter, ctx, p);
        if (filter.taxable) where += " AND o.tax_minor + o.included_tax_minor > 0";
        // Grouping by status and method lets f.add() take each group as it does in sum_up(). The
        // tax is summed as well, because callers of this method report it.
        for (const auto& r : s.query("SELECT o.status, o.payment_method, COUNT(*) AS n, SUM(o.total_minor) AS total, "
                                     "SUM(o.amount_paid_minor) AS paid, SUM(CASE WHEN o.status = 'Refunded' OR "
                                     "o.balance_due_minor < 0 THEN 0 ELSE o.balance_due_minor END) AS owed, "
                                     "SUM(o.tax_minor + o.included_tax_minor) AS tax FROM orders o WHERE " + where +
                                         " GROUP BY o.status, o.payment_method",
                                     p)) {
            f.add("sale", r.get<std::string>("status"), r.get<std::int64_t>("n"), r.get<std::int64_t>("total"),
                  r.get<std::int64_t>("paid"), r.get<std::int64_t>("owed"), r.get<std::string>("payment_method"));
            // Added apart from f.add(), which takes no tax and is shared with sum_up().
            add_to(f.taxes, r.get<std::int64_t>("tax"), "taxes");
        }
    }
    if (filter.wants("refund")) {
        std::vector<data::Value> p;
        std::string where = branch_scope("r", ctx, p) + " AND r.created_at >= ? AND r.created_at < ?";
        p.emplace_back(since);
        p.emplace_back(until);
        where += refund_customer(filter, ctx, p);
        const auto r = s.query_row("SELECT COUNT(*) AS n, COALESCE(SUM(r.amount_minor), 0) AS amount FROM order_refunds r WHERE " +
                                       where,
                                   p);
        // Refunds add nothing to the taxes. Under a tax filter this block is not reached, as
        // wants() refuses them.
        f.add_refunds(r->get<std::int64_t>("n"), r->get<std::int64_t>("amount"));
    }
    if (filter.wants("ticket")) {
        std::vector<data::Value> p;
        std::string where = branch_scope("t", ctx, p) + " AND t.created_at >= ? AND t.created_at < ?";
        p.emplace_back(since);
        p.emplace_back(until);
        where += ticket_filter(filter, p);
        for (const auto& r : s.query("SELECT t.status, COUNT(*) AS n, SUM(t.estimated_cost_minor) AS total, "
                                     "SUM(t.advance_minor) AS paid, SUM(t.tax_minor) AS tax FROM repair_tickets t WHERE " + where +
                                         " GROUP BY t.status",
                                     p)) {
            const Minor total = r.get<std::int64_t>("total"), paid = r.get<std::int64_t>("paid");
            f.add("ticket", r.get<std::string>("status"), r.get<std::int64_t>("n"), total, paid, total - paid, "Repair");
            add_to(f.taxes, r.get<std::int64_t>("tax"), "taxes");
        }
    }
    return f;
}

// The taxed entries' figures (a type narrows them, a customer does not
// come here): whole days from the per-day summaries, parts of days from the
// rows.
Figures sum_taxed(data::Session& s, const AuthContext& ctx, const std::string& since, const std::string& until,
                  const Filter& filter) {
    Figures f;
    for (const Span& span : spans_of(since, until)) {
        // A part of a day has no summary of its own, so its rows are summed with the same filter
        // and the totals are carried over.
        if (!span.summary) {
            const Figures part = sum_rows(s, ctx, span.since, span.until, filter);
            // Only these five sums are carried over. The refunded sum would be 0, as a tax filter
            // keeps no refunds, and the breakdown maps stay empty because the caller does not read
            // them.
            f.count += part.count;
            add_to(f.gross, part.gross, "grossRevenue");
            add_to(f.paid, part.paid, "totalPaid");
            add_to(f.outstanding, part.outstanding, "outstanding");
            add_to(f.taxes, part.taxes, "taxes");
            continue;
        }
        std::vector<data::Value> p;
        std::string where = summary_scope("d", ctx, p) + " AND d.day >= ? AND d.day < ?";
        p.emplace_back(span.since);
        p.emplace_back(span.until);
        // With no type given, the kinds in the summary are all added together. The value is pushed
        // after the day bounds, since its condition comes last in the text.
        if (!filter.type.empty()) {
            where += " AND d.kind = ?";
            p.emplace_back(filter.type);
        }
        for (const auto& r : s.query("SELECT d.kind, SUM(d.entries) AS n, SUM(d.total_minor) AS total, SUM(d.paid_minor) AS paid, "
                                     "SUM(d.owed_minor) AS owed, SUM(d.tax_minor) AS tax FROM taxed_daily d WHERE " + where +
                                         " GROUP BY d.kind",
                                     p)) {
            f.count += r.get<std::int64_t>("n");
            add_to(f.gross, r.get<std::int64_t>("total"), "grossRevenue");
            add_to(f.paid, r.get<std::int64_t>("paid"), "totalPaid");
            add_to(f.outstanding, r.get<std::int64_t>("owed"), "outstanding");
            add_to(f.taxes, r.get<std::int64_t>("tax"), "taxes");
        }
    }
    return f;
}

Json entry_json(const Entry& e) {
    // Ids are unique only within their own table, so the type is put in front: sale 12 and ticket
    // 12 become "sale-12" and "ticket-12".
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

// The figures shown with a filtered list. The taxes are not among them; sales_entries adds them
// where a customer or tax filter applies.
Json figures_json(const Figures& f) {
    return {{"totalEntries", f.count},
            {"grossRevenue", money::minor_json(f.gross)},
            {"netRevenue", money::minor_json(f.net())},
            {"collected", money::minor_json(f.paid)},
            {"outstanding", money::minor_json(f.outstanding)},
            {"refunded", money::minor_json(f.refunded)}};
}

// A page of entries: `limit` of them and the value that asks for the next
// page (null on the last).
Json page_json(const std::vector<Entry>& entries, std::size_t limit) {
    // Expects one entry more than the page holds. The extra one is not listed and only proves that
    // another page exists: with a limit of 100 and 101 entries loaded, 100 are written and "next"
    // names the hundredth, after which the next page starts.
    Json rows = Json::array();
    for (std::size_t i = 0; i < entries.size() && i < limit; ++i) rows.push_back(entry_json(entries[i]));
    return {{"entries", std::move(rows)},
            {"next", entries.size() > limit ? Json(cursor_text(entries[limit - 1])) : Json(nullptr)}};
}

// Shared entry check of the three handlers. business_of() runs first and its result is dropped;
// then the caller must pass pos_access() or gets a Forbidden. The returned reference points into
// the request, so it must not outlive it.
const AuthContext& pos_caller(const Request& request) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    if (!pos_access(ctx)) throw Forbidden("The sales report needs access to the point of sale or the invoices");
    return ctx;
}

}  // namespace

Response sales_report(Request& request, Services& services) {
    const AuthContext& ctx = pos_caller(request);
    const Window w = window_of(request);
    Json report = services.db.with_session([&](data::Session& s) {
        // One entry beyond the page is loaded so that page_json() can tell whether more follow.
        const auto entries = load(s, ctx, w.since, w.until, Filter{}, std::nullopt, kPage + 1);
        const Figures now = sum_up(s, ctx, w.since, w.until);
        // The earlier window ends where this one starts, and since the end is excluded, no entry
        // counts in both.
        const Figures before = sum_up(s, ctx, w.previous_since, w.since);

        // This list fixes the order of the breakdown, which the map alone would give as refund,
        // sale, ticket.
        static const std::pair<const char*, const char*> kTypes[] = {
            {"sale", "Sales Invoices"}, {"ticket", "Repair Tickets"}, {"refund", "Refunds"}};
        Json types = Json::array();
        for (const auto& [type, label] : kTypes) {
            const auto it = now.types.find(type);
            // A type without entries in the period is left out instead of shown with zeros.
            if (it == now.types.end()) continue;
            types.push_back({{"type", type}, {"label", label}, {"count", it->second.count},
                             {"amount", money::minor_json(it->second.amount)}});
        }
        Json methods = Json::array();
        for (const auto& [method, amount] : now.methods) methods.push_back({{"method", method}, {"amount", money::minor_json(amount)}});
        Json statuses = Json::array();
        for (const auto& [status, count] : now.statuses) statuses.push_back({{"status", status}, {"count", count}});
        Json page = page_json(entries, kPage);

        // The total count includes the refunds. The first page travels inside the report, and
        // "invoicesNext" is the value to send as "after" to sales/entries for the following page.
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
                    {"invoices", std::move(page["entries"])},
                    {"invoicesNext", page["next"]}};
    });
    Json body = Json::object();
    body["data"] = std::move(report);
    return Response::json(body);
}

Response sales_entries(Request& request, Services& services) {
    const AuthContext& ctx = pos_caller(request);
    const Window w = window_of(request);
    // Filter and cursor are both parsed before a session is opened, so malformed input is refused
    // without touching the database.
    const Filter filter = filter_of(request);
    const auto from = cursor_of(request);
    const auto limit = static_cast<std::size_t>(app::paging(request, static_cast<int>(kPage)).limit);
    return app::ok(services.db.with_session([&](data::Session& s) {
        // The page is narrowed by filter and cursor together, while the figures below ignore the
        // cursor and cover the whole filtered list.
        Json out = page_json(load(s, ctx, w.since, w.until, filter, from, limit + 1), limit);
        // The first page carries what the whole filtered list adds up to.
        if (!from) {
            // A customer filter has to read rows, even when combined with a tax filter. A tax
            // filter alone can use the daily summaries. With neither, sum_up() serves, and a type
            // is picked out of its result afterwards.
            if (filter.customer || filter.taxable) {
                const Figures f = filter.customer ? sum_rows(s, ctx, w.since, w.until, filter)
                                                  : sum_taxed(s, ctx, w.since, w.until, filter);
                out["figures"] = figures_json(f);
                out["figures"]["taxes"] = money::minor_json(f.taxes);
            } else {
                Figures f = sum_up(s, ctx, w.since, w.until);
                if (!filter.type.empty()) {
                    // A type without entries is created here with zeros, so the figures come out
                    // as 0 rather than failing.
                    const TypeFigures t = f.types[filter.type];
                    // Refunds go to their own sum and leave gross at 0: a refund list of 2500
                    // shows a net revenue of -2500. For sales and tickets net equals gross.
                    Figures only;
                    only.count = t.count;
                    (filter.type == "refund" ? only.refunded : only.gross) = t.amount;
                    only.paid = t.paid;
                    only.outstanding = t.owed;
                    f = only;
                }
                out["figures"] = figures_json(f);
            }
        }
        return out;
    }));
}

Response sales_customers(Request& request, Services& services) {
    const AuthContext& ctx = pos_caller(request);
    const Window w = window_of(request);
    // Only the tax setting is used, but the whole filter is parsed, so an invalid type or an
    // overlong customer is refused here too.
    const bool taxable = filter_of(request).taxable;
    return app::ok(services.db.with_session([&](data::Session& s) {
        // The set merges the names from the four sources and keeps them sorted, so a customer with
        // both sales and tickets appears once.
        std::set<std::string> names;
        const std::string tax = taxable ? " AND o.tax_minor + o.included_tax_minor > 0" : "";
        {
            // Each customer of the business with an entry, one index probe
            // each: LIMIT 1 OFFSET 0 keeps PostgreSQL from turning the probe
            // into a join that reads every business's customer orders.
            std::vector<data::Value> p{ctx.business_id};
            const std::string scope = branch_scope("o", ctx, p);
            p.emplace_back(w.since);
            p.emplace_back(w.until);
            for (const auto& r : s.query("SELECT cu.name FROM customers cu WHERE cu.business_id = ? AND EXISTS (SELECT 1 FROM "
                                         "orders o WHERE " + scope + " AND o.customer_id = cu.id AND o.status <> 'Cancelled' "
                                         "AND o.placed_at >= ? AND o.placed_at < ?" + tax + " LIMIT 1 OFFSET 0)",
                                         p))
                names.insert(r.get<std::string>(0));
        }
        {
            std::vector<data::Value> p;
            const std::string scope = branch_scope("o", ctx, p);
            p.emplace_back(w.since);
            p.emplace_back(w.until);
            // Orders without a customer have no row in customers, so the query above cannot find
            // them. One such order is enough to offer the walk-in name.
            if (s.query_row("SELECT 1 FROM orders o WHERE " + scope + " AND o.customer_id IS NULL AND o.status <> 'Cancelled' "
                            "AND o.placed_at >= ? AND o.placed_at < ?" + tax + " LIMIT 1",
                            p))
                names.insert(kWalkIn);
        }
        // Skipped under a tax filter for the same reason as in Filter::wants(). A refund can bring
        // in a customer whose sale lies outside the period.
        if (!taxable) {
            std::vector<data::Value> p;
            const std::string scope = branch_scope("r", ctx, p);
            p.emplace_back(w.since);
            p.emplace_back(w.until);
            for (const auto& r : s.query("SELECT DISTINCT COALESCE(c.name, 'Walk-in Customer') FROM order_refunds r "
                                         "JOIN orders o ON o.id = r.order_id LEFT JOIN customers c ON c.id = o.customer_id "
                                         "WHERE " + scope + " AND r.created_at >= ? AND r.created_at < ?",
                                         p))
                names.insert(r.get<std::string>(0));
        }
        {
            std::vector<data::Value> p;
            const std::string scope = branch_scope("t", ctx, p);
            p.emplace_back(w.since);
            p.emplace_back(w.until);
            // The names come from the tickets themselves, so a name without a customer record is
            // offered too, and ticket_filter() matches on the same column.
            for (const auto& r : s.query("SELECT DISTINCT t.customer_name FROM repair_tickets t WHERE " + scope +
                                             " AND t.created_at >= ? AND t.created_at < ?" + (taxable ? " AND t.tax_minor > 0" : ""),
                                         p))
                names.insert(r.get<std::string>(0));
        }
        // An empty name could not be used as a filter, because filter_of() treats an empty
        // customer as none.
        names.erase("");
        Json out = Json::array();
        for (const auto& n : names) out.push_back(n);
        return out;
    }));
}

}  // namespace talvora::finance::reports
