// The shares window "Paylaşımlar": the tabs "Gelen" and "Gönderilen", one card per share, a
// status line and Close; and the sidebar badge of pending incoming shares.

import { closeOnBackdrop } from "../widgets/dialog-window.js";
import { byId, makeElement } from "../widgets/dom.js";
import { contentName, senderOf, statusLabel, typeLabel } from "./share-rules.js";

export const TABS = ["incoming", "sent"];

export function openSharesWindow() {
  byId("shares-modal").hidden = false;
}

export function closeSharesWindow() {
  byId("shares-modal").hidden = true;
}

export const isSharesWindowOpen = () => !byId("shares-modal").hidden;

export function selectTab(tab) {
  for (const button of byId("shares-modal").querySelectorAll("[data-tab]")) {
    const selected = button.dataset.tab === tab;
    button.classList.toggle("active", selected);
    button.setAttribute("aria-selected", String(selected));
  }
}

export function setSharesStatus(text, kind = "") {
  const status = byId("shares-status");
  status.textContent = text;
  status.classList.toggle("is-error", kind === "error");
  status.classList.toggle("is-ok", kind === "ok");
}

/** A message in place of the cards ("Yükleniyor…", "Henüz paylaşım yok.", a failure). */
export function showListMessage(text) {
  byId("shares-list").replaceChildren(makeElement("p", "shares-empty", text));
}

function card(row, tab) {
  const type = row?.content_type;
  const content = row?.content_data?.content;
  const status = String(row?.status ?? "");
  const element = makeElement("div", "share-card");
  element.dataset.id = row?.id ?? "";

  const head = makeElement("div", "share-card-head");
  head.append(
    makeElement("span", "share-card-type", typeLabel(type)),
    makeElement("span", "share-card-title", contentName(type, content)),
    makeElement(
      "span",
      `share-card-status status-${status.replace(/[^a-z]/g, "")}`,
      statusLabel(status),
    ),
  );
  element.append(head);

  const meta = makeElement("div", "share-card-line");
  if (tab === "incoming") {
    const sender = senderOf(row);
    meta.append(makeElement("span", "", "Gönderen:"), " ");
    meta.append(
      sender
        ? makeElement("span", "share-card-meta", sender)
        : makeElement("span", "", "bilinmiyor"),
    );
  } else {
    meta.append(makeElement("span", "", "Alıcı:"), " ");
    meta.append(makeElement("span", "share-card-meta", String(row?.receiver_email ?? "")));
  }
  element.append(meta);

  if (typeof row?.message === "string" && row.message !== "")
    element.append(makeElement("div", "share-preview", row.message));

  if (tab === "incoming" && status === "pending") {
    const buttons = makeElement("div", "share-card-actions");
    const accept = makeElement("button", "btn btn-primary btn-small", "Kabul Et");
    accept.type = "button";
    accept.dataset.action = "accept";
    const decline = makeElement("button", "btn btn-secondary btn-small", "Reddet");
    decline.type = "button";
    decline.dataset.action = "decline";
    buttons.append(accept, decline);
    element.append(buttons);
  }
  return element;
}

/** One card per row, in the order given; every text goes in as text. */
export function renderShareCards(rows, tab) {
  byId("shares-list").replaceChildren(...rows.map((row) => card(row, tab)));
}

/** The sidebar badge: the count when above 0, hidden otherwise. */
export function renderSharesBadge(count) {
  const badge = byId("shares-badge");
  if (!badge) return;
  badge.textContent = String(count);
  badge.hidden = !(count > 0);
}

/** `actions`: open(), close(), chooseTab(tab), accept(id), decline(id). */
export function bindSharesWindow(actions) {
  byId("btn-open-shares").addEventListener("click", actions.open);
  byId("shares-close").addEventListener("click", actions.close);
  closeOnBackdrop(byId("shares-modal"), actions.close);
  for (const button of byId("shares-modal").querySelectorAll("[data-tab]"))
    button.addEventListener("click", () => actions.chooseTab(button.dataset.tab));
  byId("shares-list").addEventListener("click", (event) => {
    const button = event.target instanceof Element ? event.target.closest("[data-action]") : null;
    const id = button?.closest(".share-card")?.dataset.id;
    if (!button || !id) return;
    if (button.dataset.action === "accept") actions.accept(id);
    else actions.decline(id);
  });
}
