// The realtime_documents table (see store.hpp).
#include "core/realtime/store.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "core/data/timestamp.hpp"

namespace talvora::realtime {

namespace {

// Ends in a space because callers append their WHERE clause. doc_of reads these columns by name,
// and the indexed Store::list repeats them with a table prefix, so the three must change together.
constexpr std::string_view kColumns =
    "SELECT doc_id, data, version, business_id, owner, created_at, updated_at FROM realtime_documents ";
constexpr std::string_view kInsert =
    "INSERT INTO realtime_documents (collection, doc_id, data, version, business_id, owner, bytes, created_at, "
    "updated_at, fields_indexed) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)";
// The version in the WHERE clause is the lock: if another write came first, no row matches and the
// caller sees a count of 0. Owner, business and creation time are left as they were.
constexpr std::string_view kReplace =
    "UPDATE realtime_documents SET data = ?, bytes = ?, version = version + 1, updated_at = ?, fields_indexed = ? "
    "WHERE collection = ? AND doc_id = ? AND version = ?";
constexpr std::string_view kFieldsDrop = "DELETE FROM realtime_fields WHERE collection = ? AND doc_id = ?";
constexpr std::string_view kFieldsAdd =
    "INSERT INTO realtime_fields (collection, field, value_key, doc_id) VALUES ";
constexpr std::string_view kUnindexed =
    "SELECT 1 FROM realtime_documents WHERE collection = ? AND fields_indexed = 0 LIMIT 1";
// Documents with an overlong path stay at fields_indexed = 0 for good. Without the length
// condition each batch would fetch them again and the backlog would never empty.
constexpr std::string_view kPending =
    "SELECT collection, doc_id, data, version FROM realtime_documents WHERE fields_indexed = 0 "
    "AND length(collection) + length(doc_id) <= 700 LIMIT ?";
constexpr std::string_view kMarkIndexed =
    "UPDATE realtime_documents SET fields_indexed = 1 WHERE collection = ? AND doc_id = ? AND version = ? "
    "AND fields_indexed = 0";

// What the field index holds: texts up to 200 bytes, field names up to 100,
// up to 200 elements of an array (a longer array stands as "*", a
// candidate for every value), documents whose collection and id together
// take up to 700 bytes (the others leave their collection read whole).
constexpr std::size_t kMaxKeyText = 200;
constexpr std::size_t kMaxFieldName = 100;
constexpr std::size_t kMaxArrayKeys = 200;
constexpr std::size_t kMaxIndexedPath = 700;
constexpr std::string_view kAnyValue = "*";
// A power of two, so that padded() never exceeds it: a statement carries at most 32 rows, or 128
// parameters.
constexpr std::size_t kFieldRowsPerInsert = 32;

// Texts with a NUL byte are left out because a PostgreSQL text column cannot hold one.
bool indexable_text(const std::string& text, std::size_t limit) {
    return text.size() <= limit && text.find('\0') == std::string::npos;
}

bool indexable_path(const std::string& collection, const std::string& id) {
    return collection.size() + id.size() <= kMaxIndexedPath;
}

// One key per value that compare_values holds equal (1 and 1.0 alike; two
// integers beyond 2^53 may share a key, which only adds a candidate); none
// for a value the index leaves out.
std::optional<std::string> value_key(const Json& v) {
    // The leading letter keeps types apart: true is "b1", the number 1 is "n1" and the text "1" is
    // "s1". It also keeps kAnyValue unique, since the text "*" becomes "s*".
    if (v.is_null()) return std::string("z");
    if (v.is_boolean()) return std::string(v.get<bool>() ? "b1" : "b0");
    if (v.is_number()) {
        double d = v.get<double>();
        if (d == 0) d = 0;  // -0 equals 0
        char buf[40];
        // Seventeen significant digits tell any two different doubles apart, so unequal doubles
        // never share a key, while 1 and 1.0 both print as "n1".
        std::snprintf(buf, sizeof buf, "n%.17g", d);
        return std::string(buf);
    }
    if (v.is_string()) {
        const auto& text = v.get_ref<const std::string&>();
        if (!indexable_text(text, kMaxKeyText)) return std::nullopt;
        return "s" + text;
    }
    if (is_timestamp(v)) {
        const auto& iso = v.begin().value().get_ref<const std::string&>();
        if (!indexable_text(iso, kMaxKeyText)) return std::nullopt;
        return "t" + iso;
    }
    return std::nullopt;
}

// A plain value and an array element give the same kind of row, so 3 and [3] both yield "n3" and a
// look-up finds candidates, not proven matches. The set drops repeated elements. Values without a
// key, such as nested objects or long texts, leave no row.
std::set<std::pair<std::string, std::string>> field_rows(const Json& data) {
    std::set<std::pair<std::string, std::string>> rows;
    for (const auto& [field, value] : data.items()) {
        if (!indexable_text(field, kMaxFieldName)) continue;
        if (value.is_array()) {
            if (value.size() > kMaxArrayKeys) {
                rows.emplace(field, kAnyValue);
                continue;
            }
            for (const auto& element : value)
                if (auto key = value_key(element)) rows.emplace(field, std::move(*key));
        } else if (auto key = value_key(value)) {
            rows.emplace(field, std::move(*key));
        }
    }
    return rows;
}

// Smallest power of two not below n: 5 gives 8, 32 stays 32, and 0 gives 1.
std::size_t padded(std::size_t n) {
    std::size_t width = 1;
    while (width < n) width *= 2;
    return width;
}

// The document's rows of the field index, in place of any it had.
void write_fields(data::Session& s, const std::string& collection, const std::string& id, const Json& data,
                  bool replacing) {
    // The old rows go even when the path turns out too long to index, hence the order of these two
    // lines. A new document has none, which spares the DELETE.
    if (replacing) s.execute(kFieldsDrop, {collection, id});
    if (!indexable_path(collection, id)) return;
    const auto rows = field_rows(data);
    const std::vector<std::pair<std::string, std::string>> all(rows.begin(), rows.end());
    for (std::size_t start = 0; start < all.size(); start += kFieldRowsPerInsert) {
        const std::size_t n = std::min(kFieldRowsPerInsert, all.size() - start);
        // Padded to a power of two with the last row again (skipped as a
        // duplicate), so a few statement texts serve every document.
        const std::size_t width = padded(n);
        std::string sql(kFieldsAdd);
        std::vector<data::Value> params;
        params.reserve(width * 4);
        for (std::size_t i = 0; i < width; ++i) {
            // Past the last row of the batch the index stays at n - 1. With 5 rows and a width of
            // 8, the slots 5, 6 and 7 repeat row 4.
            const auto& [field, key] = all[start + std::min(i, n - 1)];
            sql += i ? ", (?, ?, ?, ?)" : "(?, ?, ?, ?)";
            params.insert(params.end(), {collection, field, key, id});
        }
        sql += " ON CONFLICT DO NOTHING";
        s.execute(sql, params);
    }
}

// The keys of a filter the index can answer, or none.
std::optional<std::vector<std::string>> filter_keys(const Filter& f) {
    // Only top-level fields are indexed, so a filter on a nested path cannot use the index.
    if (f.field.size() != 1 || !indexable_text(f.field[0], kMaxFieldName)) return std::nullopt;
    std::vector<const Json*> values;
    if (f.op == Op::eq || f.op == Op::array_contains) values.push_back(&f.value);
    else if ((f.op == Op::in || f.op == Op::array_contains_any) && f.value.is_array())
        for (const auto& v : f.value) values.push_back(&v);
    else return std::nullopt;
    std::vector<std::string> keys;
    for (const Json* v : values) {
        auto key = value_key(*v);
        // One value without a key rules out the whole filter: documents matching just that value
        // have no row to be found by, and the result would lack them.
        if (!key) return std::nullopt;
        keys.push_back(std::move(*key));
    }
    return keys;
}
constexpr std::string_view kStoredSize =
    "SELECT owner, bytes FROM realtime_documents WHERE collection = ? AND doc_id = ? AND version = ?";
// Makes sure the owner has a row, since the conditional UPDATE that follows reads a count of 0 as
// a passed quota.
constexpr std::string_view kUsageRow = "INSERT INTO realtime_usage (owner) VALUES (?) ON CONFLICT (owner) DO NOTHING";
// Within the quota or not at all (a conditional update: concurrent writes of
// one owner cannot pass it together).
constexpr std::string_view kUsageAdd =
    "UPDATE realtime_usage SET documents = documents + ?, bytes = bytes + ? WHERE owner = ? "
    "AND (? = 0 OR documents + ? <= ?) AND (? = 0 OR bytes + ? <= ?)";
constexpr std::string_view kDelete =
    "DELETE FROM realtime_documents WHERE collection = ? AND doc_id = ? AND version = ?";
constexpr std::string_view kExists = "SELECT 1 FROM realtime_documents WHERE collection = ? AND doc_id = ?";

}  // namespace

// The result says whether the document's path is short enough to be indexed. When it is false, its
// old index rows are gone and no new ones were written.
bool index_document(data::Session& s, const std::string& collection, const std::string& id, const Json& data) {
    write_fields(s, collection, id, data, true);
    return indexable_path(collection, id);
}

namespace {

Doc doc_of(const data::Row& row) {
    Doc d;
    d.id = row.get<std::string>("doc_id");
    // Parsing with exceptions off turns bad text into a non-object, which becomes an empty object
    // below, so one unreadable row does not make a whole list fail.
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
    // A limit of 0 switches its condition off in kUsageAdd. A shrinking write passes 0 for both,
    // so an owner already above the quota can still delete or shorten documents.
    const std::int64_t max_documents = growing ? quota.documents : 0, max_bytes = growing ? quota.bytes : 0;
    if (s.execute(kUsageAdd, {documents, bytes, owner, max_documents, documents, max_documents, max_bytes, bytes,
                              max_bytes}) != 1)
        throw QuotaExceeded(documents > 0 && quota.documents > 0 ? "Too many documents for this visitor"
                                                                 : "Too much stored data for this visitor");
}

data::Value owner_value(const std::string& owner) { return owner.empty() ? data::Value(nullptr) : data::Value(owner); }

}  // namespace

// While the channel is empty, write() sends nothing. The notification calls pg_notify, so a
// channel may only be set on PostgreSQL.
void Store::notify_on_write(std::string channel, std::string instance) {
    channel_ = std::move(channel);
    instance_ = std::move(instance);
}

std::optional<Doc> Store::get(const std::string& collection, const std::string& id) {
    const auto row = db_.query_row(std::string(kColumns) + "WHERE collection = ? AND doc_id = ?", {collection, id});
    if (!row) return std::nullopt;
    return doc_of(*row);
}

// Returns candidates, not the final answer: at most one filter narrows the rows, and the index may
// offer documents that do not match it. The caller still has to apply the whole query.
std::vector<Doc> Store::list(const std::string& collection, std::optional<std::int64_t> business_id,
                             const Query& query) {
    const Filter* chosen = nullptr;
    std::vector<std::string> keys;
    for (const auto& f : query.filters) {
        if (auto k = filter_keys(f)) {
            chosen = &f;
            keys = std::move(*k);
            break;
        }
    }
    // The index is used only when it is complete for the collection. A single document not yet
    // indexed would be missing from the result, so the whole collection is read instead.
    if (!chosen || collection.size() > kMaxIndexedPath || db_.query_row(kUnindexed, {collection}))
        return list(collection, business_id);
    // Arrays too long to index have just this key, so each look-up must include it or it would
    // miss them.
    keys.emplace_back(kAnyValue);
    // Sorting and removing repeats keeps equal keys from taking up placeholders. The values 1, 1.0
    // and 2 end as "*", "n1", "n2", and the width of 4 below repeats "n2".
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // The index rows first (CROSS JOIN keeps SQLite to that order), then each document by its key.
    std::string sql =
        "SELECT d.doc_id, d.data, d.version, d.business_id, d.owner, d.created_at, d.updated_at "
        "FROM realtime_fields f CROSS JOIN realtime_documents d "
        "WHERE f.collection = ? AND f.field = ? AND f.value_key IN (";
    std::vector<data::Value> params{collection, chosen->field[0]};
    const std::size_t width = padded(keys.size());
    for (std::size_t i = 0; i < width; ++i) {
        sql += i ? ", ?" : "?";
        params.emplace_back(keys[std::min(i, keys.size() - 1)]);
    }
    sql += ") AND d.collection = f.collection AND d.doc_id = f.doc_id";
    if (business_id) {
        sql += " AND d.business_id = ?";
        params.emplace_back(*business_id);
    }
    const data::Rows rows = db_.query(sql, params);
    std::vector<Doc> out;
    out.reserve(rows.size());
    std::set<std::string> seen;  // a document under two of the keys comes twice
    for (const auto& row : rows)
        if (seen.insert(row.get<std::string>("doc_id")).second) out.push_back(doc_of(row));
    return out;
}

// Returns how many documents were read, not how many were indexed, so 0 means that nothing
// indexable is pending. Reading happens outside the transactions, which is why kMarkIndexed checks
// the version again.
std::size_t Store::index_pending(std::size_t limit) {
    const data::Rows rows = db_.query(kPending, {static_cast<std::int64_t>(limit)});
    for (const auto& row : rows) {
        const auto collection = row.get<std::string>("collection");
        const auto id = row.get<std::string>("doc_id");
        Json data = Json::parse(row.get<std::string>("data"), nullptr, false);
        if (!data.is_object()) data = Json::object();
        db_.transaction([&](data::Session& s) {
            // A document written since it was read is indexed by that write.
            if (s.execute(kMarkIndexed, {collection, id, row.get<std::int64_t>("version")}) == 1)
                write_fields(s, collection, id, data, true);
        });
    }
    return rows.size();
}

// Without a business id the documents of every business come back. No order is asked of the
// database.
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
    // The notification belongs to the same transaction as the write. PostgreSQL delivers it at
    // commit, so other instances hear nothing of a write that was rolled back and find the new
    // state when they look. A statement that returns false sends none.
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
            // Charged before the INSERT, so a passed quota throws before the document is stored.
            // An ownerless document is not counted.
            charge(s, doc.owner, 1, bytes, quota);
            s.execute(kInsert, {collection, doc.id, data, business_value(doc.business_id), owner_value(doc.owner), bytes,
                                doc.created_at, doc.updated_at,
                                std::int64_t{indexable_path(collection, doc.id) ? 1 : 0}});
            write_fields(s, collection, doc.id, doc.data, false);
            return true;
        });
    } catch (const data::UniqueViolation&) {
        // Two creations can both find no row in the kExists check; the unique key then stops the
        // second, which is reported like any existing document. The catch sits outside write(), so
        // the failed transaction has ended by then.
        return false;
    }
}

