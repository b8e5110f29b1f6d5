/*
 * Maps each ErrorKind to its HTTP status and its default Vietnamese message, and builds Error
 * values through one helper, make, which falls back to the default message when the caller gives
 * none. The named constructors differ only in the kind they pass, with two exceptions. invalid
 * takes its message from a lone issue and keeps every issue. internal always shows the default
 * message and puts the caller's text in detail.
 */
#include "error.h"

#include <utility>

namespace tavelo {

int http_status(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::BadRequest:
        return 400;
    case ErrorKind::Unauthenticated:
        return 401;
    case ErrorKind::Forbidden:
        return 403;
    case ErrorKind::NotFound:
        return 404;
    case ErrorKind::MethodNotAllowed:
        return 405;
    case ErrorKind::Conflict:
        return 409;
    case ErrorKind::TooLarge:
        return 413;
    case ErrorKind::Invalid:
        return 422;
    case ErrorKind::TooManyRequests:
        return 429;
    case ErrorKind::Internal:
        return 500;
    case ErrorKind::Unavailable:
        return 503;
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer;
    // it gives the same status as Internal.
    return 500;
}

std::string_view default_message(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::BadRequest:
        return "Yêu cầu không hợp lệ";
    case ErrorKind::Unauthenticated:
        return "Phiên đăng nhập đã hết hạn";
    case ErrorKind::Forbidden:
        return "Bạn không có quyền thực hiện thao tác này";
    case ErrorKind::NotFound:
        return "Không tìm thấy dữ liệu yêu cầu";
    case ErrorKind::MethodNotAllowed:
        return "Đường dẫn này không hỗ trợ phương thức yêu cầu";
    case ErrorKind::Conflict:
        return "Dữ liệu đã được người khác thay đổi, vui lòng tải lại";
    case ErrorKind::TooLarge:
        return "Dữ liệu gửi lên quá lớn";
    case ErrorKind::Invalid:
        return SEVERAL_ISSUES_MESSAGE;
    case ErrorKind::TooManyRequests:
        return "Quá nhiều yêu cầu, vui lòng thử lại sau";
    case ErrorKind::Internal:
        return "Lỗi máy chủ, vui lòng thử lại";
    case ErrorKind::Unavailable:
        return "Máy chủ tạm thời không phục vụ được, vui lòng thử lại sau";
    }
    // Same fallback as http_status: an unlisted value reads as an internal error.
    return "Lỗi máy chủ, vui lòng thử lại";
}

namespace {

Error make(ErrorKind kind, std::string message) {
    Error e;
    e.kind = kind;
    // An empty message means "use the default". Every factory below goes through here, so none of
    // them yields an Error with empty message text.
    e.message = message.empty() ? std::string(default_message(kind)) : std::move(message);
    return e;
}

} // namespace

Error Error::bad_request(std::string message) {
    return make(ErrorKind::BadRequest, std::move(message));
}
Error Error::unauthenticated() {
    return make(ErrorKind::Unauthenticated, {});
}
Error Error::forbidden(std::string message) {
    return make(ErrorKind::Forbidden, std::move(message));
}
Error Error::not_found(std::string message) {
    return make(ErrorKind::NotFound, std::move(message));
}
Error Error::conflict(std::string message) {
    return make(ErrorKind::Conflict, std::move(message));
}
Error Error::too_large(std::string message) {
    return make(ErrorKind::TooLarge, std::move(message));
}
Error Error::rule(std::string message) {
    return make(ErrorKind::Invalid, std::move(message));
}
Error Error::too_many_requests(std::string message) {
    return make(ErrorKind::TooManyRequests, std::move(message));
}
Error Error::unavailable(std::string message) {
    return make(ErrorKind::Unavailable, std::move(message));
}

Error Error::invalid(std::vector<Issue> issues) {
    // With exactly one issue the message is that issue's text. With zero or several issues an
    // empty string is passed, so make substitutes the Invalid default, SEVERAL_ISSUES_MESSAGE.
    Error e = make(ErrorKind::Invalid, issues.size() == 1 ? issues.front().message : std::string());
    e.issues = std::move(issues);
    return e;
}

Error Error::internal(std::string detail) {
    // The detail never reaches the message: whatever text is passed, the client sees the Internal
    // default.
    Error e = make(ErrorKind::Internal, {});
    e.detail = std::move(detail);
    return e;
}

} // namespace tavelo
