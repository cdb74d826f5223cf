// The public app download link: none until one is published, then its
// address; an address that is not http(s) is never handed out.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Downloads = LayoutApi;

TEST_F(Downloads, AnswersThePublishedWebAddressOnly) {
    auto r = call("GET", "/public/apk", "");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(r.json()["data"]["apkUrl"].is_null());

    db().execute("INSERT INTO app_downloads (platform, url, version, updated_at) VALUES ('android', ?, '2.1.0', ?)",
                 {"javascript:alert(1)", "2026-01-01T00:00:00.000Z"});
    EXPECT_TRUE(call("GET", "/public/apk", "").json()["data"]["apkUrl"].is_null());

    db().execute("UPDATE app_downloads SET url = ? WHERE platform = 'android'", {"https://downloads.example.test/app.apk"});
    r = call("GET", "/public/apk", "");
    EXPECT_EQ(r.json()["data"]["apkUrl"], "https://downloads.example.test/app.apk");
    EXPECT_EQ(r.json()["data"]["version"], "2.1.0");
}

}  // namespace
}  // namespace talvora::test
