// The route table of the branch locations and the multi-branch view.
#include "core/branch/branch.hpp"
#include "core/branch/handlers.hpp"

namespace talvora::branch {

std::vector<app::Route> routes() {
    using app::Access;
    // The owner or a holder of "manage_businesses"; checked by the handlers,
    // since an owner passes whatever codes they hold.
    const Access managers = Access::signed_in();
    return {
        {"GET", "/api/v1/admin/branches", managers, list_branches},
        {"POST", "/api/v1/admin/branches", managers, create_branch},
        {"GET", "/api/v1/admin/branches/consolidated", Access::any_of({"access_multi_branch_view"}), consolidated},
        {"GET", "/api/v1/admin/branches/:id", managers, get_branch},
        {"PATCH", "/api/v1/admin/branches/:id", managers, update_branch},
        {"DELETE", "/api/v1/admin/branches/:id", managers, delete_branch},
    };
}

}  // namespace talvora::branch
