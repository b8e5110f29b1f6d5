/*
 * Tests for Database's transaction wrappers, each run on a new file that holds a one-row counter
 * table starting at 0. They cover write committing only when its work succeeds, with a rule error
 * and a thrown exception both rolling back. They also cover concurrent writes applied one at a
 * time, a read keeping one snapshot while a write commits, and check() passing afterwards.
 * read_counter reads through the reader pool, so every check also shows what other connections
 * see.
 */
#include "db/database.h"
#include "db/test_dir.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavelo::db {
namespace {

using tavelo::testing::TestDir;

class DatabaseTest : public ::testing::Test {
  protected:
    // ASSERT in SetUp stops the test before its body runs if the database or table cannot be made.
    void SetUp() override {
        auto opened = Database::open(m_dir.file("t.db"));
        ASSERT_TRUE(opened) << opened.error().detail;
        m_db = std::move(*opened);
        auto made = m_db->write([](Connection& c) -> Result<void, Error> {
            return c.exec(
                "CREATE TABLE counter (n INTEGER NOT NULL); INSERT INTO counter VALUES (0);");
        });
        ASSERT_TRUE(made);
    }

    std::int64_t read_counter() {
        auto n = m_db->read([](Connection& c) { return c.scalar("SELECT n FROM counter"); });
        EXPECT_TRUE(n);
        // -1 stands for a failed read, since the counter never goes below 0 in these tests.
        return n.value_or(-1);
    }

    TestDir m_dir;
    std::unique_ptr<Database> m_db;
};

TEST_F(DatabaseTest, WriteCommitsOnlyWhenTheWorkSucceeds) {
    auto ok = m_db->write([](Connection& c) { return c.run("UPDATE counter SET n = 1"); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(read_counter(), 1);

    // A refusal after a change rolls the change back.
    auto refused = m_db->write([](Connection& c) -> Result<int, Error> {
        if (auto changed = c.run("UPDATE counter SET n = 99"); !changed) {
            return unexpected(changed.error());
        }
        // The update above has already run when this rule error is returned, so the check below
        // shows that write rolled it back.
        return unexpected(Error::rule("không đủ hàng"));
    });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "không đủ hàng");
    EXPECT_EQ(read_counter(), 1);

    // So does an exception, which still reaches the caller.
    EXPECT_THROW((void)m_db->write([](Connection& c) -> Result<void, Error> {
        (void)c.run("UPDATE counter SET n = 77");
        // The throw unwinds through write: TransactionScope's destructor rolls back, and
        // WriterFlag's destructor clears the thread flag, which the next write needs.
        throw std::runtime_error("fault in the middle of a write");
    }),
                 std::runtime_error);
    EXPECT_EQ(read_counter(), 1);

    // And the writer is usable afterwards.
    EXPECT_TRUE(m_db->write([](Connection& c) { return c.run("UPDATE counter SET n = n + 1"); }));
    EXPECT_EQ(read_counter(), 2);
}

TEST_F(DatabaseTest, ConcurrentWritesAreSerialised) {
    // Four threads doing 50 increments each must leave the counter at exactly 200.
    constexpr int THREADS = 4;
    constexpr int EACH = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < EACH; ++i) {
                // Read, then write what was read plus one: without the writer
                // lock and BEGIN IMMEDIATE two threads would read the same n.
                auto done = m_db->write([](Connection& c) -> Result<void, Error> {
                    auto n = c.scalar("SELECT n FROM counter");
                    if (!n) {
                        return unexpected(n.error());
                    }
                    // The value bound here is the one read in this same transaction, so a lost
                    // update would leave the total below 200.
                    return c.run("UPDATE counter SET n = ?", *n + 1);
                });
                EXPECT_TRUE(done);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(read_counter(), THREADS * EACH);
}

TEST_F(DatabaseTest, ReadSeesOneSnapshotWhileAWriteCommits) {
    auto seen =
        m_db->read([this](Connection& c) -> Result<std::pair<std::int64_t, std::int64_t>, Error> {
            auto before = c.scalar("SELECT n FROM counter");
            std::thread writer([this] {
                EXPECT_TRUE(
                    m_db->write([](Connection& w) { return w.run("UPDATE counter SET n = 500"); }));
            });
            // Joining inside the read works because, in WAL mode, the writer can commit while this
            // read transaction still holds its snapshot.
            writer.join();
            auto after = c.scalar("SELECT n FROM counter");
            return std::make_pair(before.value_or(-1), after.value_or(-1));
        });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->first, 0);
    // Both reads see 0: the snapshot was fixed by the first SELECT, and the commit of 500 does not
    // show inside it.
    EXPECT_EQ(seen->second, 0);
    // A new read transaction does see the committed 500.
    EXPECT_EQ(read_counter(), 500);
    EXPECT_TRUE(m_db->check());
}

} // namespace
} // namespace tavelo::db
