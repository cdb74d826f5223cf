// Builds and checks the application context; see app_context.hpp.
#include "app_context.hpp"

#include <string>

namespace talvora::shell {
namespace {

constexpr std::uint8_t kIconRgba[] = {
#include "window_icon.inc"
};
static_assert(sizeof kIconRgba == 32 * 32 * 4, "the default window icon is 32x32 RGBA");

// Throws ContextError at the first broken rule. An empty table passes: the pointer check is
// skipped and the loop does not run.
void check_table(const assets::AssetTable& table) {
    if (table.count > 0 && (table.entries == nullptr || table.displacements == nullptr || table.buckets == 0))
        throw ContextError("asset table has entries but no hash buckets");
    for (std::size_t i = 0; i < table.count; ++i) {
        const assets::AssetEntry& entry = table.entries[i];
        const std::string name(entry.path);
        // The empty test comes first because front() on an empty view is undefined.
        if (entry.path.empty() || entry.path.front() != '/')
            throw ContextError("asset key is not an absolute path: \"" + name + "\"");
        if (entry.size > 0 && entry.data == nullptr)
            throw ContextError("asset has no contents: " + name);
        // Compares addresses, not paths, so a duplicated key is caught too: find can return only
        // one of the two entries.
        if (table.find(entry.path) != &entry)
            throw ContextError("asset table does not find its own entry " + name);
    }
}

}  // namespace

// The result refers to table and the static icon bytes without copying them, so table must outlive
// the context and its copies.
AppContext build_app_context(const assets::AssetTable& table) {
    check_table(table);
    return AppContext{kIdentity, kMainWindow, table, WindowIcon{32, 32, kIconRgba}};
}

}  // namespace talvora::shell
