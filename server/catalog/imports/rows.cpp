// Product import rows: see rows.hpp.
#include "catalog/imports/rows.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/api/errors.hpp"

namespace talvora::catalog::imports {

namespace {

// Thrown by the cell readers to give up on one row. read_product_row catches it, so it never ends
// the whole import as a BadRequest would.
struct RowFault {
    std::string message;
};

// Text made only of blanks gives an empty string. Blanks inside the text are kept.
std::string trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A text cell: texts are trimmed (blank gives none); numbers are written out
// (a barcode typed into a spreadsheet arrives as a number).
std::optional<std::string> text_cell(const Json& row, const char* field, const char* label, std::size_t max) {
    // An absent cell and a null one both count as not given. A fractional number, a boolean or a
    // list is a fault, so a SKU sent as the number 12.5 is refused while "12.5" is accepted.
    auto it = row.find(field);
    if (it == row.end() || it->is_null()) return std::nullopt;
    std::string text;
    if (it->is_string()) text = trim(it->get<std::string>());
    else if (it->is_number_integer()) text = std::to_string(it->get<std::int64_t>());
    else if (it->is_number_unsigned()) text = std::to_string(it->get<std::uint64_t>());
    else throw RowFault{std::string(label) + " must be text"};
    if (text.empty()) return std::nullopt;
    if (text.size() > max) throw RowFault{std::string(label) + " is longer than " + std::to_string(max) + " characters"};
    return text;
}

// A cell that is absent, null or a blank text.
bool blank(const Json& row, const char* field) {
    auto it = row.find(field);
    return it == row.end() || it->is_null() || (it->is_string() && trim(it->get<std::string>()).empty());
}

// Returns the value as an integer in units of the given number of decimals: a price of "12.50" at
// scale 2 is 1250, a stock of "1.5" at scale 3 is 1500. Blank cells count as 0. Numbers at any
// scale other than 2 are read as thousandths, so only 2 and 3 fit here.
std::int64_t scaled_cell(const Json& row, const char* field, const char* label, int scale, std::int64_t max) {
    if (blank(row, field)) return 0;
    const Json& value = row.at(field);
    std::optional<std::int64_t> scaled;
    if (value.is_string()) scaled = money::parse_scaled(trim(value.get<std::string>()), scale);
    else if (value.is_number()) {
        // The money helpers report a bad number as an ApiError, which would fail the whole
        // request. Swallowing it leaves scaled empty, and the check below turns that into a fault
        // of this row alone.
        try {
            scaled = scale == 2 ? money::minor_of(value, field) : money::milli_of(value, field);
        } catch (const ApiError&) {
        }
    }
    if (!scaled || *scaled < 0) throw RowFault{std::string(label) + " must be a number of 0 or more"};
    if (*scaled > max)
        throw RowFault{std::string(label) + " is above the largest allowed (" +
                       (scale == 2 ? money::minor_text(max) : money::milli_text(max)) + ")"};
    return *scaled;
}

// Works in thousandths to tell whole numbers from fractions: "30.0" becomes 30000 and gives 30,
// while "2.5" becomes 2500, leaves 500 after division by 1000 and is refused. Unlike scaled_cell,
// it returns none for a blank cell, so the caller can choose between none and 0.
std::optional<std::int64_t> whole_cell(const Json& row, const char* field, const char* label) {
    if (blank(row, field)) return std::nullopt;
    const Json& value = row.at(field);
    std::optional<std::int64_t> milli;
    if (value.is_string()) milli = money::parse_scaled(trim(value.get<std::string>()), 3);
    else if (value.is_number_integer()) milli = value.get<std::int64_t>() * 1000;
    else if (value.is_number_float()) {
        double d = value.get<double>();
        // The round trip through an integer drops any fraction, so 30.0 compares equal and passes,
        // while 2.5 becomes 2 and leaves milli empty.
        if (d == static_cast<double>(static_cast<std::int64_t>(d))) milli = static_cast<std::int64_t>(d) * 1000;
    }
    // The upper limit is in thousandths too, so the largest value accepted is 1,000,000,000.
    if (!milli || *milli % 1000 != 0 || *milli < 0 || *milli > 1'000'000'000'000)
        throw RowFault{std::string(label) + " must be a whole number of 0 or more"};
    return *milli / 1000;
}

}  // namespace

std::optional<ProductDraft> read_product_row(const Json& value, std::size_t index, RowError& error) {
    // Set before any check so that each failure path reports a row number; the draft later takes
    // the same one. The first row, index 0, is reported as row 2.
    error.row = static_cast<std::int64_t>(index) + 2;
    if (value.is_object()) {
        auto it = value.find("row");
        if (it != value.end() && it->is_number_integer() && it->get<std::int64_t>() >= 1)
            error.row = it->get<std::int64_t>();
    }
    if (!value.is_object()) {
        error.message = "Row must be an object of column values";
        return std::nullopt;
    }
    try {
        ProductDraft d;
        d.row = error.row;
        auto name = text_cell(value, "name", "Name", 255);
        // Name is the one column a row must have. Other blank cells leave the field empty, zero or
        // at its default.
        if (!name) throw RowFault{"Name is required"};
        d.name = *name;
        d.sku = text_cell(value, "sku", "SKU", 100);
        d.barcode = text_cell(value, "barcode", "Barcode", 64);
        d.category = text_cell(value, "category", "Category", 500);
        d.supplier = text_cell(value, "supplier", "Supplier", 150);
        d.manufacturer = text_cell(value, "manufacturer", "Manufacturer", 150);
        d.condition = text_cell(value, "condition", "Condition", 150);
        d.description = text_cell(value, "description", "Description", 5000);
        d.physical_location = text_cell(value, "physicalLocation", "Physical location", 255);
        d.image_url = text_cell(value, "imageUrl", "Image URL", 2048);
        d.price = scaled_cell(value, "price", "Price", 2, money::kMaxUnitPrice);
        d.min_selling_price = scaled_cell(value, "minSellingPrice", "Min selling price", 2, money::kMaxUnitPrice);
        d.cost = scaled_cell(value, "cost", "Cost", 2, money::kMaxUnitPrice);
        d.stock = scaled_cell(value, "stock", "Stock", 3, money::kMaxStock);
        // A blank threshold is stored as 0, while blank warranty days stay unset.
        d.low_stock_threshold = whole_cell(value, "lowStockThreshold", "Low stock threshold").value_or(0);
        d.warranty_days = whole_cell(value, "warrantyDays", "Warranty days");
        // Only a JSON boolean is accepted; the text "true" is a fault. csv_rows therefore converts
        // its yes and no cells before rows get here.
        if (auto it = value.find("isTaxExcluded"); it != value.end() && !it->is_null()) {
            if (!it->is_boolean()) throw RowFault{"isTaxExcluded must be true or false"};
            d.is_tax_excluded = it->get<bool>();
        }
        if (auto status = text_cell(value, "status", "Status", 50)) {
            const std::string l = lower(*status);
            // Any other status, such as "archived", keeps the draft's "active" without an error.
            if (l == "pending" || l == "inactive") d.status = l;
        }
        return d;
    } catch (const RowFault& fault) {
        error.message = fault.message;
        return std::nullopt;
    }
}

// Looks for the key, not a usable value, and one row is enough. Rows with a blank or null name get
// their own error later.
bool has_name_column(const Json& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const Json& r) { return r.is_object() && r.contains("name"); });
}

