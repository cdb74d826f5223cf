// Expense claims: staff claim money back for themselves; the owner or a
// holder of "manage_claims" approves or rejects the claims of others, never
// their own. A decision moves a claim out of "Pending" once (a conditional
// update, so two concurrent decisions cannot both land). Approved claims
// stay unpaid until payroll marks them paid with a payslip.
#include <cctype>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "people/hr-records/handlers.hpp"

namespace talvora::people::hr_records {

namespace {

// One claim: 10,000,000.00 at most, so sums of a business's claims stay exact.
constexpr money::Minor kMaxClaim = 1'000'000'000;

// The text ends in a space because callers append their own WHERE to it, and those conditions must
// use the alias c. The reviewer is a LEFT JOIN since a pending claim has none; an inner join there
// would drop every claim still waiting for a decision.
constexpr std::string_view kClaimColumns =
    "SELECT c.id, c.user_id, u.name AS user_name, c.title, c.description, c.amount_minor, c.receipt_url, c.status, "
    "c.admin_notes, c.category_id, c.reviewed_by_id, r.name AS reviewed_by_name, c.reviewed_at, c.paid_payslip_id, "
    "c.created_at, c.updated_at FROM hr_claims c "
    "JOIN users u ON u.id = c.user_id "
    "LEFT JOIN users r ON r.id = c.reviewed_by_id ";
// Matching business_id as well as id keeps a claim from naming a category of another business.
constexpr std::string_view kCategory = "SELECT name, amount_minor FROM hr_claim_categories WHERE id = ? AND business_id = ?";
constexpr std::string_view kInsertClaim =
    "INSERT INTO hr_claims (business_id, user_id, category_id, title, description, amount_minor, receipt_url, status, "
    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'Pending', ?, ?)";
// The values bind in this order: status, notes, reviewer, reviewed_at, updated_at, then the claim
// and its business. The number of rows changed tells the caller whether the claim was still
// pending.
constexpr std::string_view kDecide =
    "UPDATE hr_claims SET status = ?, admin_notes = ?, reviewed_by_id = ?, reviewed_at = ?, updated_at = ? "
    "WHERE id = ? AND business_id = ? AND status = 'Pending'";

// Serves both the replies and the audit entries, so the before and after of a decision have the
// same shape. "paid" is not a stored flag: it is true as soon as the claim carries a payslip id.
Json claim_json(const data::Row& row) {
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"user", app::person_or_null(row, "user_id", "user_name")},
            {"title", row.get<std::string>("title")},
            {"description", app::text_or_null(row, "description")},
            {"amount", money::minor_json(row.get<std::int64_t>("amount_minor"))},
            {"receiptUrl", app::text_or_null(row, "receipt_url")},
            {"status", row.get<std::string>("status")},
            {"adminNotes", app::text_or_null(row, "admin_notes")},
            {"categoryId", app::id_or_null(row, "category_id")},
            {"reviewedBy", app::person_or_null(row, "reviewed_by_id", "reviewed_by_name")},
            {"reviewedAt", app::text_or_null(row, "reviewed_at")},
            {"paid", !row.is_null("paid_payslip_id")},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

// Gives an empty result for a claim of another business just as for an id that does not exist, so
// callers answer "not found" to both.
std::optional<data::Row> find_claim(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    return s.query_row(std::string(kClaimColumns) + "WHERE c.id = ? AND c.business_id = ?", {id, ctx.business_id});
}

// A receipt address: an http(s) address or an upload's path, nothing that a
// link could run.
std::optional<std::string> receipt_url(const Json& body) {
    // The outer optional is empty when the field was left out and the inner one when it was
    // cleared; for a new claim both mean no receipt.
    auto url = app::clearable_text(body, "receiptUrl", 2000);
    if (!url || !*url) return std::nullopt;
    std::string lower = **url;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("https://", 0) != 0 && lower.rfind("http://", 0) != 0 && lower.rfind("/uploads/", 0) != 0)
        throw BadRequest("receiptUrl", "Receipt URL must be a web address");
    return **url;
}

// Shared by approve_claim and reject_claim, which differ only in the status they pass. That status
// goes straight into the row, so it must be one of the words list_claims filters and counts by.
Response decide(Request& request, Services& services, const std::string& status) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_claims"});
    const std::int64_t id = request.id_param();
    // A decision may come without a body, which then counts as an empty object and so as no notes.
    // The const reference keeps the resulting temporary alive to the end of the function.
    const Json& body = request.body.empty() ? Json::object() : app::object_body(request);
    const auto notes = app::clearable_text(body, "adminNotes", 2000).value_or(std::nullopt);
    const Json record = services.db.transaction([&](data::Session& s) {
        // Read before the update for three uses: to tell a missing claim from a reviewed one, to
        // check whose claim it is, and to give the audit entry its "before".
        const auto before = find_claim(s, ctx, id);
        if (!before) throw NotFound("Claim not found");
        // Compares with the claim's own user, so the rule binds the owner as well as members
        // holding the code.
        if (before->get<std::int64_t>("user_id") == ctx.user_id) throw Forbidden("You cannot review your own claim");
        // Taken once so that reviewed_at and updated_at are equal for the decision.
        const std::string now = data::now_timestamp();
        // The claim is known to exist here, so zero changed rows means it is no longer pending.
        // Rejecting a claim that is already approved matches no row and ends in Conflict, before
        // any audit entry is written.
        if (s.execute(kDecide, {status, app::value_of(notes), ctx.user_id, now, now, id, ctx.business_id}) == 0)
            throw Conflict("This claim has already been reviewed");
        // Read again instead of patched in memory, so the reply carries the reviewer's name from
        // the join and the values as stored.
        const Json after = claim_json(*find_claim(s, ctx, id));
        data::record_audit(s, &ctx, "update", "claim", id, claim_json(*before), after, "Claim " + status);
        return after;
    });
    return app::ok(record, "Claim " + std::string(status == "Approved" ? "approved" : "rejected"));
}

}  // namespace

