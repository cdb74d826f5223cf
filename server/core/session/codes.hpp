// Mailed one-time codes (flows "signup", "login", "forgot-password"): six
// random digits, stored only as a keyed digest, valid for 10 minutes and for
// at most 5 wrong tries. A new code replaces the older ones of its flow; a
// new code is refused while a live one is under 60 seconds old, and after 5
// codes of the flow within an hour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/services.hpp"
#include "core/data/database.hpp"
#include "core/session/keys.hpp"

namespace talvora::session {

inline constexpr int kCodeMinutes = 10;
inline constexpr int kCodeMaxAttempts = 5;
inline constexpr int kResendSeconds = 60;
inline constexpr int kCodesPerHour = 5;

inline constexpr const char* kThrottled = "Please wait before requesting another code";

// Six decimal digits from libsodium's uniform generator.
std::string generate_code();

// The keyed digest stored for `code` of (user, flow), as hex.
std::string code_digest(const Key& key, std::int64_t user_id, std::string_view flow, std::string_view code);

enum class Throttle { none, recent, exhausted };

// Whether a new code of the flow may be made now: `recent` while the newest
// live code is under 60 seconds old, `exhausted` after 5 codes in the hour.
Throttle code_throttle(data::Session& session, std::int64_t user_id, std::string_view flow);

// Makes a new code for (user, flow) and retires the older live ones; the
// caller checked code_throttle in the same transaction. Returns the code.
std::string replace_code(data::Session& session, const Key& key, std::int64_t user_id, std::string_view flow);

// The live code of (user, flow) equal to `code`: its id, or none. A wrong
// code counts a try against the live code; the fifth wrong try kills it.
// Does not consume the code. Call inside a transaction.
std::optional<std::int64_t> check_code(data::Session& session, const Key& key, std::int64_t user_id,
                                       std::string_view flow, std::string_view code);

// Marks the code used; false when it was used meanwhile.
bool consume_code(data::Session& session, std::int64_t code_id);

// Mails `code` of `flow` to `email` through the outbox.
void mail_code(app::Services& services, const std::string& email, std::string_view flow, const std::string& code);

// Serialises the code and password work on one user across workers: takes
// the user's row lock for the rest of the transaction.
void lock_user(data::Session& session, std::int64_t user_id);

}  // namespace talvora::session
