#include "migrations.h"

#include "common/clock.h"

#include <sqlite3.h>
#include <string>

namespace tavelo::db {

namespace {

Error migration_error(std::string text) {
    // Migration failures stop the server at start, so their text is for the
    // operator's console rather than for a client.
    Error e = Error::internal(text);
    e.message = std::move(text);
    return e;
}

Result<void, Error> check_numbering(std::span<const Migration> migrations) {
    int expected = 1;
    for (const Migration& m : migrations) {
        if (m.version != expected) {
            return unexpected(
                migration_error("migrations are not numbered 1, 2, 3, … without gaps (found " +
                                std::string(m.name) + ")"));
        }
        ++expected;
    }
    return {};
}

Result<void, Error> ensure_version_table(Connection& conn) {
    return conn.exec("CREATE TABLE IF NOT EXISTS schema_migrations ("
                     " version INTEGER PRIMARY KEY,"
                     " name TEXT NOT NULL,"
                     " applied_at TEXT NOT NULL)");
}

Result<int, Error> recorded_version(Connection& conn) {
    auto version = conn.scalar("SELECT coalesce(max(version), 0) FROM schema_migrations");
    if (!version) {
        return unexpected(version.error());
    }
    return static_cast<int>(*version);
}

// Refuses BEGIN, COMMIT, ROLLBACK and savepoints while a migration script runs.
// A script that ended the runner's transaction would make its version record
// land in a separate transaction and break the all-or-nothing rule; with this
// the offending statement fails before it runs and everything rolls back.
int refuse_transaction_control(void*, int action, const char*, const char*, const char*,
                               const char*) {
    return action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT ? SQLITE_DENY : SQLITE_OK;
}

class TransactionControlGuard {
  public:
    explicit TransactionControlGuard(Connection& conn) : m_conn(conn) {
        sqlite3_set_authorizer(m_conn.handle(), refuse_transaction_control, nullptr);
    }
    ~TransactionControlGuard() { sqlite3_set_authorizer(m_conn.handle(), nullptr, nullptr); }
    TransactionControlGuard(const TransactionControlGuard&) = delete;
    TransactionControlGuard& operator=(const TransactionControlGuard&) = delete;

  private:
    Connection& m_conn;
};

Result<void, Error> run_script(Connection& conn, std::string_view sql) {
    TransactionControlGuard guard(conn);
    return conn.exec(sql);
}

Result<void, Error> apply_one(Connection& conn, const Migration& m) {
    const std::string label(m.name);
    TransactionScope tx(conn);
    if (auto begun = tx.begin("BEGIN IMMEDIATE"); !begun) {
        return unexpected(begun.error());
    }
    if (auto applied = run_script(conn, m.sql); !applied) {
        return unexpected(
            migration_error("migration " + label + " failed: " + applied.error().detail));
    }
    // Foreign keys are switched off while migrating (so a table can be
    // rebuilt), which makes this the place to prove the data still holds.
    auto broken = conn.scalar("SELECT count(*) FROM pragma_foreign_key_check");
    if (!broken) {
        return unexpected(broken.error());
    }
    if (*broken != 0) {
        return unexpected(
            migration_error("migration " + label + " leaves rows that break foreign keys"));
    }
    if (auto recorded =
            conn.run("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)",
                     m.version, m.name, utc_now_iso());
        !recorded) {
        return unexpected(recorded.error());
    }
    return tx.commit();
}

} // namespace

Result<int, Error> schema_version(Database& db) {
    return db.with_writer([](Connection& conn) -> Result<int, Error> {
        if (auto table = ensure_version_table(conn); !table) {
            return unexpected(table.error());
        }
        return recorded_version(conn);
    });
}

Result<MigrationOutcome, Error> migrate(Database& db, std::span<const Migration> migrations) {
    if (auto numbering = check_numbering(migrations); !numbering) {
        return unexpected(numbering.error());
    }
    const int latest = static_cast<int>(migrations.size());

    return db.with_writer([&](Connection& conn) -> Result<MigrationOutcome, Error> {
        if (auto table = ensure_version_table(conn); !table) {
            return unexpected(table.error());
        }
        auto current = recorded_version(conn);
        if (!current) {
            return unexpected(current.error());
        }
        MigrationOutcome outcome{*current, *current};
        if (*current > latest) {
            return unexpected(migration_error(
                "the database has schema version " + std::to_string(*current) +
                " but this server knows only up to " + std::to_string(latest) +
                "; it was written by a newer server, so use that version or newer"));
        }
        if (*current == latest) {
            return outcome;
        }

        // SQLite ignores this pragma inside a transaction, so it is switched
        // around the whole run rather than inside each migration.
        if (auto off = conn.exec("PRAGMA foreign_keys=OFF"); !off) {
            return unexpected(off.error());
        }
        Result<void, Error> applied;
        for (const Migration& m : migrations.subspan(static_cast<std::size_t>(*current))) {
            applied = apply_one(conn, m);
            if (!applied) {
                break;
            }
            outcome.to_version = m.version;
        }
        if (auto on = conn.exec("PRAGMA foreign_keys=ON"); !on) {
            return unexpected(on.error());
        }
        if (!applied) {
            return unexpected(applied.error());
        }
        return outcome;
    });
}

} // namespace tavelo::db
