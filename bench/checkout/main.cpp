// Checkout benchmark: sales of 5-line carts (one taxed line, a charge, a
// customer) posted to talvora-server by 1, 8 and 64 concurrent clients on
// SQLite (and PostgreSQL when a URL is given), against a raw transaction
// that reads the same products and writes the same rows (counter, order,
// lines, stock, payment, customer figures, activity-log row) straight through
// the data layer with as many connections as clients, and on PostgreSQL
// against pgbench running the same statements prepared (the database's own
// floor). Each client count runs with one business, and 64 clients once more
// spread over 16 businesses. It prints checkouts per second, median and p99
// latency for each path, and the service's figures as ratios to the floors;
// the last line holds the ratios.
#include <algorithm>
#include <fstream>
#include <regex>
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
#include <filesystem>
#include <optional>

#include "bench_common.hpp"
#include "core/data/auth.hpp"
#include "core/data/database.hpp"
#include "core/data/migrate.hpp"
#include "core/data/timestamp.hpp"

using talvora::Json;
namespace data = talvora::data;
using Clock = std::chrono::steady_clock;

namespace {

// The defaults give four steps per backend: 1, 8 and 64 clients on one business, then 64 clients
// over 16. The seconds apply to each measured run, and a step has two or three of those besides
// its warm-ups, so the whole run takes several times this value.
struct Options {
    std::string server;
    std::string pg_url;
    std::vector<int> clients = {1, 8, 64};
    int businesses = 16;  // of the spread step at the largest client count
    double seconds = 3;
    std::string pgbench;  // found beside the PostgreSQL server when empty
};

// Everything a client needs to sell for one seeded business. The products stay in insertion order,
// because cart() picks them by index and the pgbench script counts up from the first id.
struct Shop {
    std::int64_t business = 0, branch = 0, user = 0, customer = 0;
    std::vector<std::int64_t> products;
    std::string token;
};

// The result of one timed run: completed checkouts per second, the middle and 99th percentile
// latency in milliseconds, and the number of samples behind them. It stays all zero when nothing
// was measured.
struct Figures {
    double rps = 0, p50_ms = 0, p99_ms = 0;
    long count = 0;
};

// Inserts one business with its branch, owner, customer, tax and 200 products inside the caller's
// transaction, and issues the owner's token there too, so shop and token become visible together.
Shop seed_shop(data::Session& s) {
    {
        Shop shop;
        shop.business = s.insert("INSERT INTO businesses (name, email) VALUES ('Bench Shop', 'bench@example.com')");
        shop.branch = s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, 'Main', 1)", {shop.business});
        shop.user = s.insert(
            "INSERT INTO users (business_id, name, email, role, is_active, is_verified) VALUES (?, 'Owner', ?, 'admin', 1, 1)",
            {shop.business, "owner-" + talvora::bench::random_suffix() + "@example.com"});
        shop.customer = s.insert("INSERT INTO customers (business_id, name) VALUES (?, 'Regular')", {shop.business});
        // The rate is in basis points: 1700 is 17 %, which is why raw_checkout divides by 10,000.
        const auto tax = s.insert("INSERT INTO taxes (business_id, name, percentage_bp) VALUES (?, 'VAT', 1700)", {shop.business});
        // Every fifth product is taxed. A cart takes five neighbours starting at a multiple of
        // five, so its first line is taxed and the other four are not; changing the 200, the 5 or
        // the cart size breaks that. The stock of 1,000,000,000 thousandths is a million units per
        // product, against 1 to 3 units taken by a sale. The product's own price is not what is
        // charged: both paths set 5.00 per unit.
        for (int i = 0; i < 200; ++i)
            shop.products.push_back(s.insert(
                "INSERT INTO products (business_id, branch_id, name, sku, price_minor, stock_milli, tax_id, is_tax_excluded) "
                "VALUES (?, ?, ?, ?, ?, 1000000000, ?, 1)",
                {shop.business, shop.branch, "Item " + std::to_string(i), "SKU-" + std::to_string(i),
                 std::int64_t{199 + i * 7}, i % 5 == 0 ? data::Value(tax) : data::Value(nullptr)}));
        shop.token = data::issue_token(s, shop.user).token;
        return shop;
    }
}

// Seeds all shops in one transaction, so a failure on the way leaves no half-filled set and the
// many inserts share one commit.
std::vector<Shop> seed(data::Database& db, int count) {
    return db.transaction([&](data::Session& s) {
        std::vector<Shop> shops;
        for (int i = 0; i < count; ++i) shops.push_back(seed_shop(s));
        return shops;
    });
}

