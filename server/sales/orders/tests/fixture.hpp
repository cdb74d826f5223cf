// The fixture of the orders API tests: a fresh database on the backend under
// test, the real server on it, JSON calls to /api/v1, and seeding of
// products, taxes and customers through the data layer.
#pragma once

#include <optional>
#include <string>

#include "core/data/auth.hpp"
#include "api_fixture.hpp"

namespace talvora::test {

class OrdersApi : public ApiTest {
public:
    HttpResponse call(const std::string& method, const std::string& path, const std::string& token,
                      const Json& body = nullptr, Headers extra = {}) {
        Headers headers = {"Content-Type: application/json"};
        if (!token.empty()) headers.push_back(bearer(token));
        for (auto& h : extra) headers.push_back(h);
        return request(method, server().url("/api/v1" + path), body.is_null() ? std::string() : body.dump(), headers);
    }

    // A token of the business's owner issued to a platform operator acting for them.
    std::string impersonated(std::int64_t business) {
        const auto owner = create_user(db(), business, "admin");
        const auto op = create_user(db(), 0, "super-admin");
        return db().with_session([&](data::Session& s) { return data::issue_token(s, owner, op).token; });
    }

    // A product of `branch`, money in cents; tax rate in hundredths of a percent.
    std::int64_t product(const Tenant& t, const std::string& name, std::int64_t price_minor, std::int64_t stock_milli = 10'000,
                         std::int64_t floor_minor = 0, std::optional<std::int64_t> tax_id = std::nullopt,
                         bool tax_excluded = false, std::optional<std::int64_t> branch = std::nullopt,
                         const std::string& status = "active") {
        return db().insert(
            "INSERT INTO products (business_id, branch_id, name, sku, barcode, price_minor, min_selling_price_minor, "
            "stock_milli, tax_id, is_tax_excluded, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {t.business_id, branch.value_or(t.main_branch_id), name, name + "-sku", nullptr, price_minor, floor_minor,
             stock_milli, tax_id ? data::Value(*tax_id) : data::Value(nullptr), std::int64_t{tax_excluded ? 1 : 0},
             status});
    }
    std::int64_t tax(const Tenant& t, const std::string& name, std::int64_t rate_bp) {
        return db().insert("INSERT INTO taxes (business_id, name, percentage_bp) VALUES (?, ?, ?)",
                           {t.business_id, name, rate_bp});
    }
    std::int64_t customer(const Tenant& t, const std::string& name) {
        return db().insert("INSERT INTO customers (business_id, name) VALUES (?, ?)", {t.business_id, name});
    }
    std::int64_t stock(std::int64_t product_id) {
        return db().query_row("SELECT stock_milli FROM products WHERE id = ?", {product_id})->get<std::int64_t>(0);
    }
    std::int64_t count(const std::string& table) {
        return db().query_row("SELECT COUNT(*) FROM " + table)->get<std::int64_t>(0);
    }

    // A one-line checkout body.
    static Json sale(std::int64_t product_id, double quantity, double unit_price, Json payment = {{"paymentMethod", "Card"}}) {
        Json body = payment;
        body["items"] = Json::array({{{"productId", std::to_string(product_id)}, {"quantity", quantity}, {"unitPrice", unit_price}}});
        return body;
    }

};

}  // namespace talvora::test
