// The application context accepts the generated table and refuses tables a
// faulty generator could write.
#include "app_context.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talvora::shell {
namespace {

using assets::AssetEntry;
using assets::AssetTable;

// Checks build_app_context from both sides: the embedded table must give the expected identity,
// window title and icon, and hand-made tables with one entry and one defect must raise
// ContextError. The refused tables run in a loop that looks for a telling piece of text in each
// error message.
TEST(AppContext, BuildsOverTheEmbeddedTable) {
    const AppContext context = build_app_context(assets::embedded_table());
    EXPECT_EQ(context.identity.bundle_id, "com.talvora.pos");
    EXPECT_EQ(context.window.title, "Talvora POS");
    EXPECT_EQ(context.icon.rgba.size(), 4096u);
    // The icon is a logo, not a blank square.
    std::size_t opaque = 0;
    // Starting at 3 and stepping by 4 reads just the alpha byte of each RGBA pixel. The 4096 bytes
    // are 1024 pixels, so more than 512 must be fully opaque.
    for (std::size_t i = 3; i < context.icon.rgba.size(); i += 4) opaque += context.icon.rgba[i] == 0xff;
    EXPECT_GT(opaque, 32u * 32u / 2);
}

TEST(AppContext, RefusesMalformedTables) {
    static const std::uint8_t bytes[] = {1, 2, 3};
    static const std::uint32_t buckets[] = {0};
    struct Case {
        std::string name;
        AssetEntry entry;
        bool with_buckets;
        std::string message;
    };
    const Case cases[] = {
        {"relative key", {"index.html", bytes, 3, 3, ""}, true, "index.html"},
        {"empty key", {"", bytes, 3, 3, ""}, true, "absolute path"},
        {"missing contents", {"/a.css", nullptr, 3, 3, ""}, true, "/a.css"},
        {"no buckets", {"/a.css", bytes, 3, 3, ""}, false, "buckets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bucket pointer and count change together, null with 0 or one bucket with 1, so the other
        // cases can fail only for their entry.
        const AssetTable table{&c.entry, 1, c.with_buckets ? buckets : nullptr, c.with_buckets ? 1u : 0u, 0};
        try {
            build_app_context(table);
            ADD_FAILURE() << "accepted";
        } catch (const ContextError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace talvora::shell
