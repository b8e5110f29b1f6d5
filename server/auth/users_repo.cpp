/*
 * Runs the SQL for the users table through db::Connection and returns its results as Result
 * values, passing any prepare, step or execution Error through unchanged. Queries that return
 * accounts share one column list and read_user, which reads columns by position, so the two must
 * stay in the same order. Counting goes through conn.scalar, and the existence checks reduce a
 * count to whether it is above zero. Values are always bound as parameters; only fixed SQL text is
 * concatenated.
 */
#include "users_repo.h"

namespace tavelo::auth {

namespace {

// read_user reads these by index 0 to 5; find_login_candidate spells the same six and adds
// password_hash at index 6.
constexpr std::string_view USER_COLUMNS = "id, username, full_name, email, role, is_active";

// Example: select_users("WHERE id = ?") gives "SELECT id, username, full_name, email, role,
// is_active FROM users WHERE id = ?".
std::string select_users(std::string_view rest) {
    return "SELECT " + std::string(USER_COLUMNS) + " FROM users " + std::string(rest);
}

User read_user(const db::Statement& row) {
    // Any non-zero is_active reads as active.
    return User{.id = row.int64(0),
                .username = row.text(1),
                .full_name = row.text(2),
                .email = row.optional_text(3),
                .role = row.text(4),
                .is_active = row.int64(5) != 0};
}

Result<bool, Error> exists(db::Connection& conn, std::string_view sql, const auto&... args) {
    auto count = conn.scalar(sql, args...);
    if (!count) {
        return unexpected(count.error());
    }
    return *count > 0;
}

} // namespace

Result<std::int64_t, Error> count_users(db::Connection& conn) {
    return conn.scalar("SELECT count(*) FROM users");
}

Result<std::int64_t, Error> insert_user(db::Connection& conn, const NewUser& user,
                                        const std::string& now) {
    // New accounts are always stored active, with created_at and updated_at both set to now.
    auto inserted = conn.run(
        "INSERT INTO users (username, full_name, email, role, is_active, password_hash,"
        " created_at, updated_at) VALUES (?, ?, ?, ?, 1, ?, ?, ?)",
        user.username, user.full_name, user.email, user.role, user.password_hash, now, now);
    if (!inserted) {
        return unexpected(inserted.error());
    }
    // Read on the same connection right after the insert, so it is this row's id.
    return conn.last_insert_rowid();
}

Result<std::optional<User>, Error> find_user(db::Connection& conn, std::int64_t id) {
    auto stmt = conn.query(select_users("WHERE id = ?"), id);
    if (!stmt) {
        return unexpected(stmt.error());
    }
    // step gives an error, false when no row matched, or true with the row readable from the
    // statement; only the first row is read.
    auto row = stmt->step();
    if (!row) {
        return unexpected(row.error());
    }
    if (!*row) {
        return std::optional<User>();
    }
    return std::optional<User>(read_user(*stmt));
}

Result<std::optional<LoginCandidate>, Error> find_login_candidate(db::Connection& conn,
                                                                  const std::string& login) {
    // The numbered parameter ?1 is bound once and used three times. When one row matches by
    // username and another by email, username = ?1 is 1 for the first and 0 for the second, so
    // DESC with LIMIT 1 keeps the username match.
    auto stmt = conn.query("SELECT id, username, full_name, email, role, is_active, password_hash"
                           " FROM users WHERE username = ?1 OR email = ?1"
                           " ORDER BY username = ?1 DESC LIMIT 1",
                           login);
    if (!stmt) {
        return unexpected(stmt.error());
    }
    auto row = stmt->step();
    if (!row) {
        return unexpected(row.error());
    }
    if (!*row) {
        return std::optional<LoginCandidate>();
    }
    return std::optional<LoginCandidate>(LoginCandidate{read_user(*stmt), stmt->text(6)});
}

Result<std::vector<User>, Error> all_users(db::Connection& conn) {
    auto stmt = conn.query(select_users("ORDER BY id"));
    if (!stmt) {
        return unexpected(stmt.error());
    }
    std::vector<User> out;
    // Stops at the first step that gives no row; a step error returns that error and drops the
    // rows already read.
    for (;;) {
        auto row = stmt->step();
        if (!row) {
            return unexpected(row.error());
        }
        if (!*row) {
            return out;
        }
        out.push_back(read_user(*stmt));
    }
}

Result<bool, Error> username_taken(db::Connection& conn, const std::string& username) {
    return exists(conn, "SELECT count(*) FROM users WHERE username = ?", username);
}

Result<bool, Error> email_taken(db::Connection& conn, const std::string& email,
                                std::optional<std::int64_t> except_id) {
    // IS NOT, unlike !=, compares NULL as a value: with except_id bound as NULL, id IS NOT NULL
    // holds for every row, so no account is excluded.
    return exists(conn, "SELECT count(*) FROM users WHERE email = ? AND id IS NOT ?", email,
                  except_id);
}

Result<void, Error> update_user(db::Connection& conn, const User& user, const std::string& now) {
    // username and password_hash are not in the SET list; is_active is written as 1 or 0.
    return conn.run("UPDATE users SET full_name = ?, email = ?, role = ?, is_active = ?,"
                    " updated_at = ? WHERE id = ?",
                    user.full_name, user.email, user.role, user.is_active ? 1 : 0, now, user.id);
}

Result<void, Error> set_password_hash(db::Connection& conn, std::int64_t id,
                                      const std::string& password_hash, const std::string& now) {
    return conn.run("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?",
                    password_hash, now, id);
}

Result<std::int64_t, Error> count_active_admins(db::Connection& conn) {
    // Only rows whose role is exactly 'admin' and whose is_active is 1 are counted.
    return conn.scalar("SELECT count(*) FROM users WHERE role = 'admin' AND is_active = 1");
}

} // namespace tavelo::auth
