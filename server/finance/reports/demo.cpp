// Demo sales for the shop, so every report has something to show: about
// four months of sales through the checkout's own path (stock, invoice
// numbers, costs at sale), a few part-paid and refunded, some with added
// and some with contained taxes, backdated across the period. Runs after
// the catalogue and customer seeders; the shop's stock is put back to its
// seeded level afterwards, as if restocked.
#include <chrono>

#include "core/app/usd.hpp"
#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "finance/reports/handlers.hpp"
#include "sales/orders/orders.hpp"

namespace talvora::finance::reports {

namespace {

// Builds a repeatable pattern of sales for a "pos" business and then ages it. Products, customers
// and the currency rate are read first; the loop walks from 120 days back to today, records each
// sale through record_sale and rewrites its dates, and some sales are then changed to part-paid or
// refunded. The running number n picks method, customer, products, quantities and outcome, so
// nothing is random. The stock read at the start is written back at the end, which is why it must
// be loaded before the first sale.
void seed(data::Session& s, const demo::DemoBusiness& b) {
    if (b.kind != "pos") return;
    struct Item {
        std::int64_t id;
        std::string name;
        Minor price;
        bool taxed;
        std::int64_t stock;
    };
    std::vector<Item> items;
    for (const auto& r : s.query("SELECT id, name, price_minor, tax_id, stock_milli FROM products WHERE business_id = ? ORDER BY id",
                                 {b.business_id}))
        items.push_back({r.get<std::int64_t>("id"), r.get<std::string>("name"), r.get<std::int64_t>("price_minor"),
                         r.get_opt<std::int64_t>("tax_id").has_value(), r.get<std::int64_t>("stock_milli")});
    // Products are picked modulo items.size(), so an empty catalogue has to stop here.
    if (items.empty()) return;
    std::vector<std::int64_t> customers;
    for (const auto& r : s.query("SELECT id FROM customers WHERE business_id = ? ORDER BY id", {b.business_id}))
        customers.push_back(r.get<std::int64_t>("id"));
    const auto currency = s.query_row("SELECT currency FROM businesses WHERE id = ?", {b.business_id})->get_opt<std::string>(0);
    const auto micro = app::micro_rate(currency.value_or("USD"));
    // Without a known rate per_dollar stays empty, and the sales are recorded without one.
    const std::optional<double> per_dollar = micro ? std::optional<double>(static_cast<double>(*micro) / 1e6) : std::nullopt;

    const auto now = std::chrono::system_clock::now();
    static const char* kMethods[] = {"cash", "card", "cash", "bank_transfer"};
    int n = 0;
    for (int back = 120; back >= 0; --back) {
        // Gives one to three sales a day, 241 over the 121 days.
        const int per_day = 1 + (back * 7) % 3;
        for (int k = 0; k < per_day; ++k, ++n) {
            sales::orders::SaleInput sale;
            sale.method = kMethods[n % 4];
            sale.per_dollar = per_dollar;
            // Every third sale has no customer, which the product report shows as a walk-in.
            if (!customers.empty() && n % 3 != 0) sale.customer_id = customers[static_cast<std::size_t>(n) % customers.size()];
            for (int line = 0; line < 1 + n % 3; ++line) {
                // The steps of 3 and 5 spread the sales over the catalogue: with 8 products, sale
                // 2 takes indexes 6, 3 and 0.
                const Item& item = items[static_cast<std::size_t>(n * 3 + line * 5) % items.size()];
                sales::orders::SaleInputLine l;
                l.product_id = item.id;
                l.name = item.name;
                l.line.unit_price = item.price;
                // Quantities are in thousandths, so a line sells one or two whole units.
                l.line.quantity = 1000 * (1 + (n + line) % 2);
                if (item.taxed) {
                    l.line.tax_name = "Sales Tax";
                    l.line.tax_rate = 500;
                    l.line.tax_excluded = true;
                } else if (n % 4 == 0) {
                    l.line.tax_name = "VAT";
                    l.line.tax_rate = 1000;
                }
                sale.lines.push_back(std::move(l));
            }
            const std::int64_t id = sales::orders::record_sale(s, b.owner, sale);
            // The offset is at least two hours, so even today's sale lies in the past. For back 1,
            // k 1 and n 239 it is 29 hours 39 minutes.
            const std::string when =
                data::format_timestamp(now - std::chrono::days{back} - std::chrono::hours{2 + 3 * k} - std::chrono::minutes{n % 50});
            s.execute("UPDATE orders SET placed_at = ?, created_at = ?, updated_at = ? WHERE id = ?", {when, when, when, id});
            s.execute("UPDATE order_payments SET paid_at = ? WHERE order_id = ?", {when, id});
            // This test comes first, so sale 93, which matches both patterns, is part-paid and not
            // refunded.
            if (n % 11 == 5) {  // part-paid: half collected
                // The balance is the total less the rounded-down half, so an odd total still adds
                // up: 1001 gives 500 paid and 501 due.
                s.execute("UPDATE orders SET amount_paid_minor = total_minor / 2, balance_due_minor = total_minor - total_minor / 2, "
                          "collected_usd_minor = collected_usd_minor / 2, status = 'Partially Paid' WHERE id = ?",
                          {id});
                // Reads the amount the update above has just set, so it must run after it.
                s.execute("UPDATE order_payments SET amount_minor = (SELECT amount_paid_minor FROM orders WHERE id = ?) "
                          "WHERE order_id = ?",
                          {id, id});
            } else if (n % 17 == 8) {  // refunded a day later
                // Twenty hours after the day's offset is still in the past from back 1 on; for
                // back 0 it would be in the future, so the refund then takes the sale's own time.
                const std::string later = data::format_timestamp(now - std::chrono::days{back} + std::chrono::hours{20});
                const auto order = s.query_row("SELECT order_number, amount_paid_minor FROM orders WHERE id = ?", {id});
                s.execute("UPDATE orders SET status = 'Refunded', refunded_minor = amount_paid_minor, balance_due_minor = 0 "
                          "WHERE id = ?",
                          {id});
                s.insert("INSERT INTO order_refunds (order_id, business_id, branch_id, refund_number, amount_minor, "
                         "restore_stock, reason, created_at) VALUES (?, ?, ?, ?, ?, 0, 'Changed mind', ?)",
                         {id, b.business_id, b.main_branch_id, "REF-" + order->get<std::string>("order_number"),
                          order->get<std::int64_t>("amount_paid_minor"), back == 0 ? when : later});
            }
        }
    }
    for (const auto& item : items)
        s.execute("UPDATE products SET stock_milli = ? WHERE id = ?", {item.stock, item.id});
}

}  // namespace

void register_demo() {
    // The static's initialiser runs once per process, so repeated calls register the seeder a
    // single time.
    static const bool once = (demo::add_seeder(seed), true);
    (void)once;
}

}  // namespace talvora::finance::reports
