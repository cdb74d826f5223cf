// Gaming tickets over HTTP: a sale stamps its number, start and validity
// from the service's clock; a ticket past its time reads as ended with no
// client action; filters; a repeated sale is refused; rates and the
// template validate their fields; another business sees nothing.
#include <chrono>
#include <set>
#include <thread>

#include "api_fixture.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::test {
namespace {

// Drives rates, sales and the template through HTTP, and goes to the database directly where a
// test must set up or inspect what the API does not offer. Each test creates its own business and
// owner, makes rates through the shared helper, then sells tickets against the returned rate ids.
// Several checks depend on earlier steps in the same test: ticket numbers count up from GT-0001,
// and the expected lists and counters assume exactly the sales made before them.
class GamingTickets : public ApiTest {
protected:
    // Takes the price in major units and returns the new id as the string the API sends. It uses
    // EXPECT because ASSERT macros cannot be used in a function that returns a value.
    std::string rate(const std::string& owner, const std::string& label, int minutes, double price, const Json& currency = nullptr) {
        Json body{{"label", label}, {"durationMinutes", minutes}, {"price", price}, {"isActive", true}};
        if (!currency.is_null()) body["currency"] = currency;
        auto r = call("POST", "/admin/gaming-ticket-rates", owner, body);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"]["id"];
    }
};

TEST_F(GamingTickets, ASaleIsNumberedAndTimedByTheServiceAndEndsByItself) {
    const Tenant shop = create_business(db(), "Arcade Tickets");
    const std::string owner = user(shop.business_id);
    // Neither the "1 Hour" rate nor its sale names a currency, so the sale falls back to this one.
    db().execute("UPDATE businesses SET currency = 'PKR' WHERE id = ?", {shop.business_id});
    const auto customer = db().insert("INSERT INTO customers (business_id, name) VALUES (?, 'Zara Iqbal')", {shop.business_id});
    const std::string hour = rate(owner, "1 Hour", 60, 10);
    const std::string quick = rate(owner, "Quick", 1, 2, "USD");

    const auto before = std::chrono::system_clock::now();
    auto sold = call("POST", "/admin/gaming-tickets", owner,
                     {{"customerId", std::to_string(customer)}, {"ticketName", "Birthday Party"}, {"numberOfUsers", 4},
                      {"rateId", hour}, {"amount", 10}, {"currency", nullptr},
                      // Figures the client has no say in.
                      {"amountInUSD", 999},
                      {"durationMinutes", 999}, {"expiresAt", "2099-01-01T00:00:00.000Z"}});
    ASSERT_EQ(sold.status, 201) << sold.body;
    const Json t = sold.json()["data"];
    EXPECT_EQ(t["ticketNumber"], "GT-0001");
    EXPECT_EQ(t["customer"]["name"], "Zara Iqbal");
    EXPECT_EQ(t["durationMinutes"], 60);
    EXPECT_EQ(t["status"], "Active");
    // 10 PKR comes to 0.04 USD; the 999 posted by the client must leave no trace.
    EXPECT_DOUBLE_EQ(t["amountInUSD"].get<double>(), 0.04);
    const auto start = *data::parse_timestamp(t["startTime"].get<std::string>());
    // The second of slack allows for timestamp text being coarser than the system clock, which
    // could place the start just before the captured time.
    EXPECT_GE(start, before - std::chrono::seconds(1));
    EXPECT_EQ(*data::parse_timestamp(t["expiresAt"].get<std::string>()) - start, std::chrono::minutes(60));

    // Leaves out customer, user count and currency to pin the defaults: no customer, one user, and
    // the currency of the rate.
    auto walk_in = call("POST", "/admin/gaming-tickets", owner, {{"ticketName", "Walk-in"}, {"rateId", quick}, {"amount", 2}});
    ASSERT_EQ(walk_in.status, 201) << walk_in.body;
    EXPECT_EQ(walk_in.json()["data"]["ticketNumber"], "GT-0002");
    EXPECT_TRUE(walk_in.json()["data"]["customer"].is_null());
    EXPECT_EQ(walk_in.json()["data"]["numberOfUsers"], 1);
    EXPECT_EQ(walk_in.json()["data"]["currency"], "USD");
    EXPECT_DOUBLE_EQ(walk_in.json()["data"]["amountInUSD"].get<double>(), 2);

    // The short ticket's time runs out: the next read shows it ended and stamps it.
    db().execute("UPDATE gaming_tickets SET expires_at = ? WHERE ticket_number = 'GT-0002'",
                 {data::format_timestamp(std::chrono::system_clock::now() - std::chrono::seconds(1))});
    auto list = call("GET", "/admin/gaming-tickets", owner).json()["data"];
    ASSERT_EQ(list.size(), 2u);
    // The newest sale comes first.
    EXPECT_EQ(list[0]["ticketNumber"], "GT-0002");
    EXPECT_EQ(list[0]["status"], "Ended");
    EXPECT_EQ(list[1]["status"], "Active");
    // Reads the column itself, so a status worked out only for the reply would fail here.
    EXPECT_EQ(db().query_row("SELECT status FROM gaming_tickets WHERE ticket_number = 'GT-0002'")->get<std::string>(0), "Ended");

    // Search ignores case and covers customer names and ticket numbers. "%25" decodes to a percent
    // sign, which must be matched literally: as a LIKE wildcard it would return both tickets.
    struct Filter {
        std::string query;
        std::vector<std::string> numbers;
    } filters[] = {
        {"?status=Ended", {"GT-0002"}},
        {"?status=Active", {"GT-0001"}},
        {"?search=zara", {"GT-0001"}},
        {"?search=gt-0002", {"GT-0002"}},
        {"?search=%25", {}},
        {"?dateFrom=2000-01-01&dateTo=2000-01-31", {}},
    };
    for (const auto& f : filters) {
        auto r = call("GET", "/admin/gaming-tickets" + f.query, owner);
        ASSERT_EQ(r.status, 200) << f.query << r.body;
        std::vector<std::string> got;
        const Json rows = r.json()["data"];
        for (const auto& row : rows) got.push_back(row["ticketNumber"]);
        EXPECT_EQ(got, f.numbers) << f.query;
    }
    EXPECT_EQ(call("GET", "/admin/gaming-tickets?dateFrom=yesterday", owner).status, 400);
    EXPECT_EQ(call("GET", "/admin/gaming-tickets?status=Paused", owner).status, 400);

    const Tenant other = create_business(db(), "Other Arcade");
    const std::string stranger = user(other.business_id);
    EXPECT_TRUE(call("GET", "/admin/gaming-tickets", stranger).json()["data"].empty());
    // A foreign rate id inside a body counts as a bad field and gives 400, whereas the same id in
    // the path gives 404 below.
    auto foreign = call("POST", "/admin/gaming-tickets", stranger, {{"ticketName", "X"}, {"rateId", hour}, {"amount", 1}});
    EXPECT_EQ(foreign.status, 400);
    EXPECT_EQ(call("DELETE", "/admin/gaming-ticket-rates/" + hour, stranger).status, 404);
    // The body is valid on purpose: update_rate checks fields before it looks up the row, so a bad
    // body would give 400 and hide the ownership check.
    EXPECT_EQ(call("PATCH", "/admin/gaming-ticket-rates/" + hour, stranger, {{"label", "X"}, {"durationMinutes", 5}, {"price", 1}}).status, 404);
    EXPECT_TRUE(call("GET", "/admin/gaming-ticket-rates", stranger).json()["data"].empty());
    // Index 1 follows from sorting by duration: "Quick" at 1 minute precedes "1 Hour" at 60. The
    // unchanged label also shows that the stranger's calls had no effect.
    EXPECT_EQ(call("GET", "/admin/gaming-ticket-rates", owner).json()["data"][1]["label"], "1 Hour");
}

TEST_F(GamingTickets, ARepeatedSaleIsRefusedAndNumbersStayGapless) {
    const Tenant shop = create_business(db(), "Busy Tickets");
    const std::string owner = user(shop.business_id);
    const std::string hour = rate(owner, "1 Hour", 60, 10);
    // All four requests carry the same idempotency key, which marks them as one sale sent
    // repeatedly.
    Headers headers = {"Content-Type: application/json", bearer(owner), "Idempotency-Key: sale-1"};
    const std::string body = Json{{"ticketName", "Party"}, {"rateId", hour}, {"amount", 10}}.dump();
    // Sized up front so that each thread writes only its own slot and no lock is needed.
    std::vector<long> statuses(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { statuses[i] = request("POST", server().url("/api/v1/admin/gaming-tickets"), body, headers).status; });
    for (auto& th : threads) th.join();
    // Any of the threads may win, so the statuses are sorted before comparing.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<long>{201, 409, 409, 409}));
    // Counts across all businesses, so it relies on no other test's tickets being in the database.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM gaming_tickets")->get<std::int64_t>(0), 1);

    std::set<std::string> numbers;
    threads.clear();
    std::vector<std::string> got(10);
    for (int i = 0; i < 10; ++i)
        threads.emplace_back([&, i] {
            auto r = call("POST", "/admin/gaming-tickets", owner, {{"ticketName", "T"}, {"rateId", hour}, {"amount", 10}});
            // A failed sale leaves its slot empty. One blank would still give ten distinct
            // entries, but it would sort first and fail the GT-0002 check.
            if (r.status == 201) got[i] = r.json()["data"]["ticketNumber"];
        });
    for (auto& th : threads) th.join();
    numbers.insert(got.begin(), got.end());
    EXPECT_EQ(numbers.size(), 10u);
    // Zero padding makes text order match number order here. Ten distinct numbers from 2 to 11
    // leave no gap, and the three refused repeats used none up.
    EXPECT_EQ(*numbers.begin(), "GT-0002");
    EXPECT_EQ(*numbers.rbegin(), "GT-0011");

    // Each body has a single fault, and the reply must mention the field at fault.
    struct Bad {
        Json body;
        std::string field;
    } bad[] = {
        {{{"rateId", hour}, {"amount", 10}}, "ticketName"},
        {{{"ticketName", "T"}, {"amount", 10}}, "rateId"},
        {{{"ticketName", "T"}, {"rateId", hour}}, "amount"},
        {{{"ticketName", "T"}, {"rateId", hour}, {"amount", -5}}, "amount"},
        {{{"ticketName", "T"}, {"rateId", hour}, {"amount", 5}, {"numberOfUsers", 0}}, "numberOfUsers"},
        {{{"ticketName", "T"}, {"rateId", hour}, {"amount", 5}, {"currency", "usd"}}, "currency"},
        {{{"ticketName", "T"}, {"rateId", hour}, {"amount", 5}, {"customerId", "999999"}}, "customerId"},
    };
    for (const auto& b : bad) {
        auto r = call("POST", "/admin/gaming-tickets", owner, b.body);
        EXPECT_EQ(r.status, 400) << b.body.dump();
        EXPECT_NE(r.body.find(b.field), std::string::npos) << r.body;
    }
    // One keyed sale plus ten parallel ones make 11, so the seven rejected bodies did not advance
    // the counter.
    EXPECT_EQ(db().query_row("SELECT last_number FROM gaming_ticket_counters")->get<std::int64_t>(0), 11);
}

TEST_F(GamingTickets, RatesAndTemplateKeepOnlyValidFields) {
    const Tenant shop = create_business(db(), "Template Tickets");
    const std::string owner = user(shop.business_id);
    const std::string id = rate(owner, "2 Hours", 120, 18, "EUR");
    // The price is sent as text here, which is accepted like a number. Currency is left out, so
    // the EUR set at creation is cleared.
    auto edited = call("PATCH", "/admin/gaming-ticket-rates/" + id, owner,
                       {{"label", "2 Hours"}, {"durationMinutes", 120}, {"price", "150.00"}, {"isActive", false}});
    ASSERT_EQ(edited.status, 200) << edited.body;
    EXPECT_DOUBLE_EQ(edited.json()["data"]["price"].get<double>(), 150);
    EXPECT_TRUE(edited.json()["data"]["currency"].is_null());
    // The edit above switched the rate off, and an inactive rate cannot be sold.
    auto inactive = call("POST", "/admin/gaming-tickets", owner, {{"ticketName", "T"}, {"rateId", id}, {"amount", 1}});
    EXPECT_EQ(inactive.status, 400);
    // One fault per body: a duration below the minimum of 1, an empty label, and a four-letter
    // currency.
    for (const Json& body : {Json{{"label", "X"}, {"durationMinutes", 0}, {"price", 1}},
                             Json{{"label", ""}, {"durationMinutes", 10}, {"price", 1}},
                             Json{{"label", "X"}, {"durationMinutes", 10}, {"price", 1}, {"currency", "EURO"}}})
        EXPECT_EQ(call("POST", "/admin/gaming-ticket-rates", owner, body).status, 400) << body.dump();

    // Nothing has been saved yet, so this reads the defaults, including the footer text from
    // kTicket.
    auto fresh = call("GET", "/admin/gaming-ticket-template", owner).json()["data"]["config"];
    EXPECT_EQ(fresh["style"], "classic");
    EXPECT_EQ(fresh["footerText"], "Please keep this ticket until your session ends.");
    auto saved = call("PUT", "/admin/gaming-ticket-template", owner,
                      {{"style", "modern"}, {"primaryColor", "#16a34a"}, {"fontSize", "large"}, {"showBusinessPhone", true},
                       {"footerText", "Thanks!"}, {"script", "<b>"}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    auto back = call("GET", "/admin/gaming-ticket-template", owner).json()["data"]["config"];
    EXPECT_EQ(back["style"], "modern");
    EXPECT_EQ(back["primaryColor"], "#16a34a");
    EXPECT_TRUE(back["showBusinessPhone"].get<bool>());
    // An unknown key does not fail the save; it is dropped and never comes back.
    EXPECT_FALSE(back.contains("script"));
    // "#12345g" has the right length but ends in a character that is not a hex digit.
    for (const Json& body : {Json{{"style", "fancy"}}, Json{{"primaryColor", "red"}}, Json{{"primaryColor", "#12345g"}}}) {
        EXPECT_EQ(call("PUT", "/admin/gaming-ticket-template", owner, body).status, 400) << body.dump();
    }
    // The refused saves must leave the earlier template in place.
    EXPECT_EQ(call("GET", "/admin/gaming-ticket-template", owner).json()["data"]["config"]["style"], "modern");
    // This user belongs to the same business but holds only another permission, so the answer is
    // 403 rather than an empty list.
    const std::string clerk = user(shop.business_id, "staff", R"(["pos_sales"])");
    EXPECT_EQ(call("GET", "/admin/gaming-tickets", clerk).status, 403);
}

}  // namespace
}  // namespace talvora::test
