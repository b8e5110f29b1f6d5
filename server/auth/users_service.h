#pragma once
// Account management for administrators: list, create, change, reset a
// password. Locking an account or resetting its password ends every session
// of that account. Every change adds its audit entry in the same transaction.
#include "auth/password.h"
#include "auth/users_repo.h"
#include "common/clock.h"
#include "common/error.h"
#include "core/result.h"
#include "db/database.h"
#include "http/access.h"
#include "http/list_query.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace tavelo::auth {

inline constexpr std::string_view USERNAME_TAKEN_MESSAGE = "Tên đăng nhập đã tồn tại";
inline constexpr std::string_view EMAIL_TAKEN_MESSAGE = "Email đã được dùng cho tài khoản khác";
inline constexpr std::string_view SELF_PROTECTION_MESSAGE =
    "Không thể tự khóa hoặc tự hạ quyền tài khoản đang đăng nhập.";
inline constexpr std::string_view LAST_ADMIN_MESSAGE =
    "Phải còn ít nhất một quản trị viên đang hoạt động";
inline constexpr std::string_view USER_NOT_FOUND_MESSAGE = "Không tìm thấy tài khoản";

/// The fields `sort` may name for users.
inline constexpr std::string_view USER_SORT_FIELDS[] = {"username", "fullName", "role"};

struct UserPage {
    std::vector<User> rows;
    std::int64_t total = 0;
};

class UsersService {
  public:
    UsersService(db::Database& db, PasswordCost password_cost, Now now)
        : m_db(db), m_password_cost(password_cost), m_now(std::move(now)) {}

    /// `q` matches user name, full name or e-mail, ignoring case and accents.
    /// Default order: user name; the final tie-break is the id.
    Result<UserPage, Error> list(const http::ListQuery& query);

    /// A new, active account (201).
    Result<User, Error> create(const nlohmann::json& body, const http::Principal& caller);

    /// Changes full name, e-mail, role and active state. Nobody may lock
    /// their own account or change their own role, and at least one active
    /// administrator always remains.
    Result<User, Error> update(std::int64_t id, const nlohmann::json& body,
                               const http::Principal& caller);

    /// Sets a new password and ends every session of the account, the
    /// caller's own included when they reset their own.
    Result<void, Error> reset_password(std::int64_t id, const nlohmann::json& body,
                                       const http::Principal& caller);

  private:
    db::Database& m_db;
    PasswordCost m_password_cost;
    Now m_now;
};

} // namespace tavelo::auth
