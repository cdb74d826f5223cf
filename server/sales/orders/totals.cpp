// Sale totals in exact minor units; see totals.hpp.
#include "sales/orders/totals.hpp"

#include <string>

namespace talvora::sales::orders {

// Turns the lines and charges of a sale into its totals, then splits the total into paid, balance
// and change. Line amounts come first because the tax bases and percentage charges are built from
// them. The caller passes computed totals on to the payment split itself; neither function keeps
// state.
SaleTotals compute_totals(const std::vector<SaleLine>& lines, const std::vector<SaleCharge>& charges) {
    SaleTotals t;
    // Group bases (net or gross line amounts) before the one rounding.
    std::vector<Minor> bases;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const Minor amount = money::bounded_amount(money::line_amount(line.unit_price, line.quantity),
                                                   "items[" + std::to_string(i) + "].quantity");
        t.line_amounts.push_back(amount);
        t.subtotal = money::add_amount(t.subtotal, amount, "items");
        // Untaxed and zero-rate lines still count in the subtotal above but form no tax group.
        if (!line.tax_name || line.tax_rate <= 0) continue;
        std::size_t g = 0;
        for (; g < t.groups.size(); ++g) {
            const auto& group = t.groups[g];
            if (group.name == *line.tax_name && group.excluded == line.tax_excluded && group.rate == line.tax_rate) break;
        }
        if (g == t.groups.size()) {
            // Both vectors grow together, so bases[g] always belongs to groups[g].
            t.groups.push_back({*line.tax_name, line.tax_rate, line.tax_excluded, 0});
            bases.push_back(0);
        }
        bases[g] += amount;
    }
    for (std::size_t g = 0; g < t.groups.size(); ++g) {
        auto& group = t.groups[g];
        // Included tax is extracted from the gross: 11'000 at rate 1'000 gives 11'000 * 1'000 /
        // 11'000 = 1'000.
        group.amount = group.excluded ? money::tax_on_net(bases[g], group.rate)
                                      : money::mul_div_round(bases[g], group.rate, 10'000 + group.rate);
        Minor& sum = group.excluded ? t.excluded_tax : t.included_tax;
        sum = money::add_amount(sum, group.amount, "items");
    }
    for (std::size_t i = 0; i < charges.size(); ++i) {
        const auto& charge = charges[i];
        const Minor amount = money::bounded_amount(
            charge.percentage ? money::mul_div_round(t.subtotal, charge.amount, 10'000) : charge.amount,
            "miscCharges[" + std::to_string(i) + "].amount");
        t.charge_amounts.push_back(amount);
        t.charges = money::add_amount(t.charges, amount, "miscCharges");
    }
    // Included tax is left out because the line amounts already contain it.
    t.computed_total = money::add_amount(money::add_amount(t.subtotal, t.excluded_tax, "items"), t.charges, "miscCharges");
    return t;
}

// A partial amount takes precedence, and received is then ignored with change left at 0. On
// refusal, out stays reset with an empty status. A partial equal to the total gives "Completed".
std::optional<PaymentError> split_payment(Minor total, std::optional<Minor> partial, std::optional<Minor> received,
                                          PaymentSplit& out) {
    out = {};
    if (partial) {
        if (*partial <= 0) return PaymentError{"amountPaid", "amountPaid must be above 0"};
        if (*partial > total) return PaymentError{"amountPaid", "amountPaid cannot exceed the order total"};
        out.paid = *partial;
    } else {
        out.paid = total;
        if (received) {
            if (*received < total) return PaymentError{"amountReceived", "amountReceived is less than the order total"};
            out.change = *received - total;
        }
    }
    out.balance = total - out.paid;
    out.status = out.balance == 0 ? "Completed" : "Partially Paid";
    return std::nullopt;
}

}  // namespace talvora::sales::orders
