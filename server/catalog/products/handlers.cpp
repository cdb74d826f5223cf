// The products of the caller's active branch: the list with search, filters,
// exact identifier lookup and paging; one product; create, update, delete and
// bulk delete. Every product belongs to one business and one branch (the
// active branch, which X-Branch-Id chooses); another business's or branch's
// product is not found. SKU and barcode are unique within a branch.
#include <algorithm>
#include <charconv>
#include <functional>
#include <set>

#include "catalog/products/handlers.hpp"
#include "catalog/products/products.hpp"
#include "core/api/errors.hpp"
#include "core/app/route.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/query.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::catalog::products {

using app::business_of;

namespace {

constexpr const char* kNotFound = "Product not found";
constexpr const char* kSkuTaken = "A product with this SKU already exists";
constexpr const char* kBarcodeTaken = "A product with this barcode already exists";
constexpr std::size_t kMaxBulk = 5000;
// Words beyond the eighth are dropped, which bounds the number of joins or probes in one search.
constexpr std::size_t kMaxSearchWords = 8;

// A WHERE clause built from conditions written here, values always bound.
struct Where {
    std::string sql;
    std::vector<data::Value> params;
    int conditions = 0;
    void add(std::string_view condition, std::vector<data::Value> values = {}) {
        ++conditions;
        sql += sql.empty() ? "WHERE " : " AND ";
        sql += condition;
        params.insert(params.end(), values.begin(), values.end());
    }
};

// Confines a query to the caller's business and active branch. The query must name the products
// table `p`.
void scope(Where& w, const AuthContext& ctx) {
    w.add("p.business_id = ?", {business_of(ctx)});
    w.add("p.branch_id = ?", {ctx.branch_id});
}

// A missing or empty parameter gives the fallback. Text that isn't a whole number, or is below the
// minimum, is a 400, while a value above the maximum is cut down: limit=5000 becomes 2000, limit=0
// is refused.
int whole_param(const Request& request, std::string_view name, int fallback, int min, int max) {
    const auto text = request.query_param(name);
    if (!text || text->empty()) return fallback;
    int n = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    // The check on `end` refuses trailing text such as "12x", which from_chars would read as 12. A
    // number too large for int sets `ec` and is refused, not cut down.
    if (ec != std::errc{} || end != text->data() + text->size() || n < min)
        throw BadRequest(std::string(name), std::string(name) + " must be a whole number of at least " +
                                                std::to_string(min));
    return std::min(n, max);
}

std::optional<std::string> filter_param(const Request& request, std::string_view name) {
    auto v = request.query_param(name);
    if (!v) return std::nullopt;
    std::string text = *v;
    // For text of blanks alone the search returns npos and this erases everything. On the next
    // line npos + 1 wraps to 0, which is harmless on an empty string.
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    // Blank text and "all" both mean no filter, so a form can send its default choice unchanged.
    // The comparison is case-sensitive.
    if (text.empty() || text == "all") return std::nullopt;
    return text;
}

// Name search: every word is a prefix of a word of the product, or the
// whole text is its SKU or barcode. The page is read from the term index in
// key order (product id, newest first) and stops at the page: the longest
// word leads (its prefix matches fewest products), the other words and the
// list's filters are probed per candidate, so neither a common word nor a
// large category is gathered and sorted.
struct Search {
    std::vector<std::string> words;
    std::string whole;  // looked up besides the words when it is not the only word
    bool empty() const { return words.empty() && whole.empty(); }
};

Search read_search(std::string_view text) {
    Search out;
    out.words = search_words(text);
    if (out.words.size() > kMaxSearchWords) out.words.resize(kMaxSearchWords);
    out.whole = whole_term(text);
    if (out.words.size() == 1 && out.words.front() == out.whole) out.whole.clear();
    return out;
}

constexpr std::string_view kTermProbe =
    "EXISTS (SELECT 1 FROM product_search_terms o WHERE o.business_id = p.business_id AND o.term = ? AND "
    "o.product_id = p.id)";

// "FROM ... WHERE ..." of the products whose terms hold every word and that
// pass `filters`, read newest first (`order`): led by the term index of the
// longest word (within the category's own terms when the list is narrowed to
// one), the other words probed.
struct Driver {
    Where w;
    std::string order;
};

std::size_t lead_word(const Search& q) {
    std::size_t lead = 0;
    for (std::size_t i = 1; i < q.words.size(); ++i)
        if (q.words[i].size() > q.words[lead].size()) lead = i;
    return lead;
}

Driver words_driver(const Search& q, const AuthContext& ctx, const Where& filters,
                    const std::optional<std::string>& category) {
    const std::size_t lead = lead_word(q);
    Driver d;
    d.order = "t.product_id";
    d.w.sql = "FROM product_search_terms t CROSS JOIN products p WHERE t.business_id = ? AND ";
    d.w.params = {ctx.business_id};
    // Within a category, the terms of that category only (their own index).
    if (category) {
        d.w.sql += "t.category = lower(?) AND ";
        d.w.params.emplace_back(*category);
    }
    d.w.sql += "t.term = ? AND p.id = t.product_id";
    d.w.params.emplace_back(q.words[lead]);
    for (std::size_t i = 0; i < q.words.size(); ++i) {
        if (i == lead) continue;
        d.w.sql += " AND " + std::string(kTermProbe);
        d.w.params.emplace_back(q.words[i]);
    }
    d.w.sql += " AND " + filters.sql.substr(6);  // without its "WHERE "
    d.w.params.insert(d.w.params.end(), filters.params.begin(), filters.params.end());
    return d;
}

// The word matches counted up to the bound. The terms are the business's:
// when nothing but the branch (and the category, which the terms carry)
// narrows the list and that branch holds every product of the business, the
// terms alone are counted, without reading a product per match.
data::Total words_total(data::Session& s, const Search& q, const AuthContext& ctx, const Where& filters,
                        const std::optional<std::string>& category, const Driver& driver) {
    const int scope_only = 2 + (category ? 1 : 0);
    if (filters.conditions == scope_only) {
        const auto kept = s.query_row(
            "SELECT COALESCE(SUM(CASE WHEN branch_id = ? THEN total ELSE 0 END), 0) AS here, "
            "COALESCE(SUM(total), 0) AS everywhere FROM list_totals WHERE table_name = 'products' AND business_id = ?",
            {ctx.branch_id, ctx.business_id});
        if (kept && kept->get<std::int64_t>("here") == kept->get<std::int64_t>("everywhere")) {
            const std::size_t lead = lead_word(q);
            std::string sql = "FROM product_search_terms t WHERE t.business_id = ? AND ";
            std::vector<data::Value> params = {ctx.business_id};
            if (category) {
                sql += "t.category = lower(?) AND ";
                params.emplace_back(*category);
            }
            sql += "t.term = ?";
            params.emplace_back(q.words[lead]);
            for (std::size_t i = 0; i < q.words.size(); ++i) {
                if (i == lead) continue;
                sql += " AND EXISTS (SELECT 1 FROM product_search_terms o WHERE o.business_id = t.business_id AND "
                       "o.term = ? AND o.product_id = t.product_id)";
                params.emplace_back(q.words[i]);
            }
            return data::bounded_count(s, sql, params);
        }
    }
    return data::bounded_count(s, driver.w.sql, driver.w.params);
}

// The products that only the whole text finds (an SKU or barcode with
// punctuation), newest first: a handful at most.
std::vector<std::int64_t> whole_only(data::Session& s, const Search& q, std::int64_t business_id,
                                     const Where& filters) {
    if (q.whole.empty()) return {};
    std::string sql = "SELECT p.id FROM product_search_terms t CROSS JOIN products p WHERE t.business_id = ? AND "
                      "t.term = ? AND p.id = t.product_id AND " +
                      filters.sql.substr(6);
    std::vector<data::Value> params = {business_id, q.whole};
    params.insert(params.end(), filters.params.begin(), filters.params.end());
    if (!q.words.empty()) {
        sql += " AND NOT (";
        for (std::size_t i = 0; i < q.words.size(); ++i) {
            sql += (i ? " AND " : "") + std::string(kTermProbe);
            params.emplace_back(q.words[i]);
        }
        sql += ")";
    }
    sql += " ORDER BY t.product_id DESC LIMIT ?";
    params.emplace_back(data::kCountBound);
    std::vector<std::int64_t> ids;
    for (const auto& row : s.query(sql, params)) ids.push_back(row.get<std::int64_t>(0));
    return ids;
}

// The ids of a list page, newest first. On PostgreSQL the business is
// matched with ANY (not folded into a constant) and kept in the ordering, so
// that every plan, a generic one too, reads the (business, branch, ...)
// indexes in key order instead of walking the primary key past other
// businesses' newer products. An exact lookup (a row or two) reads its
// identifier's index as it is.
std::string page_sql(const Where& filters, data::Dialect dialect, bool exact) {
    constexpr std::string_view kBusiness = "WHERE p.business_id = ?";
    if (dialect != data::Dialect::postgres || exact || !filters.sql.starts_with(kBusiness))
        return "SELECT p.id FROM products p " + filters.sql + " ORDER BY p.id DESC LIMIT ? OFFSET ?";
    return "SELECT p.id FROM products p WHERE p.business_id = ANY(ARRAY[CAST(? AS BIGINT)])" + filters.sql.substr(kBusiness.size()) +
           " ORDER BY p.business_id DESC, p.id DESC LIMIT ? OFFSET ?";
}

// The list's filters from the query (see list_products).
Where list_filters(const Request& request, const AuthContext& ctx, data::Session& s) {
    Where w;
    scope(w, ctx);
    const bool refs = has_reference_tables(s);
    if (auto barcode = filter_param(request, "barcode"))
        w.add("p.barcode = ? AND p.barcode IS NOT NULL AND p.barcode <> ''", {*barcode});
    if (auto sku = filter_param(request, "sku")) {
        std::string lowered = *sku;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        w.add("lower(p.sku) = ? AND p.sku IS NOT NULL AND p.sku <> ''", {lowered});
    }
    if (auto status = filter_param(request, "status")) {
        if (*status != "active" && *status != "pending" && *status != "inactive")
            throw BadRequest("status", "status must be one of active, pending, inactive");
        w.add("p.status = ?", {*status});
    }
    // Products keep their category's name (the tree renames them with it); an
    // index on it serves the filter.
    const auto category = filter_param(request, "category");
    if (category) w.add("lower(p.category) = lower(?)", {*category});
    if (auto supplier = filter_param(request, "supplier")) {
        if (refs)
            w.add("(lower(p.supplier) = lower(?) OR p.supplier_id IN (SELECT id FROM suppliers WHERE business_id = ? "
                  "AND lower(name) = lower(?)))",
                  {*supplier, ctx.business_id, *supplier});
        else
            w.add("lower(p.supplier) = lower(?)", {*supplier});
    }
    if (auto condition = filter_param(request, "condition")) w.add("lower(p.condition) = lower(?)", {*condition});
    if (auto low = request.query_param("lowStock"); low && *low == "true")
        w.add("p.stock_milli <= p.low_stock_threshold * 1000");
    return w;
}

// Runs in the caller's session, so inside a transaction it also sees that transaction's own
// writes. Create and update rely on this to read back the row they have just written.
std::optional<data::Row> find_product(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    return s.query_row(select_sql(s) + "WHERE p.id = ? AND p.business_id = ? AND p.branch_id = ?",
                       {id, business_of(ctx), ctx.branch_id});
}

// Gives nothing both for a column that is not being changed and for one being set to null;
// `check_unique` skips its query in either case.
std::optional<std::string> text_value(const data::Value* v) {
    if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
}

// Checks the references of `changes` against the business's reference lists
// (when they exist) and fills the names they imply: the category name of a
// chosen category, the supplier and manufacturer names of chosen ones.
void resolve_references(data::Session& s, const AuthContext& ctx, Changes& changes) {
    if (!has_reference_tables(s)) return;
    // One row per reference: the column that holds the id, the body field named in the error, the
    // table to look in, and the column that takes the name. Taxes have no such name column, hence
    // the null pointer and the tests for it.
    struct Ref {
        const char* column;
        const char* field;
        const char* table;
        const char* name_column;  // filled from the reference's name unless the body sets it
        const char* missing;
    };
    static constexpr Ref refs[] = {
        {"category_id", "categoryId", "categories", "category", "Category not found"},
        {"supplier_id", "supplierId", "suppliers", "supplier", "Supplier not found"},
        {"manufacturer_id", "manufacturerId", "manufacturers", "manufacturer", "Manufacturer not found"},
        {"tax_id", "taxId", "taxes", nullptr, "Tax not found"},
    };
    for (const auto& ref : refs) {
        const data::Value* v = changes.find(ref.column);
        if (!v) continue;
        // Clearing a reference also clears the name it implied: {"supplierId": null} sets the
        // supplier name to null too, unless the body gives a name of its own.
        if (std::holds_alternative<std::nullptr_t>(*v)) {
            if (ref.name_column && !changes.has(ref.name_column)) changes.set(ref.name_column, nullptr);
            continue;
        }
        // The lookup includes the business, so another business's id is refused like one that does
        // not exist. The value must be an integer by now, since std::get throws for other types.
        // The table name is joined into the SQL and has to come from the constants above.
        const auto row = s.query_row(std::string("SELECT name FROM ") + ref.table + " WHERE id = ? AND business_id = ?",
                                     {std::get<std::int64_t>(*v), ctx.business_id});
        if (!row) throw BadRequest(ref.field, ref.missing);
        if (ref.name_column && !changes.has(ref.name_column)) changes.set(ref.name_column, row->get<std::string>(0));
    }
}

// 409 with a specific message when another product of the branch has the SKU
// or barcode that the row will have.
void check_unique(data::Session& s, const AuthContext& ctx, const Changes& changes, std::int64_t self) {
    // Runs only when the write sets a SKU. A blank SKU conflicts with nothing, because the query
    // leaves out rows with an empty one, so several products may go without.
    if (auto sku = text_value(changes.find("sku"))) {
        std::string lowered = *sku;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // `self` keeps a product from conflicting with itself when an update sends its SKU
        // unchanged. Create passes 0, which excludes no real product.
        if (s.query_row("SELECT id FROM products WHERE business_id = ? AND branch_id = ? AND lower(sku) = ? AND sku IS "
                        "NOT NULL AND sku <> '' AND id <> ?",
                        {ctx.business_id, ctx.branch_id, lowered, self}))
            throw Conflict(kSkuTaken);
    }
    if (auto barcode = text_value(changes.find("barcode"))) {
        // Barcodes are compared exactly, while SKUs ignore case.
        if (s.query_row("SELECT id FROM products WHERE business_id = ? AND branch_id = ? AND barcode = ? AND barcode "
                        "IS NOT NULL AND barcode <> '' AND id <> ?",
                        {ctx.business_id, ctx.branch_id, *barcode, self}))
            throw Conflict(kBarcodeTaken);
    }
}

// A write that loses a race on the unique indexes still answers 409.
template <class F>
auto unique_identifiers(F&& write) {
    try {
        // The callers pass their whole transaction as `write`, so the exception arrives here after
        // the transaction has been left, and the two checks in `check_unique` can stay plain reads
        // without a lock.
        return write();
    } catch (const data::UniqueViolation& e) {
        if (e.involves("barcode")) throw Conflict(kBarcodeTaken);
        throw Conflict(kSkuTaken);
    }
}

// Ask this after `resolve_references`, which may add the category: a body with just a categoryId
// changes the category name and so the search terms. A change of price or stock alone needs no
// reindexing.
bool search_touched(const Changes& c) {
    return c.has("name") || c.has("category") || c.has("sku") || c.has("barcode");
}

std::vector<std::int64_t> read_ids(const Json& body) {
    auto it = body.find("ids");
    if (it == body.end() || !it->is_array() || it->empty())
        throw BadRequest("ids", "ids must be a non-empty list of product ids");
    // Measured on the list as sent, before repeats are removed.
    if (it->size() > kMaxBulk) throw BadRequest("ids", "ids may hold at most " + std::to_string(kMaxBulk) + " ids");
    // The set removes repeats and sorts: [7, "7", 3] becomes 3, 7. `bulk_delete_products` compares
    // the number of rows found with the number of ids, so a repeat left in would look like a
    // missing product.
    std::set<std::int64_t> ids;
    for (const auto& v : *it) {
        // Zero marks an unreadable id. Fractions, booleans and null leave it as it is, text such
        // as "12x" is set back to it, and the test below refuses it together with negative ids.
        std::int64_t id = 0;
        if (v.is_number_integer()) {
            id = v.get<std::int64_t>();
        } else if (v.is_string()) {
            const auto& text = v.get_ref<const std::string&>();
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
            if (ec != std::errc{} || end != text.data() + text.size()) id = 0;
        }
        if (id <= 0) throw BadRequest("ids", "ids must be a non-empty list of product ids");
        ids.insert(id);
    }
    return {ids.begin(), ids.end()};
}

}  // namespace

