// Document operations with access checks (see engine.hpp).
#include "core/realtime/engine.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::realtime {

namespace {

// Resolves a path to its access rule and parent document, and judges documents against them before
// returning or storing them. Writes share one optimistic loop: load the document, apply the
// change, check the result, then store it on condition that the loaded version is still current,
// going round again if another writer came first. Deletes follow the same pattern. After a
// successful change the hub is told the collection and id. Live queries carry the same read
// predicate that filters get() and query(). This constant bounds both loops.
constexpr int kWriteAttempts = 64;
constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;
// An anonymous visitor's documents: each at most 64 KiB, together at most
// 2,000 documents and 4 MiB, so one visitor cannot fill the store.
constexpr std::size_t kMaxVisitorDocumentBytes = 64 * 1024;
constexpr Quota kVisitorQuota{2000, 4 * 1024 * 1024};
// Applied to the finished result in query(), after filtering; anything beyond it is cut off
// without an error.
constexpr std::size_t kMaxQueryDocuments = 5000;

class DatabaseDirectory : public Directory {
public:
    explicit DatabaseDirectory(data::Database& db) : db_(db) {}

    // True only if every id is an active user of the business. The row count is compared with the
    // number of ids, so ids must be distinct: {7, 7} matches one row against two ids and gives
    // false. An empty list returns early, since it would leave "IN ()" without a placeholder.
    bool users_in_business(const std::vector<std::int64_t>& ids, std::int64_t business_id) override {
        if (ids.empty() || business_id == 0) return false;
        // One placeholder per id; the ids themselves are bound.
        std::string sql = "SELECT COUNT(*) AS n FROM users WHERE is_active = 1 AND business_id = ? AND id IN (";
        // Values are bound by position: the business comes first, then the ids in the order of
        // their placeholders.
        std::vector<data::Value> params{business_id};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            sql += i ? ", ?" : "?";
            params.emplace_back(ids[i]);
        }
        sql += ")";
        const auto row = db_.query_row(sql, params);
        return row && row->get<std::int64_t>("n") == static_cast<std::int64_t>(ids.size());
    }

private:
    data::Database& db_;
};

[[noreturn]] void denied() { throw Forbidden("Missing or insufficient permissions"); }

// The time of a write into `collection`: the clock to the millisecond, but
// always later than the previous write's into the same collection on this
// instance, so documents stamped one after another (a writer's messages)
// sort in the order they were written. Only collections written within the
// last millisecond are remembered.
std::string write_time(const std::string& collection) {
    using namespace std::chrono;
    // One mutex and map serve all threads in the process, so writes handled at the same time still
    // get distinct times within a collection.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::int64_t> last;
    const std::int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::int64_t at = now;
    {
        std::lock_guard lock(mutex);
        // An entry older than `now` can go, because the next write there would get the clock's
        // time anyway. Entries at or ahead of `now` must stay, or a time could be given out twice.
        if (last.size() > 4096) std::erase_if(last, [&](const auto& entry) { return entry.second < now; });
        auto [it, fresh] = last.try_emplace(collection, now);
        // If the last time is 1000 and the clock still says 1000, this write gets 1001 and the
        // next 1002. Once the clock reads 1500, it gets 1500. A clock that steps back also
        // continues from the last time.
        if (!fresh) at = it->second = std::max(now, it->second + 1);
    }
    return data::format_timestamp(system_clock::time_point(milliseconds(at)));
}

// A stored write stands even when telling the live queries fails.
void tell(Hub& hub, const std::string& collection, const std::string& id) {
    try {
        hub.changed(collection, id);
    } catch (const std::exception& e) {
        spdlog::error("realtime fan-out of {}/{} failed: {}", collection, id, e.what());
    }
}

}  // namespace

Engine::Engine(Store& store, Hub& hub)
    : store_(store), hub_(hub), directory_(std::make_unique<DatabaseDirectory>(store.db())) {}

Engine::Target Engine::target(const Path& path) {
    const Rule* rule = find_rule(collection_shape(path.collection()));
    if (!rule) denied();
    Target t{rule, std::nullopt};
    if (auto parent = path.parent_document()) t.parent = store_.get(parent->collection(), parent->id());
    return t;
}

