#pragma once
// What a handler answers on success.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelo::http {

inline constexpr std::string_view JSON_CONTENT_TYPE = "application/json; charset=utf-8";

/// Serialises an answer body. Text that is not valid UTF-8 (it can only come
/// from the client) is replaced rather than failing the whole answer.
std::string to_json_text(const nlohmann::json& value);

struct Reply {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    /// 200 (or `status`) with a JSON body.
    static Reply json(const nlohmann::json& value, int status = 200) {
        return Reply{status, std::string(JSON_CONTENT_TYPE), to_json_text(value), {}};
    }
    /// 201 with the created record.
    static Reply created(const nlohmann::json& value) { return json(value, 201); }
    /// 204 without a body, for deletes and sign-out.
    static Reply no_content() { return Reply{204, {}, {}, {}}; }
    /// File contents with their own type, e.g. an attachment download.
    static Reply bytes(std::string body, std::string content_type) {
        return Reply{200, std::move(content_type), std::move(body), {}};
    }
};

} // namespace tavelo::http
