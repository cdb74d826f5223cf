// POST /admin/products/import: the rows of one spreadsheet become products of
// one import batch. The rows come as JSON (`rows`, read by the import dialog
// from CSV or XLSX) or as a multipart upload of a CSV file ("file"). File-
// level faults (not a spreadsheet, empty, no Name column, too many rows)
// answer 400 and change nothing. Row faults (missing name, bad numbers,
// duplicate SKU or barcode in the file or in the catalogue) skip that row
// whole and come back in `errors`; the good rows are imported. Everything the
// batch writes is one transaction.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalog/imports/handlers.hpp"
#include "catalog/products/products.hpp"
#include "catalog/imports/names.hpp"
#include "catalog/imports/rows.hpp"
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::imports {

namespace {

// Changes one byte at a time. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which a plain char can hold for the bytes of non-ASCII text.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The name is lowered but the endings are not, so callers must pass them in lower case.
// "Stock.XLSX" becomes "stock.xlsx", and its 10 characters minus 5 start the comparison at
// ".xlsx". The size test comes first because the unsigned subtraction would wrap around for a name
// shorter than the ending.
bool ends_with_any(const std::string& name, std::initializer_list<const char*> endings) {
    std::string l = lower(name);
    return std::any_of(endings.begin(), endings.end(), [&](const char* e) {
        std::string_view end(e);
        return l.size() >= end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0;
    });
}

// What both kinds of request are reduced to: rows in the shape read_product_row takes, and a file
// name that is none, not empty, when the request gave none.
struct Input {
    Json rows;
    std::optional<std::string> filename;
};

// Chooses the branch by the start of the Content-Type, since a multipart header goes on with its
// boundary parameter. Each fault is thrown as BadRequest, before the handler opens its
// transaction.
Input read_input(const Request& request) {
    auto type = request.header("Content-Type").value_or("");
    if (lower(type).rfind("multipart/form-data", 0) == 0) {
        for (auto& part : request.files()) {
            // The first part with this field name decides the result; parts under other names are
            // passed over.
            if (part.field != "file") continue;
            Input in;
            // The cut counts bytes and can split a multi-byte character, so to_utf8 comes after
            // it. The ending checks below still use the full name.
            if (!part.filename.empty()) in.filename = to_utf8(part.filename.substr(0, 255));
            // Tested before the general check so that a workbook gets advice on how to import it.
            // Its bytes are not CSV, and csv_rows could not read them.
            if (ends_with_any(part.filename, {".xlsx", ".xls"}))
                throw BadRequest("file", "Upload XLSX files through the import dialog, or save the sheet as .csv");
            // A part without a file name is let through and judged by its content in csv_rows.
            if (!part.filename.empty() && !ends_with_any(part.filename, {".csv", ".txt"}))
                throw BadRequest("file", "The file is not a spreadsheet: only .csv, .xlsx and .xls files can be imported");
            if (part.bytes.empty()) throw BadRequest("file", "File is empty or has no data rows");
            in.rows = csv_rows(part.bytes);
            return in;
        }
        throw BadRequest("file", "file is required");
    }
    const Json& body = app::object_body(request);
    Input in;
    in.filename = app::optional_text(body, "filename", {0, 255});
    if (in.filename && in.filename->empty()) in.filename.reset();
    // Workbook names are accepted here, unlike in the multipart branch, because the rows have
    // already been read out of the file and the name only labels the batch.
    if (in.filename && !ends_with_any(*in.filename, {".csv", ".xlsx", ".xls"}))
        throw BadRequest("filename", "The file is not a spreadsheet: only .csv, .xlsx and .xls files can be imported");
    auto it = body.find("rows");
    if (it == body.end() || it->is_null()) throw BadRequest("rows", "rows is required");
    if (!it->is_array()) throw BadRequest("rows", "rows must be a list of rows");
    in.rows = *it;
    return in;
}

// Runs on the rows of both branches. Exactly 10,000 rows pass and 10,001 are refused. As csv_rows
// leaves blank cells out, a CSV with a Name header but no name in any row also ends at the last
// check.
void check_rows(const Json& rows) {
    if (rows.empty()) throw BadRequest("rows", "File is empty or has no data rows");
    if (rows.size() > kMaxImportRows)
        throw BadRequest("rows", "Too many rows: at most " + std::to_string(kMaxImportRows) + " rows can be imported at once");
    if (!has_name_column(rows)) throw BadRequest("rows", "No valid rows found (Name column is required)");
}

// Which of `keys` already exist in the branch's catalogue (identifiers are
// unique per branch), by chunks of IN lists.
std::set<std::string> existing(data::Session& s, const AuthContext& ctx, const std::string& expression,
                               const std::vector<std::string>& keys) {
    // The expression is pasted into the SQL, so it must be fixed text from the code; the keys
    // themselves are bound. Keys must already have the form the expression yields, which is why
    // SKU keys are lowered first. An empty key list runs no query and gives an empty set.
    std::set<std::string> found;
    constexpr std::size_t kChunk = 500;
    // 1,200 keys make three queries, of 500, 500 and 200 keys.
    for (std::size_t at = 0; at < keys.size(); at += kChunk) {
        std::size_t n = std::min(kChunk, keys.size() - at);
        // A caller without a branch needs IS NULL, since in SQL "branch_id = NULL" matches no row.
        // The parameters below follow the same condition, or the placeholders and values would no
        // longer line up.
        std::string sql = "SELECT " + expression + " AS k FROM products WHERE business_id = ? AND " +
                          std::string(ctx.branch_id ? "branch_id = ?" : "branch_id IS NULL") + " AND " + expression +
                          " IN (";
        std::vector<data::Value> params{ctx.business_id};
        if (ctx.branch_id) params.emplace_back(ctx.branch_id);
        for (std::size_t i = 0; i < n; ++i) {
            sql += i ? ", ?" : "?";
            params.emplace_back(keys[at + i]);
        }
        sql += ")";
        for (const auto& row : s.query(sql, params)) found.insert(row.get<std::string>("k"));
    }
    return found;
}

// Makes an absent value an SQL NULL, so it stays distinct from an empty text or a zero.
data::Value opt(const std::optional<std::string>& v) { return v ? data::Value(*v) : data::Value(nullptr); }
data::Value opt(const std::optional<std::int64_t>& v) { return v ? data::Value(*v) : data::Value(nullptr); }

// The order of these columns is a contract with the value list in insert_products. A new column
// needs its value at the same position there and a higher kInsertWidth.
constexpr const char* kInsertColumns =
    "INSERT INTO products (business_id, branch_id, name, sku, barcode, category, category_id, price_minor, "
    "min_selling_price_minor, cost_minor, stock_milli, low_stock_threshold, supplier, supplier_id, manufacturer, "
    "manufacturer_id, condition, physical_location, description, image_url, is_tax_excluded, warranty_days, status, "
    "import_batch_id) VALUES ";
constexpr int kInsertWidth = 24;

// A draft plus what the database lookups found for it. category_name is the stored name of the
// leaf category, and it is this, not the path typed in the row, that goes into the category
// column.
struct Resolved {
    ProductDraft draft;
    std::optional<std::int64_t> category_id, supplier_id, manufacturer_id;
    std::optional<std::string> category_name;
};

// Writes multi-row INSERTs of up to 200 products, so a full statement binds 200 * 24 = 4,800
// values. The batch row must exist already, because its id is written into each product.
void insert_products(data::Session& s, const AuthContext& ctx, std::int64_t batch, const std::vector<Resolved>& rows) {
    constexpr std::size_t kChunk = 200;
    std::string placeholders = "(";
    for (int i = 0; i < kInsertWidth; ++i) placeholders += i ? ", ?" : "?";
    placeholders += ")";
    for (std::size_t at = 0; at < rows.size(); at += kChunk) {
        std::size_t n = std::min(kChunk, rows.size() - at);
        std::string sql = kInsertColumns;
        std::vector<data::Value> params;
        params.reserve(n * kInsertWidth);
        for (std::size_t i = 0; i < n; ++i) {
            const Resolved& r = rows[at + i];
            const ProductDraft& d = r.draft;
            sql += i ? ", " + placeholders : placeholders;
            params.insert(params.end(),
                          {ctx.business_id, ctx.branch_id ? data::Value(ctx.branch_id) : data::Value(nullptr), d.name,
                           opt(d.sku), opt(d.barcode), opt(r.category_name), opt(r.category_id), d.price,
                           d.min_selling_price, d.cost, d.stock, d.low_stock_threshold, opt(d.supplier),
                           opt(r.supplier_id), opt(d.manufacturer), opt(r.manufacturer_id), opt(d.condition),
                           opt(d.physical_location), opt(d.description), opt(d.image_url),
                           std::int64_t{d.is_tax_excluded ? 1 : 0}, opt(d.warranty_days), d.status, batch});
        }
        s.execute(sql, params);
    }
}

}  // namespace

// Narrows the rows in passes: parse, drop duplicates within the file, drop identifiers the
// catalogue already has, then resolve names. A row leaves at its first fault with one error, and
// later passes no longer see it. The caller supplies the transaction, which also covers the
// categories and suppliers created on the way.
ProductImport import_product_rows(data::Session& s, const AuthContext& ctx, const Json& rows,
                                  const std::optional<std::string>& filename) {
    ProductImport o;
    std::vector<RowError>& errors = o.errors;
    std::vector<ProductDraft> drafts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        RowError error;
        if (auto d = read_product_row(rows[i], i, error)) drafts.push_back(std::move(*d));
        else errors.push_back(std::move(error));
    }

    // Duplicates inside the file: the first row with a SKU or barcode keeps it.
    {
        std::map<std::string, std::int64_t> skus, barcodes;
        std::vector<ProductDraft> kept;
        for (auto& d : drafts) {
            if (d.sku) {
                // SKUs are compared in lower case, so "AB-1" and "ab-1" clash, while barcodes
                // below are compared exactly. When emplace finds the key taken, it returns the
                // earlier entry, whose row number goes into the message.
                auto [it, fresh] = skus.emplace(lower(*d.sku), d.row);
                if (!fresh) {
                    errors.push_back({d.row, "Duplicate SKU \"" + *d.sku + "\" (also in row " + std::to_string(it->second) + ")"});
                    continue;
                }
            }
            if (d.barcode) {
                auto [it, fresh] = barcodes.emplace(*d.barcode, d.row);
                if (!fresh) {
                    errors.push_back(
                        {d.row, "Duplicate barcode \"" + *d.barcode + "\" (also in row " + std::to_string(it->second) + ")"});
                    continue;
                }
            }
            kept.push_back(std::move(d));
        }
        drafts = std::move(kept);
    }

    // Collected after the duplicate pass, so each key is looked up once.
    std::vector<std::string> sku_keys, barcode_keys;
    for (const auto& d : drafts) {
        if (d.sku) sku_keys.push_back(lower(*d.sku));
        if (d.barcode) barcode_keys.push_back(*d.barcode);
    }
    const auto taken_skus = existing(s, ctx, "lower(sku)", sku_keys);
    const auto taken_barcodes = existing(s, ctx, "barcode", barcode_keys);

    // Names are resolved only for rows that passed the identifier checks, so a row refused for its
    // SKU or barcode creates no category or supplier.
    NameResolver names(s, ctx);
    std::vector<Resolved> good;
    for (auto& d : drafts) {
        if (d.sku && taken_skus.count(lower(*d.sku))) {
            errors.push_back({d.row, "SKU \"" + *d.sku + "\" already exists"});
            continue;
        }
        if (d.barcode && taken_barcodes.count(*d.barcode)) {
            errors.push_back({d.row, "Barcode \"" + *d.barcode + "\" already exists"});
            continue;
        }
        Resolved r;
        if (d.category) {
            auto category = names.category(*d.category);
            if (!category) {
                errors.push_back({d.row, "Category \"" + *d.category + "\" is not a valid category path"});
                continue;
            }
            r.category_id = category->id;
            r.category_name = category->name;
        }
        // An unresolved supplier or manufacturer does not refuse the row: the id stays empty and
        // the text from the sheet is still stored.
        if (d.supplier) r.supplier_id = names.supplier(*d.supplier);
        if (d.manufacturer) r.manufacturer_id = names.manufacturer(*d.manufacturer);
        // Must come after the last use of d, as the move empties its texts.
        r.draft = std::move(d);
        good.push_back(std::move(r));
    }
    // The passes append errors in their own order; sorting puts them back in sheet order.
    std::sort(errors.begin(), errors.end(), [](const RowError& a, const RowError& b) { return a.row < b.row; });
    // With nothing to import, no batch, index entry or audit record is written, and the empty
    // batch id becomes a null batchId in the response.
    if (good.empty()) return o;
    o.batch = s.insert(
        "INSERT INTO import_batches (business_id, branch_id, user_id, module, filename, row_count) "
        "VALUES (?, ?, ?, 'products', ?, ?)",
        {ctx.business_id, ctx.branch_id ? data::Value(ctx.branch_id) : data::Value(nullptr),
         ctx.user_id ? data::Value(ctx.user_id) : data::Value(nullptr), opt(filename),
         static_cast<std::int64_t>(good.size())});
    // Needs the batch id from the insert above, and must precede index_batch, which is given only
    // that id.
    insert_products(s, ctx, *o.batch, good);
    // Searchable at once, in the import's own transaction.
    products::index_batch(s, *o.batch);
    o.created = static_cast<std::int64_t>(good.size());
    for (const auto& r : good) o.imported_rows.push_back(r.draft.row);
    const std::string label = filename.value_or("products import");
    data::record_audit(s, &ctx, "create", "import_batch", *o.batch, nullptr,
                       {{"name", label}, {"module", "products"}, {"rowCount", o.created}},
                       "Imported " + std::to_string(o.created) + " products from " + label);
    return o;
}

Response import_products(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    // Asked in addition to the route's "access_bulk_operations", so a caller needs both
    // permissions.
    if (!holds(ctx, "manage_products")) throw Forbidden();
    Input input = read_input(request);
    check_rows(input.rows);
    ProductImport outcome =
        services.db.transaction([&](data::Session& s) { return import_product_rows(s, ctx, input.rows, input.filename); });
    const auto& errors = outcome.errors;

    Json error_list = Json::array();
    for (const auto& e : errors) error_list.push_back({{"row", e.row}, {"message", e.message}});
    Json data{{"success", outcome.created},
              {"errors", error_list},
              {"batchId", outcome.batch ? Json(std::to_string(*outcome.batch)) : Json(nullptr)}};
    // The count and errors appear both inside "data" and at the top level. Skipped rows do not
    // make the request fail, so clients must read "errors" even when the call succeeds.
    Json body{{"data", data},
              {"success", outcome.created},
              {"errors", error_list},
              {"message", std::to_string(outcome.created) + " products imported"}};
    return Response::json(body);
}

}  // namespace talvora::catalog::imports
