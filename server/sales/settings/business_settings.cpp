// The settings record of a business (see settings.hpp): read from the
// businesses row and its business_settings row. While a branch other than
// the main one is active, the name and contact data (name, e-mail, phone,
// address, country) are the branch's own, read from and written to its
// branches row; everything else stays the business's. Changed by PATCH
// /admin/settings (currency, tax rate, time zone, hours, invoice terms; also
// name, phone and address of the main record for the locations editor) and
// PATCH /admin/settings/profile. Every change is validated in full before
// anything is written, written in one transaction and recorded by the audit
// hook as an update of the "business" (and of the "branch" for its own data).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "sales/settings/handlers.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::sales::settings {

namespace {

// Codes must match exactly, so "usd" is refused. currency_codes() hands out this same list, so an
// addition here reaches its callers too.
const std::vector<std::string> kCurrencies = {"USD", "EUR", "GBP", "PKR", "INR", "AED", "SAR", "BDT", "CAD", "AUD",
                                              "NZD", "SGD", "MYR", "THB", "JPY", "CNY", "KRW", "TRY", "ZAR", "NGN"};

// The names accepted by a change. Reading does not check against this list, so a stored zone
// outside it is still shown.
const std::vector<std::string> kTimezones = {
    "UTC",           "America/New_York", "America/Chicago", "America/Denver",   "America/Los_Angeles",
    "America/Toronto", "America/Vancouver", "America/Sao_Paulo", "Europe/London", "Europe/Paris",
    "Europe/Berlin", "Europe/Moscow",    "Asia/Dubai",      "Asia/Karachi",     "Asia/Kolkata",
    "Asia/Dhaka",    "Asia/Bangkok",     "Asia/Singapore",  "Asia/Tokyo",       "Asia/Seoul",
    "Australia/Sydney", "Pacific/Auckland", "Africa/Cairo", "Africa/Lagos"};

constexpr std::string_view kSettingsOfBusiness = R"(
SELECT b.id, b.name, b.email, b.phone, b.address, b.country, b.currency, b.business_type, b.logo,
       s.owner_name, s.registration_number, s.tax_id, s.national_id, s.tax_rate_basis, s.timezone,
       s.opening_time, s.closing_time, s.invoice_terms,
       (SELECT name FROM users WHERE business_id = b.id AND role = 'admin' ORDER BY id LIMIT 1) AS first_owner_name
FROM businesses b
LEFT JOIN business_settings s ON s.business_id = b.id
WHERE b.id = ?)";
constexpr std::string_view kBranchContact =
    "SELECT name, phone, email, address, country FROM branches WHERE id = ? AND business_id = ? AND is_main = 0";
constexpr const char* kBranchNameTaken = "A branch with this name already exists";
constexpr std::string_view kEnsureSettingsRow =
    "INSERT INTO business_settings (business_id) VALUES (?) ON CONFLICT (business_id) DO NOTHING";
constexpr std::string_view kUploadedImage =
    "SELECT id FROM uploads WHERE storage_key = ? AND business_id = ? AND content_type LIKE 'image/%'";

constexpr std::string_view kActivityMarks =
    "SELECT invoice_activity, hrms_activity FROM business_settings WHERE business_id = ?";

// Counts the bytes of the whole "data:" text. Base64 takes 4 characters for 3 bytes, so this
// leaves room for an image of about 525'000 bytes.
constexpr std::size_t kMaxInlineImage = 700'000;

