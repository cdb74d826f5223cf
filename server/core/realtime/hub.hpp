// The fan-out of one service instance: the open connections of each user
// (for push messages) and the live queries of each collection. After every
// write (here or, through the relay, on another instance) changed() reads
// the document as stored and updates every live query of its collection,
// sending the changes in query order. Reading the stored state, under the
// collection's lock, makes the outcome independent of the order in which
// concurrent writers report their writes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/realtime/document.hpp"
#include "core/realtime/query.hpp"
#include "core/realtime/store.hpp"

namespace talvora::realtime {

// A connection as the hub sees it.
class Client {
public:
    virtual ~Client() = default;
    // Queues a frame; never blocks. False when the connection is gone.
    virtual bool deliver(std::string frame) = 0;
};

struct Subscription {
    std::int64_t id = 0;  // the subscribe request's id, named in every frame
    std::string collection;
    std::optional<std::string> doc_id;  // a listen on one document
    Query query;
    std::optional<std::int64_t> business_id;  // list only this business's documents
    std::function<bool(const Doc&)> visible;  // the reader may see it
    std::vector<Doc> current;                 // the result the client holds
};

class Hub {
public:
    explicit Hub(Store& store) : store_(store) {}

    void add_user(std::int64_t user_id, const std::shared_ptr<Client>& client);
    void remove_user(std::int64_t user_id, const Client* client);
    // Sends `frame` to every connection of the user on this instance.
    void push(std::int64_t user_id, const std::string& frame);

    // Reads the first result, hands the client its answer to request
    // `sub.id` ({"id", "ok": true, "docs"} or {"id", "ok": true, "doc"}) and
    // registers the query, all before any change of the collection is sent.
    void subscribe(const std::shared_ptr<Client>& client, Subscription sub);
    void unsubscribe(const Client* client, const std::string& collection, std::int64_t id);

    // The document collection/id may have changed: update the live queries.
    void changed(const std::string& collection, const std::string& id);
    // Re-reads every live query (after missing notifications).
    void resync();

private:
    struct Entry {
        std::weak_ptr<Client> client;
        const Client* key;
        Subscription sub;
    };
    struct Channel {
        std::mutex mutex;
        bool dead = false;  // taken out of the map; get a new one
        std::vector<Entry> entries;
    };

    std::shared_ptr<Channel> channel(const std::string& collection, bool create);
    std::vector<Doc> first_result(const Subscription& sub);
    // Frames already written during one change, by what they say: live
    // queries that see the same change (most of a conversation's watchers)
    // share one serialisation.
    using Frames = std::unordered_map<std::string, std::string>;
    void update(Entry& entry, const std::optional<Doc>& stored, const std::string& id, Frames& frames);
    void replace_result(Entry& entry, std::vector<Doc> result, Frames* frames = nullptr);

    Store& store_;
    std::mutex mutex_;  // the two maps
    std::map<std::string, std::shared_ptr<Channel>> channels_;
    std::map<std::int64_t, std::vector<std::pair<const Client*, std::weak_ptr<Client>>>> users_;
};

}  // namespace talvora::realtime
