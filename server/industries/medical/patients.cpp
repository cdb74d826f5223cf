// Patients of the caller's business: a searched list (name, phone or
// e-mail), one record, create, change and delete, and their scanned files.
// A file is an upload of the same business linked to the patient; once
// linked it is no longer served at its public address, only through
// GET /admin/medical/files/<key> to signed-in users of that business.
#include <algorithm>
#include <map>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/query.hpp"
#include "core/data/timestamp.hpp"
#include "core/http/uploads.hpp"
#include "industries/medical/handlers.hpp"

namespace talvora::industries::medical {

namespace {

// Keeps patient records and the links from a patient to uploaded files. A write runs in one
// transaction: the body is checked and turned into columns, the row is written, the file links are
// replaced, an audit entry is added, and the row is read back for the answer. Reads turn rows into
// JSON first and then attach the files in batches, so a single record and a long list share one
// path. Every query on patients or their files carries the caller's business id, which is what
// keeps businesses apart.
constexpr const char* kNotFound = "Patient not found";
// Ends inside its WHERE clause, so callers append further conditions with AND and must bind the
// business id first.
constexpr std::string_view kSelect =
    "SELECT id, name, date_of_birth, gender, blood_type, phone, email, medical_history, allergies, created_at, "
    "updated_at FROM medical_patients WHERE business_id = ?";
// Prefix of the file addresses given to clients. key_of accepts such an address back, so a client
// can return the list it received unchanged.
constexpr std::string_view kFilesPath = "/admin/medical/files/";
constexpr std::size_t kMaxFiles = 50;

// An id that belongs to another business gives no row, exactly as an unknown id does.
std::optional<data::Row> find(data::Session& s, std::int64_t business, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND id = ?", {business, id});
}

// The storage key named by a file entry: a bare key, or an address ending in
// "/uploads/<key>" or "/admin/medical/files/<key>".
std::string key_of(const std::string& entry) {
    // "/uploads/abc" gives "abc", and an entry without a slash is taken whole. Nothing is
    // validated here; read_files checks the result.
    const auto slash = entry.rfind('/');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// A checked file: its storage key and the original name copied from the upload, which may be
// empty.
struct FileRef {
    std::string key, name;
};

// The files of a body field (an array of texts): each must be an upload of
// the caller's business. None when the field is absent.
std::optional<std::vector<FileRef>> read_files(data::Session& s, const Json& body, const char* field,
                                               std::int64_t business) {
    auto it = body.find(field);
    // An explicit null counts as absent, so it leaves the stored files alone; an empty list is
    // what removes them.
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_array()) throw BadRequest(field, std::string(field) + " must be a list");
    if (it->size() > kMaxFiles) throw BadRequest(field, "At most 50 files");
    std::vector<FileRef> out;
    for (const auto& v : *it) {
        if (!v.is_string()) throw BadRequest(field, std::string(field) + " must be a list of texts");
        const std::string key = key_of(v.get<std::string>());
        // A malformed key and a key of another business get the same message, so the answer
        // doesn't reveal that someone else's file exists.
        if (!http::is_storage_key(key)) throw BadRequest(field, "File not found");
        const auto row = s.query_row("SELECT original_name FROM uploads WHERE storage_key = ? AND business_id = ?",
                                     {key, business});
        if (!row) throw BadRequest(field, "File not found");
        out.push_back({key, row->get_opt<std::string>("original_name").value_or("")});
    }
    // For an empty array this is a present but empty vector, which store_files turns into "delete
    // all of this kind".
    return out;
}

// Replaces the whole set of one kind and leaves the other kind alone. Old links go before new ones
// are inserted, so call it inside a transaction; otherwise a failure halfway would lose the
// earlier list.
void store_files(data::Session& s, std::int64_t business, std::int64_t patient, const char* kind,
                 const std::vector<FileRef>& files) {
    s.execute("DELETE FROM medical_patient_files WHERE patient_id = ? AND business_id = ? AND kind = ?",
              {patient, business, std::string(kind)});
    // Numbered from 0 in the order sent; attach_files sorts by it, so clients get their own order
    // back.
    std::int64_t position = 0;
    for (const auto& f : files) {
        s.execute("INSERT INTO medical_patient_files (business_id, patient_id, kind, storage_key, name, position, "
                  "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {business, patient, std::string(kind), f.key, f.name, position++, data::now_timestamp()});
        // Done in the same transaction as the link, so the link and the private mark are committed
        // together.
        s.execute("UPDATE uploads SET is_private = 1 WHERE storage_key = ? AND business_id = ?", {f.key, business});
    }
}

// The outcome of read_body. A column missing from the map, or an empty optional, means the request
// didn't mention it and the stored value stays.
struct Body {
    Columns columns;
    std::optional<std::vector<FileRef>> documents, images;
};

// Named constants on purpose of lifetime: an initializer_list only points at its array, and here
// that array lives as long as the program, so passing the list by value is fine.
const std::initializer_list<std::string_view> kGenders = {"Male", "Female", "Other"};
const std::initializer_list<std::string_view> kBloodTypes = {"A+", "A-", "B+", "B-", "O+", "O-", "AB+", "AB-"};

// Null and "" both become a database null, which lets a client clear an earlier choice; other
// values must be in the list.
data::Value choice_value(const Json& body, const char* field, std::initializer_list<std::string_view> choices) {
    auto it = body.find(field);
    if (it == body.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty())) return nullptr;
    return app::require_choice(body, field, choices);
}

// Only the name is forced on creation; the other fields are handled when their key is present. A
// change with just {"phone": ...} therefore yields one column and no file lists. It needs the
// session because read_files looks up the uploads.
Body read_body(data::Session& s, const Json& body, std::int64_t business, bool creating) {
    Body out;
    auto& c = out.columns;
    if (creating || body.contains("name")) c["name"] = app::require_text(body, "name", {1, 200});
    if (body.contains("dateOfBirth")) c["date_of_birth"] = date_value(body, "dateOfBirth");
    if (body.contains("gender")) c["gender"] = choice_value(body, "gender", kGenders);
    if (body.contains("bloodType")) c["blood_type"] = choice_value(body, "bloodType", kBloodTypes);
    if (body.contains("phone")) c["phone"] = phone_value(body, "phone");
    if (body.contains("email")) c["email"] = email_value(body, "email");
    if (body.contains("medicalHistory")) c["medical_history"] = text_value(body, "medicalHistory", 5000);
    if (body.contains("allergies")) c["allergies"] = text_value(body, "allergies", 2000);
    out.documents = read_files(s, body, "documentUrls", business);
    out.images = read_files(s, body, "imageUrls", business);
    return out;
}

}  // namespace

// The id goes out as text, and attach_files relies on that text to match file rows to patients. A
// null phone, e-mail, history or allergies becomes "".
Json patient_fields(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"dateOfBirth", text_json(row, "date_of_birth")},
            {"gender", text_json(row, "gender")},
            {"bloodType", text_json(row, "blood_type")},
            {"phone", row.get_opt<std::string>("phone").value_or("")},
            {"email", row.get_opt<std::string>("email").value_or("")},
            {"medicalHistory", row.get_opt<std::string>("medical_history").value_or("")},
            {"allergies", row.get_opt<std::string>("allergies").value_or("")},
            {"createdAt", row.get<std::string>("created_at")}};
}

