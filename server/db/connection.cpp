#include "connection.h"

#include <sqlite3.h>
#include <string>

namespace tavelo::db {

namespace {

Error sqlite_error(sqlite3* db, std::string_view what) {
    std::string detail = "sqlite: ";
    detail += what;
    if (db != nullptr) {
        detail += ": ";
        detail += sqlite3_errmsg(db);
        detail += " (code " + std::to_string(sqlite3_extended_errcode(db)) + ")";
    }
    return Error::internal(std::move(detail));
}

} // namespace

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(std::exchange(other.m_db, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Error Statement::failure(std::string_view what) const {
    return sqlite_error(m_db, what);
}

Result<void, Error> Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) {
        return unexpected(failure("bind"));
    }
    return {};
}

Result<void, Error> Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may
    // go away before the statement runs.
    if (sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        return unexpected(failure("bind"));
    }
    return {};
}

Result<void, Error> Statement::bind(int index, std::nullptr_t) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK) {
        return unexpected(failure("bind"));
    }
    return {};
}

Result<void, Error> Statement::bind(int index, Blob value) {
    if (sqlite3_bind_blob64(m_stmt, index, value.bytes.data(), value.bytes.size(),
                            SQLITE_TRANSIENT) != SQLITE_OK) {
        return unexpected(failure("bind"));
    }
    return {};
}

Result<bool, Error> Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    Error e = failure("step");
    sqlite3_reset(m_stmt);
    return unexpected(std::move(e));
}

Result<void, Error> Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) {
            return unexpected(row.error());
        }
        if (!*row) {
            return {};
        }
    }
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t Statement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (data == nullptr) {
        return {};
    }
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::optional<std::string> Statement::optional_text(int column) const {
    if (is_null(column)) {
        return std::nullopt;
    }
    return text(column);
}

std::string Statement::blob(int column) const {
    const void* data = sqlite3_column_blob(m_stmt, column);
    if (data == nullptr) {
        return {};
    }
    return std::string(static_cast<const char*>(data),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

// ---- Connection ----

Result<Connection, Error> Connection::open(const std::string& path, OpenMode mode) {
    sqlite3* raw = nullptr;
    // Each connection is used by one thread at a time (the writer under its
    // lock, readers leased from a pool), so SQLite's own per-connection mutex
    // is not needed.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection conn(raw);
    if (rc != SQLITE_OK) {
        return unexpected(sqlite_error(raw, "cannot open database " + path));
    }
    sqlite3_extended_result_codes(raw, 1);
    if (sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS) != SQLITE_OK) {
        return unexpected(conn.failure("busy_timeout"));
    }

    // WAL lets readers run while the single writer commits. FULL sync makes a
    // committed write survive a power cut, which a warehouse ledger needs more
    // than the last bit of write speed.
    if (mode == OpenMode::ReadWrite) {
        auto mode = conn.query("PRAGMA journal_mode=WAL");
        if (!mode) {
            return unexpected(mode.error());
        }
        auto row = mode->step();
        if (!row) {
            return unexpected(row.error());
        }
        if (!*row || mode->text(0) != "wal") {
            return unexpected(Error::internal("sqlite: the database cannot use WAL journaling"));
        }
    }
    if (auto set = conn.exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"); !set) {
        return unexpected(set.error());
    }
    if (mode == OpenMode::ReadOnly) {
        // Readers never write; making that a property of the connection turns
        // a mistaken write on a reader into an error instead of a second writer.
        if (auto set = conn.exec("PRAGMA query_only=ON;"); !set) {
            return unexpected(set.error());
        }
    }
    return conn;
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    sqlite3_close_v2(m_db);
}

Error Connection::failure(std::string_view what) const {
    return sqlite_error(m_db, what);
}

Result<void, Error> Connection::exec(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        return unexpected(failure("exec"));
    }
    return {};
}

Result<Statement, Error> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return unexpected(failure("prepare"));
    }
    return Statement(stmt, m_db);
}

std::int64_t Connection::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(m_db);
}

bool Connection::in_transaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

} // namespace tavelo::db
