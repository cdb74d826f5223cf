// Checkout benchmark: sales of 5-line carts (one taxed line, a charge, a
// customer) posted to talvora-server by 1, 8 and 64 concurrent clients on
// SQLite (and PostgreSQL when a URL is given), against a raw transaction
// that reads the same products and writes the same rows (counter, order,
// lines, stock, payment, customer figures, activity-log row) straight through
// the data layer with as many connections as clients. It prints checkouts per
// second, median and p99 latency for both, and the service's figures as
// ratios to the raw ones; the last line holds the ratios.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <curl/curl.h>

#include "bench_common.hpp"
#include "core/data/auth.hpp"
#include "core/data/database.hpp"
#include "core/data/migrate.hpp"
#include "core/data/timestamp.hpp"

using talvora::Json;
namespace data = talvora::data;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string server;
    std::string pg_url;
    std::vector<int> clients = {1, 8, 64};
    double seconds = 3;
};

// Ids of the seeded rows, shared read-only by the client threads. The position in `products` has a
// meaning: seed() gives a tax to the indexes divisible by 5, and cart() counts on it.
struct Shop {
    std::int64_t business = 0, branch = 0, user = 0, customer = 0;
    std::vector<std::int64_t> products;
    std::string token;
};

// The result of one timed run. It stays all zero if no sale was finished.
struct Figures {
    double rps = 0, p50_ms = 0, p99_ms = 0;
    long count = 0;
};

// Creates one business with a branch, an owner, a customer, a 17 % tax (1700 basis points) and 200
// products, in one transaction. The token is issued in the same transaction, for the owner just
// inserted.
Shop seed(data::Database& db) {
    return db.transaction([](data::Session& s) {
        Shop shop;
        shop.business = s.insert("INSERT INTO businesses (name, email) VALUES ('Bench Shop', 'bench@example.com')");
        shop.branch = s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, 'Main', 1)", {shop.business});
        shop.user = s.insert(
            "INSERT INTO users (business_id, name, email, role, is_active, is_verified) VALUES (?, 'Owner', ?, 'admin', 1, 1)",
            {shop.business, "owner-" + talvora::bench::random_suffix() + "@example.com"});
        shop.customer = s.insert("INSERT INTO customers (business_id, name) VALUES (?, 'Regular')", {shop.business});
        const auto tax = s.insert("INSERT INTO taxes (business_id, name, percentage_bp) VALUES (?, 'VAT', 1700)", {shop.business});
        // Each product starts with 1,000,000 units (stock is in thousandths), so a run is not
        // stopped by stock running out. Products 0, 5, 10 and so on are taxed and the others get a
        // null tax.
        for (int i = 0; i < 200; ++i)
            shop.products.push_back(s.insert(
                "INSERT INTO products (business_id, branch_id, name, sku, price_minor, stock_milli, tax_id, is_tax_excluded) "
                "VALUES (?, ?, ?, ?, ?, 1000000000, ?, 1)",
                {shop.business, shop.branch, "Item " + std::to_string(i), "SKU-" + std::to_string(i),
                 std::int64_t{199 + i * 7}, i % 5 == 0 ? data::Value(tax) : data::Value(nullptr)}));
        shop.token = data::issue_token(s, shop.user).token;
        return shop;
    });
}

// The cart of sale n: 5 products, quantities 1 to 3.
std::vector<std::pair<std::int64_t, int>> cart(const Shop& shop, long n) {
    std::vector<std::pair<std::int64_t, int>> lines;
    // Sale 0 takes products 0 to 4 in quantities 1, 2, 3, 1, 2; sale 1 takes products 5 to 9 in
    // quantities 2, 3, 1, 2, 3. Each block of five starts at a multiple of 5, so a cart holds
    // exactly one taxed product. Sale 40 is back at product 0.
    for (int i = 0; i < 5; ++i) lines.emplace_back(shop.products[(n * 5 + i) % shop.products.size()], 1 + (n + i) % 3);
    return lines;
}