namespace {

// Gives every patient of `patients` (patient_fields objects of `business`)
// its documents and images, a few hundred patients a query.
void attach_files(data::Session& s, std::int64_t business, Json& patients) {
    // Holds pointers to elements of `patients`, so that array must not grow or shrink until the
    // files are attached.
    std::map<std::string, Json*> by_id;
    for (auto& p : patients) {
        // Set before the query, so a patient without files still gets two empty lists.
        p["documents"] = Json::array();
        p["images"] = Json::array();
        by_id[p["id"].get<std::string>()] = &p;
    }
    constexpr std::size_t kChunk = 500;
    // 1200 patients take three queries, for 500, 500 and 200 ids. This bounds the number of bound
    // parameters in a statement, and an empty list runs no query.
    for (std::size_t from = 0; from < patients.size(); from += kChunk) {
        std::vector<data::Value> params{business};
        for (std::size_t i = from; i < std::min(patients.size(), from + kChunk); ++i)
            params.emplace_back(std::stoll(patients[i]["id"].get<std::string>()));
        // One less than the parameters, because the first one is the business id and has its own
        // mark.
        const std::string marks = data::bind_marks(params.size() - 1);
        for (const auto& f : s.query("SELECT patient_id, kind, storage_key, name FROM medical_patient_files "
                                     "WHERE business_id = ? AND patient_id IN (" + marks + ") "
                                     "ORDER BY patient_id, kind, position, id",
                                     params)) {
            // Can't miss: the query returns only patient ids taken from this same array.
            Json& p = *by_id.at(std::to_string(f.get<std::int64_t>("patient_id")));
            // Any kind other than "document" lands among the images.
            p[f.get<std::string>("kind") == "document" ? "documents" : "images"].push_back(
                {{"url", std::string(kFilesPath) + f.get<std::string>("storage_key")},
                 {"name", f.get_opt<std::string>("name").value_or("")}});
        }
    }
}

}  // namespace

// Wraps the record in a one-element array so that it gets its files from the same code as a list.
Json patient_json(data::Session& s, std::int64_t business, const data::Row& row) {
    Json one = Json::array({patient_fields(row)});
    attach_files(s, business, one);
    return one[0];
}

