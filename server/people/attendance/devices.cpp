// Fingerprint time clocks. The service keeps a registry of the business's
// clocks and reaches each one of two ways: it dials the clock's saved address
// over TCP or UDP (device_client.hpp) and reads its users and punch log, or
// the clock (or a small bridge on the clock's network) pushes them to
// POST /api/v1/fingerprint/push with the device secret issued when the device
// was added (shown once; only its digest is kept). A sync then takes every
// punch it has not seen,
// attributes it through the device's mappings (unmapped machine users are
// ignored), and writes the earliest punch of a local day as the clock-in and
// the latest as the clock-out of that day's record. Punches are keyed by
// device, machine user and moment, so a repeated push or sync writes nothing
// twice. The machine's communication password is kept sealed with a key
// derived from the service's master secret and is never returned.
#include <sodium.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/session/sealed.hpp"
#include "people/attendance/device_client.hpp"
#include "people/attendance/handlers.hpp"

namespace talvora::people::attendance {

namespace {

constexpr const char* kDeviceNotFound = "Device not found";
// The refusal messages in device_push spell these two limits out as text, so a changed limit needs
// its message changed too.
constexpr std::size_t kMaxPushPunches = 20'000;
constexpr std::size_t kMaxPushUsers = 5'000;
// Ends in a WHERE clause with the business as first parameter, so callers can append " AND id = ?"
// or " ORDER BY id". The secret's digest is left out of the columns, which keeps it out of the
// rows these handlers turn into JSON.
constexpr std::string_view kSelect =
    "SELECT id, ip, port, connection, device_model, serial_number, password_sealed, is_active, last_sync_at, "
    "last_push_at, created_at FROM fingerprint_devices WHERE business_id = ?";

// The one JSON form of a device, used for responses and for the audit's before and after values.
// The password stays out of both: adminPassword is a fixed null and hasPassword only tells whether
// a sealed one is stored.
Json device_json(const data::Row& r) {
    return {{"id", std::to_string(r.get<std::int64_t>("id"))},
            {"ip", r.get<std::string>("ip")},
            {"port", r.get<std::int64_t>("port")},
            {"connection", r.get<std::string>("connection")},
            {"deviceModel", app::text_or_null(r, "device_model")},
            {"serialNumber", app::text_or_null(r, "serial_number")},
            {"adminPassword", nullptr},
            {"hasPassword", !r.is_null("password_sealed")},
            {"isActive", r.get<bool>("is_active")},
            {"lastSyncAt", app::text_or_null(r, "last_sync_at")},
            {"lastPushAt", app::text_or_null(r, "last_push_at")},
            {"createdAt", r.get<std::string>("created_at")}};
}

// Looks the device up by business and id together, so another business's device gives the same
// "not found" as an id that does not exist. Several handlers call it just for that check and drop
// the row.
data::Row find_device(data::Session& s, std::int64_t business, std::int64_t id) {
    auto row = s.query_row(std::string(kSelect) + " AND id = ?", {business, id});
    if (!row) throw NotFound(kDeviceNotFound);
    return *row;
}

// A new device secret: 32 random bytes, base64url.
std::string new_secret() {
    // Has to succeed before random bytes are drawn. Calling it again is harmless: libsodium
    // returns 1 when it is already initialised, and a negative value only on failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // The length macro counts the terminating zero: 32 bytes make 43 characters without padding,
    // so the buffer holds 44, and the secret with its "dev_" prefix is 47 characters long.
    char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return "dev_" + std::string(text);
}

// Sealing and unsealing must pass the same label, so both helpers below take it from here.
constexpr std::string_view kPasswordLabel = "fingerprint-device-passwords";

std::string seal(const Services& services, std::string_view password) {
    return session::seal(services, kPasswordLabel, password);
}

// None when the sealed text cannot be opened. dial_of turns that into an error instead of dialling
// without a password.
std::optional<std::string> unseal(const Services& services, const std::string& sealed) {
    return session::unseal(services, kPasswordLabel, sealed);
}

// Checks length and characters, not structure. Letters and hyphens let host names through, the
// colon lets IPv6 addresses through, and spaces, slashes and brackets are refused. Nothing is
// resolved here; a name that leads nowhere shows up when the clock is dialled.
bool is_ip(std::string_view ip) {
    if (ip.empty() || ip.size() > 253) return false;
    return std::all_of(ip.begin(), ip.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
               c == ':';
    });
}

// The device fields of a request body, where none means "not sent". An update leaves such a column
// alone, while create_device puts a default or NULL in its place.
struct DeviceFields {
    std::optional<std::string> ip;
    std::optional<std::int64_t> port;
    // Two levels of optional tell three cases apart: outer none is a field not sent, inner none is
    // a field sent to be cleared, and otherwise there is a new text. Flattening them would make an
    // update that omits the model erase it.
    std::optional<std::optional<std::string>> model, serial;
    std::optional<std::string> password;
    std::optional<std::string> connection;
    std::optional<bool> active;
};

// None when the field is absent. Creating a device and testing an unsaved one then take "tcp", and
// an update keeps the stored value.
std::optional<std::string> connection_field(const Json& body) {
    auto c = app::optional_text(body, "connection", {1, 8});
    if (c && *c != "tcp" && *c != "udp" && *c != "push")
        throw BadRequest("connection", "connection must be \"tcp\", \"udp\" or \"push\"");
    return c;
}

std::optional<std::string> password_field(const Json& body) {
    auto p = app::optional_text(body, "adminPassword", {0, 64});
    // An empty password counts as not sent, so an update with a blank field keeps the stored one.
    if (!p || p->empty()) return std::nullopt;
    // The text must also fit 32 bits, not just 10 digits: 4294967295 passes and 4294967296 is
    // refused. The parsed number is dropped, because the text is what gets sealed; dial_of parses
    // it again.
    if (!clock::parse_comm_password(*p))
        throw BadRequest("adminPassword", "The communication password is a number of at most 10 digits");
    return p;
}

// What the service needs to dial a clock.
struct Dial {
    clock::Endpoint endpoint;
    std::optional<std::uint32_t> password;
};

// Builds the dialling data from a stored row. Any connection other than "udp" becomes TCP, "push"
// included, so callers rule out push devices first.
Dial dial_of(const Services& services, const data::Row& device) {
    Dial d;
    d.endpoint.host = device.get<std::string>("ip");
    d.endpoint.port = static_cast<int>(device.get<std::int64_t>("port"));
    d.endpoint.transport =
        device.get<std::string>("connection") == "udp" ? clock::Transport::udp : clock::Transport::tcp;
    if (auto sealed = device.get_opt<std::string>("password_sealed")) {
        auto plain = unseal(services, *sealed);
        // Thrown as an ApiError, so the handlers that catch DeviceError around the dialling let it
        // pass and the request ends with this message instead of one about the clock.
        if (!plain) throw ApiError(500, "The stored device password cannot be read; enter it again");
        d.password = clock::parse_comm_password(*plain);
    }
    return d;
}

// Connects and authenticates in one step under the configured timeout. The caller owns the client,
// and its destructor ends the session if a later read throws.
std::unique_ptr<clock::DeviceClient> open_device(const Services& services, const Dial& d) {
    return clock::connect_device(d.endpoint, d.password, std::chrono::milliseconds(services.config.device_timeout_ms));
}

// A clock that cannot be read fails the request with the client's message.
[[noreturn]] void device_failed(const clock::DeviceError& e) { throw ApiError(502, e.what()); }

// Tries the clock and reports the outcome as data. A clock that cannot be reached gives ok=false
// with the client's message in a normal response, whereas reading users or syncing fails the
// request through device_failed.
Json connection_result(const Services& services, const Dial& d) {
    try {
        auto client = open_device(services, d);
        const clock::DeviceInfo info = client->info();
        // The session is ended as soon as the answers are in; the rest only formats them.
        client->disconnect();
        std::string message = "Connected";
        // The message grows by what the clock reported. Serial A1 with 1 user and 20 records reads
        // "Connected: serial A1, 1 user, 20 attendance records"; without a serial it is
        // "Connected: 1 user, 20 attendance records".
        if (!info.serial.empty()) message += ": serial " + info.serial;
        if (info.users)
            message += (info.serial.empty() ? ": " : ", ") + std::to_string(*info.users) +
                       (*info.users == 1 ? " user" : " users");
        if (info.records)
            message += ", " + std::to_string(*info.records) + (*info.records == 1 ? " attendance record" : " attendance records");
        Json out{{"ok", true}, {"message", message}};
        if (!info.serial.empty()) out["serialNumber"] = info.serial;
        if (info.users) out["users"] = *info.users;
        return out;
    } catch (const clock::DeviceError& e) {
        return {{"ok", false}, {"message", e.what()}};
    }
}

// Saves the users read from a dialled clock and refreshes the names of known ones. Users that are
// gone from the clock keep their rows, since nothing is deleted here.
void store_users(data::Session& s, std::int64_t device, const std::vector<clock::DeviceUser>& users) {
    for (const auto& u : users) {
        // An entry with an unusable id is skipped and the rest are still saved. A push is stricter
        // and is refused as a whole for the same id.
        if (u.user_id.empty() || u.user_id.size() > 32) continue;
        s.execute("INSERT INTO fingerprint_device_users (device_id, machine_user_id, name) VALUES (?, ?, ?) "
                  "ON CONFLICT (device_id, machine_user_id) DO UPDATE SET name = excluded.name",
                  {device, u.user_id, u.name.substr(0, 120)});
    }
}

// Validates the body for both create and update, before either opens its transaction. The address
// is required on create; on an update it is checked only when the key is present.
DeviceFields device_fields(const Json& body, bool create) {
    DeviceFields f;
    if (create || body.contains("ip")) {
        f.ip = app::require_text(body, "ip", {1, 253});
        if (!is_ip(*f.ip)) throw BadRequest("ip", "ip must be an IP address or host name");
    }
    f.port = app::optional_int(body, "port", 1, 65535);
    // The key's presence is tested first, because that is what separates "leave as it is" from
    // "clear" in the nested optional.
    if (body.contains("deviceModel")) f.model = app::clearable_text(body, "deviceModel", 120);
    if (body.contains("serialNumber")) f.serial = app::clearable_text(body, "serialNumber", 120);
    f.password = password_field(body);
    f.connection = connection_field(body);
    f.active = app::optional_bool(body, "isActive");
    return f;
}

}  // namespace

