// talvora-server: reads the settings, opens and migrates the database,
// collects the routes of every domain and serves them (and the interface in
// web mode) until SIGTERM or SIGINT.
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include <sodium.h>
#include <spdlog/spdlog.h>

#include "core/app/config.hpp"
#include "core/app/logging.hpp"
#include "core/app/route.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"
#include "core/data/mail.hpp"
#include "core/data/migrate.hpp"
#include "core/http/core_routes.hpp"
#include "core/http/router.hpp"
#include "core/http/server.hpp"
#include "core/http/web.hpp"
#include "core/branch/branch.hpp"
#include "core/demo/demo.hpp"
#include "core/notifications/notifications.hpp"
#include "core/notifications/push_hub.hpp"
#include "core/realtime/realtime.hpp"
#include "core/session/session.hpp"
#include "catalog/bills/bills.hpp"
#include "catalog/imports/imports.hpp"
#include "catalog/products/products.hpp"
#include "catalog/reference/reference.hpp"
#include "catalog/repairs/repairs.hpp"
#include "core/dashboards/dashboards.hpp"
#include "core/layout/layout.hpp"
#include "people/staff/staff.hpp"
#include "platform/activity/activity.hpp"
#include "sales/customers/customers.hpp"
#include "sales/documents/documents.hpp"
#include "sales/orders/orders.hpp"
#include "sales/settings/settings.hpp"
#include "talvora/assets/table.hpp"

namespace {

using talvora::app::Route;

// Every domain's route table, in the order the router tries them.
std::vector<Route> all_routes() {
    std::vector<Route> routes;
    // The table is taken by value, so its routes can be moved into the list. Appending keeps the
    // order within each table as well as between tables.
    auto add = [&routes](std::vector<Route> more) {
        for (auto& r : more) routes.push_back(std::move(r));
    };
    add(talvora::http::core_routes());
    add(talvora::session::routes());
    add(talvora::branch::routes());
    add(talvora::notifications::routes());
    add(talvora::layout::routes());
    add(talvora::dashboards::routes());
    add(talvora::platform::activity::routes());
    add(talvora::people::staff::routes());
    add(talvora::catalog::reference::routes());
    add(talvora::catalog::products::routes());
    add(talvora::catalog::imports::routes());
    add(talvora::sales::settings::routes());
    add(talvora::sales::customers::routes());
    add(talvora::sales::documents::routes());
    add(talvora::sales::orders::routes());
    add(talvora::catalog::repairs::routes());
    add(talvora::catalog::bills::routes());
    return routes;
}

std::string host_for_url(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace talvora;

    app::Config config;
    // When parse_config returns a code, the process ends with it before logging, directories or
    // the database are touched.
    if (auto code = app::parse_config(argc, argv, config)) return *code;
    app::init_logging(config.log_level);

    try {
        // Must come before any hashing or random bytes. sodium_init returns 1 when it has already
        // run, so only a negative result is a failure.
        if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
        const fs::path uploads_dir = fs::path(config.data_dir) / "uploads";
        // Directories that already exist are left alone. A failure throws and ends in the handler
        // below.
        fs::create_directories(config.data_dir);
        fs::create_directories(uploads_dir);
        fs::create_directories(config.mail.outbox_dir);

        auto db = data::Database::open(config.database, config.threads + 1);
        // Runs before the commands and routes get the services, so they meet the current schema.
        data::migrate(*db);
        data::Outbox mail(config.mail);

        app::Services services{*db, mail, config, uploads_dir, config.public_base_url};
        // Both commands do their work on the migrated database and return its exit code without
        // opening a port.
        if (config.create_operator) return session::create_operator_command(services);
        if (config.seed_demo) return demo::seed_demo_command(services);
        // The router is handed a pointer to `web`, so `web` must be declared first and outlive it.
        http::WebAssets web(assets::embedded_table());
        http::Router router(services, all_routes(), &web);
        // Declared before the server, so it outlives every socket the server hands it.
        realtime::Realtime realtime(services);
        // Set before the server runs, so handlers find a hub from the first request on. It is a
        // plain pointer to a local, which is why it is cleared again after run() returns.
        notifications::set_push_hub(&realtime);

        http::ServerOptions options;
        options.address = config.address;
        options.port = config.port;
        options.threads = config.threads;
        http::Server server(options, router);
        server.add_websocket(std::string(realtime::kRealtimePath), realtime);

        // The port is asked of the server instead of the settings, so the address shows the one
        // the server reports.
        const std::string base = "http://" + host_for_url(config.address) + ":" + std::to_string(server.port());
        // A configured address wins. The fallback can only be filled in here, because it needs the
        // port of the constructed server.
        if (services.public_base_url.empty()) services.public_base_url = base;
        spdlog::info("database {}, {} threads, data in {}",
                     db->dialect() == data::Dialect::sqlite ? "SQLite" : "PostgreSQL", config.threads, config.data_dir);
        // std::endl flushes, so a process reading this output sees the line before run() blocks.
        std::cout << "talvora-server listening on " << base << std::endl;

        server.run();
        notifications::set_push_hub(nullptr);
        spdlog::info("stopped");
        return 0;
    } catch (const std::exception& e) {
        // Covers the whole try block, including the two commands, and turns any std::exception
        // into exit status 1.
        spdlog::critical("cannot start: {}", e.what());
        return 1;
    }
}
