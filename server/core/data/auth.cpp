// Tokens, request authentication, branch resolution and password hashing
// (see auth.hpp).
#include "core/data/auth.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

#include "core/api/errors.hpp"
#include "core/data/sodium_init.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::data {

namespace detail {

// Runs the set-up once for all threads. If it throws, the flag stays unset and the next call tries
// again. sodium_init returns 1 when the library is already set up, so only a negative result is an
// error.
void ensure_sodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    });
}

}  // namespace detail

namespace {

constexpr std::size_t token_bytes = 32;
// An issued token has 43 characters. Longer input is cut off here before it is hashed or looked
// up.
constexpr std::size_t max_token_length = 128;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The token of "Bearer <token>", or empty when the header is not of that form.
std::string_view bearer_token(std::string_view header) {
    header = trim(header);
    constexpr std::string_view scheme = "bearer";
    // The length test comes first, so reading the character after the scheme stays in range.
    // "Bearer" alone gives no token.
    if (header.size() <= scheme.size() || header[scheme.size()] != ' ') return {};
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i]) return {};
    std::string_view token = trim(header.substr(scheme.size() + 1));
    if (token.empty() || token.size() > max_token_length) return {};
    // Accepts only the characters that issue_token's URL-safe encoding can produce.
    const bool base64url = std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    return base64url ? token : std::string_view{};
}

// A positive decimal id, or none.
std::optional<std::int64_t> parse_id(std::string_view text) {
    text = trim(text);
    // At most 18 digits: the largest, 999999999999999999, fits in 64 bits, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        // Signs are refused as well, so "+5" and "-5" are no ids.
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v <= 0) return std::nullopt;
    return v;
}

// Keeps the order and the first of equal codes.
void append_unique(std::vector<std::string>& into, std::vector<std::string> codes) {
    for (auto& c : codes)
        if (std::find(into.begin(), into.end(), c) == into.end()) into.push_back(std::move(c));
}

}  // namespace

