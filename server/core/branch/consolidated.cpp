// The multi-branch view's figures: one record per location of the caller's
// business, the main one first, with its staff count and whatever the
// registered figure sources (sales, products...) add.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/app/envelope.hpp"
#include "core/branch/branch.hpp"
#include "core/branch/handlers.hpp"

namespace talvora::branch {

namespace {

// Carries the names and e-mails of both branch and business, as the main location is shown under
// the business's name. The sort puts the main one first, and the output keeps that order.
constexpr std::string_view kLocations =
    "SELECT r.id, r.name, r.email, r.status, r.is_main, b.name AS business_name, b.email AS business_email "
    "FROM branches r JOIN businesses b ON b.id = r.business_id WHERE r.business_id = ? ORDER BY r.is_main DESC, r.id";
// Employees by their branch; owners, project clients and affiliates are not staff.
constexpr std::string_view kStaff =
    "SELECT branch_id, COUNT(*) AS n FROM users WHERE business_id = ? AND is_active = 1 "
    "AND role NOT IN ('admin', 'project-client', 'project_client', 'affiliate') GROUP BY branch_id";

// Guards the list returned by sources(); both registration and the copy made per request hold it.
std::mutex sources_mutex;
// A static inside the function is built on first use, so registering during static initialisation
// does not depend on the order of source files.
std::vector<FiguresSource>& sources() {
    static std::vector<FiguresSource> list;
    return list;
}

}  // namespace

void add_figures_source(FiguresSource source) {
    std::lock_guard lock(sources_mutex);
    sources().push_back(std::move(source));
}

Response consolidated(Request& request, Services& services) {
    const std::int64_t business_id = business_of(*request.auth);
    std::vector<FiguresSource> figure_sources;
    {
        // The list is copied so that the sources run without the lock: their queries do not hold
        // up other requests, and one that registers a source would not deadlock.
        std::lock_guard lock(sources_mutex);
        figure_sources = sources();
    }

    return services.db.with_session([&](data::Session& s) {
        const data::Rows locations = s.query(kLocations, {business_id});
        std::map<std::int64_t, BranchFigures> figures;
        std::int64_t main_id = 0;
        for (const auto& row : locations) {
            // The bare subscript creates a zeroed entry, so a location without any figures is
            // still known to the staff lookup below.
            figures[row.get<std::int64_t>("id")];
            if (row.get<bool>("is_main")) main_id = row.get<std::int64_t>("id");
        }
        // Staff without a branch work at the main one.
        for (const auto& row : s.query(kStaff, {business_id})) {
            const std::int64_t branch = row.get_opt<std::int64_t>("branch_id").value_or(main_id);
            // Staff of a branch that is not among the locations are left out. The sum adds up two
            // groups for the main branch: 4 of its own and 2 without a branch give 6.
            if (auto it = figures.find(branch); it != figures.end()) it->second.staff += row.get<std::int64_t>("n");
        }
        for (const auto& source : figure_sources) source(s, business_id, figures);
        // Records without a branch belong to the main one.
        if (auto unplaced = figures.find(0); unplaced != figures.end() && main_id != 0) {
            // Staff is not carried over, because staff without a branch were already counted for
            // the main one above.
            BranchFigures& main = figures[main_id];
            main.revenue += unplaced->second.revenue;
            main.orders += unplaced->second.orders;
            main.products += unplaced->second.products;
            main.stock_value += unplaced->second.stock_value;
            // Erased last, since unplaced points at this entry.
            figures.erase(0);
        }

        Json list = Json::array();
        for (const auto& row : locations) {
            const std::int64_t id = row.get<std::int64_t>("id");
            const bool is_main = row.get<bool>("is_main");
            // Only ids from locations are read, so entries a source adds under other keys do not
            // appear in the result.
            const BranchFigures& f = figures[id];
            Json record{{"id", std::to_string(id)},
                        {"name", is_main ? row.get<std::string>("business_name") : row.get<std::string>("name")},
                        {"status", row.get<std::string>("status")},
                        {"isMain", is_main},
                        {"revenue", money::minor_json(f.revenue)},
                        {"orders", f.orders},
                        {"staff", f.staff},
                        {"products", f.products},
                        {"stockValue", money::minor_json(f.stock_value)}};
            auto email = row.get_opt<std::string>("email");
            // The business's e-mail stands in only when the main branch's is NULL. An empty one is
            // not replaced, and the record then has no "email" key.
            if (!email && is_main) email = row.get_opt<std::string>("business_email");
            if (email && !email->empty()) record["email"] = *email;
            list.push_back(std::move(record));
        }
        return app::ok(list);
    });
}

}  // namespace talvora::branch