std::function<bool(const Doc&)> Engine::reader(const Principal& who, const Target& t) const {
    Directory* directory = directory_.get();
    // Everything is captured by value because a live query keeps the predicate after this call
    // returns, and the parent pointer then refers to the closure's own copy. The directory is only
    // a raw pointer, so the engine must outlive each predicate it hands out.
    return [who, rule = t.rule, parent = t.parent, directory](const Doc& doc) {
        const Check check{who, Action::read, doc.id, &doc, nullptr, parent ? &*parent : nullptr, *directory};
        return allowed(*rule, check);
    };
}

void Engine::check_collection(const Principal& who, const Target& t, const Path& collection) const {
    // query() and subscribe() use who.business_id as their filter for scoped rules, so a caller
    // without a business has to be turned away first.
    if (t.rule->business_scoped && (!who.is_user() || who.business_id == 0)) denied();
    if (!collection.parent_document()) return;  // top level: documents are checked one by one
    const std::string no_id;
    // The empty id and null document stand for the listing as a whole, so a rule for a
    // sub-collection must cope with a read check that has no document.
    const Check whole{who, Action::read, no_id, nullptr, nullptr, t.parent ? &*t.parent : nullptr, *directory_};
    if (!allowed(*t.rule, whole)) denied();
}

std::optional<Doc> Engine::get(const Principal& who, const Path& path) {
    if (!path.is_document()) throw BadRequest("path", "Not a document path");
    const Target t = target(path);
    auto doc = store_.get(path.collection(), path.id());
    // A missing document skips the check, as there is nothing to judge, and the caller gets none
    // instead of an error.
    if (doc && !reader(who, t)(*doc)) denied();
    return doc;
}

std::vector<Doc> Engine::query(const Principal& who, const Path& path, const Query& query) {
    if (path.is_document()) throw BadRequest("path", "Not a collection path");
    const Target t = target(path);
    check_collection(who, t, path);
    std::vector<Doc> docs =
        store_.list(path.collection(), t.rule->business_scoped ? std::optional(who.business_id) : std::nullopt, query);
    const auto visible = reader(who, t);
    // Hidden documents are dropped before run_query(), so it selects and orders only among those
    // the caller may read.
    std::erase_if(docs, [&](const Doc& d) { return !visible(d); });
    auto result = run_query(std::move(docs), query);
    if (result.size() > kMaxQueryDocuments) result.resize(kMaxQueryDocuments);
    return result;
}

// Creates or changes one document. The two flags are tested again on each attempt, so an update
// whose document is deleted meanwhile ends in NotFound, and a create that loses its id to another
// writer ends in Conflict.
Doc Engine::write(const Principal& who, const Path& path, const Json& data, WriteMode mode, bool must_exist,
                  bool must_not_exist) {
    if (!path.is_document()) throw BadRequest("path", "Not a document path");
    const Target t = target(path);
    const std::string collection = path.collection();
    const Doc* parent = t.parent ? &*t.parent : nullptr;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        // Read anew on each attempt, since the change, the access check and the version must all
        // rest on the same state.
        const std::optional<Doc> before = store_.get(collection, path.id());
        if (must_exist && !before) throw NotFound("No document to update");
        if (must_not_exist && before) throw Conflict("Document already exists");
        const std::string now = write_time(collection);
        Doc doc;
        doc.id = path.id();
        doc.data = apply_write(before ? &before->data : nullptr, data, mode, now);
        // A message's time is the server's at its creation, and stays.
        if (const auto stamp = server_time_field(collection_shape(collection)); !stamp.empty()) {
            const std::string key(stamp);
            // A client cannot choose this field. A new document gets the write time, an existing
            // one gets its old value back, and if the old document had no such field, whatever the
            // client sent is removed.
            if (!before) doc.data[key] = timestamp_value(now);
            else if (const auto kept = before->data.find(key); kept != before->data.end()) doc.data[key] = *kept;
            else doc.data.erase(key);
        }
        // Measured on the serialized result rather than the request, so a small merge into a large
        // document can still exceed the limit.
        const std::size_t size = doc.data.dump().size();
        if (size > kMaxDocumentBytes || (who.is_visitor() && size > kMaxVisitorDocumentBytes))
            throw PayloadTooLarge("Document too large");
        // The rule sees the stored document and the data as it would be stored, so the check must
        // come after the change is applied and the server time is set.
        const Check check{who,        before ? Action::update : Action::create,
                          doc.id,     before ? &*before : nullptr,
                          &doc.data,  parent,
                          *directory_};
        if (!allowed(*t.rule, check)) denied();
        doc.version = before ? before->version + 1 : 1;
        doc.created_at = before ? before->created_at : now;
        doc.updated_at = now;
        // Business, owner and creation time are fixed by the first write. Someone who edits the
        // document later does not take it over.
        doc.business_id =
            before ? before->business_id : (who.business_id ? std::optional(who.business_id) : std::nullopt);
        doc.owner = before ? before->owner : (who.is_visitor() ? who.uid : std::string());
        // Visitors are held to their quota; a user's write into a visitor's
        // document still counts towards the visitor's usage.
        const Quota quota = who.is_visitor() ? kVisitorQuota : Quota{};
        bool stored = false;
        try {
            // Replacing passes the version that was read: if that was 4, the document is stored as
            // 5 only while 4 is still current. False means another writer was first, and the loop
            // starts again. An exceeded quota leaves the loop at once.
            stored = before ? store_.replace(collection, doc, before->version, quota)
                            : store_.insert(collection, doc, quota);
        } catch (const QuotaExceeded& e) {
            throw TooManyRequests(e.what());
        }
        if (stored) {
            tell(hub_, collection, doc.id);
            return doc;
        }
    }
    throw Conflict("The document keeps changing; try again");
}

