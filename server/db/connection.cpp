#include "connection.h"

#include "common/text_fold.h"

#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <utility>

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

// fold_for_search(text) in SQL: the same folding the program applies before
// it stores a search column, so that a migration can fold the stored texts
// again when the folding learns new letters. NULL stays NULL.
void sql_fold_for_search(sqlite3_context* ctx, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const int size = sqlite3_value_bytes(args[0]);
    const std::string folded =
        fold_for_search(std::string_view(text, static_cast<std::size_t>(size)));
    sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// Statements kept per connection. Past this many, idle ones are dropped and
// prepared again when next needed; the program's SQL texts (one per list
// shape and sort) stay well below it in normal use.
constexpr std::size_t MAX_CACHED_STATEMENTS = 256;
// Remembered values per connection, dropped all together past this many.
constexpr std::size_t MAX_MEMOS = 1024;

// How much of the file a reader maps into memory. Reads through the mapping
// skip the copy into each connection's own page cache, so the pooled readers
// share the operating system's cache of the file instead of each warming a
// small private one: a page of a searched list touches rows all over a large
// table. It is address space, not memory; a larger file is read as usual
// past this size.
constexpr std::int64_t READER_MMAP_BYTES = 1LL << 30;
// The writer keeps a larger private page cache than SQLite's 2 MB default,
// for the checks that writes run against large tables.
constexpr int WRITER_CACHE_KIB = 32 * 1024;

} // namespace

namespace detail {

struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
};

struct StatementCache {
    std::unordered_map<std::string, std::unique_ptr<CachedStatement>> statements;
    struct Memo {
        std::int64_t data_version = 0;
        std::int64_t value = 0;
    };
    std::unordered_map<std::string, Memo> memos;

    ~StatementCache() {
        for (auto& [sql, cached] : statements) {
            sqlite3_finalize(cached->stmt);
        }
    }
    // Finalizes every statement nobody holds.
    void drop_idle() {
        std::erase_if(statements, [](auto& entry) {
            if (entry.second->in_use) {
                return false;
            }
            sqlite3_finalize(entry.second->stmt);
            return true;
        });
    }
};

} // namespace detail

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(std::exchange(other.m_db, nullptr)),
      m_cached(std::exchange(other.m_cached, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
        m_cached = std::exchange(other.m_cached, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    release();
}

void Statement::release() {
    if (m_cached != nullptr) {
        // Back to the cache as if freshly prepared: not running, no values
        // bound, so nothing of this use leaks into the next.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_cached->in_use = false;
        m_cached = nullptr;
    } else {
        sqlite3_finalize(m_stmt);
    }
    m_stmt = nullptr;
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
    Connection conn(raw, mode);
    if (rc != SQLITE_OK) {
        return unexpected(sqlite_error(raw, "cannot open database " + path));
    }
    sqlite3_extended_result_codes(raw, 1);
    if (sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS) != SQLITE_OK) {
        return unexpected(conn.failure("busy_timeout"));
    }
    // Registered on every connection, before any migration runs. No stored
    // schema object (trigger, index, view) may call it: another program
    // opening the file would not have it.
    if (sqlite3_create_function(raw, "fold_for_search", 1,
                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                sql_fold_for_search, nullptr, nullptr) != SQLITE_OK) {
        return unexpected(conn.failure("create_function fold_for_search"));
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
        if (auto set = conn.exec("PRAGMA mmap_size=" + std::to_string(READER_MMAP_BYTES));
            !set) {
            return unexpected(set.error());
        }
    } else if (auto set = conn.exec("PRAGMA cache_size=-" + std::to_string(WRITER_CACHE_KIB));
               !set) {
        return unexpected(set.error());
    }
    return conn;
}

Connection::Connection(sqlite3* db, OpenMode mode)
    : m_db(db), m_read_only(mode == OpenMode::ReadOnly),
      m_cache(std::make_unique<detail::StatementCache>()) {}

Connection::Connection(Connection&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_read_only(other.m_read_only),
      m_cache(std::move(other.m_cache)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        m_cache.reset();
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
        m_read_only = other.m_read_only;
        m_cache = std::move(other.m_cache);
    }
    return *this;
}

Connection::~Connection() {
    // Cached statements are finalized first, so that the close really closes.
    m_cache.reset();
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
    const std::string key(sql);
    if (auto found = m_cache->statements.find(key); found != m_cache->statements.end()) {
        // A statement already held further up the stack (the same query
        // nested in its own loop) is left alone and a fresh one prepared.
        if (!found->second->in_use) {
            found->second->in_use = true;
            return Statement(found->second->stmt, m_db, found->second.get());
        }
        return prepare_uncached(sql);
    }
    if (m_cache->statements.size() >= MAX_CACHED_STATEMENTS) {
        m_cache->drop_idle();
    }
    auto fresh = prepare_uncached(sql);
    if (!fresh) {
        return fresh;
    }
    auto cached = std::make_unique<detail::CachedStatement>();
    cached->stmt = std::exchange(fresh->m_stmt, nullptr);
    cached->in_use = true;
    Statement statement(cached->stmt, m_db, cached.get());
    m_cache->statements.emplace(key, std::move(cached));
    return statement;
}

Result<std::int64_t, Error>
Connection::memo(const std::string& key,
                 const std::function<Result<std::int64_t, Error>()>& compute) {
    if (!m_read_only || !in_transaction()) {
        return compute();
    }
    // The data version is read inside the transaction, so it belongs to the
    // same snapshot as the value computed below: it changes whenever another
    // connection has committed since the value was remembered.
    auto version = scalar("PRAGMA data_version");
    if (!version) {
        return unexpected(version.error());
    }
    if (auto found = m_cache->memos.find(key);
        found != m_cache->memos.end() && found->second.data_version == *version) {
        return found->second.value;
    }
    auto value = compute();
    if (!value) {
        return value;
    }
    if (m_cache->memos.size() >= MAX_MEMOS) {
        m_cache->memos.clear();
    }
    m_cache->memos[key] = {*version, *value};
    return value;
}

Result<Statement, Error> Connection::prepare_uncached(std::string_view sql) {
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
