// The stored documents: table realtime_documents, one row per document
// (collection path, id, JSON data, a version raised by every write, the
// business it belongs to where that applies, and its times). Writes are
// compare-and-set on the version, so a read-modify-write that lost a race
// is detected and retried by the caller instead of overwriting the other
// writer. On PostgreSQL each write also notifies the other instances in the
// same transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/database.hpp"
#include "core/realtime/document.hpp"
#include "core/realtime/query.hpp"

namespace talvora::realtime {

// What one owner's documents may hold together (0: unbounded).
struct Quota {
    std::int64_t documents = 0;
    std::int64_t bytes = 0;
};

struct QuotaExceeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Puts the field index rows of document collection/id (holding `data`) in
// place of any it had, in the caller's transaction; returns whether the
// document is indexed (its fields_indexed value).
bool index_document(data::Session& s, const std::string& collection, const std::string& id, const Json& data);

class Store {
public:
    explicit Store(data::Database& db) : db_(db) {}

    // Every write then runs `SELECT pg_notify(channel, {"o": instance, "c":
    // collection, "d": id})` in its transaction (PostgreSQL only).
    void notify_on_write(std::string channel, std::string instance);

    std::optional<Doc> get(const std::string& collection, const std::string& id);
    // The collection's documents; with `business_id`, only that business's.
    std::vector<Doc> list(const std::string& collection, std::optional<std::int64_t> business_id);
    // The documents that may satisfy `query` (every one that does, perhaps
    // more): those the field index holds for one of its value filters (==,
    // in, array-contains, array-contains-any on a top-level field), or the
    // whole collection when no filter can use the index or some document of
    // the collection is not indexed yet.
    std::vector<Doc> list(const std::string& collection, std::optional<std::int64_t> business_id,
                          const Query& query);
    // Indexes up to `limit` documents stored before the field index existed
    // (or by a writer that left them out); returns how many were looked at.
    std::size_t index_pending(std::size_t limit);

    // False when a document with that id exists (now).
    // A document with an owner counts against that owner's `quota`; a write
    // beyond it throws QuotaExceeded and stores nothing.
    bool insert(const std::string& collection, const Doc& doc, const Quota& quota = {});
    // False when the stored version is no longer `expected_version`.
    bool replace(const std::string& collection, const Doc& doc, std::int64_t expected_version,
                 const Quota& quota = {});
    bool remove(const std::string& collection, const std::string& id, std::int64_t expected_version);

    data::Database& db() { return db_; }

private:
    template <class F>
    bool write(const std::string& collection, const std::string& id, F&& statement);

    data::Database& db_;
    std::string channel_;
    std::string instance_;
};

}  // namespace talvora::realtime
