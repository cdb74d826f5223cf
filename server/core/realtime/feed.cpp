// Server-written realtime documents (see feed.hpp).
#include "core/realtime/feed.hpp"

#include <atomic>

#include <spdlog/spdlog.h>

#include "core/data/timestamp.hpp"

namespace talvora::realtime {

namespace {

std::atomic<ChangeSink*> g_sink{nullptr};

// The version compare-and-set of socket writers sees every raise, so a
// client write racing this one starts again from the new state.
constexpr std::string_view kUpsert =
    "INSERT INTO realtime_documents (collection, doc_id, data, version, business_id, created_at, updated_at) "
    "VALUES (?, ?, ?, 1, ?, ?, ?) "
    "ON CONFLICT (collection, doc_id) DO UPDATE SET data = excluded.data, "
    "version = realtime_documents.version + 1, updated_at = excluded.updated_at";

}  // namespace

void set_change_sink(ChangeSink* sink) { g_sink.store(sink); }

void put_document(data::Session& s, const std::string& collection, const std::string& id, std::int64_t business_id,
                  const Json& data) {
    const std::string now = data::now_timestamp();
    s.execute(kUpsert, {collection, id, data.dump(), business_id ? data::Value(business_id) : data::Value(nullptr), now, now});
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
