// The public app download link of the sidebar: the Android app's address as
// the platform's operators published it in app_downloads. Only an http(s)
// address is handed out; anything else counts as not published.
#include <string>

#include "core/app/envelope.hpp"
#include "core/layout/handlers.hpp"

namespace talvora::layout {

namespace {

constexpr std::string_view kAndroid = "SELECT url, version FROM app_downloads WHERE platform = 'android'";

bool is_web_address(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

}  // namespace

Response android_app(Request&, Services& services) {
    const auto row = services.db.query_row(kAndroid);
    if (!row || !is_web_address(row->get<std::string>("url")))
        return app::ok({{"apkUrl", nullptr}, {"version", nullptr}});
    const auto version = row->get_opt<std::string>("version");
    return app::ok({{"apkUrl", row->get<std::string>("url")}, {"version", version ? Json(*version) : Json(nullptr)}});
}

}  // namespace talvora::layout
