// Ticket figures in exact minor units: parts, misc charges, tax and the
// outstanding balance. Pure functions, no I/O.
#pragma once

#include <string>
#include <vector>

#include "core/app/money.hpp"

namespace talvora::catalog::repairs {

struct PartLine {
    money::Minor unit_price = 0;
    money::Milli quantity = 0;
};

struct Charge {
    std::string name;
    std::string type;          // "percentage" or "fixed"
    std::int64_t amount = 0;   // hundredths of a percent, or cents
};

struct TicketTotals {
    money::Minor parts = 0;
    money::Minor charges = 0;
    money::Minor tax = 0;
    money::Minor total() const noexcept { return parts + charges + tax; }
};

// Parts total = Σ unit price × quantity; a percentage charge is a share of the
// parts total; tax (hundredths of a percent) is added to parts + charges only
// when it is excluded from the prices.
TicketTotals ticket_totals(const std::vector<PartLine>& parts, const std::vector<Charge>& charges,
                           money::Basis tax_rate, bool tax_excluded);

// What is still owed: estimated cost − advance, never below 0.
inline money::Minor outstanding(money::Minor estimated, money::Minor advance) {
    return estimated > advance ? estimated - advance : 0;
}

}  // namespace talvora::catalog::repairs
