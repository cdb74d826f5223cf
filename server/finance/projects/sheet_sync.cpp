// A project's sheet link: the rows of its linked tabs become entries of the
// project's entry table (sale lines, call-center days or the category's
// entries) through the bulk import's checks, one import batch per sync.
// Cells come as the sheet shows them, so dates (serial days, 2026-06-01,
// 6/1/2026, 5 Mar 2026, Mar 5, 2026) and amounts ("$1,200.50") are read
// here; a sale's status reads "Received", "Partial" or "Pending", anything
// else counting as received. A saved mapping must fit the project's entry
// table.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "catalog/imports/imports.hpp"
#include "core/api/errors.hpp"
#include "core/data/timestamp.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

namespace {

// Blank text must leave early: without a first character to keep, substr would be called with npos
// and throw.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// tolower is undefined for negative values, so each byte goes through unsigned char first. Bytes
// of accented letters would otherwise be negative where char is signed.
std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An absent key, a null and a value that is not text all read as "", just like a blank cell.
// Callers therefore need only one test, empty().
std::string cell(const Json& row, const char* field) {
    auto it = row.find(field);
    return it != row.end() && it->is_string() ? trim(it->get<std::string>()) : std::string();
}

// Gives "" for anything that is not a real calendar day, which is how sheet_date reports failure.
// The plain range check runs first, but 2026-02-30 passes it and is only caught by date.ok(). The
// range also keeps the year at four digits, so ten characters and the terminator fill the 11-byte
// buffer exactly.
std::string ymd(int y, int m, int d) {
    if (y < 1900 || y > 2200 || m < 1 || m > 12 || d < 1 || d > 31) return {};
    using namespace std::chrono;
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    if (!date.ok()) return {};
    char out[11];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
    return out;
}

// Compares the first three letters in any case, so "Mar", "MARCH" and "Sept" are all found. The
// result is 1 to 12, and 0 means no month, which callers use as false.
int month_of(const std::string& name) {
    static const std::array<const char*, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string l = lower(name).substr(0, 3);
    for (std::size_t i = 0; i < months.size(); ++i)
        if (l == months[i] && name.size() >= 3) return static_cast<int>(i) + 1;
    return 0;
}

// False for empty text and for any sign, point or blank, so callers can hand the text to stol or
// stoi without a parse error.
bool digits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

// A date cell as YYYY-MM-DD, "" when it is not one. `default_year` fills a
// day and month given without a year.
std::string sheet_date(const std::string& raw, int default_year) {
    const std::string text = trim(raw);
    if (text.empty()) return {};
    // A spreadsheet serial day, counted from 30 December 1899.
    if (digits(text) && text.size() <= 6) {
        using namespace std::chrono;
        // Serial 46174 gives 2026-06-01. At most six digits get here, so stol cannot overflow, and
        // a compact 20260601 is not taken for a serial. ymd then refuses days outside 1900 to
        // 2200: serial 1 is 31 December 1899 and yields "".
        const sys_days day = sys_days{year{1899} / December / 30} + days{std::stol(text)};
        const year_month_day date{day};
        return ymd(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                   static_cast<int>(static_cast<unsigned>(date.day())));
    }
    int a = 0, b = 0, c = 0;
    char tail = 0;
    // The extra %c catches trailing text: a result of 3 means nothing followed the day, while
    // "2026-06-01x" would give 4. The length test demands padded months and days, so "2026-6-1" is
    // not accepted here.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &a, &b, &c, &tail) == 3 && text.size() == 10) return ymd(a, b, c);
    // Slashed dates are month first, and the year may be short: 6/1/26 becomes 2026-06-01. The
    // result is returned even when ymd refuses it, so 13/1/2026 gives "" and is not retried as day
    // first.
    if (std::sscanf(text.c_str(), "%d/%d/%d%c", &a, &b, &c, &tail) == 3) return ymd(c < 100 ? 2000 + c : c, a, b);
    // "5 Mar 2026", "5 Mar", "Mar 5, 2026", "Mar 5"
    std::string words;
    // Commas become blanks so that "Mar 5, 2026" and "Mar 5,2026" both split into the same three
    // words.
    for (char ch : text) words += ch == ',' ? ' ' : ch;
    char first[32] = {}, second[32] = {};
    int third = 0;
    // The width of 31 leaves room for the terminator in each 32-byte buffer. The count tells the
    // forms apart: 3 means a year was given, 2 means default_year is used.
    const int n = std::sscanf(words.c_str(), "%31s %31s %d", first, second, &third);
    if (n >= 2) {
        const int year = n == 3 ? third : default_year;
        // The word made of digits is the day and the other must be a month, so either order works
        // without a format setting. "5 6" names no month and falls through to "".
        if (digits(first) && month_of(second)) return ymd(year, month_of(second), std::stoi(first));
        if (month_of(first) && digits(second)) return ymd(year, month_of(first), std::stoi(second));
    }
    return {};
}

// An amount cell as a plain decimal text ("" when blank): grouping commas,
// blanks and currency signs are dropped; anything else is left for the
// entry's own check to refuse.
std::string sheet_amount(const std::string& raw) {
    // "$1,200.50" becomes "1200.50" and "(45.00)" becomes "-45.00". On the first character that
    // fits no rule the whole trimmed text is returned, so "12abc" stays "12abc" instead of
    // shrinking to 12.
    std::string out;
    bool negative = false;
    const std::string text = trim(raw);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Read as unsigned so that the bytes of a UTF-8 sign compare as 0x80 or above. The € sign
        // takes three such bytes, and each is dropped on its own.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c) || c == '.') out += static_cast<char>(c);
        else if (c == '-' || (c == '(' && text.back() == ')')) negative = true;
        else if (c == ',' || c == ' ' || c == ')' || c == '$' || c >= 0x80) continue;  // grouping, signs like € and £
        else if (std::isalpha(c) && out.empty()) continue;  // a leading code: "Rs", "USD"
        else return text;
    }
    // Letters before the first digit are skipped, so a cell such as "TBD" ends with nothing
    // collected. Returning its text keeps it distinct from a blank cell.
    if (out.empty()) return text;
    return negative ? "-" + out : out;
}