// The cart of sale n: 5 products, quantities 1 to 3.
std::vector<std::pair<std::int64_t, int>> cart(const Shop& shop, long n) {
    std::vector<std::pair<std::int64_t, int>> lines;
    // Sale 7 takes products 35 to 39 with quantities 2, 3, 1, 2, 3. Sales 0 to 39 touch disjoint
    // products and sale 40 starts again at product 0, so sales less than 40 apart in one shop
    // never compete for the same stock row. The choice depends on n alone, so the service and the
    // raw path sell the same carts.
    for (int i = 0; i < 5; ++i) lines.emplace_back(shop.products[(n * 5 + i) % shop.products.size()], 1 + (n + i) % 3);
    return lines;
}

// Builds the request for the cart raw_checkout would write for the same n. The unit price of 5
// matches its 500 minor units, and the 5 percent charge matches its 500 basis points; change them
// together or the two paths stop doing the same work.
Json body_of(const Shop& shop, long n) {
    Json items = Json::array();
    for (auto [id, q] : cart(shop, n)) items.push_back({{"productId", std::to_string(id)}, {"quantity", q}, {"unitPrice", 5}});
    return {{"items", items},
            {"paymentMethod", "Cash"},
            {"customerId", std::to_string(shop.customer)},
            {"miscCharges", Json::array({{{"name", "Service"}, {"amount", 5}, {"type", "percentage"}}})}};
}

// Sorts the caller's vector in place, then reads the percentiles by index: of 200 samples, the
// median is element 100 and the p99 element 198. An empty vector returns zeros before any
// indexing.
Figures summarise(std::vector<double>& latencies_ms, double seconds) {
    Figures f;
    f.count = static_cast<long>(latencies_ms.size());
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
    // One counter serves all threads, so each call gets its own sale number whichever client makes
    // it. It starts at 0 in every drive, so a measured run sells the warm-up's carts again.
    std::atomic<long> next{0};
    std::atomic<bool> failed{false};
    // One vector per client, sized before the threads start: each thread appends only to its own,
    // so the samples need no lock.
    std::vector<std::vector<double>> per(clients);
    const auto stop = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            try {
                // The deadline is checked only between calls, so a checkout begun just before it
                // still runs to its end and is counted.
                while (Clock::now() < stop && !failed) {
                    const auto t0 = Clock::now();
                    one(c, next++);
                    per[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
            } catch (const std::exception& e) {
                std::cerr << "bench-checkout: " << e.what() << "\n";
                // An exception leaving a thread function would terminate the process, so it is
                // printed here and turned into a flag. The other clients see the flag after their
                // current call, and drive throws once all are joined.
                failed = true;
            }
        });
    for (auto& t : threads) t.join();
    if (failed) throw std::runtime_error("a checkout failed");
    // Measured after the join, so the rate is divided by the time really spent, including
    // checkouts that ran past the deadline, not by the requested seconds.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& v : per) all.insert(all.end(), v.begin(), v.end());
    return summarise(all, elapsed);
}

// The write callback of libcurl, which may deliver one answer in several pieces, hence the append.
// It must return the full byte count, since any other number makes libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// One keep-alive libcurl handle per client.
struct Client {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    // libcurl keeps a pointer to this member, so a Client must stay at one address for its whole
    // life; run_backend holds each one through a unique_ptr.
    std::string answer;
    Client(const std::string& url, const std::string& token) {
        // libcurl does not copy the header list, so it has to live as long as the handle uses it
        // and is freed only in the destructor. The URL string is copied and may go away after the
        // constructor.
        headers = curl_slist_append(headers, "Content-Type: application/json");
        headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        // Keeps libcurl from using signals for timeouts, which is needed when handles run in
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    }
    ~Client() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    // Sends one checkout and waits for the answer. A handle may serve only one thread at a time,
    // which holds because drive passes each thread its own client number.
    void post(const std::string& body) {
        answer.clear();
        // libcurl keeps only the pointer to the body, which is enough because the transfer
        // finishes before this method returns and the caller's string is still alive.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        if (CURLcode rc = curl_easy_perform(curl); rc != CURLE_OK) throw std::runtime_error(curl_easy_strerror(rc));
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // Anything but 201 Created ends the run through drive, with the answer's text in the
        // message, so refused sales never enter the figures as fast checkouts.
        if (status != 201) throw std::runtime_error("checkout answered " + std::to_string(status) + ": " + answer);
    }
};

