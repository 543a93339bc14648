// The full-window card shown while the window switches to another account.

import { accountInitial } from "./account-rules.js";

const FADE_MS = 170;
let current = null;

function element(tag, className, text) {
  const el = globalThis.document.createElement(tag);
  el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

export function hideSwitchCard() {
  const card = current;
  if (!card) return;
  current = null;
  card.classList.remove("visible");
  setTimeout(() => card.remove(), FADE_MS);
}

export function showSwitchCard(entry) {
  hideSwitchCard();
  const overlay = element("div", "account-switch-overlay");
  overlay.setAttribute("role", "status");
  overlay.setAttribute("aria-live", "polite");
  const card = element("div", "account-switch-card");
  const badge = element("div", "account-switch-badge");
  badge.append(element("span", "account-switch-ring"), element("span", "account-switch-initial", accountInitial(entry, "V")));
  card.append(
    badge,
    element("div", "account-switch-title", "Hesap değiştiriliyor"),
    element("div", "account-switch-email", entry?.email || "Yeni hesap hazırlanıyor"),
    element("div", "account-switch-status", "Bağlantı kuruluyor"),
    element("div", "account-switch-progress"),
  );
  overlay.appendChild(card);
  globalThis.document.body.appendChild(overlay);
  current = overlay;
  requestAnimationFrame(() => {
    if (current === overlay) overlay.classList.add("visible");
  });
}