// GET /admin/products: the active branch's products, newest first, in paging
// form (a). Query: page (from 1), limit (20, at most 2000), search (words of
// the name, category, SKU or barcode, by prefix), category, supplier and
// condition (names, "all" for none), status, lowStock=true, and the exact
// lookups barcode=<code> and sku=<code> (SKU ignoring case).
Response list_products(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const int page = whole_param(request, "page", 1, 1, 1'000'000'000);
    const int limit = whole_param(request, "limit", 20, 1, static_cast<int>(data::kMaxPageLimit));
    const std::int64_t offset = static_cast<std::int64_t>(page - 1) * limit;
    const Search search = read_search(request.query_param("search").value_or(""));
    return services.db.with_session([&](data::Session& s) {
        if (!search.empty()) index_pending(s, ctx.business_id);
        const Where filters = list_filters(request, ctx, s);
        std::vector<std::int64_t> ids;
        data::Total total;
        const auto n = [&] { return static_cast<std::int64_t>(ids.size()); };
        if (search.empty()) {
            std::vector<data::Value> params = filters.params;
            params.emplace_back(static_cast<std::int64_t>(limit));
            params.emplace_back(offset);
            const bool exact = filter_param(request, "barcode") || filter_param(request, "sku");
            for (const auto& row : s.query(page_sql(filters, s.dialect(), exact), params))
                ids.push_back(row.get<std::int64_t>(0));
            if (page == 1 && n() < limit) total.count = n();
            else if (filters.conditions == 2)  // the branch scope only
                total.count = data::kept_total(s, "products", ctx.business_id, {ctx.branch_id});
            else total = data::bounded_count(s, "FROM products p " + filters.sql, filters.params);
        } else {
            const std::vector<std::int64_t> extra = whole_only(s, search, ctx.business_id, filters);
            std::vector<std::int64_t> matched;
            std::optional<Driver> driver;
            const auto category = filter_param(request, "category");
            if (!search.words.empty()) {
                driver = words_driver(search, ctx, filters, category);
                std::vector<data::Value> params = driver->w.params;
                // With whole-text matches beside them, the words' rows up to
                // the page's end are merged with those.
                params.emplace_back(extra.empty() ? static_cast<std::int64_t>(limit) : offset + limit);
                params.emplace_back(extra.empty() ? offset : std::int64_t{0});
                for (const auto& row : s.query("SELECT p.id " + driver->w.sql + " ORDER BY " + driver->order +
                                                   " DESC LIMIT ? OFFSET ?",
                                               params))
                    matched.push_back(row.get<std::int64_t>(0));
            }
            if (extra.empty()) {
                ids = std::move(matched);
            } else {
                std::vector<std::int64_t> all = matched;
                all.insert(all.end(), extra.begin(), extra.end());
                std::sort(all.begin(), all.end(), std::greater<>());
                for (std::size_t i = static_cast<std::size_t>(offset);
                     i < all.size() && ids.size() < static_cast<std::size_t>(limit); ++i)
                    ids.push_back(all[i]);
            }
            if (page == 1 && n() < limit) {
                total.count = n();
            } else {
                if (driver) total = words_total(s, search, ctx, filters, category, *driver);
                total.count += static_cast<std::int64_t>(extra.size());
            }
        }
        Json rows = Json::array();
        if (!ids.empty()) {
            std::string marks;
            std::vector<data::Value> params;
            for (auto id : ids) {
                marks += params.empty() ? "?" : ", ?";
                params.emplace_back(id);
            }
            for (const auto& row : s.query(select_sql(s) + "WHERE p.id IN (" + marks + ") ORDER BY p.id DESC", params))
                rows.push_back(product_json(row));
        }
        total.count = std::max(total.count, offset + n());
        return Response::json(app::paged_a(std::move(rows), total.count, app::capped_flag(total.capped)));
    });
}

Response get_product(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        const auto row = find_product(s, ctx, id);
        if (!row) throw NotFound(kNotFound);
        return app::ok(product_json(*row));
    });
}

