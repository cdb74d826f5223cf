// Business settings: the profile of a business (name, contact data, logo,
// legal identifiers), its currency, default tax rate, time zone, opening
// hours and invoice terms (GET/PATCH /admin/settings, PATCH
// /admin/settings/profile), and the exchange rates against the US dollar
// (GET /exchange-rates/latest/:base) from a configured source or a bundled
// table. The currency is locked once a business has invoices or HRMS
// financial records, as reported by the checks other modules register.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::sales::settings {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// Whether a business already has records of one kind: "invoice" (sales
// documents; sets hasTransactions) or "hrms" (claims, payroll; sets
// hasHRMSActivity). Modules register theirs from their routes(), at start-up.
using ActivityCheck = std::function<bool(data::Session&, std::int64_t business_id)>;
void add_activity_check(std::string kind /* "invoice" | "hrms" */, ActivityCheck check);

// Marks that the business has written a record of `kind` ("invoice" or
// "hrms"), in the caller's transaction. The mark stays when the records are
// removed later, so the currency stays locked. Optional beside a check.
void mark_activity(data::Session& session, std::int64_t business_id, std::string_view kind);

// Units of `currency` per US dollar from the table GET /exchange-rates/latest
// serves; none for a currency the table does not list. May fetch the
// configured source (bounded by its time-out): call it outside transactions.
std::optional<double> units_per_dollar(const std::string& currency);
// Makes that table the source of app::to_usd (done by routes()).
void register_rate_source();

// The 20 currency codes a business may choose, in the picker's order.
const std::vector<std::string>& currency_codes();

}  // namespace talvora::sales::settings
