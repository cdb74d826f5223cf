// The document library. A document's file is an upload of the business that
// becomes private when the document is saved: the public upload address
// stops serving it, and GET /admin/hr-documents/:id/file serves it only to
// signed-in members of the business the document is shared with (every
// member, or one staff member) and to its managers ("manage_documents").
#include <filesystem>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "core/http/uploads.hpp"
#include "people/directory/handlers.hpp"

namespace talvora::people::directory {

namespace {

// Maps library records between SQL rows, JSON and the files in the uploads directory. Every read
// goes through kSelect and document_json, so lists, new records and audit entries have the same
// shape. list_documents and document_file share visible() for their filter, which keeps the list
// and the download in step: a document a caller cannot list also cannot be opened by its id.
// create_document claims an existing upload by its storage key, and delete_document removes the
// record, the upload row and finally the file on disk.
constexpr std::string_view kSelect =
    "SELECT d.id, d.title, d.description, d.category, d.storage_key, d.file_name, d.content_type, d.shared_with_id, "
    "w.name AS shared_with_name, d.uploaded_by_id, u.name AS uploaded_by_name, d.created_at FROM hr_documents d "
    "LEFT JOIN users w ON w.id = d.shared_with_id LEFT JOIN users u ON u.id = d.uploaded_by_id ";

// The row must come from kSelect, which supplies the joined names. The fileUrl is built from the
// document id and not from the storage key, so a download passes through document_file and its
// access check.
Json document_json(const data::Row& row, const Services& services) {
    const std::string id = std::to_string(row.get<std::int64_t>("id"));
    return {{"id", id},
            {"title", row.get<std::string>("title")},
            {"description", app::text_or_null(row, "description")},
            {"category", row.get<std::string>("category")},
            {"fileUrl", services.public_base_url + "/api/v1/admin/hr-documents/" + id + "/file"},
            {"fileName", row.get<std::string>("file_name")},
            {"sharedWith", app::person_or_null(row, "shared_with_id", "shared_with_name")},
            {"uploadedBy", app::person_or_null(row, "uploaded_by_id", "uploaded_by_name")},
            {"createdAt", row.get<std::string>("created_at")}};
}

// The documents `ctx` may read: all for managers, else those shared with
// every member or with the caller.
std::string visible(const AuthContext& ctx, std::vector<data::Value>& params) {
    // Values are pushed in the order of the question marks in the returned text. A caller that
    // adds its own condition must append its value after this call, as document_file does with the
    // id.
    params.push_back(ctx.business_id);
    if (owner_or_any(ctx, {"manage_documents"})) return "WHERE d.business_id = ?";
    params.push_back(ctx.user_id);
    return "WHERE d.business_id = ? AND (d.shared_with_id IS NULL OR d.shared_with_id = ?)";
}

// The storage key of an upload address ("<base>/uploads/<key>") or a bare key.
std::string storage_key_of(const std::string& url) {
    const auto at = url.rfind("/uploads/");
    std::string key = at == std::string::npos ? url : url.substr(at + 9);
    // The key is later joined to the uploads directory, so it must stay a single plain name. No
    // slash is in the allowed set and a leading dot is refused, which rules out "..", hidden names
    // and paths into other directories. An address ending in "/uploads/" leaves an empty key and
    // fails too.
    const bool plain = !key.empty() && key.size() <= 128 && key.front() != '.' &&
                       key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
                           std::string::npos;
    if (!plain) throw BadRequest("fileUrl", "fileUrl must be the address of an uploaded file");
    return key;
}

// A file name safe inside a quoted header value.
std::string header_file_name(const std::string& name) {
    std::string out;
    // Control characters, quotes, backslashes and every byte from 0x7F up become "_", so the name
    // cannot end the quoted value or start a new header line. The unsigned type matters, as a
    // signed char would make UTF-8 bytes negative. A two-byte letter turns into two underscores:
    // "é.pdf" becomes "__.pdf".
    for (unsigned char c : name) out += (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') ? '_' : static_cast<char>(c);
    return out.empty() ? "document" : out;
}

}  // namespace

Response list_documents(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    std::vector<data::Value> params;
    const std::string where = visible(ctx, params);
    Json out = Json::array();
    // The id breaks ties between documents created at the same timestamp, which keeps the order
    // stable. Rows beyond the newest 1000 are not returned.
    for (const auto& row : services.db.query(std::string(kSelect) + where + " ORDER BY d.created_at DESC, d.id DESC LIMIT 1000", params))
        out.push_back(document_json(row, services));
    return app::ok(out);
}

Response create_document(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_documents"});
    const Json& body = app::object_body(request);
    const std::string title = app::require_text(body, "title", {1, 200});
    // clearable_text gives a nested optional, and value_or(std::nullopt) flattens it to one level.
    // The category below goes one step further and falls back to "Policy" when no text is left.
    const auto description = app::clearable_text(body, "description", 2000).value_or(std::nullopt);
    const std::string category = app::clearable_text(body, "category", 100).value_or(std::nullopt).value_or("Policy");
    const std::string key = storage_key_of(app::require_text(body, "fileUrl", {1, 2000}));
    const auto shared_with = app::optional_id(body, "sharedWithId");
    const Json record = services.db.transaction([&](data::Session& s) {
        // The recipient must belong to the caller's business. Without the check a document could
        // be shared with a user id of another one.
        if (shared_with && !s.query_row("SELECT id FROM users WHERE id = ? AND business_id = ?", {*shared_with, ctx.business_id}))
            throw BadRequest("sharedWithId", "Employee not found");
        const auto upload = s.query_row(
            "SELECT original_name, content_type FROM uploads WHERE storage_key = ? AND business_id = ? AND is_private = 0",
            {key, ctx.business_id});
        if (!upload) throw BadRequest("fileUrl", "Uploaded file not found");
        // The condition on is_private makes this update the claim on the file. If the flag changed
        // after the lookup above, no row matches, and the exception leaves the transaction before
        // a second document is inserted for the same key.
        if (s.execute("UPDATE uploads SET is_private = 1 WHERE storage_key = ? AND business_id = ? AND is_private = 0",
                      {key, ctx.business_id}) == 0)
            throw Conflict("This file is already in the library");
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO hr_documents (business_id, title, description, category, storage_key, file_name, content_type, "
            "shared_with_id, uploaded_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {ctx.business_id, title, app::value_of(description), category, key,
             upload->get_opt<std::string>("original_name").value_or(key), upload->get<std::string>("content_type"),
             shared_with ? data::Value(*shared_with) : data::Value(nullptr), ctx.user_id, now, now});
        // Read back through kSelect so that the answer and the audit entry carry the joined names,
        // which the insert does not have.
        const Json after = document_json(*s.query_row(std::string(kSelect) + "WHERE d.id = ?", {id}), services);
        data::record_audit(s, &ctx, "create", "hr_document", id, Json::object(), after, "Document uploaded");
        return after;
    });
    return app::ok(record, "Document uploaded", 201);
}

Response delete_document(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_documents"});
    const std::int64_t id = request.id_param();
    // The transaction hands the storage key out, because the file is removed only after the
    // database work has succeeded. Removing it inside would lose the file if a later statement
    // failed and the rows stayed.
    const std::string key = services.db.transaction([&](data::Session& s) {
        const auto row = s.query_row(std::string(kSelect) + "WHERE d.id = ? AND d.business_id = ?", {id, ctx.business_id});
        if (!row) throw NotFound("Document not found");
        s.execute("DELETE FROM hr_documents WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        const std::string stored = row->get<std::string>("storage_key");
        s.execute("DELETE FROM uploads WHERE storage_key = ? AND business_id = ?", {stored, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "hr_document", id, document_json(*row, services), Json::object(),
                           "Document deleted");
        return stored;
    });
    // With an error code, remove reports failure without throwing. The record is already gone
    // here, so a missing or locked file does not turn the request into an error.
    std::error_code ec;
    std::filesystem::remove(services.uploads_dir / key, ec);
    return app::ok({{"id", app::id_json(id)}}, "Document deleted");
}

Response document_file(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    std::vector<data::Value> params;
    // The text of visible() ends in a closed condition, with its OR in brackets, so the AND
    // applies to all of it. A document the caller may not read gives the same NotFound as an id
    // that does not exist.
    std::string where = visible(ctx, params) + " AND d.id = ?";
    params.emplace_back(id);
    const auto row = services.db.query_row(std::string(kSelect) + where, params);
    if (!row) throw NotFound("Document not found");
    Response r = http::private_file(services.uploads_dir, row->get<std::string>("storage_key"),
                                    row->get<std::string>("content_type"), "Document file not found");
    r.headers.emplace_back("Content-Disposition",
                           "inline; filename=\"" + header_file_name(row->get<std::string>("file_name")) + "\"");
    return r;
}

}  // namespace talvora::people::directory
