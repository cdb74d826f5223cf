// Demo team chat: in every demo business, a direct chat of the owner with the
// first staff member and a group of the whole team, each with a few
// messages, so the view opens on something live.
#include <string>
#include <vector>

#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "core/realtime/feed.hpp"
#include "people/team-chat/team_chat.hpp"

namespace talvora::people::team_chat {

namespace {

// Seeds two ready-made conversations for a demo business. register_demo hands seed to the demo
// seeding, which calls it with a session and a business; seed reads the active users into a list
// and passes the chosen members and lines to a local helper. The helper writes the messages first
// and then the conversation document, which repeats the last message, its time and its sender. The
// position of a member in the list decides who speaks.
struct Member {
    std::string id;
    std::string name;
};

// Wraps a time in the "$timestamp" object that marks it as a time inside a realtime document.
Json at(std::chrono::system_clock::time_point t) { return {{"$timestamp", data::format_timestamp(t)}}; }

void seed(data::Session& s, const demo::DemoBusiness& b) {
    std::vector<Member> team;
    // Admins sort first, so team[0] is an admin whenever the business has an active one; the
    // scripted lines rely on that for speaker 0.
    for (const auto& row : s.query("SELECT id, name, role FROM users WHERE business_id = ? AND is_active = 1 "
                                   "ORDER BY CASE WHEN role = 'admin' THEN 0 ELSE 1 END, id",
                                   {b.business_id}))
        team.push_back({std::to_string(row.get<std::int64_t>("id")), row.get<std::string>("name")});
    // The direct chat needs team[0] and team[1], so a smaller team gets no chats at all.
    if (team.size() < 2) return;
    // Two hours leave room for the 7-minute steps: the three direct messages fall 7, 14 and 21
    // minutes after the start, all in the past.
    const auto start = std::chrono::system_clock::now() - std::chrono::hours(2);
    const std::string key = std::to_string(b.business_id);

    auto conversation = [&](const std::string& id, const std::string& type, const Json& name,
                            const std::vector<Member>& members, const std::vector<std::pair<int, std::string>>& lines) {
        Json ids = Json::array(), names = Json::object(), avatars = Json::object();
        for (const auto& m : members) {
            ids.push_back(m.id);
            names[m.id] = m.name;
            if (m.id != members.front().id) avatars[m.id] = nullptr;
        }
        const std::string path = "internal_chat_conversations/" + id + "/messages";
        auto t = start;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            t += std::chrono::minutes(7);
            // The modulo keeps a speaker number inside the member list, whatever its size.
            const Member& from = members[static_cast<std::size_t>(lines[i].first) % members.size()];
            // Message ids come from the position ("demo-1", "demo-2"), so seeding again addresses
            // the same ids.
            realtime::put_document(s, path, "demo-" + std::to_string(i + 1), b.business_id,
                                   {{"senderId", from.id}, {"senderName", from.name}, {"text", lines[i].second}, {"createdAt", at(t)}});
        }
        // lines must not be empty, because back() is used here and below.
        const Member& last = members[static_cast<std::size_t>(lines.back().first) % members.size()];
        realtime::put_document(s, "internal_chat_conversations", id, b.business_id,
                               {{"type", type},
                                {"name", name},
                                {"participantIds", ids},
                                {"participantNames", names},
                                {"participantAvatars", avatars},
                                {"createdBy", members.front().id},
                                {"lastMessage", lines.back().second},
                                {"lastMessageAt", at(t)},
                                {"lastSenderId", last.id},
                                {"readBy", Json::array({last.id})},
                                {"createdAt", at(start)}});
    };
    conversation("demo-direct-" + key, "direct", nullptr, {team[0], team[1]},
                 {{0, "Morning! Can you check the stock of the top sellers before noon?"},
                  {1, "On it. I will send the **low stock** list in a moment."},
                  {1, "• Printer paper\n• Receipt rolls\n• Barcode labels"}});
    conversation("demo-group-" + key, "group", "Team", team,
                 {{0, "Welcome to the team chat, everyone."}, {1, "Thanks! Shifts for next week are up on the board."}});
}

}  // namespace

void register_demo() {
    // A function-local static is initialised once, so calling this again, as routes() does, adds
    // no second seeder.
    static const bool once = (demo::add_seeder(seed), true);
    (void)once;
}

}  // namespace talvora::people::team_chat
