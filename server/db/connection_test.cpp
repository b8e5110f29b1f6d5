/*
 * Tests for Connection and for how Database opens and reuses connections. They check that each
 * connection, writer or reader, gets the same SQLite settings, and that bound parameters stay data
 * even when they hold quotes or NUL bytes. They also check that a reused statement starts with no
 * bindings, that memo values live until another connection commits, and that Database::open
 * refuses a file that is not a database. Every test works on a fresh file in its own TestDir.
 */
#include "db/connection.h"
#include "db/database.h"
#include "db/test_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tavelo::db {
namespace {

using tavelo::testing::TestDir;

std::string pragma_text(Connection& conn, const char* sql) {
    auto stmt = conn.query(sql);
    EXPECT_TRUE(stmt);
    auto row = stmt->step();
    EXPECT_TRUE(row && *row);
    return stmt->text(0);
}

TEST(Connection, EveryConnectionGetsTheServerSettings) {
    TestDir dir;
    auto writer = Connection::open(dir.file("a.db"), OpenMode::ReadWrite);
    ASSERT_TRUE(writer) << writer.error().detail;
    auto reader = Connection::open(dir.file("a.db"), OpenMode::ReadOnly);
    ASSERT_TRUE(reader) << reader.error().detail;
    // Both connections are checked the same way, which shows the settings are applied at open
    // whatever the OpenMode.
    for (Connection* conn : {&*writer, &*reader}) {
        EXPECT_EQ(pragma_text(*conn, "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(pragma_text(*conn, "PRAGMA foreign_keys"), "1");
        EXPECT_EQ(pragma_text(*conn, "PRAGMA synchronous"), "2"); // FULL
        // SQLite's busy_timeout is in milliseconds, so a locked database is retried for five
        // seconds before an error comes back.
        EXPECT_EQ(pragma_text(*conn, "PRAGMA busy_timeout"), "5000");
    }
    ASSERT_TRUE(writer->exec("CREATE TABLE t (x TEXT)"));
    // A reader cannot write, even by mistake.
    EXPECT_FALSE(reader->exec("INSERT INTO t VALUES ('x')"));
    // The same kind of insert through the writer succeeds, so the reader's failure above comes
    // from its mode and not from the SQL.
    EXPECT_TRUE(writer->run("INSERT INTO t VALUES (?)", "x"));
}

TEST(Connection, BoundValuesStayData) {
    TestDir dir;
    auto conn = Connection::open(dir.file("a.db"), OpenMode::ReadWrite);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, note TEXT)"));
    // If this text were pasted into the SQL, its quote would end the literal and the rest would
    // run as a second statement; bound, it must come back byte for byte.
    const std::string hostile = "x'); DROP TABLE t; --";
    // Built with an explicit length of 3 so the embedded NUL is kept; the round trip shows the
    // bound text is not cut at the first zero byte.
    const std::string with_nul("a\0b", 3);
    // An empty optional binds SQL NULL, which optional_text(1) later reports as empty.
    ASSERT_TRUE(conn->run("INSERT INTO t (name, note) VALUES (?, ?)", hostile,
                          std::optional<std::string>()));
    ASSERT_TRUE(conn->run("INSERT INTO t (name, note) VALUES (?, ?)", with_nul,
                          std::optional<std::string>("n")));

    // ORDER BY id gives insertion order, so the hostile row comes first and the NUL row second.
    auto rows = conn->query("SELECT name, note FROM t WHERE name = ? OR name = ? ORDER BY id",
                            hostile, with_nul);
    ASSERT_TRUE(rows);
    ASSERT_TRUE(*rows->step());
    EXPECT_EQ(rows->text(0), hostile);
    EXPECT_FALSE(rows->optional_text(1));
    ASSERT_TRUE(*rows->step());
    EXPECT_EQ(rows->text(0), with_nul);
    EXPECT_EQ(rows->optional_text(1), "n");
    // The dereferenced step result is false once there are no more rows.
    EXPECT_FALSE(*rows->step());
}

TEST(Connection, ReusedStatementsStartClean) {
    TestDir dir;
    auto conn = Connection::open(dir.file("a.db"), OpenMode::ReadWrite);
    ASSERT_TRUE(conn);
    {
        auto first = conn->query("SELECT ?", 7);
        ASSERT_TRUE(first && *first->step());
        EXPECT_EQ(first->int64(0), 7);
        // The same text while the first is still held gets its own statement.
        auto nested = conn->query("SELECT ?", 8);
        ASSERT_TRUE(nested && *nested->step());
        EXPECT_EQ(nested->int64(0), 8);
        // The first statement still reads 7 after the nested one ran with 8, so the two did not
        // share one prepared statement.
        EXPECT_EQ(first->int64(0), 7);
    }
    // A statement handed out again has no value bound from its last use and
    // runs from its first row.
    auto again = conn->prepare("SELECT ?");
    ASSERT_TRUE(again && *again->step());
    // No value is bound here, so is_null proves the 7 from the earlier use was cleared.
    EXPECT_TRUE(again->is_null(0));
}

TEST(Connection, RememberedValuesLastUntilAnotherConnectionCommits) {
    TestDir dir;
    auto db = Database::open(dir.file("a.db"));
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->write([](Connection& conn) {
        return conn.exec("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);");
    }));
    int computed = 0;
    auto count = [&] {
        return (*db)->read([&](Connection& conn) {
            // The lambda counts how many times the value is actually computed, so the checks below
            // can tell a remembered value from a fresh one.
            return conn.memo("count t", [&]() -> Result<std::int64_t, Error> {
                ++computed;
                return conn.scalar("SELECT count(*) FROM t");
            });
        });
    };
    EXPECT_EQ(count().value(), 1);
    EXPECT_EQ(count().value(), 1);
    // Two reads, one computation: the second read, in a new read transaction, got the value
    // remembered by the first.
    EXPECT_EQ(computed, 1);
    ASSERT_TRUE(
        (*db)->write([](Connection& conn) { return conn.run("INSERT INTO t VALUES (2)"); }));
    // The writer's commit makes the remembered count stale, so it is computed again and sees both
    // rows.
    EXPECT_EQ(count().value(), 2);
    EXPECT_EQ(computed, 2);

    // Outside a transaction, and on the writer, nothing is remembered.
    ASSERT_TRUE((*db)->with_writer([&](Connection& conn) -> Result<void, Error> {
        for (int i = 0; i < 2; ++i) {
            auto value = conn.memo("count t", [&]() -> Result<std::int64_t, Error> {
                ++computed;
                return 0;
            });
            if (!value) {
                return unexpected(value.error());
            }
        }
        return {};
    }));
    // Two iterations on the writer, both computed, move the count from 2 to 4.
    EXPECT_EQ(computed, 4);
}

TEST(Connection, FileThatIsNotADatabaseIsRefusedAtOpen) {
    TestDir dir;
    // The file holds text and no SQLite header, so only the probe query in Database::open can
    // detect that it is not a database.
    std::ofstream(dir.file("notes.txt"))
        << "These are not the pages of a database file, just some text.\n"
        << std::string(4096, 'x');
    auto db = Database::open(dir.file("notes.txt"));
    ASSERT_FALSE(db);
    // The detail must carry SQLite's own wording, so the operator sees why the open failed.
    EXPECT_NE(db.error().detail.find("not a database"), std::string::npos) << db.error().detail;
}

} // namespace
} // namespace tavelo::db
