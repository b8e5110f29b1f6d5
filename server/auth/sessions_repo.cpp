/*
 * Thin SQL wrappers over the sessions table. Each one runs a single statement on a connection the
 * caller supplies and passes its Result through. Timestamps arrive as strings that are already
 * formatted, and the token hash is bound as a blob, so a lookup matches its exact bytes.
 */
#include "sessions_repo.h"

namespace tavelo::auth {

Result<void, Error> insert_session(db::Connection& conn, std::int64_t user_id,
                                   const std::string& token_hash, const std::string& now) {
    // created_at and last_used_at both get now, so a new session's idle time is counted from its
    // creation.
    return conn.run("INSERT INTO sessions (user_id, token_hash, created_at, last_used_at)"
                    " VALUES (?, ?, ?, ?)",
                    user_id, db::Blob{token_hash}, now, now);
}

Result<std::optional<SessionRow>, Error> find_session(db::Connection& conn,
                                                      const std::string& token_hash) {
    // A single join returns the session together with its user's current role and active flag; the
    // column indexes read below must follow this SELECT order.
    auto stmt = conn.query(
        "SELECT s.id, s.last_used_at, u.id, u.username, u.full_name, u.email, u.role,"
        " u.is_active FROM sessions s JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?",
        db::Blob{token_hash});
    if (!stmt) {
        return unexpected(stmt.error());
    }
    auto row = stmt->step();
    if (!row) {
        return unexpected(row.error());
    }
    // No row means the token is unknown or its session was deleted; this is an empty optional, not
    // an error, and the caller decides what it means.
    if (!*row) {
        return std::optional<SessionRow>();
    }
    SessionRow out;
    out.session_id = stmt->int64(0);
    out.last_used_at = stmt->text(1);
    out.user = User{.id = stmt->int64(2),
                    .username = stmt->text(3),
                    .full_name = stmt->text(4),
                    .email = stmt->optional_text(5),
                    .role = stmt->text(6),
                    .is_active = stmt->int64(7) != 0};
    return std::optional<SessionRow>(std::move(out));
}

Result<void, Error> touch_session(db::Connection& conn, std::int64_t session_id,
                                  const std::string& now) {
    return conn.run("UPDATE sessions SET last_used_at = ? WHERE id = ?", now, session_id);
}

Result<void, Error> delete_session(db::Connection& conn, std::int64_t session_id) {
    return conn.run("DELETE FROM sessions WHERE id = ?", session_id);
}

Result<void, Error> delete_user_sessions(db::Connection& conn, std::int64_t user_id) {
    return conn.run("DELETE FROM sessions WHERE user_id = ?", user_id);
}

Result<void, Error> delete_idle_sessions(db::Connection& conn, const std::string& cutoff) {
    // The cutoff is compared as text, so this is correct only while every stored timestamp and the
    // cutoff share one format that sorts in time order; format_utc_iso produces both sides.
    return conn.run("DELETE FROM sessions WHERE last_used_at < ?", cutoff);
}

} // namespace tavelo::auth