Doc Engine::create(const Principal& who, const Path& path, const Json& data) {
    if (path.is_document()) throw BadRequest("path", "Not a collection path");
    Path doc = path;
    doc.segments.push_back(new_document_id());
    // must_not_exist keeps a generated id that is already taken from overwriting the document
    // there.
    return write(who, doc, data, WriteMode::set, false, true);
}

Doc Engine::set(const Principal& who, const Path& path, const Json& data, bool merge) {
    return write(who, path, data, merge ? WriteMode::merge : WriteMode::set, false, false);
}

Doc Engine::update(const Principal& who, const Path& path, const Json& data) {
    return write(who, path, data, WriteMode::update, true, false);
}

void Engine::remove(const Principal& who, const Path& path) {
    if (!path.is_document()) throw BadRequest("path", "Not a document path");
    const Target t = target(path);
    const std::string collection = path.collection();
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const std::optional<Doc> before = store_.get(collection, path.id());
        // Deleting a missing document counts as success, also when another caller removed it
        // between two attempts.
        if (!before) return;
        const Check check{who,        Action::remove, before->id, &*before, nullptr, t.parent ? &*t.parent : nullptr,
                          *directory_};
        if (!allowed(*t.rule, check)) denied();
        // The version ties the delete to the state the rule approved. If the document has changed,
        // it is loaded and judged again.
        if (store_.remove(collection, before->id, before->version)) {
            tell(hub_, collection, before->id);
            return;
        }
    }
    throw Conflict("The document keeps changing; try again");
}

void Engine::subscribe(const Principal& who, const std::shared_ptr<Client>& client, std::int64_t id, const Path& path,
                       const Query& query) {
    const Target t = target(path);
    Subscription sub;
    sub.id = id;
    sub.collection = path.collection();
    sub.query = query;
    sub.visible = reader(who, t);
    if (t.rule->business_scoped) sub.business_id = who.business_id;
    if (path.is_document()) {
        sub.doc_id = path.id();
        // A document that does not exist yet is accepted, so a client can wait for its creation.
        // One that exists but is hidden from the caller is refused.
        if (auto doc = store_.get(sub.collection, path.id()); doc && !sub.visible(*doc)) denied();
    } else {
        check_collection(who, t, path);
    }
    // Comes last, so that a refused request never reaches the hub.
    hub_.subscribe(client, std::move(sub));
}

void Engine::unsubscribe(const Client* client, const Path& path, std::int64_t id) {
    // subscribe() files document queries under their collection too, so path.collection() finds
    // either kind.
    hub_.unsubscribe(client, path.collection(), id);
}

}  // namespace talvora::realtime