Response list_devices(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        Json rows = Json::array();
        for (const auto& r : s.query(std::string(kSelect) + " ORDER BY id", {business})) rows.push_back(device_json(r));
        return app::ok(rows);
    });
}

// Stores the device with the digest of a fresh secret. The secret itself exists only in this call
// and its response, so a lost one can be replaced by rotate_device_secret but not looked up.
Response create_device(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const DeviceFields f = device_fields(app::object_body(request), true);
    const std::string secret = new_secret();
    Json device = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        // Defaults for fields not sent: port 4370, TCP, active. For model and serial, "not sent"
        // and "cleared" both end up as NULL.
        const std::int64_t id = s.insert(
            "INSERT INTO fingerprint_devices (business_id, ip, port, connection, device_model, serial_number, "
            "password_sealed, secret_digest, is_active, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, *f.ip, f.port.value_or(4370), f.connection.value_or("tcp"), app::value_of(f.model.value_or(std::nullopt)),
             app::value_of(f.serial.value_or(std::nullopt)),
             f.password ? data::Value(seal(services, *f.password)) : data::Value(nullptr), data::token_digest(secret),
             static_cast<std::int64_t>(f.active.value_or(true) ? 1 : 0), now, now});
        // Reads the row back, so the response and the audit show what was stored, defaults
        // included. The secret is added to the JSON after the transaction and so stays out of the
        // audit record.
        Json after = device_json(find_device(s, business, id));
        data::record_audit(s, &ctx, "create", "fingerprint_device", id, Json::object(), after,
                           "Device " + *f.ip + " added");
        return after;
    });
    // The secret is shown this once; the clock's push client sends it.
    device["deviceSecret"] = secret;
    return app::ok(device, "Device added", 201);
}

