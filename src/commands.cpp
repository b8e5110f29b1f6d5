/*
 * Decodes the page's argument objects and routes each bridge call to its registered handler.
 * dispatch looks up the command by exact name and parses the argument text with Args::parse. It
 * then runs the handler inline or as a task on the TaskRunner. Every path runs under
 * answer_guarded, so an escaping exception becomes INTERNAL_ERROR_MESSAGE. run_blocking gives long
 * work the same guard on the runner's blocking thread. The Args readers return either the value or
 * a message naming the key, which commands pass on to the page through text_error.
 */
#include "commands.h"

#include "json_text.h"

#include <utility>

namespace tavelo {

using platform::BridgeAnswer;
using platform::Reply;

namespace {

// Wraps the key in double quotes for the error messages, so url becomes "url".
std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// A valid name starts with channel-, has at least one more character, is at most 64 bytes and uses
// only ASCII letters, digits, - and _. For example, channel-7 passes, while channel- and
// window-resized fail.
bool is_channel_name(const std::string& name) {
    static constexpr std::string_view PREFIX = "channel-";
    if (name.size() <= PREFIX.size() || name.size() > 64 || !name.starts_with(PREFIX)) {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The one last-resort catch of the shell. Whatever a handler lets escape
// becomes the generic message, never its text: an exception may carry a
// path or a server's answer that the page must not show. The Reply answers
// only once, so if the handler already answered before it failed, the
// generic error is dropped.
void answer_guarded(const std::function<void()>& job, const Reply& reply) noexcept {
    try {
        job();
    } catch (...) {
        reply(BridgeAnswer::error(json_string(INTERNAL_ERROR_MESSAGE)));
    }
}

} // namespace

Result<Args> Args::parse(std::string_view json_text) {
    // With allow_exceptions false, ill-formed text gives a discarded value instead of throwing.
    // Both it and well-formed non-objects such as [] or 1 then get the same refusal.
    auto parsed = nlohmann::json::parse(json_text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return unexpected(std::string("Tham số của lệnh phải là một đối tượng JSON"));
    }
    return Args(std::move(parsed));
}

Result<const nlohmann::json*> Args::member(std::string_view key) const {
    const auto found = m_object.find(key);
    // A JSON null counts as missing, so {"url":null} gets the same error as having no url key at
    // all.
    if (found == m_object.end() || found->is_null()) {
        return unexpected("Thiếu tham số " + quoted(key));
    }
    // The pointer refers into m_object and is valid only while this Args lives.
    return &*found;
}

Result<std::string> Args::text(std::string_view key, std::size_t max_bytes) const {
    auto value = member(key);
    if (!value) {
        return unexpected(value.error());
    }
    if (!(*value)->is_string()) {
        return unexpected("Tham số " + quoted(key) + " phải là chuỗi");
    }
    // The JSON reader has already refused ill-formed UTF-8.
    const auto& text = (*value)->get_ref<const std::string&>();
    // The limit is in bytes and inclusive: an 11-byte text passes with max_bytes 11 and fails with
    // 10.
    if (text.size() > max_bytes) {
        return unexpected("Tham số " + quoted(key) + " dài quá " + std::to_string(max_bytes) +
                          " byte");
    }
    return text;
}

Result<nlohmann::json> Args::object(std::string_view key) const {
    auto value = member(key);
    if (!value) {
        return unexpected(value.error());
    }
    if (!(*value)->is_object()) {
        return unexpected("Tham số " + quoted(key) + " phải là đối tượng");
    }
    // Returns a copy of the member, not a reference into the argument object.
    return **value;
}

Result<std::string> Args::channel(std::string_view key) const {
    auto value = member(key);
    if (!value) {
        return unexpected(value.error());
    }
    const auto& object = **value;
    // Any other shape, such as a string, an array or an object whose channel member is not a valid
    // name, falls through to the same type error.
    if (object.is_object()) {
        const auto name = object.find("channel");
        if (name != object.end() && name->is_string() &&
            is_channel_name(name->get_ref<const std::string&>())) {
            return name->get<std::string>();
        }
    }
    return unexpected("Tham số " + quoted(key) + " phải là kênh sự kiện");
}

BridgeAnswer text_error(std::string_view message) {
    return BridgeAnswer::error(json_string(message));
}

std::string unknown_command_error(const std::string& name) {
    return json_string("Không có lệnh \"" + name + "\"");
}

void CommandTable::add(std::string name, Runs runs, CommandHandler handler) {
    m_commands.insert_or_assign(std::move(name), Entry{runs, std::move(handler)});
}

void CommandTable::dispatch(const platform::BridgeRequest& request,
                            const Reply& reply) const noexcept {
    answer_guarded(
        [&] {
            // The lookup is exact and case-sensitive, so GET_API_URL or a name with a trailing
            // space is unknown.
            const auto found = m_commands.find(request.command);
            if (found == m_commands.end()) {
                reply(BridgeAnswer::error(unknown_command_error(request.command)));
                return;
            }
            // Arguments are parsed before any handler runs, so a handler never sees text that is
            // not a JSON object.
            auto args = Args::parse(request.args_json);
            if (!args) {
                reply(text_error(args.error()));
                return;
            }
            const Entry& entry = found->second;
            // Without a runner, AsTask handlers run inline like OnCallingThread ones.
            if (entry.runs == Runs::AsTask && m_tasks != nullptr) {
                // The task holds its own copies of the handler and the reply and the moved args,
                // because this frame and the request may be gone by the time it runs. It needs its
                // own guard, since its exceptions arise on a pool thread outside the outer catch.
                m_tasks->spawn([handler = entry.handler, args = std::move(*args), reply] {
                    answer_guarded([&] { handler(args, reply); }, reply);
                });
                return;
            }
            entry.handler(*args, reply);
        },
        reply);
}

void CommandTable::run_blocking(std::function<void()> work, Reply reply) const {
    if (m_tasks == nullptr) {
        answer_guarded(work, reply);
        return;
    }
    // work and reply move into the job, so it still holds them after the caller has returned.
    m_tasks->spawn_blocking(
        [work = std::move(work), reply = std::move(reply)] { answer_guarded(work, reply); });
}

} // namespace tavelo
