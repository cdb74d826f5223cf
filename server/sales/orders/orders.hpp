// Checkout at the POS terminal, the invoices list, balances and refunds.
// Other modules add their own entries to the unified invoices list through
// add_unified_source (repair tickets, medical invoices...).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"
#include "sales/orders/totals.hpp"

namespace talvora::sales::orders {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// One entry of the unified invoices list ("/admin/orders/unified").
struct UnifiedEntry {
    std::string id;              // the underlying record's id
    std::string type;            // "sales", "repair", "medical", "installment", "refund"
    std::string invoice_number;
    std::string customer_name;
    std::int64_t total_minor = 0;  // negative for refunds
    std::int64_t paid_minor = 0;
    std::string status;
    std::string date;            // stored time stamp (ISO-8601, UTC); entries sort on it
};

// What a source is asked for: the caller (business and active branch), the
// filters (none = all) and how many of its newest entries the page needs.
struct UnifiedFilter {
    std::optional<std::string> status;
    std::int64_t limit = 20;
};

struct UnifiedPart {
    std::vector<UnifiedEntry> entries;  // at most filter.limit, newest first
    std::int64_t total = 0;             // every match of the filter, up to data::kCountBound
    bool capped = false;                // more than the bound match
};

// A source answers the entries of one type for the caller's business and
// branch. Register at start-up (from routes()), before requests are served.
using UnifiedSource = std::function<UnifiedPart(data::Session&, const AuthContext&, const UnifiedFilter&)>;
void add_unified_source(std::string type, UnifiedSource source);

// A fully paid sale that another module records through the checkout's
// path (a desk's session bill): each line carries its own price and tax; a
// line without a product moves no stock.
struct SaleInputLine {
    std::optional<std::int64_t> product_id;
    std::string name;
    SaleLine line;
};
struct SaleInput {
    std::vector<SaleInputLine> lines;
    std::string method;
    std::optional<std::int64_t> customer_id;
    // Units of the business's currency per US dollar (dollar_rate, read
    // before the transaction), for the customer's USD figure.
    std::optional<double> per_dollar;
};

// Units of the business's currency per US dollar from the service's rate
// table (none without a rate). Read it before a transaction: the lookup may
// fetch the configured source.
std::optional<double> dollar_rate(data::Database& db, std::int64_t business_id);
// The business's currency code (none when unset) and its dollar rate as
// dollar_rate gives it; read before a transaction, like dollar_rate.
struct SaleCurrency {
    std::optional<std::string> code;
    std::optional<double> per_dollar;
};
SaleCurrency sale_currency(data::Database& db, std::int64_t business_id);
// The business's currency code alone, inside a transaction.
std::optional<std::string> business_currency(data::Session& s, std::int64_t business_id);
// `amount` in US cents at that rate, one rounding; 0 without a rate.
std::int64_t in_usd(std::int64_t amount, std::optional<double> per_dollar);

// Writes the sale inside the caller's transaction `tx` exactly as a checkout
// does (gapless invoice number, items, stock in product id order, payment,
// customer figures, activity log); returns the order's id.
std::int64_t record_sale(data::Session& tx, const AuthContext& ctx, const SaleInput& sale);

// Runs `write` (which returns the new order's id) in one transaction under
// the idempotency key: a repeated key answers the order of the first run
// (200) instead of writing again; a fresh order answers 201. With a `digest`
// of the request, the key is tied to it: the key again with another digest
// answers 409 with the first order. The order is the API's SalesOrder.
Response idempotent_sale(data::Database& db, std::int64_t business_id, const std::optional<std::string>& key,
                         const std::function<std::int64_t(data::Session&)>& write, const std::string& digest = {});

// The request's "Idempotency-Key" header; none when absent or blank.
std::optional<std::string> idempotency_key(const Request& request);

}  // namespace talvora::sales::orders
