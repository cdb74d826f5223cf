// The exchange rates the client reads: the bundled table without a source,
// the configured source's rates and date, derived bases, a failing source.
#include <cstdlib>
#include <fstream>

#include "fixture.hpp"

namespace talvora::test {
namespace {

// Checks the exchange-rate endpoint through the API, with a local file as the configured source. A
// test writes the file, restarts the server on its address with use_source and reads the table
// back with latest.
class ExchangeRates : public SettingsApi {
public:
    // The variable belongs to the whole process, so leaving it set would give a later test a
    // source it did not ask for.
    void TearDown() override {
        unsetenv("TALVORA_EXCHANGE_RATES_URL");
        SettingsApi::TearDown();
    }
    // Restarts the server with `url` as its source.
    void use_source(const std::string& url) {
        // Set before the restart, so that the server starts with the new address.
        setenv("TALVORA_EXCHANGE_RATES_URL", url.c_str(), 1);
        start();
    }
    Json latest(const std::string& base = "USD") {
        auto r = call("GET", "/exchange-rates/latest/" + base, "");
        // ASSERT_EQ needs a function returning void, so after a wrong status the body is still
        // parsed.
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json();
    }
};

TEST_F(ExchangeRates, WithoutASourceTheBundledTableAnswers) {
    const Json answer = latest();
    EXPECT_EQ(answer["source"], "fallback");
    EXPECT_EQ(answer["date"], "2025-01-02");
    EXPECT_EQ(answer["rates"]["USD"], 1);
    for (const char* code : {"EUR", "GBP", "PKR", "INR", "AED", "SAR", "BDT", "CAD", "AUD", "NZD", "SGD", "MYR", "THB",
                             "JPY", "CNY", "KRW", "TRY", "ZAR", "NGN"})
        EXPECT_GT(answer["rates"][code].get<double>(), 0) << code;
    EXPECT_EQ(call("GET", "/exchange-rates/latest/XXX", "").status, 404);
}

TEST_F(ExchangeRates, TheConfiguredSourceAnswersAndOtherBasesAreDerived) {
    const auto file = database().dir() / "rates.json";
    // "bad" has a valid three-letter length but no numeric rate, so parse_source drops it. The
    // temporary stream closes the file at the end of this statement, before the server reads it.
    std::ofstream(file) << R"({"result":"success","date":"2026-03-01","rates":{"USD":1,"EUR":0.5,"PKR":280,"bad":"x"}})";
    use_source("file://" + file.string());

    const Json usd = latest();
    EXPECT_EQ(usd["source"], "live");
    EXPECT_EQ(usd["date"], "2026-03-01");
    EXPECT_EQ(usd["rates"], Json::parse(R"({"USD":1,"EUR":0.5,"PKR":280})"));
    const Json eur = latest("EUR");
    // Each dollar rate is divided by EUR's 0.5: 1 / 0.5 = 2 and 280 / 0.5 = 560.
    EXPECT_EQ(eur["rates"]["EUR"], 1);
    EXPECT_EQ(eur["rates"]["USD"], 2);
    EXPECT_EQ(eur["rates"]["PKR"], 560);
}

TEST_F(ExchangeRates, AFailingSourceFallsBackToTheBundledTable) {
    // The first text fails to parse; the second is valid JSON whose "rates" is no object.
    for (const std::string content : {std::string("not json"), std::string(R"({"rates":"none"})")}) {
        SCOPED_TRACE(content);
        const auto file = database().dir() / "broken.json";
        std::ofstream(file) << content;
        use_source("file://" + file.string());
        const Json answer = latest();
        EXPECT_EQ(answer["source"], "fallback");
        EXPECT_EQ(answer["date"], "2025-01-02");  // the bundled table's own date, never today's
    }
    use_source("file://" + (database().dir() / "missing.json").string());
    EXPECT_EQ(latest()["source"], "fallback");
    EXPECT_EQ(latest()["date"], "2025-01-02");
}

}  // namespace
}  // namespace talvora::test
