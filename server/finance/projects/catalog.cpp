// Project clients and marketplaces on the declared-resource kit, and the
// fixed category table that decides a project's income mode and entry table.
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

// Built on the first call and kept for the life of the program, so every caller shares one const
// object by reference. Changing a field row, such as the one that ties contactPerson to the
// contact_person column, changes the resource for all of them.
const app::resource::Resource& clients() {
    using app::resource::Kind;
    // The lambda is called on the spot because before_delete is assigned after the braced
    // initialisation. Once it returns, r is const and the hook can no longer be swapped.
    static const app::resource::Resource r = [] {
        app::resource::Resource out{
        "project_clients",
        "project_client",
        "Client",
        {{"name", "name", Kind::Text, true, 200},
         {"company", "company", Kind::Text, false, 200},
         {"contactPerson", "contact_person", Kind::Text, false, 200},
         {"phone", "phone", Kind::Phone, false, 40},
         {"email", "email", Kind::Email, false, 254},
         {"notes", "notes", Kind::Text, false, 2000}},
        {"name", "company", "contact_person", "email", "phone"},
        {"name"},
        {{"projects", "project_client_id"}}};
        out.before_delete = client_leaving;
        return out;
    }();
    return r;
}

// This resource has no delete hook, so the braces can initialise the static directly. The default
// colour is also one of the ten choices; keep it among them when the palette is edited.
const app::resource::Resource& marketplaces() {
    using app::resource::Kind;
    static const app::resource::Resource r{
        "project_marketplaces",
        "project_marketplace",
        "Marketplace",
        {{"name", "name", Kind::Text, true, 100},
         {"description", "description", Kind::Text, false, 500},
         {"color", "color", Kind::Choice, false, 16,
          {"#3b82f6", "#10b981", "#f59e0b", "#ef4444", "#8b5cf6", "#ec4899", "#14b8a6", "#f97316", "#6366f1", "#84cc16"},
          "#3b82f6"}},
        {"name"},
        {"name"}};
    return r;
}

// Row order matters only at the front, since category_of falls back to the first row. In each row
// a recurring mode goes with an entry table, while milestone and fixed rows have T::None. Only
// Universal rows list extra fields, and read_category_entry uses them to check the extraFields of
// an entry.
const std::vector<Category>& category_table() {
    using T = EntryTable;
    static const std::vector<Category> table{
        {"ecommerce", "E-commerce", "recurring", T::Ecommerce, {}},
        {"call_center", "Call Center", "recurring", T::CallCenter, {}},
        {"seo", "SEO", "recurring", T::Universal,
         {{"keywords", "Keyword(s)", "text"}, {"currentRanking", "Current Ranking", "text"},
          {"targetRanking", "Target Ranking", "text"}}},
        {"digital_marketing", "Digital Marketing / Social Media Marketing", "recurring", T::Universal,
         {{"platform", "Platform", "text"}, {"campaignName", "Campaign Name", "text"}, {"reach", "Reach / Impressions", "number"}}},
        {"ppc", "PPC / Paid Ads Management", "recurring", T::Universal,
         {{"platform", "Platform", "text"}, {"adSpend", "Ad Spend", "decimal"}, {"clicks", "Clicks", "number"},
          {"conversions", "Conversions", "number"}}},
        {"email_marketing", "Email Marketing", "recurring", T::Universal,
         {{"campaignName", "Campaign Name", "text"}, {"emailsSent", "Emails Sent", "number"}, {"openRate", "Open Rate (%)", "decimal"}}},
        {"lead_generation", "Lead Generation", "recurring", T::Universal,
         {{"leadsGenerated", "Leads Generated", "number"}, {"qualifiedLeads", "Qualified Leads", "number"},
          {"source", "Source / Channel", "text"}}},
        {"web_development", "Web Development", "milestone", T::None, {}},
        {"app_development", "App Development", "milestone", T::None, {}},
        {"graphic_design", "Graphic Design / Branding", "fixed", T::None, {}},
        {"content_writing", "Content Writing / Copywriting", "recurring", T::Universal,
         {{"piecesDelivered", "Pieces Delivered", "number"}, {"wordCount", "Word Count", "number"}}},
        {"video_editing", "Video Editing / Production", "fixed", T::None, {}},
        {"virtual_assistant", "Virtual Assistant Services", "recurring", T::Universal,
         {{"hoursWorked", "Hours Worked", "decimal"}, {"tasksCompleted", "Tasks Completed", "number"}}},
        {"bookkeeping", "Bookkeeping / Accounting", "recurring", T::Universal,
         {{"transactionsProcessed", "Transactions Processed", "number"}, {"reportsDelivered", "Reports Delivered", "number"}}},
        {"it_support", "IT Support / Managed IT", "recurring", T::Universal,
         {{"ticketsResolved", "Tickets Resolved", "number"}, {"systemsManaged", "Systems Managed", "number"}}},
        {"recruitment", "Recruitment / Staffing", "fixed", T::None, {}},
    };
    return table;
}

// A linear scan over a short table, and it never fails. The reference points into the static
// table, so callers may keep it.
const Category& category_of(std::string_view key) {
    for (const auto& c : category_table())
        if (c.key == key) return c;
    // An unknown or empty key is treated as ecommerce: its mode is then recurring and
    // project_totals takes its entry income from project_incomes.
    return category_table().front();
}

}  // namespace talvora::finance::projects
