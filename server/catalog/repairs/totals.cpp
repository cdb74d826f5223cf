/*
 * Sums part lines, then charges, then tax, because a later figure can depend on the earlier ones.
 */
#include "catalog/repairs/totals.hpp"

namespace talvora::catalog::repairs {

TicketTotals ticket_totals(const std::vector<PartLine>& parts, const std::vector<Charge>& charges,
                           money::Basis tax_rate, bool tax_excluded) {
    TicketTotals t;
    for (const auto& line : parts) t.parts += money::line_amount(line.unit_price, line.quantity);
    // Percentages need the finished parts sum: parts of 20000 and an amount of 750 add 1500.
    for (const auto& charge : charges)
        t.charges += charge.type == "percentage" ? money::mul_div_round(t.parts, charge.amount, 10'000) : charge.amount;
    if (tax_excluded && tax_rate > 0) t.tax = money::tax_on_net(t.parts + t.charges, tax_rate);
    return t;
}

}  // namespace talvora::catalog::repairs
