// The client portal: a mailed invitation that works once, a client that sees
// only its own projects and invoices (a second client of the same business
// sees nothing of the first), private payment proofs, and a rejected proof
// that leaves the invoice unpaid.
#include "finance/expenses/tests/finance_fixture.hpp"

namespace talvora::test {
namespace {

// Fixture for the portal tests. Its helpers follow the route of a real client: the business grants
// access, the token is read from the mail, the invitation is accepted with a password, and that
// password signs the client in.
class Portal : public FinanceTest {
protected:
    // The invitation token of the newest mail to `email`.
    std::string invitation_token(const std::string& email) {
        // Without a mail the result is an empty string, which the caller notices through its own
        // checks.
        const auto mails = mails_to(email);
        if (mails.empty()) return {};
        std::string text = mails.back();
        // The mail body is quoted-printable, where a long line is broken by "=" and a line end.
        // These three characters are taken out before the search, since a break could fall inside
        // the link and cut the token in two.
        for (std::size_t at; (at = text.find("=\r\n")) != std::string::npos;) text.erase(at, 3);
        const auto at = text.find("/portal-invite/");
        // 15 is the length of "/portal-invite/", and the token is the 64 characters after it.
        return at == std::string::npos ? std::string() : text.substr(at + 15, 64);
    }
    // A client with portal access whose password is set; its signed-in token.
    std::string portal_client(const std::string& name, const std::string& email, std::string* id = nullptr) {
        const std::string cid = add("/admin/project-clients", {{"name", name}, {"email", email}})["id"];
        if (id) *id = cid;
        // The password sent with the grant is not the one used to sign in below; the client sets
        // its own when it accepts.
        const auto r = call("POST", "/admin/project-clients/" + cid + "/portal-access", owner, {{"password", "Ignored1"}});
        // EXPECT is used here because the ASSERT macros need a function that returns void. After a
        // failure the helper goes on, and the tests check the returned token.
        EXPECT_EQ(r.status, 200) << r.body;
        const auto a = call("POST", "/client/accept-invitation", "",
                            {{"token", invitation_token(email)}, {"password", "Secret123"}});
        EXPECT_EQ(a.status, 200) << a.body;
        return sign_in(email, "Secret123");
    }
    // Uploads a small image as the signed-in user and returns its address, or an empty string if
    // the answer has none. It goes through `request` because the body is multipart and not JSON.
    std::string upload(const std::string& token) {
        const auto r = request("POST", server().url("/api/v1/upload?private=1"),
                               multipart_body({{"file", "receipt.png", tiny_png(), "image/png"}}),
                               {"Content-Type: " + multipart_type(), bearer(token)});
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json()["data"].value("url", "");
    }
};

TEST_F(Portal, AnInvitationSetsThePasswordOnce) {
    // The address is entered in mixed case on purpose: the portal account is expected in lower
    // case below and is used that way to sign in.
    const std::string cid = add("/admin/project-clients", {{"name", "Acme"}, {"email", "Buyer@Acme.test"}})["id"];
    const std::string base = "/admin/project-clients/" + cid;
    EXPECT_EQ(get_data(base + "/portal-status")["hasPortalAccess"], false);
    auto r = call("POST", base + "/portal-access", owner, {{"password", "Chosen123"}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(get_data(base + "/portal-status")["email"], "buyer@acme.test");
    // The business's password is never taken.
    EXPECT_TRUE(sign_in("buyer@acme.test", "Chosen123").empty());
    const std::string token = invitation_token("buyer@acme.test");
    ASSERT_EQ(token.size(), 64u);
    // Looks for the token itself in the hash column. Finding no row shows that the mailed value is
    // not what the table stores.
    EXPECT_FALSE(db().query_row("SELECT 1 FROM client_portal_invitations WHERE token_hash = ?", {token}));

    // The order of these three calls matters. A weak password is refused without using up the
    // token, the same token then works once, and after that even a good password is refused.
    EXPECT_EQ(call("POST", "/client/accept-invitation", "", {{"token", token}, {"password", "weak"}}).status, 400);
    EXPECT_EQ(call("POST", "/client/accept-invitation", "", {{"token", token}, {"password", "Secret123"}}).status, 200);
    EXPECT_EQ(call("POST", "/client/accept-invitation", "", {{"token", token}, {"password", "Other1234"}}).status, 400);
    const std::string client = sign_in("buyer@acme.test", "Secret123");
    ASSERT_FALSE(client.empty());
    EXPECT_EQ(call("GET", "/client/invoices", client).status, 200);
    // A portal login reaches nothing of the business.
    EXPECT_EQ(call("GET", "/admin/project-clients", client).status, 403);
    EXPECT_EQ(call("GET", base + "/invoices", client).status, 403);

    // An expired invitation is refused; a fresh grant replaces the old link.
    ASSERT_EQ(call("POST", base + "/portal-access", owner, Json::object()).status, 200);
    const std::string fresh = invitation_token("buyer@acme.test");
    // Sets all stored invitations to a past date, which includes the fresh one, instead of waiting
    // for it to run out.
    db().execute("UPDATE client_portal_invitations SET expires_at = '2020-01-01T00:00:00.000Z'");
    // The password is of an accepted form, so the expiry is what causes the refusal.
    EXPECT_EQ(call("POST", "/client/accept-invitation", "", {{"token", fresh}, {"password", "Secret999"}}).status, 400);

    ASSERT_EQ(call("DELETE", base + "/portal-access", owner).status, 200);
    EXPECT_EQ(get_data(base + "/portal-status")["hasPortalAccess"], false);
    // The client's token was issued before access was withdrawn, so withdrawing must also end
    // sessions that are already open.
    EXPECT_EQ(call("GET", "/client/invoices", client).status, 401);
    EXPECT_TRUE(sign_in("buyer@acme.test", "Secret123").empty());
    // Access given again opens only through the new invitation, never the old password.
    ASSERT_EQ(call("POST", base + "/portal-access", owner, Json::object()).status, 200);
    // The account existed before with this password. Granting access again must not bring the old
    // password back to life before the new invitation is accepted.
    EXPECT_TRUE(sign_in("buyer@acme.test", "Secret123").empty());
    EXPECT_EQ(call("POST", "/client/accept-invitation", "",
                   {{"token", invitation_token("buyer@acme.test")}, {"password", "Again1234"}}).status, 200);
    EXPECT_FALSE(sign_in("buyer@acme.test", "Again1234").empty());

    const std::string bare = add("/admin/project-clients", {{"name", "No Mail"}})["id"];
    EXPECT_EQ(call("POST", "/admin/project-clients/" + bare + "/portal-access", owner, Json::object()).status, 400);
    // Being allowed to manage clients is not enough to hand out portal access.
    const std::string staff = user(shop.business_id, "staff", R"(["manage_clients"])");
    EXPECT_EQ(call("POST", base + "/portal-access", staff, Json::object()).status, 403);
}

TEST_F(Portal, EachClientSeesOnlyItsOwn) {
    std::string first_id, second_id;
    const std::string first = portal_client("First", "first@c.test", &first_id);
    const std::string second = portal_client("Second", "second@c.test", &second_id);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The project, its expense and the invoice all belong to the first client; the second has a
    // login but no data, so anything it sees would be a leak.
    const Json project = add("/admin/projects", {{"name", "Storefront"}, {"projectClientId", first_id}});
    add("/admin/projects/" + project["id"].get<std::string>() + "/expenses",
        {{"title", "Ads"}, {"amount", 20}, {"currency", "USD"}, {"expenseDate", "2026-03-11"}});
    const Json inv = add("/admin/project-clients/" + first_id + "/invoices",
                         {{"lineItems", Json::array({{{"description", "Build"}, {"amount", 80}}})},
                          {"thirdPartyEnabled", true},
                          {"thirdPartyPercentage", 10}});
    const std::string pid = project["id"], iid = inv["id"];

    EXPECT_EQ(get_data("/client/projects", first).size(), 1u);
    EXPECT_EQ(get_data("/client/projects/" + pid, first)["project"]["name"], "Storefront");
    EXPECT_EQ(get_data("/client/projects/" + pid, first)["expenses"].size(), 1u);
    EXPECT_EQ(get_data("/client/dashboard", first)["totalProjects"], 1);
    const Json mine = get_data("/client/invoices", first);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_FALSE(mine[0].contains("thirdPartyAmount"));  // internal to the business

    // Lists answer the second client with nothing in them, while asking for a project by its id
    // gives 404.
    EXPECT_EQ(get_data("/client/projects", second).size(), 0u);
    EXPECT_EQ(get_data("/client/invoices", second).size(), 0u);
    EXPECT_EQ(get_data("/client/dashboard", second)["totalProjects"], 0);
    EXPECT_EQ(call("GET", "/client/projects/" + pid, second).status, 404);
    // The same upload is used in both refusals. The second client owns the file but not the
    // invoice (404), and the first owns the invoice but not the file (400).
    const std::string theirs = upload(second);
    EXPECT_EQ(call("PATCH", "/client/invoices/" + iid + "/submit-proof", second, {{"proofUrl", theirs}}).status, 404);
    // The first client cannot pass off the second's upload as its proof.
    EXPECT_EQ(call("PATCH", "/client/invoices/" + iid + "/submit-proof", first, {{"proofUrl", theirs}}).status, 400);

    const std::string proof = upload(first);
    auto r = call("PATCH", "/client/invoices/" + iid + "/submit-proof", first, {{"proofUrl", proof}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["status"], "Payment Submitted");
    // A proof is already waiting for a decision, so another cannot be submitted until it is
    // rejected.
    EXPECT_EQ(call("PATCH", "/client/invoices/" + iid + "/submit-proof", first, {{"proofUrl", proof}}).status, 409);
    EXPECT_EQ(call("GET", "/client/invoices/" + iid + "/proof", first).status, 200);
    // The proof follows the same ownership as its invoice: its client and its business can open
    // it, and anyone else tried here gets 404.
    EXPECT_EQ(call("GET", "/client/invoices/" + iid + "/proof", second).status, 404);
    const std::string admin_proof = "/admin/project-clients/" + first_id + "/invoices/" + iid + "/proof";
    EXPECT_EQ(call("GET", admin_proof, owner).status, 200);
    const Tenant other = create_business(db(), "Other Studio");
    EXPECT_EQ(call("GET", admin_proof, user(other.business_id)).status, 404);
    // The stored file is not at its public address any more.
    const std::string key = proof.substr(proof.find_last_of('/') + 1);
    // Fetched without a login from the public folder under the file's own name, which is the last
    // part of the upload address.
    EXPECT_EQ(request("GET", server().url("/uploads/" + key), "", {}).status, 404);

    // A rejected proof leaves the invoice unpaid; a confirmed one pays it.
    const std::string admin = "/admin/project-clients/" + first_id + "/invoices/" + iid;
    r = call("PATCH", admin + "/reject-proof", owner);
    ASSERT_EQ(r.status, 200) << r.body;
    // The status returns to what it was before the submission, and no money is counted in the
    // invoice or in the summary.
    EXPECT_EQ(r.json()["data"]["status"], "Draft");
    EXPECT_EQ(r.json()["data"]["amountPaid"], 0);
    EXPECT_EQ(get_data("/admin/project-clients/invoice-summary")["byCurrency"][""]["paid"], 0);
    // With the proof gone there is nothing left to reject.
    EXPECT_EQ(call("PATCH", admin + "/reject-proof", owner).status, 409);
    // A rejection reopens the invoice for a new proof, sent here as a new upload. Recording the
    // full 80 then settles it, and the client sees the result on its side.
    ASSERT_EQ(call("PATCH", "/client/invoices/" + iid + "/submit-proof", first, {{"proofUrl", upload(first)}}).status, 200);
    r = call("PATCH", admin + "/record-payment", owner, {{"amount", 80}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(get_data("/client/invoices", first)[0]["status"], "Paid");
}

}  // namespace
}  // namespace talvora::test
