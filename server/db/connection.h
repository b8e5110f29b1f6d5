#pragma once
// A thin, owning wrapper over one SQLite connection and its prepared
// statements. Values always reach SQL through bound parameters; SQL text is
// fixed in the repositories and never assembled from input.
#include "common/error.h"
#include "core/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace tavelo::db {

/// Raw bytes to store as a BLOB rather than as text, such as a token hash.
struct Blob {
    std::string_view bytes;
};

namespace detail {
struct StatementCache;
struct CachedStatement;
} // namespace detail

class Statement {
  public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in SQLite.
    Result<void, Error> bind(int index, std::int64_t value);
    Result<void, Error> bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Result<void, Error> bind(int index, std::string_view text);
    Result<void, Error> bind(int index, const char* text) {
        return bind(index, std::string_view(text));
    }
    Result<void, Error> bind(int index, const std::string& text) {
        return bind(index, std::string_view(text));
    }
    Result<void, Error> bind(int index, std::nullptr_t);
    Result<void, Error> bind(int index, Blob value);
    template <class T> Result<void, Error> bind(int index, const std::optional<T>& value) {
        if (!value) {
            return bind(index, nullptr);
        }
        return bind(index, *value);
    }

    /// Binds every argument in order, from parameter 1.
    template <class... Args> Result<void, Error> bind_all(const Args&... args) {
        Result<void, Error> outcome;
        int index = 0;
        [[maybe_unused]] auto one = [&](const auto& value) {
            ++index;
            if (outcome) {
                outcome = bind(index, value);
            }
        };
        (one(args), ...);
        return outcome;
    }

    /// Advances to the next row: true when a row is ready, false when done.
    Result<bool, Error> step();
    /// Runs a statement that returns no rows (or whose rows are not needed).
    Result<void, Error> run();
    /// Makes the statement ready to run again; bindings stay.
    void reset();

    bool is_null(int column) const;
    std::int64_t int64(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    /// The bytes of a BLOB column (empty for NULL).
    std::string blob(int column) const;

  private:
    friend class Connection;
    Statement(sqlite3_stmt* stmt, sqlite3* db, detail::CachedStatement* cached = nullptr)
        : m_stmt(stmt), m_db(db), m_cached(cached) {}
    Error failure(std::string_view what) const;
    // Finalizes the statement, or hands a cached one back to its connection.
    void release();

    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
    // Set when the statement belongs to its connection's cache.
    detail::CachedStatement* m_cached = nullptr;
};

enum class OpenMode { ReadWrite, ReadOnly };

class Connection {
  public:
    /// Opens (and for ReadWrite, creates) the database file and applies the
    /// connection settings every connection of this server shares. SQL on it
    /// can call fold_for_search(text), the program's search folding.
    static Result<Connection, Error> open(const std::string& path, OpenMode mode);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    /// Runs fixed SQL text, possibly several statements. Only for SQL written
    /// in this program (pragmas, migrations, transaction control).
    Result<void, Error> exec(std::string_view sql);

    /// Prepares SQL text, reusing the statement prepared earlier for the same
    /// text on this connection when it is not in use. Parsing and planning a
    /// list query costs more than running it for one page, and the texts are
    /// the program's own, so their number stays small. A statement must be
    /// let go before its connection is closed.
    Result<Statement, Error> prepare(std::string_view sql);

    /// Prepares and binds in one step.
    template <class... Args>
    Result<Statement, Error> query(std::string_view sql, const Args&... args) {
        auto stmt = prepare(sql);
        if (!stmt) {
            return stmt;
        }
        if (auto bound = stmt->bind_all(args...); !bound) {
            return unexpected(bound.error());
        }
        return stmt;
    }

    /// Runs a statement with parameters that returns no rows.
    template <class... Args> Result<void, Error> run(std::string_view sql, const Args&... args) {
        auto stmt = query(sql, args...);
        if (!stmt) {
            return unexpected(stmt.error());
        }
        return stmt->run();
    }

    /// The first column of the first row as an integer, for counts and the like.
    template <class... Args>
    Result<std::int64_t, Error> scalar(std::string_view sql, const Args&... args) {
        auto stmt = query(sql, args...);
        if (!stmt) {
            return unexpected(stmt.error());
        }
        auto row = stmt->step();
        if (!row) {
            return unexpected(row.error());
        }
        if (!*row) {
            return unexpected(Error::internal("query returned no row"));
        }
        return stmt->int64(0);
    }

    /// A value computed from the data, such as the number of rows a search
    /// matches, remembered on a read-only connection for as long as no other
    /// connection commits a change: `key` names the computation with its
    /// arguments, and `compute` runs when nothing is remembered for it. The
    /// value and its validity both come from the open read transaction's
    /// snapshot. Outside a transaction, and on a writable connection, nothing
    /// is remembered: SQLite does not report a connection's own commits to it
    /// as changes.
    Result<std::int64_t, Error> memo(const std::string& key,
                                     const std::function<Result<std::int64_t, Error>()>& compute);

    std::int64_t last_insert_rowid() const;
    /// True while a transaction is open on this connection.
    bool in_transaction() const;
    sqlite3* handle() const { return m_db; }

  private:
    Connection(sqlite3* db, OpenMode mode);
    Error failure(std::string_view what) const;
    Result<Statement, Error> prepare_uncached(std::string_view sql);

    sqlite3* m_db = nullptr;
    bool m_read_only = false;
    // Kept behind a pointer so that statements handed out keep a stable
    // address for their slot when the connection object is moved.
    std::unique_ptr<detail::StatementCache> m_cache;
};

/// How long a connection waits for another process's lock before giving up.
inline constexpr int BUSY_TIMEOUT_MS = 5000;

} // namespace tavelo::db
