// The realtime_documents table (see store.hpp).
#include "core/realtime/store.hpp"

#include "core/data/timestamp.hpp"

namespace talvora::realtime {

namespace {

constexpr std::string_view kColumns =
    "SELECT doc_id, data, version, business_id, owner, created_at, updated_at FROM realtime_documents ";
constexpr std::string_view kInsert =
    "INSERT INTO realtime_documents (collection, doc_id, data, version, business_id, owner, bytes, created_at, "
    "updated_at) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)";
constexpr std::string_view kReplace =
    "UPDATE realtime_documents SET data = ?, bytes = ?, version = version + 1, updated_at = ? "
    "WHERE collection = ? AND doc_id = ? AND version = ?";
constexpr std::string_view kStoredSize =
    "SELECT owner, bytes FROM realtime_documents WHERE collection = ? AND doc_id = ? AND version = ?";
constexpr std::string_view kUsageRow = "INSERT INTO realtime_usage (owner) VALUES (?) ON CONFLICT (owner) DO NOTHING";
// Within the quota or not at all (a conditional update: concurrent writes of
// one owner cannot pass it together).
constexpr std::string_view kUsageAdd =
    "UPDATE realtime_usage SET documents = documents + ?, bytes = bytes + ? WHERE owner = ? "
    "AND (? = 0 OR documents + ? <= ?) AND (? = 0 OR bytes + ? <= ?)";
constexpr std::string_view kDelete =
    "DELETE FROM realtime_documents WHERE collection = ? AND doc_id = ? AND version = ?";
constexpr std::string_view kExists = "SELECT 1 FROM realtime_documents WHERE collection = ? AND doc_id = ?";

Doc doc_of(const data::Row& row) {
    Doc d;
    d.id = row.get<std::string>("doc_id");
    d.data = Json::parse(row.get<std::string>("data"), nullptr, false);
    if (!d.data.is_object()) d.data = Json::object();
    d.version = row.get<std::int64_t>("version");
    d.business_id = row.get_opt<std::int64_t>("business_id");
    d.owner = row.get_opt<std::string>("owner").value_or("");
    d.created_at = row.get<std::string>("created_at");
    d.updated_at = row.get<std::string>("updated_at");
    return d;
}

data::Value business_value(const std::optional<std::int64_t>& id) {
    return id ? data::Value(*id) : data::Value(nullptr);
}

// Adds `documents` and `bytes` to the owner's usage; throws QuotaExceeded
// when that would pass the quota (a shrinking write always passes).
void charge(data::Session& s, const std::string& owner, std::int64_t documents, std::int64_t bytes,
            const Quota& quota) {
    if (owner.empty()) return;
    s.execute(kUsageRow, {owner});
    const bool growing = documents > 0 || bytes > 0;
    const std::int64_t max_documents = growing ? quota.documents : 0, max_bytes = growing ? quota.bytes : 0;
    if (s.execute(kUsageAdd, {documents, bytes, owner, max_documents, documents, max_documents, max_bytes, bytes,
                              max_bytes}) != 1)
        throw QuotaExceeded(documents > 0 && quota.documents > 0 ? "Too many documents for this visitor"
                                                                 : "Too much stored data for this visitor");
}

data::Value owner_value(const std::string& owner) { return owner.empty() ? data::Value(nullptr) : data::Value(owner); }

}  // namespace

void Store::notify_on_write(std::string channel, std::string instance) {
    channel_ = std::move(channel);
    instance_ = std::move(instance);
}

std::optional<Doc> Store::get(const std::string& collection, const std::string& id) {
    const auto row = db_.query_row(std::string(kColumns) + "WHERE collection = ? AND doc_id = ?", {collection, id});
    if (!row) return std::nullopt;
    return doc_of(*row);
}

std::vector<Doc> Store::list(const std::string& collection, std::optional<std::int64_t> business_id) {
    const data::Rows rows = business_id ? db_.query(std::string(kColumns) + "WHERE collection = ? AND business_id = ?",
                                                    {collection, *business_id})
                                        : db_.query(std::string(kColumns) + "WHERE collection = ?", {collection});
    std::vector<Doc> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(doc_of(row));
    return out;
}

template <class F>
bool Store::write(const std::string& collection, const std::string& id, F&& statement) {
    return db_.transaction([&](data::Session& s) {
        if (!statement(s)) return false;
        if (!channel_.empty())
            s.query("SELECT pg_notify(?, ?)", {channel_, Json{{"o", instance_}, {"c", collection}, {"d", id}}.dump()});
        return true;
    });
}

bool Store::insert(const std::string& collection, const Doc& doc, const Quota& quota) {
    try {
        return write(collection, doc.id, [&](data::Session& s) {
            // A plain INSERT: the unique key makes a concurrent creation fail.
            if (s.query_row(kExists, {collection, doc.id})) return false;
            const std::string data = doc.data.dump();
            const auto bytes = static_cast<std::int64_t>(data.size());
            charge(s, doc.owner, 1, bytes, quota);
            s.execute(kInsert, {collection, doc.id, data, business_value(doc.business_id), owner_value(doc.owner), bytes,
                                doc.created_at, doc.updated_at});
            return true;
        });
    } catch (const data::UniqueViolation&) {
        return false;
    }
}

bool Store::replace(const std::string& collection, const Doc& doc, std::int64_t expected_version,
                    const Quota& quota) {
    return write(collection, doc.id, [&](data::Session& s) {
        const auto stored = s.query_row(kStoredSize, {collection, doc.id, expected_version});
        if (!stored) return false;
        const std::string data = doc.data.dump();
        const auto bytes = static_cast<std::int64_t>(data.size());
        if (s.execute(kReplace, {data, bytes, doc.updated_at, collection, doc.id, expected_version}) != 1) return false;
        // The creator's usage follows the document's size.
        charge(s, stored->get_opt<std::string>("owner").value_or(""), 0, bytes - stored->get<std::int64_t>("bytes"),
               quota);
        return true;
    });
}

bool Store::remove(const std::string& collection, const std::string& id, std::int64_t expected_version) {
    return write(collection, id, [&](data::Session& s) {
        const auto stored = s.query_row(kStoredSize, {collection, id, expected_version});
        if (!stored || s.execute(kDelete, {collection, id, expected_version}) != 1) return false;
        charge(s, stored->get_opt<std::string>("owner").value_or(""), -1, -stored->get<std::int64_t>("bytes"), {});
        return true;
    });
}

}  // namespace talvora::realtime
