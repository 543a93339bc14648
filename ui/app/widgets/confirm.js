// The confirmation window (published as `VeloraConfirm`): one modal yes/no question at a time.

import { icon } from "./icons.js";

const CONFIRM_ICONS = new Set(["trash", "alert", "account", "info"]);
const CLOSE_MS = 180;

/** Fills the defaults of a confirmation: tone "danger", kicker and icon by tone, labels. */
export function confirmOptions(opts = {}) {
  const tone = opts.tone ?? "danger";
  const danger = tone === "danger";
  const requested = opts.icon ?? (tone === "account" ? "account" : danger ? "alert" : "info");
  return {
    title: opts.title ?? "Emin misin?",
    message: opts.message ?? "",
    detail: opts.detail ?? "",
    subject: opts.subject ?? "",
    kicker: opts.kicker ?? (danger ? "DİKKAT" : "ONAY"),
    tone,
    danger,
    icon: CONFIRM_ICONS.has(requested) ? requested : "info",
    confirmLabel: opts.confirmLabel ?? "Onayla",
    cancelLabel: opts.cancelLabel ?? "Vazgeç",
  };
}

const flat = (text) => String(text).replace(/\r?\n/g, " ");
let open = null; // { answer(value) } of the window on screen
let titleSerial = 0;

function el(doc, tag, className, text) {
  const node = doc.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = flat(text);
  return node;
}

function focusable(card) {
  return [...card.querySelectorAll("button, input, select, textarea, a[href], [tabindex]")].filter(
    (n) => !n.disabled && n.tabIndex >= 0,
  );
}

export function showConfirm(options) {
  if (open) open.answer(false);
  const doc = globalThis.document;
  const o = confirmOptions(options ?? {});
  const returnFocus = doc.activeElement;

  const overlay = el(doc, "div", "confirm-overlay");
  const card = el(
    doc,
    "div",
    `confirm-card confirm-${o.danger ? "danger" : o.tone === "account" ? "account" : "info"}`,
  );
  card.setAttribute("role", "alertdialog");
  card.setAttribute("aria-modal", "true");
  const titleId = `confirm-title-${Date.now().toString(36)}-${(titleSerial += 1)}`;
  card.setAttribute("aria-labelledby", titleId);

  const tile = el(doc, "div", "confirm-icon");
  tile.appendChild(icon(o.icon, 22, doc));
  const kicker = el(doc, "div", "confirm-kicker", o.kicker);
  const title = el(doc, "h2", "confirm-title", o.title);
  title.id = titleId;
  card.append(tile, kicker, title);
  if (o.message) card.appendChild(el(doc, "p", "confirm-message", o.message));
  if (o.detail) card.appendChild(el(doc, "p", "confirm-detail", o.detail));
  if (o.subject) {
    const subject = el(doc, "div", "confirm-subject-row");
    subject.appendChild(icon(o.icon, 16, doc));
    subject.appendChild(el(doc, "span", "confirm-subject", o.subject));
    card.appendChild(subject);
  }
  const actions = el(doc, "div", "confirm-actions");
  const cancel = el(doc, "button", "btn btn-secondary confirm-cancel", o.cancelLabel);
  const ok = el(
    doc,
    "button",
    `btn ${o.danger ? "btn-danger-solid" : "btn-primary"} confirm-ok`,
    o.confirmLabel,
  );
  cancel.type = ok.type = "button";
  actions.append(cancel, ok);
  card.appendChild(actions);
  overlay.appendChild(card);

  return new Promise((resolve) => {
    const onKey = (event) => {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopImmediatePropagation();
        answer(false);
      } else if (event.key === "Tab") {
        const controls = focusable(card);
        if (controls.length === 0) return;
        const first = controls[0];
        const last = controls[controls.length - 1];
        const inside = card.contains(doc.activeElement);
        if (event.shiftKey && (!inside || doc.activeElement === first)) {
          event.preventDefault();
          last.focus();
        } else if (!event.shiftKey && (!inside || doc.activeElement === last)) {
          event.preventDefault();
          first.focus();
        }
      }
    };
    const self = { answer };
    function answer(value) {
      if (open !== self) return;
      open = null;
      doc.removeEventListener("keydown", onKey, true);
      resolve(value);
      overlay.classList.remove("visible");
      overlay.classList.add("closing");
      setTimeout(() => overlay.remove(), CLOSE_MS);
      if (
        returnFocus?.isConnected &&
        typeof returnFocus.focus === "function" &&
        !returnFocus.disabled
      ) {
        returnFocus.focus();
      }
    }
    open = self;
    doc.addEventListener("keydown", onKey, true);
    overlay.addEventListener("click", (event) => {
      if (event.target === overlay) answer(false);
    });
    cancel.addEventListener("click", () => answer(false));
    ok.addEventListener("click", () => answer(true));
    doc.body.appendChild(overlay);
    requestAnimationFrame(() => {
      if (open !== self) return;
      overlay.classList.add("visible");
      (o.danger ? cancel : ok).focus();
    });
  });
}
