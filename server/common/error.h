#pragma once
// The server's one error type. Every fallible function below the HTTP layer
// returns it as a value; the HTTP layer turns it into a status and a JSON body.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo {

/// What went wrong, from the caller's point of view. Each kind maps to exactly
/// one HTTP status, so a service decides the status by choosing the kind.
enum class ErrorKind {
    BadRequest,       // 400: unreadable JSON, bad query value
    Unauthenticated,  // 401: token missing or invalid, and nothing else
    Forbidden,        // 403: signed in but not allowed
    NotFound,         // 404
    MethodNotAllowed, // 405
    Conflict,         // 409: stale version or negative stock only
    TooLarge,         // 413
    Invalid,          // 422: validation and business-rule refusals
    TooManyRequests,  // 429
    Internal,         // 500
    Unavailable,      // 503
};

/// The HTTP status of an error kind.
int http_status(ErrorKind kind);

/// The message shown when an error of this kind carries no message of its own.
std::string_view default_message(ErrorKind kind);

/// One field at fault. `path` names a member of the request body, with array
/// positions as sent: "lines.2.qty".
struct Issue {
    std::string path;
    std::string message;
    bool operator==(const Issue&) const = default;
};

struct Error {
    ErrorKind kind = ErrorKind::Internal;
    /// Shown to the user as it stands, in Vietnamese.
    std::string message;
    std::vector<Issue> issues;
    /// Further members of the answer body, such as `negativeStock`. Must be an
    /// object or null.
    nlohmann::json extra;
    /// For the server's own log only; never sent to a client. This is where an
    /// SQLite message or a file path goes.
    std::string detail;

    static Error bad_request(std::string message);
    static Error unauthenticated();
    static Error forbidden(std::string message = {});
    static Error not_found(std::string message = {});
    static Error conflict(std::string message = {});
    static Error too_large(std::string message = {});
    /// A business-rule refusal without a field at fault (422).
    static Error rule(std::string message);
    /// A validation refusal (422). With exactly one issue the message is that
    /// issue's message; with more it is the general "check the marked fields".
    static Error invalid(std::vector<Issue> issues);
    static Error too_many_requests(std::string message = {});
    /// An unexpected failure. The client sees only the generic message; the
    /// detail goes to the log.
    static Error internal(std::string detail);
    static Error unavailable(std::string message = {});
};

/// The 422 message used when more than one field is at fault.
inline constexpr std::string_view SEVERAL_ISSUES_MESSAGE =
    "Dữ liệu chưa hợp lệ, vui lòng kiểm tra các ô được đánh dấu";

} // namespace tavelo
