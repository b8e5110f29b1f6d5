#pragma once
// A migrated database in a temporary folder, for tests of the catalog and
// the company record at the service level.
#include "common/error.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/test_dir.h"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tavelo::catalog::testing {

class MigratedDatabase {
  public:
    MigratedDatabase() {
        auto db = db::Database::open(m_dir.file("catalog.db"));
        EXPECT_TRUE(db);
        m_db = std::move(*db);
        EXPECT_TRUE(db::migrate(*m_db, db::embedded_migrations()));
    }
    db::Database& db() { return *m_db; }

    /// The number of rows a query counts, e.g. audit entries.
    std::int64_t count(const std::string& sql) {
        auto n = m_db->read([&](db::Connection& conn) { return conn.scalar(sql); });
        EXPECT_TRUE(n);
        return n ? *n : -1;
    }

  private:
    tavelo::testing::TestDir m_dir;
    std::unique_ptr<db::Database> m_db;
};

/// The issues of a refused write, or a failure when it was not refused.
template <class T> std::vector<Issue> issues_of(const Result<T, Error>& outcome) {
    EXPECT_FALSE(outcome);
    if (outcome) {
        return {};
    }
    EXPECT_EQ(outcome.error().kind, ErrorKind::Invalid) << outcome.error().message;
    return outcome.error().issues;
}

} // namespace tavelo::catalog::testing

namespace tavelo {
// Readable issues in test failures.
inline void PrintTo(const Issue& issue, std::ostream* out) {
    *out << issue.path << ": " << issue.message;
}
} // namespace tavelo
