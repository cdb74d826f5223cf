// The fixture every data-layer test uses: a fresh, empty store per test on
// SQLite (a file in a temporary folder) and on PostgreSQL (a schema of its
// own in the database named by TALVORA_TEST_PG_URL; skipped when unset),
// plus a few seeding helpers for the core tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "core/data/database.hpp"

namespace talvora::data {
inline void PrintTo(Dialect d, std::ostream* os) { *os << (d == Dialect::sqlite ? "sqlite" : "postgres"); }
}  // namespace talvora::data

namespace talvora::data::testing {

class BackendTest : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override;
    void TearDown() override;

    Database& db() { return *db_; }
    // Another handle on the same store, with its own pool.
    std::unique_ptr<Database> open(std::size_t pool_size) const { return Database::open(location_, pool_size); }

    std::string location_;
    std::unique_ptr<Database> db_;

private:
    std::filesystem::path dir_;
    std::string schema_;
    std::unique_ptr<Database> admin_;
};

// A BackendTest whose store has the embedded migrations applied.
class MigratedTest : public BackendTest {
protected:
    void SetUp() override;
};

std::string backend_name(const ::testing::TestParamInfo<Dialect>& info);

// Seeding (returns new ids). A business comes with its main branch.
struct SeededBusiness {
    std::int64_t id;
    std::int64_t main_branch_id;
};
SeededBusiness add_business(Session& s, const std::string& name, const std::string& codes = "[]");
std::int64_t add_branch(Session& s, std::int64_t business_id, const std::string& name);
std::int64_t add_user(Session& s, std::optional<std::int64_t> business_id, const std::string& email,
                      const std::string& role, const std::string& codes = "[]",
                      std::optional<std::int64_t> custom_role_id = {});

}  // namespace talvora::data::testing

#define TALVORA_ON_BOTH_BACKENDS(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                                  \
                             ::testing::Values(::talvora::data::Dialect::sqlite,                               \
                                               ::talvora::data::Dialect::postgres),                            \
                             ::talvora::data::testing::backend_name)