namespace {

// Header names (lower case) -> row keys, as the import template writes them.
const std::map<std::string, std::string>& header_keys() {
    // The values are the keys read_product_row looks up, except taxIncluded, which csv_rows turns
    // into isTaxExcluded. Headers are matched whole, so "Min Selling Price" with inner spaces is
    // not recognised. No header leads to "status", so CSV rows keep the default one.
    static const std::map<std::string, std::string> keys = {
        {"name", "name"},
        {"sku", "sku"},
        {"barcode", "barcode"},
        {"category", "category"},
        {"price", "price"},
        {"minsellingprice", "minSellingPrice"},
        {"cost", "cost"},
        {"stock", "stock"},
        {"lowstockthreshold", "lowStockThreshold"},
        {"supplier", "supplier"},
        {"manufacturer", "manufacturer"},
        {"description", "description"},
        {"condition", "condition"},
        {"physicallocation", "physicalLocation"},
        {"warrantydays", "warrantyDays"},
        {"imageurl", "imageUrl"},
        {"taxincluded", "taxIncluded"},
    };
    return keys;
}

// Records of a CSV text; each with the line number it starts on.
std::vector<std::pair<std::int64_t, std::vector<std::string>>> csv_records(std::string_view text, char separator) {
    std::vector<std::pair<std::int64_t, std::vector<std::string>>> records;
    std::vector<std::string> fields;
    std::string field;
    // field_started records that a field was opened even if it is still empty, as with a quoted
    // empty value at the end of the text.
    bool quoted = false, field_started = false;
    std::int64_t line = 1, record_line = 1;
    auto end_record = [&] {
        fields.push_back(std::move(field));
        // A moved-from string has no guaranteed content, so it is cleared before reuse; the same
        // holds for fields below.
        field.clear();
        // This drops blank lines and also lines holding only separators, such as ";;;".
        bool empty = std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return trim(f).empty(); });
        if (!empty) records.emplace_back(record_line, std::move(fields));
        fields.clear();
        field_started = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Two quotes inside a quoted value stand for one, so "5"" pipe" reads as 5" pipe. The
            // extra step of i skips the second quote, which would otherwise close the value.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted value only when nothing but blanks came before it in the field,
        // and those blanks are dropped. Elsewhere it is ordinary text, as in 5" pipe.
        if (c == '"' && trim(field).empty()) {
            quoted = true;
            field.clear();
            field_started = true;
        } else if (c == separator) {
            fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\r') {
            continue;
        } else if (c == '\n') {
            end_record();
            record_line = ++line;
        } else {
            field += c;
            field_started = true;
        }
    }
    if (quoted) throw BadRequest("file", "The file is not valid CSV: a quoted value is not closed");
    // Takes in a last line without a line break. After a final line break all three tests are
    // false, so no extra record is made.
    if (field_started || !field.empty() || !fields.empty()) end_record();
    return records;
}

}  // namespace