Response list_patients(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string where;
    std::vector<data::Value> params{business};
    if (auto search = request.query_param("search"); search && !search->empty()) {
        // Counts bytes, not letters, so text outside ASCII reaches the limit sooner.
        if (search->size() > 200) throw BadRequest("search", "search is too long");
        where = " AND (lower(name) LIKE ? ESCAPE '\\' OR lower(coalesce(phone, '')) LIKE ? ESCAPE '\\' "
                "OR lower(coalesce(email, '')) LIKE ? ESCAPE '\\')";
        // One copy for each LIKE mark: name, phone, e-mail. The count must follow the clause
        // above, since the marks are bound by position.
        for (int i = 0; i < 3; ++i) params.emplace_back(data::lower_contains_pattern(*search));
    }
    // Without either parameter the caller gets a single page of at most 2000 patients.
    const bool paged = request.query_param("page") || request.query_param("limit");
    const app::Paging paging = paged ? app::paging(request) : app::Paging{1, 2000};
    return services.db.with_session([&](data::Session& s) {
        // Counts all matches regardless of the page: with 2500 patients and no paging parameters,
        // 2000 rows come back with a total of 2500.
        const std::int64_t total =
            s.query_row("SELECT COUNT(*) FROM medical_patients WHERE business_id = ?" + where, params)->get<std::int64_t>(0);
        // A copy, because the limit and offset belong only to the second query; the count has no
        // marks for them.
        auto page = params;
        page.emplace_back(static_cast<std::int64_t>(paging.limit));
        page.emplace_back(paging.offset());
        Json rows = app::rows_json(s.query(std::string(kSelect) + where + " ORDER BY id DESC LIMIT ? OFFSET ?", page), patient_fields);
        attach_files(s, business, rows);
        return Response::json(app::paged_a(std::move(rows), total));
    });
}

Response get_patient(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        const auto row = find(s, business, id);
        if (!row) throw NotFound(kNotFound);
        return app::ok(patient_json(s, business, *row));
    });
}

// The row is inserted before the files because the links need its new id. Reading the row back
// inside the transaction picks up values the body didn't supply, such as created_at.
Response create_patient(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const Json patient = services.db.transaction([&](data::Session& s) {
        Body b = read_body(s, body, business, true);
        const std::int64_t id = insert_columns(s, "medical_patients", business, b.columns);
        if (b.documents) store_files(s, business, id, "document", *b.documents);
        if (b.images) store_files(s, business, id, "image", *b.images);
        audit(s, ctx, "create", "medical_patient", id, "Patient record created");
        return patient_json(s, business, *find(s, business, id));
    });
    return app::ok(patient, "Patient added", 201);
}

Response update_patient(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Json patient = services.db.transaction([&](data::Session& s) {
        // Comes first, so an unknown id is reported as not found before the body is checked, and
        // the later read-back can rely on the row.
        if (!find(s, business, id)) throw NotFound(kNotFound);
        Body b = read_body(s, body, business, false);
        update_columns(s, "medical_patients", business, id, b.columns);
        if (b.documents) store_files(s, business, id, "document", *b.documents);
        if (b.images) store_files(s, business, id, "image", *b.images);
        audit(s, ctx, "update", "medical_patient", id, "Patient record updated");
        return patient_json(s, business, *find(s, business, id));
    });
    return app::ok(patient, "Patient updated");
}

Response delete_patient(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        if (!find(s, business, id)) throw NotFound(kNotFound);
        // One invoice is enough to refuse. The check shares the transaction with the delete and
        // comes before it, so a refused request changes nothing.
        if (s.query_row("SELECT id FROM medical_invoices WHERE patient_id = ? AND business_id = ? LIMIT 1",
                        {id, business}))
            throw Conflict("This patient has invoices; delete them before the patient");
        s.execute("DELETE FROM medical_patients WHERE id = ? AND business_id = ?", {id, business});
        audit(s, ctx, "delete", "medical_patient", id, "Patient record deleted");
    });
    return app::ok(nullptr, "Patient deleted");
}

Response serve_patient_file(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::string& key = request.params["key"];
    // Tested before the key is used in a lookup or handed on together with the uploads directory.
    if (!http::is_storage_key(key)) throw NotFound("File not found");
    // The key must be linked to a patient and the upload must belong to the same business; an
    // upload that no patient links to is not found here. LIMIT 1 covers a file linked more than
    // once.
    const auto row = services.db.query_row(
        "SELECT u.content_type FROM medical_patient_files f JOIN uploads u ON u.storage_key = f.storage_key "
        "WHERE f.storage_key = ? AND f.business_id = ? AND u.business_id = ? LIMIT 1",
        {key, business, business});
    if (!row) throw NotFound("File not found");
    return http::private_file(services.uploads_dir, key, row->get<std::string>("content_type"));
}

}  // namespace talvora::industries::medical
