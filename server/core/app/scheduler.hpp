// The service's scheduled work: jobs that domains register at start-up (from
// their routes()), each on a thread of its own, so a job waiting on another
// service (a store, a spreadsheet) never holds back the others. Each job runs once
// soon after start (catching up on a stop), then at its next time: daily jobs
// at their hour (UTC), interval jobs every `every`. A job must be idempotent
// (a unique key per unit of work), since several instances may run it at
// once; a throw is logged and the job runs again at its next time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app/services.hpp"

namespace talvora::app {

struct Job {
    std::string name;
    std::function<void(Services&)> run;
    int daily_hour = -1;                    // 0..23: once a day at this hour (UTC)
    std::chrono::seconds every{3600};       // when not daily
};

void add_job(Job job);

// Runs the registered jobs until destroyed; `enabled` false runs none.
class Scheduler {
public:
    Scheduler(Services& services, bool enabled = true);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

private:
    void loop(const Job& job);

    Services& services_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The next moment after `from` at `hour`:00 UTC.
std::chrono::system_clock::time_point next_daily(std::chrono::system_clock::time_point from, int hour);

}  // namespace talvora::app
