// A project's linked sheet: the target the sheet sync writes a project's rows
// through. Cells come as the sheet shows them (dates in several written
// forms, amounts with grouping and currency signs), keyed by the fields of
// the mapping; each row becomes an entry body of the project's entry table
// and goes through the same checks as every other entry, all of one sync
// under one import batch and the project's lock.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "catalog/imports/imports.hpp"
#include "core/api/errors.hpp"
#include "core/app/validate.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

namespace {

// Text of blanks alone gives an empty string. The early return is needed, since substr would throw
// if it started at npos.
std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
// accented letters can be.
std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Brings currency cells to the form of a code, "eur" to "EUR"; the cast is needed as in lower.
std::string upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Writes the parts as a date and leaves the judgement to calendar_date. A day it does not accept,
// such as 30 February, gives an empty string, which callers take as "no date".
std::string ymd(int y, unsigned m, unsigned d) {
    char out[11];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", y, m, d);
    return app::calendar_date(out).value_or("");
}

// Compares only the first three letters, in any case, so "Mar", "MARCH" and "Sept" all work.
// Returns 1 to 12, or 0 for no month, so callers can use the result as a condition.
int month_named(std::string_view word) {
    static constexpr std::array<const char*, 12> names{"jan", "feb", "mar", "apr", "may", "jun",
                                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() < 3) return 0;
    const std::string head = lower(std::string(word.substr(0, 3)));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (head == names[i]) return static_cast<int>(i) + 1;
    return 0;
}

// Empty text is not a number here, and a sign or decimal point also fails the test.
bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Words of a date text split at blanks, commas, slashes, dashes and dots.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '/' || c == '-' || c == '.') {
            // Runs of separators give no empty words: "Mar 5, 2026" gives three. The clear after
            // the move is needed because a moved-from string has no specified content.
            if (!word.empty()) out.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

// The keys are the full list a mapping may use; the required ones are a subset, with the label
// that error messages show.
struct SheetFields {
    std::vector<std::string> keys;
    std::vector<std::pair<std::string, std::string>> required;  // key, label
};

// The fields a project's mapping may name, by its entry table.
std::optional<SheetFields> sheet_fields(EntryTable table) {
    // Every table names its date "incomeDate" in a mapping, even where the entry calls it
    // entryDate; sheet_row_body does the renaming. A call-center day needs no amount, the other
    // two do. "extra" is not listed because check_mapping handles it apart.
    switch (table) {
        case EntryTable::Ecommerce:
            return SheetFields{{"incomeDate", "customerName", "customerOrderNumber", "amount", "quantity", "trackingNumber",
                                "orderNumber", "deliveryDate", "status", "itemCost", "taxAmount", "cardUsed", "title",
                                "employeeName"},
                               {{"incomeDate", "Date"}, {"amount", "Payout"}}};
        case EntryTable::CallCenter:
            return SheetFields{{"incomeDate", "calls", "sale", "timeMinutes", "pauseMinutes", "talkMinutes", "dispoMinutes",
                                "deadMinutes", "amount", "currency", "notes", "employeeName"},
                               {{"incomeDate", "Date"}}};
        case EntryTable::Universal:
            return SheetFields{{"incomeDate", "title", "amount", "currency", "notes", "employeeName", "status"},
                               {{"incomeDate", "Date"}, {"amount", "Amount"}}};
        case EntryTable::None: break;
    }
    return std::nullopt;
}

// Must cover the same tables as sheet_fields: check_mapping accepts a mapping by that function,
// while write_rows refuses rows by this one.
std::optional<Kind> kind_of(EntryTable table) {
    switch (table) {
        case EntryTable::Ecommerce: return Kind::Income;
        case EntryTable::CallCenter: return Kind::CallCenter;
        case EntryTable::Universal: return Kind::CategoryEntry;
        case EntryTable::None: break;
    }
    return std::nullopt;
}

constexpr const char* kNoEntries = "This project's category records no entries to sync from a sheet";

// A missing business, a null and an empty code all fall back to USD.
std::string home_currency(data::Session& s, std::int64_t business) {
    const auto row = s.query_row("SELECT currency FROM businesses WHERE id = ?", {business});
    const auto code = row ? row->get_opt<std::string>(0) : std::nullopt;
    return code && !code->empty() ? *code : "USD";
}

// Refuses a mapping by throwing, at the first problem found: the project, then its category, then
// unknown fields, and only then missing ones. A project of another business counts as not found.
void check_mapping(data::Session& s, std::int64_t business, std::int64_t owner, const Json& mapping) {
    const auto project = s.query_row("SELECT category FROM projects WHERE id = ? AND business_id = ?", {owner, business});
    if (!project) throw NotFound("Project not found");
    const Category& category = category_of(project->get<std::string>("category"));
    const auto fields = sheet_fields(category.table);
    if (!fields) throw BadRequest("projectId", kNoEntries);
    for (const auto& [key, letter] : mapping.items()) {
        // "extra" holds a nested object whose keys are the category's own fields, so they are
        // checked against category.extra and not against the fixed list.
        if (key == "extra") {
            for (const auto& [extra, l] : letter.items()) {
                (void)l;
                if (std::none_of(category.extra.begin(), category.extra.end(), [&](const ExtraField& f) { return f.key == extra; }))
                    throw BadRequest("columnMapping", "columnMapping.extra has a field this category has not: " + extra);
            }
            continue;
        }
        if (std::find(fields->keys.begin(), fields->keys.end(), key) == fields->keys.end())
            throw BadRequest("columnMapping", "columnMapping has a field this project has not: " + key);
    }
    // Missing fields are gathered into one message. A sale mapping with neither of its two gives
    // "Please map required fields: Date, Payout".
    std::string missing;
    for (const auto& [key, label] : fields->required)
        if (!mapping.contains(key)) missing += (missing.empty() ? "" : ", ") + label;
    if (!missing.empty()) throw BadRequest("columnMapping", "Please map required fields: " + missing);
}

// Locks the project first and reads category and status from the locked row, so both hold while
// the rows are written. Rows then become bodies, import_rows checks and stores them, and its
// outcome is translated back to the keys, rows and tabs of the sheet.
catalog::imports::SheetWrite write_rows(data::Session& s, const AuthContext& ctx, const catalog::imports::SheetLink& link,
                                        const Json& rows) {
    catalog::imports::SheetWrite out;
    const data::Row project = lock_project(s, link.business_id, link.owner_id);
    const Category& category = category_of(project.get<std::string>("category"));
    const auto kind = kind_of(category.table);
    const auto status = project.get<std::string>("status");
    // A null refusal means the rows may be written. The missing kind is tested first, which is
    // what makes the later use of *kind valid.
    const char* refusal = !kind ? kNoEntries
                          : status == "Completed" || status == "Cancelled"
                              ? "Project is closed: entries of completed or cancelled projects cannot change"
                              : nullptr;
    if (refusal) {
        // Nothing is written: the rows come again once the project takes entries.
        for (const auto& row : rows) out.errors.push_back({{"row", row["row"]}, {"tab", row["tab"]}, {"message", refusal}});
        return out;
    }
    const std::string home = home_currency(s, link.business_id);
    Json bodies = Json::array();
    // One body per row, in the same order. The positions import_rows returns are used on rows
    // below, so skipping or sorting here would report the wrong rows.
    for (const auto& row : rows) bodies.push_back(sheet_row_body(*kind, category, row, home));
    const std::string label = (link.spreadsheet_name.empty() ? std::string("Google Sheet") : link.spreadsheet_name) + " (Google Sheet)";
    const ImportOutcome o = import_rows(s, ctx, *kind, project, home, bodies, label);
    out.batch = o.batch;
    // taken holds positions from 0, while the row of an error counts from 1, hence the subtraction
    // below: error row 1 belongs to rows[0]. The "row" reported onwards is the sheet's own number.
    for (const std::size_t i : o.taken) out.written.push_back(rows[i]["key"].get<std::int64_t>());
    for (const auto& e : o.errors) {
        const Json& row = rows[e["row"].get<std::size_t>() - 1];
        out.errors.push_back({{"row", row["row"]}, {"tab", row["tab"]}, {"message", e["message"]}});
    }
    return out;
}

}  // namespace

