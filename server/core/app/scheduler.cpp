// The in-process scheduler; see scheduler.hpp.
#include "core/app/scheduler.hpp"

#include <spdlog/spdlog.h>

namespace talvora::app {

namespace {

std::vector<Job>& jobs() {
    static std::vector<Job> all;
    return all;
}

}  // namespace

void add_job(Job job) { jobs().push_back(std::move(job)); }

std::chrono::system_clock::time_point next_daily(std::chrono::system_clock::time_point from, int hour) {
    using namespace std::chrono;
    const auto day = floor<days>(from);
    auto at = day + hours(hour);
    if (at <= from) at += days(1);
    return at;
}

Scheduler::Scheduler(Services& services, bool enabled) : services_(services) {
    if (!enabled) return;
    for (const Job& job : jobs()) threads_.emplace_back([this, job] { loop(job); });
}

Scheduler::~Scheduler() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

void Scheduler::loop(const Job& job) {
    using clock = std::chrono::system_clock;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        try {
            job.run(services_);
        } catch (const std::exception& e) {
            spdlog::warn("scheduled job {} failed: {}", job.name, e.what());
        }
        lock.lock();
        const auto next = job.daily_hour >= 0 ? next_daily(clock::now(), job.daily_hour) : clock::now() + job.every;
        wake_.wait_until(lock, next, [this] { return stopping_; });
    }
}

}  // namespace talvora::app