// Changes just the columns whose fields were sent, and audits the device as it was before and
// after.
Response update_device(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const DeviceFields f = device_fields(app::object_body(request), false);
    const Json device = services.db.transaction([&](data::Session& s) {
        // The row is locked before the "before" values are read, so another update that takes the
        // same lock cannot slip in between them and the write.
        data::lock_record(s, "fingerprint_devices", id, business);
        const Json before = device_json(find_device(s, business, id));
        std::string sets;
        std::vector<data::Value> params;
        // Adds one column to the SET list and its value to the parameters, keeping both in the
        // same order. An ip and a port give "ip = ?, port = ?". Column names come from the
        // literals below and values are bound, so no request text enters the SQL.
        auto set = [&](const char* column, data::Value v) {
            sets += std::string(sets.empty() ? "" : ", ") + column + " = ?";
            params.push_back(std::move(v));
        };
        if (f.ip) set("ip", *f.ip);
        if (f.port) set("port", *f.port);
        if (f.connection) set("connection", *f.connection);
        if (f.model) set("device_model", app::value_of(*f.model));
        if (f.serial) set("serial_number", app::value_of(*f.serial));
        if (f.password) set("password_sealed", seal(services, *f.password));
        if (f.active) set("is_active", static_cast<std::int64_t>(*f.active ? 1 : 0));
        set("updated_at", data::now_timestamp());
        // These two go in last, since their placeholders stand in the WHERE clause after the whole
        // SET list. The list has at least updated_at in it, so the statement is valid even for an
        // empty body.
        params.emplace_back(id);
        params.emplace_back(business);
        s.execute("UPDATE fingerprint_devices SET " + sets + " WHERE id = ? AND business_id = ?", params);
        Json after = device_json(find_device(s, business, id));
        data::record_audit(s, &ctx, "update", "fingerprint_device", id, before, after);
        return after;
    });
    return app::ok(device, "Device updated");
}

