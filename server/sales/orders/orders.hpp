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
    std::int64_t total = 0;             // every match of the filter
};

// A source answers the entries of one type for the caller's business and
// branch. Register at start-up (from routes()), before requests are served.
using UnifiedSource = std::function<UnifiedPart(data::Session&, const AuthContext&, const UnifiedFilter&)>;
void add_unified_source(std::string type, UnifiedSource source);

}  // namespace talvora::sales::orders
