// Exact money and quantity arithmetic: parsing, rounding, wire forms.
#include <gtest/gtest.h>

#include "core/api/errors.hpp"
#include "core/app/money.hpp"

namespace talvora {
namespace {

// Scaled parsing rounds on the decimal text: "0.125" at scale 2 is 12.5 and becomes 13, and the
// negative mirrors it to -13. An exponent, a second dot, a lone sign or a value beyond 64 bits
// gives nullopt instead of a partial result.
TEST(UnitMoney, ParsesDecimalsRoundingHalfAwayFromZero) {
    struct Case { const char* text; int scale; std::optional<std::int64_t> want; };
    const Case cases[] = {
        {"12", 2, 1200},      {"12.3", 2, 1230},   {"0.125", 2, 13},   {"-0.125", 2, -13},
        {"0.124", 2, 12},     {" 7.5 ", 3, 7500},  {"1.0005", 3, 1001}, {"+3", 2, 300},
        {".5", 2, 50},        {"5.", 2, 500},      {"", 2, std::nullopt}, {"1e3", 2, std::nullopt},
        {"1.2.3", 2, std::nullopt}, {"abc", 2, std::nullopt}, {"-", 2, std::nullopt},
        {"99999999999999999999", 2, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(money::parse_scaled(c.text, c.scale), c.want) << c.text;
}

TEST(UnitMoney, ReadsNumbersAndTextsFromBodies) {
    // 19.99 has no exact double, and multiplying it by 100 gives slightly less than 1999, so a
    // reader that truncated would return 1998.
    Json body = {{"a", 19.99}, {"b", "0.1"}, {"c", 3}, {"d", true}, {"e", -1}, {"q", 2.5}};
    EXPECT_EQ(money::require_minor(body, "a"), 1999);
    EXPECT_EQ(money::require_minor(body, "b"), 10);
    EXPECT_EQ(money::require_minor(body, "c"), 300);
    EXPECT_EQ(money::optional_minor(body, "missing"), std::nullopt);
    EXPECT_EQ(money::require_milli(body, "q"), 2500);
    EXPECT_THROW(money::require_minor(body, "d"), BadRequest);
    EXPECT_THROW(money::require_minor(body, "e"), BadRequest);  // below the default minimum 0
    EXPECT_THROW(money::require_minor(body, "missing"), BadRequest);
}

TEST(UnitMoney, WritesWireForms) {
    EXPECT_EQ(money::minor_json(1230), Json(12.3));
    EXPECT_EQ(money::minor_json(1200), Json(12));
    // The sign must survive a zero whole part: -5 minor units have no whole units to carry the
    // minus.
    EXPECT_EQ(money::minor_text(-5), "-0.05");
    EXPECT_EQ(money::minor_text(123456), "1234.56");
    EXPECT_EQ(money::milli_text(1500), "1.5");
    EXPECT_EQ(money::milli_json(-2000), Json(-2));
}

TEST(UnitMoney, RoundsProductsAndTaxesExactly) {
    // Price in hundredths times quantity in thousandths is divided by 1000: 333 × 3000 / 1000 =
    // 999.
    EXPECT_EQ(money::line_amount(333, 3000), 999);      // 3.33 × 3
    EXPECT_EQ(money::line_amount(1000, 333), 333);      // 10.00 × 0.333
    EXPECT_EQ(money::line_amount(5, 500), 3);           // 0.05 × 0.5 = 0.025 → 0.03
    EXPECT_EQ(money::line_amount(-5, 500), -3);
    // Rates are in hundredths of a percent, so 825 means 8.25 %.
    EXPECT_EQ(money::tax_on_net(10000, 825), 825);       // 8.25 % of 100.00
    EXPECT_EQ(money::tax_in_gross(11000, 1000), 1000);   // 10 % inside 110.00
    // 1000 × 1500 / 11500 is 130.43, which rounds to 130.
    EXPECT_EQ(money::tax_in_gross(1000, 1500), 130);     // 10.00 - 8.70
    // The product exceeds 64 bits before the division brings it back, so the intermediate value
    // needs a wider range.
    EXPECT_EQ(money::mul_div_round(INT64_MAX / 2, 4, 4), INT64_MAX / 2);
}

}  // namespace
}  // namespace talvora
