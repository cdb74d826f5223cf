// Task boards: columns and cards keep a dense order; two people moving cards
// at once leave every card in exactly one place; moves stay in the project.
#include <set>
#include <thread>

#include "finance/expenses/tests/finance_fixture.hpp"

namespace talvora::test {
namespace {

using Boards = FinanceTest;

// Every card once, positions 0..n-1 in each column.
void expect_consistent(const Json& board, std::size_t cards) {
    // One set spans all columns, which is what reveals a card that appears in two of them.
    std::set<std::string> seen;
    for (const auto& column : board) {
        // Counting restarts in each column, so a gap, a repeated position or a wrong order fails
        // at the first card out of step.
        std::int64_t expected = 0;
        for (const auto& task : column["tasks"]) {
            EXPECT_EQ(task["position"], expected++) << column["name"];
            EXPECT_TRUE(seen.insert(task["id"].get<std::string>()).second) << "card twice: " << task.dump();
        }
    }
    // A repeated card fails at the insert above; a lost one shows only in this total.
    EXPECT_EQ(seen.size(), cards);
}

TEST_F(Boards, ColumnsTasksAndMoves) {
    const Json p = add("/admin/projects", {{"name", "Site"}, {"category", "web_development"}});
    const std::string base = "/admin/projects/" + p["id"].get<std::string>();
    Json board = get_data(base + "/kanban");
    // The board of a new web_development project already has three columns, and the indexes used
    // below rely on that.
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0]["name"], "To Do");
    const std::string todo = board[0]["id"], doing = board[1]["id"];
    // Cards are added one after the other, so A, B and C take positions 0, 1 and 2. The ids of a
    // and c are later picked by those indexes.
    for (const char* title : {"A", "B", "C"}) add(base + "/kanban/tasks", {{"columnId", todo}, {"title", title}});
    // A title of blanks alone counts as missing.
    auto r = call("POST", base + "/kanban/tasks", owner, {{"columnId", todo}, {"title", "  "}});
    EXPECT_EQ(r.status, 400);
    r = call("POST", base + "/kanban/tasks", owner, {{"columnId", todo}, {"title", "X"}, {"priority", "urgent"}});
    EXPECT_EQ(r.json()["field"], "priority");
    board = get_data(base + "/kanban");
    const std::string a = board[0]["tasks"][0]["id"], c = board[0]["tasks"][2]["id"];
    EXPECT_EQ(board[0]["tasks"][0]["priority"], "medium");

    // A move sends the column alone: the card goes to the end there.
    r = call("PATCH", base + "/kanban/tasks/" + a, owner, {{"columnId", doing}});
    ASSERT_EQ(r.status, 200) << r.body;
    // A move answers with the whole board, so the checks can use it without reading the board
    // again.
    board = r.json()["data"];
    EXPECT_EQ(board[0]["tasks"].size(), 2u);
    EXPECT_EQ(board[1]["tasks"][0]["id"], a);
    // B and C must have closed up to 0 and 1 after A left.
    expect_consistent(board, 3);
    // With a position it goes there.
    r = call("PATCH", base + "/kanban/tasks/" + c, owner, {{"columnId", doing}, {"position", 0}});
    board = r.json()["data"];
    EXPECT_EQ(board[1]["tasks"][0]["id"], c);
    // A stood at 0 and has to make way for C. B is now alone in the first column.
    EXPECT_EQ(board[1]["tasks"][1]["id"], a);
    expect_consistent(board, 3);

    // Another project's column is refused; renames and deletes.
    const Json other = add("/admin/projects", {{"name", "Other"}});
    // This column belongs to the same business and owner, so the project is the only ground for
    // refusing the move.
    const std::string foreign = get_data("/admin/projects/" + other["id"].get<std::string>() + "/kanban")[0]["id"];
    r = call("PATCH", base + "/kanban/tasks/" + a, owner, {{"columnId", foreign}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["field"], "columnId");
    r = call("PATCH", base + "/columns/" + doing, owner, {{"name", "In Review"}});
    EXPECT_EQ(r.json()["data"][1]["name"], "In Review");
    r = call("POST", base + "/columns", owner, {{"name", "Shipped"}});
    EXPECT_EQ(r.status, 201);
    // A new column goes last, behind the three that were there.
    EXPECT_EQ(r.json()["data"][3]["name"], "Shipped");
    r = call("DELETE", base + "/columns/" + doing, owner);
    board = r.json()["data"];
    // Four columns less the deleted one. The column that followed it moves up from position 2 to
    // 1.
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[1]["position"], 1);
    // C and A were in the deleted column and went with it, which leaves only B.
    expect_consistent(board, 1);
}

// Two users move cards of one board in parallel. The final order depends on timing, so only its
// consistency is checked.
TEST_F(Boards, ConcurrentMovesKeepOneConsistentOrder) {
    const Json p = add("/admin/projects", {{"name", "Busy"}});
    const std::string base = "/admin/projects/" + p["id"].get<std::string>();
    Json board = get_data(base + "/kanban");
    std::vector<std::string> columns;
    for (const auto& c : board) columns.push_back(c["id"]);
    constexpr int kCards = 8;
    for (int i = 0; i < kCards; ++i) add(base + "/kanban/tasks", {{"columnId", columns[0]}, {"title", "T" + std::to_string(i)}});
    board = get_data(base + "/kanban");
    std::vector<std::string> cards;
    for (const auto& t : board[0]["tasks"]) cards.push_back(t["id"]);

    // A second user of the same business, so both threads may change the board.
    const std::string second = user(shop.business_id);
    std::vector<std::thread> people;
    std::atomic<int> failures{0};
    for (int who = 0; who < 2; ++who)
        people.emplace_back([&, who] {
            for (int round = 0; round < 12; ++round) {
                // A step of 3 through 8 cards reaches every card within eight rounds. Both users
                // work through the same cards, one starting a card later, so their moves overlap.
                const std::string& card = cards[(round * 3 + who) % kCards];
                const std::string& to = columns[(round + who) % columns.size()];
                Json body{{"columnId", to}};
                // Odd rounds ask for position 0, 1 or 2 and even rounds append, which mixes both
                // kinds of move.
                if (round % 2) body["position"] = round % 3;
                const auto r = call("PATCH", base + "/kanban/tasks/" + card, who ? second : owner, body);
                // Failures are counted in an atomic, as both threads write to it, and judged once
                // they have ended.
                if (r.status != 200) ++failures;
            }
        });
    // Both threads must be done before the count and the board are read.
    for (auto& t : people) t.join();
    EXPECT_EQ(failures.load(), 0);
    expect_consistent(get_data(base + "/kanban"), kCards);
}

}  // namespace
}  // namespace talvora::test