// Removes the device with its punches, mappings and machine users in one transaction, dependent
// rows first. Attendance records already written from its punches are not touched.
Response delete_device(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const Json before = device_json(find_device(s, business, id));
        s.execute("DELETE FROM fingerprint_punches WHERE device_id = ? AND business_id = ?", {id, business});
        s.execute("DELETE FROM fingerprint_mappings WHERE device_id = ? AND business_id = ?", {id, business});
        // This delete names the device alone; find_device above has already established that the
        // device belongs to the business.
        s.execute("DELETE FROM fingerprint_device_users WHERE device_id = ?", {id});
        s.execute("DELETE FROM fingerprint_devices WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "fingerprint_device", id, before, Json::object());
    });
    return app::ok(nullptr, "Device deleted");
}

// Replaces the digest, so the old secret stops working once this commits: device_push finds a
// device by digest, and the old one no longer matches a row. The clock's push client needs the new
// secret before it can send again.
Response rotate_device_secret(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const std::string secret = new_secret();
    services.db.transaction([&](data::Session& s) {
        // Called for its exception: an id outside this business ends the request before anything
        // is written.
        find_device(s, business, id);
        s.execute("UPDATE fingerprint_devices SET secret_digest = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {data::token_digest(secret), data::now_timestamp(), id, business});
        // The audit notes that the secret was replaced, without the secret or its digest.
        data::record_audit(s, &ctx, "update", "fingerprint_device", id, Json::object(),
                           {{"secret", "replaced"}}, "Device secret replaced");
    });
    return app::ok({{"deviceSecret", secret}}, "Device secret replaced");
}

// Dials a clock that can be dialled, active or not. A push device is judged by its state and the
// age of its last push instead, as there is nothing to dial.
Response test_device(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        const auto row = find_device(s, business, request.id_param());
        const auto last = row.get_opt<std::string>("last_push_at");
        Json result;
        if (row.get<std::string>("connection") != "push") {
            result = connection_result(services, dial_of(services, row));
            // The serial read from the clock fills the column only while it is NULL, so one
            // entered by hand is not overwritten.
            if (result.contains("serialNumber") && row.is_null("serial_number"))
                s.execute("UPDATE fingerprint_devices SET serial_number = ? WHERE id = ? AND business_id = ?",
                          {result["serialNumber"].get<std::string>(), row.get<std::int64_t>("id"), business});
        } else if (!row.get<bool>("is_active")) {
            result = {{"ok", false}, {"message", "The device is inactive: its pushes are refused until it is activated"}};
        } else if (!last) {
            result = {{"ok", false},
                      {"message", "No data received from this device yet. Set its push client to " +
                                      services.public_base_url + "/api/v1/fingerprint/push with the device secret."}};
        } else {
            // A stamp that cannot be read counts as time 0, which makes the device look long
            // silent rather than recently heard from.
            const auto at = stamp_seconds(*last).value_or(0);
            // Recent means less than 86400 seconds ago; a push exactly 24 hours old already counts
            // as too old.
            const bool recent = now_seconds() - at < 24 * 3600;
            result = {{"ok", recent},
                      {"message", recent ? "Connected: last data received " + *last
                                         : "No data received for more than a day (last " + *last + ")"}};
        }
        return app::ok(result);
    });
}

// Tries an address typed into a form before the device is saved: no row is read and nothing is
// stored. Defaults match create_device, port 4370 and TCP.
Response test_raw(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const std::string ip = app::require_text(body, "ip", {1, 253});
    if (!is_ip(ip)) throw BadRequest("ip", "ip must be an IP address or host name");
    const auto port = app::optional_int(body, "port", 1, 65535);
    const std::string connection = connection_field(body).value_or("tcp");
    if (connection == "push")
        return app::ok({{"ok", false},
                        {"message", "A push device is not dialled: save it, then set the clock's push client with "
                                    "the device secret shown after saving."}});
    Dial d;
    d.endpoint = {ip, static_cast<int>(port.value_or(4370)),
                  connection == "udp" ? clock::Transport::udp : clock::Transport::tcp};
    // The field here is "password", not the "adminPassword" of a saved device, so password_field
    // cannot be used and the same number check is repeated.
    if (auto p = app::optional_text(body, "password", {0, 64}); p && !p->empty()) {
        d.password = clock::parse_comm_password(*p);
        if (!d.password) throw BadRequest("password", "The communication password is a number of at most 10 digits");
    }
    return app::ok(connection_result(services, d));
}

