// Health data stays inside its business and, in the doctor portal, with the
// patient's own doctor: other businesses get 404 for patients, scans,
// prescriptions, invoices, visits and insurance; a doctor gets 404 for
// another doctor's patients; a patient's scans leave the public upload
// address; the activity log holds no clinical text.
#include <gtest/gtest.h>

#include "medical_fixture.hpp"

namespace talvora::test {
namespace {

using Privacy = MedicalTest;

// Builds the request by hand because the upload is multipart, while call() takes a Json body.
// EXPECT does not stop the helper, so after a failed upload the caller may go on with an empty
// key.
std::string upload_key(ApiTest& t, ServerProcess& server, const std::string& token, bool is_private = false) {
    Headers headers = {"Content-Type: " + multipart_type(), bearer(token)};
    const auto r = request("POST", server.url(is_private ? "/api/v1/upload?private=1" : "/api/v1/upload"),
                           multipart_body({{"file", "xray.png", tiny_png(), "image/png"}}), headers);
    EXPECT_EQ(r.status, 200) << r.body;
    (void)t;
    return r.json()["data"].value("key", "");
}

// Creates one record of each kind for the clinic, then tries to reach them with a user of a second
// business.
TEST_F(Privacy, AnotherBusinessSeesNothing) {
    const Tenant other = create_business(db(), "Other Clinic");
    // Made with the same defaults as the clinic's owner, so the 404s below come from the business
    // boundary and not from missing codes.
    const std::string stranger = user(other.business_id);
    const std::string p = patient("Nadia");
    const std::string rx = add("patients/" + p + "/prescriptions",
                               {{"diagnosis", "Asthma"}, {"medications", Json::array()}, {"prescribedDate", "2027-01-04"}});
    const std::string inv = add("invoices", {{"patientId", p}, {"lineItems", {{{"description", "Visit"}, {"amount", 10}}}}});
    const std::string visit = add("patients/" + p + "/visits", {{"visitDate", "2027-01-04"}, {"weight", 70.5}});
    const std::string policy = add("insurance", {{"patientId", p}, {"providerName", "Acme"}, {"policyNumber", "P1"},
                                                 {"policyHolderName", "Nadia"}});
    const std::string key = upload_key(*this, server(), owner);
    // The scan has to be linked to the patient first; the file probe below is about a patient's
    // file, not a loose upload.
    ASSERT_EQ(call("PATCH", path("patients/" + p), owner, {{"imageUrls", {key}}}).status, 200);

    struct Probe {
        const char* method;
        std::string path;
        Json body;
    };
    // The order matters when something breaks: if the DELETE of the patient went through, later
    // probes could answer 404 for the wrong reason. The owner's reads at the end of the test rule
    // that out.
    const std::vector<Probe> probes = {
        {"GET", path("patients/" + p), nullptr},
        {"PATCH", path("patients/" + p), {{"name", "X"}}},
        {"DELETE", path("patients/" + p), nullptr},
        {"GET", path("files/" + key), nullptr},
        {"GET", path("patients/" + p + "/prescriptions"), nullptr},
        {"POST", path("patients/" + p + "/prescriptions"), {{"diagnosis", "X"}}},
        {"PATCH", path("prescriptions/" + rx), {{"diagnosis", "X"}}},
        {"DELETE", path("prescriptions/" + rx), nullptr},
        {"PATCH", path("invoices/" + inv), {{"status", "Paid"}}},
        {"GET", path("invoices/" + inv + "/installments"), nullptr},
        {"DELETE", path("invoices/" + inv), nullptr},
        {"GET", path("patients/" + p + "/visits"), nullptr},
        {"PATCH", path("visits/" + visit), {{"diagnosis", "X"}}},
        {"DELETE", path("insurance/" + policy), nullptr},
    };
    // EXPECT and not ASSERT, so one run reports every probe that fails, each named by its method
    // and path.
    for (const auto& probe : probes)
        EXPECT_EQ(call(probe.method, probe.path, stranger, probe.body).status, 404) << probe.method << " " << probe.path;
    // Nor do its lists, nor may it link the clinic's file to its own patient.
    EXPECT_EQ(call("GET", path("patients"), stranger).json()["total"], 0);
    // Filtering by a foreign patient gives an empty list and not a 404, as the id is a filter here
    // and not the record asked for.
    EXPECT_EQ(call("GET", path("invoices?patientId=" + p), stranger).json()["data"].size(), 0u);
    EXPECT_EQ(call("GET", path("insurance"), stranger).json()["data"].size(), 0u);
    // A foreign id inside a body is bad input, hence 400, while the same id in the path would be a
    // 404. The appointment below follows the same rule.
    EXPECT_EQ(call("POST", path("patients"), stranger, {{"name", "Y"}, {"imageUrls", {key}}}).status, 400);
    EXPECT_EQ(call("POST", path("appointments"), stranger, {{"patientId", p}, {"appointmentDate", "2027-01-04"}}).status, 400);
    // Everything is still there for the clinic.
    EXPECT_EQ(call("GET", path("patients/" + p), owner).json()["data"]["name"], "Nadia");
    // One prescription means that the stranger's POST added nothing and the DELETE removed
    // nothing.
    EXPECT_EQ(call("GET", path("patients/" + p + "/prescriptions"), owner).json()["data"].size(), 1u);
}

TEST_F(Privacy, ScansAreServedOnlyToTheirBusiness) {
    const std::string key = upload_key(*this, server(), owner);
    // The scan was uploaded the ordinary way; linking it to a patient is what takes it off the
    // public address checked below.
    const std::string p = add("patients", {{"name", "Nadia"}, {"documentUrls", Json::array()}, {"imageUrls", {key}}});
    const auto listed = call("GET", path("patients/" + p), owner).json()["data"]["images"];
    ASSERT_EQ(listed.size(), 1u);
    const std::string url = listed[0]["url"];
    // The stored address is relative to /api/v1, which is why the requests below put that prefix
    // in front.
    EXPECT_EQ(url, "/admin/medical/files/" + key);

    EXPECT_EQ(request("GET", server().url("/uploads/" + key)).status, 404);  // no longer public
    // Without a token the answer is 401; the cashier further down has a valid one and gets 403.
    EXPECT_EQ(request("GET", server().url("/api/v1" + url)).status, 401);
    const auto file = request("GET", server().url("/api/v1" + url), {}, {bearer(owner)});
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, tiny_png());
    // Keeps shared caches and the browser from storing a copy that could be read after access has
    // ended.
    EXPECT_EQ(file.header("Cache-Control").value_or(""), "private, no-store");
    // A cashier of the clinic without the desk's codes is refused.
    const std::string cashier = user(clinic.business_id, "cashier", R"(["pos_sales"])");
    // The cashier belongs to the right business, so here it is the missing code that decides.
    EXPECT_EQ(request("GET", server().url("/api/v1" + url), {}, {bearer(cashier)}).status, 403);

