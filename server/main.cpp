// talvora-server: reads the settings, opens and migrates the database,
// collects the routes of every domain and serves them (and the interface in
// web mode) until SIGTERM or SIGINT.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sodium.h>
#include <spdlog/spdlog.h>

#include "core/app/config.hpp"
#include "core/app/logging.hpp"
#include "core/app/route.hpp"
#include "core/app/scheduler.hpp"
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
#include "catalog/ecommerce/ecommerce.hpp"
#include "catalog/imports/imports.hpp"
#include "catalog/products/products.hpp"
#include "catalog/reference/reference.hpp"
#include "catalog/repairs/repairs.hpp"
#include "core/dashboards/dashboards.hpp"
#include "industries/restaurant/restaurant.hpp"
#include "finance/expenses/expenses.hpp"
#include "finance/reports/reports.hpp"
#include "finance/projects/projects.hpp"
#include "finance/dashboard/dashboard.hpp"
#include "core/layout/layout.hpp"
#include "industries/gaming-tickets/gaming_tickets.hpp"
#include "industries/real-estate/real_estate.hpp"
#include "industries/timed-play/timed_play.hpp"
#include "industries/pharmacy/pharmacy.hpp"
#include "industries/wholesale/wholesale.hpp"
#include "industries/medical/medical.hpp"
#include "people/directory/directory.hpp"
#include "people/hr-records/hr_records.hpp"
#include "people/attendance/attendance.hpp"
#include "people/leave/leave.hpp"
#include "people/payroll/payroll.hpp"
#include "people/staff/staff.hpp"
#include "people/team-chat/team_chat.hpp"
#include "platform/support/support.hpp"
#include "platform/activity/activity.hpp"
#include "platform/guides/guides.hpp"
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
    // Takes each table by value and moves its entries, so the routes are not copied on the way
    // into the one list.
    auto add = [&routes](std::vector<Route> more) {
        for (auto& r : more) routes.push_back(std::move(r));
    };
    // A module missing from this sequence loses its endpoints and also whatever its routes()
    // registers on the side. Moving a call changes which route is tried first when two could
    // match.
    add(talvora::http::core_routes());
    add(talvora::session::routes());
    add(talvora::branch::routes());
    add(talvora::notifications::routes());
    add(talvora::layout::routes());
    add(talvora::dashboards::routes());
    add(talvora::platform::activity::routes());
    add(talvora::platform::guides::routes());
    add(talvora::people::staff::routes());
    add(talvora::people::hr_records::routes());
    add(talvora::people::directory::routes());
    add(talvora::people::attendance::routes());
    add(talvora::people::leave::routes());
    add(talvora::people::payroll::routes());
    add(talvora::people::team_chat::routes());
    add(talvora::platform::support::routes());
    add(talvora::catalog::reference::routes());
    add(talvora::catalog::products::routes());
    add(talvora::catalog::imports::routes());
    add(talvora::catalog::ecommerce::routes());
    add(talvora::sales::settings::routes());
    add(talvora::sales::customers::routes());
    add(talvora::sales::documents::routes());
    add(talvora::sales::orders::routes());
    add(talvora::catalog::repairs::routes());
    add(talvora::catalog::bills::routes());
    add(talvora::industries::restaurant::routes());
    add(talvora::industries::timed_play::routes());
    add(talvora::industries::gaming_tickets::routes());
    add(talvora::industries::pharmacy::routes());
    add(talvora::industries::wholesale::routes());
    add(talvora::industries::real_estate::routes());
    add(talvora::finance::expenses::routes());
    add(talvora::finance::reports::routes());
    add(talvora::finance::projects::routes());
    add(talvora::finance::dashboard::routes());
    add(talvora::industries::medical::routes());
    return routes;
}

// Refreshes the planner's statistics now and then every few hours, on its
// own thread, until the service stops.
class Optimizer {
public:
    explicit Optimizer(talvora::data::Database& db) : db_(db) {
        // The first refresh runs on the caller's thread, so construction returns only after it has
        // finished or its failure was logged.
        run_once();
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            // wait_for returns the predicate's value: false after six quiet hours, which runs the
            // body, and true once stopping_ is set, which ends the loop. Spurious wake-ups are
            // absorbed by the predicate.
            while (!wake_.wait_for(lock, std::chrono::hours(6), [this] { return stopping_; })) {
                // The lock is dropped during the refresh so the destructor can set stopping_
                // meanwhile. After relocking, the predicate is tested before any sleep, so a stop
                // requested during the work is noticed at once.
                lock.unlock();
                run_once();
                lock.lock();
            }
        });
    }
    ~Optimizer() {
        {
            // Setting the flag under the mutex keeps the change from falling between the thread's
            // test and its sleep, where the notification would be lost and join could wait for
            // hours.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        // Destroying a thread that is still joinable terminates the process. The join also waits
        // for a refresh in progress, so the database is not used after this returns.
        thread_.join();
    }

private:
    void run_once() {
        // An exception leaving the worker thread would terminate the process, and one leaving the
        // constructor would stop the start. Stale statistics justify neither, so a failure is only
        // logged and the next round tries again.
        try {
            talvora::data::optimize(db_);
        } catch (const std::exception& e) {
            spdlog::warn("refreshing the planner statistics failed: {}", e.what());
        }
    }

    // Held by reference, so the database must outlive this object; main declares it earlier for
    // that reason.
    talvora::data::Database& db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    bool stopping_ = false;
    std::thread thread_;
};

