// Body readers shared by the handlers of this module (see handlers.hpp).
#include <algorithm>
#include <cctype>

#include "core/api/errors.hpp"
#include "core/app/validate.hpp"
#include "core/session/handlers.hpp"

namespace talvora::session {

namespace {

// Compared with size(), so it counts bytes of the UTF-8 text; exactly 256 bytes still passes.
constexpr std::size_t kMaxPasswordLength = 256;

// Folds a missing field and an explicit null into nullptr, so the readers answer both with "is
// required". The pointer leads into `body` and lives no longer than it.
const Json* present(const Json& body, std::string_view field) {
    auto it = body.find(field);
    return it == body.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

// Rules are tested in a fixed order and the first one broken is reported: "abc" gets the length
// message, although it also lacks an uppercase letter and a digit.
std::string require_password(const Json& body, std::string_view field) {
    const std::string name(field);
    const Json* value = present(body, field);
    if (!value || (value->is_string() && value->get_ref<const std::string&>().empty()))
        throw BadRequest(name, name + " is required");
    if (!value->is_string()) throw BadRequest(name, name + " must be a text");
    const auto& text = value->get_ref<const std::string&>();
    if (text.size() < kMinPasswordLength) throw BadRequest(name, "Password must be at least 8 characters");
    if (text.size() > kMaxPasswordLength) throw BadRequest(name, "Password must be at most 256 characters");
    // Compares with 'A' to 'Z' instead of calling isupper, so the locale has no say and an
    // accented capital does not count.
    if (std::none_of(text.begin(), text.end(), [](unsigned char c) { return c >= 'A' && c <= 'Z'; }))
        throw BadRequest(name, "Password must contain an uppercase letter");
    if (std::none_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        throw BadRequest(name, "Password must contain a number");
    return text;
}

// Applies no password rules, which is why change_password reads the current password with it: the
// stored password is matched, not judged again.
std::string require_raw_text(const Json& body, std::string_view field, std::size_t max) {
    const std::string name(field);
    const Json* value = present(body, field);
    if (!value) throw BadRequest(name, name + " is required");
    if (!value->is_string()) throw BadRequest(name, name + " must be a text");
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) throw BadRequest(name, name + " is required");
    if (text.size() > max) throw BadRequest(name, name + " must be at most " + std::to_string(max) + " characters");
    return text;
}

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 127 can be as plain char.
std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string upper_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// One answer for the code checks, giving no hint which part of the check failed.
Response invalid_code() { return Response::json({{"success", false}, {"message", "Invalid or expired code"}}, 400); }

}  // namespace talvora::session
