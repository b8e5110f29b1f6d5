#pragma once
// SQL on the sessions table. A session is found by the SHA-256 of its token;
// the token itself is never stored. Callers run these inside a transaction.
#include "auth/users_repo.h"
#include "common/error.h"
#include "core/result.h"
#include "db/connection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavelo::auth {

/// A session together with the current state of its user, read in one query
/// on every request so that a role change or a lock applies at once.
struct SessionRow {
    std::int64_t session_id = 0;
    std::string last_used_at;
    User user;
};

Result<void, Error> insert_session(db::Connection& conn, std::int64_t user_id,
                                   const std::string& token_hash, const std::string& now);

Result<std::optional<SessionRow>, Error> find_session(db::Connection& conn,
                                                      const std::string& token_hash);

Result<void, Error> touch_session(db::Connection& conn, std::int64_t session_id,
                                  const std::string& now);

Result<void, Error> delete_session(db::Connection& conn, std::int64_t session_id);

/// Ends every session of a user (password reset, account locked).
Result<void, Error> delete_user_sessions(db::Connection& conn, std::int64_t user_id);

/// Removes sessions last used before `cutoff`; they can no longer be used.
Result<void, Error> delete_idle_sessions(db::Connection& conn, const std::string& cutoff);

} // namespace tavelo::auth