// Turns the same cart that raw_checkout uses into the request body, so both sides sell equal
// lines. The unit price 5 and the charge of 5 percent correspond to the 500 minor units and 500
// basis points there.
Json body_of(const Shop& shop, long n) {
    Json items = Json::array();
    for (auto [id, q] : cart(shop, n)) items.push_back({{"productId", std::to_string(id)}, {"quantity", q}, {"unitPrice", 5}});
    return {{"items", items},
            {"paymentMethod", "Cash"},
            {"customerId", std::to_string(shop.customer)},
            {"miscCharges", Json::array({{{"name", "Service"}, {"amount", 5}, {"type", "percentage"}}})}};
}

// Sorts the caller's vector in place and picks percentiles by index: of 200 latencies, p50 is
// index 100 and p99 index 198. The rate uses the seconds passed in, not the sum of the latencies.
Figures summarise(std::vector<double>& latencies_ms, double seconds) {
    Figures f;
    f.count = static_cast<long>(latencies_ms.size());
    // Returns early on an empty vector, since the indexes below need at least one element.
    if (latencies_ms.empty()) return f;
    std::sort(latencies_ms.begin(), latencies_ms.end());
    f.rps = f.count / seconds;
    f.p50_ms = latencies_ms[latencies_ms.size() / 2];
    f.p99_ms = latencies_ms[std::min(latencies_ms.size() - 1, latencies_ms.size() * 99 / 100)];
    return f;
}

// Runs `one(worker, n)` from `clients` threads until `seconds` pass.
template <class F>
Figures drive(int clients, double seconds, F&& one) {
    // One counter for all threads, so no two sales of a run get the same n. It starts at 0 again
    // in the next call.
    std::atomic<long> next{0};
    std::atomic<bool> failed{false};
    // One vector per thread, created before the threads start, so latencies are stored without a
    // lock.
    std::vector<std::vector<double>> per(clients);
    const auto stop = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    // `c` is captured by value because the loop changes it while the threads are running.
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            // An exception leaving a thread function would end the program. It is caught here, the
            // flag makes the other threads stop after their current sale, and drive() throws again
            // on the caller's thread once they are joined.
            try {
                // The time is checked only before a sale. One begun just before `stop` is still
                // finished and counted.
                while (Clock::now() < stop && !failed) {
                    const auto t0 = Clock::now();
                    one(c, next++);
                    per[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
            } catch (const std::exception& e) {
                std::cerr << "bench-checkout: " << e.what() << "\n";
                failed = true;
            }
        });
    for (auto& t : threads) t.join();
    if (failed) throw std::runtime_error("a checkout failed");
    // Measured after the joins, because the last sales run past `seconds`; dividing by the nominal
    // time would give too high a rate.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& v : per) all.insert(all.end(), v.begin(), v.end());
    return summarise(all, elapsed);
}

// libcurl's write callback. An answer may arrive in several pieces, hence the append. Returning
// any other number than size * n would make libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// One keep-alive libcurl handle per client.
struct Client {
    // Reusing one handle is what keeps the connection open between posts. A handle must not be
    // used by two threads at once, so each client thread has its own.
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    std::string answer;
    Client(const std::string& url, const std::string& token) {
        // curl_slist_append copies the text, so the temporary authorization string may go away
        // after the call.
        headers = curl_slist_append(headers, "Content-Type: application/json");
        headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // libcurl keeps only a pointer to this list, so it is freed in the destructor and not
        // here.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        // Stores the address of a member, so a Client must stay where it was built. run_backend
        // therefore holds them through unique_ptr.
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        // Keeps libcurl from using signals for timeouts, which does not work with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    }
    ~Client() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    // Sends one sale and throws on a transport error or on any status but 201, which makes drive()
    // fail the whole run.
    void post(const std::string& body) {
        answer.clear();
        // libcurl does not copy the body. It must live until curl_easy_perform returns, which the
        // caller's string does.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        if (CURLcode rc = curl_easy_perform(curl); rc != CURLE_OK) throw std::runtime_error(curl_easy_strerror(rc));
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 201) throw std::runtime_error("checkout answered " + std::to_string(status) + ": " + answer);
    }
};