// Takes the next invoice number in one statement: a business without a row gets 1, and a later
// call adds one to the stored number. On PostgreSQL the row stays locked until the transaction
// ends, so concurrent checkouts of one business queue here, while those of different businesses do
// not.
constexpr const char* kCounterNext =
    "INSERT INTO order_counters (business_id, last_number) VALUES (?, 1) ON CONFLICT (business_id) "
    "DO UPDATE SET last_number = order_counters.last_number + 1 RETURNING last_number";

// Copies the products' current cost into all lines of one order with a single statement, so it has
// to run after the lines are inserted.
constexpr const char* kItemCosts =
    "UPDATE order_items SET unit_cost_minor = (SELECT p.cost_minor FROM products p WHERE p.id = order_items.product_id "
    "AND p.business_id = order_items.business_id) WHERE order_id = ? AND business_id = ? AND product_id IS NOT NULL";

// The rows one checkout reads and writes, in one transaction, amounts worked
// out in place: what the service does minus HTTP, JSON and validation.
void raw_checkout(data::Session& s, const Shop& shop, long n) {
    s.transaction([&](data::Session& tx) {
        const auto lines = cart(shop, n);
        std::int64_t subtotal = 0, tax = 0;
        std::vector<std::int64_t> amounts;
        for (auto [id, q] : lines) {
            // The left join keeps untaxed products in the result with a null rate, which the check
            // below skips. The ids come from the seeded shop, so a row is found.
            auto row = tx.query_row(
                "SELECT p.name, p.min_selling_price_minor, t.percentage_bp FROM products p LEFT JOIN taxes t ON t.id = "
                "p.tax_id WHERE p.id = ? AND p.business_id = ?",
                {id, shop.business});
            amounts.push_back(500 * q);
            subtotal += 500 * q;
            // Integer arithmetic in minor units, rounded down per line. In sale 7 the taxed line
            // has quantity 2: 1000 * 1700 / 10,000 = 170.
            if (!row->is_null(2)) tax += 500 * q * row->get<std::int64_t>(2) / 10'000;
        }
        // The last term is the 5 percent charge on the untaxed subtotal. Sale 7 has 11 units: 5500
        // + 170 + 275 = 5945.
        const std::int64_t total = subtotal + tax + subtotal * 500 / 10'000;
        const std::string now = data::now_timestamp();
        // Stock in product order, then the counter, as the service does.
        auto by_product = lines;
        // Pairs sort by product id first. With one common order, two transactions that share
        // products wait for each other instead of deadlocking. The sort works on a copy, because
        // the amounts are matched to the original lines by index.
        std::sort(by_product.begin(), by_product.end());
        for (auto [id, q] : by_product)
            tx.execute("UPDATE products SET stock_milli = stock_milli - ?, updated_at = ? WHERE id = ? AND business_id = ?",
                       {std::int64_t{q * 1000}, now, id, shop.business});
        const auto seq = tx.query_row(kCounterNext, {shop.business})->get<std::int64_t>(0);
        // The charge is passed as what remains of the total after subtotal and tax, so the three
        // parts always add up. The sale is paid in full, with a balance of 0.
        const auto order = tx.insert(
            "INSERT INTO orders (business_id, branch_id, invoice_seq, order_number, customer_id, created_by, status, "
            "payment_method, subtotal_minor, tax_minor, charges_minor, total_minor, amount_paid_minor, balance_due_minor, "
            "taxes_json, misc_charges_json, placed_at, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, 'Completed', 'Cash', ?, ?, ?, ?, ?, 0, '[]', '[]', ?, ?, ?)",
            {shop.business, shop.branch, seq, "INV-" + std::to_string(seq), shop.customer, shop.user, subtotal, tax,
             total - subtotal - tax, total, total, now, now, now});
        for (std::size_t i = 0; i < lines.size(); ++i) {
            tx.execute(
                "INSERT INTO order_items (order_id, business_id, product_id, product_name, quantity_milli, "
                "unit_price_minor, line_total_minor, position) VALUES (?, ?, ?, 'Item', ?, 500, ?, ?)",
                {order, shop.business, lines[i].first, std::int64_t{lines[i].second * 1000}, amounts[i],
                 static_cast<std::int64_t>(i)});
        }
        tx.execute(kItemCosts, {order, shop.business});
        tx.execute(
            "INSERT INTO order_payments (order_id, business_id, branch_id, kind, method, amount_minor, received_by, "
            "paid_at) VALUES (?, ?, ?, 'sale', 'Cash', ?, ?, ?)",
            {order, shop.business, shop.branch, total, shop.user, now});
        // All sales of a shop update the same customer row, so this is a second point, after the
        // counter, where one business's checkouts meet.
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

// The raw checkout as a pgbench script: the same statements, the shop's
// numbers as variables (-D), one random 5-line cart per transaction.
std::string pgbench_script(const std::filesystem::path& dir) {
    const auto path = dir / "checkout.sql";
    std::ofstream f(path);
    f << "\\set n random(0, 1000000)\n";
    // The same formula as cart(), with ids worked out as an offset from the first: for n = 41, p0
    // is first + 5 and q0 is 3. This needs the shop's 200 product ids to be consecutive, so
    // nothing else may insert products while a shop is seeded.
    for (int i = 0; i < 5; ++i)
        f << "\\set p" << i << " :first + (:n * 5 + " << i << ") % 200\n\\set q" << i << " 1 + (:n + " << i << ") % 3\n";
    f << "BEGIN;\n";
    for (int i = 0; i < 5; ++i)
        f << "SELECT p.name, p.min_selling_price_minor, t.percentage_bp FROM products p LEFT JOIN taxes t ON t.id = "
             "p.tax_id WHERE p.id = :p" << i << " AND p.business_id = :business;\n";
    for (int i = 0; i < 5; ++i)
        f << "UPDATE products SET stock_milli = stock_milli - :q" << i << " * 1000, updated_at = 'now' WHERE id = :p" << i
          << " AND business_id = :business;\n";
    // \gset ends the query in place of a semicolon and stores the returned columns as the
    // variables seq and order_id, which the later statements use. The totals of the order, payment
    // and customer are constants here, not sums of the lines; the rows written are the same in
    // number and kind.
    f << "INSERT INTO order_counters (business_id, last_number) VALUES (:business, 1) ON CONFLICT (business_id) "
         "DO UPDATE SET last_number = order_counters.last_number + 1 RETURNING last_number AS seq \\gset\n"
         "INSERT INTO orders (business_id, branch_id, invoice_seq, order_number, customer_id, created_by, status, "
         "payment_method, subtotal_minor, tax_minor, charges_minor, total_minor, amount_paid_minor, balance_due_minor, "
         "taxes_json, misc_charges_json, placed_at, created_at, updated_at) VALUES (:business, :branch, :seq, "
         "'INV-' || CAST(:seq AS TEXT), :customer, :user, 'Completed', 'Cash', 3000, 0, 150, 3150, 3150, 0, '[]', '[]', 'now', 'now', "
         "'now') RETURNING id AS order_id \\gset\n";
    for (int i = 0; i < 5; ++i)
        f << "INSERT INTO order_items (order_id, business_id, product_id, product_name, quantity_milli, "
             "unit_price_minor, line_total_minor, position) VALUES (:order_id, :business, :p" << i << ", 'Item', :q" << i
          << " * 1000, 500, :q" << i << " * 500, " << i << ");\n";
    f << "UPDATE order_items SET unit_cost_minor = (SELECT p.cost_minor FROM products p WHERE p.id = "
         "order_items.product_id AND p.business_id = order_items.business_id) WHERE order_id = :order_id AND "
         "business_id = :business AND product_id IS NOT NULL;\n";
    f << "INSERT INTO order_payments (order_id, business_id, branch_id, kind, method, amount_minor, received_by, "
         "paid_at) VALUES (:order_id, :business, :branch, 'sale', 'Cash', 3150, :user, 'now');\n"
         "UPDATE customers SET total_orders = total_orders + 1, total_spent_minor = total_spent_minor + 3150, "
         "last_visit = 'now', updated_at = 'now' WHERE id = :customer AND business_id = :business;\n"
         "INSERT INTO activity_log (business_id, user_id, action, entity_type, entity_id, changes, description) "
         "VALUES (:business, :user, 'CREATE', 'order', :order_id, '{}', 'Sale');\n"
         "END;\n";
    // The stream is closed as the function returns, so the file is complete before pgbench opens
    // it.
    return path.string();
}

// pgbench with prepared statements on one shop (its checkouts per second,
// median and p99 latency from the per-transaction log).
Figures run_pgbench(const Options& o, const std::string& location, const std::filesystem::path& dir, const Shop& shop,
                    int clients) {
    // The options skip the vacuum of pgbench's own tables, which do not exist here, use prepared
    // statements, run at most 8 threads for all clients and write a log per transaction. The
    // duration must be a whole number of seconds, so 0.5 becomes 1 and 3.7 becomes 3.
    const std::string script = pgbench_script(dir);
    const auto log_prefix = (dir / "pgbench_log").string();
    std::string command = o.pgbench + " -n -M prepared -c " + std::to_string(clients) + " -j " +
                          std::to_string(std::min(clients, 8)) + " -T " +
                          std::to_string(std::max(1, static_cast<int>(o.seconds))) + " -l --log-prefix '" + log_prefix +
                          "' -f '" + script + "'";
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::int64_t>>{
             {"business", shop.business}, {"branch", shop.branch}, {"user", shop.user},
             {"customer", shop.customer}, {"first", shop.products.front()}})
        command += " -D " + k + "=" + std::to_string(v);
    // Error output is merged in, so that the exception below can show why pgbench gave no figures.
    command += " '" + location + "' 2>&1";
    const std::string out = talvora::bench::run_command(command);
    Figures f;
    std::smatch m;
    if (std::regex_search(out, m, std::regex("tps = ([0-9.]+)"))) f.rps = std::stod(m[1]);
    std::vector<double> ms;
    // pgbench writes one log per thread, named from the prefix, so all matching files are merged.
    // Each is removed after reading, so a later run in the same directory would not count it
    // again.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("pgbench_log", 0) != 0) continue;
        std::ifstream log(entry.path());
        // client_id transaction_no time_us script_no time_epoch time_us
        for (long client, tx, us; log >> client >> tx >> us;) {
            // The third field is the latency in microseconds, so 2500 becomes 2.5 ms; the rest of
            // the line is skipped.
            ms.push_back(us / 1000.0);
            log.ignore(1 << 20, '\n');
        }
        std::filesystem::remove(entry.path());
    }
    f.count = static_cast<long>(ms.size());
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        f.p50_ms = ms[ms.size() / 2];
        f.p99_ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
    // The rate comes from pgbench's summary and the percentiles from its logs. A rate still at 0
    // means the summary had no tps line, and the ratio in run_backend would divide by it.
    if (f.rps == 0) throw std::runtime_error("pgbench gave no figures:\n" + out);
    return f;
}

void run_backend(const Options& o, const std::string& name, std::vector<std::string>& table,
                 std::vector<std::pair<std::string, double>>& ratios) {
    struct Step {
        int clients, businesses;
    };
    std::vector<Step> steps;
    for (int c : o.clients) steps.push_back({c, 1});
    // The spread step repeats the largest client count, so the two differ only in the number of
    // businesses. With 1 business it would be the same step again, and it is left out.
    if (o.businesses > 1 && !o.clients.empty())
        steps.push_back({*std::max_element(o.clients.begin(), o.clients.end()), o.businesses});
    for (const auto [clients, businesses] : steps) {
        // A fresh database per step, so every step starts from the same tables.
        talvora::bench::ScratchDatabase scratch(name, o.pg_url);
        const auto max_clients = static_cast<std::size_t>(clients);
        // The pool holds as many connections as there are clients, so no raw checkout has to wait
        // for another's session.
        auto db = data::Database::open(scratch.location(), max_clients);
        data::migrate(*db);
        const std::vector<Shop> shops = seed(*db, businesses);
        // Client c sells for shop c % businesses.
        auto shop_of = [&](int c) -> const Shop& { return shops[static_cast<std::size_t>(c) % shops.size()]; };

        Figures service;
        {
            // The server starts after migration and seeding, so the tables and tokens it needs are
            // there, and it is stopped before the raw run so that the two do not compete for the
            // machine or the database.
            talvora::bench::ServerProcess server(o.server, scratch.dir(), scratch.location());
            const std::string url = server.base() + "/api/v1/admin/pos/checkout";
            std::vector<std::unique_ptr<Client>> conns;
            for (int c = 0; c < clients; ++c) conns.push_back(std::make_unique<Client>(url, shop_of(c).token));
            // The warm-up's figures are dropped: it opens the connections and fills caches, so
            // that the measured run does not pay for them.
            drive(clients, 0.3, [&](int c, long n) { conns[c]->post(body_of(shop_of(c), n).dump()); });  // warm-up
            service = drive(clients, o.seconds, [&](int c, long n) { conns[c]->post(body_of(shop_of(c), n).dump()); });
            server.stop();
        }
        auto raw_one = [&](int c, long n) { db->with_session([&](data::Session& s) { raw_checkout(s, shop_of(c), n); }); };
        // The raw path runs on the database the service has just written to, and pgbench after
        // both; swapping them changes the table sizes each one meets.
        drive(clients, 0.3, raw_one);
        const Figures raw = drive(clients, o.seconds, raw_one);
        // pgbench on one shop: the floor of the one-business steps.
        std::optional<Figures> bench;
        // The script knows a single business and its customer, so the spread step has no pgbench
        // figure, and neither has SQLite.
        if (scratch.postgres() && businesses == 1) bench = run_pgbench(o, scratch.location(), scratch.dir(), shops[0], clients);

        std::vector<std::pair<const char*, Figures>> rows = {{"service", service}, {"raw", raw}};
        if (bench) rows.emplace_back("pgbench", *bench);
        for (const auto& [label, f] : rows) {
            char line[256];
            // The last column is each path's rate over the service's: with 400 checkouts per
            // second for the service and 1000 raw, it shows 1.00 and 2.50. The ratios below go the
            // other way, 0.40 here, so there a higher number is better for the service.
            std::snprintf(line, sizeof line, "%-9s %7d %10d %-8s %10.1f %9.3f %9.3f %8ld %8.2f", name.c_str(), clients,
                          businesses, label, f.rps, f.p50_ms, f.p99_ms, f.count, f.rps / service.rps);
            table.push_back(line);
        }
        // The business count joins the key only in the spread step, ending in c64 or c64 b16, so
        // the two steps at the same client count keep separate names.
        const std::string key = name + " c" + std::to_string(clients) + (businesses > 1 ? " b" + std::to_string(businesses) : "");
        ratios.emplace_back(key + " rps x raw", service.rps / raw.rps);
        ratios.emplace_back(key + " p99 ms", service.p99_ms);
        if (bench) ratios.emplace_back(key + " rps x pgbench", service.rps / bench->rps);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Checkouts through talvora-server against a raw transaction of the same rows"};
    cli.add_option("--server", o.server, "talvora-server binary")->required()->check(CLI::ExistingFile);
    cli.add_option("--pg-url", o.pg_url, "PostgreSQL URL (also run on PostgreSQL)")->envname("TALVORA_TEST_PG_URL");
    cli.add_option("--clients", o.clients, "concurrent clients, one step each");
    cli.add_option("--businesses", o.businesses, "businesses of the spread step (1: none)");
    cli.add_option("--pgbench", o.pgbench, "pgbench binary (PostgreSQL floor)");
    cli.add_option("--seconds", o.seconds, "seconds per measurement")->check(CLI::PositiveNumber);
    CLI11_PARSE(cli, argc, argv);
    // Has to run before drive starts its threads, as libcurl's global setup is not thread-safe in
    // every build.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (o.pgbench.empty() && !o.pg_url.empty()) {
        // Takes the highest installed version: sort -V compares numbers, so 16 comes after 9. When
        // none is found the output is empty, and the plain name is left for the shell to look up
        // in PATH.
        o.pgbench = talvora::bench::run_command("ls -d /usr/lib/postgresql/*/bin/pgbench 2>/dev/null | sort -V | tail -n 1 || true");
        while (!o.pgbench.empty() && o.pgbench.back() == '\n') o.pgbench.pop_back();
        if (o.pgbench.empty()) o.pgbench = "pgbench";
    }

    const std::vector<std::string> backends = talvora::bench::backends_for(o.pg_url);
    std::vector<std::string> table;
    std::vector<std::pair<std::string, double>> ratios;
    // A failure in one backend ends the whole run with status 1 before the table is printed, so
    // figures already gathered from an earlier backend are not shown.
    try {
        for (const auto& b : backends) run_backend(o, b, table, ratios);
    } catch (const std::exception& e) {
        std::cerr << "bench-checkout: " << e.what() << "\n";
        return 1;
    }
    std::printf("5-line carts, %.1f s per run; raw = the same rows in one transaction through the data layer\n", o.seconds);
    std::printf("%-9s %7s %10s %-8s %10s %9s %9s %8s %8s\n", "backend", "clients", "businesses", "path", "checkouts/s",
                "p50 ms", "p99 ms", "count", "x service");
    for (const auto& line : table) std::printf("%s\n", line.c_str());
    talvora::bench::print_ratios("ratios service/raw:", ratios);
    curl_global_cleanup();
    return 0;
}
