// Push delivery and live-query fan-out (see hub.hpp). Lock order: a
// channel's mutex may be held while reading the database; nothing waits for
// a channel's mutex while holding a database session.
#include "core/realtime/hub.hpp"

#include <algorithm>

namespace talvora::realtime {

namespace {

// Keeps live queries and push connections in step with the stored data. subscribe() registers a
// query in its collection's channel together with the result the client was given. changed() reads
// the written document and lets update() work out an entry's new result, which replace_result()
// compares with the held one and sends as a frame; resync() feeds it fresh reads instead. mutex_
// guards the two maps, a channel's mutex its entries and dead flag; where both are held, mutex_ is
// taken first.
Json changes_frame(std::int64_t id, const std::string& collection, const std::vector<Change>& changes) {
    Json list = Json::array();
    for (const auto& c : changes)
        list.push_back({{"type", change_name(c.type)},
                        {"doc", doc_json(collection, c.doc)},
                        {"oldIndex", c.old_index},
                        {"newIndex", c.new_index}});
    return Json{{"type", "changes"}, {"subscription", id}, {"changes", std::move(list)}};
}

Json doc_or_null(const std::string& collection, const std::vector<Doc>& docs) {
    return docs.empty() ? Json(nullptr) : doc_json(collection, docs.front());
}

}  // namespace

void Hub::add_user(std::int64_t user_id, const std::shared_ptr<Client>& client) {
    std::lock_guard lock(mutex_);
    // The raw pointer is the entry's identity: remove_user() can still match it when the weak
    // pointer no longer locks, as during the client's destruction.
    users_[user_id].emplace_back(client.get(), client);
}

void Hub::remove_user(std::int64_t user_id, const Client* client) {
    std::lock_guard lock(mutex_);
    auto it = users_.find(user_id);
    if (it == users_.end()) return;
    std::erase_if(it->second, [&](const auto& entry) { return entry.first == client; });
    if (it->second.empty()) users_.erase(it);
}

void Hub::push(std::int64_t user_id, const std::string& frame) {
    std::vector<std::shared_ptr<Client>> targets;
    {
        std::lock_guard lock(mutex_);
        auto it = users_.find(user_id);
        if (it == users_.end()) return;
        for (const auto& [key, weak] : it->second)
            if (auto c = weak.lock()) targets.push_back(std::move(c));
    }
    // Delivery runs without the mutex. If `targets` ends up with the last reference, the client is
    // destroyed here, where its destructor can call remove_user() without deadlock.
    for (const auto& c : targets)
        c->deliver(frame);
}

// A caller may still hold a channel that unsubscribe() has since erased, so it must lock the
// channel and check `dead` before adding an entry.
std::shared_ptr<Hub::Channel> Hub::channel(const std::string& collection, bool create) {
    std::lock_guard lock(mutex_);
    auto it = channels_.find(collection);
    if (it != channels_.end()) return it->second;
    if (!create) return nullptr;
    return channels_[collection] = std::make_shared<Channel>();
}

std::vector<Doc> Hub::first_result(const Subscription& sub) {
    if (sub.doc_id) {
        auto doc = store_.get(sub.collection, *sub.doc_id);
        if (doc && sub.visible(*doc)) return {std::move(*doc)};
        return {};
    }
    std::vector<Doc> docs = store_.list(sub.collection, sub.business_id, sub.query);
    // Hidden documents go before run_query() cuts to the limit, so they take no places: with limit
    // 2 and A, B, C listed, A hidden, the reader gets B and C.
    std::erase_if(docs, [&](const Doc& d) { return !sub.visible(d); });
    return run_query(std::move(docs), sub.query);
}

void Hub::subscribe(const std::shared_ptr<Client>& client, Subscription sub) {
    while (true) {
        auto ch = channel(sub.collection, true);
        std::lock_guard lock(ch->mutex);
        // unsubscribe() may have retired this channel between the lookup and the lock. It is out
        // of the map before its mutex is free, so the next round finds or makes another.
        if (ch->dead) continue;
        // Read under the channel's mutex: a write reported meanwhile waits in changed() and is
        // then compared with this result, so its frame follows the answer.
        sub.current = first_result(sub);
        Json answer{{"id", sub.id}, {"ok", true}};
        if (sub.doc_id)
            answer["doc"] = doc_or_null(sub.collection, sub.current);
        else {
            Json docs = Json::array();
            for (const auto& d : sub.current)
                docs.push_back(doc_json(sub.collection, d));
            answer["docs"] = std::move(docs);
        }
        client->deliver(answer.dump());
        ch->entries.push_back({client, client.get(), std::move(sub)});
        return;
    }
}

void Hub::unsubscribe(const Client* client, const std::string& collection, std::int64_t id) {
    auto ch = channel(collection, false);
    if (!ch) return;
    bool empty;
    {
        std::lock_guard lock(ch->mutex);
        std::erase_if(ch->entries, [&](const Entry& e) { return e.key == client && e.sub.id == id; });
        empty = ch->entries.empty();
    }
    if (!empty) return;
    // Taking mutex_ first means the channel's lock had to be given up. In that gap another thread
    // may have subscribed or replaced the channel, hence the second look at the map and the
    // entries.
    std::lock_guard lock(mutex_);
    auto it = channels_.find(collection);
    if (it == channels_.end() || it->second != ch) return;
    std::lock_guard channel_lock(ch->mutex);
    if (!ch->entries.empty()) return;
    ch->dead = true;
    channels_.erase(it);
}

namespace {

// The frame text for `key` from `frames`, made by `make` the first time.
template <class Make>
const std::string& frame_for(std::unordered_map<std::string, std::string>* frames, std::string key, std::string& own,
                             Make&& make) {
    if (!frames) return own = make();
    auto it = frames->find(key);
    if (it == frames->end()) it = frames->emplace(std::move(key), make()).first;
    return it->second;
}

}  // namespace

void Hub::replace_result(Entry& entry, std::vector<Doc> result, Frames* frames) {
    Subscription& sub = entry.sub;
    auto client = entry.client.lock();
    std::string own;
    if (sub.doc_id) {
        const bool was = !sub.current.empty(), is = !result.empty();
        const bool same = was == is && (!is || sub.current.front().version == result.front().version);
        sub.current = std::move(result);
        if (!same && client) {
            // A document's text is told by its id and version.
            std::string key = "d" + std::to_string(sub.id) +
                              (sub.current.empty() ? std::string("-") : ":" + std::to_string(sub.current.front().version));
            client->deliver(frame_for(frames, std::move(key), own, [&] {
                return Json{{"type", "doc"}, {"subscription", sub.id}, {"doc", doc_or_null(sub.collection, sub.current)}}
                    .dump();
            }));
        }
        return;
    }
    // The difference is taken before `current` is overwritten, and `current` moves on even when
    // nothing is sent, so the next comparison starts from the new result.
    const auto changes = diff_results(sub.current, result, sub.query);
    sub.current = std::move(result);
    if (changes.empty() || !client) return;
    // The key spells out what the frame will say: q7, then the change type, then :3:-1:0:abc for
    // version 3 of document abc entering at index 0. The collection is left out because a map
    // serves one changed() call.
    std::string key = "q" + std::to_string(sub.id);
    for (const auto& c : changes) {
        key += '|';
        key += change_name(c.type);
        key += ':' + std::to_string(c.doc.version) + ':' + std::to_string(c.old_index) + ':' +
               std::to_string(c.new_index) + ':';
        key += c.doc.id;
    }
    client->deliver(frame_for(frames, std::move(key), own,
                              [&] { return changes_frame(sub.id, sub.collection, changes).dump(); }));
}

void Hub::update(Entry& entry, const std::optional<Doc>& stored, const std::string& id, Frames& frames) {
    Subscription& sub = entry.sub;
    if (sub.doc_id) {
        if (*sub.doc_id != id) return;
        replace_result(entry, stored && sub.visible(*stored) ? std::vector<Doc>{*stored} : std::vector<Doc>{}, &frames);
        return;
    }
    const bool in_now = stored && (!sub.business_id || stored->business_id == sub.business_id) &&
                        sub.visible(*stored) && sub.query.matches(stored->data);
    auto held = std::find_if(sub.current.begin(), sub.current.end(), [&](const Doc& d) { return d.id == id; });
    if (!in_now && held == sub.current.end()) return;
    // The held version is already the stored one, as when the same change is reported twice.
    if (in_now && held != sub.current.end() && held->version == stored->version) return;

    // With limit 2 and a full result B, D, a new E sorts after D and is ignored, while a new C
    // causes a fresh read that gives B, C. Losing B needs the read too, because the document that
    // moves up is not held.
    if (sub.query.limit) {
        // Entering a full result, or leaving one, moves other documents
        // across the limit: read the result again.
        if (held == sub.current.end() && sub.current.size() >= *sub.query.limit &&
            !sub.query.before(*stored, sub.current.back()))
            return;
        replace_result(entry, first_result(sub), &frames);
        return;
    }
    // Without a limit the held result is complete, so no query is needed. The old copy is taken
    // out before the insert because the write may have changed the ordered fields and so its
    // place.
    std::vector<Doc> result = sub.current;
    std::erase_if(result, [&](const Doc& d) { return d.id == id; });
    if (in_now)
        result.insert(std::upper_bound(result.begin(), result.end(), *stored,
                                       [&](const Doc& a, const Doc& b) { return sub.query.before(a, b); }),
                      *stored);
    replace_result(entry, std::move(result), &frames);
}

void Hub::changed(const std::string& collection, const std::string& id) {
    auto ch = channel(collection, false);
    if (!ch) return;
    std::lock_guard lock(ch->mutex);
    if (ch->dead || ch->entries.empty()) return;
    const std::optional<Doc> stored = store_.get(collection, id);
    Frames frames;
    for (auto& entry : ch->entries)
        update(entry, stored, id, frames);
}

void Hub::resync() {
    // The channels are copied so that the database reads below do not hold mutex_, which push()
    // and subscribe() need.
    std::vector<std::shared_ptr<Channel>> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& [name, ch] : channels_)
            all.push_back(ch);
    }
    for (auto& ch : all) {
        std::lock_guard lock(ch->mutex);
        if (ch->dead) continue;
        for (auto& entry : ch->entries)
            replace_result(entry, first_result(entry.sub));
    }
}

}  // namespace talvora::realtime
