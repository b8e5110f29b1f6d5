/*
 * Tests for migrate and schema_version, each on a new database file. They use the embedded
 * migrations and small migration lists built in the test. They check a fresh run and a repeat run,
 * the rules the users table enforces, and rollback of a failing script or one that tries to commit
 * on its own. They also check that a database with a higher version is refused, and that gaps in
 * the numbering are refused before anything is written.
 */
#include "db/migrations.h"
#include "db/test_dir.h"

#include <gtest/gtest.h>

namespace tavelo::db {
namespace {

using tavelo::testing::TestDir;

// Opens m.db inside the given test directory; the test owns the returned Database.
std::unique_ptr<Database> open_db(const TestDir& dir) {
    auto db = Database::open(dir.file("m.db"));
    EXPECT_TRUE(db) << db.error().detail;
    return std::move(*db);
}

// True only when sqlite_schema lists exactly one table by that name, read through the reader pool.
bool has_table(Database& db, const std::string& name) {
    auto n = db.read([&](Connection& c) {
        return c.scalar("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?",
                        name);
    });
    return n && *n == 1;
}

// FIRST and SECOND form a valid list numbered 1, 2, and the broken variants below reuse version 2.
const Migration FIRST{1, "0001_first", "CREATE TABLE first (id INTEGER PRIMARY KEY);"};
const Migration SECOND{2, "0002_second", "CREATE TABLE second (id INTEGER PRIMARY KEY);"};

TEST(Migrations, FreshDatabaseGetsEveryEmbeddedMigration) {
    TestDir dir;
    auto db = open_db(dir);
    const auto all = embedded_migrations();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().name, "0001_accounts");

    auto outcome = migrate(*db, all);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->from_version, 0);
    // The numbering starts at 1 with no gaps, so the final version equals the number of
    // migrations.
    EXPECT_EQ(outcome->to_version, static_cast<int>(all.size()));
    EXPECT_TRUE(has_table(*db, "users"));

    // Running again changes nothing.
    auto again = migrate(*db, all);
    ASSERT_TRUE(again);
    // Equal versions mean the second run found the database current and applied nothing.
    EXPECT_EQ(again->from_version, again->to_version);
    EXPECT_EQ(schema_version(*db).value_or(-1), static_cast<int>(all.size()));
}

TEST(Migrations, UsersTableKeepsItsRules) {
    TestDir dir;
    auto db = open_db(dir);
    ASSERT_TRUE(migrate(*db, embedded_migrations()));
    // A null email pointer becomes an empty optional and so an SQL NULL, which the last two
    // inserts rely on.
    auto insert = [&](const char* username, const char* email, const char* role) {
        return db->write([&](Connection& c) {
            return c.run("INSERT INTO users (username, full_name, email, role, password_hash, "
                         "created_at, updated_at)"
                         " VALUES (?, 'Tên', ?, ?, 'h', 't', 't')",
                         username,
                         email == nullptr ? std::optional<std::string>()
                                          : std::optional<std::string>(email),
                         role);
        });
    };
    EXPECT_TRUE(insert("admin", "a@x.vn", "admin"));
    EXPECT_FALSE(insert("ADMIN", nullptr, "admin")) << "user names ignore letter case";
    EXPECT_FALSE(insert("other", "A@X.VN", "admin")) << "e-mail addresses ignore letter case";
    EXPECT_FALSE(insert("boss", nullptr, "owner")) << "only the five roles exist";
    EXPECT_TRUE(insert("kho1", nullptr, "thu_kho"));
    EXPECT_TRUE(insert("kho2", nullptr, "thu_kho")) << "several users may have no e-mail";
}

TEST(Migrations, FailingMigrationLeavesThePreviousSchema) {
    TestDir dir;
    auto db = open_db(dir);
    ASSERT_TRUE(migrate(*db, std::vector<Migration>{FIRST}));

    // The script's first statement succeeds before the second fails; neither
    // may survive, nor may the version move.
    const Migration broken{
        2, "0002_broken",
        "CREATE TABLE second (id INTEGER PRIMARY KEY); INSERT INTO nowhere VALUES (1);"};
    // The recorded version is 1, so only the broken version 2 is tried; its failure undoes its own
    // CREATE TABLE as well.
    auto failed = migrate(*db, std::vector<Migration>{FIRST, broken});
    ASSERT_FALSE(failed);
    // The error names the failing migration so the operator can find the script.
    EXPECT_NE(failed.error().message.find("0002_broken"), std::string::npos)
        << failed.error().message;
    EXPECT_EQ(schema_version(*db).value_or(-1), 1);
    EXPECT_FALSE(has_table(*db, "second"));

    // A script that tries to commit on its own is stopped before it can.
    const Migration committing{2, "0002_commits",
                               "CREATE TABLE second (id INTEGER PRIMARY KEY); COMMIT;"};
    // The authorizer rejects the COMMIT before it runs, so the whole script and its version record
    // roll back together.
    ASSERT_FALSE(migrate(*db, std::vector<Migration>{FIRST, committing}));
    EXPECT_EQ(schema_version(*db).value_or(-1), 1);
    EXPECT_FALSE(has_table(*db, "second"));

    // The fixed migration then applies normally.
    auto fixed = migrate(*db, std::vector<Migration>{FIRST, SECOND});
    ASSERT_TRUE(fixed) << fixed.error().message;
    EXPECT_EQ(fixed->from_version, 1);
    EXPECT_EQ(fixed->to_version, 2);
    EXPECT_TRUE(has_table(*db, "second"));
}

TEST(Migrations, DatabaseFromANewerServerIsRefusedUntouched) {
    TestDir dir;
    auto db = open_db(dir);
    ASSERT_TRUE(migrate(*db, std::vector<Migration>{FIRST, SECOND}));

    // The recorded version 2 is above this list's last version 1, so migrate returns an error
    // before it runs any script.
    auto refused = migrate(*db, std::vector<Migration>{FIRST});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("newer server"), std::string::npos)
        << refused.error().message;
    EXPECT_EQ(schema_version(*db).value_or(-1), 2);
    EXPECT_TRUE(has_table(*db, "second"));
}

TEST(Migrations, NumberingMustHaveNoGaps) {
    TestDir dir;
    auto db = open_db(dir);
    const Migration third{3, "0003_third", "SELECT 1;"};
    // The gap is found before the writer is used, so the database stays at version 0.
    EXPECT_FALSE(migrate(*db, std::vector<Migration>{FIRST, third}));
    EXPECT_EQ(schema_version(*db).value_or(-1), 0);
}

} // namespace
} // namespace tavelo::db