// False covers both a document that is gone and one whose version has moved on; the caller has to
// read it again to tell which.
bool Store::replace(const std::string& collection, const Doc& doc, std::int64_t expected_version,
                    const Quota& quota) {
    return write(collection, doc.id, [&](data::Session& s) {
        // The stored size must be read before the UPDATE overwrites it, as the charge is the
        // difference: going from 500 to 800 bytes adds 300, going back subtracts 300. The owner is
        // the stored one, not that of the doc passed in.
        const auto stored = s.query_row(kStoredSize, {collection, doc.id, expected_version});
        if (!stored) return false;
        const std::string data = doc.data.dump();
        const auto bytes = static_cast<std::int64_t>(data.size());
        if (s.execute(kReplace, {data, bytes, doc.updated_at, std::int64_t{indexable_path(collection, doc.id) ? 1 : 0},
                                 collection, doc.id, expected_version}) != 1)
            return false;
        write_fields(s, collection, doc.id, doc.data, true);
        // The creator's usage follows the document's size.
        charge(s, stored->get_opt<std::string>("owner").value_or(""), 0, bytes - stored->get<std::int64_t>("bytes"),
               quota);
        return true;
    });
}

bool Store::remove(const std::string& collection, const std::string& id, std::int64_t expected_version) {
    return write(collection, id, [&](data::Session& s) {
        // Owner and size are needed for the refund and can no longer be read once the row is
        // deleted. The refund is negative in both counts, so charge() applies no limit and an
        // empty quota will do.
        const auto stored = s.query_row(kStoredSize, {collection, id, expected_version});
        if (!stored || s.execute(kDelete, {collection, id, expected_version}) != 1) return false;
        s.execute(kFieldsDrop, {collection, id});
        charge(s, stored->get_opt<std::string>("owner").value_or(""), -1, -stored->get<std::int64_t>("bytes"), {});
        return true;
    });
}

}  // namespace talvora::realtime
