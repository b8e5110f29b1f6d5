#pragma once
// The name → handler table behind the page's bridge. The dispatcher looks a
// command up by its exact name and holds the one last-resort catch of the
// shell: a handler fault becomes a generic error for the page and the shell
// keeps running.
#include "platform/platform.h"

#include <functional>
#include <map>
#include <string>

namespace tavelo {

/// A command receives its argument object as JSON text and answers exactly
/// once through the Reply, now or later from a background task.
using CommandHandler = std::function<void(const std::string& args_json, platform::Reply reply)>;

class CommandTable {
  public:
    /// Registers a handler. A name registered twice keeps the later handler.
    void add(std::string name, CommandHandler handler);

    /// Answers one call from the page. Never throws.
    void dispatch(const platform::BridgeRequest& request,
                  const platform::Reply& reply) const noexcept;

  private:
    std::map<std::string, CommandHandler, std::less<>> m_handlers;
};

/// The error text of a call to a command the shell does not have.
std::string unknown_command_error(const std::string& name);

/// The error text that replaces any unexpected failure inside a handler.
inline constexpr const char* INTERNAL_ERROR_MESSAGE = "Đã có lỗi xảy ra";

} // namespace tavelo
