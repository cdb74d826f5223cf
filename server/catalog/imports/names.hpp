// Ties the names in imported rows to the catalogue's reference data, once per
// distinct name: category paths ("Electronics > Phones", missing levels are
// created), suppliers and manufacturers (created when absent). Everything is
// written on the caller's session, inside its transaction.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/api/api.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::imports {

struct CategoryRef {
    std::int64_t id = 0;
    std::string name;  // the leaf's stored name
};

class NameResolver {
public:
    NameResolver(data::Session& session, const AuthContext& ctx) : session_(session), ctx_(ctx) {}

    // None when the path cannot be a category (a level too long, no level).
    std::optional<CategoryRef> category(const std::string& path);
    // None when the name cannot be one (too long).
    std::optional<std::int64_t> supplier(const std::string& name);
    std::optional<std::int64_t> manufacturer(const std::string& name);

private:
    data::Session& session_;
    const AuthContext& ctx_;
    std::map<std::string, std::optional<CategoryRef>> categories_;
    std::map<std::string, std::optional<std::int64_t>> suppliers_, manufacturers_;
};

}  // namespace talvora::catalog::imports
