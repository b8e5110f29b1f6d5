#pragma once
// The error value of the commands that talk to the Warehouse API or touch
// local files on the user's behalf. The page rebuilds it as its own
// CommandError, so the kinds and their JSON shape are fixed.
#include <cstdint>
#include <optional>
#include <string>

namespace tavelo {

enum class ErrorKind { Cancelled, Unauthorized, Server, Network, Io, Data };

struct CommandError {
    ErrorKind kind = ErrorKind::Network;
    /// The HTTP status; only for ErrorKind::Server.
    std::optional<std::uint16_t> status;
    /// The message for the user; empty for Cancelled and Unauthorized.
    std::string message;

    bool operator==(const CommandError&) const = default;
};

/// The kind's code as the page knows it ("cancelled", "unauthorized", ...).
const char* error_kind_code(ErrorKind kind);

/// The error as the JSON object the page receives: kind always, status only
/// for server errors, message only when there is one.
std::string command_error_json(const CommandError& error);

inline constexpr const char* MESSAGE_INVALID_ADDRESS = "Địa chỉ máy chủ không hợp lệ";
inline constexpr const char* MESSAGE_NO_CONNECTION = "Không kết nối được máy chủ";
inline constexpr const char* MESSAGE_INVALID_DATA = "Dữ liệu máy chủ trả về không hợp lệ";

} // namespace tavelo
