// The service's settings: command-line flags and TALVORA_* environment
// variables (a flag wins over its variable), with the defaults below.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/data/mail.hpp"

namespace talvora::app {

struct Config {
    std::string address = "127.0.0.1";
    int port = 8787;
    std::string data_dir = "./data";
    std::string database;  // default: <data_dir>/talvora.db
    std::vector<std::string> cors_origins = {"talvora://app"};
    std::size_t threads = 0;  // default: hardware concurrency, at least 2
    std::size_t quick_threads = 2;  // the quick lane's workers and database connections
    std::size_t body_limit = 1024 * 1024;
    std::size_t upload_limit = 10 * 1024 * 1024;
    long statement_timeout_ms = 15000;
    long database_wait_ms = 5000;
    long connect_timeout_s = 5;
    long device_timeout_ms = 4000;  // one wait for a time clock's answer
    data::MailConfig mail;  // outbox_dir default: <data_dir>/outbox
    std::string public_base_url;  // default: http://<address>:<bound port>
    std::string log_level = "info";
    // Sign-ups one remote address may try in a quarter of an hour.
    std::size_t signups_per_address = 20;
    // Plain-text files that replace the built-in terms and privacy texts.
    std::string terms_file;
    std::string privacy_file;
    // The Google Sheets connector: an OAuth client of the operator's Google
    // project; without the id and secret sheets cannot be linked. The
    // addresses are settable so that tests point the connector at a stand-in.
    struct Sheets {
        std::string client_id;
        std::string client_secret;
        std::string auth_url = "https://accounts.google.com/o/oauth2/v2/auth";
        std::string token_url = "https://oauth2.googleapis.com/token";
        std::string api_url = "https://sheets.googleapis.com";
        std::string drive_url = "https://www.googleapis.com";
        std::string redirect_url;  // default: <public base>/api/v1/google-sheets/callback
        long sync_minutes = 15;    // scheduled sync of every linked sheet
    } sheets;
    // Scheduled work (rent generation, reminders) on the service's own thread.
    bool scheduled_jobs = true;

    // Run instead of serving: the first platform operator, from TALVORA_OPERATOR_*;
    // the demo businesses on an empty database.
    bool create_operator = false;
    bool seed_demo = false;
};

// Reads the settings from argv and the environment and fills the derived
// defaults. Returns the exit code to stop with (0 after --help, 2 on a bad
// flag, after printing the message) or none to go on.
std::optional<int> parse_config(int argc, char** argv, Config& config);

}  // namespace talvora::app