// Lists the users known on a device. A dialled clock is read first and its users saved; the answer
// then comes from the table in both cases, so it can also hold users stored earlier. For a push
// device the table is the only source.
Response device_users(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    // The row is fetched in a session of its own, which ends before the clock is dialled, so a
    // slow clock does not hold it.
    const auto device = services.db.with_session([&](data::Session& s) { return find_device(s, business, id); });
    if (device.get<std::string>("connection") != "push") {
        std::vector<clock::DeviceUser> users;
        try {
            auto client = open_device(services, dial_of(services, device));
            users = client->users();
            client->disconnect();
        } catch (const clock::DeviceError& e) {
            device_failed(e);
        }
        services.db.transaction([&](data::Session& s) {
            // Checked again because the device may have been deleted while the clock was being
            // read; without this, users could be saved for a device that is gone.
            find_device(s, business, id);
            store_users(s, id, users);
        });
    }
    return services.db.with_session([&](data::Session& s) {
        find_device(s, business, id);
        Json rows = Json::array();
        // Sorting by length and then text puts numeric ids in number order: 2, 9, 10 instead of
        // 10, 2, 9.
        for (const auto& r : s.query("SELECT machine_user_id, name FROM fingerprint_device_users WHERE device_id = ? "
                                     "ORDER BY length(machine_user_id), machine_user_id",
                                     {id}))
            rows.push_back({{"userId", r.get<std::string>("machine_user_id")}, {"name", r.get<std::string>("name")}});
        return app::ok(rows);
    });
}

Response list_mappings(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        const std::int64_t id = request.id_param();
        find_device(s, business, id);
        Json rows = Json::array();
        // The inner join takes name and email from the staff member's current row, so a mapping
        // whose user no longer exists is left out of the list.
        for (const auto& r : s.query(
                 "SELECT m.id, m.machine_user_id, m.user_id, u.name, u.email FROM fingerprint_mappings m "
                 "JOIN users u ON u.id = m.user_id WHERE m.device_id = ? AND m.business_id = ? "
                 "ORDER BY length(m.machine_user_id), m.machine_user_id",
                 {id, business}))
            rows.push_back({{"id", std::to_string(r.get<std::int64_t>("id"))},
                            {"machineUserId", r.get<std::string>("machine_user_id")},
                            {"staffId", std::to_string(r.get<std::int64_t>("user_id"))},
                            {"staffName", r.get<std::string>("name")},
                            {"staffEmail", r.get<std::string>("email")}});
        return app::ok(rows);
    });
}

// Ties one machine user of a device to one staff member. The next sync looks mappings up by
// machine user id as text, which is why the id is turned into a string here.
Response create_mapping(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t device = request.id_param();
    const Json& body = app::object_body(request);
    std::string machine;
    // Takes the id as a number or as text, so 7 and "7" mean the same machine user.
    if (auto it = body.find("machineUserId"); it != body.end() && it->is_number_integer())
        machine = std::to_string(it->get<std::int64_t>());
    else
        machine = app::require_text(body, "machineUserId", {1, 32});
    const std::int64_t staff = app::id_of(body.value("staffId", Json()), "staffId");
    try {
        const Json saved = services.db.transaction([&](data::Session& s) {
            find_device(s, business, device);
            // The staff member must belong to this business too; otherwise punches could be
            // credited to someone outside it.
            auto m = find_member(s, business, staff);
            if (!m) throw NotFound("Staff member not found");
            const std::int64_t id = s.insert(
                "INSERT INTO fingerprint_mappings (business_id, device_id, machine_user_id, user_id, created_at) "
                "VALUES (?, ?, ?, ?, ?)",
                {business, device, machine, staff, data::now_timestamp()});
            Json after{{"id", std::to_string(id)}, {"machineUserId", machine}, {"staffId", std::to_string(staff)},
                       {"staffName", m->name}, {"staffEmail", m->email}};
            data::record_audit(s, &ctx, "create", "fingerprint_mapping", id, Json::object(), after,
                               "Machine user " + machine + " mapped to " + m->name);
            return after;
        });
        return app::ok(saved, "Mapping added", 201);
    } catch (const data::UniqueViolation&) {
        // The database's uniqueness rule decides, not a query beforehand, so two requests at once
        // cannot both succeed. The exception is caught outside the transaction, after the insert
        // has been abandoned.
        throw Conflict("Machine user " + machine + " is already mapped on this device");
    }
}

