// The access table of the realtime collections (see rules.hpp).
#include "core/realtime/rules.hpp"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <set>

#include "core/data/timestamp.hpp"
#include "core/realtime/values.hpp"

namespace talvora::realtime {

namespace {

// Upper bound on the participantIds array that team_create accepts, and so on the set it builds
// and the list it hands to the directory look-up. Exactly 100 ids still pass.
constexpr std::size_t kMaxParticipants = 100;

// Null stands for an absent document as well as an absent field, so predicates can look into
// c.before or c.parent without testing them first. The pointer refers into the document and must
// not outlive it. A field stored as JSON null gives a non-null pointer.
const Json* field(const Doc* doc, const char* name) {
    if (!doc) return nullptr;
    auto it = doc->data.find(name);
    return it == doc->data.end() ? nullptr : &*it;
}

const Json* field(const Json* data, const char* name) {
    if (!data || !data->is_object()) return nullptr;
    auto it = data->find(name);
    return it == data->end() ? nullptr : &*it;
}

// A user id as the documents spell it: decimal text or a number.
std::optional<std::int64_t> user_id_in(const Json& v) {
    if (v.is_number_integer() && v.get<std::int64_t>() > 0) return v.get<std::int64_t>();
    if (!v.is_string()) return std::nullopt;
    const auto& s = v.get_ref<const std::string&>();
    // The limit of 18 digits keeps std::stoll from throwing: 999999999999999999 still fits in 64
    // bits. The digit test before it also refuses signs, spaces and decimal points, so "-5" and
    // "7.0" give no id.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::int64_t id = std::stoll(s);
    return id > 0 ? std::optional(id) : std::nullopt;
}

// Text must equal who.uid exactly, which serves visitors and users alike; a number can only match
// a user, through user_id. An absent field matches no one.
bool is_uid(const Principal& who, const Json* v) {
    if (!v) return false;
    if (v->is_string()) return v->get_ref<const std::string&>() == who.uid;
    return who.is_user() && user_id_in(*v) == who.user_id;
}

bool lists_uid(const Principal& who, const Json* list) {
    return list && list->is_array() && std::any_of(list->begin(), list->end(), [&](const Json& v) { return is_uid(who, &v); });
}

// Absent on both sides counts as unchanged, while a field that was added or removed counts as
// changed.
bool unchanged(const Check& c, const char* name) {
    const Json* a = field(c.before, name);
    const Json* b = field(c.after, name);
    return (!a && !b) || (a && b && values_equal(*a, *b));
}

// Only the listed top-level fields differ between before and after.
bool changes_only(const Check& c, std::initializer_list<const char*> names) {
    // Without both versions there is nothing to compare, so this can only ever grant an update.
    if (!c.before || !c.after) return false;
    auto listed = [&](const std::string& key) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return key == n; });
    };
    // Two passes are needed: this one finds fields that were altered or dropped, the next one
    // those that were added. With {"a":1} before and {"a":1,"b":2} after, this pass finds nothing
    // and the second stops at "b".
    for (auto it = c.before->data.begin(); it != c.before->data.end(); ++it)
        if (!listed(it.key()) && !unchanged(c, it.key().c_str())) return false;
    for (auto it = c.after->begin(); it != c.after->end(); ++it)
        if (!listed(it.key()) && !unchanged(c, it.key().c_str())) return false;
    return true;
}

// Platform support. Operators see every owner conversation; other support
// members only unclaimed ones and their own.
bool support_reader(const Principal& who) {
    return who.platform_staff() && (who.holds("chat_support") || who.holds("view_customers"));
}
bool support_writer(const Principal& who) { return who.platform_staff() && who.holds("chat_support"); }
// Unclaimed has three spellings: no assignedToId, null, or an empty string. An absent conversation
// has no assignee either and therefore also counts as unclaimed.
bool sees_owner_chat(const Principal& who, const Doc* conversation) {
    if (who.role_name() == "super-admin") return true;
    const Json* assignee = field(conversation, "assignedToId");
    return !assignee || assignee->is_null() || *assignee == "" || is_uid(who, assignee);
}
bool owner_chat_reader(const Principal& who, const Doc* c) { return support_reader(who) && sees_owner_chat(who, c); }
bool owner_chat_writer(const Principal& who, const Doc* c) { return support_writer(who) && sees_owner_chat(who, c); }
// A reader without chat_support may only mark a conversation read.
bool support_marks_read(const Check& c) { return support_reader(c.who) && changes_only(c, {"isReadBySupport"}); }