    // Sent as private, a scan has no public address even before it is linked.
    const std::string early = upload_key(*this, server(), owner, true);
    // Has to run before the link below, since linking alone would already make the public address
    // answer 404.
    EXPECT_EQ(request("GET", server().url("/uploads/" + early)).status, 404);
    // Linked as a document this time, not as an image, so both lists are shown to lead to the same
    // file endpoint.
    ASSERT_EQ(call("PATCH", path("patients/" + p), owner, {{"documentUrls", {early}}}).status, 200);
    EXPECT_EQ(request("GET", server().url("/api/v1/admin/medical/files/" + early), {}, {bearer(owner)}).status, 200);
}

// Covers reading and writing in the portal, first between two doctors of one clinic, then from a
// doctor of another business.
TEST_F(Privacy, ADoctorReadsOnlyTheirOwnPatients) {
    const std::string mine = patient("Nadia"), theirs = patient("Tomas");
    const std::string a = doctor("Dr. A"), b = doctor("Dr. B");
    // The appointment is what makes Nadia a patient of Dr. A; without it the portal list below
    // would have nothing to show.
    ASSERT_EQ(book(mine, a, kMonday, "10:00").status, 201);
    ASSERT_EQ(book(theirs, b, kMonday, "10:00").status, 201);
    // Written by the owner in the name of Dr. B, so there is a real prescription for Dr. A to be
    // refused.
    const std::string rx_b = add("patients/" + theirs + "/prescriptions", {{"diagnosis", "Flu"}, {"doctorId", b}});
    const std::string token = doctor_login(a, "a@clinic.test");

    const auto patients = call("GET", "/doctor/patients", token).json()["data"];
    ASSERT_EQ(patients.size(), 1u);
    EXPECT_EQ(patients[0]["id"], mine);
    EXPECT_EQ(call("GET", "/doctor/patients/" + theirs + "/prescriptions", token).status, 404);
    EXPECT_EQ(call("POST", "/doctor/patients/" + theirs + "/prescriptions", token, {{"diagnosis", "X"}}).status, 404);
    EXPECT_EQ(call("PATCH", "/doctor/prescriptions/" + rx_b, token, {{"diagnosis", "X"}}).status, 404);
    EXPECT_EQ(call("DELETE", "/doctor/prescriptions/" + rx_b, token).status, 404);

    // No doctor is named in the body; the one in the answer is taken from the login. The
    // medication without a name and the empty next visit date do not stop the prescription from
    // being stored.
    auto written = call("POST", "/doctor/patients/" + mine + "/prescriptions", token,
                        {{"diagnosis", "Hypertension"},
                         {"medications", {{{"name", "Amlodipine"}, {"dosage", "5mg"}}, {{"name", ""}}}},
                         {"notes", ""}, {"prescribedDate", kMonday}, {"nextVisitDate", ""}});
    ASSERT_EQ(written.status, 201) << written.body;
    EXPECT_EQ(written.json()["data"]["doctor"]["name"], "Dr. A");
    const std::string rx = written.json()["data"]["id"];
    EXPECT_EQ(call("PATCH", "/doctor/prescriptions/" + rx, token, {{"diagnosis", "Stage 1 hypertension"}}).status, 200);
    // Spaces alone count as no diagnosis. The patient is the doctor's own, so this is a 400 and
    // not a 404.
    EXPECT_EQ(call("POST", "/doctor/patients/" + mine + "/prescriptions", token, {{"diagnosis", "  "}}).status, 400);

    // A doctor of another business with the same login shape sees none of it.
    const Tenant other = create_business(db(), "Other Clinic");
    const std::string other_owner = user(other.business_id);
    const std::string c = add("doctors", {{"name", "Dr. C"}}, other_owner);
    ASSERT_EQ(call("POST", path("doctors/" + c + "/portal-access"), other_owner,
                   {{"email", "c@other.test"}, {"password", "doctor-pass-1"}})
                  .status,
              200);
    // This login is valid and has the same role as Dr. A's, so what it cannot see is withheld by
    // the business and not by the role.
    const std::string outsider = sign_in("c@other.test", "doctor-pass-1");
    EXPECT_EQ(call("GET", "/doctor/patients", outsider).json()["data"].size(), 0u);
    EXPECT_EQ(call("GET", "/doctor/patients/" + mine + "/prescriptions", outsider).status, 404);
    EXPECT_EQ(call("PATCH", "/doctor/prescriptions/" + rx, outsider, {{"diagnosis", "X"}}).status, 404);
    // A taken e-mail is refused.
    EXPECT_EQ(call("POST", path("doctors/" + b + "/portal-access"), owner,
                   {{"email", "c@other.test"}, {"password", "doctor-pass-1"}})
                  .status,
              409);
}

// Each clinical field carries a marker, so one text search finds a leak from whichever field it
// came.
TEST_F(Privacy, TheActivityLogHoldsNoClinicalText) {
    const std::string p = add("patients", {{"name", "Nadia"}, {"medicalHistory", "SECRET-HISTORY"}, {"allergies", "SECRET-ALLERGY"}});
    const std::string rx = add("patients/" + p + "/prescriptions",
                               {{"diagnosis", "SECRET-DIAGNOSIS"}, {"medications", {{{"name", "SECRET-DRUG"}}}}, {"notes", "SECRET-NOTE"}});
    // Changes are tried as well as new records, because a log of changes could copy the old value,
    // the new one or both.
    call("PATCH", path("prescriptions/" + rx), owner, {{"diagnosis", "SECRET-CHANGED"}});
    call("PATCH", path("patients/" + p), owner, {{"medicalHistory", "SECRET-NEW"}});
    add("patients/" + p + "/visits", {{"visitDate", "2027-01-04"}, {"diagnosis", "SECRET-VISIT"}, {"bloodPressure", "120/80"}});
    // Dated far ahead so that the job, running every second, does not find it due during the test.
    add("reminders", {{"title", "Check"}, {"reminderDate", "2999-01-01T10:00"}, {"message", "SECRET-MESSAGE"}});
    // Reads the table directly, so nothing that an endpoint might filter or leave out can hide a
    // leak.
    const auto rows = db().query("SELECT changes, description FROM activity_log WHERE business_id = ?", {clinic.business_id});
    // Two creations, two changes, a visit and a reminder make six. Without this check an empty log
    // would pass the loop below.
    EXPECT_GE(rows.size(), 6u);
    for (const auto& row : rows) {
        // The description may be null, so it is read as optional and counts as empty text.
        const std::string text = row.get<std::string>("changes") + row.get_opt<std::string>("description").value_or("");
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
        // A blood pressure has no room for the marker, so its value is searched for as it was
        // sent.
        EXPECT_EQ(text.find("120/80"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace talvora::test