Response delete_mapping(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t device = request.id_param();
    const std::int64_t id = request.id_param("mappingId");
    services.db.transaction([&](data::Session& s) {
        find_device(s, business, device);
        // The mapping must match id, device and business together. Zero deleted rows means no such
        // mapping, and the exception leaves the transaction before an audit entry is written.
        if (s.execute("DELETE FROM fingerprint_mappings WHERE id = ? AND device_id = ? AND business_id = ?",
                      {id, device, business}) == 0)
            throw NotFound("Mapping not found");
        data::record_audit(s, &ctx, "delete", "fingerprint_mapping", id, {{"id", std::to_string(id)}}, Json::object());
    });
    return app::ok(nullptr, "Mapping removed");
}

// Takes users and punches from a clock or bridge. There is no signed-in user: the secret
// identifies the device, and the device's row gives the business. Punches are only stored here;
// attendance records change when sync_device runs.
Response device_push(Request& request, Services& services) {
    const auto secret = request.header("X-Device-Secret");
    if (!secret || secret->empty()) throw Unauthorized("Device secret required");
    const Json& body = app::object_body(request);
    const Json users = body.value("users", Json::array());
    const Json punches = body.value("punches", Json::array());
    if (!users.is_array()) throw BadRequest("users", "users must be a list");
    if (!punches.is_array()) throw BadRequest("punches", "punches must be a list");
    if (users.size() > kMaxPushUsers) throw BadRequest("users", "At most 5000 users in one push");
    if (punches.size() > kMaxPushPunches) throw BadRequest("punches", "At most 20000 punches in one push");
    // Reads an entry's userId as a number or text. An entry that is not an object, or has no
    // usable id, comes out as an empty string and is refused; "list" names the field in the error.
    auto machine_id = [](const Json& item, const char* list) {
        const Json v = item.is_object() ? item.value("userId", Json()) : Json();
        std::string id = v.is_number_integer() ? std::to_string(v.get<std::int64_t>())
                         : v.is_string()       ? v.get<std::string>()
                                               : std::string();
        if (id.empty() || id.size() > 32 || !is_utf8(id))
            throw BadRequest(list, std::string(list) + ": every entry needs a userId of at most 32 characters");
        return id;
    };
    // All entries are checked into plain rows before the transaction starts, so one bad entry
    // refuses the whole push and nothing of it is stored.
    std::vector<std::pair<std::string, std::string>> user_rows;
    for (const auto& u : users) {
        // A missing name, or one that is not text, is taken as empty. An entry that is not an
        // object also passes this line, and machine_id then refuses it.
        std::string name = u.is_object() && u.value("name", Json()).is_string() ? u["name"].get<std::string>() : "";
        if (name.size() > 120 || !is_utf8(name)) throw BadRequest("users", "users: a name is at most 120 characters");
        user_rows.emplace_back(machine_id(u, "users"), name);
    }
    std::vector<std::pair<std::string, std::string>> punch_rows;
    for (const auto& p : punches) {
        // Must come before the time is read: machine_id refuses entries that are not objects, and
        // value() on such an entry would throw a JSON error instead.
        const std::string id = machine_id(p, "punches");
        const Json t = p.value("time", Json());
        auto at = t.is_string() ? parse_iso(t.get<std::string>()) : std::nullopt;
        if (!at) throw BadRequest("punches", "punches: every entry needs a time as an ISO date-time with its offset");
        // Stored in the same stamp form that sync_device writes, because the stamp is part of the
        // punch's key. 08:00+02:00 and 06:00Z are one moment and so one key.
        punch_rows.emplace_back(id, seconds_stamp(*at));
    }
    const Json result = services.db.transaction([&](data::Session& s) {
        auto device = s.query_row("SELECT id, business_id, is_active FROM fingerprint_devices WHERE secret_digest = ?",
                                  {data::token_digest(*secret)});
        if (!device) throw Unauthorized("Unknown device secret");
        // Unlike an unknown secret, an inactive device is recognised and refused as forbidden.
        // Both checks come before any write.
        if (!device->get<bool>("is_active")) throw Forbidden("This device is inactive");
        const std::int64_t id = device->get<std::int64_t>("id");
        const std::int64_t business = device->get<std::int64_t>("business_id");
        for (const auto& [uid, name] : user_rows)
            s.execute("INSERT INTO fingerprint_device_users (device_id, machine_user_id, name) VALUES (?, ?, ?) "
                      "ON CONFLICT (device_id, machine_user_id) DO UPDATE SET name = excluded.name",
                      {id, uid, name});
        // Counts inserted rows only, since a punch already stored adds 0. Five punches of which
        // three are known give received 5 and newPunches 2.
        std::int64_t added = 0;
        const std::string now = data::now_timestamp();
        for (const auto& [uid, at] : punch_rows)
            added += s.execute("INSERT INTO fingerprint_punches (business_id, device_id, machine_user_id, punched_at, "
                               "created_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT (device_id, machine_user_id, punched_at) "
                               "DO NOTHING",
                               {business, id, uid, at, now});
        // Set even when the push held no users or punches, so an empty push also counts as a sign
        // of life in test_device.
        s.execute("UPDATE fingerprint_devices SET last_push_at = ? WHERE id = ?", {now, id});
        return Json{{"users", user_rows.size()}, {"received", punch_rows.size()}, {"newPunches", added}};
    });
    return app::ok(result);
}

