// The totals of a sale in exact minor units: line amounts, tax groups
// (excluded and included), charges, the payment split. The POS terminal's
// cart totals follow the same rules, so what the cashier sees is what the
// service stores. Pure functions, no I/O.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app/money.hpp"

namespace talvora::sales::orders {

using money::Basis;
using money::Milli;
using money::Minor;

struct SaleLine {
    Minor unit_price = 0;
    Milli quantity = 0;
    std::optional<std::string> tax_name;  // none: the line carries no tax
    Basis tax_rate = 0;
    bool tax_excluded = false;
};

struct SaleCharge {
    std::string name;
    bool percentage = false;
    // A percentage in hundredths of a percent, or a fixed amount in minor units.
    std::int64_t amount = 0;
};

struct TaxGroupTotal {
    std::string name;
    Basis rate = 0;
    bool excluded = false;
    Minor amount = 0;
};

struct SaleTotals {
    std::vector<Minor> line_amounts;    // per line, rounded to a cent
    Minor subtotal = 0;                 // Σ line amounts
    std::vector<TaxGroupTotal> groups;  // in order of first appearance
    Minor excluded_tax = 0;             // Σ excluded groups
    Minor included_tax = 0;             // Σ included groups (informational)
    std::vector<Minor> charge_amounts;  // per charge, rounded to a cent
    Minor charges = 0;
    Minor computed_total = 0;           // subtotal + excluded tax + charges
};

// Lines are grouped by tax name, kind and rate; each group's tax is computed
// once on the group's net (excluded) or gross (included) amount and rounded
// half away from zero. A percentage charge is taken of the subtotal, before tax.
// A figure beyond money::kMaxAmount throws BadRequest naming the line
// ("items[i].quantity"), the lines ("items") or the charges ("miscCharges...").
SaleTotals compute_totals(const std::vector<SaleLine>& lines, const std::vector<SaleCharge>& charges);

struct PaymentSplit {
    Minor paid = 0;
    Minor balance = 0;
    Minor change = 0;
    std::string status;  // "Completed" or "Partially Paid"
};

// The payment of a sale of `total`: a partial payment of `partial` (0 <
// partial <= total), or the full amount, with cash `received` (>= total)
// giving change. Returns the field name and reason of a refusal instead
// through `error`.
struct PaymentError {
    std::string field;
    std::string message;
};
std::optional<PaymentError> split_payment(Minor total, std::optional<Minor> partial, std::optional<Minor> received,
                                          PaymentSplit& out);

}  // namespace talvora::sales::orders
