#include "platform/gtk/command_bridge.h"

#include <memory>

#include "platform/gtk/glib_handles.h"
#include "platform/gtk/main_thread.h"

namespace velora::platform::gtk {
namespace {

constexpr const char* kChannel = "velora";

// The channel lives in a script world of its own, which only the top frame's script below gets:
// no page script and no frame of the window (srcdoc, blob:, a framed page) can post to it.
constexpr const char* kShellWorld = "velora-shell";

// In the shell's world: hands the page a message port and forwards each command's text.
constexpr const char* kWorldScript = R"js((() => {
  const channel = window.webkit.messageHandlers.velora;
  const { port1, port2 } = new MessageChannel();
  port1.onmessage = async ({ data: { id, text } }) => {
    try {
      port1.postMessage({ id, answer: await channel.postMessage(text) });
    } catch (error) {
      port1.postMessage({ id, rejection: String(error?.message ?? error) });
    }
  };
  window.postMessage("velora-shell-port", location.origin, [port2]);
})();)js";

// In the page's world: `veloraShell.invoke` over the port that the shell's world posts to this
// window (the first such message from the window itself; nothing else sees it).
constexpr const char* kPageScript = R"js((() => {
  const pending = new Map();
  const waiting = [];
  let port = null;
  let nextId = 0;
  const receive = ({ data: { id, answer, rejection } }) => {
    const call = pending.get(id);
    pending.delete(id);
    if (rejection === undefined) call.resolve(JSON.parse(answer));
    else call.reject(new Error(rejection));
  };
  const take = (event) => {
    if (event.source !== window || event.data !== "velora-shell-port" || !event.ports[0]) return;
    event.stopImmediatePropagation();
    window.removeEventListener("message", take, true);
    port = event.ports[0];
    port.onmessage = receive;
    for (const message of waiting.splice(0)) port.postMessage(message);
  };
  window.addEventListener("message", take, true);
  const invoke = (command, args = {}) =>
    new Promise((resolve, reject) => {
      const id = ++nextId;
      const message = { id, text: JSON.stringify({ command: String(command), args }) };
      pending.set(id, { resolve, reject });
      if (port) port.postMessage(message);
      else waiting.push(message);
    });
  Object.defineProperty(window, "veloraShell", { value: Object.freeze({ invoke }) });
})();)js";

// `world` null: the page's own world.
void add_top_frame_script(WebKitUserContentManager* manager, const char* source,
                          const char* world) {
  const gchar* const allow_list[] = {"velora-app://app/*", nullptr};
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script =
      world != nullptr
          ? webkit_user_script_new_for_world(source, frames, time, world, allow_list, nullptr)
          : webkit_user_script_new(source, frames, time, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const {
    webkit_script_message_reply_unref(reply);
  }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

}  // namespace

struct CommandBridge::Job {
  std::string caller;
  std::string message;
  ReplyPtr reply;
  GObjectPtr<JSCContext> context;
};

CommandBridge::CommandBridge(BridgeHandler handler, std::function<std::string()> caller)
    : handler_(std::move(handler)), caller_(std::move(caller)) {
  // Commands may wait on dialogs or windows for minutes: the pool grows as needed.
  pool_ = g_thread_pool_new(run_job, this, -1, FALSE, nullptr);
}

void CommandBridge::attach(WebKitUserContentManager* manager) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel,
                                                                         kShellWorld);
  g_signal_connect(manager, "script-message-with-reply-received::velora", G_CALLBACK(on_message),
                   this);
  add_top_frame_script(manager, kWorldScript, kShellWorld);
  add_top_frame_script(manager, kPageScript, nullptr);
}

gboolean CommandBridge::on_message(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  auto& bridge = *static_cast<CommandBridge*>(self);
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "malformed command message");
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  auto job = std::make_unique<Job>(
      Job{bridge.caller_(), text, ReplyPtr(webkit_script_message_reply_ref(reply)),
          GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))))});
  g_free(text);
  g_thread_pool_push(bridge.pool_, hand_to_glib(std::move(job)), nullptr);
  return TRUE;
}

void CommandBridge::run_job(gpointer data, gpointer self) {
  std::shared_ptr<Job> job(static_cast<Job*>(data));
  auto result = std::make_shared<BridgeReply>(
      static_cast<CommandBridge*>(self)->handler_(job->caller, job->message));
  post_to_main([job, result] {
    if (!result->rejection.empty()) {
      webkit_script_message_reply_return_error_message(job->reply.get(), result->rejection.c_str());
      return;
    }
    // As text, parsed by the page: WebKit's own value transfer does not keep member order.
    JSCValue* answer = jsc_value_new_string(job->context.get(), result->json.c_str());
    webkit_script_message_reply_return_value(job->reply.get(), answer);
    g_object_unref(answer);
  });
}

}  // namespace velora::platform::gtk