Response create_product(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    // Read before the transaction opens, so a body refused here costs no database work.
    Changes changes = read_changes(app::object_body(request), true);

    const Json record = unique_identifiers([&] {
        return services.db.transaction([&](data::Session& s) {
            // Comes before the insert is built because it may add name columns to `changes`, and
            // the loop below writes whatever stands there.
            resolve_references(s, ctx, changes);
            check_unique(s, ctx, changes, 0);
            const std::string now = data::now_timestamp();
            std::string columns = "business_id, branch_id, extra, created_at, updated_at";
            std::string marks = "?, ?, ?, ?, ?";
            std::vector<data::Value> params = {ctx.business_id, ctx.branch_id, merged_extra("{}", changes.extra), now,
                                               now};
            // Columns, marks and values grow in step after the five fixed ones. Column names
            // become part of the SQL text and only values are bound, so `changes.columns` must
            // hold known column names, not keys taken from the body.
            for (const auto& [column, value] : changes.columns) {
                columns += ", " + column;
                marks += ", ?";
                params.push_back(value);
            }
            const std::int64_t id = s.insert("INSERT INTO products (" + columns + ") VALUES (" + marks + ")", params);
            // Needs the new id, and stays in the transaction so that the product and its search
            // terms are committed together.
            reindex_product(s, id);
            // Read back instead of built from the request, so the reply and the audit entry show
            // what was stored, defaults included. The row was just inserted in this branch, so the
            // result can be used without a test.
            Json after = product_json(*find_product(s, ctx, id));
            data::record_audit(s, &ctx, "create", "product", id, Json::object(), after, "Product added");
            return after;
        });
    });
    return app::ok(record, "Product added", 201);
}