// The rows one checkout reads and writes, in one transaction, amounts worked
// out in place: what the service does minus HTTP, JSON and validation.
void raw_checkout(data::Session& s, const Shop& shop, long n) {
    s.transaction([&](data::Session& tx) {
        const auto lines = cart(shop, n);
        std::int64_t subtotal = 0, tax = 0;
        std::vector<std::int64_t> amounts;
        // Each product is read on its own. The left join keeps untaxed products in the result,
        // with null as the percentage.
        for (auto [id, q] : lines) {
            auto row = tx.query_row(
                "SELECT p.name, p.min_selling_price_minor, t.percentage_bp FROM products p LEFT JOIN taxes t ON t.id = "
                "p.tax_id WHERE p.id = ? AND p.business_id = ?",
                {id, shop.business});
            amounts.push_back(500 * q);
            subtotal += 500 * q;
            // Integer division drops fractions of a minor unit: one taxed item gives 500 * 1700 /
            // 10,000 = 85.
            if (!row->is_null(2)) tax += 500 * q * row->get<std::int64_t>(2) / 10'000;
        }
        // The last term is the 5 percent charge. Sale 0 has 9 items: subtotal 4500, tax 85 and
        // charge 225, so the total is 4810.
        const std::int64_t total = subtotal + tax + subtotal * 500 / 10'000;
        // Makes sure that the counter row exists, so the update below has something to count up.
        // The first number given out is 1, and for an existing row the insert does nothing.
        tx.execute("INSERT INTO order_counters (business_id, last_number) VALUES (?, 0) ON CONFLICT (business_id) DO NOTHING",
                   {shop.business});
        tx.execute("UPDATE order_counters SET last_number = last_number + 1 WHERE business_id = ?", {shop.business});
        // Read in the same transaction, so it sees this sale's own increment.
        const auto seq = tx.query_row("SELECT last_number FROM order_counters WHERE business_id = ?", {shop.business})
                             ->get<std::int64_t>(0);
        // One timestamp for the whole sale, so its order, stock, payment and customer rows agree.
        const std::string now = data::now_timestamp();
        // The charge is stored as total - subtotal - tax, which is 225 for sale 0. The sale is
        // paid in full: amount paid equals the total and the balance is 0.
        const auto order = tx.insert(
            "INSERT INTO orders (business_id, branch_id, invoice_seq, order_number, customer_id, created_by, status, "
            "payment_method, subtotal_minor, tax_minor, charges_minor, total_minor, amount_paid_minor, balance_due_minor, "
            "taxes_json, misc_charges_json, placed_at, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, 'Completed', 'Cash', ?, ?, ?, ?, ?, 0, '[]', '[]', ?, ?, ?)",
            {shop.business, shop.branch, seq, "INV-" + std::to_string(seq), shop.customer, shop.user, subtotal, tax,
             total - subtotal - tax, total, total, now, now, now});
        // amounts[i] belongs to lines[i], as both were filled in the same order. Quantities are
        // stored in thousandths, so 3 items become 3000 and lower the stock by as much.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            tx.execute(
                "INSERT INTO order_items (order_id, business_id, product_id, product_name, quantity_milli, "
                "unit_price_minor, line_total_minor, position) VALUES (?, ?, ?, 'Item', ?, 500, ?, ?)",
                {order, shop.business, lines[i].first, std::int64_t{lines[i].second * 1000}, amounts[i],
                 static_cast<std::int64_t>(i)});
            tx.execute("UPDATE products SET stock_milli = stock_milli - ?, updated_at = ? WHERE id = ? AND business_id = ?",
                       {std::int64_t{lines[i].second * 1000}, now, lines[i].first, shop.business});
        }
        tx.execute(
            "INSERT INTO order_payments (order_id, business_id, branch_id, kind, method, amount_minor, received_by, "
            "paid_at) VALUES (?, ?, ?, 'sale', 'Cash', ?, ?, ?)",
            {order, shop.business, shop.branch, total, shop.user, now});
        tx.execute(
            "UPDATE customers SET total_orders = total_orders + 1, total_spent_minor = total_spent_minor + ?, "
            "last_visit = ?, updated_at = ? WHERE id = ? AND business_id = ?",
            {total, now, now, shop.customer, shop.business});
        tx.execute(
            "INSERT INTO activity_log (business_id, user_id, action, entity_type, entity_id, changes, description) "
            "VALUES (?, ?, 'CREATE', 'order', ?, '{}', 'Sale')",
            {shop.business, shop.user, order});
    });
}

