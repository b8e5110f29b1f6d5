#include "platform/gtk/page_bridge.h"

#include "builtin_origin.h"
#include "json_text.h"
#include "navigation_policy.h"
#include "page_scripts.h"
#include "platform/gtk/interface_thread.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tavelo::platform::gtk {

namespace {

// The page's half of the bridge, in the page's own world. It gives the
// interface window.__tavelo with
//   invoke(command, args)      -> a Promise of the command's result; it
//                                 rejects with the command's error value;
//   listen(channel, listener)  -> starts delivering the JSON payloads the
//                                 shell emits on that channel (a text the
//                                 page chose and passed in a command's
//                                 arguments, or a window event's name) and
//                                 answers a function that stops it.
// Calls go to the bridge world as a cancelable DOM event; the bridge world
// cancels the events it takes on, so a call nobody took fails at once
// instead of waiting forever. Arguments travel as JSON text and answers come
// back as one JSON envelope, so that no page value is ever executed on
// either side.
constexpr const char* PAGE_WORLD_SCRIPT = R"JS((() => {
  "use strict";
  if ("__tavelo" in window) return;
  const CALL = "tavelo-bridge-call";
  const ANSWER = "tavelo-bridge-answer";
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;
  const settle = (entry, text) => {
    let envelope;
    try {
      envelope = JSON.parse(text);
    } catch {
      entry.reject("Câu trả lời của ứng dụng không đọc được");
      return;
    }
    if (envelope.ok === true) entry.resolve(envelope.value);
    else entry.reject(envelope.error);
  };
  window.addEventListener(ANSWER, (event) => {
    if (typeof event.detail !== "string") return;
    let answer;
    try {
      answer = JSON.parse(event.detail);
    } catch {
      return;
    }
    const entry = pending.get(answer.id);
    if (!entry) return;
    pending.delete(answer.id);
    settle(entry, answer.envelope);
  });
  const bridge = Object.freeze({
    invoke(command, args) {
      let text;
      try {
        text = JSON.stringify(args === undefined ? {} : args);
      } catch (error) {
        return Promise.reject(String(error));
      }
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        const detail = JSON.stringify({ id, command: String(command), args: text });
        const taken = !window.dispatchEvent(new CustomEvent(CALL, { detail, cancelable: true }));
        if (!taken && pending.delete(id)) reject("Cầu nối với ứng dụng chưa sẵn sàng");
      });
    },
    listen(channel, listener) {
      const name = String(channel);
      let set = listeners.get(name);
      if (!set) {
        set = new Set();
        listeners.set(name, set);
      }
      set.add(listener);
      return () => {
        set.delete(listener);
        if (set.size === 0 && listeners.get(name) === set) listeners.delete(name);
      };
    },
    __dispatch(channel, payload) {
      const set = listeners.get(channel);
      if (!set) return;
      const value = JSON.parse(payload);
      for (const listener of [...set]) listener(value);
    },
  });
  Object.defineProperty(window, "__tavelo", { value: bridge });
})();)JS";

// The bridge world's half: the only script that can reach the message
// handler. It passes each call on and sends the envelope back as an event.
constexpr const char* BRIDGE_WORLD_SCRIPT = R"JS((() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.tavelo;
  if (!handler) return;
  const answer = (id, envelope) => {
    const detail = JSON.stringify({ id, envelope });
    window.dispatchEvent(new CustomEvent("tavelo-bridge-answer", { detail }));
  };
  window.addEventListener("tavelo-bridge-call", (event) => {
    if (typeof event.detail !== "string") return;
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (typeof call.id !== "number" || typeof call.command !== "string" ||
        typeof call.args !== "string") {
      return;
    }
    event.preventDefault();
    handler.postMessage({ command: call.command, args: call.args }).then(
      (text) => answer(call.id, String(text)),
      (error) => answer(call.id, JSON.stringify({ ok: false, error: String(error) })),
    );
  });
})();)JS";

constexpr const char* EMIT_BODY =
    "const bridge = window.__tavelo; if (bridge) bridge.__dispatch(channel, payload);";