Response update_product(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    Changes changes = read_changes(app::object_body(request), false);

    const Json record = unique_identifiers([&] {
        return services.db.transaction([&](data::Session& s) {
            // The extra fields are merged into the stored object: hold the row
            // from this read to the write.
            data::lock_record(s, "products", id, ctx.business_id);
            const auto before = find_product(s, ctx, id);
            if (!before) throw NotFound(kNotFound);
            resolve_references(s, ctx, changes);
            check_unique(s, ctx, changes, id);
            std::string sets = "updated_at = ?";
            std::vector<data::Value> params = {data::now_timestamp()};
            for (const auto& [column, value] : changes.columns) {
                sets += ", " + column + " = ?";
                params.push_back(value);
            }
            if (!changes.extra.empty()) {
                sets += ", extra = ?";
                params.push_back(merged_extra(before->get_opt<std::string>("extra").value_or("{}"), changes.extra));
            }
            params.push_back(id);
            params.push_back(ctx.business_id);
            s.execute("UPDATE products SET " + sets + " WHERE id = ? AND business_id = ?", params);
            if (search_touched(changes)) reindex_product(s, id);
            Json after = product_json(*find_product(s, ctx, id));
            data::record_audit(s, &ctx, "update", "product", id, product_json(*before), after, "Product updated");
            return after;
        });
    });
    return app::ok(record, "Product updated");
}

