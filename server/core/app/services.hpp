// What every handler gets beside its request: the database, the mail outbox,
// the settings and the folders the service keeps its files in.
#pragma once

#include <filesystem>
#include <string>

#include "core/app/config.hpp"
#include "core/data/database.hpp"
#include "core/data/mail.hpp"

namespace talvora::app {

struct Services {
    data::Database& db;
    data::Outbox& mail;
    const Config& config;
    std::filesystem::path uploads_dir;  // <data_dir>/uploads
    std::string public_base_url;        // no trailing "/"
};

}  // namespace talvora::app
