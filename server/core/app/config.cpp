// Reads Config from the command line (CLI11) and TALVORA_* variables.
#include "core/app/config.hpp"

#include <algorithm>
#include <filesystem>
#include <thread>

#include <CLI/CLI.hpp>

namespace talvora::app {

// Fills the caller's Config from flags and environment variables, then works out settings that
// depend on others. Each option is bound by reference to a Config field, so the field's initial
// value serves as the default and parsing writes straight into it. A variable is consulted only
// when its flag is absent. All options must be registered before the parse, and the derived
// defaults must come after it, because they build on the final data folder and thread count.
std::optional<int> parse_config(int argc, char** argv, Config& config) {
    CLI::App cli{"Talvora POS REST service: the API under /api/v1 and the interface at /"};
    cli.set_help_flag("-h,--help", "Print this help and exit");
    // Must precede the options, since each one copies these settings when it is added. Capturing
    // the default makes the help text show the value the Config field holds at that moment.
    cli.option_defaults()->always_capture_default();

    cli.add_option("--address", config.address, "Address to listen on")->envname("TALVORA_ADDRESS");
    cli.add_option("--port", config.port, "TCP port (0 picks a free one)")
        ->envname("TALVORA_PORT")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--data-dir", config.data_dir, "Folder for the SQLite file, uploads and the mail outbox")
        ->envname("TALVORA_DATA_DIR");
    cli.add_option("--database", config.database,
                   "SQLite file path or postgres:// URL (default: <data-dir>/talvora.db)")
        ->envname("TALVORA_DATABASE");
    cli.add_option("--cors-origin", config.cors_origins, "Origin allowed to call the API (repeatable)")
        ->envname("TALVORA_CORS_ORIGINS")
        ->delimiter(',');
    // Has no range check because 0 is a valid value that asks for the automatic count worked out
    // after the parse.
    cli.add_option("--threads", config.threads, "Worker threads (default: the core count, at least 2)")
        ->envname("TALVORA_THREADS");
    cli.add_option("--quick-threads", config.quick_threads,
                   "Workers (and database connections) kept for exact lookups and health")
        ->envname("TALVORA_QUICK_THREADS")
        ->check(CLI::Range(1, 64));
    // The transform rewrites the text to a plain byte count before it is converted. With false, kB
    // and KiB both count in steps of 1024, so 1MB and 1MiB each give 1048576.
    cli.add_option("--body-limit", config.body_limit, "Largest request body (bytes, or e.g. 1MiB)")
        ->envname("TALVORA_BODY_LIMIT")
        ->transform(CLI::AsSizeValue(false));
    cli.add_option("--upload-limit", config.upload_limit, "Largest uploaded file (bytes, or e.g. 10MiB)")
        ->envname("TALVORA_UPLOAD_LIMIT")
        ->transform(CLI::AsSizeValue(false));
    // The bounds are in milliseconds, from 10 ms to one hour, so zero cannot be used to ask for no
    // limit.
    cli.add_option("--statement-timeout", config.statement_timeout_ms,
                   "Longest a database statement may run, in milliseconds (then 503)")
        ->envname("TALVORA_STATEMENT_TIMEOUT")
        ->check(CLI::Range(10, 3'600'000));
    cli.add_option("--database-wait", config.database_wait_ms,
                   "Longest a request waits for a database connection or its turn to write, in milliseconds (then 503)")
        ->envname("TALVORA_DATABASE_WAIT")
        ->check(CLI::Range(10, 600'000));
    // Counts in seconds, unlike the timeouts around it; a value meant as milliseconds, such as
    // 5000, is refused by the upper bound of 600.
    cli.add_option("--connect-timeout", config.connect_timeout_s, "Longest a PostgreSQL connection may take to open, in seconds")
        ->envname("TALVORA_CONNECT_TIMEOUT")
        ->check(CLI::Range(2, 600));
    cli.add_option("--device-timeout", config.device_timeout_ms,
                   "Longest the service waits for a fingerprint time clock to answer, in milliseconds")
        ->envname("TALVORA_DEVICE_TIMEOUT")
        ->check(CLI::Range(100, 60'000));
    cli.add_option("--public-base-url", config.public_base_url,
                   "Address clients reach the service at, used in upload URLs (default: http://<address>:<port>)")
        ->envname("TALVORA_PUBLIC_BASE_URL");
    cli.add_option("--smtp-url", config.mail.smtp_url, "SMTP server, e.g. smtps://mail.example:465 (default: .eml outbox)")
        ->envname("TALVORA_SMTP_URL");
    cli.add_option("--smtp-user", config.mail.smtp_user, "SMTP user name")->envname("TALVORA_SMTP_USER");
    cli.add_option("--smtp-password", config.mail.smtp_password, "SMTP password (prefer TALVORA_SMTP_PASSWORD)")
        ->envname("TALVORA_SMTP_PASSWORD");
    cli.add_option("--mail-from", config.mail.from, "Sender address of outgoing mail")->envname("TALVORA_MAIL_FROM");
    // Matching is case-sensitive, so "info" is accepted and "INFO" is refused.
    cli.add_option("--log-level", config.log_level, "trace, debug, info, warn, error or off")
        ->envname("TALVORA_LOG_LEVEL")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));

    cli.add_option("--signup-limit", config.signups_per_address,
                   "Sign-ups one remote address may try in 15 minutes")
        ->envname("TALVORA_SIGNUP_LIMIT")
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--terms-file", config.terms_file,
                   "Plain-text file shown as the Terms & Conditions (default: the built-in text)")
        ->envname("TALVORA_TERMS_FILE");
    cli.add_option("--privacy-file", config.privacy_file,
                   "Plain-text file shown as the Privacy Policy (default: the built-in text)")
        ->envname("TALVORA_PRIVACY_FILE");

    cli.add_option("--sheets-client-id", config.sheets.client_id, "OAuth client id of the Google Sheets connector")
        ->envname("TALVORA_SHEETS_CLIENT_ID");
    cli.add_option("--sheets-client-secret", config.sheets.client_secret,
                   "OAuth client secret of the Google Sheets connector (prefer TALVORA_SHEETS_CLIENT_SECRET)")
        ->envname("TALVORA_SHEETS_CLIENT_SECRET");
    cli.add_option("--sheets-auth-url", config.sheets.auth_url, "Google sign-in (authorization) address")
        ->envname("TALVORA_SHEETS_AUTH_URL");
    cli.add_option("--sheets-token-url", config.sheets.token_url, "Google OAuth token address")
        ->envname("TALVORA_SHEETS_TOKEN_URL");
    cli.add_option("--sheets-api-url", config.sheets.api_url, "Base address of the Google Sheets API")
        ->envname("TALVORA_SHEETS_API_URL");
    cli.add_option("--sheets-drive-url", config.sheets.drive_url,
                   "Base address of the Google Drive file list and the account's user info")
        ->envname("TALVORA_SHEETS_DRIVE_URL");
    // Stays empty when not given; this function does not fill in the default that the help text
    // describes.
    cli.add_option("--sheets-redirect-url", config.sheets.redirect_url,
                   "Address Google sends the browser back to (default: <public-base-url>/api/v1/google-sheets/callback)")
        ->envname("TALVORA_SHEETS_REDIRECT_URL");
    // The upper bound of 10080 minutes is seven days.
    cli.add_option("--sheets-sync-minutes", config.sheets.sync_minutes, "Minutes between scheduled syncs of linked sheets")
        ->envname("TALVORA_SHEETS_SYNC_MINUTES")
        ->check(CLI::Range(1, 10080));

    // The leading '!' negates the flag: giving it stores false, and leaving it out keeps the
    // field's initial true. This flag and the two below have no environment variable, so they can
    // only be set on the command line.
    cli.add_flag("!--no-scheduled-jobs", config.scheduled_jobs,
                 "Run no scheduled work (rent generation, reminders) in this instance");

    // Only sets a switch; the variables named in the help text are not read in this function.
    cli.add_flag("--create-operator", config.create_operator,
                 "Create or update the platform operator named by TALVORA_OPERATOR_EMAIL and "
                 "TALVORA_OPERATOR_PASSWORD (optional TALVORA_OPERATOR_NAME), then exit");

    cli.add_flag("--seed-demo", config.seed_demo,
                 "Create the demo businesses and accounts on an empty database, then exit "
                 "(passwords: TALVORA_DEMO_PASSWORD, else random ones printed once)");

    // CLI11 also reports --help by throwing a ParseError, so this one handler covers both help and
    // bad input. exit() prints the matching text and returns the code, 0 for help. The derived
    // defaults are not filled on this path, so the caller must stop and not use config.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    // Runs after the parse so that it follows --data-dir: with /srv/pos the database becomes
    // /srv/pos/talvora.db. An explicit path or URL is left alone.
    if (config.database.empty()) config.database = (std::filesystem::path(config.data_dir) / "talvora.db").string();
    // No option above sets outbox_dir, so it follows the data folder unless the caller filled it
    // before the call.
    if (config.mail.outbox_dir.empty()) config.mail.outbox_dir = (std::filesystem::path(config.data_dir) / "outbox").string();
    if (config.mail.from.empty()) config.mail.from = "Talvora POS <no-reply@talvora.localhost>";
    // hardware_concurrency() may return 0 when the count is unknown, and the floor of 2 covers
    // that too. The floor applies only to the automatic count: an explicit 1 stays 1.
    if (config.threads == 0) config.threads = std::max<std::size_t>(2, std::thread::hardware_concurrency());
    while (!config.public_base_url.empty() && config.public_base_url.back() == '/') config.public_base_url.pop_back();
    // Strips every trailing slash, as done for the public base URL, so that a path starting with
    // '/' can be appended without doubling it. The sign-in, token and redirect addresses are kept
    // exactly as given.
    for (auto* url : {&config.sheets.api_url, &config.sheets.drive_url})
        while (!url->empty() && url->back() == '/') url->pop_back();
    // public_base_url may still be empty here: with port 0 the real port is unknown until the
    // service is listening.
    return std::nullopt;
}

}  // namespace talvora::app
