#include "users_repo.h"

#include "common/clock.h"

namespace tavelo::auth {

Result<std::int64_t, Error> count_users(db::Connection& conn) {
    return conn.scalar("SELECT count(*) FROM users");
}

Result<std::int64_t, Error> insert_user(db::Connection& conn, const NewUser& user) {
    const std::string now = utc_now_iso();
    auto inserted = conn.run(
        "INSERT INTO users (username, full_name, email, role, is_active, password_hash,"
        " created_at, updated_at) VALUES (?, ?, ?, ?, 1, ?, ?, ?)",
        user.username, user.full_name, user.email, user.role, user.password_hash, now, now);
    if (!inserted) {
        return unexpected(inserted.error());
    }
    return conn.last_insert_rowid();
}

} // namespace tavelo::auth
