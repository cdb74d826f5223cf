// Outgoing mail. Without an SMTP address every message is written as an
// RFC 5322 .eml file into the outbox folder (the default, which tests and the
// browser journeys read); with one it is sent through libcurl's SMTP client.
#pragma once

#include <stdexcept>
#include <string>

namespace talvora::data {

struct MailConfig {
    std::string outbox_dir;     // used when smtp_url is empty
    std::string smtp_url;       // "smtp://host:587" (STARTTLS when offered) or "smtps://host:465"
    std::string smtp_user;
    std::string smtp_password;  // never logged
    std::string from;           // "Talvora POS <no-reply@example.com>" or a bare address
};

class MailError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Outbox {
public:
    explicit Outbox(MailConfig config);

    // Throws std::invalid_argument for an address or subject that holds a
    // line break or another control character (header injection), or an
    // address that is not one plain address; MailError when writing or
    // sending fails. Thread-safe.
    void send(const std::string& to, const std::string& subject, const std::string& text_body,
              const std::string& html_body = {});

    const MailConfig& config() const noexcept { return config_; }

private:
    MailConfig config_;
};

// The complete message as written to the outbox or sent (CRLF line ends,
// quoted-printable UTF-8 bodies, multipart/alternative with an HTML body).
std::string compose_message(const std::string& from, const std::string& to, const std::string& subject,
                            const std::string& text_body, const std::string& html_body);

}  // namespace talvora::data
