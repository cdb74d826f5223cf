// The upload endpoint and the file server for stored uploads.
#include "core/http/uploads.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <sodium.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::http {

namespace {

// Sent to the client when classify_upload finds no kind, so it has to change together with the
// types accepted there.
constexpr const char* kAllowedTypes = "Allowed types: PNG, JPEG, GIF, WebP, PDF, CSV, XLSX, XLS, DOCX, DOC, TXT";

// The eight placeholders are bound by position in upload(), in this column order.
constexpr std::string_view kInsertUpload =
    "INSERT INTO uploads (business_id, user_id, storage_key, original_name, content_type, size, is_private, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
// Private uploads (patients' scans, delivery proofs) are served only by their own module.
constexpr std::string_view kSelectUpload =
    "SELECT content_type FROM uploads WHERE storage_key = ? AND is_private = 0";

// substr stops at the end of `bytes`, so input shorter than the signature compares unequal and
// nothing is read past its end.
bool starts_with(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

// Only the part after the last dot counts, in lower case: "scan.v2.PDF" gives "pdf". No dot, or a
// dot at the end, gives an empty string, which matches no type in classify_upload.
std::string extension_of(std::string_view filename) {
    std::size_t dot = filename.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == filename.size()) return {};
    std::string ext(filename.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// UTF-8 text without NUL or other control characters than tab, CR, LF, FF.
bool is_text(std::string_view bytes) {
    std::size_t i = 0;
    // A leading byte order mark is skipped.
    if (starts_with(bytes, "\xEF\xBB\xBF")) i = 3;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
            if (c == 0x7F) return false;
            ++i;
            continue;
        }
        // The high bits of the lead byte give the length of the sequence: for 0xC3, c & 0xE0 is
        // 0xC0, so 2 bytes. A stray continuation byte such as 0xA9 gives 0.
        std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, and lead bytes above 0xF4 lie
        // beyond U+10FFFF. The length test refuses a sequence cut off at the end and keeps the
        // loop below inside the buffer.
        if (len == 0 || c == 0xC0 || c == 0xC1 || c > 0xF4 || i + len > bytes.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// 16 random bytes become 32 hex digits (0x3F gives "3f"), so a PNG gets a key of 36 characters.
// The result has to pass is_storage_key, or serve_upload would refuse the file.
std::string generate_key(const std::string& extension) {
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    static constexpr char hex[] = "0123456789abcdef";
    std::string key;
    for (unsigned char b : raw) {
        key += hex[b >> 4];
        key += hex[b & 15];
    }
    return key + "." + extension;
}

// The bytes go to "<name>.part" in the same directory and are renamed once complete, so the final
// name never shows a half-written file.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path part = path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test because buffered bytes may fail to reach the disk only now; a
        // failed open or write has left the stream in the same failed state.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(part, ec);
            throw std::runtime_error("cannot write upload " + part.string());
        }
    }
    std::filesystem::rename(part, path);
}

// Checks the part, stores the file, then records it, so a row is inserted only for a file already
// on disk. It dereferences request.auth unchecked and so depends on the signed_in access of its
// route.
Response upload(Request& request, app::Services& services) {
    const UploadedFile upload = single_upload(request, services.config.upload_limit);
    const UploadedFile* file = &upload;
    auto kind = classify_upload(file->filename, file->bytes);
    if (!kind) throw BadRequest("file", std::string("File type not allowed. ") + kAllowedTypes);

    const AuthContext& ctx = *request.auth;
    const std::string key = store_upload_file(services.uploads_dir, kind->extension, file->bytes);
    const std::filesystem::path path = services.uploads_dir / key;
    try {
        // A business_id that tests false is bound as NULL. The client's own name is kept only in
        // original_name; the path on disk comes from the generated key. Any value of "private"
        // other than exactly "1" stores a public upload.
        services.db.insert(kInsertUpload,
                           {ctx.business_id ? data::Value(ctx.business_id) : data::Value(nullptr), ctx.user_id, key,
                            to_utf8(file->filename), kind->content_type, static_cast<std::int64_t>(file->bytes.size()),
                            std::int64_t{request.query_param("private") == "1" ? 1 : 0}, data::now_timestamp()});
    } catch (...) {
        // Without its row the file could not be served, so it is removed. The error_code overload
        // keeps a failing removal from replacing the database error being rethrown.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        throw;
    }
    return app::ok({{"url", services.public_base_url + "/uploads/" + key}, {"key", key}}, "File uploaded successfully");
}

// The file `key` of `dir` as a response body of `content_type`.
Response stored_file(const std::filesystem::path& dir, const std::string& key, std::string content_type,
                     const std::string& missing) {
    std::ifstream in(dir / key, std::ios::binary);
    if (!in) throw NotFound(missing);
    Response r;
    r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    r.content_type = std::move(content_type);
    return r;
}

Response serve_upload(Request& request, app::Services& services) {
    const std::string& key = request.params["key"];
    // Must come before the key is joined to the directory: a key with separators could lead out of
    // it, and an absolute path would replace it altogether. A malformed key, an unknown one, a
    // private upload and a vanished file give the same answer, so the caller cannot tell them
    // apart.
    if (!is_storage_key(key)) throw NotFound("File not found");
    auto row = services.db.query_row(kSelectUpload, {key});
    if (!row) throw NotFound("File not found");
    Response r = stored_file(services.uploads_dir, key, row->get<std::string>("content_type"), "File not found");
    // A year of caching (365 * 86400 = 31536000 seconds) fits because each upload gets a fresh key
    // and new content does not reuse an old URL.
    r.headers = {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "public, max-age=31536000, immutable"}};
    return r;
}

}  // namespace

