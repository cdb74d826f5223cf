// Lease signatures over HTTP: the mailed link opens only its lease and signs
// once; an expired, used or unknown link signs nothing; the signature keeps
// the digest of the lease text, so a later change shows; in-person signing
// stays with the staff endpoint.
#include "real_estate_fixture.hpp"

namespace talvora::test {
namespace {

// The tests walk the signer's path: request() has the link mailed, mailed_token() reads the token
// out of that mail, and sign() uses it. The mail is the source of the token because the table
// holds only its digest.
class RealEstateSigning : public RealEstateTest {
protected:
    // The token of the last signing link mailed to `email`.
    std::string mailed_token(const std::string& email) {
        // The last mail wins, so after a second request to the same address this returns the newer
        // token. An empty string means no mail or no link was found.
        const auto mails = mails_to(email);
        if (mails.empty()) return {};
        const std::string& m = mails.back();
        const auto at = m.find("/sign/");
        if (at == std::string::npos) return {};
        std::string token;
        // The offset of 6 is the length of "/sign/"; the token runs until the first character that
        // cannot belong to it.
        for (std::size_t i = at + 6; i < m.size(); ++i) {
            const char c = m[i];
            // The cast is needed because std::isalnum is undefined for negative char values, which
            // bytes outside ASCII can have.
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '=')) break;
            if (c == '=' && i + 2 < m.size() && m[i + 1] == '\r') break;  // quoted-printable soft break
            token += c;
        }
        return token;
    }
    // A wrong status is recorded with EXPECT and not ASSERT, since GoogleTest's fatal assertions
    // cannot be used in a function that returns a value.
    std::string request(const std::string& lease_id, const std::string& email) {
        auto r = call("POST", path("signature-requests"), owner,
                      {{"documentType", "lease"}, {"leaseId", lease_id}, {"signerName", "Omar Haddad"},
                       {"signerEmail", email}, {"signerRole", "tenant"}, {"channel", "remote"}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"].value("id", "");
    }
    static constexpr const char* kPng = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
    // The call names no user: the token in the path is all that the public endpoint gets to
    // identify the signer.
    HttpResponse sign(const std::string& token, const std::string& name = "Omar Haddad") {
        return call("POST", "/public/lease-signatures/" + token, "", {{"typedName", name}, {"signatureImageDataUrl", kPng}});
    }
};

TEST_F(RealEstateSigning, AMailedLinkSignsItsLeaseOnce) {
    const auto units = building(2);
    const std::string lease_id = lease(units[0], day(0), day(364)).json()["data"]["id"];
    // A second lease exists so that the page could show the wrong one; the check for RE-L-0001
    // below proves it does not.
    lease(units[1], day(0), day(364));
    request(lease_id, "omar@example.com");
    const std::string token = mailed_token("omar@example.com");
    ASSERT_GE(token.size(), 40u) << mails_to("omar@example.com").back();
    // Only the digest is stored.
    EXPECT_FALSE(db().query_row("SELECT id FROM re_signature_requests WHERE token_digest = ?", {token}).has_value());

    // Opening the page does not use up the link: the same token still signs further down.
    auto page = call("GET", "/public/lease-signatures/" + token, "");
    ASSERT_EQ(page.status, 200) << page.body;
    const Json view = page.json()["data"];
    EXPECT_EQ(view["lease"]["referenceNumber"], "RE-L-0001");
    EXPECT_EQ(view["businessName"], "Keystone Homes");
    EXPECT_NE(view["leaseText"].get<std::string>().find("Rent: USD 1200.50 Monthly"), std::string::npos);
    // The public view shows the reference number but leaves out the internal id.
    EXPECT_FALSE(view["lease"].contains("id"));

    // An image that is not one and a missing name are both refused, and neither attempt spends the
    // link, as the race that follows still has a winner.
    EXPECT_EQ(call("POST", "/public/lease-signatures/" + token, "", {{"typedName", "Omar"}, {"signatureImageDataUrl", "data:text/html,<b>"}}).status, 400);
    EXPECT_EQ(call("POST", "/public/lease-signatures/" + token, "", {{"signatureImageDataUrl", kPng}}).status, 400);
    // Four signers race with one token: one gets 200 and the other three get 410, the same answer
    // a used link gives later.
    const auto raced = at_once(4, [&](int) { return sign(token); });
    EXPECT_EQ(count_status(raced, 200), 1);
    EXPECT_EQ(count_status(raced, 410), 3);
    auto again = call("GET", "/public/lease-signatures/" + token, "");
    EXPECT_EQ(again.status, 410);
    EXPECT_EQ(again.json()["message"], "This signing link has already been used.");
    // A token that was never issued gives 404, which keeps it apart from a used or expired one
    // with 410.
    EXPECT_EQ(call("GET", "/public/lease-signatures/not-a-token", "").status, 404);
    EXPECT_EQ(sign("not-a-token").status, 404);

    const auto row = db().query_row("SELECT typed_name, signature_image, signed_at, signer_address, lease_digest "
                                    "FROM re_signature_requests WHERE lease_id = ?", {std::stoll(lease_id)});
    EXPECT_EQ(row->get<std::string>("typed_name"), "Omar Haddad");
    EXPECT_EQ(row->get<std::string>("signature_image"), kPng);
    EXPECT_NE(row->get<std::string>("signer_address").find("omar@example.com"), std::string::npos);
    EXPECT_EQ(row->get<std::string>("lease_digest").size(), 64u);

    // The lease list is fetched anew on each call, so "intact" reflects the lease as it is at that
    // moment. If the lease is not listed, the empty array makes the size check fail.
    auto signatures = [&] {
        const Json leases = call("GET", path("leases"), owner).json()["data"];
        for (const auto& l : leases)
            if (l["id"] == lease_id) return l.value("signatures", Json::array());
        return Json::array();
    };
    ASSERT_EQ(signatures().size(), 1u);
    EXPECT_EQ(signatures()[0]["status"], "Signed");
    EXPECT_EQ(signatures()[0]["intact"], true);

    // In-person signing needs no email address, since no link has to be mailed.
    auto lease_detail = call("POST", path("signature-requests"), owner,
                             {{"leaseId", lease_id}, {"signerName", "Agent"}, {"signerRole", "agent"}, {"channel", "in_person"}});
    ASSERT_EQ(lease_detail.status, 201);
    const std::string in_person = lease_detail.json()["data"]["id"];
    // The refused image leaves the request open, so the next call can still sign it; a third call
    // meets a signed request and gets 409.
    EXPECT_EQ(call("POST", path("signature-requests/" + in_person + "/sign-in-person"), owner, {{"signatureImageDataUrl", "x"}}).status, 400);
    EXPECT_EQ(call("POST", path("signature-requests/" + in_person + "/sign-in-person"), owner, {{"signatureImageDataUrl", kPng}}).status, 200);
    EXPECT_EQ(call("POST", path("signature-requests/" + in_person + "/sign-in-person"), owner, {{"signatureImageDataUrl", kPng}}).status, 409);
    const Tenant other = create_business(db(), "Elsewhere");
    EXPECT_EQ(call("POST", path("signature-requests/" + in_person + "/sign-in-person"), user(other.business_id),
                   {{"signatureImageDataUrl", kPng}}).status, 404);
    // The lease id is valid, but it belongs to another business, so the request fails as if the
    // lease did not exist.
    EXPECT_EQ(call("POST", path("signature-requests"), user(other.business_id),
                   {{"leaseId", lease_id}, {"signerName", "X"}, {"signerEmail", "x@example.com"}}).status, 404);

    // A later change of the lease shows against what was signed.
    db().execute("UPDATE re_leases SET rent_minor = 99900 WHERE id = ?", {std::stoll(lease_id)});
    EXPECT_EQ(signatures()[0]["intact"], false);
}

TEST_F(RealEstateSigning, AnExpiredLinkSignsNothing) {
    const auto units = building(1);
    const std::string lease_id = lease(units[0], day(0), day(364)).json()["data"]["id"];
    request(lease_id, "late@example.com");
    const std::string token = mailed_token("late@example.com");
    ASSERT_FALSE(token.empty());
    // No WHERE is needed because this is the only request so far; its expiry is simply moved into
    // the past.
    db().execute("UPDATE re_signature_requests SET expires_at = '2000-01-01T00:00:00.000Z'");
    auto page = call("GET", "/public/lease-signatures/" + token, "");
    EXPECT_EQ(page.status, 410);
    EXPECT_EQ(page.json()["message"], "This signing link has expired.");
    EXPECT_EQ(sign(token).status, 410);
    // The refused attempt must leave the request as it was, without a signature or a new status.
    EXPECT_EQ(db().query_row("SELECT status FROM re_signature_requests")->get<std::string>(0), "Pending");

    // A request for an ended lease is refused, and so is signing a lease that ended since.
    request(lease_id, "late@example.com");
    // This link is requested while the lease still runs, because a request made after the
    // termination is refused. The token comes from the second mail to this address.
    const std::string fresh = mailed_token("late@example.com");
    ASSERT_EQ(call("POST", path("leases/" + lease_id + "/terminate"), owner, Json::object()).status, 200);
    // The link itself has neither expired nor been used, so the answer is 409 for the ended lease
    // and not 410.
    EXPECT_EQ(sign(fresh).status, 409);
    EXPECT_EQ(call("POST", path("signature-requests"), owner,
                   {{"leaseId", lease_id}, {"signerName", "X"}, {"signerEmail", "x@example.com"}}).status, 409);
}

}  // namespace
}  // namespace talvora::test
