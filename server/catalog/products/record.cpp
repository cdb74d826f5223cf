// The product record: reading a create or update body into column changes,
// and writing a stored row (with its joined reference names) back as JSON.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>

#include "catalog/products/handlers.hpp"
#include "core/api/errors.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"

namespace talvora::catalog::products {

namespace {

std::string name_of(std::string_view field) { return std::string(field); }

// A text that null or blanks clear: absent gives none.
std::optional<data::Value> clearable_text(const Json& body, std::string_view field, std::size_t max) {
    // The outer optional tells absent from present and the inner Value carries the new content, so
    // a column left out of an update stays as it is, while null is written as NULL.
    auto it = body.find(field);
    if (it == body.end()) return std::nullopt;
    if (it->is_null()) return data::Value(nullptr);
    auto text = app::optional_text(body, field, {0, max});
    // Text that comes back empty is stored as NULL too, so the column has one form for "not set".
    if (!text || text->empty()) return data::Value(nullptr);
    return data::Value(*text);
}

// An id on the wire: a decimal text or a positive integer; null or "" clear.
std::optional<data::Value> clearable_id(const Json& body, std::string_view field) {
    auto it = body.find(field);
    if (it == body.end()) return std::nullopt;
    if (it->is_null()) return data::Value(nullptr);
    std::int64_t id = 0;
    // An unsigned number too large for int64 turns negative here and is refused below; a fraction
    // such as 5.0 is not an integer type and leaves id at 0.
    if (it->is_number_integer()) {
        id = it->get<std::int64_t>();
    } else if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (text.empty()) return data::Value(nullptr);
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        // from_chars stops at the first character it can't use, so "12a" would give 12; the end
        // check turns that into 0, as the error code does for overflow.
        if (ec != std::errc{} || end != text.data() + text.size()) id = 0;
    }
    // Zero marks failure for each branch above, so wrong types, bad text and non-positive numbers
    // all end in this one BadRequest.
    if (id <= 0) throw BadRequest(name_of(field), name_of(field) + " must be an id");
    return data::Value(id);
}

// The length test comes first because the later lines index fixed positions, and the digit test
// must precede the arithmetic. Month and day are each checked on their own range.
bool is_date(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    const int month = (s[5] - '0') * 10 + (s[6] - '0');
    const int day = (s[8] - '0') * 10 + (s[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// text and long_text are read alike and differ only in their limit, 255 against 2000.
enum class Kind { text, long_text, choice, flag, date };

// The key is both the name in the request body and the name in the stored JSON; choices matters
// only for Kind::choice.
struct IndustryField {
    const char* key;
    Kind kind;
    std::vector<std::string_view> choices;
};

// Built once on the first call and shared by reference afterwards. A field added here is read by
// read_changes and written out by product_json without further code, but its key must differ from
// the fixed keys of product_json, which would overwrite it.
const std::vector<IndustryField>& industry_fields() {
    static const std::vector<IndustryField> fields = {
        {"genericName", Kind::text, {}},
        {"strength", Kind::text, {}},
        {"dosageForm", Kind::choice,
         {"Tablet", "Capsule", "Syrup", "Injection", "Cream", "Drops", "Gel", "Powder", "Inhaler", "Patch",
          "Suppository", "Lozenge", "Spray"}},
        {"packSize", Kind::text, {}},
        {"saltComposition", Kind::long_text, {}},
        {"usage", Kind::long_text, {}},
        {"storageInstructions", Kind::text, {}},
        {"prescriptionRequired", Kind::flag, {}},
        {"controlledDrug", Kind::flag, {}},
        {"batchNumber", Kind::text, {}},
        {"expiryDate", Kind::date, {}},
        {"size", Kind::choice, {"XS", "S", "M", "L", "XL", "XXL", "XXXL"}},
        {"color", Kind::text, {}},
        {"material", Kind::text, {}},
    };
    return fields;
}

// One industry field of the body: none when absent, null to remove it.
std::optional<Json> industry_value(const Json& body, const IndustryField& f) {
    auto it = body.find(f.key);
    if (it == body.end()) return std::nullopt;
    // A JSON null is a value inside the optional, not an empty optional: it travels in the patch
    // and makes merged_extra erase the key.
    if (it->is_null()) return Json(nullptr);
    switch (f.kind) {
        case Kind::flag: {
            auto v = app::optional_bool(body, f.key);
            return Json(v.value_or(false));
        }
        case Kind::date: {
            auto text = app::optional_text(body, f.key, {0, 40});
            if (!text || text->empty()) return Json(nullptr);
            // A full timestamp is accepted and cut to its day: "2025-03-01T08:00:00Z" becomes
            // "2025-03-01". Shorter text passes through substr whole and fails the length test in
            // is_date.
            const std::string day = text->substr(0, 10);
            if (!is_date(day)) throw BadRequest(f.key, std::string(f.key) + " must be a date (YYYY-MM-DD)");
            return Json(day);
        }
        case Kind::choice: {
            auto text = app::optional_text(body, f.key, {0, 40});
            if (!text || text->empty()) return Json(nullptr);
            // The match is exact, case included: "Tablet" passes and "tablet" is refused.
            if (std::find(f.choices.begin(), f.choices.end(), *text) == f.choices.end())
                throw BadRequest(f.key, std::string(f.key) + " is not one of the offered values");
            return Json(*text);
        }
        case Kind::text:
        case Kind::long_text: {
            auto text = app::optional_text(body, f.key, {0, f.kind == Kind::text ? 255u : 2000u});
            if (!text || text->empty()) return Json(nullptr);
            return Json(*text);
        }
    }
    // Each case above returns or throws, so this is reached only by a Kind value outside the
    // enumerators.
    return std::nullopt;
}

Json text_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}

// Ids leave as decimal text because a client that holds numbers as doubles loses exactness above
// 2^53; clearable_id accepts the same form back.
Json id_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::int64_t>(column);
    return v ? Json(std::to_string(*v)) : Json(nullptr);
}

// Answers whether `table` exists in the database's current schema.
bool table_exists(data::Session& s, std::string_view table) {
    // current_schema() keeps a table of the same name in another schema from counting. Any dialect
    // other than Postgres is asked through sqlite_master.
    if (s.dialect() == data::Dialect::postgres)
        return s.query_row("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND "
                           "table_name = ?",
                           {std::string(table)})
            .has_value();
    return s.query_row("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(table)})
        .has_value();
}

}  // namespace

// A column set to null still counts as present, because find returns the address of its Value,
// whatever that holds.
bool Changes::has(std::string_view column) const { return find(column) != nullptr; }

// The pointer leads into columns, so a later set that appends may leave it dangling; use it before
// changing the list.
const data::Value* Changes::find(std::string_view column) const {
    for (const auto& [c, v] : columns)
        if (c == column) return &v;
    return nullptr;
}

// Replacing in place keeps one entry per column, in the order first set, so a statement built from
// the list names no column twice. Code that appends to columns directly bypasses this.
void Changes::set(std::string column, data::Value value) {
    for (auto& [c, v] : columns)
        if (c == column) {
            v = std::move(value);
            return;
        }
    columns.emplace_back(std::move(column), std::move(value));
}

// An update yields entries only for fields the body contains, while a create also fills in zero
// amounts and a status. Checks run in the order written here, which decides the bad field that is
// reported; a throw discards everything read so far.
Changes read_changes(const Json& body, bool creating) {
    Changes out;
    // Testing contains rather than the value sends an explicit null in an update through
    // require_text, instead of treating it as absent.
    if (creating || body.contains("name")) out.set("name", app::require_text(body, "name", {1, 255}));

    struct TextField {
        const char* field;
        const char* column;
        std::size_t max;
    };
    // Wire names and columns differ in places: productId is the product_number column, not the
    // row's id. product_json spells out the same pairs for the way back, so change both together,
    // along with the list in select_sql.
    static constexpr std::array<TextField, 11> texts = {{
        {"productId", "product_number", 64},
        {"sku", "sku", 64},
        {"barcode", "barcode", 64},
        {"category", "category", 255},
        {"supplier", "supplier", 255},
        {"manufacturer", "manufacturer", 255},
        {"condition", "condition", 100},
        {"physicalLocation", "physical_location", 255},
        {"description", "description", 5000},
        {"imageUrl", "image_url", 2048},
        {"deliveryPaymentMethods", "delivery_payment_methods", 255},
    }};
    for (const auto& t : texts)
        if (auto v = clearable_text(body, t.field, t.max)) out.set(t.column, std::move(*v));

    struct IdField {
        const char* field;
        const char* column;
    };
    static constexpr std::array<IdField, 4> ids = {{
        {"categoryId", "category_id"},
        {"supplierId", "supplier_id"},
        {"manufacturerId", "manufacturer_id"},
        {"taxId", "tax_id"},
    }};
    // Only the form of an id is checked, since there is no session here to look the row up with.
    for (const auto& f : ids)
        if (auto v = clearable_id(body, f.field)) out.set(f.column, std::move(*v));

    // Money and quantities are exact: cents and thousandths.
    struct AmountField {
        const char* field;
        const char* column;
    };
    static constexpr std::array<AmountField, 3> amounts = {{
        {"price", "price_minor"},
        {"minSellingPrice", "min_selling_price_minor"},
        {"cost", "cost_minor"},
    }};
    for (const auto& f : amounts) {
        // A price of 12.50 is kept as 1250. An absent amount becomes 0 on create and is left alone
        // on update.
        if (auto v = money::optional_minor(body, f.field, 0, money::kMaxUnitPrice)) out.set(f.column, *v);
        else if (creating) out.set(f.column, std::int64_t{0});
    }
    // A quantity of 2.5 is kept as 2500. Unlike the amounts, stock and threshold get no default
    // here, so a create without them leaves both columns out of the changes.
    if (auto v = money::optional_milli(body, "stock", 0, money::kMaxStock)) out.set("stock_milli", *v);
    if (auto v = app::optional_int(body, "lowStockThreshold", 0, 1'000'000'000)) out.set("low_stock_threshold", *v);

    // Null clears the column, whereas 0 is stored as a real value. The contains test must come
    // first, because operator[] on a const body needs the key to exist.
    if (body.contains("warrantyDays"))
        out.set("warranty_days", body["warrantyDays"].is_null()
                                     ? data::Value(nullptr)
                                     : data::Value(app::require_int(body, "warrantyDays", 0, 100'000)));
    if (body.contains("deliveryCharge")) {
        const auto& v = body["deliveryCharge"];
        // The is_string test guards get_ref, which throws on another type. An empty string clears
        // the charge just as null does.
        const bool blank = v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty());
        out.set("delivery_charge_minor", blank ? data::Value(nullptr)
                                               : data::Value(money::require_minor(body, "deliveryCharge", 0, money::kMaxUnitPrice)));
    }
    if (auto v = app::optional_bool(body, "isTaxExcluded")) out.set("is_tax_excluded", std::int64_t{*v ? 1 : 0});

    if (auto status = app::optional_choice(body, "status", {"active", "pending", "inactive"}))
        out.set("status", *status);
    else if (creating)
        out.set("status", std::string("active"));

    // Nulls stay in the patch as removal marks, so extra has to pass through merged_extra before
    // it is stored.
    for (const auto& f : industry_fields())
        if (auto v = industry_value(body, f)) out.extra[f.key] = std::move(*v);
    return out;
}

std::string merged_extra(std::string_view stored, const Json& patch) {
    // Parsing without exceptions gives a discarded value for unreadable text; that, or anything
    // but an object, is replaced by an empty object before the patch applies.
    Json extra = Json::parse(stored, nullptr, false);
    if (!extra.is_object()) extra = Json::object();
    for (const auto& [key, value] : patch.items()) {
        // Keys missing from the patch survive: {"size":"M","color":"red"} patched with
        // {"size":null} gives {"color":"red"}. Erasing a key that isn't there does nothing.
        if (value.is_null()) extra.erase(key);
        else extra[key] = value;
    }
    return extra.dump();
}

bool has_reference_tables(data::Session& session) {
    // 0 unknown, 1 absent, 2 present; migrations run before the service
    // answers, so the first answer holds for the process.
    static std::atomic<int> known{0};
    // Two threads may both find 0 and run the queries, which is harmless as they store the same
    // answer. The flag is shared by all sessions, so it presumes they use one database.
    int state = known.load();
    if (state == 0) {
        // A partial set counts as absent, because select_sql joins all four tables or none.
        const bool all = table_exists(session, "categories") && table_exists(session, "suppliers") &&
                         table_exists(session, "manufacturers") && table_exists(session, "taxes");
        state = all ? 2 : 1;
        known.store(state);
    }
    return state == 2;
}

std::string select_sql(data::Session& session) {
    // The text ends in a comma, so both branches below must continue the list. product_json reads
    // columns by name, and each one it uses has to be selected here.
    static constexpr std::string_view columns =
        "SELECT p.id, p.branch_id, p.product_number, p.name, p.sku, p.barcode, p.category, p.category_id, "
        "p.price_minor, p.min_selling_price_minor, p.cost_minor, p.stock_milli, p.low_stock_threshold, p.supplier, "
        "p.supplier_id, p.manufacturer, p.manufacturer_id, p.condition, p.physical_location, p.description, "
        "p.image_url, p.tax_id, p.is_tax_excluded, p.warranty_days, p.delivery_charge_minor, "
        "p.delivery_payment_methods, p.status, p.extra, p.import_batch_id, p.created_at, p.updated_at, ";
    if (has_reference_tables(session))
        return std::string(columns) +
               "c.name AS category_ref_name, s.name AS supplier_ref_name, m.name AS manufacturer_ref_name, "
               "t.name AS tax_ref_name, t.percentage_bp AS tax_ref_bp FROM products p "
               "LEFT JOIN categories c ON c.id = p.category_id AND c.business_id = p.business_id "
               "LEFT JOIN suppliers s ON s.id = p.supplier_id AND s.business_id = p.business_id "
               "LEFT JOIN manufacturers m ON m.id = p.manufacturer_id AND m.business_id = p.business_id "
               "LEFT JOIN taxes t ON t.id = p.tax_id AND t.business_id = p.business_id ";
    // The same five aliases are supplied as NULL, so product_json can read a row from either
    // branch unchanged.
    return std::string(columns) +
           "NULL AS category_ref_name, NULL AS supplier_ref_name, NULL AS manufacturer_ref_name, "
           "NULL AS tax_ref_name, NULL AS tax_ref_bp FROM products p ";
}

Json product_json(const data::Row& row) {
    Json out = Json::object();
    // Industry fields go in first so that the fixed fields written afterwards win on an equal key.
    // A NULL or unreadable extra adds nothing.
    const Json extra = Json::parse(row.get_opt<std::string>("extra").value_or("{}"), nullptr, false);
    if (extra.is_object())
        for (const auto& [key, value] : extra.items()) out[key] = value;

    const auto category_ref = row.get_opt<std::string>("category_ref_name");
    const auto supplier_ref = row.get_opt<std::string>("supplier_ref_name");
    const auto manufacturer_ref = row.get_opt<std::string>("manufacturer_ref_name");
    const auto tax_ref = row.get_opt<std::string>("tax_ref_name");

    out["id"] = std::to_string(row.get<std::int64_t>("id"));
    out["branchId"] = id_or_null(row, "branch_id");
    out["productId"] = text_or_null(row, "product_number");
    out["name"] = row.get<std::string>("name");
    out["sku"] = text_or_null(row, "sku");
    out["barcode"] = text_or_null(row, "barcode");
    // The joined name comes before the text stored on the product, so a renamed category shows at
    // once; the stored text serves when the join finds nothing. Supplier and manufacturer follow
    // the same rule.
    out["category"] = category_ref ? Json(*category_ref) : text_or_null(row, "category");
    out["categoryId"] = id_or_null(row, "category_id");
    // This reads the categoryId just written to out, so that line has to stay above it. The
    // reference is null when no row was joined, even if the id is set.
    out["categoryRef"] = category_ref ? Json{{"id", out["categoryId"]}, {"name", *category_ref}} : Json(nullptr);
    out["price"] = money::minor_json(row.get<std::int64_t>("price_minor"));
    out["minSellingPrice"] = money::minor_json(row.get<std::int64_t>("min_selling_price_minor"));
    out["cost"] = money::minor_json(row.get<std::int64_t>("cost_minor"));
    out["stock"] = money::milli_json(row.get<std::int64_t>("stock_milli"));
    out["lowStockThreshold"] = row.get<std::int64_t>("low_stock_threshold");
    out["supplier"] = supplier_ref ? Json(*supplier_ref) : text_or_null(row, "supplier");
    out["supplierId"] = id_or_null(row, "supplier_id");
    out["supplierRef"] = supplier_ref ? Json{{"id", out["supplierId"]}, {"name", *supplier_ref}} : Json(nullptr);
    out["manufacturer"] = manufacturer_ref ? Json(*manufacturer_ref) : text_or_null(row, "manufacturer");
    out["manufacturerId"] = id_or_null(row, "manufacturer_id");
    out["condition"] = text_or_null(row, "condition");
    out["physicalLocation"] = text_or_null(row, "physical_location");
    out["description"] = text_or_null(row, "description");
    out["imageUrl"] = text_or_null(row, "image_url");
    out["taxId"] = id_or_null(row, "tax_id");
    out["taxRef"] = tax_ref ? Json{{"id", out["taxId"]},
                                   {"name", *tax_ref},
                                   {"percentage", money::minor_json(row.get<std::int64_t>("tax_ref_bp"))}}
                            : Json(nullptr);
    out["isTaxExcluded"] = row.get<bool>("is_tax_excluded");
    // Read as optional so that null, meaning not set, stays distinct from a warranty of 0 days;
    // the delivery charge below is treated alike.
    const auto warranty = row.get_opt<std::int64_t>("warranty_days");
    out["warrantyDays"] = warranty ? Json(*warranty) : Json(nullptr);
    const auto delivery = row.get_opt<std::int64_t>("delivery_charge_minor");
    out["deliveryCharge"] = delivery ? money::minor_json(*delivery) : Json(nullptr);
    out["deliveryPaymentMethods"] = text_or_null(row, "delivery_payment_methods");
    out["status"] = row.get<std::string>("status");
    out["importBatchId"] = id_or_null(row, "import_batch_id");
    out["createdAt"] = row.get<std::string>("created_at");
    out["updatedAt"] = row.get<std::string>("updated_at");
    return out;
}

}  // namespace talvora::catalog::products
