// Expense categories: a name, an optional description and one of ten
// swatch colours, on the declared-resource kit. Deleting a category leaves
// its expenses uncategorised.
#include "finance/expenses/handlers.hpp"

namespace talvora::finance::expenses {

const app::resource::Resource& categories() {
    using app::resource::Kind;
    static const app::resource::Resource r{
        "expense_categories",
        "expense_category",
        "Category",
        {{"name", "name", Kind::Text, true, 100},
         {"description", "description", Kind::Text, false, 500},
         {"color", "color", Kind::Choice, false, 16,
          {"#6366f1", "#f59e0b", "#10b981", "#ef4444", "#3b82f6", "#8b5cf6", "#ec4899", "#14b8a6", "#f97316", "#84cc16"},
          "#6366f1"}},
        {"name"},
        {"name"},
        {{"expenses", "category_id"}}};
    return r;
}

}  // namespace talvora::finance::expenses
