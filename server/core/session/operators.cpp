// Platform operators: the businesses list of the operators' console,
// impersonation of a business's owner, and the command that creates the
// first operator from the environment.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/query.hpp"
#include "core/data/timestamp.hpp"
#include "core/session/handlers.hpp"
#include "core/session/session.hpp"
#include "core/session/session_user.hpp"

namespace talvora::session {

namespace {

// An impersonation lasts a working day at most.
constexpr std::chrono::seconds kImpersonationTtl = std::chrono::hours(8);

constexpr std::string_view kBusiness = "SELECT id, name FROM businesses WHERE id = ?";
// The owner is the business's lowest-id admin. The query selects is_active rather than filtering
// on it, so an inactive owner reaches impersonate as a row and gets its own refusal instead of the
// next admin being picked.
constexpr std::string_view kOwner =
    "SELECT id, name, is_active FROM users WHERE business_id = ? AND role = 'admin' ORDER BY id LIMIT 1";
constexpr std::string_view kMainBranch = "SELECT id FROM branches WHERE business_id = ? AND is_main = 1";
constexpr std::string_view kOperatorName = "SELECT name FROM users WHERE id = ?";
constexpr std::string_view kUserByEmail = "SELECT id, business_id, role FROM users WHERE email = ?";
// A null business_id together with the super-admin role marks a platform operator, and
// create_operator_command tests both before it updates an existing user. The last two parameters
// are the creation and update times.
constexpr std::string_view kInsertOperator =
    "INSERT INTO users (business_id, name, email, password_hash, role, is_active, is_verified, created_at, updated_at) "
    "VALUES (NULL, ?, ?, ?, 'super-admin', 1, 1, ?, ?)";
// A null second parameter keeps the stored name. The update also switches the account back on and
// marks it verified.
constexpr std::string_view kUpdateOperator =
    "UPDATE users SET password_hash = ?, name = COALESCE(?, name), is_active = 1, is_verified = 1, updated_at = ? "
    "WHERE id = ?";

// An unset variable reads the same as an empty one. The null test is needed because a std::string
// must not be built from a null pointer.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

// Runs two queries in one session: the requested page of businesses, then the admins of all
// businesses on that page at once. The map joins the two by business id, which avoids one owner
// query per row.
Response list_businesses(Request& request, Services& services) {
    const app::Paging paging = app::paging(request);
    auto query = data::Query::select("businesses", {"id", "name", "email", "business_type", "status", "created_at"});
    if (auto search = request.query_param("search")) query.search({"name", "email"}, *search);
    // An empty status, as in "?status=", means no filter. Without the test it would be compared
    // with the column as a value.
    if (auto status = request.query_param("status"); status && !status->empty()) query.where_eq("status", *status);
    query.order_by("id", true).page(paging.page, paging.limit);

    return services.db.with_session([&](data::Session& s) {
        const data::Paged page = data::run_paged(s, query);
        std::vector<data::Value> ids;
        for (const auto& row : page.rows) ids.push_back(row.get<std::int64_t>("id"));
        std::map<std::int64_t, std::string> owners;
        // An empty page skips the owner query, since there are no ids to put in its list.
        if (!ids.empty()) {
            // The sort order decides the result, because each row overwrites the one before it for
            // the same business. With admins 9 and 4, 9 is stored first and 4 replaces it, which
            // is the same owner that kOwner picks for impersonation.
            auto owner_query = data::Query::select("users", {"business_id", "name"})
                                   .where_in("business_id", ids)
                                   .where_eq("role", std::string("admin"))
                                   .sortable({"id"})
                                   .order_by("id", true);
            const auto built = owner_query.build(s.dialect());
            for (const auto& row : s.query(built.sql, built.params))
                owners[row.get<std::int64_t>("business_id")] = row.get<std::string>("name");  // newest first: the oldest stays
        }
        Json rows = Json::array();
        for (const auto& row : page.rows) {
            const std::int64_t id = row.get<std::int64_t>("id");
            auto owner = owners.find(id);
            // Ids go out as text. A null e-mail or business type becomes an empty string, while a
            // business without an admin gets a null ownerName.
            rows.push_back({{"id", std::to_string(id)},
                            {"name", row.get<std::string>("name")},
                            {"email", row.get_opt<std::string>("email").value_or("")},
                            {"businessType", row.get_opt<std::string>("business_type").value_or("")},
                            {"status", row.get<std::string>("status")},
                            {"ownerName", owner == owners.end() ? Json(nullptr) : Json(owner->second)},
                            {"createdAt", row.get<std::string>("created_at")}});
        }
        return Response::json(app::paged_c(std::move(rows), paging, page.total));
    });
}

// Checks the business and its owner, issues a token for the owner and records the entry, all in
// one transaction, so the token and its audit record are written together. It dereferences
// request.auth without a test, so its route must require a signed-in operator.
Response impersonate(Request& request, Services& services) {
    const AuthContext& operator_ctx = *request.auth;
    const std::int64_t business_id = request.id_param("id");

    Json answer = services.db.transaction([&](data::Session& s) {
        const auto business = s.query_row(kBusiness, {business_id});
        if (!business) throw NotFound("Business not found");
        const auto owner = s.query_row(kOwner, {business_id});
        if (!owner) throw NotFound("This business has no owner account");
        if (!owner->get<bool>("is_active")) throw Conflict("The business owner's account is not active");
        const std::int64_t owner_id = owner->get<std::int64_t>("id");

        // The token is issued for the owner's user id, with the operator's id passed beside it, so
        // the session acts as the owner but stays linked to the operator.
        const data::IssuedToken token = data::issue_token(s, owner_id, operator_ctx.user_id, kImpersonationTtl);

        // The audit record gets a context built for the session being opened, not the operator's
        // own. User, business and role are the owner's, and impersonator_id names the operator.
        AuthContext entered;
        entered.user_id = owner_id;
        entered.business_id = business_id;
        if (auto main = s.query_row(kMainBranch, {business_id})) entered.branch_id = main->get<std::int64_t>("id");
        entered.role = "admin";
        entered.impersonator_id = operator_ctx.user_id;
        entered.token_id = token.token_id;
        entered.remote_address = request.remote_address;
        const auto op = s.query_row(kOperatorName, {operator_ctx.user_id});
        data::record_audit(s, &entered, "create", "impersonation", token.token_id, Json::object(),
                           {{"name", business->get<std::string>("name")},
                            {"operator", op ? op->get<std::string>("name") : ""},
                            {"expiresAt", token.expires_at}},
                           "Platform operator entered the business account");

        // The same token is sent under two names, access_token and accessToken. The user record is
        // built with the impersonation flag set and no branch given, so session_user picks the
        // branch itself.
        return Json{{"user", session_user(s, owner_id, true)},
                    {"access_token", token.token},
                    {"accessToken", token.token}};
    });
    return app::ok(answer, "Impersonation started");
}

// Checks all settings before it touches the database, then inserts a new operator or updates the
// existing one in a single transaction.
int create_operator_command(app::Services& services) {
    // Lower-casing comes first, so the check, the lookup and the insert all use one spelling, and
    // a change of letter case does not lead to a second account.
    const std::string email = lower_case(env("TALVORA_OPERATOR_EMAIL"));
    const std::string password = env("TALVORA_OPERATOR_PASSWORD");
    const std::string name = env("TALVORA_OPERATOR_NAME");
    if (email.empty() || password.empty()) {
        std::cerr << "--create-operator needs TALVORA_OPERATOR_EMAIL and TALVORA_OPERATOR_PASSWORD "
                     "(and optionally TALVORA_OPERATOR_NAME) in the environment\n";
        return 2;
    }
    if (!app::is_email(email)) {
        std::cerr << "TALVORA_OPERATOR_EMAIL is not an e-mail address\n";
        return 2;
    }
    if (password.size() < kMinPasswordLength) {
        std::cerr << "TALVORA_OPERATOR_PASSWORD must be at least " << kMinPasswordLength << " characters\n";
        return 2;
    }
    if (name.size() > 150) {
        std::cerr << "TALVORA_OPERATOR_NAME must be at most 150 characters\n";
        return 2;
    }

    try {
        // Hashing is done before the transaction opens, so the transaction is not held open for
        // it.
        const std::string hash = data::hash_password(password);
        const bool done = services.db.transaction([&](data::Session& s) {
            const std::string now = data::now_timestamp();
            const auto existing = s.query_row(kUserByEmail, {email});
            if (!existing) {
                s.insert(kInsertOperator, {name.empty() ? std::string("Platform Admin") : name, email, hash, now, now});
                return true;
            }
            // Refuses an e-mail that belongs to a business's user or to any other role, so the
            // command cannot turn such an account into an operator. wire_role lets a role stored
            // as "super_admin" pass as well.
            if (!existing->is_null("business_id") || wire_role(existing->get<std::string>("role")) != "super-admin")
                return false;
            const std::int64_t id = existing->get<std::int64_t>("id");
            s.execute(kUpdateOperator, {hash, name.empty() ? data::Value(nullptr) : data::Value(name), now, id});
            // Revoking in the same transaction as the new hash ties the end of the operator's
            // earlier sessions to the password change.
            data::revoke_user_tokens(s, id);
            return true;
        });
        // A refusal comes back as false rather than as an exception, which gives it its own
        // message. Nothing has been written in that case.
        if (!done) {
            std::cerr << "a user with the e-mail " << email << " exists and is not a platform operator\n";
            return 1;
        }
    } catch (const std::exception& e) {
        // Hashing and database errors both end here and become exit code 1 instead of leaving the
        // command as an uncaught exception.
        std::cerr << "cannot create the operator: " << e.what() << "\n";
        return 1;
    }
    std::cout << "operator " << email << " ready" << std::endl;
    return 0;
}

}  // namespace talvora::session
