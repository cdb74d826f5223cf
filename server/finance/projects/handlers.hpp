// The handlers of the projects desk and what they share; routes.cpp puts
// them in the route table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/money.hpp"
#include "core/app/resource.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::finance::projects {

using app::Services;
using money::Minor;

const app::resource::Resource& clients();
const app::resource::Resource& marketplaces();

// The fixed category table.
enum class EntryTable { Ecommerce, CallCenter, Universal, None };
struct ExtraField {
    std::string key, label, type;  // type: "text", "number", "decimal"
};
struct Category {
    std::string key, label, mode;
    EntryTable table;
    std::vector<ExtraField> extra;
};
const std::vector<Category>& category_table();
// The category of `key`; "ecommerce" for a missing or unlisted key.
const Category& category_of(std::string_view key);

// A project row of the caller's business locked for the rest of the
// transaction (every change to a project's entries and board takes it
// first, so they are serialised per project). NotFound when absent.
data::Row lock_project(data::Session& s, std::int64_t business, std::int64_t id);
// Conflict when the project no longer takes entries.
void require_open(const data::Row& project);
// The effective income mode of a project row.
std::string income_mode(const data::Row& project);
bool is_milestone_project(const data::Row& project);

// A user of the business, or BadRequest naming `field`.
std::string user_name(data::Session& s, std::int64_t business, std::int64_t user, std::string_view field);

// " AND column >= ? AND column <= ?" for the ends of [from, to] that are
// given, with their values appended to `params`.
std::string range_sql(const char* column, const std::optional<std::string>& from, const std::optional<std::string>& to,
                      std::vector<data::Value>& params);

// Sums of US cents; Conflict when a total leaves the range.
Minor add_usd(Minor a, Minor b);

struct Totals {
    Minor sales = 0, received = 0, sales_cost = 0, call_income = 0, category_income = 0, expenses = 0;
    Minor milestone_income = 0, milestone_pending = 0, fixed = 0;
    Minor income = 0, expense = 0, profit = 0, company_earning = 0;
};
// The totals of a project over entries dated within [from, to] (either open).
Totals project_totals(data::Session& s, const data::Row& project, const std::optional<std::string>& from,
                      const std::optional<std::string>& to);
Json project_json(data::Session& s, const data::Row& project, const Totals& t);

// The periods of a P&L chart series: groupBy "daily", "weekly", "monthly"
// (also when empty) or "yearly"; nullopt for anything else.
enum class Grouping { Day, Week, Month, Year };
std::optional<Grouping> grouping_of(std::string_view text);
std::string_view grouping_name(Grouping g);
// The period a "YYYY-MM-DD" date falls in: the day, the Monday starting its
// week, "YYYY-MM" or "YYYY".
std::string period_of(std::string_view date, Grouping g);
// [{period, income, expense, profit}] in US dollars, oldest period first, of
// the entries dated within [from, to] (either open).
Json project_series(data::Session& s, std::int64_t project, Grouping g, const std::optional<std::string>& from,
                    const std::optional<std::string>& to);

Response list_projects(Request& request, Services& services);
Response get_project(Request& request, Services& services);
Response create_project(Request& request, Services& services);
Response update_project(Request& request, Services& services);
Response delete_project(Request& request, Services& services);
Response project_pl(Request& request, Services& services);

// Entry tables: sale lines, call-center days, generic entries, expenses, milestones.
enum class Kind { Income, CallCenter, CategoryEntry, Expense, Milestone };
Response list_entries(Kind kind, Request& request, Services& services);
Response create_entry(Kind kind, Request& request, Services& services);
Response update_entry(Kind kind, Request& request, Services& services);
Response delete_entry(Kind kind, Request& request, Services& services);
Response import_entries(Kind kind, Request& request, Services& services);

struct EntryImport {
    std::vector<std::size_t> written;  // positions (from 1) of the rows written
    Json errors = Json::array();       // {"row" (position), "field", "message"}
    std::int64_t batch = 0;            // 0 when nothing was written and `keep_empty` was false
};
// The bulk import of `entries` (rows as POST .../bulk takes them) of `kind`
// into `project` (locked and open, of the caller's transaction) as one
// import batch: bad rows are reported and skipped, the good ones written.
EntryImport import_entry_rows(data::Session& s, const AuthContext& ctx, Kind kind, const data::Row& project,
                              const Json& entries, const std::optional<std::string>& filename,
                              const std::string& home_currency, bool keep_empty);

// sheet_sync.cpp: a project's sheet link writes its rows as entries.
void register_sheet_target();
// A date cell of a sheet as YYYY-MM-DD ("" when not a date); an amount cell
// as a plain decimal text.
std::string sheet_date(const std::string& text, int default_year);
std::string sheet_amount(const std::string& text);
Response delete_incomes(Request& request, Services& services);
Response check_duplicate(Request& request, Services& services);
// The import-batch module of a kind's bulk imports: "sales" for sale lines,
// "call_center_entries", "category_entries"; empty for kinds not imported.
std::string_view batch_module(Kind kind);
// The JSON of every entry of one kind of a project, oldest first.
Json entries_json(data::Session& s, Kind kind, std::int64_t business, std::int64_t project);

Response get_board(Request& request, Services& services);
Response create_column(Request& request, Services& services);
Response update_column(Request& request, Services& services);
Response delete_column(Request& request, Services& services);
Response create_task(Request& request, Services& services);
Response update_task(Request& request, Services& services);
Response delete_task(Request& request, Services& services);
// The default columns of a new project's board, in the caller's transaction.
void add_default_columns(data::Session& s, std::int64_t business, std::int64_t project);

// Client invoices and their installments and payments.
std::vector<Minor> split_installments(Minor total, const std::vector<std::optional<Minor>>& asked);
Json invoice_json(data::Session& s, const data::Row& invoice);
Response list_invoices(Request& request, Services& services);
Response create_invoice(Request& request, Services& services);
Response update_invoice(Request& request, Services& services);
Response delete_invoice(Request& request, Services& services);
Response record_payment(Request& request, Services& services);
Response pay_installment(Request& request, Services& services);
Response mail_receipt(Request& request, Services& services);
Response invoice_summary(Request& request, Services& services);

// Before a client record goes: refused while it has invoices (their numbers
// must stay), and its portal login is closed.
void client_leaving(data::Session& s, const AuthContext& ctx, std::int64_t id);

// Portal access of project clients and the portal's own endpoints.
Response portal_status(Request& request, Services& services);
Response grant_portal(Request& request, Services& services);
Response revoke_portal(Request& request, Services& services);
Response accept_invitation(Request& request, Services& services);
Response business_proof(Request& request, Services& services);
Response reject_proof(Request& request, Services& services);
Response client_dashboard(Request& request, Services& services);
Response client_projects(Request& request, Services& services);
Response client_project(Request& request, Services& services);
Response client_invoices(Request& request, Services& services);
Response submit_proof(Request& request, Services& services);
Response client_proof(Request& request, Services& services);

void register_demo();

}  // namespace talvora::finance::projects