namespace {

// The year is taken in UTC, as system_clock counts. It fills in dates that were written without
// one.
int today_year() {
    using namespace std::chrono;
    return static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year());
}

std::string today() { return data::today_date(); }

// Declared early because sale_body uses it ahead of its definition.
std::string whole(const Json& row, const char* field);

// A blank cell leaves the key out of the body altogether, so the import sees a field not given,
// not one given as empty text.
void put(Json& body, const char* key, const std::string& value) {
    if (!value.empty()) body[key] = value;
}

// Builds the body of one sale line. Cells that cannot be read are passed on as typed, so that the
// import's checks judge them and any error stays with that one row.
Json sale_body(const Json& row, const std::string& home) {
    Json b = Json::object();
    const std::string raw_date = cell(row, "incomeDate");
    std::string date = sheet_date(raw_date, today_year());
    // Only a blank date cell becomes today. One with unreadable text keeps date empty, and the
    // next line sends that text on.
    if (date.empty() && raw_date.empty()) date = today();
    b["incomeDate"] = date.empty() ? raw_date : date;
    const std::string amount = sheet_amount(cell(row, "amount"));
    b["amount"] = amount;
    const std::string status = lower(cell(row, "status"));
    if (status == "pending") b["status"] = "Pending";
    else if (status == "partial" || status == "partially received") b["status"] = "Partially Received";
    else {
        // A blank status lands here too. The full payout is then also the received amount, while
        // pending and partial sales carry no receivedAmount from the sheet.
        b["status"] = "Received";
        b["receivedAmount"] = amount;
    }
    const std::string customer = cell(row, "customerName");
    std::string title = cell(row, "title");
    // Needs incomeDate to be set already, since the date stands in when there is no customer:
    // "Sale – Ann", or else "Sale – 2026-06-01".
    if (title.empty()) title = "Sale – " + (customer.empty() ? b["incomeDate"].get<std::string>() : customer);
    b["title"] = title;
    const std::string currency = cell(row, "currency");
    b["currency"] = currency.empty() ? home : [&] { std::string u = currency; for (auto& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); return u; }();
    put(b, "customerName", customer);
    put(b, "customerOrderNumber", cell(row, "customerOrderNumber"));
    put(b, "orderNumber", cell(row, "orderNumber"));
    put(b, "trackingNumber", cell(row, "trackingNumber"));
    put(b, "cardUsed", cell(row, "cardUsed"));
    put(b, "notes", cell(row, "notes"));
    put(b, "employeeName", cell(row, "employeeName"));
    // A delivery date without a year takes the year of the sale, not the current one: for a sale
    // of 2025-12-20, "Dec 28" means 2025-12-28. When the sale date was unreadable date is empty
    // and stoi would throw, hence the length test.
    const int year = date.size() == 10 ? std::stoi(date.substr(0, 4)) : today_year();
    const std::string delivery = cell(row, "deliveryDate");
    if (!delivery.empty()) b["deliveryDate"] = sheet_date(delivery, year).empty() ? delivery : sheet_date(delivery, year);
    put(b, "quantity", whole(row, "quantity"));
    put(b, "itemCost", sheet_amount(cell(row, "itemCost")));
    put(b, "taxAmount", sheet_amount(cell(row, "taxAmount")));
    // Cost and tax cells are read as amounts per unit. Both types are sent even when the cells are
    // blank.
    b["itemCostType"] = "per_unit";
    b["taxAmountType"] = "per_unit";
    return b;
}

