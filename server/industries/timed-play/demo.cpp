// Demo set-up of the snooker club and the arcade: a few places in the main
// branch, billing types and some snacks to sell during play.
#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "industries/timed-play/handlers.hpp"

namespace talvora::industries::timed_play {

namespace {

// Fills a demo business with four places, its billing types and three snacks, all through the
// session it is given. register_demo hands the demo module a seeder that calls seed_desk for
// snooker and arcade businesses and leaves other kinds alone. The business kind doubles as the
// desk text stored in the rows, so the two must stay the same words.
void seed_desk(data::Session& s, std::int64_t business_id, std::int64_t branch_id, const std::string& desk) {
    const bool snooker = desk == "snooker";
    const std::string now = data::now_timestamp();
    const char* names[] = {"Table 1", "Table 2", "Table 3", "Table 4"};
    const char* stations[] = {"PS5 Station 1", "PS5 Station 2", "Racing Sim", "VR Booth"};
    // Both name lists must hold at least four entries; the places are numbered 1 to 4.
    for (std::int64_t i = 0; i < 4; ++i)
        s.insert("INSERT INTO play_places (business_id, branch_id, desk, name, table_number, status, created_at, updated_at) "
                 "VALUES (?, ?, ?, ?, ?, 'Available', ?, ?)",
                 {business_id, branch_id, desk, std::string(snooker ? names[i] : stations[i]), i + 1, now, now});
    struct Type {
        const char* name;
        const char* billing;
        std::int64_t rate;
    };
    // Rates are in minor units, with the digit mark set before the last two digits: 300'00 is
    // 30000.
    const Type snooker_types[] = {{"Single Frame", "per_game", 300'00}, {"Century", "per_hour", 600'00}};
    const Type arcade_types[] = {{"Standard Play", "per_hour", 400'00}, {"VR Session", "per_minute", 15'00},
                                 {"Racing Sim", "per_game", 250'00}};
    auto add_type = [&](const Type& t) {
        s.insert("INSERT INTO play_session_types (business_id, desk, name, billing_method, rate_minor, is_active, "
                 "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
                 {business_id, desk, std::string(t.name), std::string(t.billing), t.rate, now, now});
    };
    if (snooker)
        for (const auto& t : snooker_types) add_type(t);
    else
        for (const auto& t : arcade_types) add_type(t);
    const char* snacks[][2] = {{"Soft Drink", "15000"}, {"Chips", "10000"}, {"Mineral Water", "8000"}};
    // The desk prefix, as in "snooker-Chips", keeps the SKUs of the two desks apart. Stock is in
    // thousandths, so 100000 is 100 pieces.
    for (const auto& snack : snacks)
        s.insert("INSERT INTO products (business_id, branch_id, name, sku, price_minor, cost_minor, stock_milli, status) "
                 "VALUES (?, ?, ?, ?, ?, 0, 100000, 'active')",
                 {business_id, branch_id, std::string(snack[0]), desk + "-" + std::string(snack[0]),
                  std::stoll(snack[1])});
}

}  // namespace

void register_demo() {
    // A static local is initialised only once, so calling register_demo again adds no second
    // seeder. The comma expression just supplies the value true.
    static const bool once = (demo::add_seeder([](data::Session& s, const demo::DemoBusiness& b) {
                                  if (b.kind == "snooker" || b.kind == "arcade") seed_desk(s, b.business_id, b.main_branch_id, b.kind);
                              }),
                              true);
    (void)once;
}

}  // namespace talvora::industries::timed_play