// Support conversations of business owners.
bool owns_support(const Principal& who, const Doc* conversation) {
    return who.is_user() && who.business_id != 0 && is_uid(who, field(conversation, "customerId"));
}
bool support_read(const Check& c) { return owner_chat_reader(c.who, c.before) || owns_support(c.who, c.before); }
bool support_create(const Check& c) {
    return support_writer(c.who) || (c.who.is_user() && c.who.business_id != 0 && c.who.role_name() == "admin" &&
                                     is_uid(c.who, field(c.after, "customerId")));
}
// Each of the three ways in is judged on the stored conversation, so a support writer can claim an
// unclaimed one by setting assignedToId in this very write. The owner's way also checks the new
// data, so that an owner cannot pass the conversation to another customerId.
bool support_update(const Check& c) {
    return owner_chat_writer(c.who, c.before) || (support_marks_read(c) && sees_owner_chat(c.who, c.before)) ||
           (owns_support(c.who, c.before) && is_uid(c.who, field(c.after, "customerId")));
}
bool support_staff_only(const Check& c) { return support_writer(c.who); }
// Used in two rows of the table. For a message the assignment is found in the parent conversation;
// for a conversation, which has no parent, it is in the document itself.
bool owner_chat_staff_only(const Check& c) { return owner_chat_writer(c.who, c.parent ? c.parent : c.before); }

bool support_message_read(const Check& c) { return owner_chat_reader(c.who, c.parent) || owns_support(c.who, c.parent); }
// An owner may leave senderId out, but one that is present must be their own. Support writers are
// accepted before senderId is looked at.
bool support_message_create(const Check& c) {
    if (owner_chat_writer(c.who, c.parent)) return true;
    const Json* sender = field(c.after, "senderId");
    return owns_support(c.who, c.parent) && (!sender || is_uid(c.who, sender));
}
bool support_message_remove(const Check& c) {
    return owner_chat_writer(c.who, c.parent) || owns_support(c.who, c.parent);
}

// Visitor conversations.
bool owns_guest(const Principal& who, const Doc* conversation) {
    // Guest conversations are not tied to an assignee: the guest predicates test support_reader or
    // support_writer alone, without sees_owner_chat.
    return who.is_visitor() && is_uid(who, field(conversation, "guestUid"));
}
bool guest_read(const Check& c) { return support_reader(c.who) || owns_guest(c.who, c.before); }
bool guest_create(const Check& c) {
    return support_writer(c.who) || (c.who.is_visitor() && is_uid(c.who, field(c.after, "guestUid")));
}
bool guest_update(const Check& c) {
    return support_writer(c.who) || support_marks_read(c) ||
           (owns_guest(c.who, c.before) && is_uid(c.who, field(c.after, "guestUid")));
}
bool guest_message_read(const Check& c) { return support_reader(c.who) || owns_guest(c.who, c.parent); }
bool guest_message_create(const Check& c) { return support_writer(c.who) || owns_guest(c.who, c.parent); }

// Team chat.
bool participant(const Principal& who, const Doc* conversation) {
    return lists_uid(who, field(conversation, "participantIds"));
}
bool team_read(const Check& c) { return participant(c.who, c.before); }
bool team_create(const Check& c) {
    const Json* ids = field(c.after, "participantIds");
    const Json* type = field(c.after, "type");
    // At least two entries are required, and the size is checked before the loop and the directory
    // look-up, so that an oversized list costs neither.
    if (!ids || !ids->is_array() || ids->size() < 2 || ids->size() > kMaxParticipants) return false;
    if (!is_uid(c.who, field(c.after, "createdBy")) || !lists_uid(c.who, ids)) return false;
    std::set<std::int64_t> distinct;
    for (const auto& v : *ids) {
        const auto id = user_id_in(v);
        // Refuses an unreadable id and a repeated one in the same test. Ids are compared as
        // numbers, so [7, "7"] is a duplicate although the JSON values differ.
        if (!id || !distinct.insert(*id).second) return false;
    }
    // Repeats were refused above, so the set is as large as the list. A conversation without a
    // type, or with another one, may have from 2 to 100 participants.
    if (type && *type == "direct" && distinct.size() != 2) return false;
    // The documents cannot tell who works where, so the directory has to confirm that each id is
    // an active user of the creator's business. It comes last because the tests above need no
    // look-up.
    return c.directory.users_in_business({distinct.begin(), distinct.end()}, c.who.business_id);
}
// Participants may change other fields, but these three decide access: participantIds gives
// membership, and team_may_delete relies on createdBy and type. If one could be edited, a
// participant could grant themselves the right to delete.
bool team_update(const Check& c) {
    return participant(c.who, c.before) && unchanged(c, "participantIds") && unchanged(c, "createdBy") &&
           unchanged(c, "type");
}
// Participation comes first, so an admin outside the conversation cannot delete it. Either side
// may delete a direct conversation; any other type takes its creator or a participating admin.
bool team_may_delete(const Principal& who, const Doc* conversation) {
    if (!participant(who, conversation)) return false;
    const Json* type = field(conversation, "type");
    return (type && *type == "direct") || is_uid(who, field(conversation, "createdBy")) || who.role_name() == "admin";
}
bool team_remove(const Check& c) { return team_may_delete(c.who, c.before); }

