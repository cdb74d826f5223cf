// The in-process scheduler; see scheduler.hpp.
#include "core/app/scheduler.hpp"

#include <algorithm>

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
    if (enabled && !jobs().empty()) thread_ = std::thread([this] { loop(); });
}

Scheduler::~Scheduler() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Scheduler::loop() {
    using clock = std::chrono::system_clock;
    std::vector<clock::time_point> next(jobs().size(), clock::now());
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = clock::now();
        for (std::size_t i = 0; i < jobs().size() && !stopping_; ++i) {
            if (next[i] > now) continue;
            const Job& job = jobs()[i];
            lock.unlock();
            try {
                job.run(services_);
            } catch (const std::exception& e) {
                spdlog::warn("scheduled job {} failed: {}", job.name, e.what());
            }
            lock.lock();
            next[i] = job.daily_hour >= 0 ? next_daily(clock::now(), job.daily_hour) : clock::now() + job.every;
        }
        const auto soonest = *std::min_element(next.begin(), next.end());
        wake_.wait_until(lock, soonest, [this] { return stopping_; });
    }
}

}  // namespace talvora::app