// Codes are sent in capitals, so "eur" becomes "EUR"; a blank cell takes the home currency.
std::string currency_or(const Json& row, const std::string& home) {
    std::string code = cell(row, "currency");
    for (auto& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return code.empty() ? home : code;
}

// Minutes and counts are whole numbers; a decimal cell is rounded.
std::string whole(const Json& row, const char* field) {
    // Grouping commas and signs go first, because stod would stop at the comma of "1,200" and read
    // 1.
    const std::string text = sheet_amount(cell(row, field));
    if (text.empty()) return {};
    try {
        std::size_t used = 0;
        // stod accepts a number followed by other text, so the number counts only if it used the
        // whole cell: "12abc" uses two of five characters and is returned as it stands. Halves
        // round away from zero, so "2.5" gives "3".
        const double v = std::stod(text, &used);
        if (used == text.size()) return std::to_string(static_cast<long long>(std::llround(v)));
    } catch (const std::exception&) {
    }
    // Reached when the cell is no number, whether stod threw or stopped early. The text goes on
    // for the import to judge.
    return text;
}

// The sheet's incomeDate is stored as entryDate here. Unlike a sale, a blank date is not replaced
// by today but sent on blank.
Json call_center_body(const Json& row, const std::string& home) {
    Json b = Json::object();
    const std::string raw = cell(row, "incomeDate");
    const std::string date = sheet_date(raw, today_year());
    b["entryDate"] = date.empty() ? raw : date;
    for (const char* f : {"calls", "sale", "timeMinutes", "pauseMinutes", "talkMinutes", "dispoMinutes", "deadMinutes"})
        put(b, f, whole(row, f));
    put(b, "amount", sheet_amount(cell(row, "amount")));
    b["currency"] = currency_or(row, home);
    put(b, "notes", cell(row, "notes"));
    put(b, "employeeName", cell(row, "employeeName"));
    return b;
}

// Builds the body of one category entry. The amount is set even when the cell is blank, because
// write_rows reads it back as text straight afterwards.
Json category_body(const Json& row, const Category& category, const std::string& home) {
    Json b = Json::object();
    const std::string raw = cell(row, "incomeDate");
    const std::string date = sheet_date(raw, today_year());
    b["entryDate"] = date.empty() ? raw : date;
    std::string title = cell(row, "title");
    b["title"] = title.empty() ? category.label + " entry" : title;
    b["amount"] = sheet_amount(cell(row, "amount"));
    b["currency"] = currency_or(row, home);
    const std::string status = lower(cell(row, "status"));
    // Any status other than paid or pending, a blank one included, counts as recorded.
    b["status"] = status == "paid" ? "Paid" : status == "pending" ? "Pending" : "Recorded";
    put(b, "notes", cell(row, "notes"));
    put(b, "employeeName", cell(row, "employeeName"));
    Json extra = Json::object();
    // The category's own fields sit in a nested object. The loop walks the category's definitions,
    // not the row, so keys the category does not define are ignored. Fields of a type other than
    // text are cleaned like amounts.
    if (auto it = row.find("extra"); it != row.end() && it->is_object())
        for (const auto& f : category.extra)
            if (auto v = it->find(f.key); v != it->end() && v->is_string() && !trim(v->get<std::string>()).empty())
                extra[f.key] = f.type == "text" ? trim(v->get<std::string>()) : sheet_amount(v->get<std::string>());
    if (!extra.empty()) b["extraFields"] = extra;
    return b;
}

// Turns each sheet row into an entry body, imports all bodies in one call and translates the
// answer back to sheet rows. Failures of the project itself throw and end the sync; failures of a
// row are collected in errors while the others go on.
catalog::imports::SheetWrite write_rows(data::Session& s, const AuthContext& ctx, const catalog::imports::SheetLink& link,
                                        const Json& rows) {
    // The project is fetched and checked to be open before any row is looked at, so a closed one
    // takes nothing.
    const data::Row project = lock_project(s, link.business_id, link.owner_id);
    require_open(project);
    const Category& category = category_of(project.get<std::string>("category"));
    Kind kind;
    switch (category.table) {
        case EntryTable::Ecommerce: kind = Kind::Income; break;
        case EntryTable::CallCenter: kind = Kind::CallCenter; break;
        case EntryTable::Universal: kind = Kind::CategoryEntry; break;
        default: throw Conflict("Projects of category " + category.label + " keep no entries to sync from a sheet");
    }
    // The business's own currency is the fallback for rows without one. USD stands in when the
    // business row is not found or its currency is null or empty.
    const auto currency = s.query_row("SELECT currency FROM businesses WHERE id = ?", {link.business_id});
    const std::string home = currency && !currency->is_null("currency") && !currency->get<std::string>("currency").empty()
                                 ? currency->get<std::string>("currency")
                                 : std::string("USD");
    catalog::imports::SheetWrite out;
    // Errors carry the row number and tab of the sheet, not the place in the import, so that the
    // user can find the cell.
    auto refuse = [&](const Json& row, const std::string& message) {
        out.errors.push_back({{"row", row["row"]}, {"tab", row.value("tab", "")}, {"message", message}});
    };
    Json bodies = Json::array();
    // sources[i] must stay the row behind bodies[i], so the two are pushed together and a refused
    // row skips both. If the second of three rows is refused, body 2 is the third row. The
    // pointers hold because rows is not changed during the call.
    std::vector<const Json*> sources;  // the sheet row of each body
    for (const auto& row : rows) {
        Json body;
        if (kind == Kind::Income) body = sale_body(row, home);
        else if (kind == Kind::CallCenter) body = call_center_body(row, home);
        else {
            body = category_body(row, category, home);
            // Entries of a category record income: an amount above 0.
            const auto amount = money::parse_scaled(body["amount"].get<std::string>(), 2);
            if (amount && *amount <= 0) {
                refuse(row, "Amount must be above 0");
                continue;
            }
        }
        bodies.push_back(std::move(body));
        sources.push_back(&row);
    }
    const std::string label = (link.spreadsheet_name.empty() ? std::string("Google Sheet") : link.spreadsheet_name) + " (Google Sheet)";
    const EntryImport done = import_entry_rows(s, ctx, kind, project, bodies, label, home, false);
    if (done.batch) out.batch = done.batch;
    // The import counts positions from 1, so position 1 is sources[0]. What is reported back is
    // the row's own key, not its position.
    for (const std::size_t position : done.written) out.written.push_back((*sources[position - 1])["key"].get<std::int64_t>());
    for (const auto& e : done.errors) refuse(*sources[e["row"].get<std::size_t>() - 1], e.value("message", ""));
    return out;
}

// What a mapping may name, and what it must name. The labels are the words shown to the user when
// a required field is missing.
struct SheetFields {
    std::vector<std::string> keys;
    std::vector<std::pair<std::string, std::string>> required;  // key, label
};

// The fields a project's mapping may name, by its entry table.
std::optional<SheetFields> sheet_fields(EntryTable table) {
    // The keys are those the body builders read from a row. The date is therefore incomeDate for
    // every table, even where the entry stores it as entryDate.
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
    // No value means the category keeps no entries, and check_mapping turns that into an error.
    return std::nullopt;
}

// A saved mapping names only fields of the project's entry table (and its
// category's own fields inside "extra") and maps every required one.
void check_mapping(data::Session& s, std::int64_t business, std::int64_t owner, const Json& mapping) {
    // The lookup includes the business, so another business's project is reported as not found.
    const auto project = s.query_row("SELECT category FROM projects WHERE id = ? AND business_id = ?", {owner, business});
    if (!project) throw NotFound("Project not found");
    const Category& category = category_of(project->get<std::string>("category"));
    const auto fields = sheet_fields(category.table);
    // The same limit as in write_rows, met while the mapping is checked and reported against the
    // projectId field.
    if (!fields) throw BadRequest("projectId", "Projects of category " + category.label + " keep no entries to sync from a sheet");
    for (const auto& [key, letter] : mapping.items()) {
        // "extra" is no key of the entry table, so it must be handled and skipped before the
        // lookup below would refuse it. Its inner keys are held against the category's own fields.
        if (key == "extra") {
            for (const auto& [extra, column] : letter.items()) {
                (void)column;
                if (std::none_of(category.extra.begin(), category.extra.end(), [&](const ExtraField& f) { return f.key == extra; }))
                    throw BadRequest("columnMapping", "columnMapping.extra has a field this category has not: " + extra);
            }
            continue;
        }
        if (std::find(fields->keys.begin(), fields->keys.end(), key) == fields->keys.end())
            throw BadRequest("columnMapping", "columnMapping has a field this project has not: " + key);
    }
    // Missing fields are gathered first, so one answer names them all: a sale mapping with neither
    // gives "Date, Payout".
    std::string missing;
    for (const auto& [key, label] : fields->required)
        if (!mapping.contains(key)) missing += (missing.empty() ? "" : ", ") + label;
    if (!missing.empty()) throw BadRequest("columnMapping", "Please map required fields: " + missing);
}

}  // namespace

// Hands the sheet link code its three callbacks for owners of type "projects"; the owner id they
// receive is a project id.
void register_sheet_target() {
    catalog::imports::SheetTarget target;
    target.write = write_rows;
    // The business is part of the condition, so a project of another business counts as absent.
    target.owner_exists = [](data::Session& s, std::int64_t business, std::int64_t owner) {
        return s.query_row("SELECT id FROM projects WHERE id = ? AND business_id = ?", {owner, business}).has_value();
    };
    target.check_mapping = check_mapping;
    catalog::imports::add_sheet_target("projects", std::move(target));
}

}  // namespace talvora::finance::projects