void run_backend(const Options& o, const std::string& name, std::vector<std::string>& table,
                 std::vector<std::pair<std::string, double>>& ratios) {
    for (int clients : o.clients) {
        // A fresh database per step, so every step starts from the same tables.
        talvora::bench::ScratchDatabase scratch(name, o.pg_url);
        // The connection limit equals the number of client threads, so a raw sale need not wait
        // for another thread's connection.
        const auto max_clients = static_cast<std::size_t>(clients);
        auto db = data::Database::open(scratch.location(), max_clients);
        data::migrate(*db);
        const Shop shop = seed(*db);

        Figures service;
        {
            talvora::bench::ServerProcess server(o.server, scratch.dir(), scratch.location());
            const std::string url = server.base() + "/api/v1/admin/pos/checkout";
            // Declared after the server and thus destroyed before it. Thread c uses conns[c]
            // alone.
            std::vector<std::unique_ptr<Client>> conns;
            for (int c = 0; c < clients; ++c) conns.push_back(std::make_unique<Client>(url, shop.token));
            drive(clients, 0.3, [&](int c, long n) { conns[c]->post(body_of(shop, n).dump()); });  // warm-up
            service = drive(clients, o.seconds, [&](int c, long n) { conns[c]->post(body_of(shop, n).dump()); });
            server.stop();
        }
        // A short warm-up for the raw side too, with its figures discarded. It works on the
        // database that the service run has already filled with orders.
        drive(clients, 0.3, [&](int, long n) { db->with_session([&](data::Session& s) { raw_checkout(s, shop, n); }); });
        const Figures raw =
            drive(clients, o.seconds, [&](int, long n) { db->with_session([&](data::Session& s) { raw_checkout(s, shop, n); }); });

        // The pair holds a reference, so the figures are not copied.
        for (const auto& [label, f] : {std::pair<const char*, const Figures&>{"service", service}, {"raw", raw}}) {
            char line[256];
            std::snprintf(line, sizeof line, "%-9s %7d %-8s %10.1f %9.3f %9.3f %8ld", name.c_str(), clients, label, f.rps,
                          f.p50_ms, f.p99_ms, f.count);
            table.push_back(line);
        }
        const std::string key = name + " c" + std::to_string(clients);
        // Service divided by raw: an rps ratio of 0.5 means half the checkouts per second, and a
        // p50 ratio of 2 means twice the latency.
        ratios.emplace_back(key + " rps", service.rps / raw.rps);
        ratios.emplace_back(key + " p50", service.p50_ms / raw.p50_ms);
        ratios.emplace_back(key + " p99", service.p99_ms / raw.p99_ms);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Checkouts through talvora-server against a raw transaction of the same rows"};
    cli.add_option("--server", o.server, "talvora-server binary")->required()->check(CLI::ExistingFile);
    cli.add_option("--pg-url", o.pg_url, "PostgreSQL URL (also run on PostgreSQL)")->envname("TALVORA_TEST_PG_URL");
    // Takes several values. Each becomes a step with its own database, in the order given.
    cli.add_option("--clients", o.clients, "concurrent clients, one step each");
    cli.add_option("--seconds", o.seconds, "seconds per measurement")->check(CLI::PositiveNumber);
    CLI11_PARSE(cli, argc, argv);
    // Called while there is only one thread, before any handle is created, because global
    // initialisation is not thread-safe in every libcurl build.
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const std::vector<std::string> backends = talvora::bench::backends_for(o.pg_url);
    std::vector<std::string> table;
    std::vector<std::pair<std::string, double>> ratios;
    try {
        for (const auto& b : backends) run_backend(o, b, table, ratios);
    } catch (const std::exception& e) {
        std::cerr << "bench-checkout: " << e.what() << "\n";
        return 1;
    }
    std::printf("5-line carts, %.1f s per run; raw = the same rows in one transaction through the data layer\n", o.seconds);
    std::printf("%-9s %7s %-8s %10s %9s %9s %8s\n", "backend", "clients", "path", "checkouts/s", "p50 ms", "p99 ms", "count");
    for (const auto& line : table) std::printf("%s\n", line.c_str());
    // Comes after the table so that the ratios are the last line.
    talvora::bench::print_ratios("ratios service/raw:", ratios);
    curl_global_cleanup();
    return 0;
}
