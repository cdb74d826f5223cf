// Who may read and write which realtime documents: one table, a row per
// collection shape with a predicate for each action, and no row (so no
// access) for any other collection.
//
//   support_conversations            the business owner's own conversation
//                                    (customerId = uid), and platform support:
//                                    readers hold chat_support or
//                                    view_customers, writers chat_support (a
//                                    reader may only flip isReadBySupport);
//                                    operators reach every conversation,
//                                    other support members the unclaimed
//                                    ones and those assigned to them
//   support_conversations/*/messages whoever may read the conversation reads;
//                                    its owner and support writers write
//   guest_conversations              the visitor it belongs to (guestUid =
//                                    uid), and platform support as above
//   guest_conversations/*/messages   as for owners, with the visitor
//   internal_chat_conversations      users of one business (the business is
//                                    the writer's, never the client's say);
//                                    participants only, all of that business;
//                                    the participant list never changes
//   internal_chat_conversations/*/messages
//                                    (and the messages of both support
//                                    conversations: their time of creation
//                                    is the server's, see server_time_field)
//                                    participants; senderId = uid; only the
//                                    sender (or whoever may delete the
//                                    conversation) deletes
//   internal_chat_presence           one per user, keyed by the user id and
//                                    written only by that user, lastSeenAt
//                                    being the server's time of the write;
//                                    read within the business
//   restaurant_order_feed            one per business, written by the service
//                                    when its restaurant orders change; read
//                                    within the business by holders of
//                                    access_restaurant while the business has
//                                    it enabled, written by no client
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/realtime/document.hpp"
#include "core/realtime/principal.hpp"

namespace talvora::realtime {

enum class Action { read, create, update, remove };

// The look-ups a rule may need beyond the documents.
class Directory {
public:
    virtual ~Directory() = default;
    // Every id names an active user of `business_id`.
    virtual bool users_in_business(const std::vector<std::int64_t>& user_ids, std::int64_t business_id) = 0;
};

struct Check {
    const Principal& who;
    Action action;
    const std::string& doc_id;
    const Doc* before;  // the stored document (null on create)
    const Json* after;  // the data to be stored (create, update)
    const Doc* parent;  // the document a sub-collection belongs to (null: none or absent)
    Directory& directory;
};

using Predicate = bool (*)(const Check&);

struct Rule {
    std::string_view collection;  // a collection shape ("support_conversations/*/messages")
    // Documents belong to the writer's business: only users of a business
    // reach them, and only their own business's.
    bool business_scoped;
    Predicate read, create, update, remove;
};

// The rule for a collection shape, or null (no access).
const Rule* find_rule(std::string_view shape);

// The field that holds a document's time of creation in collections whose
// documents carry the server's time whatever the writer sends (chat
// messages: "createdAt" or "timestamp"); empty for other collections.
std::string_view server_time_field(std::string_view shape);

// Whether `check` is allowed by `rule`, business scope included.
bool allowed(const Rule& rule, const Check& check);

}  // namespace talvora::realtime