// Hands the sheet sync its three entry points under the name "projects". For this target the owner
// of a link is the project, so owner_id is a project id throughout.
void register_sheet_target() {
    catalog::imports::SheetTarget t;
    t.write = write_rows;
    t.owner_exists = [](data::Session& s, std::int64_t business, std::int64_t owner) {
        // Both ids must match, so a project of another business counts as not there.
        return s.query_row("SELECT 1 FROM projects WHERE id = ? AND business_id = ?", {owner, business}).has_value();
    };
    t.check_mapping = check_mapping;
    catalog::imports::add_sheet_target("projects", std::move(t));
}

// Returns "YYYY-MM-DD", or an empty string for a form it does not know, so the caller can keep the
// raw text for the checks to refuse. The forms are tried in order, and default_year is used only
// where the text has no year.
std::string sheet_date_text(std::string_view cell, int default_year) {
    const std::string text = trim(cell);
    if (text.empty()) return {};
    // A spreadsheet serial day, counted from 30 December 1899.
    if (all_digits(text) && text.size() <= 6) {
        // 46086 gives 2026-03-05. The limit of six digits keeps stoi in range and leaves a text
        // like "20260305" unread instead of taking it for a serial.
        const auto day = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30} + std::chrono::days{std::stoi(text)};
        const std::chrono::year_month_day d{day};
        return ymd(int(d.year()), unsigned(d.month()), unsigned(d.day()));
    }
    // Only the first ten characters count, so a time after the date is dropped: "2026-03-05 14:30"
    // gives 2026-03-05.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') return app::calendar_date(text.substr(0, 10)).value_or("");
    const auto w = words(text);
    // Slashed dates are read month first: "3/5/2026" and "3/5/26" both give 2026-03-05.
    // "25/3/2026" is not turned round; month 25 ends as an empty string. All-digit dates with
    // dashes in this order do not come here and stay unread.
    if (w.size() == 3 && text.find('/') != std::string::npos && all_digits(w[0]) && all_digits(w[1]) && all_digits(w[2])) {
        const int year = std::stoi(w[2]);
        return ymd(year < 100 ? 2000 + year : year, std::stoul(w[0]), std::stoul(w[1]));
    }
    // "5 Mar 2026", "5 Mar", "Mar 5, 2026", "Mar 5".
    const bool with_year = w.size() == 3 && all_digits(w[2]) && w[2].size() == 4;
    // Three words need a year of four digits, so "5 Mar 26" is not read. Which word names a month
    // decides between day first and month first; two plain numbers match neither.
    if (w.size() == 2 || with_year) {
        const int year = with_year ? std::stoi(w[2]) : default_year;
        if (all_digits(w[0]) && month_named(w[1])) return ymd(year, month_named(w[1]), std::stoul(w[0]));
        if (month_named(w[0]) && all_digits(w[1])) return ymd(year, month_named(w[0]), std::stoul(w[1]));
    }
    return {};
}

