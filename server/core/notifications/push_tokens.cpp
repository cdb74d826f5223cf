// Push tokens: a fresh addressable token for the push layer, and the
// registration of a device's token for the signed-in user. A token belongs
// to one user at a time: registering it again moves it to the caller.
#include <sodium.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/timestamp.hpp"
#include "core/notifications/handlers.hpp"

namespace talvora::notifications {

namespace {

constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kMaxTokenLength = 4096;

constexpr std::string_view kMove = "UPDATE push_tokens SET user_id = ?, created_at = ? WHERE token = ?";
constexpr std::string_view kAdd = "INSERT INTO push_tokens (user_id, token, created_at) VALUES (?, ?, ?)";
constexpr std::string_view kRemoveOwn = "DELETE FROM push_tokens WHERE token = ? AND user_id = ?";

std::string read_token(const Request& request) {
    std::string token = app::require_text(app::object_body(request), "token", {1, kMaxTokenLength});
    for (unsigned char c : token)
        if (c < 0x21 || c == 0x7f) throw BadRequest("token", "token must not contain blanks or control characters");
    return token;
}

}  // namespace

Response new_push_token(Request&, Services&) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    unsigned char raw[kTokenBytes];
    randombytes_buf(raw, sizeof raw);
    char text[sodium_base64_ENCODED_LEN(kTokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return app::ok({{"token", std::string(text)}});
}

Response register_push_token(Request& request, Services& services) {
    const std::string token = read_token(request);
    const std::int64_t user_id = request.auth->user_id;
    auto store = [&](data::Session& s) {
        const std::string now = data::now_timestamp();
        if (s.execute(kMove, {user_id, now, token}) == 0) s.insert(kAdd, {user_id, token, now});
    };
    try {
        services.db.transaction(store);
    } catch (const data::UniqueViolation&) {
        services.db.transaction(store);  // registered at the same moment elsewhere: now it exists, move it
    }
    return app::ok({{"token", token}}, "Push token registered");
}

Response remove_push_token(Request& request, Services& services) {
    const std::string token = read_token(request);
    if (services.db.execute(kRemoveOwn, {token, request.auth->user_id}) == 0) throw NotFound("Push token not found");
    return app::ok({{"token", token}}, "Push token removed");
}

}  // namespace talvora::notifications
