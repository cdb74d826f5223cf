// The registry of HRMS dashboard figure sources (see dashboards.hpp).
#include <mutex>

#include "core/dashboards/dashboards.hpp"

namespace talvora::dashboards {

namespace {

// Held only while the list is changed or copied.
std::mutex hrms_mutex;

std::vector<HrmsSource>& hrms_sources() {
    static std::vector<HrmsSource> list;
    return list;
}

}  // namespace

void add_hrms_source(HrmsSource source) {
    std::lock_guard lock(hrms_mutex);
    hrms_sources().push_back(std::move(source));
}

// Sources run on a copy, outside the lock, so a slow one does not block registration. They share
// one result and must add to it, not overwrite what others added.
HrmsFigures hrms_figures(data::Session& s, const AuthContext& ctx, const std::string& today, const std::string& from) {
    std::vector<HrmsSource> copy;
    {
        std::lock_guard lock(hrms_mutex);
        copy = hrms_sources();
    }
    HrmsFigures figures;
    for (const auto& source : copy) source(s, ctx, today, from, figures);
    return figures;
}

}  // namespace talvora::dashboards
