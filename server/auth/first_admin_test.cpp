/*
 * Tests ensure_first_admin on a freshly migrated database in a temporary folder. The fixture reads
 * users rows with plain SQL and joins the raw bytes of every file in the folder. Tests can then
 * check both what was stored and that no plaintext password reached the disk. The cases cover a
 * given password, a generated one, one too short, and a table that already has accounts.
 */
#include "auth/first_admin.h"
#include "auth/password.h"
#include "db/migrations.h"
#include "db/test_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tavelo::auth {
namespace {

using tavelo::testing::TestDir;

struct StoredUser {
    std::string username, full_name, role, password_hash;
    std::int64_t is_active = 0;
};

class FirstAdminTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Hashing must be initialised before ensure_first_admin or verify_password runs; an ASSERT
        // in SetUp stops the test when it is not.
        ASSERT_TRUE(init_password_hashing());
        auto db = db::Database::open(m_dir.file("tavelo.db"));
        ASSERT_TRUE(db);
        m_db = std::move(*db);
        // ensure_first_admin reads and writes the users table, which the embedded migrations set
        // up.
        ASSERT_TRUE(db::migrate(*m_db, db::embedded_migrations()));
    }

    std::vector<StoredUser> users() {
        auto rows = m_db->read([](db::Connection& c) -> Result<std::vector<StoredUser>, Error> {
            auto stmt =
                c.query("SELECT username, full_name, role, password_hash, is_active FROM users");
            if (!stmt) {
                return unexpected(stmt.error());
            }
            std::vector<StoredUser> out;
            // value_or(false) ends the loop on a step error as well as after the last row, so a
            // failing read returns the rows gathered so far.
            while (stmt->step().value_or(false)) {
                out.push_back(
                    {stmt->text(0), stmt->text(1), stmt->text(2), stmt->text(3), stmt->int64(4)});
            }
            return out;
        });
        // A failed read marks the test failed and hands callers an empty list.
        EXPECT_TRUE(rows);
        return rows.value_or(std::vector<StoredUser>{});
    }

    // Every byte SQLite keeps for this database: the main file and its WAL.
    std::string database_bytes() {
        std::string all;
        // The files are read in no set order, which is fine because callers only search the result
        // for a substring.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            all += content.str();
        }
        return all;
    }

    TestDir m_dir;
    std::unique_ptr<db::Database> m_db;
};

TEST_F(FirstAdminTest, GivenPasswordIsUsedAndOnlyItsHashStored) {
    const std::string password = "Mật-khẩu-rất-riêng-42";
    auto created = ensure_first_admin(*m_db, password);
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_EQ(created->outcome, FirstAdmin::Outcome::CreatedWithGiven);
    EXPECT_TRUE(created->generated_password.empty());

    const auto all = users();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].username, "admin");
    EXPECT_EQ(all[0].full_name, "Quản trị viên");
    EXPECT_EQ(all[0].role, "admin");
    EXPECT_EQ(all[0].is_active, 1);
    // No cost is passed, so the default cost applies; the test pins the Argon2id prefix and
    // parameters it expects that cost to produce.
    EXPECT_EQ(all[0].password_hash.rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u);
    EXPECT_TRUE(verify_password(password, all[0].password_hash));
    // Only the hash may be stored: the plaintext must appear nowhere in the main file or its WAL.
    EXPECT_EQ(database_bytes().find(password), std::string::npos);
}

TEST_F(FirstAdminTest, GeneratedPasswordIsHandedOutOnlyOnce) {
    auto first = ensure_first_admin(*m_db, std::nullopt);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->outcome, FirstAdmin::Outcome::CreatedWithGenerated);
    EXPECT_EQ(first->generated_password.size(), GENERATED_PASSWORD_CHARS);
    EXPECT_TRUE(verify_password(first->generated_password, users().at(0).password_hash));
    EXPECT_EQ(database_bytes().find(first->generated_password), std::string::npos);

    // A second call on a filled table returns AccountsExist with an empty password, so a generated
    // password is handed out only the first time.
    auto second = ensure_first_admin(*m_db, std::nullopt);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->outcome, FirstAdmin::Outcome::AccountsExist);
    EXPECT_TRUE(second->generated_password.empty());
    EXPECT_EQ(users().size(), 1u);
}

TEST_F(FirstAdminTest, ShortGivenPasswordIsRefusedAndNothingCreated) {
    // Seven characters, though more than eight bytes.
    auto refused = ensure_first_admin(*m_db, std::string("mậtkhẩu"));
    ASSERT_FALSE(refused);
    // The message check relies on MIN_PASSWORD_CHARS being 8.
    EXPECT_NE(refused.error().message.find("at least 8 characters"), std::string::npos);
    EXPECT_TRUE(users().empty());
}

TEST_F(FirstAdminTest, ExistingAccountsAreLeftAlone) {
    ASSERT_TRUE(ensure_first_admin(*m_db, std::string("first-password")));
    const std::string hash = users().at(0).password_hash;
    auto again = ensure_first_admin(*m_db, std::string("another-password"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->outcome, FirstAdmin::Outcome::AccountsExist);
    // An unchanged hash shows the second given password was ignored rather than written over the
    // first.
    EXPECT_EQ(users().at(0).password_hash, hash);
}

} // namespace
} // namespace tavelo::auth
