// The business code list and the grant rules (see grants.hpp).
#include "people/staff/grants.hpp"

#include <algorithm>
#include <set>

#include "core/api/errors.hpp"

namespace talvora::people::staff {

namespace {

// Holds the permission codes a business can use and decides, from the caller's AuthContext alone,
// who may act and which codes they may pass on. Request data enters through read_codes, which
// yields a list of known codes without repeats; added_codes can narrow that to the new ones for
// check_grant, while check_within looks at the codes a target already has. Refusals leave as
// exceptions, BadRequest for malformed input and Forbidden for missing rights, so returning
// normally means permission. Lists stay small vectors in their given order, searched linearly
// here; only the full code list also has a set for lookups.
bool contains(const Codes& list, std::string_view code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// Counts the raw array entries, repeats included: 201 copies of one code are refused even though
// they would reduce to one.
constexpr std::size_t kMaxCodes = 200;

}  // namespace

const Codes& business_codes() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid. A
    // code left out of this list is rejected by read_codes.
    static const Codes codes = {
        // Sales
        "pos_sales", "view_orders", "process_refunds", "access_referral",
        // Inventory
        "manage_products", "view_products", "manage_categories", "manage_suppliers", "manage_manufacturers",
        "manage_conditions", "manage_misc",
        // Tickets & customers
        "create_tickets", "update_tickets", "manage_customers",
        // HRMS
        "manage_staff", "manage_departments", "manage_attendance", "manage_leave", "manage_claims", "manage_payroll",
        "manage_announcements", "manage_tasks", "manage_reviews", "manage_internal_jobs", "manage_documents",
        "manage_trainings", "manage_transport", "manage_commissions", "manage_kpi_incentives",
        // Finance & projects
        "manage_budgets", "manage_projects", "manage_kanban", "manage_project_sales", "manage_milestones",
        "manage_clients", "manage_marketplaces", "manage_supplier_bills", "manage_payment_accounts",
        "manage_gaming_tickets",
        // Real estate
        "manage_re_properties", "manage_re_leads", "manage_re_deals", "manage_re_leases", "manage_re_rent",
        "manage_re_maintenance", "manage_re_viewings",
        // Reporting
        "view_reports", "view_finance_reports", "view_team_overview", "view_ar_aging", "view_tax_summary",
        "view_activity_logs",
        // Settings
        "system_settings", "manage_invoices", "manage_taxes", "manage_businesses",
        // Integrations
        "ecommerce_shopify", "ecommerce_bigcommerce", "ecommerce_wix", "ecommerce_woocommerce",
        "ecommerce_squarespace", "ecommerce_magento", "ecommerce_opencart", "ecommerce_prestashop",
        "ecommerce_amazon", "ecommerce_ebay", "ecommerce_tiktokshop", "ecommerce_etsy", "ecommerce_walmart",
        "ecommerce_metashops", "ecommerce_googleshopping", "ecommerce_daraz", "ecommerce_lazada", "ecommerce_shopee",
        "manage_email_accounts", "manage_google_sheet_connections",
        // Vendor, advanced
        "access_vendor_buyer", "access_vendor_seller", "access_advanced_analytics", "access_bulk_operations",
        // Medical
        "access_medical", "manage_patients", "manage_doctors", "manage_appointments", "manage_prescriptions",
        "access_medical_reminders", "access_medical_patient_tracking", "access_medical_insurance",
        // Delivery
        "rider_access", "handle_deliveries",
        // Modules
        "access_restaurant", "access_facebook", "access_instagram", "access_whatsapp", "access_factory",
        "access_pharmacy", "internal_chat", "internal_chat_groups",
        // Business codes the role editor does not list
        "device_attendance", "manage_gaming_sessions", "manage_gaming_stations", "access_client_portal",
        "access_vendor", "access_multi_branch_view"};
    return codes;
}

bool is_business_code(std::string_view code) {
    // std::less<> lets find take the string_view directly, without building a temporary string.
    static const std::set<std::string, std::less<>> known(business_codes().begin(), business_codes().end());
    return known.find(code) != known.end();
}

// A business_id of 0 means the caller is outside any business, so the "admin" role alone does not
// make an owner.
bool is_owner(const AuthContext& ctx) { return ctx.business_id != 0 && ctx.role == "admin"; }

// Looks at the caller's own list only; ownership is not implied, so the rules below test is_owner
// separately.
bool holds(const AuthContext& ctx, std::string_view code) { return contains(ctx.permission_codes, code); }

bool owner_or_any(const AuthContext& ctx, std::initializer_list<std::string_view> codes) {
    if (ctx.business_id == 0) return false;
    if (is_owner(ctx)) return true;
    // With an empty `codes` this is false, which leaves only the owner.
    return std::any_of(codes.begin(), codes.end(), [&](std::string_view c) { return holds(ctx, c); });
}

void require(const AuthContext& ctx, std::initializer_list<std::string_view> codes) {
    // Tested first so that this case gets its own message; owner_or_any would also refuse it, but
    // only with the general one.
    if (ctx.business_id == 0) throw Forbidden("This action needs a business account");
    if (!owner_or_any(ctx, codes)) throw Forbidden();
}

Codes read_codes(const Json& value, std::string_view field) {
    const std::string name(field);
    if (!value.is_array()) throw BadRequest(name, name + " must be a list of permission codes");
    // Checked before the loop, because each entry is compared with the whole result so far.
    if (value.size() > kMaxCodes) throw BadRequest(name, name + " holds too many codes");
    Codes out;
    for (const auto& item : value) {
        if (!item.is_string()) throw BadRequest(name, name + " must be a list of permission codes");
        const auto& code = item.get_ref<const std::string&>();
        if (!is_business_code(code)) throw BadRequest(name, "Unknown permission code: " + code);
        // The first occurrence fixes the position: "pos_sales", "view_orders", "pos_sales" gives
        // "pos_sales", "view_orders".
        if (!contains(out, code)) out.push_back(code);
    }
    return out;
}

void check_grant(const AuthContext& ctx, const Codes& added) {
    for (const auto& code : added) {
        // An empty business list means no restriction. This limit comes before the owner test
        // because it binds the owner as well.
        if (!ctx.business_permission_codes.empty() && !contains(ctx.business_permission_codes, code))
            throw Forbidden("The permission \"" + code + "\" is not enabled for your business");
        if (!is_owner(ctx) && !holds(ctx, code))
            throw Forbidden("You cannot grant the permission \"" + code + "\", which you do not hold");
    }
}

void check_within(const AuthContext& ctx, const Codes& target_codes) {
    if (is_owner(ctx)) return;
    // Compares with the caller's codes only, not with the business list, so a code the business no
    // longer enables does not by itself block the change.
    for (const auto& code : target_codes)
        if (!holds(ctx, code)) throw Forbidden("You cannot manage an account or role with permissions you do not hold");
}

// `a` is taken by value and becomes the result. Since it grows during the loop, a code repeated in
// `b` is added once.
Codes merged(Codes a, const Codes& b) {
    for (const auto& c : b)
        if (!contains(a, c)) a.push_back(c);
    return a;
}

Codes without(const Codes& a, const Codes& b) {
    Codes out;
    for (const auto& c : a)
        if (!contains(b, c)) out.push_back(c);
    return out;
}

// The arguments swap on purpose: before {x, y} and after {y, z} gives {z}. The dropped x is not
// reported.
Codes added_codes(const Codes& before, const Codes& after) { return without(after, before); }

Json codes_json(const Codes& codes) { return Json(codes); }

}  // namespace talvora::people::staff
