#pragma once
// Reading the bodies of the users endpoints: types, shapes and lengths, with
// the same rules and messages as the interface's account form, so that both
// sides say the same. Rules that need the database (duplicates, the caller's
// own account, the last administrator) are in UsersService.
#include "common/error.h"
#include "core/result.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::auth {

inline constexpr std::string_view USERNAME_RULE_MESSAGE = "Username 3–50 ký tự: chữ, số, . _ -";
inline constexpr std::string_view FULL_NAME_REQUIRED_MESSAGE = "Nhập họ tên";
inline constexpr std::string_view EMAIL_INVALID_MESSAGE = "Email không hợp lệ";
inline constexpr std::string_view PASSWORD_TOO_SHORT_MESSAGE = "Mật khẩu tối thiểu 8 ký tự";
inline constexpr std::string_view PASSWORD_TOO_LONG_MESSAGE = "Mật khẩu tối đa 128 ký tự";
inline constexpr std::string_view ROLE_INVALID_MESSAGE = "Vai trò không hợp lệ";
inline constexpr std::string_view IS_ACTIVE_INVALID_MESSAGE = "Trạng thái phải là có hoặc không";

struct NewUserInput {
    std::string username;             // trimmed, lower case
    std::string full_name;            // trimmed
    std::optional<std::string> email; // trimmed; none when absent, null or empty
    std::string password;             // exactly as sent
    std::string role;
};

/// What a PATCH changes; an absent member keeps the stored value.
struct UserChanges {
    std::optional<std::string> full_name;
    /// Present when the body has `email`; the inner value is empty to clear it.
    std::optional<std::optional<std::string>> email;
    std::optional<std::string> role;
    std::optional<bool> is_active;
};

/// POST users: {username, fullName, email?, password, role}.
Result<NewUserInput, Error> read_new_user(const nlohmann::json& body);

/// PATCH users/:id: {fullName?, email?, role?, isActive?}. `username` and
/// `password` are not changed this way and are ignored.
Result<UserChanges, Error> read_user_changes(const nlohmann::json& body);

/// POST users/:id/reset-password: {password}.
Result<std::string, Error> read_new_password(const nlohmann::json& body);

/// name@domain.tld: no spaces, one "@", a dot in the domain with text on both
/// sides of it.
bool is_email_shape(std::string_view email);

} // namespace tavelo::auth
