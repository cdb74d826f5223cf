/*
 * Builds a ticket's figures in a fixed order, because each step reads the one before: parts first,
 * then charges, which may be a share of the finished parts total, then tax on the sum of both.
 */
#include "catalog/repairs/totals.hpp"

#include <string>

namespace talvora::catalog::repairs {

using money::Minor;

TicketTotals ticket_totals(const std::vector<PartLine>& parts, const std::vector<Charge>& charges,
                           money::Basis tax_rate, bool tax_excluded) {
    TicketTotals t;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Minor amount = money::bounded_amount(money::line_amount(parts[i].unit_price, parts[i].quantity),
                                                   "products[" + std::to_string(i) + "].quantity");
        t.parts = money::add_amount(t.parts, amount, "products");
    }
    for (std::size_t i = 0; i < charges.size(); ++i) {
        const auto& charge = charges[i];
        // A percentage is taken of parts alone, not of earlier charges: 20000 in parts at 750
        // gives 20000 × 750 / 10000 = 1500. A type other than "percentage" counts as a fixed
        // amount.
        const Minor amount = money::bounded_amount(
            charge.type == "percentage" ? money::mul_div_round(t.parts, charge.amount, 10'000) : charge.amount,
            "miscCharges[" + std::to_string(i) + "].amount");
        t.charges = money::add_amount(t.charges, amount, "miscCharges");
    }
    const Minor net = money::add_amount(t.parts, t.charges, "miscCharges");
    if (tax_excluded && tax_rate > 0) t.tax = money::bounded_amount(money::tax_on_net(net, tax_rate), "taxId");
    money::add_amount(net, t.tax, "taxId");
    return t;
}

}  // namespace talvora::catalog::repairs
