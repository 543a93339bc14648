#include "platform/gtk/command_bridge.h"

#include <memory>

#include "platform/gtk/glib_handles.h"
#include "platform/gtk/main_thread.h"

namespace velora::platform::gtk {
namespace {

constexpr const char* kChannel = "velora";

constexpr const char* kShellScript = R"js((() => {
  const channel = window.webkit.messageHandlers.velora;
  const invoke = async (command, args = {}) =>
    JSON.parse(await channel.postMessage(JSON.stringify({ command: String(command), args })));
  Object.defineProperty(window, "veloraShell", { value: Object.freeze({ invoke }) });
})();)js";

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
                                                                         nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::velora", G_CALLBACK(on_message),
                   this);
  const gchar* const allow_list[] = {"velora-app://app/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(kShellScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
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
