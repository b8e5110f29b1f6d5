#include "commands.h"

#include "json_text.h"

#include <utility>

namespace tavelo {

using platform::BridgeAnswer;

void CommandTable::add(std::string name, CommandHandler handler) {
    m_handlers.insert_or_assign(std::move(name), std::move(handler));
}

std::string unknown_command_error(const std::string& name) {
    return json_string("Không có lệnh \"" + name + "\"");
}

void CommandTable::dispatch(const platform::BridgeRequest& request,
                            const platform::Reply& reply) const noexcept {
    // The Reply answers only once, so if a handler already answered before
    // it failed, the generic error below is silently dropped.
    try {
        const auto found = m_handlers.find(request.command);
        if (found == m_handlers.end()) {
            reply(BridgeAnswer::error(unknown_command_error(request.command)));
            return;
        }
        found->second(request.args_json, reply);
    } catch (...) {
        reply(BridgeAnswer::error(json_string(INTERNAL_ERROR_MESSAGE)));
    }
}

} // namespace tavelo
