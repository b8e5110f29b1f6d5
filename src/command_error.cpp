/*
 * Maps each ErrorKind to the code string the page expects, and writes a CommandError as one
 * compact JSON object holding that code plus an optional status and message.
 */
#include "command_error.h"

#include <nlohmann/json.hpp>

namespace tavelo {

const char* error_kind_code(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::Cancelled:
        return "cancelled";
    case ErrorKind::Unauthorized:
        return "unauthorized";
    case ErrorKind::Server:
        return "server";
    case ErrorKind::Network:
        return "network";
    case ErrorKind::Io:
        return "io";
    case ErrorKind::Data:
        return "data";
    }
    // Reached only for a value outside the enumerators, which then reports as "data".
    return "data";
}

std::string command_error_json(const CommandError& error) {
    nlohmann::json object = {{"kind", error_kind_code(error.kind)}};
    if (error.kind == ErrorKind::Server && error.status) {
        object["status"] = *error.status;
    }
    if (!error.message.empty()) {
        object["message"] = error.message;
    }
    // No indentation and no ASCII escaping, so Vietnamese text stays UTF-8. Invalid UTF-8 bytes
    // are replaced rather than throwing.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tavelo