// Reads an amount as a sheet shows it: "$1,234.50" gives 1234.5 and "(250)" gives -250. A comma is
// taken as grouping, never as a decimal mark. Anything not wholly a number gives nullopt.
std::optional<double> sheet_number(std::string_view cell) {
    std::string text;
    for (char c : trim(cell))
        if (c != ',' && c != ' ' && c != '$') text += c;
    bool negative = false;
    // More than two characters are required so that something stands between the brackets; "()"
    // stays as it is and fails in stod.
    if (text.size() > 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = text.substr(1, text.size() - 2);
    }
    if (text.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        // stod stops at the first character it cannot use, so "12 pcs" is refused by comparing
        // lengths. It also accepts "inf" and "nan", which isfinite keeps out. An out-of-range
        // number throws and is caught below.
        if (used != text.size() || !std::isfinite(value)) return std::nullopt;
        return negative ? -value : value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Turns one sheet row into the body an entry form would send, without refusing anything itself: a
// cell it cannot read goes on as its raw text, so the import's checks can report it for that row.
Json sheet_row_body(Kind kind, const Category& category, const Json& row, const std::string& home_currency) {
    const auto cell = [&](const char* field) { return trim(row.value(field, std::string())); };
    // Three outcomes: null for a blank cell, a number if it reads as one, else the text.
    const auto amount_of = [&](const char* field) -> Json {
        const std::string text = cell(field);
        if (text.empty()) return nullptr;
        const auto n = sheet_number(text);
        return n ? Json(*n) : Json(text);  // the checks name a bad amount
    };
    const int this_year = int(std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())}.year());
    Json body = Json::object();
    const std::string raw_date = cell("incomeDate");
    const std::string date = sheet_date_text(raw_date, this_year);
    // A blank cell leaves its key out of the body instead of sending an empty string.
    const auto text = [&](const char* field, const char* into) {
        if (const std::string v = cell(field); !v.empty()) body[into] = v;
    };
    text("notes", "notes");
    text("employeeName", "employeeName");
    // Sale mappings have no currency field, so sale lines take the home currency; the other two
    // kinds may name their own.
    body["currency"] = cell("currency").empty() ? home_currency : upper(cell("currency"));
    switch (kind) {
        case Kind::Income: {
            body["incomeDate"] = date.empty() ? raw_date : date;
            body["amount"] = amount_of("amount");
            const std::string status = lower(cell("status"));
            // Any other status, a blank one included, counts as received.
            body["status"] = status == "pending" ? "Pending" : status == "partial" ? "Partially Received" : "Received";
            const std::string customer = cell("customerName");
            // Without a title the customer names the sale, and failing that the date, as in "Sale
            // – 2026-03-05".
            body["title"] = !cell("title").empty() ? cell("title")
                                                   : "Sale – " + (!customer.empty() ? customer : (date.empty() ? raw_date : date));
            text("customerName", "customerName");
            text("customerOrderNumber", "customerOrderNumber");
            text("orderNumber", "orderNumber");
            text("trackingNumber", "trackingNumber");
            text("cardUsed", "cardUsed");
            if (const std::string d = cell("deliveryDate"); !d.empty()) {
                // A delivery date without a year takes that of the sale: "20 Mar" on a sale of
                // 2025 gives 2025-03-20, even when synced in 2026. The length test covers a sale
                // date that was not read, where this year is used.
                const int year = date.size() == 10 ? std::stoi(date.substr(0, 4)) : this_year;
                const std::string delivery = sheet_date_text(d, year);
                body["deliveryDate"] = delivery.empty() ? d : delivery;
            }
            // Rounds to a whole number, halves away from zero, so "2.5" gives 3. A blank cell
            // leaves quantity out.
            if (const auto q = sheet_number(cell("quantity"))) body["quantity"] = static_cast<std::int64_t>(std::llround(*q));
            else if (!cell("quantity").empty()) body["quantity"] = cell("quantity");
            body["itemCost"] = amount_of("itemCost");
            // The sheet has no field to say otherwise, so cost and tax are both taken per unit.
            body["itemCostType"] = "per_unit";
            body["taxAmount"] = amount_of("taxAmount");
            body["taxAmountType"] = "per_unit";
            break;
        }
        case Kind::CallCenter:
            body["entryDate"] = date.empty() ? raw_date : date;
            // Blank counters become 0, unlike a blank quantity, so a day with only some columns
            // filled still has every counter.
            for (const char* field : {"calls", "sale", "timeMinutes", "pauseMinutes", "talkMinutes", "dispoMinutes", "deadMinutes"}) {
                const std::string v = cell(field);
                const auto n = sheet_number(v);
                body[field] = n ? Json(static_cast<std::int64_t>(std::llround(*n))) : (v.empty() ? Json(0) : Json(v));
            }
            body["amount"] = amount_of("amount");
            break;
        case Kind::CategoryEntry: {
            body["entryDate"] = date.empty() ? raw_date : date;
            body["amount"] = amount_of("amount");
            body["title"] = cell("title").empty() ? category.label + " entry" : cell("title");
            const std::string status = lower(cell("status"));
            // Only "paid" and "pending", in any case, are recognised; all else, blank included,
            // becomes "Recorded".
            body["status"] = status == "paid" ? "Paid" : status == "pending" ? "Pending" : "Recorded";
            Json extra = Json::object();
            const Json given = row.value("extra", Json::object());
            // Goes by the category's fields, not the row's, so a key the category lacks never
            // reaches the body. Values that are not text, and blank ones, are skipped.
            for (const auto& f : category.extra) {
                if (!given.is_object() || !given.contains(f.key) || !given[f.key].is_string()) continue;
                const std::string v = trim(given[f.key].get<std::string>());
                if (v.empty()) continue;
                // Text fields stay as typed, so "007" keeps its zeros; in any other type it
                // becomes the number 7.
                const auto n = f.type == "text" ? std::nullopt : sheet_number(v);
                extra[f.key] = f.type == "text" ? Json(v) : n ? Json(*n) : Json(v);
            }
            body["extraFields"] = extra;
            break;
        }
        // kind_of yields none of the other kinds, so no sheet row gets here; such a body would
        // hold only the shared fields set above.
        default:
            break;
    }
    return body;
}

}  // namespace talvora::finance::projects