// Turns punches into attendance records in three steps: read the clock if it can be dialled, store
// its log next to any pushed punches, then fold the punches not yet applied into one span per
// staff member and day. All writes share one transaction, so a failure leaves the punches
// unapplied for the next sync.
Response sync_device(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // A dialled clock is read first, outside the transaction.
    const auto registered = services.db.with_session([&](data::Session& s) { return find_device(s, business, id); });
    // Refused before dialling, and checked again under the lock below, because the device may be
    // deactivated while the clock is being read.
    if (!registered.get<bool>("is_active")) throw BadRequest("isActive", "The device is inactive");
    const bool dialled = registered.get<std::string>("connection") != "push";
    std::vector<clock::DeviceUser> machine_users;
    std::vector<clock::Punch> log;
    if (dialled) {
        try {
            auto client = open_device(services, dial_of(services, registered));
            // Users and log are both held in memory before anything is written, so a clock that
            // fails halfway through leaves the tables as they were.
            machine_users = client->users();
            log = client->attendance();
            client->disconnect();
        } catch (const clock::DeviceError& e) {
            device_failed(e);
        }
    }
    const Json result = services.db.transaction([&](data::Session& s) {
        // Two syncs of one device go one after the other.
        data::lock_record(s, "fingerprint_devices", id, business);
        const auto device = find_device(s, business, id);
        if (!device.get<bool>("is_active")) throw BadRequest("isActive", "The device is inactive");
        const std::string zone = business_zone(s, business);
        Json errors = Json::array();
        std::int64_t pulled = 0;
        if (dialled) {
            // The clock keeps local wall time: it is read in the business's zone.
            store_users(s, id, machine_users);
            const std::string now = data::now_timestamp();
            std::int64_t impossible = 0;
            for (const auto& p : log) {
                const auto& t = p.time;
                // The month is tested first because days_in_month needs a valid one. A date such
                // as 30 February is counted and skipped, and the rest of the log still goes in.
                if (p.user_id.empty() || p.user_id.size() > 32 || t.month < 1 || t.month > 12 ||
                    t.day > days_in_month(t.year, t.month)) {
                    ++impossible;
                    continue;
                }
                // The conversion works in whole minutes, so seconds are added afterwards: 08:30:15
                // is minute 510 of the day plus 15 seconds. The result is a moment independent of
                // the zone, as pushed punches are.
                const std::int64_t at =
                    from_local(zone, days_from_civil(t.year, t.month, t.day), t.hour * 60 + t.minute) + t.second;
                s.execute("INSERT INTO fingerprint_punches (business_id, device_id, machine_user_id, punched_at, "
                          "created_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT (device_id, machine_user_id, punched_at) "
                          "DO NOTHING",
                          {business, id, p.user_id, seconds_stamp(at), now});
            }
            // For a dialled clock "pulled" is the full length of its log, with known and skipped
            // entries included. For a push device it is the number of punches stored so far.
            pulled = static_cast<std::int64_t>(log.size());
            if (impossible > 0)
                errors.push_back(std::to_string(impossible) +
                                 (impossible == 1 ? " record with an impossible date was" : " records with an impossible date were") +
                                 " skipped");
        } else {
            pulled = s.query_row("SELECT COUNT(*) AS n FROM fingerprint_punches WHERE device_id = ? AND business_id = ?",
                                 {id, business})
                         ->get<std::int64_t>("n");
        }
        // Loaded once, so each punch below needs a lookup in memory instead of a query.
        std::map<std::string, std::int64_t> mapped;
        for (const auto& r : s.query("SELECT machine_user_id, user_id FROM fingerprint_mappings WHERE device_id = ? "
                                     "AND business_id = ?",
                                     {id, business}))
            mapped[r.get<std::string>("machine_user_id")] = r.get<std::int64_t>("user_id");
        // Picks up whatever has not been applied, whether it came from the log just read or from
        // earlier pushes. Punches applied before stay out, even when the clock sends them again,
        // because the insert leaves their existing rows alone.
        const auto fresh = s.query("SELECT id, machine_user_id, punched_at FROM fingerprint_punches "
                                   "WHERE device_id = ? AND business_id = ? AND applied = 0 ORDER BY punched_at, id",
                                   {id, business});
        // Earliest and latest punch per staff member and local day.
        std::map<std::pair<std::int64_t, Day>, std::pair<std::int64_t, std::int64_t>> days;
        std::map<std::string, int> unmapped;
        for (const auto& p : fresh) {
            const std::string machine = p.get<std::string>("machine_user_id");
            auto m = mapped.find(machine);
            if (m == mapped.end()) {
                // Counted for the error list only. These punches are still marked applied at the
                // end, so a mapping added later affects punches that arrive after it, not these.
                ++unmapped[machine];
                continue;
            }
            const std::int64_t t = stamp_seconds(p.get<std::string>("punched_at")).value_or(0);
            // The day is the local one of the business: a punch at 23:30 UTC belongs to the next
            // day in a zone two hours ahead.
            const Day day = to_local(zone, t).day;
            // The first punch of a day opens the span as both ends, and later ones widen it.
            // Punches at 08:01, 12:30 and 17:05 end as 08:01 to 17:05. Two machine users mapped to
            // the same person share one span.
            auto [it, created] = days.try_emplace({m->second, day}, t, t);
            if (!created) {
                it->second.first = std::min(it->second.first, t);
                it->second.second = std::max(it->second.second, t);
            }
        }
        std::int64_t written = 0;
        const std::string now = data::now_timestamp();
        for (const auto& [key, span] : days) {
            const auto [user, day] = key;
            // Asks for a single day by passing it as both ends of the range.
            auto rows = load_records(s, business, user, day, day);
            if (rows.empty()) {
                // A lone punch is a clock-in with no clock-out. A later sync can supply the
                // clock-out through the update below.
                const bool one = span.first == span.second;
                s.insert("INSERT INTO attendance_records (business_id, user_id, work_date, clock_in, clock_out, source, "
                         "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'device', ?, ?)",
                         {business, user, format_date(day), seconds_stamp(span.first),
                          one ? data::Value(nullptr) : data::Value(seconds_stamp(span.second)), now, now});
                ++written;
                continue;
            }
            const StoredRecord& r = rows.front();
            // An existing record can only be widened: the clock-in moves earlier or stays. An
            // empty clock-in takes the first punch.
            std::int64_t in = r.clock_in ? std::min(*r.clock_in, span.first) : span.first;
            std::optional<std::int64_t> out = r.clock_out;
            // The old clock-in also competes for the latest time. With a clock-in of 09:00, no
            // clock-out and a punch at 08:00 that arrives late, the clock-in becomes 08:00 and the
            // displaced 09:00 becomes the clock-out.
            const std::int64_t latest = std::max(span.second, r.clock_in.value_or(span.second));
            // The clock-out moves later or stays: 17:00 survives a new punch at 12:00. When the
            // latest time equals the clock-in, as for a repeat of the only punch, an empty
            // clock-out stays empty.
            if (latest > in) out = std::max(out.value_or(latest), latest);
            // Comparing with the stored optionals makes an empty clock-in count as a change. A
            // record that already covers the span is not rewritten and not counted in
            // attendanceWritten.
            if (in != r.clock_in || out != r.clock_out) {
                s.execute("UPDATE attendance_records SET clock_in = ?, clock_out = ?, updated_at = ? WHERE id = ? "
                          "AND business_id = ?",
                          {seconds_stamp(in), out ? data::Value(seconds_stamp(*out)) : data::Value(nullptr), now, r.id,
                           business});
                ++written;
            }
        }
        s.execute("UPDATE fingerprint_punches SET applied = 1 WHERE device_id = ? AND business_id = ? AND applied = 0",
                  {id, business});
        s.execute("UPDATE fingerprint_devices SET last_sync_at = ? WHERE id = ?", {now, id});
        // One line per unmapped machine user, with its number of punches, so the caller can see
        // which mappings are missing. The sync still succeeds.
        for (const auto& [machine, n] : unmapped)
            errors.push_back("Machine user " + machine + " is not mapped to a staff member (" + std::to_string(n) +
                             (n == 1 ? " punch" : " punches") + " ignored)");
        // newPunches counts the punches taken up by this sync, unmapped ones included, so it can
        // be above zero while attendanceWritten is 0.
        Json out{{"pulled", pulled},
                 {"newPunches", static_cast<std::int64_t>(fresh.size())},
                 {"attendanceWritten", written},
                 {"errors", errors}};
        data::record_audit(s, &ctx, "update", "fingerprint_device", id, Json::object(), {{"sync", out}},
                           "Device synced");
        return out;
    });
    return app::ok(result, "Sync complete");
}

}  // namespace talvora::people::attendance
