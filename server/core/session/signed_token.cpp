// Signing and reading the compact identity tokens (see signed_token.hpp).
#include "core/session/signed_token.hpp"

#include <chrono>
#include <vector>

#include <sodium.h>

#include "core/api/api.hpp"

namespace talvora::session {

namespace {

// The one header written here; read_signed_token insists on the same algorithm.
constexpr std::string_view kHeader = R"({"alg":"HS256","typ":"JWT"})";
// Tested before any decoding, which bounds the work an oversized token can cause.
constexpr std::size_t kMaxTokenLength = 4096;

// The unpadded URL-safe alphabet contains no dot, so a dot can part the token. A 32-byte signature
// becomes 43 characters.
std::string base64url(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// Because an end pointer is passed, libsodium stops at a foreign character without reporting an
// error; comparing `end` with the end of the text rejects such input. The buffer is ample, as
// decoding shrinks the text: 43 characters give 32 bytes.
std::optional<std::string> unbase64url(std::string_view text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

// Computes HMAC-SHA256 over the encoded text as it stands in the token, so verifying does not
// depend on how the JSON is written.
std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac(const Key& key, std::string_view signed_part) {
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> out;
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signed_part.data()),
                                  signed_part.size());
    crypto_auth_hmacsha256_final(&state, out.data());
    return out;
}

}  // namespace

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Joins header, body and signature with dots; the signature covers the first two and the dot
// between them. A session id of 0 means none and is left out, and the reader turns the missing
// claim back into 0.
std::string sign_token(const Key& key, const TokenClaims& claims) {
    Json body{{"uid", claims.uid}, {"kind", claims.kind}, {"iat", claims.issued_at}, {"exp", claims.expires_at}};
    if (claims.session_id != 0) body["sid"] = claims.session_id;
    const std::string signed_part = base64url(kHeader) + "." + base64url(body.dump());
    const auto signature = mac(key, signed_part);
    return signed_part + "." +
           base64url(std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()));
}

// Checks shape, then signature, then content, so no JSON is parsed from a token that was not
// signed with this key. Expiry is left to the caller: anonymous_identity accepts an expired token,
// while session_identity compares expires_at itself. A new caller must decide this too, and also
// check `kind`, as both kinds share one key.
std::optional<TokenClaims> read_signed_token(const Key& key, std::string_view token) {
    if (token.empty() || token.size() > kMaxTokenLength) return std::nullopt;
    const std::size_t first = token.find('.');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = token.find('.', first + 1);
    // Exactly two dots are allowed; a third would leave it unclear where the signature starts.
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return std::nullopt;

    const auto signature = unbase64url(token.substr(second + 1));
    // The size must be settled first, because the comparison below reads 32 bytes from both sides.
    if (!signature || signature->size() != crypto_auth_hmacsha256_BYTES) return std::nullopt;
    const auto expected = mac(key, token.substr(0, second));
    // Compares in constant time, so the duration does not tell how many leading bytes matched.
    if (sodium_memcmp(expected.data(), signature->data(), expected.size()) != 0) return std::nullopt;

    const auto header = unbase64url(token.substr(0, first));
    const auto body = unbase64url(token.substr(first + 1, second - first - 1));
    if (!header || !body) return std::nullopt;
    // With exceptions turned off, bad JSON gives a discarded value, which the is_object tests
    // below reject.
    const Json h = Json::parse(*header, nullptr, false);
    const Json b = Json::parse(*body, nullptr, false);
    if (!h.is_object() || h.value("alg", "") != "HS256" || !b.is_object()) return std::nullopt;
    // Presence and type are tested before the get calls, which would throw on a wrong type; a
    // malformed claim set gives none instead.
    const auto uid = b.find("uid"), kind = b.find("kind"), iat = b.find("iat"), exp = b.find("exp");
    if (uid == b.end() || !uid->is_string() || kind == b.end() || !kind->is_string() || iat == b.end() ||
        !iat->is_number_integer() || exp == b.end() || !exp->is_number_integer())
        return std::nullopt;
    const auto sid = b.find("sid");
    if (sid != b.end() && !sid->is_number_integer()) return std::nullopt;
    return TokenClaims{uid->get<std::string>(), kind->get<std::string>(), iat->get<std::int64_t>(),
                       exp->get<std::int64_t>(), sid == b.end() ? 0 : sid->get<std::int64_t>()};
}

// Reads the clock once, so expiry minus issue time is exactly kTokenLifetimeSeconds.
std::string issue_signed_token(const Key& key, std::string uid, std::string kind, std::int64_t session_id) {
    const std::int64_t now = unix_now();
    return sign_token(key, {std::move(uid), std::move(kind), now, now + kTokenLifetimeSeconds, session_id});
}

}  // namespace talvora::session
