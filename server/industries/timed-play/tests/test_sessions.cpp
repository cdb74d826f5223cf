// Play sessions over HTTP: the shared table of session bills (the
// interface's tests check the same table on their side), the loser-pays
// payments, stock leaving once at payment, the arcade checkout through the
// POS path, refusals that change nothing, and two counters acting on one
// session or one place at the same moment.
#include <cmath>
#include <fstream>
#include <map>
#include <thread>

#include "fixture.hpp"

namespace talvora::test {
namespace {

// Drives whole sessions through the API, from start and items through the moved start time to
// close and checkout, then checks both the answers and the database rows. One test replays a JSON
// table of bills, one follows stock and the invoice, one collects refusals, and one sends the same
// request from several threads. Amounts are compared as whole hundredths so that decimal JSON
// numbers never meet in a floating point comparison. The tests share helpers but no data: gtest
// builds a new fixture object for each.
std::int64_t cents(const Json& v) { return std::llround(v.get<double>() * 100); }
// Rounds to the nearest thousandth, as cents does to the hundredth. A plain cast would cut down:
// 0.29 * 100 comes out just under 29 in binary and would become 28.
std::int64_t milli(const Json& v) { return std::llround(v.get<double>() * 1000); }

// Each case gives a name, desk, billing (null for none), rate, seconds, items and expected bill;
// snooker cases also name a winner.
Json bill_cases() {
    std::ifstream in(TALVORA_SESSION_BILLS);
    return Json::parse(in)["cases"];
}

class Sessions : public TimedPlayApi {
protected:
    // Tax ids by name and percentage, so that items with the same tax in the table point at one
    // tax row. The key does not include the business, so a test should use it with a single club.
    std::map<std::string, std::int64_t> taxes_;

