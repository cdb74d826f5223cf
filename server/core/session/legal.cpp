// The terms and privacy texts that sign-up links to: short built-in texts,
// each replaceable by a plain-text file named in the settings (read on every
// request, so a new file applies without a restart).
#include <fstream>
#include <map>
#include <sstream>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/session/handlers.hpp"

namespace talvora::session {

namespace {

// 262144 bytes; a file of exactly this size is still served, one byte more is refused.
constexpr std::size_t kMaxLegalText = 256 * 1024;

// Served while the terms_file setting is empty. Paragraphs are parted by a blank line inside the
// string, so the text needs no markup.
constexpr const char* kTermsText =
    "These terms apply to every business that signs up for Talvora POS and to the people who use it on the "
    "business's behalf.\n\n"
    "1. The account. The owner who signs up is responsible for the accounts of the staff they add, for keeping "
    "passwords private and for what is done under them.\n\n"
    "2. Your data. The records you keep (products, sales, customers, staff and the rest) belong to your business. "
    "The service stores them to run the software for you and does not sell them.\n\n"
    "3. Fair use. Do not use the service for anything unlawful, and do not try to reach other businesses' data or "
    "to disturb the service.\n\n"
    "4. Availability. The service is provided as it is. We work to keep it running and your data safe, but we "
    "cannot promise it will never be interrupted. Keep your own copies of records you must not lose.\n\n"
    "5. Changes. These terms may change; the current text is always on this page. Using the service after a "
    "change means you accept it.\n\n"
    "The operator of this installation may replace this text with its own terms.";

// Served while the privacy_file setting is empty.
constexpr const char* kPrivacyText =
    "This policy says what Talvora POS keeps about you and why.\n\n"
    "What we keep: the details you give at sign-up and in your profile (name, e-mail, phone, business details), "
    "the records your business enters, and a log of actions taken in the account (who did what and when) for "
    "security and audit.\n\n"
    "Why: to run the software, to sign you in safely (one-time codes are sent to your e-mail), and to show your "
    "business its own activity.\n\n"
    "Who sees it: the people of your business according to the permissions the owner gives them, and the "
    "operators of this installation when they support your business. Passwords are stored only as salted "
    "hashes and are never shown to anyone.\n\n"
    "Your choices: you can correct your profile at any time, and the owner can remove staff accounts. Ask the "
    "operator of this installation to delete your business's data.\n\n"
    "The operator of this installation may replace this text with its own policy.";

using app::Config;

// Ties a page to its setting through a pointer to member, so the table can be static and still
// take the path from the configuration of the service that handles the request.
struct Document {
    const char* title;
    const char* built_in;
    std::string Config::*file;  // the setting naming its replacement
};

// The configured file's text; throws a 503 when the file cannot be read.
std::string read_text(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk, so the size test below measures the file
    // itself.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Inserting the stream buffer leaves the state of `in` untouched, so `!in` below reports a
    // failed open. An empty file opens well and gives an empty text.
    if (in) text << in.rdbuf();
    // The path and the limit go to the log for the operator; the client gets a general 503 that
    // does not reveal the path.
    if (!in || text.str().size() > kMaxLegalText) {
        spdlog::error("the legal text file {} cannot be read or is larger than {} bytes", path, kMaxLegalText);
        throw ApiError(503, "This page is not available right now");
    }
    // The text ends up in a JSON answer, which carries UTF-8, so the raw bytes pass through
    // to_utf8 first.
    return to_utf8(text.str());
}

}  // namespace

// Looks the page up by the `:document` part of the route, then picks the configured file or the
// built-in text. A new page needs an entry in this table and a setting in Config, but no new
// route.
Response legal_document(Request& request, Services& services) {
    // Built once, on the first request, and constant afterwards, so concurrent requests can share
    // it. It holds pointers to the constant texts and no file content.
    static const std::map<std::string, Document, std::less<>> documents = {
        {"terms", {"Terms & Conditions", kTermsText, &Config::terms_file}},
        {"privacy", {"Privacy Policy", kPrivacyText, &Config::privacy_file}},
    };
    // The match is exact and case-sensitive: "terms" is found, "Terms" gives the 404.
    const auto it = documents.find(request.params["document"]);
    if (it == documents.end()) throw NotFound("Page not found");
    const Document& doc = it->second;
    const std::string& file = services.config.*doc.file;
    // The conditional evaluates one branch, so an empty setting never touches the disk. A
    // configured file that fails to load gives the 503 and does not fall back to the built-in
    // text, which would show terms the operator has replaced.
    return app::ok({{"title", doc.title}, {"text", file.empty() ? std::string(doc.built_in) : read_text(file)}});
}

}  // namespace talvora::session
