// Each user's notifications: the paged list newest first with the unread
// count, the count alone, marking read, removing one or all; another user's
// notification is not found.
#include <stdexcept>

#include "core/notifications/notifications.hpp"
#include "fixture.hpp"

namespace talvora::test {
namespace {

using notifications::Notice;
using notifications::notify;
using Inbox = NotificationsApi;

// Reads the count through the endpoint rather than the table, so each use also checks that the
// route answers. It takes the fixture as a parameter because it is a free function and needs
// call().
std::int64_t unread(Inbox& t, const std::string& token) {
    auto r = t.call("GET", "/notifications/unread-count", token);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json()["data"]["count"].get<std::int64_t>();
}

TEST_F(Inbox, ListsPagesNewestFirstWithTheUnreadCount) {
    // The number in the title records the order of creation, which lets the cases below tell from
    // the first title alone where a page starts.
    for (int i = 1; i <= 25; ++i) notify(db(), ann, Notice{"Order #" + std::to_string(i), "A new order", "new_order"});
    // Bob's notice is the newest of all, so if it leaked into Ann's list it would head her first
    // page and make the total 26.
    const Json bobs = notify(db(), bob, Notice{"Leave approved", "Enjoy", "leave"});
    EXPECT_EQ(bobs["isRead"], false);

    struct Case {
        const char* query;
        std::size_t rows;
        const char* first_title;
    };
    // Without a query the page holds 20 rows. With a limit of 10, page 2 skips #25 to #16 and
    // starts at #15, page 3 holds the last five, and page 4 is empty but still a 200.
    const Case cases[] = {
        {"", 20, "Order #25"},
        {"?page=1&limit=10", 10, "Order #25"},
        {"?page=2&limit=10", 10, "Order #15"},
        {"?page=3&limit=10", 5, "Order #5"},
        {"?page=4&limit=10", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto r = call("GET", std::string("/notifications") + c.query, ann_token);
        ASSERT_EQ(r.status, 200) << r.body;
        const Json page = r.json()["data"];
        // Both numbers cover the whole inbox and not the page, so they stay at 25 even on the
        // empty page 4.
        EXPECT_EQ(page["total"], 25);
        EXPECT_EQ(page["unreadCount"], 25);
        // Must stop the test on a mismatch, because the block below indexes the first row.
        ASSERT_EQ(page["data"].size(), c.rows);
        if (c.rows) {
            const Json first = page["data"][0];
            EXPECT_EQ(first["title"], c.first_title);
            EXPECT_EQ(first["message"], "A new order");
            EXPECT_EQ(first["notificationType"], "new_order");
            EXPECT_EQ(first["isRead"], false);
            EXPECT_TRUE(first["id"].is_string());
            EXPECT_EQ(first["insertedDate"].get<std::string>().size(), 24u);  // 2026-12-18T13:12:23.000Z
        }
    }
    // Pages count from 1; a page of 0 is refused with the field named, unlike a limit that is too
    // large, which is lowered.
    EXPECT_EQ(call("GET", "/notifications?page=0", ann_token).json()["field"], "page");
    auto theirs = call("GET", "/notifications", bob_token).json()["data"];
    ASSERT_EQ(theirs["data"].size(), 1u);
    EXPECT_EQ(theirs["data"][0]["title"], "Leave approved");
    EXPECT_EQ(call("GET", "/notifications", "").status, 401);
}

// The views offer pages of up to 2000 rows; a larger limit answers 2000.
TEST_F(Inbox, AnswersPagesUpToTheLargestSizeTheViewsOffer) {
    // One transaction holds all 2010 inserts, where notify() would open one for each.
    // add_notification() leaves pushing to its caller, and nothing is pushed here.
    db().transaction([&](data::Session& s) {
        for (int i = 1; i <= 2010; ++i) notifications::add_notification(s, ann, Notice{"Order #" + std::to_string(i), "x", "new_order"});
    });
    struct Case {
        const char* query;
        std::size_t rows;
    };
    // 2500 is cut to 2000, and page 2 at that size holds the remaining 10 of 2010.
    const Case cases[] = {{"?limit=150", 150}, {"?limit=2000", 2000}, {"?limit=2500", 2000}, {"?page=2&limit=2000", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto r = call("GET", std::string("/notifications") + c.query, ann_token);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.json()["data"]["data"].size(), c.rows);
        EXPECT_EQ(r.json()["data"]["total"], 2010);
    }
}

// Ann starts with three unread notices and Bob with one; ids come back as strings and go into the
// paths unchanged.
TEST_F(Inbox, MarkingReadIsTheCallersOwn) {
    const std::string first = notify(db(), ann, Notice{.title = "One"})["id"];
    notify(db(), ann, Notice{.title = "Two"});
    notify(db(), ann, Notice{.title = "Three"});
    const std::string bobs = notify(db(), bob, Notice{.title = "Bob's"})["id"];

    struct Case {
        const char* who;
        std::string path;
        int status;
        std::int64_t ann_unread_after;
    };
    // The cases share state and must run in this order: the first takes Ann from 3 unread to 2,
    // the refused ones leave her at 2, and read-all brings her to 0. An id that is malformed,
    // unknown or another user's gets the same 404.
    const Case cases[] = {
        {"ann", "/notifications/" + first + "/read", 200, 2},
        {"ann", "/notifications/" + first + "/read", 200, 2},  // again: no change
        {"ann", "/notifications/" + bobs + "/read", 404, 2},
        {"ann", "/notifications/999999/read", 404, 2},
        {"ann", "/notifications/abc/read", 404, 2},
        {"bob", "/notifications/" + first + "/read", 404, 2},
        {"ann", "/notifications/read-all", 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = call("PATCH", c.path, std::string(c.who) == "ann" ? ann_token : bob_token);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Ann's count is checked even when Bob is the caller, so a request that answers 404 but
        // still marks her notice would show up.
        EXPECT_EQ(unread(*this, ann_token), c.ann_unread_after);
    }
    // Marking a notice that is already read still answers with its full record.
    auto read = call("PATCH", "/notifications/" + first + "/read", ann_token).json()["data"];
    EXPECT_EQ(read["id"], first);
    EXPECT_EQ(read["isRead"], true);
    EXPECT_EQ(unread(*this, bob_token), 1);  // ann's read-all left bob's alone
    EXPECT_EQ(call("GET", "/notifications", ann_token).json()["data"]["unreadCount"], 0);
}

TEST_F(Inbox, RemovingOneOrAllTouchesOnlyTheCallers) {
    const std::string mine = notify(db(), ann, Notice{.title = "Mine"})["id"];
    notify(db(), ann, Notice{.title = "Also mine"});
    const std::string bobs = notify(db(), bob, Notice{.title = "Bob's"})["id"];

    // Comes before Ann's own deletions, and the final total for Bob confirms that his row survived
    // both this and her clearing.
    EXPECT_EQ(call("DELETE", "/notifications/" + bobs, ann_token).status, 404);
    EXPECT_EQ(call("DELETE", "/notifications/" + mine, ann_token).status, 200);
    EXPECT_EQ(call("DELETE", "/notifications/" + mine, ann_token).status, 404);
    auto cleared = call("DELETE", "/notifications", ann_token);
    ASSERT_EQ(cleared.status, 200) << cleared.body;
    // Only "Also mine" is left by now, so the count is 1; Bob's row would have made it 2.
    EXPECT_EQ(cleared.json()["data"]["deleted"], 1);
    EXPECT_EQ(call("GET", "/notifications", ann_token).json()["data"]["total"], 0);
    EXPECT_EQ(call("GET", "/notifications", bob_token).json()["data"]["total"], 1);
}

TEST_F(Inbox, NotifyRefusesAnUnknownUserOrABlankTitle) {
    EXPECT_THROW(notify(db(), 999999, Notice{.title = "Hello"}), NotFound);
    EXPECT_THROW(notify(db(), ann, Notice{.title = "  "}), std::invalid_argument);
    // Neither refusal may leave a row behind. The query has no user filter, so it relies on this
    // test storing no other notification.
    EXPECT_TRUE(db().query("SELECT id FROM notifications").empty());
}

}  // namespace
}  // namespace talvora::test
