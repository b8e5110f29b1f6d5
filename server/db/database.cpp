#include "database.h"

namespace tavelo::db {

thread_local bool Database::t_holds_writer = false;

TransactionScope::~TransactionScope() {
    if (m_open) {
        // A failed rollback leaves nothing better to do: SQLite rolls back an
        // open transaction by itself when the connection is next used or
        // closed, and the caller already reports the original failure.
        (void)m_conn.exec("ROLLBACK");
    }
}

Result<void, Error> TransactionScope::begin(std::string_view statement) {
    auto begun = m_conn.exec(statement);
    if (begun) {
        m_open = true;
    }
    return begun;
}

Result<void, Error> TransactionScope::commit() {
    auto committed = m_conn.exec("COMMIT");
    if (committed) {
        m_open = false;
    }
    return committed;
}

Result<std::unique_ptr<Database>, Error> Database::open(std::string path) {
    auto writer = Connection::open(path, OpenMode::ReadWrite);
    if (!writer) {
        return unexpected(writer.error());
    }
    // Reading the schema forces SQLite to read the file header, so a file that
    // is not a database fails here, at start, rather than on the first request.
    if (auto probe = writer->scalar("SELECT count(*) FROM sqlite_schema"); !probe) {
        return unexpected(probe.error());
    }
    return std::unique_ptr<Database>(new Database(std::move(path), std::move(*writer)));
}

Result<void, Error> Database::check() {
    return read([](Connection& conn) -> Result<void, Error> {
        auto count = conn.scalar("SELECT count(*) FROM sqlite_schema");
        if (!count) {
            return unexpected(count.error());
        }
        return {};
    });
}

Database::ReaderLease::~ReaderLease() {
    if (m_db != nullptr && m_conn) {
        m_db->give_back(std::move(m_conn));
    }
}

Result<Database::ReaderLease, Error> Database::lease_reader() {
    {
        std::lock_guard lock(m_pool_mutex);
        if (!m_idle_readers.empty()) {
            auto conn = std::move(m_idle_readers.back());
            m_idle_readers.pop_back();
            return ReaderLease(*this, std::move(conn));
        }
    }
    // The pool grows to the number of threads that read at once, which the
    // HTTP thread pool bounds.
    auto conn = Connection::open(m_path, OpenMode::ReadOnly);
    if (!conn) {
        return unexpected(conn.error());
    }
    return ReaderLease(*this, std::make_unique<Connection>(std::move(*conn)));
}

void Database::give_back(std::unique_ptr<Connection> conn) {
    std::lock_guard lock(m_pool_mutex);
    m_idle_readers.push_back(std::move(conn));
}

} // namespace tavelo::db
