// The live dashboards of the two desks: figures of the caller's branch, each
// place with its running session, and (arcade) revenue per day over the last
// 7 days and per billing type over the last 30. Revenue is what paid
// sessions took, on the UTC day they were paid.
#include <chrono>
#include <map>

#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/data/timestamp.hpp"
#include "industries/timed-play/handlers.hpp"

namespace talvora::industries::timed_play {

namespace {

// Builds the dashboard reply of one desk from a place query and several sums over its sessions.
// The place rows give both the list and the available and occupied counts, while the revenue
// figures come from Paid sessions. All session queries share one scope text and its parameters, to
// which each adds its own conditions. Their date limits come from day_start, which gives midnight
// UTC the stated number of days back, 0 being today.
std::string day_start(int days_back) {
    using namespace std::chrono;
    const auto today = floor<days>(system_clock::now());
    return data::format_timestamp(system_clock::time_point(today - days(days_back)));
}

}  // namespace

Response dashboard(Desk desk, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::string desk_name = desk_text(desk);
    return services.db.with_session([&](data::Session& s) {
        // The Active condition stands in the join, not in WHERE, so that places without a running
        // session stay in the list. A place with two Active sessions would appear twice.
        std::string places_sql =
            "SELECT p.id, p.name, p.table_number, p.status, p.notes, a.customer_name, a.player1_name, a.player2_name, "
            "a.start_time FROM play_places p LEFT JOIN play_sessions a ON a.place_id = p.id AND a.status = 'Active' "
            "WHERE p.business_id = ? AND p.desk = ?";
        std::vector<data::Value> params{ctx.business_id, desk_name};
        // The column needs its prefix because play_sessions has a branch_id too. The call appends
        // to both the text and the parameters, so it must come before anything that follows in the
        // query.
        add_branch_scope(places_sql, params, ctx, "p.branch_id");
        // Places without a number come last, whatever order the database gives NULL.
        places_sql += " ORDER BY CASE WHEN p.table_number IS NULL THEN 1 ELSE 0 END, p.table_number, p.name, p.id";
        Json tables = Json::array();
        std::int64_t available = 0, occupied = 0;
        for (const auto& r : s.query(places_sql, params)) {
            const std::string status = r.get<std::string>("status");
            // A place in any other status is listed but counted in neither figure.
            if (status == "Available") ++available;
            if (status == "Occupied") ++occupied;
            auto number = r.get_opt<std::int64_t>("table_number");
            auto notes = r.get_opt<std::string>("notes");
            Json active = nullptr;
            // The start time comes from the joined session, so NULL here means nobody is playing
            // and activeSession stays null.
            if (auto start = r.get_opt<std::string>("start_time")) {
                std::string who = r.get_opt<std::string>("customer_name").value_or("");
                auto p1 = r.get_opt<std::string>("player1_name"), p2 = r.get_opt<std::string>("player2_name");
                // Without a customer name the players stand in: "A vs B", or just "A" when there
                // is no second player.
                if (who.empty() && p1) who = *p1 + (p2 ? " vs " + *p2 : "");
                active = {{"customerName", who.empty() ? Json(nullptr) : Json(who)}, {"startTime", *start}};
            }
            tables.push_back({{"id", std::to_string(r.get<std::int64_t>("id"))},
                              {"name", r.get<std::string>("name")},
                              {"tableNumber", number ? Json(*number) : Json(nullptr)},
                              {"status", status},
                              {"notes", notes ? Json(*notes) : Json(nullptr)},
                              {"activeSession", std::move(active)}});
        }

        std::string scope = " WHERE business_id = ? AND desk = ?";
        std::vector<data::Value> base{ctx.business_id, desk_name};
        add_branch_scope(scope, base, ctx, "branch_id");
        const std::int64_t active_count =
            s.query_row("SELECT COUNT(*) FROM play_sessions" + scope + " AND status = 'Active'", base)->get<std::int64_t>(0);
        // Copied, so that base keeps only the scope's values for the later queries. The date goes
        // last because its placeholder follows the scope's.
        auto revenue_params = base;
        revenue_params.emplace_back(day_start(0));
        // SUM over no rows is NULL; COALESCE makes a day without sales 0.
        const Minor today =
            s.query_row("SELECT COALESCE(SUM(total_minor), 0) FROM play_sessions" + scope + " AND status = 'Paid' AND paid_at >= ?",
                        revenue_params)
                ->get<std::int64_t>(0);

        Json data{{"stats",
                   {{"activeSessions", active_count},
                    {"availableTables", available},
                    {"occupiedTables", occupied},
                    {"todayRevenue", money::minor_json(today)}}},
                  {"tables", std::move(tables)}};
        if (desk == Desk::arcade) {
            auto week = base;
            // Six days back plus today makes the seven days listed below.
            week.emplace_back(day_start(6));
            std::map<std::string, Minor> by_day;
            // Rows are added up here by the first ten characters of paid_at, the date part of the
            // timestamp.
            for (const auto& r : s.query("SELECT paid_at, total_minor FROM play_sessions" + scope +
                                             " AND status = 'Paid' AND paid_at >= ?",
                                         week))
                by_day[r.get<std::string>("paid_at").substr(0, 10)] += r.get<std::int64_t>("total_minor");
            Json days = Json::array();
            // Runs from the oldest day to today. Looking up a day without sales creates it with 0,
            // so the list has seven entries even when nothing was paid.
            for (int back = 6; back >= 0; --back) {
                const std::string day = day_start(back).substr(0, 10);
                days.push_back({{"date", day}, {"revenue", money::minor_json(by_day[day])}});
            }
            auto month = base;
            // 29 days back plus today makes 30 days.
            month.emplace_back(day_start(29));
            Json by_type = Json::array();
            // Sessions without a type name are grouped as Free Play. Grouping goes by name, so two
            // types sharing a name give one figure.
            for (const auto& r : s.query("SELECT COALESCE(type_name, 'Free Play') AS name, SUM(total_minor) AS revenue "
                                         "FROM play_sessions" + scope + " AND status = 'Paid' AND paid_at >= ? "
                                         "GROUP BY COALESCE(type_name, 'Free Play') ORDER BY SUM(total_minor) DESC",
                                         month))
                by_type.push_back({{"name", r.get<std::string>("name")}, {"revenue", money::minor_json(r.get<std::int64_t>("revenue"))}});
            data["revenueByDay"] = std::move(days);
            data["revenueBySessionType"] = std::move(by_type);
        }
        return app::ok(data);
    });
}

}  // namespace talvora::industries::timed_play
