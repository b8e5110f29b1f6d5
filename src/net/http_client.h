#pragma once
// One exchange with the Warehouse API under the shell's request rules: the
// address from net/address.h, a bearer token on every request, one total time
// limit, a new client for every call, and every failure turned into a
// CommandError the page can show.
#include "command_error.h"
#include "core/result.h"
#include "net/address.h"

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::net {

/// The whole exchange (connecting, sending, the answer and its body) must end
/// within this time.
inline constexpr std::chrono::milliseconds TOTAL_TIME_LIMIT{240'000};

/// Answers above this size are refused rather than held in memory.
inline constexpr std::size_t MAX_ANSWER_BYTES = 256u * 1024u * 1024u;

/// Same-origin redirects followed within one exchange.
inline constexpr int MAX_REDIRECTS = 5;

struct Request {
    std::string method = "GET";
    /// The server address as the interface holds it.
    std::string api_url;
    /// The resource path, with or without a leading "/".
    std::string path;
    Query query;
    /// Sent as "Authorization: Bearer <token>", also when empty.
    std::string token;
    /// The request body and its type; no body when nullopt.
    std::optional<std::string> body;
    std::string content_type;
    std::chrono::milliseconds time_limit = TOTAL_TIME_LIMIT;
    std::size_t max_answer_bytes = MAX_ANSWER_BYTES;
};

/// A success answer (status 200–299) with its whole body.
struct Answer {
    int status = 0;
    std::string body;
};

/// Performs the exchange. A redirect is followed only to the same origin (so
/// the token never reaches another server); any other redirect is answered
/// as a server error. Errors:
///   - an unusable address: data, "Địa chỉ máy chủ không hợp lệ";
///   - no answer, or a success whose body could not be read: network,
///     "Không kết nối được máy chủ";
///   - a success body above max_answer_bytes: data, "Dữ liệu máy chủ trả về
///     không hợp lệ";
///   - status 401: unauthorized;
///   - any other status: server, as error_for_status says.
Result<Answer, CommandError> send(const Request& request);

/// The error for a non-success status other than 401: the body's "message"
/// when it is a JSON object with a non-empty text there, else "Lỗi máy chủ
/// (<status>)".
CommandError error_for_status(int status, std::string_view body);

/// The body of a success answer read as JSON; a body that is not valid JSON
/// is a data error "Dữ liệu máy chủ trả về không hợp lệ".
Result<nlohmann::json, CommandError> json_body(const Answer& answer);

} // namespace tavelo::net