// Checks that other modules register under "invoice" or "hrms"; the mutex guards the list for both
// registering and reading.
struct Registry {
    std::mutex mutex;
    std::vector<std::pair<std::string, ActivityCheck>> checks;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The matching checks are copied under the lock and run after it is released, so their queries do
// not hold up other threads and a check may itself use the registry. With no check registered the
// answer is false.
bool has_activity(data::Session& session, std::int64_t business_id, std::string_view kind) {
    std::vector<ActivityCheck> checks;
    {
        std::lock_guard lock(registry().mutex);
        for (const auto& [k, check] : registry().checks)
            if (k == kind) checks.push_back(check);
    }
    return std::any_of(checks.begin(), checks.end(), [&](const ActivityCheck& c) { return c(session, business_id); });
}

std::string text_of(const data::Row& row, std::string_view column) {
    return row.get_opt<std::string>(column).value_or("");
}

// A stored upload key, as the upload endpoint generates them.
bool is_storage_key(std::string_view key) {
    // Neither slash nor colon passes, so a web address, a path or a "data:" text cannot be taken
    // for a key. The leading dot is refused as well, which rules out "..".
    if (key.empty() || key.size() > 200 || key.front() == '.') return false;
    return std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

// The logo as the client shows it: an uploaded file's address, or the stored
// address itself.
Json logo_address(const std::optional<std::string>& stored, const std::string& base_url) {
    // A missing logo is JSON null here, unlike the text fields of the record, which become empty
    // strings.
    if (!stored || stored->empty()) return nullptr;
    if (is_storage_key(*stored)) return base_url + "/uploads/" + *stored;
    return *stored;
}

struct Flags {
    bool invoices = false;
    bool hrms = false;
};

// The stored marks are read first and a check is run just for a kind that is not marked, so a
// marked business costs no further queries. A business without a settings row starts with both
// flags false and depends on the checks.
Flags activity_of(data::Session& session, std::int64_t business_id) {
    Flags flags;
    if (auto marks = session.query_row(kActivityMarks, {business_id})) {
        flags.invoices = marks->get<bool>("invoice_activity");
        flags.hrms = marks->get<bool>("hrms_activity");
    }
    flags.invoices = flags.invoices || has_activity(session, business_id, "invoice");
    flags.hrms = flags.hrms || has_activity(session, business_id, "hrms");
    return flags;
}

// A branch other than the main one is active: the contact fields are its own.
bool in_branch(const AuthContext& ctx) { return !ctx.branch_is_main && ctx.branch_id != 0; }

// The contact fields a branch keeps itself; field and column share the name.
constexpr const char* kBranchContactFields[] = {"name", "phone", "email", "address", "country"};

// The BusinessSettings record the client reads.
Json settings_json(data::Session& session, const AuthContext& ctx, const std::string& base_url, const Flags& flags) {
    auto row = session.query_row(kSettingsOfBusiness, {ctx.business_id});
    if (!row) throw NotFound("Business not found");
    char store_id[32];
    std::snprintf(store_id, sizeof store_id, "%06lld", static_cast<long long>(ctx.business_id));
    std::string owner = text_of(*row, "owner_name");
    if (owner.empty()) owner = text_of(*row, "first_owner_name");
    Json record{
        {"id", std::to_string(ctx.business_id)},
        {"storeId", store_id},
        {"name", text_of(*row, "name")},
        {"ownerName", owner},
        {"businessType", text_of(*row, "business_type")},
        {"email", text_of(*row, "email")},
        {"phone", text_of(*row, "phone")},
        {"country", text_of(*row, "country")},
        {"address", text_of(*row, "address")},
        {"logoUrl", logo_address(row->get_opt<std::string>("logo"), base_url)},
        {"registrationNumber", text_of(*row, "registration_number")},
        {"taxId", text_of(*row, "tax_id")},
        {"nationalId", text_of(*row, "national_id")},
        {"currency", row->get_opt<std::string>("currency").value_or("USD")},
        {"taxRate", money::minor_json(row->get_opt<std::int64_t>("tax_rate_basis").value_or(0))},
        {"timezone", row->get_opt<std::string>("timezone").value_or("UTC")},
        {"openingTime", text_of(*row, "opening_time")},
        {"closingTime", text_of(*row, "closing_time")},
        {"invoiceTerms", text_of(*row, "invoice_terms")},
        {"hasTransactions", flags.invoices},
        {"hasHRMSActivity", flags.hrms},
    };
    if (in_branch(ctx)) {
        // The branch's own contact data, blanks included: the business's
        // never stands in for them, so saving the form cannot copy it over.
        if (auto branch = session.query_row(kBranchContact, {ctx.branch_id, ctx.business_id}))
            for (const char* field : kBranchContactFields) record[field] = text_of(*branch, field);
    }
    return record;
}

// The record as the audit trail keeps it: without the derived flags, and an
// inline image only named.
Json audit_record(Json record) {
    // `record` is a copy, so trimming it leaves the answer to the client untouched.
    record.erase("hasTransactions");
    record.erase("hasHRMSActivity");
    if (record["logoUrl"].is_string() && record["logoUrl"].get_ref<const std::string&>().rfind("data:", 0) == 0)
        record["logoUrl"] = "(inline image)";
    return record;
}

void require_business(const AuthContext& ctx) {
    // A business id of 0 marks a caller without a business, for whom there is no record to read or
    // change.
    if (ctx.business_id == 0) throw Forbidden("Business settings belong to a business account");
}

bool is_clock_time(std::string_view text) {
    // The form is strict: "09:30" passes, "9:30" and "24:00" do not. Length and digits are checked
    // first, so the arithmetic below works on digits alone.
    if (text.size() != 5 || text[2] != ':') return false;
    for (std::size_t i : {0, 1, 3, 4})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    return hours < 24 && minutes < 60;
}

// One column change: the column (from the code) and its new value.
struct Change {
    std::string column;
    data::Value value;
};

struct Changes {
    std::vector<Change> business;  // businesses columns
    std::vector<Change> settings;  // business_settings columns
    std::vector<Change> branch;    // the active branch's columns (branch mode)
    std::optional<std::string> currency;
    bool general = false;  // touches a field that needs "system_settings"
};

// Cleared fields are stored as NULL rather than as empty text.
data::Value value_of(const std::optional<std::string>& text) {
    return text && !text->empty() ? data::Value(*text) : data::Value(nullptr);
}

// A text field that may be cleared: absent gives none; null or blank gives
// an empty optional; otherwise the trimmed text (at most `max` bytes).
std::optional<std::optional<std::string>> clearable(const Json& body, std::string_view field, std::size_t max) {
    auto it = body.find(field);
    if (it == body.end()) return std::nullopt;
    // The empty inner optional has to be spelled out: returning nullopt would mean "absent", and
    // the field would be left unchanged instead of cleared.
    if (it->is_null()) return std::optional<std::string>{};
    auto text = app::optional_text(body, field, {0, max});
    if (!text || text->empty()) return std::optional<std::string>{};
    return text;
}

void read_name_phone_address(const Json& body, Changes& c) {
    // The name has a minimum length of 1 and does not go through clearable(), since a business
    // cannot be left without one.
    if (body.contains("name")) c.business.push_back({"name", app::require_text(body, "name", {1, 150})});
    if (auto phone = clearable(body, "phone", 32)) {
        // The outer optional says the field was sent, the inner one that it has text. Clearing the
        // phone therefore skips the format check.
        if (*phone && !app::is_phone(**phone)) throw BadRequest("phone", "Please enter a valid phone number");
        c.business.push_back({"phone", value_of(*phone)});
    }
    if (auto address = clearable(body, "address", 500)) c.business.push_back({"address", value_of(*address)});
}

// Needs no database, so a bad field is refused before a transaction is opened. Name, phone and
// address leave `general` false; each other field sets it, and update_general then asks for the
// permission.
Changes read_general(const Json& body) {
    Changes c;
    read_name_phone_address(body, c);
    if (auto it = body.find("currency"); it != body.end()) {
        if (!it->is_string() ||
            std::find(kCurrencies.begin(), kCurrencies.end(), it->get_ref<const std::string&>()) == kCurrencies.end())
            throw BadRequest("currency", "currency must be one of the supported currency codes");
        c.currency = it->get<std::string>();
        c.business.push_back({"currency", *c.currency});
        c.general = true;
    }
    // The percentage is read like an amount with two decimals, so 12.5 becomes 1'250 and the limit
    // of 10'000 is 100 %. A value that is present but gives no number is refused below instead of
    // being ignored.
    if (auto basis = money::optional_minor(body, "taxRate", 0, 10'000)) {
        c.settings.push_back({"tax_rate_basis", *basis});
        c.general = true;
    } else if (body.contains("taxRate")) {
        throw BadRequest("taxRate", "taxRate must be a number from 0 to 100");
    }
    if (auto it = body.find("timezone"); it != body.end()) {
        if (!it->is_string() ||
            std::find(kTimezones.begin(), kTimezones.end(), it->get_ref<const std::string&>()) == kTimezones.end())
            throw BadRequest("timezone", "timezone must be one of the supported time zones");
        c.settings.push_back({"timezone", it->get<std::string>()});
        c.general = true;
    }
    for (const auto& [field, column] : {std::pair{"openingTime", "opening_time"}, std::pair{"closingTime", "closing_time"}}) {
        // Five bytes are just enough for "HH:MM". Null or blank clears the time and skips the
        // clock check.
        if (auto time = clearable(body, field, 5)) {
            if (*time && !is_clock_time(**time))
                throw BadRequest(field, std::string(field) + " must be a time of day (HH:MM)");
            c.settings.push_back({column, value_of(*time)});
            c.general = true;
        } else if (body.contains(field)) {
            throw BadRequest(field, std::string(field) + " must be a time of day (HH:MM)");
        }
    }
    if (auto terms = clearable(body, "invoiceTerms", 2000)) {
        c.settings.push_back({"invoice_terms", value_of(*terms)});
        c.general = true;
    }
    return c;
}

// The stored form of a logo: an uploaded image of this business by its key
// (its served address is taken back to the key), an http(s) address, or an
// inline raster image. Anything else is refused.
std::optional<std::string> stored_logo(data::Session& session, const AuthContext& ctx, const std::string& base_url,
                                       const std::string& value) {
    // The client is shown a full address but the key is what gets stored. Taking the prefix off
    // lets it send back the logo it received: base address plus "/uploads/a1.png" becomes
    // "a1.png", and the stored value does not depend on the server's address.
    std::string text = value;
    for (const std::string& prefix : {base_url + "/uploads/", std::string("/uploads/")})
        if (text.rfind(prefix, 0) == 0 && is_storage_key(text.substr(prefix.size()))) text = text.substr(prefix.size());
    const auto blank = [](unsigned char ch) { return std::isspace(ch) != 0; };
    // Addresses of this server's own uploads have become keys above, so what arrives here is kept
    // as a plain address, limited in length and without white space.
    if (text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0) {
        if (text.size() > 2048 || std::any_of(text.begin(), text.end(), blank))
            throw BadRequest("logoUrl", "logoUrl must be a valid image address");
        return text;
    }
    if (text.rfind("data:", 0) == 0) {
        bool raster = false;
        // The prefixes are compared exactly, base64 marker included. SVG is not among them, as it
        // can carry script.
        for (const char* kind : {"data:image/png;base64,", "data:image/jpeg;base64,", "data:image/gif;base64,",
                                 "data:image/webp;base64,"})
            raster = raster || text.rfind(kind, 0) == 0;
        if (!raster) throw BadRequest("logoUrl", "logoUrl must be a PNG, JPEG, GIF or WebP image");
        if (text.size() > kMaxInlineImage) throw BadRequest("logoUrl", "logoUrl image is too large");
        return text;
    }
    // Looking like a key is not enough: there must be an image upload of this business under it.
    // Any other text falls through to the refusal.
    if (is_storage_key(text) && session.query_row(kUploadedImage, {text, ctx.business_id})) return text;
    throw BadRequest("logoUrl", "logoUrl must be an image address or an uploaded image");
}

struct ProfileFields {
    Changes changes;
    // Absent leaves the logo alone, an empty inner value clears it, and text still has to pass
    // stored_logo, which needs a session.
    std::optional<std::optional<std::string>> logo;  // to check against the uploads
};

ProfileFields read_profile(const Json& body) {
    ProfileFields p;
    read_name_phone_address(body, p.changes);
    if (auto country = clearable(body, "country", 100)) p.changes.business.push_back({"country", value_of(*country)});
    for (const auto& [field, column] : {std::pair{"ownerName", "owner_name"},
                                        std::pair{"registrationNumber", "registration_number"},
                                        std::pair{"taxId", "tax_id"}, std::pair{"nationalId", "national_id"}}) {
        // `field` is a C string, so the comparison goes through string_view to compare the text
        // and not the pointers. The owner's name may have 150 bytes, the other three 100.
        if (auto text = clearable(body, field, field == std::string_view("ownerName") ? 150 : 100))
            p.changes.settings.push_back({column, value_of(*text)});
    }
    p.logo = clearable(body, "logoUrl", kMaxInlineImage);
    return p;
}

// In branch mode the profile's contact fields belong to the branch.
void move_contact_to_branch(const AuthContext& ctx, Changes& c) {
    if (!in_branch(ctx)) return;
    auto contact = [](const Change& change) {
        return std::any_of(std::begin(kBranchContactFields), std::end(kBranchContactFields),
                           [&](const char* field) { return change.column == field; });
    };
    for (const auto& change : c.business)
        if (contact(change)) c.branch.push_back(change);
    c.business.erase(std::remove_if(c.business.begin(), c.business.end(), contact), c.business.end());
}

void write(data::Session& session, const AuthContext& ctx, const Changes& c) {
    const std::string now = data::now_timestamp();
    // `where` names the row with the trailing parameters `keys`.
    auto update = [&](const std::string& table, const std::string& where, const std::vector<data::Value>& keys,
                      const std::vector<Change>& changes) {
        if (changes.empty()) return;
        std::string sql = "UPDATE " + table + " SET ";
        std::vector<data::Value> params;
        for (const auto& change : changes) {
            sql += change.column + " = ?, ";
            params.push_back(change.value);
        }
        sql += "updated_at = ? WHERE " + where;
        params.emplace_back(now);
        params.insert(params.end(), keys.begin(), keys.end());
        session.execute(sql, params);
    };
    update("businesses", "id = ?", {ctx.business_id}, c.business);
    if (!c.settings.empty()) session.execute(kEnsureSettingsRow, {ctx.business_id});
    update("business_settings", "business_id = ?", {ctx.business_id}, c.settings);
    try {
        update("branches", "id = ? AND business_id = ? AND is_main = 0", {ctx.branch_id, ctx.business_id}, c.branch);
    } catch (const data::UniqueViolation&) {
        throw Conflict(kBranchNameTaken);  // the whole change rolls back
    }
}

// The audit entries of a change: the business's, and in branch mode the
// branch's own for its contact fields, each with only its own fields.
void record_change(data::Session& session, const AuthContext& ctx, const Changes& changes, const Json& before,
                   const Json& after) {
    if (!in_branch(ctx)) {
        data::record_audit(session, &ctx, "update", "business", ctx.business_id, audit_record(before),
                           audit_record(after));
        return;
    }
    if (!changes.business.empty() || !changes.settings.empty()) {
        Json business_before = audit_record(before), business_after = audit_record(after);
        for (const char* field : kBranchContactFields) {
            business_before.erase(field);
            business_after.erase(field);
        }
        data::record_audit(session, &ctx, "update", "business", ctx.business_id, business_before, business_after);
    }
    if (!changes.branch.empty()) {
        Json branch_before = Json::object(), branch_after = Json::object();
        for (const char* field : kBranchContactFields) {
            branch_before[field] = before[field];
            branch_after[field] = after[field];
        }
        data::record_audit(session, &ctx, "update", "branch", ctx.branch_id, branch_before, branch_after,
                           "Branch updated");
    }
}

// Applies `changes` with the currency lock and the audit entries; answers the
// record as it now stands.
Response apply(Request& request, app::Services& services, const std::function<Changes(data::Session&)>& prepare) {
    const AuthContext& ctx = *request.auth;
    Json record = services.db.transaction([&](data::Session& session) {
        Changes changes = prepare(session);
        const Flags flags = activity_of(session, ctx.business_id);
        const Json before = settings_json(session, ctx, services.public_base_url, flags);
        if (changes.currency && *changes.currency != before["currency"] && (flags.invoices || flags.hrms))
            throw Conflict(std::string("Currency is locked after the first ") +
                           (flags.invoices ? "invoice" : "HRMS financial record (claim or payroll)") + " is created.");
        if (changes.business.empty() && changes.settings.empty() && changes.branch.empty()) return before;
        write(session, ctx, changes);
        Json after = settings_json(session, ctx, services.public_base_url, flags);
        record_change(session, ctx, changes, before, after);
        return after;
    });
    return app::ok(record, "Settings saved");
}

}  // namespace

void add_activity_check(std::string kind, ActivityCheck check) {
    // A misspelt kind would otherwise be stored and never asked for, leaving the currency
    // unlocked.
    if (kind != "invoice" && kind != "hrms") throw std::invalid_argument("activity check kind must be invoice or hrms");
    std::lock_guard lock(registry().mutex);
    registry().checks.emplace_back(std::move(kind), std::move(check));
}

void mark_activity(data::Session& session, std::int64_t business_id, std::string_view kind) {
    if (kind != "invoice" && kind != "hrms") throw std::invalid_argument("activity kind must be invoice or hrms");
    // The row must exist before it can be marked. All statements run in the caller's session, so
    // the mark belongs to whatever transaction is open there. Marking twice does no harm, and
    // nothing in this file takes a mark back.
    session.execute(kEnsureSettingsRow, {business_id});
    session.execute(kind == "invoice" ? "UPDATE business_settings SET invoice_activity = 1 WHERE business_id = ?"
                                      : "UPDATE business_settings SET hrms_activity = 1 WHERE business_id = ?",
                    {business_id});
}

const std::vector<std::string>& currency_codes() { return kCurrencies; }

Response get_settings(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    require_business(ctx);
    return services.db.with_session([&](data::Session& session) {
        return app::ok(settings_json(session, ctx, services.public_base_url, activity_of(session, ctx.business_id)));
    });
}

Response update_general(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    require_business(ctx);
    const Changes changes = read_general(app::object_body(request));
    // The permission depends on which fields were sent, so the body has to be read first. A change
    // of just name, phone or address does not ask for "system_settings" here.
    if (changes.general) app::check_access(app::Access::any_of({"system_settings"}), ctx);
    // Everything was validated without the database, so the session is not needed and the changes
    // are passed on as they are.
    return apply(request, services, [&](data::Session&) { return changes; });
}

Response update_profile(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    require_business(ctx);
    const ProfileFields fields = read_profile(app::object_body(request));
    return apply(request, services, [&](data::Session& session) {
        Changes changes = fields.changes;
        if (fields.logo) {
            std::optional<std::string> logo;
            if (*fields.logo) logo = stored_logo(session, ctx, services.public_base_url, **fields.logo);
            changes.business.push_back({"logo", value_of(logo)});
        }
        move_contact_to_branch(ctx, changes);
        return changes;
    });
}

}  // namespace talvora::sales::settings