// Tokens are stored and looked up by this digest, so issue_token and authenticate must compute it
// the same way. The result is 64 hex characters.
std::string token_digest(std::string_view token) {
    detail::ensure_sodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// The token text exists only in the returned value. The table gets its digest, so a lost token
// cannot be read back and has to be issued anew.
IssuedToken issue_token(Session& session, std::int64_t user_id, std::optional<std::int64_t> impersonator_id,
                        std::chrono::seconds ttl) {
    detail::ensure_sodium();
    unsigned char raw[token_bytes];
    randombytes_buf(raw, sizeof raw);
    char text[sodium_base64_ENCODED_LEN(token_bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(raw, sizeof raw);

    // One reading of the clock serves both stamps, so the lifetime is counted from the stored
    // creation time.
    const auto now = std::chrono::system_clock::now();
    IssuedToken out;
    out.token = text;
    out.expires_at = format_timestamp(now + ttl);
    out.token_id = session.insert(
        "INSERT INTO auth_tokens (user_id, token_hash, impersonator_id, created_at, expires_at) VALUES (?, ?, ?, ?, ?)",
        {user_id, token_digest(out.token), impersonator_id ? Value(*impersonator_id) : Value(nullptr),
         format_timestamp(now), out.expires_at});
    return out;
}

// A token already revoked keeps its first revocation time, so calling this twice does no harm.
void revoke_token(Session& session, std::int64_t token_id) {
    session.execute("UPDATE auth_tokens SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL",
                    {now_timestamp(), token_id});
}

// Also ends the sessions in which this user acts as an operator in someone else's account.
void revoke_user_tokens(Session& session, std::int64_t user_id, std::optional<std::int64_t> except_token_id) {
    // Without an exception the id compared is 0, which no token has, so all match. A NULL there
    // would make the comparison unknown and revoke nothing.
    session.execute(
        "UPDATE auth_tokens SET revoked_at = ? WHERE (user_id = ? OR impersonator_id = ?) AND revoked_at IS NULL "
        "AND id <> ?",
        {now_timestamp(), user_id, user_id, except_token_id.value_or(0)});
}

// Applies the same conditions as authenticate, but to a token known by its id, for checking again
// after the request was let in.
bool session_is_live(Database& db, std::int64_t token_id, std::int64_t user_id) {
    if (token_id <= 0) return false;
    const auto row = db.query_row(
        "SELECT t.expires_at, t.revoked_at, u.is_active, o.is_active AS operator_active, t.impersonator_id "
        "FROM auth_tokens t JOIN users u ON u.id = t.user_id LEFT JOIN users o ON o.id = t.impersonator_id "
        "WHERE t.id = ? AND t.user_id = ?",
        {token_id, user_id});
    // Time stamps are compared as text, which needs a format that sorts in order of time. A token
    // that expires exactly now is already expired.
    if (!row || !row->is_null("revoked_at") || row->get<std::string>("expires_at") <= now_timestamp() ||
        !row->get<bool>("is_active"))
        return false;
    // For an operator's session the operator must still exist and be active too.
    return row->is_null("impersonator_id") || row->get_opt<bool>("operator_active").value_or(false);
}

// Takes plain strings and objects with a "code": ["a", {"code": "b"}, 5, "a"] gives "a" and "b".
// Text that is not a JSON array gives no codes.
std::vector<std::string> parse_codes(std::string_view json_text) {
    std::vector<std::string> out;
    if (json_text.empty()) return out;
    // With exceptions turned off, bad JSON gives a value that is not an array, which the next line
    // handles.
    const Json parsed = Json::parse(json_text, nullptr, false);
    if (!parsed.is_array()) return out;
    std::vector<std::string> codes;
    for (const auto& item : parsed) {
        if (item.is_string()) codes.push_back(item.get<std::string>());
        else if (item.is_object() && item.contains("code") && item["code"].is_string())
            codes.push_back(item["code"].get<std::string>());
    }
    append_unique(out, std::move(codes));
    return out;
}

namespace {

// The role must belong to the user's own business, or its codes stay null. The left joins keep
// users who have no role or no business.
constexpr std::string_view token_lookup = R"(
SELECT t.id AS token_id, t.user_id, t.impersonator_id, t.expires_at, t.revoked_at,
       u.business_id, u.role, u.permission_codes, u.is_active,
       r.permission_codes AS role_codes, b.permission_codes AS business_codes,
       (SELECT m.id FROM branches m WHERE m.business_id = u.business_id AND m.is_main = 1 LIMIT 1)
           AS main_branch_id
FROM auth_tokens t
JOIN users u ON u.id = t.user_id
LEFT JOIN custom_roles r ON r.id = u.custom_role_id AND r.business_id = u.business_id
LEFT JOIN businesses b ON b.id = u.business_id
WHERE t.token_hash = ?)";

}  // namespace

// Turns the bearer token into a context: digest, lookup, validity checks, permission codes,
// operator, and last the branch. Token problems throw Unauthorized with one and the same message;
// a branch that cannot be used throws Forbidden.
AuthContext authenticate(Database& db, const Request& request) {
    const auto header = request.header("Authorization");
    const std::string_view token = header ? bearer_token(*header) : std::string_view{};
    if (token.empty()) throw Unauthorized("Unauthorized");
    const std::string digest = token_digest(token);

    return db.with_session([&](Session& s) {
        const auto row = s.query_row(token_lookup, {digest});
        if (!row || !row->is_null("revoked_at") || row->get<std::string>("expires_at") <= now_timestamp() ||
            !row->get<bool>("is_active"))
            throw Unauthorized("Unauthorized");

        AuthContext ctx;
        ctx.token_id = row->get<std::int64_t>("token_id");
        ctx.user_id = row->get<std::int64_t>("user_id");
        ctx.business_id = row->get_opt<std::int64_t>("business_id").value_or(0);
        ctx.role = row->get<std::string>("role");
        ctx.remote_address = request.remote_address;
        ctx.permission_codes = parse_codes(row->get_opt<std::string>("permission_codes").value_or(""));
        // The user's own codes and those of the role become one list without repeats. The
        // business's codes stay apart in their own field.
        append_unique(ctx.permission_codes, parse_codes(row->get_opt<std::string>("role_codes").value_or("")));
        ctx.business_permission_codes = parse_codes(row->get_opt<std::string>("business_codes").value_or(""));

        // A deactivated operator loses access at once, even though the token itself has not
        // expired.
        if (auto operator_id = row->get_opt<std::int64_t>("impersonator_id")) {
            const auto op = s.query_row("SELECT is_active FROM users WHERE id = ?", {*operator_id});
            if (!op || !op->get<bool>("is_active")) throw Unauthorized("Unauthorized");
            ctx.impersonator_id = operator_id;
        }

        // The main branch is the default when no header is sent; 0 means there is none.
        ctx.branch_id = ctx.business_id ? row->get_opt<std::int64_t>("main_branch_id").value_or(0) : 0;
        ctx.branch_is_main = true;

        const auto branch_header = request.header("X-Branch-Id");
        if (branch_header && !trim(*branch_header).empty()) {
            const auto wanted = parse_id(*branch_header);
            // A header that is not an id is refused instead of ignored, so a request never runs on
            // a branch the caller did not mean.
            if (!wanted || ctx.business_id == 0) throw Forbidden("Branch not accessible");
            const auto branch = s.query_row("SELECT id, is_main FROM branches WHERE id = ? AND business_id = ?",
                                            {*wanted, ctx.business_id});
            if (branch) {
                ctx.branch_id = *wanted;
                ctx.branch_is_main = branch->get<bool>("is_main");
            } else if (ctx.impersonator_id && *wanted == ctx.business_id) {
                // An operator's entry into a business sends the business id
                // as its branch: that is the main branch.
            } else {
                throw Forbidden("Branch not accessible");
            }
        }
        return ctx;
    });
}

// The result holds the salt and the cost settings as well as the hash, so verify_password needs
// nothing else, and hashing the same password twice gives different strings.
std::string hash_password(std::string_view password) {
    detail::ensure_sodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verify_password(std::string_view hash, std::string_view password) {
    detail::ensure_sodium();
    // The library's size includes the closing NUL, so a stored hash of that length or more cannot
    // be one of its own.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const std::string stored(hash);  // NUL-terminated for libsodium
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

}  // namespace talvora::data