Json csv_rows(std::string_view text) {
    // The byte order mark would otherwise stick to the first header and keep it from matching.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // A zero byte is valid UTF-8, so the next check would let it pass. Binary files and UTF-16
    // text usually contain some.
    if (text.find('\0') != std::string_view::npos)
        throw BadRequest("file", "The file is not a spreadsheet: upload a .csv file or send the rows");
    if (!is_utf8(text)) throw BadRequest("file", "The file is not UTF-8 text: save it as CSV UTF-8 and try again");
    // The header line decides the separator.
    std::string_view first = text.substr(0, text.find('\n'));
    // A semicolon wins only when it is more frequent than the comma; a tie, or a header with
    // neither, gives the comma.
    char separator = std::count(first.begin(), first.end(), ';') > std::count(first.begin(), first.end(), ',') ? ';' : ',';
    auto records = csv_records(text, separator);
    if (records.size() < 2) throw BadRequest("file", "File is empty or has no data rows");
    std::vector<std::string> keys;
    bool any_known = false;
    for (const auto& header : records.front().second) {
        auto it = header_keys().find(lower(trim(header)));
        // An unknown header gets an empty key instead of being left out, so that positions in keys
        // still match the cells of each record.
        keys.push_back(it == header_keys().end() ? std::string() : it->second);
        any_known = any_known || it != header_keys().end();
    }
    if (std::find(keys.begin(), keys.end(), "name") == keys.end())
        throw BadRequest("file", any_known ? "No valid rows found (Name column is required)"
                                           : "The file's header row names none of the template's columns");
    Json rows = Json::array();
    for (std::size_t r = 1; r < records.size(); ++r) {
        Json row = Json::object();
        row["row"] = records[r].first;
        const auto& cells = records[r].second;
        // Stops at the shorter of the two: missing cells at the end of a line count as blank, and
        // cells beyond the header are ignored.
        for (std::size_t c = 0; c < keys.size() && c < cells.size(); ++c) {
            if (keys[c].empty()) continue;
            std::string cell = trim(cells[c]);
            if (cell.empty()) continue;
            // The sheet asks the opposite of what the draft stores, so "no" becomes true and "yes"
            // false. Any other text leaves the key out, and the product counts as not excluded.
            if (keys[c] == "taxIncluded") {
                std::string v = lower(cell);
                if (v == "no") row["isTaxExcluded"] = true;
                else if (v == "yes") row["isTaxExcluded"] = false;
            } else {
                // Values stay text even in number columns; read_product_row parses them and
                // reports faults by row.
                row[keys[c]] = cell;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace talvora::catalog::imports
