// Two service instances on one PostgreSQL database: a document written
// through one reaches live queries on the other, and a push published on
// one reaches the user's socket on the other.
#include "realtime_fixture.hpp"

namespace talvora::realtime::testing {
namespace {

class RealtimeRelay : public RealtimeTest {};

TEST_F(RealtimeRelay, InstancesShareChangesAndPushes) {
    if (!on_postgres()) GTEST_SKIP() << "instances share changes through PostgreSQL only";
    const auto business = add_business("Corner Shop");
    const auto owner = add_user(business, "admin");
    const auto staff = add_user(business, "staff");
    auto second = start_instance();
    auto here = user_socket(staff);
    auto there = user_socket(owner, second.get());

    const Json watched = here->request({{"op", "subscribe"}, {"path", "internal_chat_presence"}});
    ASSERT_TRUE(watched["docs"].empty()) << watched.dump();
    const Json written = there->request(
        {{"op", "set"},
         {"path", "internal_chat_presence/" + std::to_string(owner)},
         {"data", {{"lastSeenAt", {{"$serverTimestamp", true}}}}}});
    ASSERT_EQ(written.value("ok", false), true) << written.dump();
    const Json change = here->next();
    ASSERT_EQ(change["type"], "changes") << change.dump();
    EXPECT_EQ(change["changes"][0]["type"], "added");
    EXPECT_EQ(change["changes"][0]["doc"]["data"]["lastSeenAt"], written["doc"]["data"]["lastSeenAt"]);

    const Json message = {{"title", "New order"}, {"data", {{"type", "order"}}}};
    second->realtime().publish(staff, message);
    EXPECT_EQ(here->next(), Json({{"type", "push"}, {"message", message}}));
}

}  // namespace
}  // namespace talvora::realtime::testing
