/*
 * Turns the JSON bodies of the users endpoints into typed inputs. Each anonymous-namespace reader
 * checks one member, adds a message under that member's name to a shared IssueList and returns
 * nothing on failure, so every faulty member is reported in one answer rather than only the first.
 * The public readers run their helpers, turn a non-empty list into an error through
 * issues.result(), and unwrap the values only after that check passes.
 */
#include "user_input.h"

#include "auth/password.h"
#include "common/issues.h"
#include "policy/permissions.h"

namespace tavelo::auth {

namespace {

using json = nlohmann::json;

constexpr std::size_t USERNAME_MIN = 3;
constexpr std::size_t USERNAME_MAX = 50;

// The same six ASCII characters that isspace accepts in the C locale; other bytes, including those
// of non-ASCII spaces, do not count.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Example: "  An\t" becomes "An"; text made only of spaces becomes empty.
std::string trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

/// A member that must be text; nothing when it is absent or of another type.
std::optional<std::string> text_member(const json& body, const char* name) {
    // nlohmann's find gives end() when the body is not an object, so an array or null body reads
    // as every member being absent.
    const auto it = body.find(name);
    if (it == body.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<std::string> read_username(const json& body, IssueList& issues) {
    const auto raw = text_member(body, "username");
    std::string name = raw ? trim(*raw) : std::string();
    // The length is checked in bytes on the trimmed text; lower-casing below does not change it.
    // Example: " Admin.01 " trims to 8 bytes and is returned as "admin.01".
    bool ok = name.size() >= USERNAME_MIN && name.size() <= USERNAME_MAX;
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        // ok only ever turns false; the loop still lower-cases the remaining characters, which
        // matters only when ok stays true. Any byte of a non-ASCII letter fails this test.
        ok = ok &&
             ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-');
    }
    if (!ok) {
        issues.add("username", std::string(USERNAME_RULE_MESSAGE));
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> read_full_name(const json& body, IssueList& issues) {
    const auto raw = text_member(body, "fullName");
    std::string name = raw ? trim(*raw) : std::string();
    // Absent, non-text and whitespace-only names all give the same message.
    if (name.empty()) {
        issues.add("fullName", std::string(FULL_NAME_REQUIRED_MESSAGE));
        return std::nullopt;
    }
    return name;
}

/// `email` when present: null or empty text clears it, other text must have
/// the e-mail shape. Returns the outer nothing when the member is at fault.
std::optional<std::optional<std::string>> read_email(const json& body, IssueList& issues) {
    // Callers read this only after body.contains("email"); numbers, booleans, arrays and objects
    // get the same message as a badly shaped address.
    const json& value = body["email"];
    if (value.is_null()) {
        return std::optional<std::string>();
    }
    if (!value.is_string()) {
        issues.add("email", std::string(EMAIL_INVALID_MESSAGE));
        return std::nullopt;
    }
    std::string email = trim(value.get<std::string>());
    // Whitespace-only text is treated like null and clears the address.
    if (email.empty()) {
        return std::optional<std::string>();
    }
    if (!is_email_shape(email)) {
        issues.add("email", std::string(EMAIL_INVALID_MESSAGE));
        return std::nullopt;
    }
    return std::optional<std::string>(std::move(email));
}

std::optional<std::string> read_password(const json& body, IssueList& issues) {
    const auto password = text_member(body, "password");
    // Lengths come from character_count rather than the byte size; an absent or non-text password
    // counts as 0 and so is reported as too short. The returned text is untrimmed.
    const std::size_t length = password ? character_count(*password) : 0;
    if (length < MIN_PASSWORD_CHARS) {
        issues.add("password", std::string(PASSWORD_TOO_SHORT_MESSAGE));
        return std::nullopt;
    }
    if (length > MAX_PASSWORD_CHARS) {
        issues.add("password", std::string(PASSWORD_TOO_LONG_MESSAGE));
        return std::nullopt;
    }
    return password;
}

std::optional<std::string> read_role(const json& body, IssueList& issues) {
    const auto role = text_member(body, "role");
    // Absent, non-text and unknown role names all fail against the embedded permissions' role
    // list.
    if (!role || !policy::Permissions::embedded().is_role(*role)) {
        issues.add("role", std::string(ROLE_INVALID_MESSAGE));
        return std::nullopt;
    }
    return role;
}

} // namespace

bool is_email_shape(std::string_view email) {
    for (const char c : email) {
        if (is_space(c)) {
            return false;
        }
    }
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0 ||
        email.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    const std::string_view domain = email.substr(at + 1);
    // Some dot with at least one character before it and after it.
    const std::size_t dot = domain.find('.', 1);
    return dot != std::string_view::npos && dot + 1 < domain.size();
}

Result<NewUserInput, Error> read_new_user(const json& body) {
    IssueList issues;
    // All five readers run even after an earlier failure, so the error lists every faulty member.
    auto username = read_username(body, issues);
    auto full_name = read_full_name(body, issues);
    // An absent email member means no address, the same as null or empty text.
    std::optional<std::optional<std::string>> email = std::optional<std::string>();
    if (body.contains("email")) {
        email = read_email(body, issues);
    }
    auto password = read_password(body, issues);
    auto role = read_role(body, issues);
    if (auto checked = issues.result(); !checked) {
        return unexpected(checked.error());
    }
    // Each reader that returns nothing has added an issue, so reaching here means all five
    // optionals hold values.
    return NewUserInput{.username = std::move(*username),
                        .full_name = std::move(*full_name),
                        .email = std::move(*email),
                        .password = std::move(*password),
                        .role = std::move(*role)};
}

Result<UserChanges, Error> read_user_changes(const json& body) {
    IssueList issues;
    UserChanges changes;
    // Only members present in the body are read; a present fullName that is null or blank is an
    // error rather than a clear.
    if (body.contains("fullName")) {
        changes.full_name = read_full_name(body, issues);
    }
    if (body.contains("email")) {
        changes.email = read_email(body, issues);
    }
    if (body.contains("role")) {
        changes.role = read_role(body, issues);
    }
    if (body.contains("isActive")) {
        // Only a JSON boolean is accepted; 1 or "true" is reported under isActive.
        if (body["isActive"].is_boolean()) {
            changes.is_active = body["isActive"].get<bool>();
        } else {
            issues.add("isActive", std::string(IS_ACTIVE_INVALID_MESSAGE));
        }
    }
    if (auto checked = issues.result(); !checked) {
        return unexpected(checked.error());
    }
    return changes;
}

// Uses the same length rules and messages as account creation.
Result<std::string, Error> read_new_password(const json& body) {
    IssueList issues;
    auto password = read_password(body, issues);
    if (auto checked = issues.result(); !checked) {
        return unexpected(checked.error());
    }
    return std::move(*password);
}

} // namespace tavelo::auth
