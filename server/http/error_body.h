#pragma once
// How errors look on the wire: {"message": ..., "issues": [{"path", "message"}]}
// plus any further members the error carries.
#include "common/error.h"

#include <nlohmann/json.hpp>
#include <string>

namespace tavelo::http {

/// The JSON body of an error. An Internal error shows only the generic
/// message, whatever it carries, so no SQL, path or stack text can leak.
nlohmann::json error_body(const Error& error);

/// The message for a status the HTTP library answers by itself (a malformed
/// request, a URI over its limit, an unsupported encoding, ...).
std::string library_status_message(int status);

inline constexpr std::string_view UNREADABLE_JSON_MESSAGE = "Dữ liệu gửi lên không hợp lệ";
inline constexpr std::string_view UNKNOWN_PATH_MESSAGE = "Không tìm thấy đường dẫn yêu cầu";
inline constexpr std::string_view JSON_TOO_LARGE_MESSAGE = "Dữ liệu gửi lên vượt quá giới hạn 2 MB";
inline constexpr std::string_view UPLOAD_TOO_LARGE_MESSAGE = "Tệp gửi lên vượt quá giới hạn 20 MB";

} // namespace tavelo::http