UploadedFile single_upload(const Request& request, std::size_t limit) {
    std::vector<UploadedFile> parts = request.files();
    UploadedFile* file = nullptr;
    for (auto& p : parts) {
        // Parts with other field names are ignored, not refused.
        if (p.field != "file") continue;
        if (file) throw BadRequest("file", "Send one file only");
        file = &p;
    }
    if (!file) throw BadRequest("file", "No file uploaded");
    // A file of exactly `limit` bytes passes. The message rounds down to whole KiB: 1536 bytes
    // reads as 1 KiB.
    if (file->bytes.size() > limit)
        throw PayloadTooLarge("File too large: the limit is " + std::to_string(limit / 1024) + " KiB");
    if (file->bytes.empty()) throw BadRequest("file", "The file is empty");
    if (!is_plain_file_name(file->filename)) throw BadRequest("file", "Invalid file name");
    // `file` points into the local `parts`, so the contents are moved out; returning *file alone
    // would copy them.
    return std::move(*file);
}

Response private_file(const std::filesystem::path& dir, const std::string& key, std::string content_type,
                      const std::string& missing) {
    Response r = stored_file(dir, key, std::move(content_type), missing);
    // This assignment replaces the whole header list, which is why callers have to add theirs
    // afterwards.
    r.headers = {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "private, no-store"}};
    return r;
}

std::string store_upload_file(const std::filesystem::path& dir, const std::string& extension, const std::string& bytes) {
    std::string key = generate_key(extension);
    write_file(dir / key, bytes);
    return key;
}

// The leading bytes choose the branch and the extension must then agree. A recognised signature
// settles the matter: a PDF named "a.txt" gives none and never reaches the text test. The stored
// extension is the canonical one, so "photo.JPEG" is kept as "jpg".
std::optional<FileKind> classify_upload(std::string_view filename, std::string_view bytes) {
    const std::string ext = extension_of(filename);
    auto kind = [&](std::initializer_list<std::string_view> extensions, std::string stored,
                    std::string type) -> std::optional<FileKind> {
        if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) return std::nullopt;
        return FileKind{std::move(stored), std::move(type)};
    };
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n")) return kind({"png"}, "png", "image/png");
    if (starts_with(bytes, "\xFF\xD8\xFF")) return kind({"jpg", "jpeg"}, "jpg", "image/jpeg");
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return kind({"gif"}, "gif", "image/gif");
    // "RIFF" also opens other formats; bytes 4 to 7 hold a length, and the format name follows at
    // offset 8, hence the minimum of 12 bytes.
    if (bytes.size() >= 12 && starts_with(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP")
        return kind({"webp"}, "webp", "image/webp");
    if (starts_with(bytes, "%PDF-")) return kind({"pdf"}, "pdf", "application/pdf");
    if (starts_with(bytes, std::string_view("PK\x03\x04", 4))) {
        // DOCX and XLSX are both ZIP archives with the same first bytes, so the extension alone
        // tells them apart; the contents of the archive are not examined.
        if (ext == "docx")
            return FileKind{"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"};
        return kind({"xlsx"}, "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    }
    // The compound file of older Word and Excel documents.
    if (starts_with(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        if (ext == "doc") return FileKind{"doc", "application/msword"};
        return kind({"xls"}, "xls", "application/vnd.ms-excel");
    }
    // Text has no signature, so it is tried last, and only the extension separates CSV from TXT.
    if (is_text(bytes)) {
        if (ext == "csv") return FileKind{"csv", "text/csv; charset=utf-8"};
        if (ext == "txt") return FileKind{"txt", "text/plain; charset=utf-8"};
    }
    return std::nullopt;
}

// Bytes from 0x80 up are allowed, so names outside ASCII pass. The limit of 255 counts bytes, not
// characters.
bool is_plain_file_name(std::string_view filename) {
    if (filename.empty() || filename.size() > 255 || filename == "." || filename == "..") return false;
    return std::none_of(filename.begin(), filename.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
    });
}

// Without separators and without a leading dot, neither "..", a hidden file nor a path into
// another directory can be named.
bool is_storage_key(std::string_view key) {
    if (key.empty() || key.size() > 128 || key.front() == '.') return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

// serve_upload is open to everyone and does not look at request.auth, so the is_private condition
// in kSelectUpload is what keeps private uploads from being served here.
std::vector<app::Route> upload_routes() {
    return {
        {"POST", "/api/v1/upload", app::Access::signed_in(), upload, true},
        {"GET", "/uploads/:key", app::Access::open(), serve_upload},
    };
}

}  // namespace talvora::http
