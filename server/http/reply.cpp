/*
 * Dumps JSON on one line, leaving non-ASCII text unescaped.
 */
#include "reply.h"

namespace tavelo::http {

std::string to_json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tavelo::http