// Holds the page's pending promise. The reply and its script context are
// WebKit objects, so they are used and released on the interface thread
// even when a background task answers or drops the last Reply.
class ScriptReplySink final : public ReplySink {
  public:
    ScriptReplySink(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)),
          m_context(static_cast<JSCContext*>(g_object_ref(context))) {}
    ScriptReplySink(const ScriptReplySink&) = delete;
    ScriptReplySink& operator=(const ScriptReplySink&) = delete;

    ~ScriptReplySink() override {
        on_interface_thread([reply = m_reply, context = m_context] {
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

    void deliver(BridgeAnswer answer) override {
        std::string envelope = answer.outcome == BridgeAnswer::Outcome::Ok
                                   ? R"({"ok":true,"value":)" + answer.json + "}"
                                   : R"({"ok":false,"error":)" + answer.json + "}";
        auto* reply = webkit_script_message_reply_ref(m_reply);
        auto* context = static_cast<JSCContext*>(g_object_ref(m_context));
        on_interface_thread([reply, context, envelope = std::move(envelope)] {
            g_autoptr(JSCValue) value = jsc_value_new_string(context, envelope.c_str());
            webkit_script_message_reply_return_value(reply, value);
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

  private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
};

std::optional<std::string> string_property(JSCValue* object, const char* name) {
    g_autoptr(JSCValue) property = jsc_value_object_get_property(object, name);
    if (property == nullptr || !jsc_value_is_string(property)) {
        return std::nullopt;
    }
    g_autofree char* text = jsc_value_to_string(property);
    return std::string(text != nullptr ? text : "");
}

} // namespace

PageBridge::PageBridge(WebKitUserContentManager* manager, BridgeHandler handler)
    : m_manager(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager))), m_handler(std::move(handler)) {
    const std::string allowed = std::string(BUILTIN_ORIGIN) + "/*";
    const char* allow_list[] = {allowed.c_str(), nullptr};
    const auto add_script = [&](const char* source, const char* world) {
        g_autoptr(WebKitUserScript) script =
            world != nullptr
                ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                   world, allow_list, nullptr)
                : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list,
                                         nullptr);
        webkit_user_content_manager_add_script(m_manager, script);
    };
    add_script(BRIDGE_WORLD_SCRIPT, BRIDGE_WORLD_NAME);
    add_script(PAGE_WORLD_SCRIPT, nullptr);
    add_script(LINK_OPENER_SCRIPT, nullptr);

    webkit_user_content_manager_register_script_message_handler_with_reply(
        m_manager, BRIDGE_HANDLER_NAME, BRIDGE_WORLD_NAME);
    const std::string signal =
        std::string("script-message-with-reply-received::") + BRIDGE_HANDLER_NAME;
    m_signal = g_signal_connect(m_manager, signal.c_str(), G_CALLBACK(on_message), this);
}

PageBridge::~PageBridge() {
    g_signal_handler_disconnect(m_manager, m_signal);
    g_object_unref(m_manager);
}

void PageBridge::attach(WebKitWebView* view) {
    m_view = view;
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer self) {
    auto& bridge = *static_cast<PageBridge*>(self);
    Reply answer(std::make_shared<ScriptReplySink>(reply, jsc_value_get_context(value)));

    // Only the bridge script in the built-in page's top frame can post here;
    // the address is checked as well, in case the view has moved on.
    const char* uri = bridge.m_view != nullptr ? webkit_web_view_get_uri(bridge.m_view) : nullptr;
    if (uri == nullptr || !is_builtin_url(uri)) {
        answer(BridgeAnswer::error(json_string("Trang này không được gọi lệnh của ứng dụng")));
        return TRUE;
    }
    if (!jsc_value_is_object(value)) {
        answer(BridgeAnswer::error(json_string("Lời gọi lệnh không hợp lệ")));
        return TRUE;
    }
    auto command = string_property(value, "command");
    auto args = string_property(value, "args");
    if (!command || !args) {
        answer(BridgeAnswer::error(json_string("Lời gọi lệnh không hợp lệ")));
        return TRUE;
    }
    bridge.m_handler(BridgeRequest{std::move(*command), std::move(*args)}, std::move(answer));
    return TRUE;
}

void PageBridge::emit(const std::string& channel, const std::string& payload_json) {
    if (m_view == nullptr) {
        return;
    }
    const char* uri = webkit_web_view_get_uri(m_view);
    if (uri == nullptr || !is_builtin_url(uri)) {
        return;
    }
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "channel", "s", channel.c_str());
    g_variant_dict_insert(&arguments, "payload", "s", payload_json.c_str());
    webkit_web_view_call_async_javascript_function(m_view, EMIT_BODY, -1,
                                                   g_variant_dict_end(&arguments), nullptr, nullptr,
                                                   nullptr, nullptr, nullptr);
}

} // namespace tavelo::platform::gtk