Response delete_product(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Read before the delete, because the audit entry needs the product's last state.
        const auto before = find_product(s, ctx, id);
        if (!before) throw NotFound(kNotFound);
        s.execute("DELETE FROM products WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "product", id, product_json(*before), Json::object(), "Product deleted");
    });
    return app::ok(Json{{"id", std::to_string(id)}}, "Product deleted");
}

// DELETE /admin/products/bulk {"ids": [...]}: all of them or none; an id that
// is not a product of the active branch answers 404 and deletes nothing.
Response bulk_delete_products(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::vector<std::int64_t> ids = read_ids(app::object_body(request));
    const std::size_t deleted = services.db.transaction([&](data::Session& s) {
        std::string marks;
        // The SELECT and the DELETE below share these values and marks, so both must name
        // business, branch and ids in this order.
        std::vector<data::Value> params = {ctx.business_id, ctx.branch_id};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            marks += i ? ", ?" : "?";
            params.push_back(ids[i]);
        }
        const auto rows =
            s.query(select_sql(s) + "WHERE p.business_id = ? AND p.branch_id = ? AND p.id IN (" + marks + ")", params);
        // The ids are distinct, so fewer rows than ids means that at least one is not in this
        // branch. Throwing here, before the first write, leaves all of them in place.
        if (rows.size() != ids.size()) throw NotFound(kNotFound);
        // One entry per product, written from the rows read above while their contents are still
        // at hand.
        for (const auto& row : rows)
            data::record_audit(s, &ctx, "delete", "product", row.get<std::int64_t>("id"), product_json(row),
                               Json::object(), "Product deleted");
        s.execute("DELETE FROM products WHERE business_id = ? AND branch_id = ? AND id IN (" + marks + ")", params);
        return rows.size();
    });
    Json deleted_ids = Json::array();
    // Returned as strings, in ascending order and without repeats, which may differ from the list
    // as sent.
    for (auto id : ids) deleted_ids.push_back(std::to_string(id));
    return app::ok(Json{{"deleted", deleted}, {"ids", deleted_ids}},
                   std::to_string(deleted) + (deleted == 1 ? " product deleted" : " products deleted"));
}

}  // namespace talvora::catalog::products