    std::int64_t tax_for(const Club& c, const Json& t) {
        const std::string key = t["name"].get<std::string>() + "/" + t["percentage"].dump();
        // Percent becomes hundredths of a percent here: 7.5 * 100 is stored as 750.
        if (!taxes_.count(key)) taxes_[key] = tax(c, t["name"], std::llround(t["percentage"].get<double>() * 100));
        return taxes_[key];
    }
    // Adds a case's item as the desk's view does.
    void add(const Club& c, const std::string& desk, const std::string& session, const Json& item) {
        // Quantity and price are sent for both kinds of item, but for a catalogue item the service
        // charges the product's own price, which is why the product below is created with the same
        // one.
        Json body{{"quantity", item["quantity"]}, {"unitPrice", item["price"]}};
        if (item.contains("custom")) {
            body["productName"] = item["custom"];
        } else {
            // Guards both reads of the tax below: the exclusion flag is only looked up when the
            // item has a tax, because reading a missing key of a const Json is not allowed.
            const bool taxed = item.contains("tax");
            // A new product is made for every catalogue item, even when two items look alike, and
            // the counter keeps their names and skus apart.
            const auto id = product(c, "Item " + std::to_string(++products_), cents(item["price"]),
                                    taxed ? tax_for(c, item["tax"]) : 0, taxed && item["tax"]["excluded"].get<bool>());
            body["productId"] = std::to_string(id);
            body["productName"] = "Item";
        }
        if (item.contains("side")) body["playerSide"] = item["side"];
        auto r = call("POST", "/admin/" + desk + "/sessions/" + session + "/items", c.owner, body);
        // A failure here returns from this helper only; the calling test carries on and will then
        // fail on its totals.
        ASSERT_EQ(r.status, 201) << r.body;
    }
    // A customer of 0 sends no player1Id, and an empty type id sends no sessionTypeId, so the
    // smallest start names just the station.
    Json start_arcade(const Club& c, const std::string& station, const std::string& type_id, std::int64_t customer = 0) {
        Json body{{"tableId", station}};
        if (!type_id.empty()) body["sessionTypeId"] = type_id;
        if (customer) body["player1Id"] = std::to_string(customer);
        auto r = call("POST", "/admin/arcade/sessions/start", c.owner, body);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"];
    }
    int products_ = 0;
};

TEST_F(Sessions, BillsOfTheSharedTableAreWhatTheServiceStampsAndCollects) {
    const Club c = club("Cue and Console");
    int n = 0;
    for (const Json& k : bill_cases()) {
        SCOPED_TRACE(k["name"].get<std::string>());
        const std::string desk = k["desk"];
        // Each case plays at a place of its own, so a case that fails halfway and leaves its
        // session open cannot block the next one.
        const std::string place_id = place(c, desk, "Place " + std::to_string(++n));
        // A null billing becomes an empty id, which the start helpers leave out of the request.
        const std::string type_id = k["billing"].is_null() ? "" : type(c, desk, k["billing"], k["rate"].get<double>());
        const Json started = desk == "snooker" ? start_snooker(c, place_id, type_id) : start_arcade(c, place_id, type_id);
        const std::string id = started["id"];
        for (const Json& item : k["items"]) add(c, desk, id, item);
        // Done after the items and right before the close, so the time those requests took is not
        // added to the played time.
        played(id, k["seconds"]);
        // Only snooker needs a winner, because it decides who pays the fee; the arcade closes with
        // an empty object.
        const Json close_body = desk == "snooker" ? Json{{"winner", k["winner"]}} : Json::object();
        auto r = call("POST", "/admin/" + desk + "/sessions/" + id + "/close", c.owner, close_body);
        ASSERT_EQ(r.status, 200) << r.body;
        const Json s = r.json()["data"];
        const Json& e = k["expected"];
        // Minutes are compared in thousandths: 61 seconds are 1.01666... minutes, which the bill
        // rounds to 1017.
        EXPECT_EQ(milli(s["durationMinutes"]), milli(e["durationMinutes"]));
        EXPECT_EQ(cents(s["totalAmount"]), cents(e["totalAmount"]));
        // Fatal, because the loop below indexes both lists by the expected size.
        ASSERT_EQ(s["items"].size(), e["items"].size());
        for (std::size_t i = 0; i < e["items"].size(); ++i) {
            EXPECT_EQ(cents(s["items"][i]["totalPrice"]), cents(e["items"][i]["totalPrice"])) << "item " << i;
            // The tax of a line is checked only where the table states one.
            if (e["items"][i].contains("taxAmount"))
                EXPECT_EQ(cents(s["items"][i]["taxAmount"]), cents(e["items"][i]["taxAmount"])) << "item " << i;
        }
        if (desk == "snooker") {
            EXPECT_EQ(cents(s["sessionFee"]), cents(e["sessionFee"]));
            // Each player pays their share; a zero share is settled at the close.
            for (const char* side : {"player1", "player2"}) {
                const std::int64_t share = cents(e["shares"][side]);
                EXPECT_EQ(s[std::string(side) + "Paid"].get<bool>(), share == 0) << side;
                // The close has already marked a zero share as paid, and a checkout for it would
                // be refused with 409.
                if (share == 0) continue;
                auto pay = call("POST", "/admin/snooker/sessions/" + id + "/checkout/" + side, c.owner, {{"paymentMethod", "Cash"}});
                ASSERT_EQ(pay.status, 200) << pay.body;
                EXPECT_EQ(cents(pay.json()["data"]["amountPaid"]), share) << side;
            }
            EXPECT_EQ(call("GET", "/admin/snooker/sessions/" + id, c.owner).json()["data"]["status"], "Paid");
            // The payment rows must add up to the bill. COALESCE covers a bill of zero, where
            // there are no rows and SUM alone would give NULL.
            EXPECT_EQ(number("SELECT COALESCE(SUM(amount_minor), 0) FROM play_session_payments WHERE session_id = ?",
                             {std::stoll(id)}),
                      cents(e["totalAmount"]));
        } else {
            EXPECT_EQ(cents(s["sessionCharge"]), cents(e["sessionCharge"]));
            EXPECT_EQ(cents(s["itemsTotal"]), cents(e["itemsTotal"]));
            EXPECT_EQ(cents(s["taxAmount"]), cents(e["taxAmount"]));
            // The arcade is paid in one checkout that creates an order, hence 201, where a snooker
            // share answers 200.
            auto pay = call("POST", "/admin/arcade/sessions/" + id + "/checkout", c.owner, {{"paymentMethod", "Card"}});
            ASSERT_EQ(pay.status, 201) << pay.body;
            EXPECT_EQ(cents(pay.json()["data"]["totalAmount"]), cents(e["totalAmount"]));
        }
    }
}

// Follows one product through both desks. Its stock starts at 50'000 thousandths, drops to 47'000
// after the snooker game and to 45'000 after the arcade sale, and must not move at any step
// between.
TEST_F(Sessions, ProductsLeaveStockOnceWhenTheSessionIsPaid) {
    const Club c = club("Stock Club");
    const auto cola = product(c, "Cola", 150'00);
    const std::string table = place(c, "snooker");
    const std::string game = type(c, "snooker", "per_game", 500);
    const std::string id = start_snooker(c, table, game)["id"];
    // Three colas in all, two for player1 and one for player2. The unitPrice of 1 is deliberately
    // not the catalogue's 150.00, so the total shows which price was used.
    for (const auto& [side, qty] : {std::pair{"player1", 2}, std::pair{"player2", 1}})
        ASSERT_EQ(call("POST", "/admin/snooker/sessions/" + id + "/items", c.owner,
                       {{"productId", std::to_string(cola)}, {"quantity", qty}, {"playerSide", side}, {"unitPrice", 1}})
                      .status,
                  201);
    auto closed = call("POST", "/admin/snooker/sessions/" + id + "/close", c.owner, {{"winner", "player1"}});
    ASSERT_EQ(closed.status, 200) << closed.body;
    // Catalogue items carry the catalogue's price, not the one sent.
    EXPECT_EQ(cents(closed.json()["data"]["totalAmount"]), 500'00 + 450'00);
    // Closing fixes the bill but takes nothing from stock.
    EXPECT_EQ(stock(cola), 50'000);
    // The winner pays first and owes only two colas, 300.00. The fee and one cola, 650.00, stay
    // open with player2.
    ASSERT_EQ(call("POST", "/admin/snooker/sessions/" + id + "/checkout/player1", c.owner, {{"paymentMethod", "Card"}}).status, 200);
    EXPECT_EQ(stock(cola), 50'000) << "the game is not paid until both players have paid";
    ASSERT_EQ(call("POST", "/admin/snooker/sessions/" + id + "/checkout/player2", c.owner, {{"paymentMethod", "JazzCash"}}).status, 200);
    // The second payment completes the game and takes all three colas at once: 50'000 - 3 * 1000.
    EXPECT_EQ(stock(cola), 47'000);
    EXPECT_EQ(call("GET", "/admin/snooker/tables", c.owner).json()["data"][0]["status"], "Available");

    // The arcade pays through the POS checkout: one invoice, stock once, a replay answers the same order.
    const std::string station = place(c, "arcade", "PS5 Station 1");
    const std::string hour = type(c, "arcade", "per_hour", 400);
    const std::string sid = start_arcade(c, station, hour, c.alice)["id"];
    ASSERT_EQ(call("POST", "/admin/arcade/sessions/" + sid + "/items", c.owner, {{"productId", std::to_string(cola)}, {"quantity", 2}}).status, 201);
    // A custom item with no product id, so it is billed but has no stock to reduce. No quantity is
    // sent, and the total below counts it once.
    ASSERT_EQ(call("POST", "/admin/arcade/sessions/" + sid + "/items", c.owner, {{"productName", "Headset hire"}, {"unitPrice", 20}}).status, 201);
    // Half an hour at 400 an hour gives the charge of 200.00 expected below.
    played(sid, 1800);
    ASSERT_EQ(call("POST", "/admin/arcade/sessions/" + sid + "/close", c.owner, Json::object()).status, 200);
    EXPECT_EQ(stock(cola), 47'000);
    const std::int64_t orders_before = number("SELECT COUNT(*) FROM orders");
    // The headers are written out to carry an Idempotency-Key. Both checkouts below must send the
    // same key, or the second would not be a replay.
    Headers key = {"Content-Type: application/json", bearer(c.owner), "Idempotency-Key: arcade-" + sid};
    auto first = request("POST", server().url("/api/v1/admin/arcade/sessions/" + sid + "/checkout"),
                         Json{{"paymentMethod", "Cash"}}.dump(), key);
    ASSERT_EQ(first.status, 201) << first.body;
    const Json order = first.json()["data"];
    EXPECT_EQ(order["orderNumber"], "INV-00001");
    // Half an hour of play, two colas at 150.00 and the headset hire: 520.00.
    EXPECT_EQ(cents(order["totalAmount"]), 200'00 + 300'00 + 20'00);
    EXPECT_EQ(order["customer"]["name"], "Alice Moss");
    // The played time is an order line too, placed before the two items.
    ASSERT_EQ(order["lines"].size(), 3u);
    EXPECT_EQ(order["lines"][0]["product"]["name"], "Session Charge (30.00 min)");
    EXPECT_EQ(stock(cola), 45'000);
    auto again = request("POST", server().url("/api/v1/admin/arcade/sessions/" + sid + "/checkout"),
                         Json{{"paymentMethod", "Cash"}}.dump(), key);
    // A replay answers 200 rather than 201, and the checks after it show that neither a second
    // order nor a second stock movement came of it.
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json()["data"]["orderNumber"], "INV-00001");
    EXPECT_EQ(number("SELECT COUNT(*) FROM orders"), orders_before + 1);
    EXPECT_EQ(stock(cola), 45'000);
    auto listed = call("GET", "/admin/arcade/sessions", c.owner).json()["data"][0];
    EXPECT_EQ(listed["status"], "Paid");
    EXPECT_EQ(listed["orderNumber"], "INV-00001");
}

TEST_F(Sessions, RefusalsAnswerClearlyAndChangeNothing) {
    const Club c = club("Strict Club");
    const Club other = club("Other Club");
    const std::string table = place(c, "snooker");
    const std::string spare = place(c, "snooker", "Table 2");
    const std::string broken = place(c, "snooker", "Table 3");
    // Maintenance is set by a later update, since the helper that creates a place sends no status.
    ASSERT_EQ(call("PATCH", "/admin/snooker/tables/" + broken, c.owner, {{"name", "Table 3"}, {"status", "Maintenance"}}).status, 200);
    const std::string game = type(c, "snooker", "per_game", 300);
    const std::string live = start_snooker(c, table, game)["id"];
    const std::string done = start_snooker(c, spare, game)["id"];
    // player2 wins and nobody took items, so player2's share is zero and settled at once, while
    // player1 still owes the 300.00 fee. The two payment cases on this game rely on that.
    ASSERT_EQ(call("POST", "/admin/snooker/sessions/" + done + "/close", c.owner, {{"winner", "player2"}}).status, 200);
    const std::string station = place(c, "arcade", "Station 1");
    const std::string arcade_live = start_arcade(c, station, "")["id"];
    const auto cola = std::to_string(product(c, "Cola", 100));
    auto with_players = [&](const std::string& table_id) {
        return Json{{"tableId", table_id}, {"player1Id", std::to_string(c.alice)}, {"player2Id", std::to_string(c.bob)}};
    };

    // An empty text skips the check of the message; the 404 cases use it and compare only the
    // status.
    struct Case {
        const char* what;
        std::string method, path;
        Json body;
        long status;
        std::string text;  // in the message
    } cases[] = {
        {"start on a running table", "POST", "/admin/snooker/sessions/start", with_players(table), 409, "not available"},
        {"start on a table in maintenance", "POST", "/admin/snooker/sessions/start", with_players(broken), 409, "Maintenance"},
        {"the same customer twice", "POST", "/admin/snooker/sessions/start",
         {{"tableId", spare}, {"player1Id", std::to_string(c.alice)}, {"player2Id", std::to_string(c.alice)}}, 400,
         "Player 1 and Player 2 must be different"},
        {"another business's customer", "POST", "/admin/snooker/sessions/start",
         {{"tableId", spare}, {"player1Id", std::to_string(other.alice)}, {"player2Id", std::to_string(c.bob)}}, 400, "Customer not found"},
        {"close without a winner", "POST", "/admin/snooker/sessions/" + live + "/close", Json::object(), 400, "winner"},
        {"close twice", "POST", "/admin/snooker/sessions/" + done + "/close", {{"winner", "player1"}}, 409, "already ended"},
        {"item on a closed game", "POST", "/admin/snooker/sessions/" + done + "/items", {{"productId", cola}, {"playerSide", "player1"}}, 409, "active"},
        {"item without a side", "POST", "/admin/snooker/sessions/" + live + "/items", {{"productId", cola}}, 400, "playerSide"},
        {"pay a running game", "POST", "/admin/snooker/sessions/" + live + "/checkout/player1", {{"paymentMethod", "Cash"}}, 409, "still active"},
        {"pay a zero share again", "POST", "/admin/snooker/sessions/" + done + "/checkout/player2", {{"paymentMethod", "Cash"}}, 409, "already paid"},
        {"an unknown payment method", "POST", "/admin/snooker/sessions/" + done + "/checkout/player1", {{"paymentMethod", "Cheque"}}, 400, "paymentMethod"},
        {"an unknown side", "POST", "/admin/snooker/sessions/" + done + "/checkout/player3", {{"paymentMethod", "Cash"}}, 404, ""},
        {"check out a running arcade session", "POST", "/admin/arcade/sessions/" + arcade_live + "/checkout", {{"paymentMethod", "Cash"}}, 409, "still active"},
        {"a custom item without a name", "POST", "/admin/arcade/sessions/" + arcade_live + "/items", {{"unitPrice", 5}}, 400, "productName"},
        {"a negative custom price", "POST", "/admin/arcade/sessions/" + arcade_live + "/items", {{"productName", "X"}, {"unitPrice", -1}}, 400, "unitPrice"},
        {"a snooker session through the arcade", "POST", "/admin/arcade/sessions/" + done + "/checkout", {{"paymentMethod", "Cash"}}, 404, ""},
    };
    // Taken after all the setup and before the first refused request, so any difference later
    // comes from the cases.
    const Json before = call("GET", "/admin/snooker/sessions", c.owner).json()["data"];
    const Json arcade_before = call("GET", "/admin/arcade/sessions", c.owner).json()["data"];
    for (const auto& k : cases) {
        auto r = call(k.method, k.path, c.owner, k.body);
        EXPECT_EQ(r.status, k.status) << k.what << ": " << r.body;
        if (!k.text.empty()) EXPECT_NE(r.body.find(k.text), std::string::npos) << k.what << ": " << r.body;
    }
    // Drops the fields that can grow with the clock while a session runs, as they may differ
    // between two reads with no change made. The list is taken by value, so the snapshot itself
    // stays whole.
    auto strip = [](Json list) {
        for (auto& s : list) s.erase("durationMinutes"), s.erase("sessionFee"), s.erase("sessionCharge"), s.erase("totalAmount");
        return list;
    };
    EXPECT_EQ(strip(call("GET", "/admin/snooker/sessions", c.owner).json()["data"]), strip(before));
    EXPECT_EQ(strip(call("GET", "/admin/arcade/sessions", c.owner).json()["data"]), strip(arcade_before));
    // Also shows that settling a zero share at the close writes no payment row, since player2's
    // share of the ended game was settled that way.
    EXPECT_EQ(number("SELECT COUNT(*) FROM play_session_payments"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM orders"), 0);

    // Another business sees none of it.
    for (const std::string path : {"/admin/snooker/sessions/" + live, "/admin/snooker/sessions/" + live + "/close"}) {
        // The winner sent is a valid one, so the close is turned down because the session is not
        // this business's and not because of its body.
        auto r = call(path.ends_with("close") ? "POST" : "GET", path, other.owner, {{"winner", "player1"}});
        EXPECT_EQ(r.status, 404) << path;
    }
    EXPECT_EQ(call("DELETE", "/admin/snooker/sessions/" + live, other.owner).status, 404);
    EXPECT_TRUE(call("GET", "/admin/snooker/sessions", other.owner).json()["data"].empty());
}

// Runs `n` copies of `act` at once and returns their statuses, sorted.
template <class F> std::vector<long> at_once(int n, F act) {
    // Sized before the threads start: each thread writes its own element, so no lock is needed and
    // the vector never moves.
    std::vector<long> statuses(n);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads run. An exception
    // leaving act would end the whole process, so failures have to come back as statuses.
    for (int i = 0; i < n; ++i) threads.emplace_back([&, i] { statuses[i] = act(i); });
    for (auto& t : threads) t.join();
    // Which request wins is not predictable, so the statuses are sorted and callers must write the
    // expected list in ascending order, such as 201 before 409.
    std::sort(statuses.begin(), statuses.end());
    return statuses;
}

// Each step races identical or conflicting requests and expects exactly one to succeed and the
// rest to get 409, then checks the rows, since two successes could hide behind matching answers.
TEST_F(Sessions, TwoCountersAtOnceStartCloseAndCollectOnce) {
    const Club c = club("Busy Club");
    const auto cola = std::to_string(product(c, "Cola", 100'00));
    const std::string table = place(c, "snooker");
    const std::string game = type(c, "snooker", "per_game", 500);

    auto starts = at_once(4, [&](int) {
        return call("POST", "/admin/snooker/sessions/start", c.owner,
                    {{"tableId", table}, {"player1Id", std::to_string(c.alice)}, {"player2Id", std::to_string(c.bob)}})
            .status;
    });
    EXPECT_EQ(starts, (std::vector<long>{201, 409, 409, 409}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM play_sessions WHERE status = 'Active'"), 1);
    // The race returned only statuses, so the id of the one session is read from the list.
    const std::string id = call("GET", "/admin/snooker/sessions", c.owner).json()["data"][0]["id"];
    for (const char* side : {"player1", "player2"})
        ASSERT_EQ(call("POST", "/admin/snooker/sessions/" + id + "/items", c.owner, {{"productId", cola}, {"playerSide", side}}).status, 201);

    // The two requests name different winners, so the result shows whose close was kept.
    auto closes = at_once(2, [&](int i) {
        return call("POST", "/admin/snooker/sessions/" + id + "/close", c.owner, {{"winner", i ? "player2" : "player1"}}).status;
    });
    EXPECT_EQ(closes, (std::vector<long>{200, 409}));
    const Json closed = call("GET", "/admin/snooker/sessions/" + id, c.owner).json()["data"];
    // 500.00 for the game and two colas at 100.00. Each player took one, so the total is the same
    // whichever close won.
    EXPECT_EQ(cents(closed["totalAmount"]), 700'00);

    // Taken from the stored winner, because the race decides it. The loser owes 600.00 and the
    // winner 100.00, so neither share is zero and both need a checkout.
    const std::string loser = closed["winner"] == "player1" ? "player2" : "player1";
    auto pays = at_once(2, [&](int) {
        return call("POST", "/admin/snooker/sessions/" + id + "/checkout/" + loser, c.owner, {{"paymentMethod", "Cash"}}).status;
    });
    EXPECT_EQ(pays, (std::vector<long>{200, 409}));
    // One row, although two requests tried to pay; the winner's share is still open here.
    EXPECT_EQ(number("SELECT COUNT(*) FROM play_session_payments WHERE session_id = ?", {std::stoll(id)}), 1);

    // Both players paying at the same moment finish the game exactly once.
    const std::string winner = closed["winner"];
    // The loser's share is already in, so this single request completes the game.
    auto last = call("POST", "/admin/snooker/sessions/" + id + "/checkout/" + winner, c.owner, {{"paymentMethod", "Card"}});
    EXPECT_EQ(last.status, 200) << last.body;
    EXPECT_EQ(last.json()["data"]["status"], "Paid");

    // The arcade: two checkouts of one ended session make one sale.
    const std::string station = place(c, "arcade", "Station 1");
    // Started without a billing type or customer, so the bill is the one cola added next.
    const std::string sid = call("POST", "/admin/arcade/sessions/start", c.owner, {{"tableId", station}}).json()["data"]["id"];
    ASSERT_EQ(call("POST", "/admin/arcade/sessions/" + sid + "/items", c.owner, {{"productId", cola}, {"quantity", 1}}).status, 201);
    auto ends = at_once(2, [&](int) { return call("POST", "/admin/arcade/sessions/" + sid + "/close", c.owner, Json::object()).status; });
    EXPECT_EQ(ends, (std::vector<long>{200, 409}));
    const auto before = std::stoll(cola);
    // Read after the snooker game is paid and its colas have left stock, so the difference at the
    // end belongs to the arcade sale alone.
    const std::int64_t stock_before = stock(before);
    auto checkouts = at_once(2, [&](int) {
        return call("POST", "/admin/arcade/sessions/" + sid + "/checkout", c.owner, {{"paymentMethod", "Cash"}}).status;
    });
    // The second checkout is refused with 409, unlike the replay with a repeated key in the stock
    // test, which answers 200.
    EXPECT_EQ(checkouts, (std::vector<long>{201, 409}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM orders"), 1);
    // The refused checkout must not use up an invoice number either, so the counter stands at 1.
    EXPECT_EQ(number("SELECT last_number FROM order_counters WHERE business_id = ?", {c.tenant.business_id}), 1);
    // One cola is 1000 thousandths; two sales would have taken 2000.
    EXPECT_EQ(stock(before), stock_before - 1000);
}

}  // namespace
}  // namespace talvora::test
