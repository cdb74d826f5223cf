// Answers talvora://app/... requests from the embedded asset table: the
// decoded bytes with their MIME type, or an error naming the path when even
// the start page is missing. Requests for any other host of the scheme fail.
#include "asset_scheme.hpp"

#include <exception>
#include <string>
#include <utility>

#include "launch_options.hpp"
#include "talvora/assets/lookup.hpp"

namespace talvora::shell {
namespace {

GQuark asset_error_quark() { return g_quark_from_static_string("talvora-asset-error"); }

enum AssetError { kAssetNotFound = 1, kAssetUnreadable, kForeignHost };

// Finishes the request with an error in this file's own error domain. The GError stays owned here,
// so it is freed after the call.
void fail(WebKitURISchemeRequest* request, AssetError code, const std::string& message) {
    GError* error = g_error_new_literal(asset_error_quark(), code, message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

bool on_origin(const char* uri) {
    std::string_view u = uri != nullptr ? uri : "";
    if (!u.starts_with(kOrigin)) return false;
    u.remove_prefix(kOrigin.size());
    return u.empty() || u.front() == '/' || u.front() == '?' || u.front() == '#';
}

// Callback for each request of the scheme. Each path through it finishes the request exactly once,
// through fail or with the response at the end, and exceptions from the lookup are turned into
// errors here so that they do not unwind into the C library that made the call.
void serve(WebKitURISchemeRequest* request, gpointer table_ptr) {
    const auto& table = *static_cast<const assets::AssetTable*>(table_ptr);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!on_origin(uri)) {
        fail(request, kForeignHost, std::string("no such origin: ") + (uri != nullptr ? uri : ""));
        return;
    }
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    const std::string path = raw_path != nullptr ? raw_path : "";

    assets::Asset asset;
    try {
        asset = assets::lookup(table, path);
    } catch (const assets::AssetNotFound&) {
        fail(request, kAssetNotFound, "asset not found: " + path);
        return;
    } catch (const std::exception& e) {
        fail(request, kAssetUnreadable, "asset " + path + " could not be read: " + e.what());
        return;
    }

    // Taken before the move below, which leaves asset.bytes in an unspecified state.
    const gsize size = asset.bytes.size();
    // The stream may be read after this function has returned, so the bytes move into a heap
    // string. The GBytes only points into that string and deletes it when its last reference goes.
    auto* owned = new std::string(std::move(asset.bytes));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes, and the response later holds one to the
    // stream, so the local references are dropped as soon as they have been handed on.
    g_bytes_unref(bytes);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, asset.mime.c_str());
    // The type as a header too, so that fetch() from the page sees it.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", asset.mime.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const assets::AssetTable& table) {
    const std::string scheme(kScheme);
    // The table travels as the callback's user data, which is a non-const pointer; serve casts it
    // back to const and only reads it. The final null means that no destroy function is given, so
    // the table remains the caller's.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<assets::AssetTable*>(&table),
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace talvora::shell
