// Demo support chats: the retail demo owner has asked support a question
// that nobody has claimed yet, and a visitor's earlier chat waits on hold,
// so the desk opens with something to answer.
#include <chrono>

#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "core/realtime/feed.hpp"
#include "platform/support/support.hpp"

namespace talvora::platform::support {

namespace {

// Fills the support desk of a demo installation with two conversations, one from a signed-in owner
// and one from a guest. register_demo hands seed to the demo module, and seed takes one demo
// business at a time and writes through the session it is given. A conversation is stored as a
// summary document plus messages under its own path, and the summary repeats the last message's
// text and time, so the two have to be written to agree. Times are stored as objects with a single
// "$timestamp" key.
Json at(std::chrono::system_clock::time_point t) { return {{"$timestamp", data::format_timestamp(t)}}; }

void seed(data::Session& s, const demo::DemoBusiness& b) {
    if (b.kind != "pos") return;
    // Takes the admin with the lowest id when a business has several. Without one there is nobody
    // to ask the question, and the guest chat is skipped too.
    const auto owner = s.query_row(
        "SELECT u.id, u.name, u.email, bz.name AS business FROM users u JOIN businesses bz ON bz.id = u.business_id "
        "WHERE u.business_id = ? AND u.role = 'admin' ORDER BY u.id",
        {b.business_id});
    if (!owner) return;
    // Read once, so that times meant to be equal, such as the message's timestamp and
    // lastMessageAt, match exactly.
    const auto now = std::chrono::system_clock::now();
    // Built from the business id, so business 7 gets "demo-support-7" and businesses do not share
    // a conversation.
    const std::string id = "demo-support-" + std::to_string(b.business_id);
    const std::string uid = std::to_string(owner->get<std::int64_t>("id"));
    const std::string question = "How do I print barcode labels for new products?";
    realtime::put_document(s, "support_conversations/" + id + "/messages", "demo-1", b.business_id,
                           {{"content", question},
                            {"senderId", uid},
                            {"senderName", owner->get<std::string>("name")},
                            {"senderRole", "admin"},
                            {"timestamp", at(now - std::chrono::minutes(20))}});
    // No assignee and isReadBySupport false are what make the chat unclaimed and unread; the
    // owner's side counts as read because the last message is the owner's own.
    realtime::put_document(s, "support_conversations", id, b.business_id,
                           {{"customerId", uid},
                            {"customerName", owner->get<std::string>("name")},
                            {"customerEmail", owner->get<std::string>("email")},
                            {"businessName", owner->get<std::string>("business")},
                            {"assignedToId", nullptr},
                            {"assignedToName", nullptr},
                            {"lastMessage", question},
                            {"lastMessageAt", at(now - std::chrono::minutes(20))},
                            {"isReadByCustomer", true},
                            {"isReadBySupport", false},
                            {"status", "open"},
                            {"createdAt", at(now - std::chrono::minutes(20))}});

    // A guest belongs to no business, so these documents are filed under 0 where the owner's chat
    // has the business id.
    const std::string guest = "gs-demo-visitor";
    const std::string hold = "⏸️ This conversation has been placed on hold. We'll get back to you as soon as possible.";
    realtime::put_document(s, "guest_conversations/" + guest + "/messages", "demo-1", 0,
                           {{"content", "Do you support restaurants with several branches?"},
                            {"senderName", "Jamie Visitor"},
                            {"senderRole", "guest"},
                            {"timestamp", at(now - std::chrono::hours(3))}});
    realtime::put_document(s, "guest_conversations/" + guest + "/messages", "demo-2", 0,
                           {{"content", hold},
                            {"senderName", "Support"},
                            {"senderRole", "support-staff"},
                            {"timestamp", at(now - std::chrono::hours(2))}});
    // The summary spans both messages: createdAt matches the question three hours ago, and
    // lastMessageAt the hold notice two hours ago. The read flags mirror the owner's chat, since
    // here support wrote last.
    realtime::put_document(s, "guest_conversations", guest, 0,
                           {{"sessionId", guest},
                            {"guestName", "Jamie Visitor"},
                            {"guestEmail", "jamie@example.com"},
                            {"guestUid", "anon-demo-visitor"},
                            {"lastMessage", hold},
                            {"lastMessageAt", at(now - std::chrono::hours(2))},
                            {"isReadByGuest", false},
                            {"isReadBySupport", true},
                            {"status", "onhold"},
                            {"createdAt", at(now - std::chrono::hours(3))}});
}

}  // namespace

void register_demo() {
    // A static local is initialised once, even with concurrent callers, so calling register_demo
    // again does not add the seeder twice. The comma expression only supplies a value for it.
    static const bool once = (demo::add_seeder(seed), true);
    (void)once;
}

}  // namespace talvora::platform::support
