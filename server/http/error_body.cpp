/*
 * Builds the JSON body of an error response and picks the message for statuses the HTTP library
 * answers by itself; both draw their wording from default_message.
 */
#include "error_body.h"

namespace tavelo::http {

nlohmann::json error_body(const Error& error) {
    nlohmann::json body = nlohmann::json::object();
    if (error.kind == ErrorKind::Internal) {
        body["message"] = default_message(ErrorKind::Internal);
        return body;
    }
    // Extra members are copied first, so the "message" and "issues" written after them replace any
    // members of the same name; an extra that is not an object is dropped.
    if (error.extra.is_object()) {
        body = error.extra;
    }
    body["message"] =
        error.message.empty() ? std::string(default_message(error.kind)) : error.message;
    if (!error.issues.empty()) {
        nlohmann::json issues = nlohmann::json::array();
        for (const Issue& issue : error.issues) {
            issues.push_back({{"path", issue.path}, {"message", issue.message}});
        }
        body["issues"] = std::move(issues);
    }
    return body;
}

std::string library_status_message(int status) {
    switch (status) {
    case 400:
        return std::string(default_message(ErrorKind::BadRequest));
    case 404:
        return std::string(UNKNOWN_PATH_MESSAGE);
    case 405:
        return std::string(default_message(ErrorKind::MethodNotAllowed));
    case 413:
        return std::string(default_message(ErrorKind::TooLarge));
    case 414:
        return "Địa chỉ yêu cầu quá dài";
    case 415:
        return "Kiểu mã hóa dữ liệu gửi lên không được hỗ trợ";
    case 416:
        return "Phạm vi dữ liệu yêu cầu không hợp lệ";
    case 417:
        return "Yêu cầu không được đáp ứng";
    case 431:
        return "Phần đầu của yêu cầu quá lớn";
    case 503:
        return std::string(default_message(ErrorKind::Unavailable));
    default:
        break;
    }
    // A status without its own case falls back by class: any 5xx reads as Internal, and anything
    // lower, e.g. 408 or 429, reads as BadRequest.
    if (status >= 500) {
        return std::string(default_message(ErrorKind::Internal));
    }
    return std::string(default_message(ErrorKind::BadRequest));
}

} // namespace tavelo::http
