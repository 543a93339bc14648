// Toasts: short notifications stacked at the bottom right, at most three at a time.

import { icon } from "./icons.js";
import { trLower } from "../rules/text.js";

export const TOAST_KINDS = ["success", "warning", "danger", "info", "account"];
const KIND_ICON = {
  success: "check",
  warning: "trash",
  danger: "alert",
  info: "info",
  account: "account",
};
const DEFAULT_TIMEOUT = 6000;
const MAX_TOASTS = 3;
const LEAVE_MS = 190;

// First matching rule wins; the two "danger" lists come before "warning" on purpose, so that
// "Geri dönüşüm kutusu boşaltıldı" reads as danger.
const KIND_RULES = [
  ["danger", ["edilemedi", "alamadı", "bulunamadı", "başarısız", "kullanılamıyor", "hata"]],
  ["danger", ["boşaltıldı", "kalıcı olarak silindi"]],
  ["warning", ["geri dönüşüm", "taşındı", "silindi"]],
  ["success", ["oluşturuldu", "yüklendi", "dönüştürüldü", "kaydedildi", "tamamlandı", "hazır"]],
];

export function inferToastKind(text) {
  const hay = trLower(text);
  for (const [kind, words] of KIND_RULES) {
    if (words.some((w) => hay.includes(w))) return kind;
  }
  return "info";
}

/** Accepts (message, actionLabel, onAction, timeout, options) or one options record. */
export function resolveToastArgs(first, actionLabel, onAction, timeout, options) {
  let opts = options ?? {};
  let message = first;
  if (first !== null && typeof first === "object") {
    opts = first;
    message = first.title ?? first.message;
    actionLabel = first.actionLabel;
    onAction = first.onAction;
    timeout = first.timeout;
  }
  const title = String(opts.title ?? message ?? "");
  const detail = opts.detail ? String(opts.detail) : "";
  const kind = TOAST_KINDS.includes(opts.kind) ? opts.kind : inferToastKind(`${title} ${detail}`);
  const duration =
    typeof timeout === "number"
      ? timeout
      : typeof opts.timeout === "number"
        ? opts.timeout
        : DEFAULT_TIMEOUT;
  return {
    title,
    detail,
    kind,
    icon: TOAST_KINDS.includes(opts.icon) ? opts.icon : kind,
    actionLabel: actionLabel ? String(actionLabel) : "",
    onAction: typeof onAction === "function" ? onAction : null,
    timeout: duration,
  };
}

function element(doc, tag, className, text) {
  const el = doc.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

export function showToast(first, actionLabel, onAction, timeout, options) {
  const doc = globalThis.document;
  const stack = doc?.getElementById("toast-container");
  if (!stack) return null;
  const t = resolveToastArgs(first, actionLabel, onAction, timeout, options);

  while (stack.children.length >= MAX_TOASTS) stack.firstElementChild.remove();

  const toast = element(doc, "div", `toast toast-${t.kind}`);
  toast.setAttribute("role", t.kind === "danger" ? "alert" : "status");
  const tile = element(doc, "div", "toast-icon");
  tile.appendChild(icon(KIND_ICON[t.icon], 18, doc));
  const body = element(doc, "div", "toast-body");
  body.appendChild(element(doc, "div", "toast-title", t.title));
  if (t.detail) body.appendChild(element(doc, "div", "toast-detail", t.detail));
  toast.append(tile, body);

  let timer = null;
  let dismissed = false;
  const dismiss = () => {
    if (dismissed) return;
    dismissed = true;
    clearTimeout(timer);
    toast.classList.add("leaving");
    setTimeout(() => toast.remove(), LEAVE_MS);
  };

  if (t.actionLabel && t.onAction) {
    const action = element(doc, "button", "toast-action", t.actionLabel);
    action.type = "button";
    action.addEventListener("click", () => {
      // A second press while the toast leaves must not run the action (an undo) twice.
      if (dismissed) return;
      dismiss();
      t.onAction();
    });
    toast.appendChild(action);
  }
  const close = element(doc, "button", "toast-close", "×");
  close.type = "button";
  close.setAttribute("aria-label", "Bildirimi kapat");
  close.addEventListener("click", dismiss);
  const progress = element(doc, "div", "toast-progress");
  progress.style.animationDuration = `${t.timeout}ms`;
  toast.append(close, progress);

  stack.appendChild(toast);
  timer = setTimeout(dismiss, t.timeout);
  return { element: toast, dismiss };
}

/** Takes every toast off the screen at once, so that none of their actions can run any more. */
export function dismissAllToasts() {
  globalThis.document?.getElementById("toast-container")?.replaceChildren();
}
