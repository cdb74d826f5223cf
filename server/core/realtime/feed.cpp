// Server-written realtime documents (see feed.hpp).
#include "core/realtime/feed.hpp"

#include <atomic>

#include <spdlog/spdlog.h>

#include "core/data/timestamp.hpp"
#include "core/realtime/store.hpp"

namespace talvora::realtime {

namespace {

std::atomic<ChangeSink*> g_sink{nullptr};

// The version compare-and-set of socket writers sees every raise, so a
// client write racing this one starts again from the new state.
constexpr std::string_view kUpsert =
    "INSERT INTO realtime_documents (collection, doc_id, data, version, business_id, created_at, updated_at, "
    "fields_indexed) VALUES (?, ?, ?, 1, ?, ?, ?, ?) "
    "ON CONFLICT (collection, doc_id) DO UPDATE SET data = excluded.data, "
    "version = realtime_documents.version + 1, updated_at = excluded.updated_at, "
    "fields_indexed = excluded.fields_indexed";

}  // namespace

void set_change_sink(ChangeSink* sink) { g_sink.store(sink); }

void put_document(data::Session& s, const std::string& collection, const std::string& id, std::int64_t business_id,
                  const Json& data) {
    const std::string now = data::now_timestamp();
    // The document and its field index rows change together.
    s.transaction([&](data::Session& tx) {
        const bool indexed = index_document(tx, collection, id, data);
        tx.execute(kUpsert, {collection, id, data.dump(), business_id ? data::Value(business_id) : data::Value(nullptr),
                             now, now, std::int64_t{indexed ? 1 : 0}});
    });
}

void announce(const std::string& collection, const std::string& id) {
    ChangeSink* sink = g_sink.load();
    if (!sink) return;
    try {
        sink->changed(collection, id);
    } catch (const std::exception& e) {
        spdlog::warn("realtime change of {}/{} not announced: {}", collection, id, e.what());
    }
}

}  // namespace talvora::realtime