bool team_message_read(const Check& c) { return participant(c.who, c.parent); }
bool team_message_create(const Check& c) {
    return participant(c.who, c.parent) && is_uid(c.who, field(c.after, "senderId"));
}
// Any participant may update a message, not just its sender, as long as senderId stays as it was.
bool team_message_update(const Check& c) { return participant(c.who, c.parent) && unchanged(c, "senderId"); }
bool team_message_remove(const Check& c) {
    return (participant(c.who, c.parent) && is_uid(c.who, field(c.before, "senderId"))) ||
           team_may_delete(c.who, c.parent);
}

// Still bounded by the business check in allowed() where the row is business scoped, as it is for
// presence.
bool anyone(const Check&) { return true; }
bool nobody(const Check&) { return false; }
bool restaurant_reader(const Check& c) { return c.who.holds_enabled("access_restaurant"); }
bool board_reader(const Check& c) { return c.who.holds_enabled("manage_kanban") || c.who.holds_enabled("manage_projects"); }
bool own_document(const Check& c) { return c.who.is_user() && c.doc_id == c.who.uid; }
// Presence says "seen now" in server time only, so only an open connection
// keeps a user online and a client that stops writing drops off.
bool presence_write(const Check& c) {
    if (!own_document(c)) return false;
    const Json* seen = field(c.after, "lastSeenAt");
    // is_timestamp has to come before the "$timestamp" look-up below, which relies on the value
    // having that form.
    if (!seen || !is_timestamp(*seen)) return false;
    const auto at = data::parse_timestamp((*seen)["$timestamp"].get<std::string>());
    if (!at) return false;
    // Positive for a time in the past, negative for one in the future. A value 3 seconds old
    // passes; one 6 seconds ahead is refused, as is a client clock that is minutes off.
    const auto skew = std::chrono::system_clock::now() - *at;
    return skew < std::chrono::seconds(5) && skew > -std::chrono::seconds(5);
}

// An asterisk stands for the id of the parent document, and c.parent is then the conversation that
// the message predicates judge. Rows with "nobody" are closed to writes through this table. In
// business scoped rows the predicates may count on allowed() having compared the businesses
// already.
constexpr Rule kRules[] = {
    // collection                                business  read                  create                  update               remove
    {"support_conversations",                    false,    support_read,         support_create,         support_update,      owner_chat_staff_only},
    {"support_conversations/*/messages",         false,    support_message_read, support_message_create, owner_chat_staff_only, support_message_remove},
    {"guest_conversations",                      false,    guest_read,           guest_create,           guest_update,        support_staff_only},
    {"guest_conversations/*/messages",           false,    guest_message_read,   guest_message_create,   support_staff_only,  support_staff_only},
    {"internal_chat_conversations",              true,     team_read,            team_create,            team_update,         team_remove},
    {"internal_chat_conversations/*/messages",   true,     team_message_read,    team_message_create,    team_message_update, team_message_remove},
    {"internal_chat_presence",                   true,     anyone,               presence_write,         presence_write,      own_document},
    {"restaurant_order_feed",                    true,     restaurant_reader,    nobody,                 nobody,              nobody},
    {"project_board_feed",                       true,     board_reader,         nobody,                 nobody,              nobody},
};

}  // namespace

// The shapes are spelled as in kRules and compared as text, so renaming a collection there means
// renaming it here too; otherwise its messages would silently lose the server's time.
std::string_view server_time_field(std::string_view shape) {
    if (shape == "internal_chat_conversations/*/messages") return "createdAt";
    if (shape == "support_conversations/*/messages" || shape == "guest_conversations/*/messages") return "timestamp";
    return {};
}

const Rule* find_rule(std::string_view shape) {
    for (const auto& rule : kRules)
        if (rule.collection == shape) return &rule;
    return nullptr;
}

// The business scope is settled before the predicate runs. A stored document without a business
// never equals the user's non-zero one and is refused. On creation there is no stored document, so
// for a new message it is the parent that ties it to the business.
bool allowed(const Rule& rule, const Check& c) {
    if (rule.business_scoped) {
        if (!c.who.is_user() || c.who.business_id == 0) return false;
        if (c.before && c.before->business_id != c.who.business_id) return false;
        if (c.parent && c.parent->business_id != c.who.business_id) return false;
    }
    switch (c.action) {
        case Action::read: return rule.read(c);
        case Action::create: return rule.create(c);
        case Action::update: return rule.update(c);
        case Action::remove: return rule.remove(c);
    }
    return false;
}

}  // namespace talvora::realtime
