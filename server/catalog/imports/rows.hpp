// Reading of product import rows: one JSON object per row (as the import
// dialog sends them) becomes a ProductDraft or a row error, and a CSV text
// becomes such objects by its header row. No I/O: the handler resolves names
// and duplicates against the database afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/money.hpp"

namespace talvora::catalog::imports {

// Most rows one import takes.
inline constexpr std::size_t kMaxImportRows = 10'000;

struct ProductDraft {
    std::int64_t row = 0;  // row number reported back
    std::string name;
    std::optional<std::string> sku, barcode, category, supplier, manufacturer, condition, description,
        physical_location, image_url;
    money::Minor price = 0, min_selling_price = 0, cost = 0;
    money::Milli stock = 0;
    std::int64_t low_stock_threshold = 0;
    std::optional<std::int64_t> warranty_days;
    bool is_tax_excluded = false;
    std::string status = "active";  // "active", "pending" or "inactive"; anything else reads as active
};

struct RowError {
    std::int64_t row = 0;
    std::string message;
};

// One row. `index` is its position in the list (from 0); its reported row
// number is the row's own "row" field when that is a whole number >= 1, else
// index + 2 (the sheet row under a header row). Returns the draft, or sets
// `error` and returns none: a row is taken whole or not at all.
std::optional<ProductDraft> read_product_row(const Json& value, std::size_t index, RowError& error);

// True when some row is an object with a "name" key: the file had a Name
// column at all.
bool has_name_column(const Json& rows);

// A CSV text (RFC 4180 quoting, "," or ";" separated, CRLF or LF) as import
// row objects: the header row names the columns (compared trimmed and in
// lower case against the template's names), blank lines are skipped, and
// each row carries its line's row number. Throws BadRequest("file", ...)
// when the text is not CSV or has no header and data rows.
Json csv_rows(std::string_view text);

}  // namespace talvora::catalog::imports
