// The demo HRMS business's directory: departments with their staff,
// reporting lines up to the owner, dates for birthdays and anniversaries,
// document categories and documents, two internal jobs (one with an application) and two
// trainings (one with an enrolment).
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "people/directory/directory.hpp"

namespace talvora::people::directory {

namespace {

// Several users may hold a role; the lowest id wins, so repeated calls pick the same person.
// Nobody with the role gives nullopt.
std::optional<std::int64_t> member(data::Session& s, std::int64_t business_id, const char* role) {
    const auto row = s.query_row("SELECT id FROM users WHERE business_id = ? AND role = ? ORDER BY id LIMIT 1",
                                 {business_id, std::string(role)});
    return row ? std::optional(row->get<std::int64_t>("id")) : std::nullopt;
}

// A small PDF kept as a private upload of the business, with its document
// record; nothing when the seeding service has no uploads folder.
void add_document(data::Session& s, std::int64_t business_id, std::int64_t owner, const std::string& title,
                  const std::string& category, std::optional<std::int64_t> shared_with, const std::string& now) {
    const auto& folder = demo::uploads_dir();
    // Returns before either insert, so no record points to a file that was not written.
    if (folder.empty()) return;
    std::random_device random;
    // Four random values of 8 hex digits give 32 characters; with .pdf and the closing zero that
    // is 37, which fits in 40. The random name keeps files with the same title apart.
    char key[40];
    std::snprintf(key, sizeof key, "%08x%08x%08x%08x.pdf", random(), random(), random(), random());
    const std::string bytes = "%PDF-1.4\n% " + title + "\n%%EOF\n";
    // Binary mode keeps line ends as they are, so the size stored below equals the bytes written.
    // The stream is a temporary and closes at the end of this statement, before the rows are
    // inserted.
    std::ofstream(folder / key, std::ios::binary) << bytes;
    // This row and the document row below carry the same storage key, which ties the document to
    // its upload; is_private is set to 1 here.
    s.execute("INSERT INTO uploads (business_id, user_id, storage_key, original_name, content_type, size, created_at, "
              "is_private) VALUES (?, ?, ?, ?, 'application/pdf', ?, ?, 1)",
              {business_id, owner, std::string(key), title + ".pdf", static_cast<std::int64_t>(bytes.size()), now});
    s.execute("INSERT INTO hr_documents (business_id, title, description, category, storage_key, file_name, content_type, "
              "shared_with_id, uploaded_by_id, created_at, updated_at) VALUES (?, ?, NULL, ?, ?, ?, 'application/pdf', ?, ?, ?, ?)",
              {business_id, title, category, std::string(key), title + ".pdf",
               shared_with ? data::Value(*shared_with) : data::Value(nullptr), owner, now, now});
}

}  // namespace

// Fills in the people first and then what refers to them. Departments that exist are reused, but
// categories, documents, jobs and trainings are plain inserts, so it should run once per business.
void seed_demo(data::Session& s, std::int64_t business_id) {
    const std::string now = data::now_timestamp();
    const auto owner = member(s, business_id, "admin");
    const auto cashier = member(s, business_id, "cashier");
    const auto technician = member(s, business_id, "technician");
    const auto manager = member(s, business_id, "manager");
    // Checked before the first write, so a business lacking one of the four roles is left
    // untouched, and the ids can be dereferenced freely below.
    if (!owner || !cashier || !technician || !manager) return;
    // Dates below are built from the current year, so the demo keeps the same ages and upcoming
    // events whenever it is seeded.
    const int year = std::stoi(now.substr(0, 4));
    const std::string month_day = now.substr(4, 6);  // "-MM-DD"

    // Finds a department by name regardless of case and returns its id, leaving its description
    // alone; it inserts one only when none is found.
    auto department = [&](const char* name, const char* description) {
        const auto row = s.query_row("SELECT id FROM departments WHERE business_id = ? AND lower(name) = lower(?)",
                                     {business_id, std::string(name)});
        if (row) return row->get<std::int64_t>("id");
        return s.insert("INSERT INTO departments (business_id, name, description, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                        {business_id, std::string(name), std::string(description), now, now});
    };
    const std::int64_t sales = department("Sales", "The shop floor and the counter");
    const std::int64_t service = department("Service", "Repairs and maintenance");
    // Holds one person's place in the directory; user and manager are both user ids, and born and
    // joined are dates as text.
    struct Line {
        std::int64_t user, department, manager;
        const char* designation;
        std::string born, joined;
    };
    // The manager reports to the owner and the other two to the manager, so the reporting lines
    // form a tree without loops. The month_day dates give an anniversary for the manager and a
    // birthday for the cashier on the day of seeding. Seeded on 29 February, they go back 4 and 24
    // years, which are leap years too, century years aside. The department name is copied from its
    // row, so it matches a reused department's spelling.
    for (const Line& l : {Line{*manager, sales, *owner, "Store Manager", std::to_string(year - 38) + "-03-14",
                               std::to_string(year - 4) + month_day},
                          Line{*cashier, sales, *manager, "Cashier", std::to_string(year - 24) + month_day,
                               std::to_string(year - 1) + "-01-09"},
                          Line{*technician, service, *manager, "Repair Technician", std::to_string(year - 31) + "-11-02",
                               std::to_string(year - 2) + "-06-20"}})
        s.execute("UPDATE users SET department_id = ?, department_name = (SELECT name FROM departments WHERE id = ?), "
                  "reports_to_id = ?, designation = ?, date_of_birth = ?, joining_date = ? WHERE id = ? AND business_id = ?",
                  {l.department, l.department, l.manager, std::string(l.designation), l.born, l.joined, l.user, business_id});

    // The documents below name their category as text, so the spelling must match these; Form
    // starts without a document.
    for (const char* name : {"Policy", "Handbook", "Contract", "Form"})
        s.execute("INSERT INTO hr_document_categories (business_id, name, created_at, updated_at) VALUES (?, ?, ?, ?)",
                  {business_id, std::string(name), now, now});
    add_document(s, business_id, *owner, "Staff Handbook", "Handbook", std::nullopt, now);
    add_document(s, business_id, *owner, "Leave Policy", "Policy", std::nullopt, now);
    // The one document shared with a person, the cashier it concerns; the two above pass nullopt,
    // which is stored as NULL.
    add_document(s, business_id, *owner, "Casey Cashier - Contract", "Contract", *cashier, now);

    // The id is kept for the application below. The deadline falls in January of next year, so the
    // open job is not yet past it whatever the day of seeding.
    const std::int64_t lead = s.insert(
        "INSERT INTO hr_internal_jobs (business_id, title, description, department, requirements, deadline, status, "
        "posted_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'open', ?, ?, ?)",
        {business_id, std::string("Shift Lead"), std::string("Run the counter on evening shifts."), std::string("Sales"),
         std::string("A year at the counter; cash handling."), std::to_string(year + 1) + "-01-31", *owner, now, now});
    // Has no deadline and nobody applies to it, so its id is not needed.
    s.execute("INSERT INTO hr_internal_jobs (business_id, title, description, department, requirements, status, "
              "posted_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'closed', ?, ?, ?)",
              {business_id, std::string("Senior Technician"), std::string("Lead the repair bench."), std::string("Service"),
               std::string("Board-level repair"), *owner, now, now});
    s.execute("INSERT INTO hr_job_applications (business_id, job_id, applicant_id, cover_letter, status, created_at, "
              "updated_at) VALUES (?, ?, ?, ?, 'applied', ?, ?)",
              {business_id, lead, *cashier, std::string("I have covered evening shifts for a year."), now, now});

    // enrolled_count is written as a fixed 1 and must equal the number of enrolment rows added
    // below; adding another enrolment means raising it too.
    const std::int64_t safety = s.insert(
        "INSERT INTO hr_trainings (business_id, title, description, trainer_name, scheduled_date, location, max_seats, "
        "enrolled_count, status, created_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 'upcoming', ?, ?, ?)",
        {business_id, std::string("Fire Safety"), std::string("Exits, extinguishers and the drill."),
         std::string("Sam Safety"), std::to_string(year + 1) + "-02-10", std::string("Back office"), std::int64_t{10},
         *owner, now, now});
    s.execute("INSERT INTO hr_training_enrollments (business_id, training_id, user_id, created_at) VALUES (?, ?, ?, ?)",
              {business_id, safety, *cashier, now});
    // A finished training with no enrolments, so the count is 0 to match. No max_seats is given,
    // which leaves that column at its default.
    s.execute("INSERT INTO hr_trainings (business_id, title, description, trainer_name, scheduled_date, location, "
              "enrolled_count, status, created_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 0, 'completed', ?, ?, ?)",
              {business_id, std::string("Customer Service Basics"), std::string("Greeting, listening, following up."),
               std::string("Morgan Manager"), std::to_string(year) + "-01-02", std::string("Online"), *owner, now, now});
}

}  // namespace talvora::people::directory