// Builds one WHERE and one parameter list side by side, then uses them for the total, the page and
// the status counts. Each added condition needs its value appended at the same point, or the
// placeholders bind to the wrong values.
Response list_claims(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    // A manager who asks for ?mine=true gets the same narrow list as other staff; for members
    // without the code the parameter changes nothing.
    const bool all = owner_or_any(ctx, {"manage_claims"}) && !mine_only(request);
    const app::Paging paging = app::paging(request, 10);
    std::string where = "WHERE c.business_id = ?";
    std::vector<data::Value> params = {ctx.business_id};
    if (!all) {
        where += " AND c.user_id = ?";
        params.emplace_back(ctx.user_id);
    }
    // Copied before the status filter is added, so the counts further down cover all statuses
    // whichever one is being viewed.
    std::vector<data::Value> scope = params;
    // A missing status, an empty one and "all" each mean no filter; other words must match the
    // stored spelling exactly, so "pending" is refused.
    if (auto status = request.query_param("status"); status && !status->empty() && *status != "all") {
        if (*status != "Pending" && *status != "Approved" && *status != "Rejected")
            throw BadRequest("status", "status must be Pending, Approved or Rejected");
        where += " AND c.status = ?";
        params.emplace_back(*status);
    }
    return services.db.with_session([&](data::Session& s) {
        // COUNT without GROUP BY yields one row even when nothing matches, so the result can be
        // dereferenced directly.
        const auto total = s.query_row("SELECT COUNT(*) AS n FROM hr_claims c " + where, params)->get<std::int64_t>("n");
        // LIMIT and OFFSET go into a copy, as they have no placeholders in the count query.
        auto page_params = params;
        page_params.emplace_back(static_cast<std::int64_t>(paging.limit));
        page_params.emplace_back(paging.offset());
        // The id breaks ties between claims created at the same time; without it such claims could
        // swap places between pages and be shown twice or not at all.
        Json rows = app::rows_json(s.query(std::string(kClaimColumns) + where + " ORDER BY c.created_at DESC, c.id DESC LIMIT ? OFFSET ?",
                                       page_params), claim_json);
        // Starts at zero for each status because GROUP BY returns no row for a status without
        // claims.
        Json counts = {{"Pending", 0}, {"Approved", 0}, {"Rejected", 0}};
        money::Minor approved = 0;
        // Cuts the status condition off again to match the values in scope. "WHERE c.business_id =
        // ? AND c.user_id = ? AND c.status = ?" keeps its first two conditions, for two values.
        // Without a filter find gives npos and substr keeps the whole text. The searched text must
        // stay the same as the one appended above.
        std::string scope_where = where.substr(0, where.find(" AND c.status"));
        for (const auto& row : s.query("SELECT c.status, COUNT(*) AS n, SUM(c.amount_minor) AS amount FROM hr_claims c " +
                                           scope_where + " GROUP BY c.status",
                                       scope)) {
            const auto status = row.get<std::string>("status");
            counts[status] = row.get<std::int64_t>("n");
            // Sums approved claims whether or not they have been paid.
            if (status == "Approved") approved = row.get<std::int64_t>("amount");
        }
        return Response::json(app::paged_a(std::move(rows), total,
                                           {{"statusCounts", counts}, {"approvedAmount", money::minor_json(approved)},
                                            {"page", paging.page}, {"limit", paging.limit}}));
    });
}

// Reads the fields first and requires title and amount only inside the transaction, because a
// category may still supply them.
Response submit_claim(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const auto category = app::optional_id(body, "categoryId");
    // A minimum length of 0 lets an empty title through here, so that the category's name can
    // replace it.
    auto title = app::optional_text(body, "title", {0, 200});
    auto amount = money::optional_minor(body, "amount", 0, kMaxClaim);
    auto description = app::clearable_text(body, "description", 2000).value_or(std::nullopt);
    const auto receipt = receipt_url(body);
    const Json record = services.db.transaction([&](data::Session& s) {
        if (category) {
            // A category fills in what the claim leaves out.
            const auto row = s.query_row(kCategory, {*category, business});
            if (!row) throw BadRequest("categoryId", "Claim category not found");
            // An empty title is replaced like a missing one, but an amount is taken from the
            // category only when it was left out. An amount sent as 0 stays 0 and is refused
            // below.
            if (!title || title->empty()) title = row->get<std::string>("name");
            if (!amount) amount = row->get<std::int64_t>("amount_minor");
        }
        if (!title || title->empty()) throw BadRequest("title", "title is required");
        if (!amount) throw BadRequest("amount", "amount is required");
        // Also catches a zero that came from the category: one with amount 0, such as the demo's
        // "Overtime", needs the amount stated in the claim.
        if (*amount <= 0) throw BadRequest("amount", "amount must be above 0");
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(kInsertClaim, {business, ctx.user_id,
                                                         category ? data::Value(*category) : data::Value(nullptr),
                                                         *title, app::value_of(description), *amount,
                                                         app::value_of(receipt), now, now});
        // The insert returns only the id; reading the row back adds the user's name for the reply
        // and the audit entry.
        const Json after = claim_json(*find_claim(s, ctx, id));
        data::record_audit(s, &ctx, "create", "claim", id, Json::object(), after, "Claim submitted");
        return after;
    });
    return app::ok(record, "Claim submitted", 201);
}

Response approve_claim(Request& request, Services& services) { return decide(request, services, "Approved"); }
Response reject_claim(Request& request, Services& services) { return decide(request, services, "Rejected"); }

}  // namespace talvora::people::hr_records