std::string host_for_url(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace talvora;

    app::Config config;
    // The test is for the presence of a code, not its value, so a code of 0 ends the program too.
    if (auto code = app::parse_config(argc, argv, config)) return *code;
    app::init_logging(config.log_level);

    try {
        // libsodium must be initialised before its other functions are used. It returns 1 when
        // that was already done, so only a negative result is a failure.
        if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
        const fs::path uploads_dir = fs::path(config.data_dir) / "uploads";
        // create_directories accepts directories that already exist, so a restart passes through
        // here unchanged.
        fs::create_directories(config.data_dir);
        fs::create_directories(uploads_dir);
        fs::create_directories(config.mail.outbox_dir);

        data::Limits limits;
        limits.statement = std::chrono::milliseconds(config.statement_timeout_ms);
        limits.wait = std::chrono::milliseconds(config.database_wait_ms);
        limits.connect = std::chrono::seconds(config.connect_timeout_s);
        auto db = data::Database::open(config.database, config.threads + 1, limits, config.quick_threads);
        // Migration comes before the optimizer, whose constructor works on the database
        // immediately.
        data::migrate(*db);
        Optimizer optimizer(*db);
        data::Outbox mail(config.mail);

        app::Services services{*db, mail, config, uploads_dir, config.public_base_url};
        // This one-off command ends the process before any route is collected or any socket
        // opened.
        if (config.create_operator) return session::create_operator_command(services);
        // Collecting the routes also registers each domain's report sources and demo seeders.
        std::vector<Route> routes = all_routes();
        // This seeder is registered by hand. It has to happen before the seed command below, which
        // likewise relies on the seeders registered by all_routes.
        demo::add_business_seed("restaurant", industries::restaurant::seed_demo);
        if (config.seed_demo) return demo::seed_demo_command(services);
        http::WebAssets web(assets::embedded_table());
        // The table is moved into the router and must not be read from here on. The router gets a
        // pointer to web, which is therefore declared first and destroyed later.
        http::Router router(services, std::move(routes), &web);
        // Declared before the server, so it outlives every socket the server hands it.
        realtime::Realtime realtime(services);
        // Both setters take the address of a local object, so they are reset to null after run
        // returns and before realtime is destroyed.
        notifications::set_push_hub(&realtime);
        realtime::set_change_sink(&realtime);
        // Rent invoices, reminders and the like, on the service's own thread.
        app::Scheduler scheduler(services, config.scheduled_jobs);

        http::ServerOptions options;
        options.address = config.address;
        options.port = config.port;
        options.threads = config.threads;
        options.quick_threads = config.quick_threads;
        http::Server server(options, router);
        // The websocket path is added before run, which blocks until the service is stopped.
        server.add_websocket(std::string(realtime::kRealtimePath), realtime);

        // The port is asked of the server rather than taken from the settings, so the logged
        // address shows the one it reports.
        const std::string base = "http://" + host_for_url(config.address) + ":" + std::to_string(server.port());
        // A configured public address wins. The fallback can only be set here because it needs the
        // server's port.
        if (services.public_base_url.empty()) services.public_base_url = base;
        spdlog::info("database {}, {} threads, data in {}",
                     db->dialect() == data::Dialect::sqlite ? "SQLite" : "PostgreSQL", config.threads, config.data_dir);
        // endl flushes, so a process reading this output through a pipe sees the line at once.
        std::cout << "talvora-server listening on " << base << std::endl;

        server.run();
        // Cleared while the scheduler still exists, since locals are destroyed only on return, in
        // reverse order: server, scheduler, then realtime. Nothing is left holding a pointer to a
        // destroyed hub.
        notifications::set_push_hub(nullptr);
        realtime::set_change_sink(nullptr);
        spdlog::info("stopped");
        return 0;
    } catch (const std::exception& e) {
        spdlog::critical("cannot start: {}", e.what());
        return 1;
    }
}
