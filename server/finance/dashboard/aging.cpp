// Receivables ageing: every project sale line not fully received, every
// pending project entry and every client invoice not fully paid, with what is still owed in the
// business currency, its age in whole days since the income (invoice) date
// and its bucket. Rows are oldest first; the bucket sums come from the rows.
#include <algorithm>

#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "finance/dashboard/handlers.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::dashboard {

using projects::add_usd;

namespace {

// Three queries in one database session fill a single list of Owed items: sale lines, pending
// project entries and client invoices, each with its amount in its own currency. After the session
// ends, the list is sorted by date and each item is converted, aged and put in a bucket. One pass
// builds the output row, the bucket sum and the grand total from the same outstanding figure, so
// the three agree to the minor unit. The id prefix (income-, entry-, invoice-) keeps ids from the
// three tables apart.
struct Owed {
    std::string id, project, title, date, currency;
    Minor amount = 0, received = 0;
};

}  // namespace

Response ar_aging(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string home;
    // The session only collects plain values. Conversion waits until it has returned, because a
    // Converter may look up rates and that must not happen inside a transaction.
    std::vector<Owed> owed = services.db.with_session([&](data::Session& s) {
        home = business_currency(s, business);
        std::vector<Owed> out;
        // A sale line's received amount as its module stores it: the amount
        // entered when not zero, nothing while pending, else the whole line.
        for (const auto& r : s.query("SELECT i.id, i.title, i.income_date, i.amount_minor, i.received_minor, i.status, i.currency, "
                                     "p.name AS project FROM project_incomes i JOIN projects p ON p.id = i.project_id "
                                     "WHERE i.business_id = ? AND p.business_id = ? ORDER BY i.income_date, i.id",
                                     {business, business})) {
            const Minor amount = r.get<std::int64_t>("amount_minor");
            Minor received = r.get_opt<std::int64_t>("received_minor").value_or(0);
            const std::string status = r.get<std::string>("status");
            // A line of 18,000 with no received amount and a status other than these two becomes
            // received 18,000 and is skipped below. The same line while Pending stays at 0
            // received and is owed whole.
            if (received == 0 && status != "Pending" && status != "Partially Received") received = amount;
            // Equality and overpayment both end here, as do lines with a zero amount, so an
            // outstanding figure taken from a sale line is positive before conversion.
            if (received >= amount) continue;
            out.push_back({"income-" + std::to_string(r.get<std::int64_t>("id")), r.get<std::string>("project"),
                           r.get<std::string>("title"), r.get<std::string>("income_date").substr(0, 10),
                           r.get<std::string>("currency"), amount, received});
        }
        // A project's other income entries are owed whole while pending.
        for (const auto& r : s.query("SELECT e.id, e.title, e.entry_date, e.amount_minor, e.currency, p.name AS project "
                                     "FROM project_category_entries e JOIN projects p ON p.id = e.project_id "
                                     "WHERE e.business_id = ? AND p.business_id = ? AND e.status = 'Pending' AND e.amount_minor > 0",
                                     {business, business}))
            out.push_back({"entry-" + std::to_string(r.get<std::int64_t>("id")), r.get<std::string>("project"),
                           r.get<std::string>("title"), r.get<std::string>("entry_date").substr(0, 10),
                           r.get<std::string>("currency"), r.get<std::int64_t>("amount_minor"), 0});
        // What is paid against the total alone decides whether an invoice is listed. Its status is
        // not read, so a Draft with money unpaid is aged like the others.
        for (const auto& r : s.query("SELECT i.id, i.invoice_number, i.created_at, i.total_minor, i.amount_paid_minor, i.currency, "
                                     "c.name AS client FROM client_invoices i JOIN project_clients c ON c.id = i.project_client_id "
                                     "WHERE i.business_id = ? AND i.amount_paid_minor < i.total_minor "
                                     "ORDER BY i.created_at, i.id",
                                     {business}))
            out.push_back({"invoice-" + std::to_string(r.get<std::int64_t>("id")), r.get<std::string>("client"),
                           "Invoice #" + std::to_string(r.get<std::int64_t>("invoice_number")),
                           r.get<std::string>("created_at").substr(0, 10), r.get<std::string>("currency"),
                           r.get<std::int64_t>("total_minor"), r.get<std::int64_t>("amount_paid_minor")});
        return out;
    });

    // The dates were cut to ten characters (YYYY-MM-DD), so comparing them as text gives calendar
    // order. The sort is stable: on the same day sale lines stay ahead of entries, and entries
    // ahead of invoices.
    std::stable_sort(owed.begin(), owed.end(), [](const Owed& a, const Owed& b) { return a.date < b.date; });
    Converter convert(home);
    const std::string now = today();
    struct Sum {
        Minor amount = 0;
        std::int64_t count = 0;
    };
    // Index i here belongs to kAgingBuckets[i]; both loops below rely on the two arrays having the
    // same length and order.
    Sum sums[std::size(kAgingBuckets)];
    Minor total = 0;
    Json rows = Json::array();
    for (const auto& o : owed) {
        const Minor amount = convert.to_home(o.amount, o.currency);
        const Minor received = convert.to_home(o.received, o.currency);
        // Both sides are converted first and then subtracted, so in each row amount less
        // receivedAmount equals outstanding exactly. With 26,000 billed and 10,000 received in the
        // home currency, 16,000 remains.
        const Minor outstanding = add_usd(amount, -received);
        // An income date still ahead gives a negative count; raising it to 0 puts the row in the
        // first bucket and shows daysOld as 0.
        const std::int64_t days = std::max<std::int64_t>(0, days_between(o.date, now));
        const char* bucket = aging_bucket(days);
        // This compares pointers, not text. It works because aging_bucket returns an element of
        // this same array; a bucket name from elsewhere would match nothing and its money would be
        // missing from the sums.
        for (std::size_t i = 0; i < std::size(kAgingBuckets); ++i)
            if (kAgingBuckets[i] == bucket) {
                sums[i].amount = add_usd(sums[i].amount, outstanding);
                ++sums[i].count;
            }
        total = add_usd(total, outstanding);
        rows.push_back({{"id", o.id},
                        {"projectName", o.project},
                        {"title", o.title},
                        {"incomeDate", o.date},
                        {"daysOld", days},
                        {"bucket", bucket},
                        {"amount", money::minor_json(amount)},
                        {"receivedAmount", money::minor_json(received)},
                        {"outstanding", money::minor_json(outstanding)},
                        {"currency", home}});
    }
    Json buckets = Json::array();
    // Buckets without rows are sent too, with amount 0 and count 0, so the reply has the full set
    // in fixed order.
    for (std::size_t i = 0; i < std::size(kAgingBuckets); ++i)
        buckets.push_back({{"bucket", kAgingBuckets[i]}, {"amount", money::minor_json(sums[i].amount)}, {"count", sums[i].count}});
    return app::ok(Json{{"rows", rows}, {"buckets", buckets}, {"totalOutstanding", money::minor_json(total)}, {"currency", home}});
}

}  // namespace talvora::finance::dashboard
