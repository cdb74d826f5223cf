// The demo HRMS business's HR records: claim categories and claims in each
// status, two announcements, tasks in each status and two reviews.
#include <optional>

#include "core/data/timestamp.hpp"
#include "people/hr-records/hr_records.hpp"

namespace talvora::people::hr_records {

namespace {

// The business's members by role, oldest first.
std::optional<std::int64_t> member(data::Session& s, std::int64_t business_id, const char* role) {
    // The lowest id stands for the oldest member, so the same person is picked each time a role
    // has several.
    const auto row = s.query_row("SELECT id FROM users WHERE business_id = ? AND role = ? ORDER BY id LIMIT 1",
                                 {business_id, std::string(role)});
    // Empty when the business has nobody in that role, which makes seed_demo stop.
    return row ? std::optional(row->get<std::int64_t>("id")) : std::nullopt;
}


}  // namespace

// Inserts directly, without the handlers' checks and audit entries, so the rows below have to keep
// the handlers' rules themselves. It does not look for earlier demo rows, so it is meant to run
// once for a business.
void seed_demo(data::Session& s, std::int64_t business_id) {
    // One timestamp for the whole seed, so rows of a list tie on created_at and the id decides
    // their order.
    const std::string now = data::now_timestamp();
    const auto owner = member(s, business_id, "admin");
    const auto cashier = member(s, business_id, "cashier");
    const auto technician = member(s, business_id, "technician");
    const auto manager = member(s, business_id, "manager");
    // All four roles are needed by the rows below. Leaving before the first insert means a
    // business gets either the full set or nothing, not a part of it.
    if (!owner || !cashier || !technician || !manager) return;
    // Relies on the timestamp beginning with a four-digit year; stoll throws if those characters
    // are not a number.
    const std::int64_t year = std::stoll(now.substr(0, 4));

    // A null description stands for SQL NULL. It has to be tested before std::string is built from
    // it, since constructing a string from a null pointer is undefined.
    struct Category {
        const char *name, *description;
        std::int64_t amount_minor;
    };
    // Amounts are in minor units, so 1500 is 15.00. "Overtime" has 0, which means a claim in that
    // category must bring its own amount.
    for (const Category& c : {Category{"Transport", "Taxi and fuel for work trips", 1500},
                              Category{"Meal", "Meals while working late", 1000},
                              Category{"Overtime", nullptr, 0}})
        s.execute("INSERT INTO hr_claim_categories (business_id, name, description, amount_minor, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  {business_id, std::string(c.name),
                   c.description ? data::Value(std::string(c.description)) : data::Value(nullptr), c.amount_minor, now, now});

    // Both description and notes may be null; status and title may not, as they are turned into
    // strings unconditionally.
    struct Claim {
        std::int64_t user;
        const char *title, *description, *status, *notes;
        std::int64_t amount_minor;
    };
    // The reviewer and review time are filled in only for claims that are not "Pending", the same
    // state a real decision leaves behind. The claimants are the cashier, technician and manager
    // while the owner reviews, so nobody decides on their own claim. No payslip is set, so all
    // three show as unpaid.
    for (const Claim& c : {Claim{*cashier, "Taxi to the supplier", "Picked up the card reader", "Pending", nullptr, 2450},
                           Claim{*technician, "Soldering tips", "Replacement tips for the repair bench", "Approved",
                                 "Approved, thanks", 6000},
                           Claim{*manager, "Team lunch", nullptr, "Rejected", "Not a work expense", 8500}})
        s.execute("INSERT INTO hr_claims (business_id, user_id, title, description, amount_minor, status, admin_notes, "
                  "reviewed_by_id, reviewed_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {business_id, c.user, std::string(c.title),
                   c.description ? data::Value(std::string(c.description)) : data::Value(nullptr), c.amount_minor,
                   std::string(c.status), c.notes ? data::Value(std::string(c.notes)) : data::Value(nullptr),
                   std::string(c.status) == "Pending" ? data::Value(nullptr) : data::Value(*owner),
                   std::string(c.status) == "Pending" ? data::Value(nullptr) : data::Value(now), now, now});

    // std::pair deduces const char* for both members, so the two entries share one type despite
    // their different lengths, which the braced list needs.
    for (const auto& [title, content] :
         {std::pair{"Office closed on Friday", "The office is closed this Friday for maintenance.\nEnjoy the long weekend."},
          std::pair{"New leave policy", "Leave requests now need two days' notice.\nSee the Document Library for details."}})
        s.execute("INSERT INTO hr_announcements (business_id, title, content, posted_by_id, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  {business_id, std::string(title), std::string(content), *owner, now, now});

    // Tasks name their assignee by user id; the creator is the owner for each of them.
    struct Task {
        const char *title, *description, *priority, *status;
        std::int64_t assignee;
    };
    // The status and priority words are the ones the task handlers accept, in lower case with an
    // underscore in "in_progress". No due date is set, so it is returned as null.
    for (const Task& t : {Task{"Count the till float", "Before opening on Monday", "high", "pending", *cashier},
                          Task{"Service the bench tools", nullptr, "medium", "in_progress", *technician},
                          Task{"Update the staff rota", "Next month's shifts", "low", "completed", *manager}})
        s.execute("INSERT INTO hr_tasks (business_id, title, description, priority, status, assigned_to_id, "
                  "created_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {business_id, std::string(t.title),
                   t.description ? data::Value(std::string(t.description)) : data::Value(nullptr),
                   std::string(t.priority), std::string(t.status), t.assignee, *owner, now, now});

    // Ratings are stored in halves of a star: 8 is shown as 4.0, and the 9 of the next review as
    // 4.5. The year is the one before the seed runs, so a seed in 2030 writes reviews for 2029.
    s.execute("INSERT INTO hr_reviews (business_id, employee_id, review_year, rating_halves, comments, goals, status, "
              "reviewed_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'submitted', ?, ?, ?)",
              {business_id, *cashier, year - 1, std::int64_t{8}, std::string("Reliable at the counter, great with customers."),
               std::string("Learn the stock-taking routine."), *owner, now, now});
    // For a different employee than the first, so the rule of one review per employee and year
    // holds. It is written as already acknowledged, a state the create handler does not accept.
    s.execute("INSERT INTO hr_reviews (business_id, employee_id, review_year, rating_halves, comments, goals, status, "
              "reviewed_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'acknowledged', ?, ?, ?)",
              {business_id, *technician, year - 1, std::int64_t{9}, std::string("Fast and careful repairs."),
               std::string("Train a second technician."), *owner, now, now});
}

}  // namespace talvora::people::hr_records
