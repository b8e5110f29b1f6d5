#pragma once
// The database as the rest of the server sees it: one writer connection behind
// a lock, and a pool of read-only connections. Every write runs in
// BEGIN IMMEDIATE … COMMIT on the writer, so rules checked inside a write see
// the state they change, and two writes never interleave.
#include "common/error.h"
#include "core/result.h"
#include "db/connection.h"

#include <cassert>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavelo::db {

/// Opens a transaction on construction's begin() and rolls it back on
/// destruction unless commit() succeeded, so an early return or an exception
/// inside the work never leaves a half-done transaction open.
class TransactionScope {
  public:
    explicit TransactionScope(Connection& conn) : m_conn(conn) {}
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
    ~TransactionScope();

    Result<void, Error> begin(std::string_view statement);
    Result<void, Error> commit();

  private:
    Connection& m_conn;
    bool m_open = false;
};

class Database {
  public:
    /// Opens the writer connection (creating the file when missing) and checks
    /// that the file really is a usable SQLite database.
    static Result<std::unique_ptr<Database>, Error> open(std::string path);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Runs `work(Connection&)` inside one write transaction. The work returns
    /// a Result; an error (or an exception) rolls everything back, success
    /// commits. Writes are serialised by the writer lock.
    template <class F> auto write(F&& work) -> std::invoke_result_t<F, Connection&> {
        using R = std::invoke_result_t<F, Connection&>;
        std::lock_guard lock(m_writer_mutex);
        WriterFlag flag;
        TransactionScope tx(m_writer);
        if (auto begun = tx.begin("BEGIN IMMEDIATE"); !begun) {
            return R(unexpected(begun.error()));
        }
        R result = std::forward<F>(work)(m_writer);
        if (!result) {
            return result;
        }
        if (auto committed = tx.commit(); !committed) {
            return R(unexpected(committed.error()));
        }
        return result;
    }

    /// Runs `work(Connection&)` in one read transaction on a pooled read-only
    /// connection, so everything it reads comes from the same snapshot.
    template <class F> auto read(F&& work) -> std::invoke_result_t<F, Connection&> {
        using R = std::invoke_result_t<F, Connection&>;
        auto lease = lease_reader();
        if (!lease) {
            return R(unexpected(lease.error()));
        }
        TransactionScope tx(lease->connection());
        if (auto begun = tx.begin("BEGIN"); !begun) {
            return R(unexpected(begun.error()));
        }
        R result = std::forward<F>(work)(lease->connection());
        if (!result) {
            return result;
        }
        if (auto committed = tx.commit(); !committed) {
            return R(unexpected(committed.error()));
        }
        return result;
    }

    /// Gives the writer connection outside any transaction, under the writer
    /// lock. Only for work that must manage transactions itself (migrations).
    template <class F> auto with_writer(F&& work) -> std::invoke_result_t<F, Connection&> {
        std::lock_guard lock(m_writer_mutex);
        WriterFlag flag;
        return std::forward<F>(work)(m_writer);
    }

    /// A cheap read through the pool that fails when the database cannot be
    /// used; for the health answer.
    Result<void, Error> check();

    const std::string& path() const { return m_path; }

  private:
    class ReaderLease {
      public:
        ReaderLease(Database& db, std::unique_ptr<Connection> conn)
            : m_db(&db), m_conn(std::move(conn)) {}
        ReaderLease(ReaderLease&& other) noexcept
            : m_db(std::exchange(other.m_db, nullptr)), m_conn(std::move(other.m_conn)) {}
        ReaderLease(const ReaderLease&) = delete;
        ReaderLease& operator=(const ReaderLease&) = delete;
        ReaderLease& operator=(ReaderLease&&) = delete;
        ~ReaderLease();
        Connection& connection() { return *m_conn; }

      private:
        Database* m_db;
        std::unique_ptr<Connection> m_conn;
    };

    // Marks the current thread as holding the writer, so that a write started
    // from inside another write fails loudly in debug builds instead of
    // deadlocking on the writer lock.
    struct WriterFlag {
        WriterFlag() {
            assert(!t_holds_writer && "a write was started inside another write");
            t_holds_writer = true;
        }
        ~WriterFlag() { t_holds_writer = false; }
        WriterFlag(const WriterFlag&) = delete;
        WriterFlag& operator=(const WriterFlag&) = delete;
    };
    static thread_local bool t_holds_writer;

    Database(std::string path, Connection writer)
        : m_path(std::move(path)), m_writer(std::move(writer)) {}
    Result<ReaderLease, Error> lease_reader();
    void give_back(std::unique_ptr<Connection> conn);

    std::string m_path;
    std::mutex m_writer_mutex;
    Connection m_writer;
    std::mutex m_pool_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle_readers;
};

} // namespace tavelo::db
