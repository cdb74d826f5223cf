// Sign-up: the business types offered, and registration of a business with
// its main branch and its owner, who stays inactive until the mailed sign-up
// code is confirmed. Attempts are limited per e-mail and per remote address;
// a sign-up left unconfirmed past its code's expiry gives way to a new one
// for the same e-mail.
#include <algorithm>
#include <chrono>
#include <map>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "core/session/codes.hpp"
#include "core/session/handlers.hpp"

namespace talvora::session {

namespace {

// The LEFT JOIN keeps types that have no category; business_types shows those with an empty
// category text.
constexpr std::string_view kTypes =
    "SELECT t.id, t.name, t.primary_dashboard, c.name AS category FROM business_types t "
    "LEFT JOIN business_categories c ON c.id = t.category_id WHERE t.is_active = 1 ORDER BY t.sort_order, t.id";
// Inactive types are left out, so registering with one is answered as an unknown type.
constexpr std::string_view kTypeByName =
    "SELECT t.id, t.name, t.primary_dashboard, c.name AS category FROM business_types t "
    "LEFT JOIN business_categories c ON c.id = t.category_id WHERE t.name = ? AND t.is_active = 1";
constexpr std::string_view kTypeById = "SELECT id FROM business_types WHERE id = ? AND is_active = 1";
constexpr std::string_view kUserByEmail = "SELECT id, business_id, is_verified FROM users WHERE email = ?";
// A code counts as live only while it is unused, has tries left and has not expired. If one of
// these fails, the sign-up no longer holds the e-mail.
constexpr std::string_view kLiveSignupCode =
    "SELECT id FROM one_time_codes WHERE user_id = ? AND flow = 'signup' AND used_at IS NULL AND attempts < ? "
    "AND expires_at > ?";
// The abandoned business goes with everything it holds (its rows cascade);
// only a business whose one user is that unconfirmed owner qualifies.
constexpr std::string_view kDropAbandoned =
    "DELETE FROM businesses WHERE id = ? AND NOT EXISTS (SELECT 1 FROM users WHERE business_id = ? AND id <> ?) "
    "AND EXISTS (SELECT 1 FROM users WHERE id = ? AND is_verified = 0)";
constexpr std::string_view kAttemptsOfEmail =
    "SELECT COUNT(*) AS n FROM signup_attempts WHERE email = ? AND created_at > ?";
constexpr std::string_view kAttemptsOfAddress =
    "SELECT COUNT(*) AS n FROM signup_attempts WHERE remote_address = ? AND created_at > ?";
constexpr std::string_view kRecordAttempt =
    "INSERT INTO signup_attempts (email, remote_address, created_at) VALUES (?, ?, ?)";
// Used with a cut-off 24 hours back, far longer than kSignupWindow, so it removes no attempt that
// still counts.
constexpr std::string_view kForgetOldAttempts = "DELETE FROM signup_attempts WHERE created_at < ?";
constexpr std::string_view kReferrer = "SELECT id FROM businesses WHERE referral_code = ?";
constexpr std::string_view kInsertBusiness =
    "INSERT INTO businesses (name, email, phone, country, currency, business_type, business_category, "
    "primary_dashboard, referred_by_business_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kInsertBranch =
    "INSERT INTO branches (business_id, name, phone, email, country, is_main, created_at, updated_at) "
    "VALUES (?, 'Main Branch', ?, ?, ?, 1, ?, ?)";
constexpr std::string_view kInsertTypeLink =
    "INSERT INTO business_type_links (business_id, business_type_id, position) VALUES (?, ?, ?)";
// The owner starts as an admin who is neither active nor verified. Confirming the sign-up code in
// verify_otp sets both flags, and login refuses the account until then.
constexpr std::string_view kInsertOwner =
    "INSERT INTO users (business_id, branch_id, name, email, phone, password_hash, role, is_active, is_verified, "
    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'admin', 0, 0, ?, ?)";

constexpr const char* kEmailTaken = "An account with this email already exists";
constexpr const char* kTooManySignups = "Too many sign-up attempts. Please try again later.";
// The limit per e-mail is fixed here, while the one per address comes from the configuration.
constexpr int kSignupsPerEmail = 5;
constexpr auto kSignupWindow = std::chrono::minutes(15);

std::string since(std::chrono::system_clock::duration d) {
    return data::format_timestamp(std::chrono::system_clock::now() - d);
}

// Counts this attempt, then refuses it when the e-mail or the address has
// tried too often within the window.
void limit_signups(data::Database& db, const std::string& email, const std::string& address,
                   std::size_t per_address) {
    // Both counts use the same cut-off and are read before this attempt is recorded. Five earlier
    // attempts of an e-mail therefore refuse the sixth.
    const std::string window = since(kSignupWindow);
    const auto by_email = db.query_row(kAttemptsOfEmail, {email, window});
    const auto by_address = db.query_row(kAttemptsOfAddress, {address, window});
    // Recorded before the decision and outside the registration's transaction, so refused and
    // failed sign-ups count as well. Someone who keeps trying stays limited.
    db.execute(kRecordAttempt, {email, address, data::now_timestamp()});
    if ((by_email && by_email->get<std::int64_t>("n") >= kSignupsPerEmail) ||
        (by_address && by_address->get<std::int64_t>("n") >= static_cast<std::int64_t>(per_address)))
        throw TooManyRequests(kTooManySignups);
}

// The business of an unconfirmed owner of `email` whose sign-up code has
// expired (a new sign-up replaces it), none when the e-mail is free; Conflict
// when it is taken.
std::optional<std::pair<std::int64_t, std::int64_t>> abandoned_signup(data::Database& db, const std::string& email) {
    // No user with this e-mail means nothing to replace, and the registration goes ahead normally.
    const auto existing = db.query_row(kUserByEmail, {email});
    if (!existing) return std::nullopt;
    const auto business = existing->get_opt<std::int64_t>("business_id");
    const std::int64_t user_id = existing->get<std::int64_t>("id");
    // The e-mail is taken if its user is verified, belongs to no business, or still has a live
    // code. A code whose tries are used up is not live, so such a sign-up can be replaced even
    // before the code expires.
    if (existing->get<bool>("is_verified") || !business ||
        db.query_row(kLiveSignupCode, {user_id, kCodeMaxAttempts, data::now_timestamp()}))
        throw Conflict(kEmailTaken);
    // Business id first, user id second; register_business unpacks the pair in that order.
    return std::pair(*business, user_id);
}

// The currency a new business starts with, by the country chosen at sign-up.
std::string currency_of(const std::string& country) {
    // Names must match exactly, including case: "Canada" gives CAD, while an unlisted name, or
    // "canada", falls back to USD.
    static const std::map<std::string, std::string> currencies = {
        {"United States", "USD"}, {"United Kingdom", "GBP"}, {"Canada", "CAD"},
        {"Australia", "AUD"},     {"India", "INR"},          {"Pakistan", "PKR"},
        {"UAE", "AED"},           {"Saudi Arabia", "SAR"},   {"Singapore", "SGD"}};
    auto it = currencies.find(country);
    return it == currencies.end() ? "USD" : it->second;
}

// The listed ids, as numbers or numeric texts; absent or null is an empty list.
std::vector<std::int64_t> id_list(const Json& body, std::string_view field) {
    const std::string name(field);
    std::vector<std::int64_t> ids;
    auto it = body.find(field);
    if (it == body.end() || it->is_null()) return ids;
    if (!it->is_array()) throw BadRequest(name, name + " must be a list of ids");
    // Counts the raw entries, before duplicates are dropped.
    if (it->size() > 20) throw BadRequest(name, name + " must have at most 20 entries");
    for (const auto& item : *it) {
        std::int64_t id = 0;
        if (item.is_number_integer()) {
            id = item.get<std::int64_t>();
        } else if (item.is_string()) {
            const auto& text = item.get_ref<const std::string&>();
            // Digits only, so signs and spaces are refused. At most 18 digits always fit in 64
            // bits, so the conversion below cannot overflow.
            if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
                throw BadRequest(name, name + " must be a list of ids");
            id = std::stoll(text);
        } else {
            throw BadRequest(name, name + " must be a list of ids");
        }
        if (id <= 0) throw BadRequest(name, name + " must be a list of ids");
        // Keeps the first occurrence and the given order: ["3", 5, 3] becomes 3, 5. The order
        // matters because it becomes the stored position of the links.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

}  // namespace

Response business_types(Request&, Services& services) {
    Json list = Json::array();
    // Ids go out as text, a form id_list accepts back at registration.
    for (const auto& row : services.db.query(kTypes))
        list.push_back({{"id", std::to_string(row.get<std::int64_t>("id"))},
                        {"name", row.get<std::string>("name")},
                        {"primaryDashboard", row.get<std::string>("primary_dashboard")},
                        {"category", row.get_opt<std::string>("category").value_or("")}});
    return app::ok(list);
}

Response register_business(Request& request, Services& services) {
    // The fields and type ids are checked before limit_signups, so a request with a mistyped form
    // does not use up an attempt.
    const Json& body = app::object_body(request);
    const std::string business_name = app::require_text(body, "businessName", {1, 150});
    const std::string owner_name = app::require_text(body, "ownerName", {1, 150});
    const std::string email = app::require_email(body, "email");
    const std::string phone = app::require_text(body, "phone", {1, 32});
    if (!app::is_phone(phone)) throw BadRequest("phone", "Invalid phone number");
    const std::string password = require_password(body, "password");
    const std::string type_name = app::require_text(body, "businessType", {1, 100});
    std::vector<std::int64_t> extra_types = id_list(body, "additionalBusinessTypeIds");
    const std::string country = app::require_text(body, "country", {1, 100});
    const auto ref_code = app::optional_text(body, "refCode", {0, 32});

    auto& db = services.db;
    const auto type = db.query_row(kTypeByName, {type_name});
    if (!type) throw BadRequest("businessType", "Unknown business type");
    const std::int64_t type_id = type->get<std::int64_t>("id");
    // The main type is stored on the business row itself, so it is dropped from the extras: main
    // type 4 with extras 4 and 7 leaves only 7 to link.
    std::erase(extra_types, type_id);
    for (std::int64_t id : extra_types)
        if (!db.query_row(kTypeById, {id}))
            throw BadRequest("additionalBusinessTypeIds", "Unknown business type id " + std::to_string(id));
    // Comes before abandoned_signup, so requests that would learn whether an e-mail is taken are
    // counted and limited too.
    limit_signups(db, email, request.remote_address, services.config.signups_per_address);
    const auto abandoned = abandoned_signup(db, email);

    // Hashed before the transaction opens, so the slow work does not prolong it.
    const std::string password_hash = data::hash_password(password);
    const Key& code_key = service_keys(services.config.data_dir).codes;
    std::string code;
    try {
        // Removing the abandoned sign-up, creating the new business and making its code form one
        // transaction, so a failure on the way does not leave a business without an owner or an
        // owner without a code. The lambda returns the code for mailing afterwards.
        code = db.transaction([&](data::Session& s) {
            if (abandoned) {
                const auto [old_business, old_owner] = *abandoned;
                // Repeats the test at the moment of deletion. Zero rows means that since
                // abandoned_signup looked, the owner was confirmed, another user joined or the
                // business went away, so the e-mail is treated as taken.
                if (s.execute(kDropAbandoned, {old_business, old_business, old_owner, old_owner}) == 0)
                    throw Conflict(kEmailTaken);
            }
            s.execute(kForgetOldAttempts, {since(std::chrono::hours(24))});
            // Stays null when no code is given or the code matches no business; a wrong referral
            // code does not stop the sign-up.
            data::Value referrer = nullptr;
            if (ref_code && !ref_code->empty())
                if (auto row = s.query_row(kReferrer, {upper_case(*ref_code)})) referrer = row->get<std::int64_t>("id");

            // One timestamp for the business, branch and owner, so their creation times agree.
            const std::string now = data::now_timestamp();
            // The business must come first, then the branch, then the owner, because each later
            // row stores the ids returned by the earlier inserts.
            const std::int64_t business_id = s.insert(
                kInsertBusiness,
                {business_name, email, phone, country, currency_of(country), type->get<std::string>("name"),
                 type->get_opt<std::string>("category") ? data::Value(type->get<std::string>("category"))
                                                        : data::Value(nullptr),
                 type->get<std::string>("primary_dashboard"), referrer, now, now});
            const std::int64_t branch_id = s.insert(kInsertBranch, {business_id, phone, email, country, now, now});
            // Positions start at 1 and follow the order in the request: extras 7 and 9 get
            // positions 1 and 2.
            for (std::size_t i = 0; i < extra_types.size(); ++i)
                s.execute(kInsertTypeLink, {business_id, extra_types[i], static_cast<std::int64_t>(i + 1)});
            const std::int64_t user_id =
                s.insert(kInsertOwner, {business_id, branch_id, owner_name, email, phone, password_hash, now, now});

            // The request has no signed-in user yet, so the audit entry is given a context built
            // from the new owner.
            AuthContext owner;
            owner.user_id = user_id;
            owner.business_id = business_id;
            owner.branch_id = branch_id;
            owner.role = "admin";
            owner.remote_address = request.remote_address;
            data::record_audit(s, &owner, "create", "business", business_id, Json::object(),
                               {{"name", business_name}, {"email", email}, {"businessType", type_name}},
                               "Business registered");
            return replace_code(s, code_key, user_id, "signup");
        });
    } catch (const data::UniqueViolation& e) {
        // Two sign-ups with the same new e-mail can both find it free; the unique constraint then
        // stops the later insert, which is answered as a taken e-mail. Other violations pass on
        // unchanged.
        if (e.involves("email")) throw Conflict(kEmailTaken);
        throw;
    }

    // The account stands even when the mail fails: the code can be sent again.
    try {
        // Runs after the commit, so a code is not mailed for a registration that was rolled back.
        mail_code(services, email, "signup", code);
    } catch (const std::exception& e) {
        spdlog::warn("sign-up code for a new business could not be mailed: {}", e.what());
    }
    // No session is opened here; the owner gets one from verify_otp with the signup flow.
    return app::ok({{"email", email}}, "Registration successful. Please check your email for the verification code.",
                   201);
}

}  // namespace talvora::session
